// Script classes of the script component tests, in a test assembly "Assembly-CSharp.dll" that the
// test script manager loads, so that script assets find them by name. Every message method writes
// "<object name>.<message>" to one log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Oxbind/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Runtime/GameCode/GameCodeTestSupport.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Support/PendingEngineClasses.h"

namespace MonoTests
{
using Oxbind::Ref;

// The messages called so far.
std::vector<std::string>& Calls();
// Run inside the named message of any test script (after it is logged).
extern std::function<void(MonoBehaviour&, const std::string& message)> g_During;
void Called(QuarnEngine::Object* self, const char* message);

#define QUARN_MONO_TEST_MESSAGE(NAME) \
    void NAME() { Called(this, #NAME); }

// Awake, OnEnable, Start, Update, OnDisable, OnDestroy.
class Life : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Life, QuarnEngine::MonoBehaviour)
public:
    QUARN_MONO_TEST_MESSAGE(Awake)
    QUARN_MONO_TEST_MESSAGE(OnEnable)
    QUARN_MONO_TEST_MESSAGE(Start)
    QUARN_MONO_TEST_MESSAGE(Update)
    QUARN_MONO_TEST_MESSAGE(OnDisable)
    QUARN_MONO_TEST_MESSAGE(OnDestroy)
};

class StartOnly : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(StartOnly, QuarnEngine::MonoBehaviour)
public:
    QUARN_MONO_TEST_MESSAGE(Start)
};

class ThrowingAwake : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ThrowingAwake, QuarnEngine::MonoBehaviour)
public:
    void Awake();
    QUARN_MONO_TEST_MESSAGE(OnEnable)
};

// Signatures the cache rejects or files specially.
class Signatures : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Signatures, QuarnEngine::MonoBehaviour)
public:
    void Update(int32_t) {}
    Ref<System::Collections::IEnumerator> LateUpdate();
    Ref<System::Collections::IEnumerator> Start();
    void OnTriggerEnter(Ref<QuarnEngine::Transform>) {}
    void OnTriggerExit(Ref<QuarnEngine::Component>) {}
    void OnApplicationPause(int32_t) {}
    void OnApplicationFocus(bool) {}
    void OnBecameVisible(int32_t) {}
    void OnPlayerConnected(int32_t) {}
    void OnCollisionEnter(int32_t, int32_t) {}
    void OnRenderImage(Ref<QuarnEngine::Camera>) {}
};

// Signatures the cache accepts in their less obvious forms.
class Accepted : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Accepted, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::IEnumerator> Main();
    void OnRenderImage(Ref<QuarnEngine::Texture>, Ref<QuarnEngine::Texture>) {}
    void OnTriggerStay(Ref<System::Object>) {}
};

// The three update messages, for the order of the update passes.
class Steps : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Steps, QuarnEngine::MonoBehaviour)
public:
    QUARN_MONO_TEST_MESSAGE(FixedUpdate)
    QUARN_MONO_TEST_MESSAGE(Update)
    QUARN_MONO_TEST_MESSAGE(LateUpdate)
};

class Base : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Base, QuarnEngine::MonoBehaviour)
public:
    QUARN_MONO_TEST_MESSAGE(Update)
    QUARN_MONO_TEST_MESSAGE(FixedUpdate)
};

class Derived : public Base
{
    OXBIND_CLASS(Derived, Base)
public:
    void Update() { Called(this, "Derived.Update"); }
};

class Abstract : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Abstract, QuarnEngine::MonoBehaviour)
public:
    QUARN_MONO_TEST_MESSAGE(Update)
};

class NotAScript : public System::Object
{
    OXBIND_CLASS(NotAScript, System::Object)
};

// Messages and calls by name.
class Messenger : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Messenger, QuarnEngine::MonoBehaviour)
public:
    QUARN_MONO_TEST_MESSAGE(OnWillRenderObject)
    QUARN_MONO_TEST_MESSAGE(OnCollisionEnter)
    void OnApplicationPause(bool paused) { Called(this, paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)"); }
    void OnParticleCollision(Ref<QuarnEngine::GameObject> other);
    void TakeInt(int32_t value);
    void TakeDouble(double value);
    void TakeString(Ref<System::String> value);
    void TakeTwo(int32_t, int32_t) { Called(this, "TakeTwo"); }
    void Boom();
};

