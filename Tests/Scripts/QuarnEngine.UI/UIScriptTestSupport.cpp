/*
 * Starts the script run time for UI tests without an engine and puts recording functions in place
 * of three engine calls. Log lines and exceptions go into one shared list, and object comparison
 * consults a second list of objects the test counts as destroyed. SetUp registers both assemblies
 * before it initialises the run time and opens them, and TearDown empties both lists.
 */
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

#include <algorithm>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"

namespace UIScriptTests
{
namespace
{
void RecordLog(int32_t level, System::String* message, QuarnEngine::Object*)
{
    // A null message is recorded as an empty text, so the line still counts.
    UIScriptTest::Logged().push_back({level, message != nullptr ? message->ToUTF8() : std::string()});
}

void RecordException(System::Exception* exception, QuarnEngine::Object*)
{
    UIScriptTest::Logged().push_back({kLoggedException, Oxbind::ScriptException(Oxbind::Ref<System::Exception>(exception)).Describe()});
}

// No engine objects exist here: an object equals itself, and null equals null or one the test
// counts as destroyed.
bool CompareBaseObjects(QuarnEngine::Object* lhs, QuarnEngine::Object* rhs)
{
    auto none = [](QuarnEngine::Object* object) {
        const std::vector<const void*>& destroyed = UIScriptTest::Destroyed();
        return object == nullptr || std::find(destroyed.begin(), destroyed.end(), object) != destroyed.end();
    };
    // Two different destroyed objects compare equal, since both count as none; a destroyed and a
    // live one do not.
    return lhs == rhs || (none(lhs) && none(rhs));
}
} // namespace

std::vector<LoggedLine>& UIScriptTest::Logged()
{
    // Created on first use and kept for the whole process, so entries would reach the next test if
    // they were not cleared.
    static std::vector<LoggedLine> s_Lines;
    return s_Lines;
}

std::vector<const void*>& UIScriptTest::Destroyed()
{
    static std::vector<const void*> s_Objects;
    return s_Objects;
}

void UIScriptTest::SetUp()
{
    oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
    oxbind_register_assembly(kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly);
    ASSERT_NE(nullptr, oxbind_init("UI Script Tests"));
    ASSERT_NE(nullptr, oxbind_domain_assembly_open(oxbind_domain_get(), kQuarnEngineAssemblyName));
    ASSERT_NE(nullptr, UIImage());
    oxbind_add_internal_call("QuarnEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&RecordLog));
    oxbind_add_internal_call("QuarnEngine.Debug::Internal_LogException", reinterpret_cast<const void*>(&RecordException));
    oxbind_add_internal_call("QuarnEngine.Object::CompareBaseObjectsInternal", reinterpret_cast<const void*>(&CompareBaseObjects));
    // Cleared last, so nothing logged while the assemblies were opened counts as the test's.
    Logged().clear();
}

void UIScriptTest::TearDown()
{
    Logged().clear();
    Destroyed().clear();
}

OxbindImage* UIScriptTest::UIImage()
{
    OxbindAssembly* assembly = oxbind_domain_assembly_open(oxbind_domain_get(), kQuarnEngineUIAssemblyName);
    return assembly != nullptr ? oxbind_assembly_get_image(assembly) : nullptr;
}
} // namespace UIScriptTests
