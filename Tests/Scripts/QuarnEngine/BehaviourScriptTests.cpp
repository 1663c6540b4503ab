// Behaviours from scripts: delayed calls by name, coroutines that cannot start, scriptable objects
// by name.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tests/Scripts/QuarnEngine/TestScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
class BehaviourScripts : public ScriptSceneFixture
{
protected:
    // X is inactive and carries the Sleeper that Starter looks for; FrameClock records the times
    // that the first test indexes by frame number.
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Root", "", true, {"FrameClock", "Invoker", "Starter"}}, {"X", "Root", false, {"Sleeper"}}};
    }
    void SetUp() override
    {
        // The times live in a static that lasts from test to test. Left uncleared, entries of an
        // earlier test would shift the index that stands for a frame.
        QuarnEngineTests::FrameTimes().clear();
        ScriptSceneFixture::SetUp();
    }
};

TEST_F(BehaviourScripts, InvokeRunsOnceAtTheFirstFrameHalfASecondOnEvenWhenDisabled)
{
    RunFrames(60);
    const std::vector<std::string>& notes = ScriptNotes();
    ASSERT_GE(notes.size(), 1u);
    const double invokedAt = std::stod(notes[0].substr(std::string("Invoke at ").size()));
    std::vector<std::string> calls;
    // N was cancelled by the script; if it ran all the same, its note would be collected here and
    // make the count 2.
    for (const std::string& note : notes)
        if (note.compare(0, 2, "M ") == 0 || note == "N")
            calls.push_back(note);
    ASSERT_EQ(calls.size(), 1u) << ::testing::PrintToString(notes);
    // "M at " is 5 characters long and " in frame " is 10. From "M at 0.52 in frame 27, enabled
    // no" this parses 0.52, stopping at the space, and then 27, stopping at the comma.
    const double ranAt = std::stod(calls[0].substr(5));
    const int frame = std::stoi(calls[0].substr(calls[0].find(" in frame ") + 10));
    EXPECT_EQ(calls[0].substr(calls[0].find(',')), ", enabled no");
    // In the first frame that reached half a second after the call: the frame before it had not.
    const std::vector<double>& times = QuarnEngineTests::FrameTimes();
    // Frames count from 1 and the vector from 0, so frame 27 is at index 26 and the frame before
    // it at 25. The index frame - 2 used below needs a frame of at least 2.
    ASSERT_GE(frame, 2);
    ASSERT_LE(size_t(frame), times.size());
    EXPECT_GE(ranAt, invokedAt + 0.5 - 1e-9);
    EXPECT_LT(times[size_t(frame) - 2], invokedAt + 0.5);
}

TEST_F(BehaviourScripts, CoroutinesOfAnInactiveObjectAndScriptableObjectsWithoutAScript)
{
    RunFrames(2);
    std::vector<std::string> starter;
    for (const std::string& note : ScriptNotes())
        if (note.compare(0, 9, "Invoke at") != 0)
            starter.push_back(note);
    EXPECT_THAT(starter, ElementsAre("StartCoroutine on the inactive object gives null",
                                     "StartCoroutine_Auto(null): System.NullReferenceException|(null)",
                                     "StartCoroutine(null name): System.NullReferenceException|(null)",
                                     "CreateInstance(\"Nope\") gives null"));
    const std::vector<std::string> log = LogMessages();
    // Searched for and not compared as a whole, so other messages may stand in the log.
    EXPECT_NE(std::find(log.begin(), log.end(), "Coroutine couldn't be started because the the game object 'X' is inactive!"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Instance of Nope couldn't be created because there is no script with that name."),
              log.end());
}
} // namespace
