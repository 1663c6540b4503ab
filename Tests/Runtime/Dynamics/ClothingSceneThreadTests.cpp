// The clothing scenes stepped on four worker threads, one job per scene, give what one thread
// gets, and the frame's job group is race-free (run under TSan).

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <memory>
#include <vector>

#include "Runtime/Dynamics/Internal/ClothingScenes.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

namespace ClothingSceneThreadTesting
{
namespace
{
// What a skinned cloth's read-back does: writes the cloth's simulation into memory of its own.
struct Readout
{
    GridCloth cloth;
    std::vector<PhysicsKit::Vec3> copied;
};
void CopyBack(void* userData)
{
    Readout& readout = *static_cast<Readout*>(userData);
    readout.copied.assign(readout.cloth.positions.begin(), readout.cloth.positions.begin() + readout.cloth.numVertices);
}

class ClothingSceneThreadTest : public PhysicsFixture
{
protected:
    void TearDown() override
    {
        SetClothingSceneJobScheduler(nullptr);
        SetSkinnedClothReadBack(nullptr);
        PhysicsFixture::TearDown();
    }

    // 16 cloths, one per scene of four processors, stepped for 10 frames on the scheduler; their
    // read-back copies, cloth after cloth.
    std::vector<PhysicsKit::Vec3> Run(JobScheduler* scheduler)
    {
        ResetClothingScenes(4);
        SetClothingSceneJobScheduler(scheduler);
        SetSkinnedClothReadBack(&CopyBack);
        std::vector<std::unique_ptr<Readout>> readouts;
        for (int i = 0; i < 16; ++i)
        {
            readouts.push_back(std::make_unique<Readout>());
            Readout& readout = *readouts.back();
            PhysicsKit::ClothDesc desc;
            desc.userData = &readout;
            desc.flags |= PhysicsKit::kClothDisableCollision | PhysicsKit::kClothBending;
            desc.globalPose.position = PhysicsKit::Vec3{float(i), 0.0F, 0.0F};
            PhysicsKit::Scene* scene = m_Manager->GetClothingScene();
            EXPECT_TRUE(readout.cloth.Create(*GetDynamicsSDK(), *scene, 8, 0.1F, desc));
            readout.cloth.cloth->attachVertexToGlobalPosition(0, PhysicsKit::Vec3{float(i), 0.0F, 0.0F});
        }
        EXPECT_EQ(GetClothingSceneAt(15), readouts.back()->cloth.scene);
        for (int frame = 0; frame < 10; ++frame)
        {
            RunFrame(0.02);
            m_Manager->UpdateSkinnedClothes();
            m_Manager->FinishUpdatingSkinnedClothes();
        }
        std::vector<PhysicsKit::Vec3> all;
        for (std::unique_ptr<Readout>& readout : readouts)
        {
            all.insert(all.end(), readout->copied.begin(), readout->copied.end());
            readout->cloth.Release();
        }
        // The emptied scenes go at the next update.
        m_Manager->UpdateSkinnedClothes();
        m_Manager->FinishUpdatingSkinnedClothes();
        return all;
    }
};

TEST_F(ClothingSceneThreadTest, FourWorkersGiveWhatOneThreadGives)
{
    const std::vector<PhysicsKit::Vec3> serial = Run(nullptr);
    ASSERT_EQ(serial.size(), 16u * 64u);
    EXPECT_LT(serial[63].y, -0.01F) << "the cloths fell";
    JobScheduler scheduler(4, 4, -1);
    const std::vector<PhysicsKit::Vec3> threaded = Run(&scheduler);
    ASSERT_EQ(threaded.size(), serial.size());
    for (size_t i = 0; i < serial.size(); ++i)
    {
        EXPECT_EQ(threaded[i].x, serial[i].x) << i;
        EXPECT_EQ(threaded[i].y, serial[i].y) << i;
        EXPECT_EQ(threaded[i].z, serial[i].z) << i;
    }
}
} // namespace
} // namespace ClothingSceneThreadTesting
