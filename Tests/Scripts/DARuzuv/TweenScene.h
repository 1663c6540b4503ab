// The tween engine in a running player: the player's internal calls, the tween assembly and a
// receiver script for callbacks; tweens are launched by the static launchers between frames and
// driven by Initialize and SetTweenPercent, as the tween transition drives them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Tests/Support/ScriptSceneFixture.h"

namespace DARuzuvTests
{
// Records the callbacks it receives by message, with their argument's text.
class TweenReceiver : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(TweenReceiver, QuarnEngine::MonoBehaviour)
public:
    static std::vector<std::string>& Calls();
    void OnTweenStart(Oxbind::Ref<System::Object> value);
    void OnTweenUpdate(Oxbind::Ref<System::Object> value);
    // For callbacks without "...params".
    void OnTweenPing();
};

void RegisterTweenTestAssembly(Oxbind::AssemblyBuilder& assembly);
} // namespace DARuzuvTests

class TweenScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
        DARuzuvTests::TweenReceiver::Calls().clear();
        RunFrames(1);
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kDARuzuvAssemblyName, &RegisterDARuzuvAssembly}, {"DARuzuv.Tests.dll", &DARuzuvTests::RegisterTweenTestAssembly}};
    }

    static Oxbind::Ref<QuarnEngine::GameObject> MakeObject(const char* name, QuarnEngine::Vector3 scale);
    static std::array<float, 3> ScaleOf(const Oxbind::Ref<QuarnEngine::GameObject>& object);
    // The messages of the log that start with the prefix.
    std::vector<std::string> LogStartingWith(const std::string& prefix) const;
};

inline bool Alive(const Oxbind::Ref<vx::daRuzuv>& tween)
{
    return QuarnEngine::Object::op_Implicit(tween);
}

inline std::array<float, 3> Components(QuarnEngine::Vector3 v)
{
    return {v.x, v.y, v.z};
}
