// A data folder written with the engine's writer holds the test humanoid's avatar and an override
// controller that plays a walking clip in place of its controller's "Raise": it loads in the player,
// and the animator poses the humanoid through both, frame by frame: the cape follows the override
// clip, not the clip it replaces, and the human's root motion walks the character along x.

#include <cmath>
#include <string>

#include <gmock/gmock.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/kinetra/CRC32.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Runtime/Animation/RaiseBinding.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
const char kCapePath[] = "Hips/Spine/Cape";
// The override clip lowers the cape by this much per second while the body walks.
const float kCapeDrop = -2.0f;
// The test avatar's human scale: the root motion of a clip's unit step.
const float kHumanScale = 1.5f;

AnimationClip& NewClip(const char* name, const std::vector<ClipBuilder::Binding>& bindings)
{
    AnimationClip& clip = NewBuilderObject<AnimationClip>(ClassID_AnimationClip, name);
    ClipBuilder::Settings settings;
    settings.loopTime = true;
    EXPECT_TRUE(ClipBuilder::BuildInto(clip, bindings, settings));
    return clip;
}

// The walk with the cape's y going from 0 by kCapeDrop over the clip's second.
std::vector<ClipBuilder::Binding> WalkLoweringTheCape()
{
    std::vector<ClipBuilder::Binding> bindings = TestWalkBindings();
    ClipBuilder::Binding cape = RaiseY(kCapePath);
    AnimationCurve lower;
    lower.AddKey(CurveScenarios::Key(0.0f, 0.0f, kCapeDrop, kCapeDrop));
    lower.AddKey(CurveScenarios::Key(1.0f, kCapeDrop, kCapeDrop, kCapeDrop));
    // x and z stay at 0, y goes down.
    cape.curves[1].curve = lower;
    bindings.push_back(cape);
    return bindings;
}

class AvatarOverrideDataFolder : public PlayerFixture
{
protected:
    void SetUp() override
    {
        AddModuleClassRegistration(&RegisterAnimationClasses);
        PlayerFixture::SetUp();
    }

    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AnimationClip& raise = NewClip("Raise", {RaiseY(kCapePath)});
            AnimationClip& walk = NewClip("Walk", WalkLoweringTheCape());

            AnimatorController& controller = NewBuilderObject<AnimatorController>(ClassID_AnimatorController, "Human");
            EXPECT_TRUE(ControllerBuilder::BuildInto(controller, ControllerBuilder::OneState("Play", PPtr<AnimationClip>(&raise), true)));

            AnimatorOverrideController& overrides = NewBuilderObject<AnimatorOverrideController>(ClassID_AnimatorOverrideController, "Walking");
            overrides.GetController() = &controller;
            AnimationClipOverride entry;
            entry.m_OriginalClip = &raise;
            entry.m_OverrideClip = &walk;
            overrides.GetClips().push_back(entry);

            Avatar& avatar = NewBuilderObject<Avatar>(ClassID_Avatar, "Hero");
            BuildTestAvatar(avatar);
            for (Object* asset : std::initializer_list<Object*>{&raise, &walk, &controller, &overrides, &avatar})
                writer.AddObject(files.mainData, *asset);

            Quarn::GameObject& character = BuildTestHierarchy().GetGameObject();
            Animator& animator = AddComponentOfClass<Animator>(character, ClassID_Animator);
            animator.SetAvatar(&avatar);
            animator.SetRuntimeAnimatorController(&overrides);
            AddHierarchy(writer, files.mainData, character);
        };
    }
};
} // namespace

TEST_F(AvatarOverrideDataFolder, TheAnimatorPosesTheHumanoidThroughTheOverrideClip)
{
    ASSERT_TRUE(StartPlayer());
    Quarn::GameObject* character = FindGameObject("Character");
    ASSERT_NE(character, nullptr);
    Animator* animator = character->QueryComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->GetAvatar(), nullptr);
    EXPECT_EQ(std::string(animator->GetAvatar()->GetName()), "Hero");
    ASSERT_NE(animator->GetRuntimeAnimatorController(), nullptr);
    EXPECT_EQ(animator->GetRuntimeAnimatorController()->GetClassID(), ClassID_AnimatorOverrideController);
    Transform* cape = FindRelativeTransformWithPath(character->GetComponentTransform(), kCapePath);
    ASSERT_NE(cape, nullptr);

    float walked = 0.0f;
    for (int frame = 0; frame < 30; ++frame)
    {
        SCOPED_TRACE(frame);
        const float before = character->GetComponentTransform().GetPosition().x;
        m_Clock.Advance(1.0 / 60.0);
        PlayerLoop();
        ASSERT_TRUE(animator->IsHuman());
        const float normalized = animator->GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
        // The walk's second, not the raise's 0.3 s, and the cape going down with it.
        EXPECT_NEAR(cape->GetLocalPosition().y, kCapeDrop * (normalized - std::floor(normalized)), 1e-4f);
        const float step = character->GetComponentTransform().GetPosition().x - before;
        EXPECT_NEAR(step, animator->GetDeltaPosition().x, 1e-5f) << "the root moved by the step";
        walked += step;
    }
    // Half a second of a unit walk at the human's scale; the feet's pivot adjusts it a little.
    EXPECT_NEAR(walked, kHumanScale * 0.5f, 0.1f);
}
