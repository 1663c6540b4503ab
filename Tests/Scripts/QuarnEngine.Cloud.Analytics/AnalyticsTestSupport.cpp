/*
 * Starts the script runtime once for the whole process, then gives each analytics test an empty
 * log and freshly reset process state. The runtime's log call is bound to a recorder, so messages
 * that scripts write end up in a static list the tests can read. The remaining functions turn
 * strings, boxed values and caught exceptions into plain text, so that a test can compare a whole
 * result with one literal.
 */
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

#include <cstdio>

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/VirtualFileSystem.h"

using namespace Oxbind;
using System::Object;
using System::String;

namespace AnalyticsTests
{
namespace
{
// The parameters must match the signature string this is registered under, since the cast to a
// plain pointer there removes any type check.
void RecordDebugLog(int32_t level, String* message, System::Object*)
{
    AnalyticsTest::EngineLog().push_back({level, message != nullptr ? message->ToUTF8() : std::string("<null>")});
}
} // namespace

std::vector<LoggedLine>& AnalyticsTest::EngineLog()
{
    static std::vector<LoggedLine> s_Lines;
    return s_Lines;
}

void AnalyticsTest::SetUp()
{
    static bool s_Started = false;
    if (!s_Started)
    {
        // The order matters: the assembly is registered before the runtime starts, and opened only
        // once there is a domain to open it in.
        oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
        ASSERT_NE(nullptr, oxbind_init("Analytics Tests"));
        ASSERT_NE(nullptr, oxbind_domain_assembly_open(oxbind_domain_get(), kQuarnEngineCloudAnalyticsAssemblyName));
        oxbind_add_internal_call("QuarnEngine.Debug::Internal_Log(System.Int32,System.String,QuarnEngine.Object)",
                                 reinterpret_cast<const void*>(&RecordDebugLog));
        // Set last, because a failed ASSERT returns from SetUp at once; the next test then tries
        // the start again.
        s_Started = true;
    }
    // Emptied here and not in TearDown, after the start, so lines logged while the runtime came up
    // are not counted for the test.
    EngineLog().clear();
    QuarnEngine::Cloud::Analytics::EpochTime::ResetProcessState();
    QuarnEngine::Cloud::Analytics::Logger::ResetProcessState();
    QuarnEngine::Cloud::Analytics::VirtualFileSystem::ResetProcessState();
}

void AnalyticsTest::TearDown()
{
    QuarnEngine::Cloud::Analytics::EpochTime::ResetProcessState();
    QuarnEngine::Cloud::Analytics::Logger::ResetProcessState();
    QuarnEngine::Cloud::Analytics::VirtualFileSystem::ResetProcessState();
}

std::string Utf8(const Ref<String>& text)
{
    return text == nullptr ? std::string("<null>") : text->ToUTF8();
}

// Tags each value with its type, so numbers that look alike stay apart: a signed 5 is "i:5" and an
// unsigned one "u:5". Lists and dictionaries recurse, so a list of a signed 1 and a null gives
// "[i:1,null]". Text is not escaped.
std::string Describe(const Ref<Object>& value)
{
    if (value == nullptr)
        return "null";
    if (Ref<String> s = As<String>(value))
        return "s:" + s->ToUTF8();
    if (Is<bool>(value))
        return Unbox<bool>(value) ? "true" : "false";
    if (Is<int64_t>(value))
        return "i:" + std::to_string(Unbox<int64_t>(value));
    if (Is<uint64_t>(value))
        return "u:" + std::to_string(Unbox<uint64_t>(value));
    // The "R" format gives enough digits to read the same double back.
    if (Is<double>(value))
        return "d:" + String::Format("{0:R}", value)->ToUTF8();
    if (Ref<List<Object>> list = As<List<Object>>(value))
    {
        std::string text = "[";
        for (int32_t i = 0; i < list->get_Count(); ++i)
            text += (i ? "," : "") + Describe(list->get_Item(i));
        return text + "]";
    }
    if (Ref<Dictionary<String, Object>> d = As<Dictionary<String, Object>>(value))
    {
        std::string text = "{";
        bool first = true;
        // Entries appear in the dictionary's enumeration order and are not sorted, so expected
        // texts depend on that order.
        for (KeyValuePair<String, Object> entry : *d)
        {
            text += (first ? "" : ",") + entry.Key->ToUTF8() + "=" + Describe(entry.Value);
            first = false;
        }
        return text + "}";
    }
    // Other types, a boxed 32-bit integer among them, show their type name and not their value.
    return "?" + value->GetType()->ToString()->ToUTF8();
}

std::string DescribeFailure(const std::exception_ptr& failure)
{
    try
    {
        // The pointer must hold an exception, as rethrowing a null one is undefined. Something
        // thrown that neither handler matches passes on to the caller.
        std::rethrow_exception(failure);
    }
    catch (const ScriptException& e)
    {
        return e.Describe();
    }
    catch (const std::exception& e)
    {
        return std::string("C++: ") + e.what();
    }
}
} // namespace AnalyticsTests