// Every parameterless fixed-slot method, each written as a coroutine.
class AllCoroutines : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(AllCoroutines, QuarnEngine::MonoBehaviour)
public:
    Ref<System::Collections::IEnumerator> Update();
    Ref<System::Collections::IEnumerator> LateUpdate();
    Ref<System::Collections::IEnumerator> FixedUpdate();
    Ref<System::Collections::IEnumerator> Awake();
    Ref<System::Collections::IEnumerator> Start();
    Ref<System::Collections::IEnumerator> Main();
    Ref<System::Collections::IEnumerator> OnRenderObject();
    Ref<System::Collections::IEnumerator> OnEnable();
    Ref<System::Collections::IEnumerator> OnDisable();
    Ref<System::Collections::IEnumerator> OnDisableINTERNAL();
    Ref<System::Collections::IEnumerator> OnDrawGizmos();
    Ref<System::Collections::IEnumerator> OnGUI();
    Ref<System::Collections::IEnumerator> OnValidate();
    Ref<System::Collections::IEnumerator> OnDestroy();
    Ref<System::Collections::IEnumerator> OnDidApplyAnimationProperties();
};

// One message of each value kind (int, bool, float) with the parameter it carries; each writes the
// value it received.
class ValueMessages : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ValueMessages, QuarnEngine::MonoBehaviour)
public:
    void OnLevelWasLoaded(int32_t level);
    void OnApplicationFocus(bool focused);
    void OnJointBreak(float force);
};

// The same messages, each with the parameter of another value kind.
class CrossedValueMessages : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(CrossedValueMessages, QuarnEngine::MonoBehaviour)
public:
    void OnLevelWasLoaded(float) {}
    void OnApplicationFocus(int32_t) {}
    void OnJointBreak(int32_t) {}
};

// The messages that set supported-message flags, in their less common forms.
class FlagMessages : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(FlagMessages, QuarnEngine::MonoBehaviour)
public:
    void OnCollisionExit() {}
    void OnCollisionStay() {}
    void OnCollisionStay2D() {}
    void OnAnimatorMove() {}
    void OnAnimatorIK() {}
};

// A script audio filter; the hook, when set, runs as its body (on the audio kit's mixer thread).
extern std::function<void(Oxbind::Array<float>& data, int32_t channels)> g_OnAudioFilterRead;
class Filter : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Filter, QuarnEngine::MonoBehaviour)
public:
    void OnAudioFilterRead(Ref<Oxbind::Array<float>> data, int32_t channels)
    {
        if (g_OnAudioFilterRead)
            g_OnAudioFilterRead(*data, channels);
    }
};

// A scriptable object.
class Settings : public QuarnEngine::ScriptableObject
{
    OXBIND_CLASS(Settings, QuarnEngine::ScriptableObject)
public:
    QUARN_MONO_TEST_MESSAGE(Awake)
    QUARN_MONO_TEST_MESSAGE(OnEnable)
    QUARN_MONO_TEST_MESSAGE(OnDisable)
    QUARN_MONO_TEST_MESSAGE(OnDestroy)
    int32_t value = 7;
};

// The same scriptable object in a namespace.
namespace Game
{
class Options : public QuarnEngine::ScriptableObject
{
    OXBIND_CLASS(Options, QuarnEngine::ScriptableObject)
};
}

// The render callbacks, with a Start that runs first.
class RenderCallbacks : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(RenderCallbacks, QuarnEngine::MonoBehaviour)
public:
    QUARN_MONO_TEST_MESSAGE(Start)
    QUARN_MONO_TEST_MESSAGE(OnRenderObject)
    void OnRenderImage(Ref<QuarnEngine::RenderTexture>, Ref<QuarnEngine::RenderTexture>) { Called(this, "OnRenderImage"); }
};

// The benchmark's script: a small Update body.
class Counter : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Counter, QuarnEngine::MonoBehaviour)
public:
    virtual void Update() { ++count; }
    int32_t count = 0;
};
} // namespace MonoTests

namespace Oxbind
{
class AssemblyBuilder;
}
// The script-field test classes join the test assembly.
// Weak: programs that borrow this support without the script-field tests bind none of their classes.
__attribute__((weak)) void BindScriptFieldTestClasses(Oxbind::AssemblyBuilder& a);
// Registers "Assembly-CSharp.dll" (once per process).
void RegisterMonoTestAssembly();
// The engine with a script manager over the fixture engine assembly and the test assembly, a time
// manager on a manual clock and a delayed-call manager.
class MonoTest : public GameCodeTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The passes of one frame as the player loop runs them: start-up delayed calls, fixed update,
    // fixed-step delayed calls, update, after-update delayed calls, late update, after-update calls.
    void RunFrame();
    int m_Frame = 0;
};
