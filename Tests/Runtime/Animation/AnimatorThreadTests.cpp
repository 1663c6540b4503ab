// 64 animators through the manager's frame passes on four job workers give bit for bit what the same
// frames give with every job run on the main thread (also under the thread sanitizer).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Animation/AnimatorTestSupport.h"

namespace
{
class AnimatorThreadTest : public AnimatorTest
{
protected:
    void TearDown() override
    {
        DestroyJobScheduler();
        CreateJobScheduler();
        AnimatorTest::TearDown();
    }

    // Each frame's bar heights and state times of every animator, as bits.
    std::vector<uint32_t> Run(int workers)
    {
        DestroyJobScheduler();
        CreateJobScheduler(workers);
        AnimatorController& controller = NewController();
        std::vector<Animator*> animators;
        for (int i = 0; i < 64; ++i)
        {
            Animator& animator = NewAnimator(&controller, ("Paddle" + std::to_string(i)).c_str());
            animator.SetSpeed(0.25f + 0.05f * float(i % 7));
            animators.push_back(&animator);
        }
        AnimatorManager& manager = GetAnimatorManager();
        EXPECT_EQ(manager.GetFrameAnimators().size(), 64u);
        std::vector<uint32_t> bits;
        for (int frame = 0; frame < 30; ++frame)
        {
            if (frame == 1)
                for (int i = 0; i < 64; ++i)
                    animators[size_t(i)]->Play(0, 0, float(i) / 64.0f);
            Animator** list = const_cast<Animator**>(manager.GetFrameAnimators().data());
            Animator::UpdateAvatars(list, 64, 1.0f / 60.0f, true, false, 0.0f);
            Animator::UpdateAvatars(list, 64, 1.0f / 60.0f, false, true, 0.0f);
            for (Animator* animator : animators)
            {
                const float values[2] = {BarY(*animator), Time(*animator)};
                uint32_t word[2];
                std::memcpy(word, values, sizeof(word));
                bits.insert(bits.end(), word, word + 2);
            }
        }
        for (Animator* animator : animators)
            DestroyObjectHighLevel(&animator->GetGameObject());
        return bits;
    }
};
} // namespace

TEST_F(AnimatorThreadTest, FourWorkersEqualNoWorkers)
{
    const std::vector<uint32_t> alone = Run(0);
    const std::vector<uint32_t> four = Run(4);
    ASSERT_EQ(alone.size(), four.size());
    EXPECT_TRUE(alone == four);
}
