// The back end over the C# run time: method lookup with filters, UTF-16 to UTF-8, element
// addresses, invocation through the exception slot.

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace ScriptingTests;
using namespace ScriptingMethodFiltering;

namespace
{
// The declaring class and parameter count of a method, or "none".
std::string Describe(ScriptingMethodOxbind method)
{
    // A lookup that finds nothing gives a null handle. Turning it into the text "none" lets a
    // failed lookup stand in the same expected column as a found one, and keeps the null handle
    // out of the queries below.
    if (method.IsNull())
        return "none";
    // The form is Class.Name/count, with "<T>" added for a generic method. The definition and its
    // instantiation print alike, so this text cannot tell them apart.
    return std::string(scripting_class_get_name(oxbind_method_get_class(method.method))) + "." +
           scripting_method_get_name(method) + "/" + std::to_string(scripting_method_get_argument_count(method)) +
           (oxbind_method_is_generic(method.method) ? "<T>" : "");
}
}

// Looks up the same two classes by three routes: the name, count and filter search, the search
// with options, and the registry's full listing. Expected texts name the declaring class, which
// shows how far up each walk went.
TEST_F(ScriptingTest, MethodLookupByNameCountAndFilter)
{
    ScriptingClass* derived = LookupDerived::StaticClass();
    struct Case
    {
        const char* name;
        // -1 accepts any parameter count.
        int count;
        // Bits that combine with |, each one narrowing the result; instance-only together with
        // static-only therefore leaves nothing.
        int filter;
        const char* expected;
    };
    // The filter applies to each candidate before the first match is taken. "Feed" with -1 gives
    // Feed/1, the first listed, but with kFilterNoArguments that one is passed over and Feed/0 is
    // found. Names match by case, so "update" finds nothing.
    const Case cases[] = {
        // Not declared by the class: its base's.
        {"Update", -1, kFilterAny, "LookupBase.Update/0"},
        {"Update", -1, kFilterDeclaredOnly, "none"},
        // Two of one name: the count picks; -1 takes the first listed.
        {"Feed", 0, kFilterAny, "LookupDerived.Feed/0"},
        {"Feed", 1, kFilterAny, "LookupDerived.Feed/1"},
        {"Feed", -1, kFilterAny, "LookupDerived.Feed/1"},
        {"Feed", 2, kFilterAny, "none"},
        // The generic definition is skipped, the instantiation found.
        {"Pick", -1, kFilterAny, "LookupDerived.Pick/0<T>"},
        // An instance method of the name does not satisfy static-only: the base's static one does.
        {"Count", -1, kFilterStaticOnly, "LookupBase.Count/0"},
        {"Count", -1, kFilterStaticOnly | kFilterDeclaredOnly, "none"},
        {"Count", -1, kFilterInstanceOnly, "LookupDerived.Count/0"},
        {"Reset", -1, kFilterInstanceOnly, "none"},
        {"Feed", -1, kFilterNoArguments, "LookupDerived.Feed/0"},
        {"Reset", -1, kFilterInstanceOnly | kFilterStaticOnly, "none"},
        {"update", -1, kFilterAny, "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.count) + " " + std::to_string(c.filter));
        EXPECT_EQ(Describe(scripting_class_get_method_from_name_filter(derived, c.name, c.count, c.filter)), c.expected);
    }
    // The instantiated generic method, not the definition.
    ScriptingMethodOxbind pick = scripting_class_get_method_from_name(derived, "Pick", -1);
    // Must stop here on failure, as the next line reads the handle's method.
    ASSERT_FALSE(pick.IsNull());
    // Describe would print "Pick/0<T>" for the definition as well, so only this check proves which
    // one was returned.
    EXPECT_TRUE(oxbind_method_is_inflated(pick.method));

    // The filtered search by names walks up too, and stops at the class with kFilterDeclaredOnly.
    EXPECT_EQ(Describe(Scripting::GetMethodWithSearchOptions(derived, "Count", kFilterStaticOnly)), "LookupBase.Count/0");
    EXPECT_EQ(Describe(Scripting::GetMethodWithSearchOptions(derived, "Count", kFilterStaticOnly | kFilterDeclaredOnly)), "none");
    // Found by names, the class is LookupDerived, yet the method comes from its base: the walk
    // starts after the class is resolved.
    EXPECT_EQ(Describe(Scripting::GetMethodWithSearchOptions("ScriptingTests.dll", "ScriptingTests", "LookupDerived", "Rest",
                                                              kFilterAny)),
              "LookupBase.Rest/0");
    // An unknown class name gives a null handle, and so does a null class below, so a caller needs
    // just one check on the result.
    EXPECT_TRUE(Scripting::GetMethodWithSearchOptions("ScriptingTests.dll", "ScriptingTests", "Missing", "Rest", kFilterAny).IsNull());
    EXPECT_TRUE(Scripting::GetMethodWithSearchOptions(nullptr, "Rest", kFilterAny).IsNull());

    // All methods: the class's own first, then its base's.
    std::vector<ScriptingMethodOxbind> all;
    GetScriptingMethodRegistry().AllMethodsIn(derived, all, kFilterNoArguments);
    std::vector<std::string> names;
    for (ScriptingMethodOxbind m : all)
        names.push_back(Describe(m));
    // Order and repeats both count here. Unlike the lookup by name, the listing keeps the generic
    // definition beside its instantiation, and a base's Count stays although the derived class has
    // its own. Feed/1 is absent because it takes an argument.
    EXPECT_EQ(names, (std::vector<std::string>{"LookupDerived.Feed/0", "LookupDerived.Pick/0<T>", "LookupDerived.Pick/0<T>",
                                               "LookupDerived.Count/0", "LookupDerived.Reset/0", "LookupDerived..ctor/0",
                                               "LookupBase.Update/0", "LookupBase.Count/0", "LookupBase.Rest/0",
                                               "LookupBase..ctor/0", "Object.GetHashCode/0", "Object.ToString/0",
                                               "Object.Finalize/0", "Object.GetType/0", "Object.MemberwiseClone/0",
                                               "Object..ctor/0"}));
    // Emptied so that the size checked below counts this call's methods alone.
    all.clear();
    GetScriptingMethodRegistry().AllMethodsIn(derived, all, kFilterNoArguments | kFilterDeclaredOnly | kFilterStaticOnly);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Describe(all[0]), "LookupDerived.Reset/0");
}

