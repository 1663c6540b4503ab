// The records of the whole engine assembly: which members carry the internal-call mark, and the
// text form of its flags enumerations.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Internal/Records.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/HideFlags.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine/Terrain.h"
#include "Tests/Support/TestScripting.h"

namespace
{
// The image of the engine assembly, its records made.
OxbindImage* EngineImage()
{
    StartTestScripting();
    OxbindAssembly* assembly = oxbind_domain_assembly_open(oxbind_domain_get(), kQuarnEngineAssemblyName);
    return assembly != nullptr ? oxbind_assembly_get_image(assembly) : nullptr;
}

// A parameter's type as internal-call names write it: the run time's full name, except that a class
// nested in another is joined to it with "/" ("QuarnEngine.GUI/WindowFunction"); the run time keeps
// the outer class as the namespace.
std::string ParameterTypeName(OxbindType* type)
{
    char* text = oxbind_type_get_name(type);
    std::string name(text);
    oxbind_free(text);
    TypeInfo* klass = oxbind_type_get_class_or_element_class(type);
    const std::string space = oxbind_class_get_namespace(klass);
    const size_t dot = space.rfind('.');
    if (dot != std::string::npos &&
        oxbind_class_from_name(oxbind_class_get_image(klass), space.substr(0, dot).c_str(), space.substr(dot + 1).c_str()) != nullptr)
        name[space.size()] = '/';
    return name;
}

// "Namespace.Class::member(Argument.Types)" of a method record, as internal calls are named.
std::string InternalCallName(MethodInfo* method)
{
    TypeInfo* klass = oxbind_method_get_class(method);
    std::string name = std::string(oxbind_class_get_namespace(klass)) + "." + oxbind_class_get_name(klass) + "::" +
                       oxbind_method_get_name(method) + "(";
    for (int i = 0; i < oxbind_method_get_param_count(method); ++i)
        name += (i == 0 ? "" : ",") + ParameterTypeName(oxbind_method_get_param(method, i));
    return name + ")";
}

// Every name the binding table registers, as the script side resolves it.
std::set<std::string> RegisteredInternalCallNames()
{
    std::set<std::string> names;
#define QUARN_ICALL_NAME(Slot, Name, Native, Result, Arguments) names.insert(Name);
#define QUARN_ICALL_AREA_NAMES(AreaName, Rows) Rows(QUARN_ICALL_NAME)
    QUARN_ICALL_AREAS(QUARN_ICALL_AREA_NAMES)
#undef QUARN_ICALL_AREA_NAMES
#undef QUARN_ICALL_NAME
    return names;
}

// An internal call is a member of its own whose record rebuilds its registered name, and carries
// the mark; no other member of the assembly does. Wrappers (value-type properties, optional
// arguments, checks before the call) are members without the mark.
TEST(InterfaceRecords, EveryInternalCallIsAMarkedMemberAndNoOtherMemberIsMarked)
{
    OxbindImage* image = EngineImage();
    ASSERT_NE(nullptr, image);
    const std::set<std::string> registered = RegisteredInternalCallNames();
    TypeInfo* const mark = QuarnEngine::WrapperlessIcall::StaticClass();

    std::set<std::string> marked;
    std::set<std::string> members;
    for (TypeInfo* klass : image->classes)
    {
        void* iterator = nullptr;
        while (MethodInfo* method = oxbind_class_get_methods(klass, &iterator))
        {
            const std::string name = InternalCallName(method);
            members.insert(name);
            if (oxbind_method_has_attribute(method, mark))
            {
                marked.insert(name);
                EXPECT_TRUE(registered.count(name) != 0) << "marked without an internal call: " << name;
            }
        }
    }
    for (const std::string& name : registered)
    {
        if (members.count(name) == 0)
            ADD_FAILURE() << "no member: " << name;
        else
            EXPECT_TRUE(marked.count(name) != 0) << "not marked: " << name;
    }
}

// The flags enumerations read as the names of the members a value is made of.
TEST(InterfaceRecords, FlagsEnumerationsReadAsTheirMembersNames)
{
    ASSERT_NE(nullptr, EngineImage());
    TypeInfo* const flags = oxbind_class_from_name(oxbind_get_corlib(), "System", "FlagsAttribute");
    ASSERT_NE(nullptr, flags);
    EXPECT_TRUE(oxbind_class_has_attribute(Oxbind::ClassOf<QuarnEngine::HideFlags>::Get(), flags));
    EXPECT_TRUE(oxbind_class_has_attribute(Oxbind::ClassOf<QuarnEngine::TerrainChangedFlags>::Get(), flags));
    using QuarnEngine::HideFlags;
    using QuarnEngine::TerrainChangedFlags;
    const struct
    {
        Oxbind::Ref<System::Object> boxed;
        const char* text;
    } cases[] = {
        {Oxbind::Box(HideFlags(3)), "HideInHierarchy, HideInInspector"},
        {Oxbind::Box(HideFlags(13)), "HideAndDontSave"},
        {Oxbind::Box(HideFlags(15)), "HideInInspector, HideAndDontSave"},
        {Oxbind::Box(HideFlags(0)), "None"},
        {Oxbind::Box(HideFlags(16)), "16"},
        {Oxbind::Box(TerrainChangedFlags(257)), "Heightmap, WillBeDestroyed"},
        {Oxbind::Box(TerrainChangedFlags(6)), "TreeInstances, DelayedHeightmapUpdate"},
        {Oxbind::Box(TerrainChangedFlags(0)), "NoChange"},
        {Oxbind::Box(TerrainChangedFlags(32)), "32"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.boxed->ToString()->ToUTF8());
}
} // namespace
