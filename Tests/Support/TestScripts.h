// Script component classes for tests: real script classes on the engine's assembly whose
// Update, FixedUpdate, LateUpdate, OnDestroy, Awake, OnGUI and Start call per-class hooks. A class declares only the
// methods its definition lists, so it joins only those update lists.
//
//   namespace { QUARN_TEST_SCRIPT_CLASS(Spinner, QuarnEngine::MonoBehaviour) }
//   QUARN_DEFINE_TEST_SCRIPT_CLASS(Spinner, "", "Spinner", kTestUpdate)
//   Spinner::s_Hooks.update = [&](MonoBehaviour& self) { ... };
#pragma once

#include <functional>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Support/PendingEngineClasses.h"

enum TestScriptMethods
{
    kTestUpdate = 1,
    kTestFixedUpdate = 2,
    kTestLateUpdate = 4,
    kTestOnDestroy = 8,
    kTestAwake = 16,
    kTestOnGUI = 32,
    kTestStart = 64
};

struct TestScriptHooks
{
    std::function<void(MonoBehaviour&)> update;
    std::function<void(MonoBehaviour&)> fixedUpdate;
    std::function<void(MonoBehaviour&)> lateUpdate;
    std::function<void(MonoBehaviour&)> onDestroy;
    std::function<void(MonoBehaviour&)> awake;
    std::function<void(MonoBehaviour&)> onGUI;
    std::function<void(MonoBehaviour&)> start;
};

// Runs the hook with the script component the script object belongs to.
void CallTestScriptHook(const std::function<void(MonoBehaviour&)>& hook, QuarnEngine::Object* self);

template<class T>
void BindTestScriptMethods(Oxbind::ClassBuilder<T>& c, int methods)
{
    if (methods & kTestUpdate)
        c.Method("Update", &T::Update, Oxbind::Access::Private);
    if (methods & kTestFixedUpdate)
        c.Method("FixedUpdate", &T::FixedUpdate, Oxbind::Access::Private);
    if (methods & kTestLateUpdate)
        c.Method("LateUpdate", &T::LateUpdate, Oxbind::Access::Private);
    if (methods & kTestOnDestroy)
        c.Method("OnDestroy", &T::OnDestroy, Oxbind::Access::Private);
    if (methods & kTestAwake)
        c.Method("Awake", &T::Awake, Oxbind::Access::Private);
    if (methods & kTestOnGUI)
        c.Method("OnGUI", &T::OnGUI, Oxbind::Access::Private);
    if (methods & kTestStart)
        c.Method("Start", &T::Start, Oxbind::Access::Private);
}

#define QUARN_TEST_SCRIPT_CLASS(Type, Base)                              \
    class Type : public Base                                               \
    {                                                                      \
        OXBIND_CLASS(Type, Base)                                           \
    public:                                                                \
        static TestScriptHooks s_Hooks;                                    \
        void Update() { CallTestScriptHook(s_Hooks.update, this); }        \
        void FixedUpdate() { CallTestScriptHook(s_Hooks.fixedUpdate, this); } \
        void LateUpdate() { CallTestScriptHook(s_Hooks.lateUpdate, this); } \
        void OnDestroy() { CallTestScriptHook(s_Hooks.onDestroy, this); }  \
        void Awake() { CallTestScriptHook(s_Hooks.awake, this); }          \
        void OnGUI() { CallTestScriptHook(s_Hooks.onGUI, this); }          \
        void Start() { CallTestScriptHook(s_Hooks.start, this); }          \
    };

// The script class is named `Name` in `NameSpace`; anything after the methods is more of the
// bind function (attributes: `c.Attribute<QuarnEngine::DisallowMultipleComponent>();`).
#define QUARN_DEFINE_TEST_SCRIPT_CLASS(Type, NameSpace, Name, Methods, ...)                          \
    TestScriptHooks Type::s_Hooks;                                                                     \
    ::Oxbind::TypeInfo* Type::StaticClass()                                                            \
    {                                                                                                  \
        static ::Oxbind::TypeInfo* const s_Class = ::Oxbind::Internal::DeclareClass<Type>(NameSpace, Name); \
        return s_Class;                                                                                \
    }                                                                                                  \
    void Type::Bind(::Oxbind::ClassBuilder<Type>& c)                                                   \
    {                                                                                                  \
        BindTestScriptMethods(c, Methods);                                                             \
        __VA_ARGS__                                                                                    \
    }
