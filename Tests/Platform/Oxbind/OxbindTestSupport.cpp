/*
 * Before every test, starts the run time with the test assembly registered and open, then clears
 * what earlier tests left; the order of these steps matters.
 */
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
void OxbindTest::SetUp()
{
    g_MainThread = std::this_thread::get_id();
    oxbind_register_assembly("OxbindTests.dll", &BindAssembly);
    ASSERT_NE(nullptr, oxbind_init("Oxbind Root Domain"));
    ASSERT_NE(nullptr, oxbind_domain_assembly_open(oxbind_domain_get(), "OxbindTests.dll"));
    // Counters start from a clean heap, also when several tests share a process.
    CollectGarbage();
    // Reset after the collection, as finalisers of an earlier test's objects may still count
    // during it.
    Tracked::s_Finalized = 0;
    Tracked::s_FinalizedOffMainThread = false;
}

TypeInfo* OxbindTest::FindClass(const char* namespaze, const char* name)
{
    OxbindImage* image = oxbind_assembly_get_image(oxbind_domain_assembly_open(oxbind_domain_get(), "OxbindTests.dll"));
    TypeInfo* klass = oxbind_class_from_name(image, namespaze, name);
    // Null comes back only when neither image has the class.
    if (klass == nullptr)
        klass = oxbind_class_from_name(oxbind_get_corlib(), namespaze, name);
    return klass;
}

MethodInfo* OxbindTest::FindMethod(TypeInfo* klass, const char* name, int parameterCount)
{
    return oxbind_class_get_method_from_name(klass, name, parameterCount);
}
} // namespace OxbindTests
