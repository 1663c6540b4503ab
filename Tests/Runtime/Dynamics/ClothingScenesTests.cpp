// The clothing scenes: how many there are, which one a new skinned cloth gets, when an empty one
// goes, and how the frame's step is smoothed and scaled.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Dynamics/Internal/ClothingScenes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"
#include "Tests/Support/StoredBytes.h"

namespace ClothingScenesTesting
{
namespace
{
// Checks the pool of clothing scenes through the physics manager, using kit cloths in place of
// skinned ones. Each test starts from an empty pool sized for four processors, asks the manager
// for a scene per cloth, and compares pool entries by index. A frame runs the clock and the
// ordinary step first, then starts the cloth update and finishes it, so results are read only
// after the finish call. The read-back hook and its list of user data outlive a single test, so
// the set-up clears the list and the tear-down removes the hook.
std::vector<void*> gReadBacks;
// Keeps only the address it is given, which is the cloth's own address, so a test can compare both
// which cloths were read back and in what order.
void RecordReadBack(void* userData)
{
    gReadBacks.push_back(userData);
}

class ClothingScenesTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        ResetClothingScenes(4);
        gReadBacks.clear();
    }
    void TearDown() override
    {
        // Cloths go first, while the fixture they were made in still stands. Some tests have
        // released a cloth already, so Release has to bear a second call.
        for (std::unique_ptr<GridCloth>& cloth : m_Cloths)
            cloth->Release();
        SetSkinnedClothReadBack(nullptr);
        PhysicsFixture::TearDown();
    }

    // A skinned-cloth stand-in: a kit cloth of side × side particles in the scene the manager
    // hands out, with user data naming it.
    GridCloth& NewCloth(int side)
    {
        PhysicsKit::Scene* scene = m_Manager->GetClothingScene();
        EXPECT_NE(scene, nullptr);
        // Held by pointer because the cloth's address becomes its user data and tests keep
        // references to it; growing the vector must not move the cloth itself.
        m_Cloths.push_back(std::make_unique<GridCloth>());
        GridCloth& cloth = *m_Cloths.back();
        PhysicsKit::ClothDesc desc;
        desc.userData = &cloth;
        desc.flags |= PhysicsKit::kClothDisableCollision;
        EXPECT_TRUE(cloth.Create(*GetDynamicsSDK(), *scene, side, 0.1F, desc));
        return cloth;
    }
    // Gives -1 for a scene that is not in the array. A null scene would match the first empty
    // entry, so pass only real scenes.
    static int IndexOf(const PhysicsKit::Scene* scene)
    {
        for (int i = 0; i < GetClothingSceneCount(); ++i)
            if (GetClothingSceneAt(i) == scene)
                return i;
        return -1;
    }
    static int LiveScenes()
    {
        int live = 0;
        for (int i = 0; i < GetClothingSceneCount(); ++i)
            live += GetClothingSceneAt(i) != nullptr ? 1 : 0;
        return live;
    }
    void ClothFrame(double seconds)
    {
        RunFrame(seconds);
        m_Manager->UpdateSkinnedClothes();
        m_Manager->FinishUpdatingSkinnedClothes();
    }

    std::vector<std::unique_ptr<GridCloth>> m_Cloths;
};

TEST_F(ClothingScenesTest, TheArrayHoldsFourScenesPerProcessorUpToThirtyTwo)
{
    // Each row is processors, then expected entries. One processor gives 1 rather than 4; from two
    // on it is four each, so 4 gives 16, and 16 would give 64 but stops at 32.
    const int cases[][2] = {{1, 1}, {2, 8}, {4, 16}, {8, 32}, {16, 32}};
    for (const auto& c : cases)
    {
        ResetClothingScenes(c[0]);
        EXPECT_EQ(GetClothingSceneCount(), c[1]) << c[0] << " processors";
        EXPECT_EQ(LiveScenes(), 0) << "scenes are made on demand";
    }
    // One processor: every cloth shares the one scene.
    ResetClothingScenes(1);
    EXPECT_EQ(IndexOf(NewCloth(3).scene), 0);
    EXPECT_EQ(IndexOf(NewCloth(3).scene), 0);
}

