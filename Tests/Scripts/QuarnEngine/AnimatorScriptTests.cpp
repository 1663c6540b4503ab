// The animator from scripts in the player loop: a data folder holds an animator whose controller
// ("Idle" by default, trigger "Raise" to "Raise", a 0.3 s clip lifting the child "Bar" from y 0 to 1)
// was written by the clip and controller builders; scripts steer it from Awake and Update while the
// animator manager's hooks step it, and read it back in LateUpdate, after the hooks of their frame.

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Classes/Native/AnimatorBindingsScene.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::AnimatorStateInfo;

namespace
{
// What a script read after the animator's step of one frame.
struct Seen
{
    int frame;
    bool idle;
    bool raise;
    bool raisePath;
    int32_t nameHash;
    float time;
    float barY;
    float deltaTime;
};

std::vector<Seen>& SeenFrames()
{
    static std::vector<Seen> frames;
    return frames;
}

Ref<System::String> Named(const char* text)
{
    return System::String::New(text);
}
} // namespace

namespace AnimatorScriptTesting
{
// Reads the state and the bar after the animator's step.
class StateReader : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(StateReader, QuarnEngine::MonoBehaviour)
public:
    void LateUpdate()
    {
        const AnimatorStateInfo info = GetComponent<QuarnEngine::Animator>()->GetCurrentAnimatorStateInfo(0);
        SeenFrames().push_back({ScriptFrame(), info.IsName(Named("Idle")), info.IsName(Named("Raise")),
                                info.IsName(Named("Base Layer.Raise")), info.get_nameHash(), info.get_normalizedTime(),
                                get_transform()->GetChild(0)->get_localPosition().y, QuarnEngine::Time::get_deltaTime()});
    }
};

// Sets the trigger in frame 3; in frame 6 plays the playing state by name with the defaults, in
// frame 7 plays "Idle" the same way; in frame 5 the refusals.
class TriggerInFrameThree : public StateReader
{
    OXBIND_CLASS(TriggerInFrameThree, StateReader)
public:
    void Update()
    {
        Ref<QuarnEngine::Animator> animator = GetComponent<QuarnEngine::Animator>();
        switch (ScriptFrame())
        {
            case 3:
                animator->SetTrigger(Named("Raise"));
                break;
            case 5:
            {
                animator->SetTrigger(Named("Nope"));
                const AnimatorStateInfo outside = animator->GetCurrentAnimatorStateInfo(5);
                const AnimatorStateInfo zero;
                Note(std::memcmp(&outside, &zero, sizeof zero) == 0 ? "layer 5: all zero" : "layer 5: not zero");
                break;
            }
            case 6:
                animator->Play(Named("Raise"));
                break;
            case 7:
                animator->Play(Named("Idle"));
                break;
            default:
                break;
        }
    }
};

// Plays "Raise" half-way in from Awake, before the animator's first step.
class PlayInAwake : public StateReader
{
    OXBIND_CLASS(PlayInAwake, StateReader)
public:
    void Awake() { GetComponent<QuarnEngine::Animator>()->Play(Named("Raise"), 0, 0.5f); }
};
} // namespace AnimatorScriptTesting

