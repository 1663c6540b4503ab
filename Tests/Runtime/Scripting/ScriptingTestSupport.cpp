/*
 * Provides the script classes, internal calls and fixture setup behind the scripting tests. SetUp
 * registers the test assembly and its internal calls, adds the assembly's name to the manager's
 * list and then loads it. A test invokes a method of Callee, which may throw by itself or go
 * through an ICall into a function here that raises or logs. CatchRaised turns the exception that
 * comes back into text. The guard counter runs on across tests, so it is read as a difference
 * between two moments.
 */
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"

#include <memory>

#include "Platform/Oxbind/StackTrace.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/PendingEngineClasses.h"

using namespace ScriptingTests;
using Oxbind::ClassBuilder;

namespace
{
int s_GuardsDestroyed = 0;

// Something the raising internal call owns while it raises.
struct Guard
{
    std::unique_ptr<char[]> buffer{new char[64]};
    ~Guard() { ++s_GuardsDestroyed; }
};

// The ifs have no else: each raise must leave by unwinding, or control would fall through to the
// next check. Any value outside 0 to 3 ends in the SecurityException.
void RaiseInternal(int32_t which)
{
    Guard guard;
    if (which == 0)
        Scripting::RaiseArgumentException("bad %d", 7);
    if (which == 1)
        Scripting::RaiseArgumentException("%s", std::string(6000, 'x').c_str());
    if (which == 2)
        Scripting::RaiseIfNull(static_cast<void*>(nullptr));
    if (which == 3)
        Scripting::RaiseMonoException("engine %s", "said no");
    Scripting::RaiseSecurityException("denied");
}

void LogInternal(int32_t mode)
{
    DebugStringToFile("from script", 0, "Game.cpp", 42, mode);
}
} // namespace

// There is no return statement: ThrowNew must not come back, or control would run off the end of a
// bool function.
bool Callee::Fail()
{
    Oxbind::ThrowNew<System::InvalidOperationException>(String::New("nope"));
}

void Callee::ThrowTraced()
{
    Oxbind::Throw(Oxbind::New<QuarnEngine::TracedException>(String::New("traced"), String::New("QuarnEngine.Debug:Log()\nGame.Player:Jump()\n")));
}

void Callee::ThrowUnreadable()
{
    Oxbind::Throw(Oxbind::New<QuarnEngine::UnreadableException>());
}

Ref<String> Callee::CatchRaised(int32_t which)
{
    // Built on the first call, so registration has to come before that. The name here includes the
    // parameter list, while RegisterScriptingTestAssemblies registers it without one.
    static Oxbind::ICall<void(int32_t)> s_Raise("ScriptingTests.Callee::RaiseInternal(System.Int32)");
    try
    {
        s_Raise(which);
    }
    catch (const Oxbind::ScriptException& e)
    {
        return String::New(e.Describe().c_str());
    }
    // Reached if the raise returns normally. The text matches no expected case, so the test fails
    // visibly.
    return String::New("nothing raised");
}

void Callee::LogFromScript(int32_t mode)
{
    static Oxbind::ICall<void(int32_t)> s_Log("ScriptingTests.Callee::LogInternal(System.Int32)");
    static const Oxbind::FrameMethod s_Update{"Game", "Player", "Update", ""};
    static const Oxbind::FrameMethod s_DebugLog{"QuarnEngine", "Debug", "Log", "Object"};
    // Declaration order is the call order: Update calls Log. Swapping the two would reverse the
    // frames in the trace.
    const Oxbind::ScriptFrameScope outer(s_Update);
    const Oxbind::ScriptFrameScope inner(s_DebugLog);
    s_Log(mode);
}

OXBIND_DEFINE_CLASS(ScriptingTests, LookupBase)
void LookupBase::Bind(ClassBuilder<LookupBase>& c)
{
    c.Method("Update", &LookupBase::Update);
    c.Method("Count", &LookupBase::Count);
    c.Method("Feed", &LookupBase::Feed);
    c.Method("Rest", &LookupBase::Rest);
}

OXBIND_DEFINE_CLASS(ScriptingTests, LookupDerived)
void LookupDerived::Bind(ClassBuilder<LookupDerived>& c)
{
    // The two Feeds differ in parameter count, the two Picks below just in the generic flag.
    c.Method("Feed", &LookupDerived::FeedOne);
    c.Method("Feed", &LookupDerived::FeedNone);
    c.Method("Pick", &LookupDerived::PickDefinition).Generic(false);
    c.Method("Pick", &LookupDerived::PickInstance).Generic(true);
    c.Method("Count", &LookupDerived::CountInstance);
    c.Method("Reset", &LookupDerived::Reset);
}

OXBIND_DEFINE_CLASS(ScriptingTests, Callee)
void Callee::Bind(ClassBuilder<Callee>& c)
{
    c.Method("Truth", &Callee::Truth);
    c.Method("Fail", &Callee::Fail);
    c.Method("Add", &Callee::Add);
    c.Method("Add3", &Callee::Add3);
    c.Method("ThrowTraced", &Callee::ThrowTraced);
    c.Method("ThrowUnreadable", &Callee::ThrowUnreadable);
    c.Method("CatchRaised", &Callee::CatchRaised);
    c.Method("LogFromScript", &Callee::LogFromScript);
}

::Oxbind::TypeInfo* ShadowString::StaticClass()
{
    // Written out by hand because the class is declared as System.String, not under ScriptingTests
    // like the others.
    static ::Oxbind::TypeInfo* const s_Class = ::Oxbind::Internal::DeclareClass<ShadowString>("System", "String");
    return s_Class;
}
void ShadowString::Bind(ClassBuilder<ShadowString>&) {}

OXBIND_DEFINE_CLASS(ScriptingTests, OnlyHere)
void OnlyHere::Bind(ClassBuilder<OnlyHere>&) {}

namespace
{
void BindTestAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<ShadowString>().Class<OnlyHere>().Class<LookupBase>().Class<LookupDerived>().Class<Callee>();
}
}

void RegisterScriptingTestAssemblies()
{
    oxbind_register_assembly("ScriptingTests.dll", &BindTestAssembly);
    // The cast drops the signature, so a change to the function's parameters must also be made by
    // hand in the ICall type inside Callee.
    oxbind_add_internal_call("ScriptingTests.Callee::RaiseInternal", reinterpret_cast<const void*>(&RaiseInternal));
    oxbind_add_internal_call("ScriptingTests.Callee::LogInternal", reinterpret_cast<const void*>(&LogInternal));
}

int RaisingCallGuardsDestroyed()
{
    return s_GuardsDestroyed;
}

void ScriptingTest::SetUp()
{
    EngineFixture::SetUp();
    StartTestScripting();
    RegisterScriptingTestAssemblies();
    MonoManager& manager = EnsureTestScriptManager();
    manager.GetAssemblyNames().push_back("ScriptingTests.dll");
    manager.LoadAssemblies();
}
