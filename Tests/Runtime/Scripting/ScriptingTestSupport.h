// Script classes and the fixture of the scripting bridge's tests.
#pragma once

#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TestScripting.h"

namespace ScriptingTests
{
using Oxbind::Ref;
using System::String;

class LookupBase : public System::Object
{
    OXBIND_CLASS(LookupBase, System::Object)
public:
    void Update() {}
    static int32_t Count() { return 1; }
    void Feed(int32_t) {}
    void Rest() {}
};

class LookupDerived : public LookupBase
{
    OXBIND_CLASS(LookupDerived, LookupBase)
public:
    void FeedOne(int32_t) {}
    void FeedNone() {}
    int32_t PickDefinition() { return 1; }
    int32_t PickInstance() { return 2; }
    int32_t CountInstance() { return 3; }
    static void Reset() {}
};

class Callee : public System::Object
{
    OXBIND_CLASS(Callee, System::Object)
public:
    static bool Truth() { return true; }
    static bool Fail();
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    static int32_t Add3(int32_t a, int32_t b, int32_t c) { return a + b + c; }
    static void ThrowTraced();
    static void ThrowUnreadable();
    // Calls the raising internal call inside a script try/catch and returns what it caught.
    static Ref<String> CatchRaised(int32_t which);
    // Logs through an internal call from inside two script frames.
    static void LogFromScript(int32_t mode);
};

// A class of the second test assembly named like a core-library class.
class ShadowString : public System::Object
{
    OXBIND_CLASS(ShadowString, System::Object)
};
class OnlyHere : public System::Object
{
    OXBIND_CLASS(OnlyHere, System::Object)
};
} // namespace ScriptingTests

// Registers "ScriptingTests.dll" (ShadowString as System.String, OnlyHere) and the internal calls
// the test classes use.
void RegisterScriptingTestAssemblies();
// Guards of the raising internal call destroyed so far.
int RaisingCallGuardsDestroyed();

// An engine with the script manager over the fixture engine assembly.
class ScriptingTest : public EngineFixture
{
protected:
    void SetUp() override;
};