OXBIND_DEFINE_CLASS(AnimatorScriptTesting, StateReader)
void AnimatorScriptTesting::StateReader::Bind(Oxbind::ClassBuilder<StateReader>& c)
{
    c.Method("LateUpdate", &StateReader::LateUpdate, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(AnimatorScriptTesting, TriggerInFrameThree)
void AnimatorScriptTesting::TriggerInFrameThree::Bind(Oxbind::ClassBuilder<TriggerInFrameThree>& c)
{
    c.Method("Update", &TriggerInFrameThree::Update, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(AnimatorScriptTesting, PlayInAwake)
void AnimatorScriptTesting::PlayInAwake::Bind(Oxbind::ClassBuilder<PlayInAwake>& c)
{
    c.Method("Awake", &PlayInAwake::Awake, Oxbind::Access::Private);
}

namespace
{
const char kAssembly[] = "QuarnEngine.AnimatorTests.dll";

void RegisterAnimatorScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<AnimatorScriptTesting::StateReader>();
    assembly.Class<AnimatorScriptTesting::TriggerInFrameThree>();
    assembly.Class<AnimatorScriptTesting::PlayInAwake>();
}

// "Paddle" with its animator and the script, "Bar" under it; the controller in the shared assets.
class AnimatorScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        AddModuleClassRegistration(&RegisterAnimationClasses);
        RegisterAnimationInternalCalls();
        ScriptSceneFixture::SetUp();
        SeenFrames().clear();
    }
    void TearDown() override
    {
        ScriptSceneFixture::TearDown();
        SeenFrames().clear();
    }
    std::vector<TestAssembly> TestAssemblies() const override { return {{kAssembly, &RegisterAnimatorScripts}}; }
    std::vector<SceneResource> Resources() const override { return {{"Animators/Raising", &WriteRaisingController}}; }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Paddle", "", true, {Script()}, {ClassID_Animator}, &PlayWrittenController}, {"Bar", "Paddle", true, {}}};
    }
    // "[assembly]namespace.class" of the script on the paddle.
    virtual const char* Script() const = 0;
};

class TriggerScripts : public AnimatorScripts
{
    const char* Script() const override { return "[QuarnEngine.AnimatorTests.dll]AnimatorScriptTesting.TriggerInFrameThree"; }
};

class AwakeScripts : public AnimatorScripts
{
    const char* Script() const override { return "[QuarnEngine.AnimatorTests.dll]AnimatorScriptTesting.PlayInAwake"; }
};

// A frame of the 0.3 s clip, normalised (the player's first frames step by more than 1/60 s).
float RaiseStep(const Seen& frame)
{
    return frame.deltaTime / 0.3f;
}

// The trigger set in frame 3's Update moves Idle to Raise in that frame's animator step, and the bar
// follows the clip; the record answers to the state's name and path and carries the path hash. Play by
// name passes layer -1 and negative infinity: the playing state keeps its time, another one starts.
// "Nope" changes nothing and is reported; layer 5 reads all zero and is reported.
TEST_F(TriggerScripts, ATriggerInFrameThreeMovesTheControllerAndTheBarFollows)
{
    RunFrames(1);
    m_Log.Clear(); // the start-up's
    RunFrames(7);
    std::vector<Seen>& seen = SeenFrames();
    ASSERT_EQ(seen.size(), 8u);
    for (const Seen& frame : seen)
    {
        SCOPED_TRACE(frame.frame);
        const bool raising = frame.frame >= 3 && frame.frame < 7;
        EXPECT_EQ(frame.raise, raising);
        EXPECT_EQ(frame.raisePath, raising);
        EXPECT_EQ(frame.idle, !raising);
        EXPECT_EQ(frame.nameHash, QuarnEngine::Animator::StringToHash(Named(raising ? "Base Layer.Raise" : "Base Layer.Idle")));
        if (raising)
        {
            EXPECT_NEAR(frame.barY, frame.time, 1e-5f) << "the bar at the clip's time";
        }
        if (frame.frame > 3 && frame.frame < 7)
        {
            EXPECT_NEAR(frame.time, seen[size_t(frame.frame - 2)].time + RaiseStep(frame), 1e-5f) << "advanced one frame, also after Play";
        }
    }
    EXPECT_EQ(seen[1].barY, 0.0f) << "at rest until the trigger";
    EXPECT_EQ(seen[2].time, 0.0f) << "Raise entered at its start";
    EXPECT_GT(seen[5].barY, 0.1f);
    EXPECT_EQ(seen[6].barY, 0.0f) << "Idle poses the bar at rest again";

    EXPECT_THAT(ScriptNotes(), ElementsAre("layer 5: all zero"));
    EXPECT_THAT(LogMessages(), ElementsAre("Parameter 'Nope' does not exist.", "Invalid Layer Index"));
}

// A Play in Awake, before the animator has stepped, is carried out by its first step.
TEST_F(AwakeScripts, APlayInAwakeIsCarriedOutByTheFirstStep)
{
    RunFrames(2);
    std::vector<Seen>& seen = SeenFrames();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].raise);
    EXPECT_NEAR(seen[0].time, 0.5f + RaiseStep(seen[0]), 1e-5f);
    EXPECT_NEAR(seen[0].barY, seen[0].time, 1e-5f);
    EXPECT_NEAR(seen[1].barY, seen[0].time + RaiseStep(seen[1]), 1e-5f);
    for (const std::string& message : LogMessages())
        EXPECT_TRUE(message.rfind("The resource ", 0) == 0 || message == MissingBuiltinResourcesMessage()) << "only the start-up's: " << message;
}
} // namespace
