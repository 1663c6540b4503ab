// Component search, tags, layers and paths from scripts.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
class SearchScripts : public ScriptSceneFixture
{
protected:
    // Each row gives the name, the parent, the active flag and the scripts, and for Cam the engine
    // classes to add. Middle is the only inactive row. Leaf is active itself but sits under
    // Middle, so searches of active objects must skip both of them and still reach Sibling.
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Root", "", true, {"Mark", "Searcher"}},
                {"Middle", "Root", false, {"Mark"}},
                {"Leaf", "Middle", true, {"Mark"}},
                {"Sibling", "Root", true, {"Mark"}},
                {"Cam", "", true, {}, {ClassID_Camera, ClassID_Light}}};
    }
};

TEST_F(SearchScripts, ChildrenParentsTypesListsTagsLayersAndPaths)
{
    RunFrames(1);
    // ElementsAre checks count and order as well as the texts, so a Note added, dropped or moved
    // in Searcher::Start needs the same change here.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("children, active only: Root, Sibling", "children, inactive too: Root, Middle, Leaf, Sibling",
                            "parents of Leaf, active only: Root", "parents of Leaf, inactive too: Leaf, Middle, Root",
                            "components of Cam: Transform, Camera, Light", "behaviours of Cam: Camera, Light", "cameras of Cam: Camera",
                            "list: Root, Sibling, same array yes, length 8, third null",
                            "enumerator after the search: System.InvalidOperationException|Collection was modified; enumeration operation may not execute.",
                            "GetComponent(null): System.ArgumentException|Type cannot be null.", "CompareTag(\"Untagged\"): true",
                            "CompareTag(\"Nope\"): QuarnEngine.QuarnException|Tag: Nope is not defined!", "layer after 32: 4",
                            "Find(\"/Root/Sibling\"): Sibling", "Find(\"Sibling\"): Sibling", "Find(\"/Sibling\"): null",
                            "Find(\"Leaf\"): null", "Find(\"\"): null",
                            "transform without game object: QuarnEngine.QuarnException|The component is not attached to any game object!",
                            "gameObject without game object: null"));
    // An out-of-range layer raises nothing in the script: it leaves the old layer, the 4 noted
    // above, and writes this message. The whole log is searched because other messages may
    // surround it.
    const std::vector<std::string> log = LogMessages();
    EXPECT_NE(std::find(log.begin(), log.end(), "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
              log.end());
}
} // namespace
