/*
 * Compares two sets of method signatures for a class: those the caller's tables list and those the
 * binding API enumerates. Both sides meet as plain strings, so the naming helpers decide what
 * matches: a class is keyed by its namespace and own name, a parameter type by its short name. The
 * comparison runs in both directions, then sweeps the registered classes for ones with methods
 * that no table mentions.
 */
#include "Tests/Support/ScriptMemberCensus.h"

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Internal/Records.h"
#include "Platform/Oxbind/OxbindApi.h"

namespace
{
const std::map<std::string, std::string>& BuiltInTypeNames()
{
    static const std::map<std::string, std::string> names = {
        {"System.Boolean", "bool"}, {"System.Byte", "byte"},     {"System.SByte", "sbyte"},   {"System.Char", "char"},
        {"System.Int16", "short"},  {"System.UInt16", "ushort"}, {"System.Int32", "int"},     {"System.UInt32", "uint"},
        {"System.Int64", "long"},   {"System.UInt64", "ulong"},  {"System.Single", "float"},  {"System.Double", "double"},
        {"System.String", "string"}, {"System.Object", "object"}, {"System.Void", "void"},
    };
    return names;
}

// A class nested in another keeps the outer class as its namespace.
bool IsNestedIn(TypeInfo* klass, std::string& outerName)
{
    // Namespace "vx.vxButton" splits into outer class "vxButton" in "vx"; a namespace without a
    // dot is tried as a class in the empty namespace. The string alone can't tell nesting from an
    // ordinary namespace, so the image must have a class of that name.
    const size_t dot = klass->namespaze.rfind('.');
    const std::string outerSpace = dot == std::string::npos ? std::string() : klass->namespaze.substr(0, dot);
    outerName = dot == std::string::npos ? klass->namespaze : klass->namespaze.substr(dot + 1);
    return !outerName.empty() && klass->image != nullptr &&
           oxbind_class_from_name(klass->image, outerSpace.c_str(), outerName.c_str()) != nullptr;
}

// Declared ahead because this function and OwnName call each other: a generic argument may itself
// be generic, nested or an array.
std::string ShortClassName(TypeInfo* klass);

// The class's own name, a generic instance with its arguments: List<Vector2>.
std::string OwnName(TypeInfo* klass)
{
    if (klass->genericDefinition == nullptr)
        return klass->name;
    const std::string& definition = klass->genericDefinition->name;
    // Cuts the arity suffix, so "List`1" becomes "List<"; without a backtick find gives npos and
    // the whole name is kept.
    std::string name = definition.substr(0, definition.find('`')) + "<";
    for (size_t i = 0; i < klass->genericArguments.size(); ++i)
        name += (i == 0 ? "" : ", ") + ShortClassName(klass->genericArguments[i]);
    return name + ">";
}

std::string ShortClassName(TypeInfo* klass)
{
    const auto builtIn = BuiltInTypeNames().find(klass->fullName);
    if (builtIn != BuiltInTypeNames().end())
        return builtIn->second;
    // The element is named first, then rank - 1 commas go between the brackets: rank 1 gives "[]",
    // rank 2 "[,]".
    if (klass->elementClass != nullptr)
        return ShortClassName(klass->elementClass) + "[" + std::string(klass->rank > 1 ? klass->rank - 1 : 0, ',') + "]";
    std::string outerName;
    if (IsNestedIn(klass, outerName))
        return outerName + "." + OwnName(klass);
    return OwnName(klass);
}

std::string ScriptTypeName(const OxbindType* type)
{
    return ShortClassName(type->klass) + (type->byref ? "&" : "");
}

std::string ScriptMemberName(const MethodInfo* method)
{
    std::string name = method->name + "(";
    for (size_t i = 0; i < method->parameters.size(); ++i)
        name += (i == 0 ? "" : ", ") + ScriptTypeName(method->parameters[i]);
    return name + ")";
}

// Keeps the full namespace and uses no C# keywords, unlike ShortClassName, since these names are
// the keys matched against the tables.
std::string ScriptClassName(TypeInfo* klass)
{
    return klass->namespaze.empty() ? OwnName(klass) : klass->namespaze + "." + OwnName(klass);
}

std::set<std::string> RegisteredScriptMembers(TypeInfo* klass)
{
    std::set<std::string> members;
    // Holds the position of the enumeration between calls and has to start as null.
    void* iterator = nullptr;
    while (MethodInfo* method = oxbind_class_get_methods(klass, &iterator))
        members.insert(ScriptMemberName(method));
    // Removed on the registered side only, so a table that lists ".ctor()" fails with "not
    // registered".
    members.erase(".ctor()");
    return members;
}
} // namespace

void ExpectScriptMembers(const char* assemblyName, const std::vector<ScriptClassMembers>& tables)
{
    OxbindAssembly* assembly = oxbind_domain_assembly_open(oxbind_domain_get(), assemblyName);
    ASSERT_NE(nullptr, assembly) << assemblyName;
    std::map<std::string, TypeInfo*> registered;
    for (TypeInfo* klass : oxbind_assembly_get_image(assembly)->classes)
        registered.emplace(ScriptClassName(klass), klass);

    // A class may be listed in several entries (a large class by area): its members are joined.
    std::map<std::string, std::set<std::string>> listed;
    for (const ScriptClassMembers& entry : tables)
    {
        std::set<std::string>& members = listed[entry.className];
        // The set is shared by all entries of a class, so a repeat is caught across entries too.
        for (const char* member : entry.members)
            EXPECT_TRUE(members.insert(member).second) << entry.className << ": listed twice: " << member;
    }
    for (const auto& [className, expected] : listed)
    {
        SCOPED_TRACE(className);
        const auto found = registered.find(className);
        if (found == registered.end())
        {
            ADD_FAILURE() << "no such class in " << assemblyName;
            continue;
        }
        const std::set<std::string> actual = RegisteredScriptMembers(found->second);
        for (const std::string& member : expected)
            EXPECT_TRUE(actual.count(member) != 0) << "not registered: " << member;
        for (const std::string& member : actual)
            EXPECT_TRUE(expected.count(member) != 0) << "registered but not listed: " << member;
    }
    // A registered class without a table passes as long as it has no methods besides the
    // parameterless constructor.
    for (const auto& [name, klass] : registered)
        EXPECT_TRUE(listed.count(name) != 0 || RegisteredScriptMembers(klass).empty())
            << "no table for " << name << ", which registers " << ::testing::PrintToString(RegisteredScriptMembers(klass));
}
