/*
 * Gives the test-only script classes their bodies and bindings and joins them to the real engine
 * classes in one assembly. RegisterTestEngineAssembly hands the runtime a callback, which adds the
 * real classes and then the test ones, skipping test classes whose names are in the omitted set.
 * Names therefore have to be in that set before the callback runs. Several of the static methods
 * append a line to a shared call log that tests read back.
 */
#include "Tests/Support/PendingEngineClasses.h"

#include <initializer_list>
#include <utility>

#include "Runtime/IMGUI/GUIStyle.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"

using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using System::Type;

namespace
{
// Built on first use, so a call made during static initialisation still finds a constructed set.
std::set<std::string>& OmittedClasses()
{
    static std::set<std::string> omitted;
    return omitted;
}

} // namespace

// ---- Classes with behaviour ---------------------------------------------------------------------

namespace QuarnEngine
{
// The body arrives as variadic arguments, so a comma outside parentheses does not cut it short.
// This declares the class; its OXBIND_DEFINE_CLASS and Bind further down complete it.
#define QUARN_FIXTURE_STATICS(Name, ...) \
    class Name : public System::Object   \
    {                                    \
        OXBIND_CLASS(Name, System::Object) \
    public:                              \
        __VA_ARGS__                      \
    };
// Both accept the call and leave no entry in the log.
QUARN_FIXTURE_STATICS(GUIUtility, static void BeginGUI(int32_t, int32_t, int32_t) {} static void EndGUI(int32_t) {})
// The window delegate's call as the native windows make it; records "GUI.CallWindowDelegate <id> <width>x<height>".
QUARN_FIXTURE_STATICS(GUI, static void CallWindowDelegate(Ref<System::Object>, int32_t id, Ref<System::Object>, int32_t, float width,
                                                           float height, Ref<System::Object>) {
    // The casts drop the fraction: id 3 with 120.7 by 40.2 is logged as "GUI.CallWindowDelegate 3
    // 120x40".
    FixtureStaticCalls().push_back("GUI.CallWindowDelegate " + std::to_string(id) + " " + std::to_string(int(width)) + "x" +
                                   std::to_string(int(height))); })
QUARN_FIXTURE_STATICS(ADBannerView, static void FireBannerWasClicked() {
    FixtureStaticCalls().push_back("ADBannerView.FireBannerWasClicked"); } static void FireBannerWasLoaded() {
    FixtureStaticCalls().push_back("ADBannerView.FireBannerWasLoaded"); })
QUARN_FIXTURE_STATICS(ADInterstitialAd, static void FireInterstitialWasLoaded() {
    FixtureStaticCalls().push_back("ADInterstitialAd.FireInterstitialWasLoaded"); })
#undef QUARN_FIXTURE_STATICS

Ref<String> UnreadableException::get_Message()
{
    // The throw leaves the function, which is why no string is returned.
    Oxbind::ThrowNew<System::InvalidOperationException>();
}

} // namespace QuarnEngine

// ---- Records ------------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine, TracedException)
void QuarnEngine::TracedException::Bind(ClassBuilder<TracedException>&) {}

OXBIND_DEFINE_CLASS(QuarnEngine, UnreadableException)
void QuarnEngine::UnreadableException::Bind(ClassBuilder<UnreadableException>& c)
{
    // Overriding the C++ virtual is not the whole job: the getter is also bound under its script
    // name, for callers that go through the runtime.
    c.Override("get_Message", &UnreadableException::get_Message);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUIUtility)