TEST_F(ScriptingTest, CppStringForScriptStrings)
{
    struct Case
    {
        const char* description;
        // Built from single units with a known length, so that lone surrogates and an inner U+0000
        // can be given.
        std::u16string units;
        std::string expected;
    };
    // The pair D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes. A lone
    // surrogate is written as three bytes of its own, D800 as ED A0 80, which strict UTF-8
    // decoders reject. The last literal is split before "b", as the hex escape would otherwise
    // take it in as a digit.
    const Case cases[] = {
        {"empty", u"", ""},
        {"e acute", std::u16string(1, char16_t(0x00E9)), "\xC3\xA9"},
        {"surrogate pair", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
        {"lone low surrogate inside", std::u16string{u'a', char16_t(0xDC00), u'b'}, "a\xED\xB0\x80" "b"},
        {"embedded U+0000", std::u16string{u'a', char16_t(0), u'b'}, std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        // The length is passed explicitly, so an inner U+0000 does not end the string.
        ScriptingString* string = oxbind_string_new_utf16(c.units.data(), int32_t(c.units.size()));
        EXPECT_EQ(scripting_cpp_string_for(string), c.expected);
    }
    // Null and empty strings convert to the same text; a caller that must tell them apart has to
    // test the handle first.
    EXPECT_EQ(scripting_cpp_string_for(nullptr), "");
    // Bytes with a NUL inside keep it; "" and a zero length give empty strings.
    EXPECT_EQ(scripting_cpp_string_for(scripting_string_new("x\0y", 3u)), std::string("x\0y", 3));
    EXPECT_EQ(oxbind_string_length(scripting_string_new("", 0u)), 0);
    EXPECT_EQ(oxbind_string_length(scripting_string_new("")), 0);
}

TEST_F(ScriptingTest, ArrayElementAddressesUseTheRunTimesLayout)
{
    ScriptingClass* single = scripting_class_from_name(scripting_get_corlib(), "System", "Single");
    // Element size 4, then the count 5.
    ScriptingArray* floats = scripting_array_new(single, 4, 5);
    char* base = reinterpret_cast<char*>(floats);
    // Asked of the run time instead of being written as a number, so the test holds whatever
    // header precedes the elements.
    const ptrdiff_t offset = oxbind_array_elements_offset();
    EXPECT_EQ(static_cast<char*>(scripting_array_element_ptr(floats, 0, 4)), base + offset);
    // The stride is the size passed in, not that of the array's class: 3 * 12 = 36 bytes past the
    // first element. Only the address is compared; nothing is read through it.
    EXPECT_EQ(static_cast<char*>(scripting_array_element_ptr(floats, 3, 12)), base + offset + 36);
    EXPECT_EQ(GetScriptingArraySize(floats), 5);
    EXPECT_EQ(GetScriptingArraySize(nullptr), 0);
#if QUARN_ENABLE_ASSERTS
    {
        // Checked builds name an index outside the array.
        LogCapture capture;
        // Index 5 is the first one outside, as the last element is 4.
        scripting_array_element_ptr(floats, 5, 4);
        ASSERT_EQ(capture.EntryCount(), 1u);
        EXPECT_EQ(capture.Entries()[0].message, "scripting_array_element_ptr: index 5 outside an array of 5 elements");
    }
#endif

    // Reference elements are pointer-sized: element 2 of an object array is what the run time holds there.
    ScriptingArray* strings = scripting_array_new(scripting_class_from_name(scripting_get_corlib(), "System", "String"), 0, 3);
    ScriptingString* text = scripting_string_new("two");
    Scripting::SetScriptingArrayObjectElementImpl(strings, 2, reinterpret_cast<ScriptingObject*>(text));
    // This getter returns the address of the slot, while the NoRef forms below return the
    // reference stored in it.
    EXPECT_EQ(reinterpret_cast<char*>(Scripting::GetScriptingArrayObjectElementImpl(strings, 2)),
              oxbind_array_addr_with_size(strings, int32_t(sizeof(void*)), 2));
    EXPECT_EQ(Scripting::GetScriptingArrayStringElementNoRefImpl(strings, 2), text);
    // Element 1 was never set; a new array starts with null references.
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(strings, 1), nullptr);
}

TEST_F(ScriptingTest, InvokeReportsExceptionsOnlyThroughTheSlot)
{
    ScriptingArguments none;
    // Starts as a non-null value that is no object, so the slot must be overwritten by the call
    // before it may be read.
    ScriptingException* exception = reinterpret_cast<ScriptingException*>(1);
    ScriptingMethodOxbind fail = scripting_class_get_method_from_name(Callee::StaticClass(), "Fail", 0);
    EXPECT_EQ(scripting_method_invoke(fail, nullptr, none, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(reinterpret_cast<ScriptingObject*>(exception))),
                 "InvalidOperationException");

    ScriptingMethodOxbind truth = scripting_class_get_method_from_name(Callee::StaticClass(), "Truth", 0);
    // The slot still holds the exception from Fail, so the null checked next shows that a
    // successful call clears it.
    ScriptingObject* result = scripting_method_invoke(truth, nullptr, none, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    // The bool comes back boxed; unboxing gives the address of the value inside the object.
    EXPECT_TRUE(*static_cast<bool*>(oxbind_object_unbox(result)));
}

TEST_F(ScriptingTest, NullHandlesWhereTheBackEndAcceptsThem)
{
    EXPECT_EQ(scripting_class_get_object(nullptr), nullptr);
    EXPECT_EQ(scripting_class_from_systemtypeinstance(nullptr), nullptr);
    ScriptingObject* type = scripting_class_get_object(Callee::StaticClass());
    ASSERT_NE(type, nullptr);
    // Class to type object and back must give the same class.
    EXPECT_EQ(scripting_class_from_systemtypeinstance(type, GetScriptingTypeRegistry()), Callee::StaticClass());

    ICallString none;
    EXPECT_TRUE(none.IsNull());
    // A null string still reads as empty text, so IsNull is what separates the two.
    EXPECT_EQ(none.AsUTF8(), "");
    ICallString text(scripting_string_new("caf\xC3\xA9"));
    EXPECT_FALSE(text.IsNull());
    EXPECT_EQ(std::string(text), "caf\xC3\xA9");
}
