#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Tests/Runtime/GameCode/GameCodeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

using Quarn::GameObject;

namespace
{
QUARN_TEST_SCRIPT_CLASS(Mover, QuarnEngine::MonoBehaviour)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Mover, "", "Mover", kTestUpdate | kTestFixedUpdate | kTestLateUpdate)

class MonoBehaviourTest : public GameCodeTest
{
};

TEST_F(MonoBehaviourTest, Debug)
{
    LogCapture capture(LogCapture::kPassConsoleThrough);
    MonoScript& script = CreateScriptAsset(Mover::StaticClass());
    ASSERT_NE(script.GetScriptCache(), nullptr);
    EXPECT_EQ(script.GetScriptType(), 0);
    EXPECT_EQ(script.GetClass(), Mover::StaticClass());
    EXPECT_FALSE(script.GetScriptCache()->GetMethod(0).IsNull());
    GameObject& go = *CreateGameObject("Walker", "Transform", nullptr);
    MonoBehaviour* b = static_cast<MonoBehaviour*>(AddComponent(go, ClassID_MonoBehaviour, Mover::StaticClass()));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->GetInstance(), nullptr);
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_FALSE(b->GetMethod(0).IsNull());
}
}
namespace {
TEST_F(MonoBehaviourTest, Debug2)
{
    std::string calls;
    Mover::s_Hooks.update = [&](MonoBehaviour&) { calls += "U"; };
    Mover::s_Hooks.fixedUpdate = [&](MonoBehaviour&) { calls += "F"; };
    Mover::s_Hooks.lateUpdate = [&](MonoBehaviour&) { calls += "L"; };
    CreateScriptAsset(Mover::StaticClass());
    GameObject& gameObject = *CreateGameObject("Walker", "Transform", nullptr);
    MonoBehaviour* b = static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, Mover::StaticClass()));
    GetFixedBehaviourManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(calls, "");
    b->Update();
    EXPECT_EQ(calls, "U");
    Mover::s_Hooks = TestScriptHooks();
}
}
namespace {
TEST_F(MonoBehaviourTest, Debug3)
{
    std::string calls;
    Mover::s_Hooks.update = [&](MonoBehaviour&) { calls += "U"; };
    CreateScriptAsset(Mover::StaticClass());
    GameObject& gameObject = *CreateGameObject("Walker", "Transform", nullptr);
    MonoBehaviour* b = static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, Mover::StaticClass()));
    LogCapture capture(LogCapture::kPassConsoleThrough);
    EXPECT_TRUE(b->IsActive());
    EXPECT_TRUE(b->IsStartCalled());
    EXPECT_NE(b->GetInstance(), nullptr);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(b->GetInstance()), b);
    EXPECT_FALSE(b->GetMethod(0).IsNull());
    ScriptingInvocationNoArgs inv(b->GetMethod(0));
    inv.target = b->GetInstance();
    inv.Invoke();
    EXPECT_EQ(calls, "U");
    EXPECT_THAT(capture.Messages(), ::testing::ElementsAre());
    Mover::s_Hooks = TestScriptHooks();
}
}
