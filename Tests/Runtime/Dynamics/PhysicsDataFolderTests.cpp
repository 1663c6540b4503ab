// A data folder the builder writes with the physics module's classes (its settings manager, a
// ground and a box body) loads in the player, and the box settles on the ground.

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;

namespace
{
void AddGameObject(SerializedFileWriter& writer, int file, GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}

class PhysicsDataFolder : public PlayerFixture
{
protected:
    void SetUp() override
    {
        // As the physics module's entry does in the player and the builder programs.
        AddModuleClassRegistration(&RegisterPhysicsClasses);
        PlayerFixture::SetUp();
    }
    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            GameObject& ground = NewGameObject("Ground");
            ground.GetComponentTransform().SetPosition(Vector3f(0, -0.5F, 0));
            AddComponentOfClass<BoxCollider>(ground, ClassID_BoxCollider).SetSize(Vector3f(20, 1, 20));
            AddGameObject(writer, files.mainData, ground);
            GameObject& box = NewGameObject("Box");
            box.GetComponentTransform().SetPosition(Vector3f(0, 5, 0));
            AddComponentOfClass<BoxCollider>(box, ClassID_BoxCollider).SetSize(Vector3f(1, 1, 1));
            AddComponentOfClass<Rigidbody>(box, ClassID_Rigidbody);
            AddGameObject(writer, files.mainData, box);
        };
    }
    void TearDown() override
    {
        SetPlayerLoopClock(nullptr);
        PlayerFixture::TearDown();
    }
};
} // namespace

TEST_F(PhysicsDataFolder, ABoxBodyLoadedFromTheDataFolderRestsOnTheGround)
{
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(GetPhysicsManagerPtr(), nullptr) << "the builder wrote the physics settings";
    EXPECT_TRUE(GetPhysicsManagerPtr()->IsPersistent());
    GameObject* box = FindGameObject("Box");
    ASSERT_NE(box, nullptr);
    Rigidbody* body = box->QueryComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(box->QueryComponent<BoxCollider>()->GetShape(), nullptr);
    EXPECT_EQ(box->QueryComponent<BoxCollider>()->GetRigidbody(), body);

    // Two frames settle the clock, then one fixed step a frame.
    m_Clock.Advance(0.02);
    PlayerLoop();
    m_Clock.Advance(0.02);
    PlayerLoop();
    const double start = GetTimeManager().GetFixedTime();
    int frames = 0;
    while (GetTimeManager().GetFixedTime() - start < 150 * 0.02 - 1e-6 && frames++ < 1000)
    {
        m_Clock.Advance(0.02);
        PlayerLoop();
    }
    // Resting as deep as the two shapes' skin widths (the stored 0.01 each).
    EXPECT_NEAR(box->GetComponentTransform().GetPosition().y, 0.5F - 2.0F * 0.01F, 0.005F);
    for (const std::string& message : m_Log.Messages())
        EXPECT_EQ(message.find("physic"), std::string::npos) << message;
}