TEST_F(ClothingScenesTest, NewClothGoesToTheNextEmptySceneThenToTheOneWithTheFewestParticles)
{
    // Scenes 0 and 1 get 4 × 4 = 16 particles each and the later ones 25, apart from the two small
    // ones. A 2 × 2 cloth lifts scene 5 from 9 to 13, still below 16, which is why the ties below
    // stay between 5 and 9.
    EXPECT_EQ(IndexOf(NewCloth(4).scene), 0);
    EXPECT_EQ(LiveScenes(), 1);
    EXPECT_EQ(IndexOf(NewCloth(4).scene), 1);
    EXPECT_EQ(LiveScenes(), 2) << "one scene at a time, when every earlier one holds cloth";
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(IndexOf(NewCloth(i == 5 || i == 9 ? 3 : 5).scene), i);
    // All 16 in use: scenes 5 and 9 hold 9 particles, the fewest; the earlier one wins.
    EXPECT_EQ(IndexOf(NewCloth(2).scene), 5);
    // Scene 5 now holds 13: scene 9 is the only one below.
    EXPECT_EQ(IndexOf(NewCloth(2).scene), 9);
    // 5 and 9 hold 13 each, tied again.
    EXPECT_EQ(IndexOf(NewCloth(2).scene), 5);
}

TEST_F(ClothingScenesTest, AnEmptiedSceneIsReleasedAtTheNextUpdateAndItsEntryReused)
{
    GridCloth& first = NewCloth(3);
    GridCloth& second = NewCloth(3);
    ASSERT_EQ(IndexOf(second.scene), 1);
    second.Release();
    EXPECT_NE(GetClothingSceneAt(1), nullptr) << "released only by the update";
    ClothFrame(0.02);
    EXPECT_EQ(GetClothingSceneAt(1), nullptr);
    EXPECT_NE(GetClothingSceneAt(0), nullptr);
    // Entries from 2 up are empty too, so getting 1 shows that the search takes the lowest empty
    // entry.
    EXPECT_EQ(IndexOf(NewCloth(3).scene), 1);
    (void)first;
}

TEST_F(ClothingScenesTest, EachFrameStepsEveryOccupiedSceneAndReadsEveryClothBack)
{
    SetSkinnedClothReadBack(&RecordReadBack);
    GridCloth& a = NewCloth(3);
    GridCloth& b = NewCloth(3);
    GridCloth& c = NewCloth(3);
    ASSERT_EQ(IndexOf(c.scene), 2);
    const float startY = a.positions[0].y;
    ClothFrame(0.02);
    // The three cloths sit in scenes 0, 1 and 2, so this order is the scene order, with each cloth
    // read back once.
    EXPECT_EQ(gReadBacks, (std::vector<void*>{&a, &b, &c}));
    EXPECT_LT(a.positions[0].y, startY) << "simulated and written to the buffers";
    EXPECT_LT(c.positions[0].y, startY);
}

TEST_F(ClothingScenesTest, TheStepIsSmoothedFromTheFirstFrameAndGravityScaledToIt)
{
    GridCloth& cloth = NewCloth(3);
    // An acceleration of 1 along X makes the scaled value equal to the scale factor itself.
    cloth.cloth->setExternalAcceleration(PhysicsKit::Vec3{1.0F, 0.0F, 0.0F});
    m_Manager->SetGravity(Vector3f(0, -10, 0));
    ClothFrame(0.05);
    const float dt = GetTimeManager().GetDeltaTime();
    ASSERT_GT(dt, 0.0F);
    EXPECT_FLOAT_EQ(m_Manager->GetSmoothedClothDeltaTime(), dt) << "the first frame takes its own step";
    // Gravity and acceleration are multiplied by fixed step / smoothed step. With a fixed step of
    // 0.02 and a frame of 0.05, for example, k is 0.4 and a gravity of -10 becomes -4.
    const float k = GetTimeManager().GetFixedDeltaTime() / dt;
    EXPECT_FLOAT_EQ(cloth.scene->getGravity().y, -10.0F * k);
    EXPECT_FLOAT_EQ(cloth.cloth->getExternalAcceleration().x, k);

    ClothFrame(0.02);
    const float next = GetTimeManager().GetDeltaTime();
    // A new frame weighs one hundredth: after a step of 0.05, a frame of 0.02 gives 0.0002 +
    // 0.0495 = 0.0497.
    EXPECT_FLOAT_EQ(m_Manager->GetSmoothedClothDeltaTime(), 0.01F * next + 0.99F * dt);
}

