// The tween engine in a running player: the player's internal calls, the tween assembly and a
// receiver script for callbacks; tweens are launched by the static launchers between frames and
// driven by Initialize and SetTweenPercent, as the tween transition drives them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "Classes/Native/ScriptingRandom.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Support/ScriptSceneFixture.h"

namespace QuarnEngine
{
class Rigidbody;
}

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
    // Records the percentage of the object's newest tween.
    void OnTweenPercent();
};

void RegisterTweenTestAssembly(Oxbind::AssemblyBuilder& assembly);
} // namespace DARuzuvTests

// The physics module's classes, as its entry adds them in the player.
void AddPhysicsClasses();

// What the tweens call in the player: its own internal calls, rigid bodies, screen textures and
// texts, and the physics module's classes.
inline void RegisterTweenEngineCalls()
{
    RegisterPlayerInternalCalls();
    RegisterPhysicsInternalCalls();
    RegisterUIInternalCalls();
    AddPhysicsClasses();
}

class TweenScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterTweenEngineCalls();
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

// At the world position with the world Euler angles, under the parent when given.
Oxbind::Ref<QuarnEngine::GameObject> MakePosed(const char* name, QuarnEngine::Vector3 position, QuarnEngine::Vector3 angles,
                                               const Oxbind::Ref<QuarnEngine::Transform>& parent = nullptr);
// The tween a launcher added last.
Oxbind::Ref<vx::daRuzuv> NewestTween(const Oxbind::Ref<QuarnEngine::GameObject>& object);
using TweenLauncher = void (*)(Oxbind::Ref<QuarnEngine::GameObject>, Oxbind::Ref<System::Collections::Hashtable>);
// Launched and initialised, as a transition starts its tweens.
Oxbind::Ref<vx::daRuzuv> Started(TweenLauncher launch, const Oxbind::Ref<QuarnEngine::GameObject>& object,
                                 const Oxbind::Ref<System::Collections::Hashtable>& args);
// A body without gravity, so only what the tweens ask of it moves it.
Oxbind::Ref<QuarnEngine::Rigidbody> AddBody(const Oxbind::Ref<QuarnEngine::GameObject>& object);
// The pose the physics engine holds for the body.
QuarnEngine::Vector3 BodyPosition(const Oxbind::Ref<QuarnEngine::Rigidbody>& body);
QuarnEngine::Quaternion BodyRotation(const Oxbind::Ref<QuarnEngine::Rigidbody>& body);
// Degrees between two rotations, whichever Euler angles stand for them.
float AngleBetween(QuarnEngine::Quaternion a, QuarnEngine::Quaternion b);
// One Mathf.SmoothDamp step from rest, as the immediate update operations take it.
float DampStep(float from, float to, float smoothTime);
void ExpectNear(QuarnEngine::Vector3 actual, QuarnEngine::Vector3 expected, float tolerance = 1e-3F);
