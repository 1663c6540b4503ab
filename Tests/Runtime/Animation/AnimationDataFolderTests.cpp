// A data folder the builder writes with a two-clip Animation over 20 transforms loads in the player,
// plays its default clip on awake and poses the transforms from the player loop: once per frame, or
// only in fixed steps when it animates physics.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;

namespace
{
const int kBones = 20;

// The same name serves as the curve path, the game object's name and the lookup key in
// RunAndCheck, so all three must come from here. The bones are direct children of the root, so the
// path is the bare name.
std::string BoneName(int i)
{
    return "Bone" + std::to_string(i);
}

// Gives every bone its own amplitude, so a curve bound to the wrong transform shows up as a wrong
// position. With scale 1, Bone0 is at (1, -1, 0.5) after one second and Bone19 at (20, -20, 0.5);
// with scale 0.25, Bone19 is at (5, -5, 0.5).
AnimationClip& BuildClip(const char* name, float scale)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(name);
    clip->SetAnimationType(AnimationClip::kLegacy);
    clip->SetWrapMode(kWrapModeLoop);
    for (int i = 0; i < kBones; ++i)
    {
        AnimationClip::Vector3Curve curve;
        curve.path = BoneName(i);
        const float k = scale * float(i + 1);
        curve.curve = LinearVector({{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(k, -k, 0.5f)}, {2.0f, Vector3f(0, 2 * k, 1)}});
        clip->GetPositionCurves().push_back(curve);
    }
    // Called once the curves and settings are in place, so the clip awakes with its full content.
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

class AnimationDataFolder : public PlayerFixture
{
protected:
    void SetUp() override
    {
        // As the animation module's entry does in the player and the builder programs.
        AddModuleClassRegistration(&RegisterAnimationClasses);
        PlayerFixture::SetUp();
    }
    DataFolderContent Content() const override
    {
        // The lambda holds a copy of the flag instead of the fixture pointer. The value is the one
        // in force when Content() is called.
        const bool animatePhysics = m_AnimatePhysics;
        return [animatePhysics](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AnimationClip& wave = BuildClip("Wave", 1.0f);
            AnimationClip& idle = BuildClip("Idle", 0.25f);
            writer.AddObject(files.mainData, wave);
            writer.AddObject(files.mainData, idle);
            GameObject& root = NewGameObject("Rig");
            std::vector<GameObject*> objects{&root};
            for (int i = 0; i < kBones; ++i)
                objects.push_back(&NewGameObject(BoneName(i).c_str(), &root.GetComponentTransform()));
            Animation& animation = AddComponentOfClass<Animation>(root, ClassID_Animation);
            // Wave is the default clip, and so the state RunAndCheck expects to be enabled; Idle
            // is only in the list.
            animation.SetClip(&wave);
            animation.SetClips({PPtr<AnimationClip>(&wave), PPtr<AnimationClip>(&idle)});
            animation.SetAnimatePhysics(animatePhysics);
            for (GameObject* gameObject : objects)
            {
                // Writes the root and its 20 bones, 21 game objects, each followed by its own
                // components.
                writer.AddObject(files.mainData, *gameObject);
                for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                    writer.AddObject(files.mainData, *gameObject->GetComponentPtrAtIndex(i));
            }
        };
    }

    // Runs frames of `step` seconds; each frame the bones must equal the curves at the state's time,
    // and (animating physics) move only in frames with a fixed step.
    void RunAndCheck(double step, int frames)
    {
        GameObject* rig = FindGameObject("Rig");
        ASSERT_NE(rig, nullptr);
        Animation* animation = rig->QueryComponent<Animation>();
        ASSERT_NE(animation, nullptr);
        AnimationState* state = animation->GetState("Wave");
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(state->GetEnabled()) << "played on awake";
        ASSERT_EQ(animation->GetAnimatePhysics(), m_AnimatePhysics);
        // The expected values come from the clip the player loaded, and curve i is compared with
        // bone i, so the order of the curves must survive the writing and loading.
        AnimationClip& clip = *state->GetClip();
        ASSERT_EQ(clip.GetPositionCurves().size(), size_t(kBones));
        std::vector<Transform*> bones;
        for (int i = 0; i < kBones; ++i)
            bones.push_back(&FindGameObject(BoneName(i).c_str())->GetComponentTransform());

        // The last bone has the largest amplitude, 20 times that of the first, which makes it the
        // clearest sign of movement.
        Vector3f previous = bones[kBones - 1]->GetLocalPosition();
        int moved = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            // Read before the loop runs; a different value afterwards means that at least one
            // fixed step took place in this frame.
            const double fixedBefore = GetTimeManager().GetFixedTime();
            m_Clock.Advance(step);
            PlayerLoop();
            const bool fixedStep = GetTimeManager().GetFixedTime() != fixedBefore;
            // Read after the loop, so the pose is compared with the time the state really reached,
            // not with the clock.
            const float t = state->GetWrappedTime();
            for (int i = 0; i < kBones; ++i)
            {
                const Vector3f expected = clip.GetPositionCurves()[size_t(i)].curve.EvaluateClamp(t);
                const Vector3f actual = bones[size_t(i)]->GetLocalPosition();
                ASSERT_NEAR(actual.x, expected.x, 1e-5f) << "frame " << frame << " bone " << i;
                ASSERT_NEAR(actual.y, expected.y, 1e-5f) << "frame " << frame << " bone " << i;
                ASSERT_NEAR(actual.z, expected.z, 1e-5f) << "frame " << frame << " bone " << i;
            }
            const Vector3f now = bones[kBones - 1]->GetLocalPosition();
            const bool changed = now.x != previous.x || now.y != previous.y || now.z != previous.z;
            // Only one direction is strict: without a fixed step nothing may move. A fixed step
            // without movement is tolerated here and merely lowers the count.
            if (m_AnimatePhysics && !fixedStep)
            {
                EXPECT_FALSE(changed) << "frame " << frame << " had no fixed step";
            }
            moved += changed ? 1 : 0;
            previous = now;
        }
        // A rig stuck at one time would still match its curves, so movement is required too. For
        // 60 frames the limit is 20, and at least 21 must move.
        EXPECT_GT(moved, frames / 3);
    }

    // Decides both what Content() writes and what RunAndCheck expects, so the two cannot disagree.
    bool m_AnimatePhysics = false;
};

class AnimationDataFolderPhysics : public AnimationDataFolder
{
protected:
    void SetUp() override
    {
        // Set before the base set-up, because Content() copies the flag at the time it is called.
        m_AnimatePhysics = true;
        AnimationDataFolder::SetUp();
    }
};
} // namespace

TEST_F(AnimationDataFolder, TransformsFollowTheCurvesEveryFrame)
{
    ASSERT_TRUE(StartPlayer());
    // Advances the clock by one second in total, half the length of the two-second clip.
    RunAndCheck(1.0 / 60.0, 60);
}

TEST_F(AnimationDataFolderPhysics, AnimatingPhysicsMovesOnlyInFixedSteps)
{
    ASSERT_TRUE(StartPlayer());
    // Covers 0.6 seconds. As bones may move only in frames with a fixed step, passing needs more
    // than 20 such frames among the 60.
    RunAndCheck(0.01, 60);
}