TEST_F(ClothingScenesTest, AFirstFrameWithoutTimeSimulatesNothingInsteadOfAnInfiniteGravity)
{
    GridCloth& cloth = NewCloth(3);
    // A zero time scale makes the frame's step 0, and dividing the fixed step by it would give an
    // infinite factor.
    GetTimeManager().SetTimeScale(0.0F);
    ClothFrame(0.02);
    ASSERT_EQ(GetTimeManager().GetDeltaTime(), 0.0F);
    EXPECT_EQ(m_Manager->GetSmoothedClothDeltaTime(), 0.0F);
    const PhysicsKit::Vec3 gravity = cloth.scene->getGravity();
    EXPECT_TRUE(std::isfinite(gravity.y));
    const float y = cloth.positions[4].y;
    EXPECT_TRUE(std::isfinite(y));

    // Time passes again: the first real frame sets the step and the cloth moves.
    GetTimeManager().SetTimeScale(1.0F);
    ClothFrame(0.02);
    EXPECT_GT(m_Manager->GetSmoothedClothDeltaTime(), 0.0F);
    EXPECT_LT(cloth.positions[4].y, y);
}

TEST_F(ClothingScenesTest, AStoredNegativeOrNaNTimeScaleSimulatesNothingEither)
{
    // The setter refuses such scales; stored settings bring them in. The first row starts the
    // smoothed step from its own negative frame, the second makes it NaN.
    GridCloth& cloth = NewCloth(3);
    cloth.cloth->setExternalAcceleration(PhysicsKit::Vec3{1.0F, 0.0F, 0.0F});
    TimeManager& time = GetTimeManager();
    const float fixedStep = time.GetFixedDeltaTime();
    const float maximumStep = time.GetMaximumTimestep();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float scale : {-1.0F, nan})
    {
        SCOPED_TRACE(scale);
        // The three floats are read in stored order: fixed step, maximum step, time scale. The
        // first two are written back unchanged, so only the scale differs between rows.
        ReadObjectFromVector(&time, StoredBytes().Float(fixedStep).Float(maximumStep).Float(scale).Bytes());
        time.AwakeFromLoad(kDidLoadFromDisk);
        const PhysicsKit::Vec3 gravity = cloth.scene->getGravity();
        const float y = cloth.positions[4].y;
        LogCapture log;
        ClothFrame(0.02);
        EXPECT_EQ(log.EntryCount(), 0u) << "nothing not finite reaches the kit";
        const float step = m_Manager->GetSmoothedClothDeltaTime();
        // NaN fails every comparison, so that row needs its own check. It also stays NaN once
        // mixed in, which is why the negative row has to come first.
        EXPECT_TRUE(std::isnan(scale) ? std::isnan(step) : step < 0.0F) << step;
        EXPECT_EQ(cloth.scene->getGravity().y, gravity.y) << "gravity is not scaled by fixed step / step";
        EXPECT_EQ(cloth.cloth->getExternalAcceleration().x, 1.0F);
        EXPECT_EQ(cloth.positions[4].y, y) << "the scene is not stepped";
    }
}

TEST_F(ClothingScenesTest, RenewingTheActiveSceneKeepsOnlyScenesThatStillHoldCloth)
{
    NewCloth(3);
    GridCloth& second = NewCloth(3);
    NewCloth(3);
    second.Release();
    // No cloth frame runs here, so it is the renewal itself that drops the emptied scene 1.
    m_Manager->RecreateScene();
    EXPECT_NE(GetClothingSceneAt(0), nullptr) << "its cloth still lives in it";
    EXPECT_EQ(GetClothingSceneAt(1), nullptr);
    EXPECT_NE(GetClothingSceneAt(2), nullptr);
}
} // namespace
} // namespace ClothingScenesTesting