void QuarnEngine::GUIUtility::Bind(ClassBuilder<GUIUtility>& c)
{
    // The strings are the names the bridge looks the methods up by, so they must stay as they are
    // even if the C++ functions are renamed.
    c.Method("BeginGUI", &GUIUtility::BeginGUI);
    c.Method("EndGUI", &GUIUtility::EndGUI);
}
OXBIND_DEFINE_CLASS(QuarnEngine, GUI)
void QuarnEngine::GUI::Bind(ClassBuilder<GUI>& c) { c.Method("CallWindowDelegate", &GUI::CallWindowDelegate); }
OXBIND_DEFINE_CLASS(QuarnEngine, ADBannerView)
void QuarnEngine::ADBannerView::Bind(ClassBuilder<ADBannerView>& c)
{
    c.Method("FireBannerWasClicked", &ADBannerView::FireBannerWasClicked);
    c.Method("FireBannerWasLoaded", &ADBannerView::FireBannerWasLoaded);
}
OXBIND_DEFINE_CLASS(QuarnEngine, ADInterstitialAd)
void QuarnEngine::ADInterstitialAd::Bind(ClassBuilder<ADInterstitialAd>& c)
{
    c.Method("FireInterstitialWasLoaded", &ADInterstitialAd::FireInterstitialWasLoaded);
}

// Classes that only need to exist by name.
#define QUARN_FIXTURE_EMPTY(Namespace, Name) \
    OXBIND_DEFINE_CLASS(Namespace, Name)     \
    void Namespace::Name::Bind(ClassBuilder<Name>&) {}
// Declares and defines a class in one go. It opens the namespace itself, so use it at global
// scope. A class already declared in the header takes QUARN_FIXTURE_EMPTY instead, as a second
// declaration would not compile.
#define QUARN_FIXTURE_STUB(Namespace, Name, Base) \
    namespace Namespace                           \
    {                                             \
    class Name : public Base                      \
    {                                             \
        OXBIND_CLASS(Name, Base)                  \
    };                                            \
    }                                             \
    QUARN_FIXTURE_EMPTY(Namespace, Name)

QUARN_FIXTURE_EMPTY(QuarnEngine, ImageEffectOpaque)
QUARN_FIXTURE_EMPTY(QuarnEngine, ImageEffectTransformsToLDR)
// Named like an engine class but not an engine object on the script side.
QUARN_FIXTURE_STUB(QuarnEngine, Cubemap, System::Object)
#define QUARN_FIXTURE_PLAIN(Name) QUARN_FIXTURE_STUB(QuarnEngine, Name, System::Object)
#undef QUARN_FIXTURE_PLAIN
// ---- The assembly -------------------------------------------------------------------------------

namespace
{
// Compares whole names without namespace: omitting "GUI" drops GUI and keeps GUIUtility. The set
// is read at this moment, so a name added later has no effect on a class already in the assembly.
template<class T>
void Add(Oxbind::AssemblyBuilder& assembly)
{
    if (OmittedClasses().count(oxbind_class_get_name(T::StaticClass())) == 0)
        assembly.Class<T>();
}

// The fold over the comma operator runs left to right, so classes go in in the order they are
// listed.
template<class... T>
void AddAll(Oxbind::AssemblyBuilder& assembly)
{
    (Add<T>(assembly), ...);
}

void BindTestEngineAssembly(Oxbind::AssemblyBuilder& assembly)
{
    RegisterQuarnEngineAssembly(assembly);
    RegisterPendingEngineClasses(assembly);
}
} // namespace

// A new test class needs an entry here besides its definition; without one it compiles but is not
// added to the assembly.
void RegisterPendingEngineClasses(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine;
    AddAll<Cubemap>(assembly);
    AddAll<ImageEffectOpaque, ImageEffectTransformsToLDR>(assembly);
    AddAll<TracedException, UnreadableException>(assembly);
    AddAll<GUIUtility, GUI, ADBannerView, ADInterstitialAd>(assembly);
}

void RegisterTestEngineAssembly()
{
    oxbind_register_assembly(kQuarnEngineAssemblyName, &BindTestEngineAssembly);
}

// Naming a class twice changes nothing, and a name that matches no class is ignored without an
// error.
void OmitFixtureEngineClass(const char* name)
{
    OmittedClasses().insert(name);
}

// Entries pile up across the tests of a process. The reference is mutable so that a test can clear
// the log before the calls it wants to check.
std::vector<std::string>& FixtureStaticCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
