// The back end over Platform/Oxbind: forwarding calls, plus method lookup with a filter,
// invocation, UTF-16 to UTF-8 conversion and element addresses.

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

#include <cstring>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

// The shared result of a method lookup that finds nothing; the filtered lookup below returns it
// once the parent chain is used up.
const ScriptingMethodOxbind ScriptingMethodOxbind::Null;

// ---- Classes ----------------------------------------------------------------------------------------

ScriptingClass* scripting_class_from_name(ScriptingImage* image, const char* nameSpace, const char* name)
{
    return oxbind_class_from_name(image, nameSpace, name);
}

ScriptingClass* scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    // While there is no script manager the lookup answers null, so a caller cannot tell that case
    // from a class that was not found.
    if (manager == nullptr)
        return nullptr;
    return manager->GetScriptingClass(assembly, nameSpace, name);
}

const char* scripting_class_get_name(ScriptingClass* klass) { return oxbind_class_get_name(klass); }
const char* scripting_class_get_namespace(ScriptingClass* klass) { return oxbind_class_get_namespace(klass); }
const char* scripting_class_get_assemblyname(ScriptingClass* klass) { return oxbind_class_get_assemblyname(klass); }
ScriptingImage* scripting_class_get_image(ScriptingClass* klass) { return oxbind_class_get_image(klass); }
ScriptingClass* scripting_class_get_parent(ScriptingClass* klass) { return oxbind_class_get_parent(klass); }
int scripting_class_get_flags(ScriptingClass* klass) { return int(oxbind_class_get_flags(klass)); }
ScriptingType* scripting_class_get_type(ScriptingClass* klass) { return oxbind_class_get_type(klass); }

ScriptingObject* scripting_class_get_object(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // The System.Type object is reached through the run-time type, so this takes two steps; a
    // class without a type gives null, just as a null class does.
    ScriptingType* type = oxbind_class_get_type(klass);
    return type != nullptr ? oxbind_type_get_object(type) : nullptr;
}

ScriptingClass* scripting_class_from_type(ScriptingType* type) { return oxbind_class_from_type(type); }

ScriptingClass* scripting_class_from_systemtypeinstance(ScriptingObject* systemType)
{
    return systemType != nullptr ? oxbind_class_from_system_type(systemType) : nullptr;
}

bool scripting_class_is_valuetype(ScriptingClass* klass) { return oxbind_class_is_valuetype(klass); }
bool scripting_class_is_enum(ScriptingClass* klass) { return oxbind_class_is_enum(klass); }
bool scripting_class_is_abstract(ScriptingClass* klass) { return oxbind_class_is_abstract(klass); }
bool scripting_class_is_interface(ScriptingClass* klass) { return oxbind_class_is_interface(klass); }
bool scripting_class_is_generic(ScriptingClass* klass) { return oxbind_class_is_generic(klass); }

bool scripting_class_is_subclass_of(ScriptingClass* klass, ScriptingClass* base)
{
    // The final true makes implemented interfaces count as bases; without it only the parent chain
    // would decide.
    return oxbind_class_is_subclass_of(klass, base, true);
}

int scripting_class_instance_size(ScriptingClass* klass) { return oxbind_class_instance_size(klass); }
int scripting_class_array_element_size(ScriptingClass* klass) { return oxbind_class_array_element_size(klass); }
ScriptingClass* scripting_class_enum_basetype(ScriptingClass* klass) { return oxbind_class_enum_basetype(klass); }

bool scripting_class_has_attribute(ScriptingClass* klass, ScriptingClass* attributeClass)
{
    return oxbind_class_has_attribute(klass, attributeClass);
}

void scripting_class_get_methods(ScriptingClass* klass, std::vector<ScriptingMethodOxbind>& result)
{
    // The iterator is the run time's cursor: it starts null, goes back in on each call, and the
    // walk ends at the first null method. Results are appended, so entries already in the caller's
    // vector stay.
    void* iterator = nullptr;
    while (MethodInfo* method = oxbind_class_get_methods(klass, &iterator))
        result.push_back(ScriptingMethodOxbind{method});
}

void scripting_class_get_fields(ScriptingClass* klass, std::vector<ScriptingField*>& result)
{
    // Same cursor protocol as for methods. Inherited fields are not in the result; a caller that
    // wants them repeats the call for each parent class.
    void* iterator = nullptr;
    while (FieldInfo* field = oxbind_class_get_fields(klass, &iterator))
        result.push_back(field);
}

ScriptingField* scripting_class_get_field_from_name(ScriptingClass* klass, const char* name)
{
    return oxbind_class_get_field_from_name(klass, name);
}

ScriptingMethodOxbind scripting_class_get_method_from_name(ScriptingClass* klass, const char* name, int parameterCount)
{
    // kFilterAny is 0, so it sets no declared-only bit and the search also covers the parent
    // classes.
    return scripting_class_get_method_from_name_filter(klass, name, parameterCount, ScriptingMethodFiltering::kFilterAny);
}

// Walks from klass up through its parents and returns the first method that passes every test, so
// a method of a derived class hides one of the same name and count in a base. Among several
// matches in one class, the run time's order decides.
ScriptingMethodOxbind scripting_class_get_method_from_name_filter(ScriptingClass* klass, const char* name,
                                                                  int parameterCount, int filter)
{
    // Worked out once because it depends on the filter alone; while it is false, the signature
    // test below is skipped for every method.
    const bool onSignature = ScriptingMethodFiltering::FilterOnSignature(filter);
    for (; klass != nullptr; klass = oxbind_class_get_parent(klass))
    {
        // Declared inside the loop so that each class starts with a null cursor; one carried over
        // would still belong to the class just finished.
        void* iterator = nullptr;
        while (MethodInfo* method = oxbind_class_get_methods(klass, &iterator))
        {
            if (std::strcmp(oxbind_method_get_name(method), name) != 0)
                continue;
            const int count = oxbind_method_get_param_count(method);
            // Only -1 is the wildcard; 0 asks for a method without parameters. Given Foo() and
            // Foo(int), a count of 1 passes over the first and takes the second, while -1 takes
            // whichever the run time lists first.
            if (parameterCount != -1 && parameterCount != count)
                continue;
            // Generic definitions cannot be called; their instantiations can.
            if (oxbind_method_is_generic(method) && !oxbind_method_is_inflated(method))
                continue;
            // Gets the method's real parameter count, not the requested one, so a filter on
            // arguments still has a number to test when the caller passed -1.
            if (onSignature &&
                !ScriptingMethodFiltering::MethodDescriptionMatchesSearchFilter(filter, oxbind_method_is_instance(method), count))
                continue;
            return ScriptingMethodOxbind{method};
        }
        // Tested after the class's own methods, so a declared-only search still covers klass
        // itself and stops before its parent. Without the bit the loop runs on until a class has
        // no parent.
        if (filter & ScriptingMethodFiltering::kFilterDeclaredOnly)
            break;
    }
    // A null klass skips the loop and ends here as well.
    return ScriptingMethodOxbind::Null;
}

// ---- Methods ----------------------------------------------------------------------------------------

const char* scripting_method_get_name(ScriptingMethodOxbind method) { return oxbind_method_get_name(method.method); }
int scripting_method_get_argument_count(ScriptingMethodOxbind method) { return oxbind_method_get_param_count(method.method); }

ScriptingType* scripting_method_get_nth_argumenttype(ScriptingMethodOxbind method, int index)
{
    return oxbind_method_get_param(method.method, index);
}

ScriptingType* scripting_method_get_returntype(ScriptingMethodOxbind method) { return oxbind_method_get_return_type(method.method); }
bool scripting_method_is_instance(ScriptingMethodOxbind method) { return oxbind_method_is_instance(method.method); }

bool scripting_method_has_attribute(ScriptingMethodOxbind method, ScriptingClass* attributeClass)
{
    return oxbind_method_has_attribute(method.method, attributeClass);
}

ScriptingMethodOxbind scripting_object_get_virtual_method(ScriptingObject* object, ScriptingMethodOxbind method)
{
    // Resolves the method against the object's actual class, so an override is found even when the
    // method passed in was looked up on a base class.
    return ScriptingMethodOxbind{oxbind_object_get_virtual_method(object, method.method)};
}

ScriptingObject* scripting_method_invoke(ScriptingMethodOxbind method, ScriptingObject* receiver,
                                         ScriptingArguments& arguments, ScriptingException** exception)
{
    // Only the pointer list is handed over, not its length, so the arguments must already match
    // the method's parameters in number and order.
    return oxbind_runtime_invoke(method.method, receiver, arguments.GetArgumentPointers(), exception);
}

ScriptingObject* scripting_method_invoke_without_arguments(ScriptingMethodOxbind method, ScriptingObject* receiver,
                                                           ScriptingException** exception)
{
    // The null list fits only a method that takes no parameters, and nothing here checks that; the
    // caller has to know the signature.
    return oxbind_runtime_invoke(method.method, receiver, nullptr, exception);
}

ScriptingObject* oxbind_invoke_method(ScriptingMethodOxbind method, ScriptingObject* receiver,
                                      ScriptingArguments* arguments, ScriptingException** exception,
                                      bool convertArguments)
{
    // Both paths dereference arguments, so it must not be null, even for a method without
    // parameters. This path does the same as scripting_method_invoke.
    if (!convertArguments)
        return oxbind_runtime_invoke(method.method, receiver, arguments->GetArgumentPointers(), exception);
    // The same pointer list is now read as object pointers, so each entry has to be a script
    // object: an int must come boxed, where the direct path takes a pointer to its raw value. The
    // count goes along here.
    return oxbind_runtime_invoke_convert_args(method.method, receiver,
                                              reinterpret_cast<OxbindObject**>(arguments->GetArgumentPointers()),
                                              arguments->GetCount(), exception);
}

// ---- Fields and types -------------------------------------------------------------------------------

const char* scripting_field_get_name(ScriptingField* field) { return oxbind_field_get_name(field); }
int scripting_field_get_flags(ScriptingField* field) { return int(oxbind_field_get_flags(field)); }
ScriptingClass* scripting_field_get_parent(ScriptingField* field) { return oxbind_field_get_parent(field); }
int scripting_field_get_offset(ScriptingField* field) { return oxbind_field_get_offset(field); }
ScriptingType* scripting_field_get_type(ScriptingField* field) { return oxbind_field_get_type(field); }

// The class parameter is unnamed because the field alone is enough for the query; whatever class
// is passed does not change the answer.
bool scripting_field_has_attribute(ScriptingClass*, ScriptingField* field, ScriptingClass* attributeClass)
{
    return oxbind_field_has_attribute(field, attributeClass);
}

int scripting_type_get_type(ScriptingType* type) { return oxbind_type_get_type(type); }

ScriptingClass* scripting_type_get_class_or_element_class(ScriptingType* type)
{
    return oxbind_type_get_class_or_element_class(type);
}

char* scripting_type_get_name(ScriptingType* type) { return oxbind_type_get_name(type); }

// ---- Objects ----------------------------------------------------------------------------------------

ScriptingObject* scripting_object_new(ScriptingClass* klass) { return oxbind_object_new(klass); }

void scripting_object_invoke_default_constructor(ScriptingObject* object, ScriptingException** exception)
{
    // The second step of making an object: scripting_object_new supplies the instance and this
    // runs its constructor. Check the exception before using the object, since a constructor that
    // threw may have left it half set up.
    oxbind_runtime_object_init_exception(object, exception);
}

ScriptingClass* scripting_object_get_class(ScriptingObject* object) { return oxbind_object_get_class(object); }

ScriptingArray* scripting_cast_object_to_array(ScriptingObject* object)
{
    // A reinterpretation without a type check: the object must already be an array, otherwise
    // later calls would read its fields as a length and elements. Null stays null.
    return reinterpret_cast<ScriptingArray*>(object);
}

// ---- Strings ----------------------------------------------------------------------------------------

ScriptingString* scripting_string_new(const char* utf8) { return oxbind_string_new_wrapper(utf8); }

ScriptingString* scripting_string_new(const char* utf8, unsigned byteCount)
{
    // The length counts UTF-8 bytes, not characters: a single e with an acute accent needs a
    // byteCount of 2.
    return oxbind_string_new_len(utf8, byteCount);
}

const uint16_t* scripting_string_chars(ScriptingString* string)
{
    // No copy is made. Use scripting_string_length for the end of the text, because a script
    // string may contain zero characters in its middle.
    return reinterpret_cast<const uint16_t*>(oxbind_string_chars(string));
}

int scripting_string_length(ScriptingString* string) { return oxbind_string_length(string); }

namespace
{
// The conversion buffer is released on every path, also when building the text throws.
class TempBuffer
{
public:
    // The size is in bytes and 16 is the alignment. The destructor frees under the same label,
    // kMemTempAlloc, so the two have to change together.
    explicit TempBuffer(size_t size) : m_Data(static_cast<char*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, size, 16))) {}
    ~TempBuffer() { QUARN_FREE(kMemTempAlloc, m_Data); }
    // A copy would leave two owners of one block, and the second destructor would free it again.
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;
    char* Get() const { return m_Data; }

private:
    char* m_Data;
};
}

// Converts into a temporary buffer first because the UTF-8 length is not known in advance, then
// copies just the bytes produced into the result.
std::string scripting_cpp_string_for(ScriptingString* string)
{
    if (string == nullptr)
        return std::string();
    const int length = oxbind_string_length(string);
    // Empty strings leave here, so the buffer below is never requested with size zero; its
    // smallest size is 1 * 4 = 4 bytes.
    if (length <= 0)
        return std::string();
    const UTF16* units = reinterpret_cast<const UTF16*>(oxbind_string_chars(string));
    // Four bytes per unit is enough for any input: a single unit needs at most 3 bytes, and a
    // surrogate pair, which is two units, needs 4. Three units reserve 12 bytes and fill at most
    // 9. The cast comes before the multiplication so that the product is not computed in int.
    TempBuffer buffer(size_t(length) * 4);
    int produced = 0;
    ConvertUTF16toUTF8(units, length, buffer.Get(), produced);
    // The produced count ends the text, not a terminator, so zero characters inside the string
    // survive. One ASCII letter, one accented Latin letter and one euro sign are 3 units and give
    // 1 + 2 + 3 = 6 bytes.
    return std::string(buffer.Get(), size_t(produced));
}

// ---- Arrays -----------------------------------------------------------------------------------------

ScriptingArray* scripting_array_new(ScriptingClass* elementClass, int, size_t length)
{
    // The element size parameter is ignored, since the element class already determines it; length
    // counts elements, not bytes.
    return oxbind_array_new(elementClass, length);
}

ScriptingClass* scripting_array_class_get(ScriptingClass* elementClass, int rank)
{
    // The rank is the number of dimensions: 1 for T[], 2 for T[,]. It must be positive, as the
    // cast would turn -1 into 4294967295.
    return oxbind_array_class_get(elementClass, uint32_t(rank));
}

size_t scripting_array_length(ScriptingArray* array) { return oxbind_array_length(array); }

int GetScriptingArraySize(ScriptingArray* array)
{
    // Null counts as an empty array, so a loop up to this size needs no null test of its own;
    // scripting_array_length passes its pointer straight on. The int result can express at most
    // 2147483647 elements.
    return array != nullptr ? int(oxbind_array_length(array)) : 0;
}

int scripting_array_element_size(ScriptingClass* arrayClass) { return oxbind_array_element_size(arrayClass); }

// The address is the array's start plus the offset of its first element plus index * elementSize.
// If the elements began at byte 32, index 3 of 4-byte elements would lie at 32 + 12 = 44. The
// caller must pass the array's true element size, or the address falls between elements.
void* scripting_array_element_ptr(ScriptingArray* array, int index, int elementSize)
{
    // The index must be below the length: with 4 elements, 0 to 3 pass and 4 fails. The sign is
    // tested before the cast to unsigned.
    AssertMsg(index >= 0 && uintptr_t(index) < oxbind_array_length(array),
              "scripting_array_element_ptr: index %d outside an array of %zu elements", index,
              size_t(oxbind_array_length(array)));
    // Pointer-wide arithmetic from the run time's own element offset.
    return reinterpret_cast<char*>(array) + oxbind_array_elements_offset() + ptrdiff_t(index) * elementSize;
}

// ---- Handles, threads, domain, liveness -------------------------------------------------------------

uint32_t scripting_gchandle_new(ScriptingObject* object) { return oxbind_gchandle_new(object, true); }
ScriptingObject* scripting_gchandle_get_target(uint32_t handle) { return oxbind_gchandle_get_target(handle); }
// Each handle from scripting_gchandle_new needs one matching free, and its number must not be used
// afterwards.
void scripting_gchandle_free(uint32_t handle) { oxbind_gchandle_free(handle); }
int scripting_gc_invoke_finalizers() { return oxbind_gc_invoke_finalizers(); }
ScriptingDomain* scripting_domain_get() { return oxbind_domain_get(); }
ScriptingImage* scripting_get_corlib() { return oxbind_get_corlib(); }
// Keep the returned thread: scripting_thread_detach takes it once the script work is done.
ScriptingThread* scripting_thread_attach(ScriptingDomain* domain) { return oxbind_thread_attach(domain); }
void scripting_thread_detach(ScriptingThread* thread) { oxbind_thread_detach(thread); }
ScriptingThread* scripting_thread_current() { return oxbind_thread_current(); }

// Begin makes the state that the from_root and from_statics calls work on, and end must come last.
// The callback receives an array and a count, so it has to handle several objects per call;
// userData must stay valid until the calculation has ended.
OxbindLivenessState* scripting_liveness_calculation_begin(ScriptingClass* filter, int maxCount,
                                                          scripting_liveness_callback callback, void* userData)
{
    return oxbind_quarn_liveness_calculation_begin(filter, maxCount, callback, userData);
}

void scripting_liveness_calculation_from_root(ScriptingObject* root, OxbindLivenessState* state)
{
    oxbind_quarn_liveness_calculation_from_root(root, state);
}

// Starts from static fields instead of a given object, which reaches objects that no root passed
// to the other form refers to.
void scripting_liveness_calculation_from_statics(OxbindLivenessState* state)
{
    oxbind_quarn_liveness_calculation_from_statics(state);
}

// The state pointer must not be used after this call.
void scripting_liveness_calculation_end(OxbindLivenessState* state) { oxbind_quarn_liveness_calculation_end(state); }

// The function arrives as an untyped pointer, so nothing here can compare signatures; the native
// parameters and return type must match the C# declaration registered under this name.
void mono_add_internal_call(const char* name, const void* function) { oxbind_add_internal_call(name, function); }

// ---- Registry-aware forms ---------------------------------------------------------------------------

ScriptingTypeRegistry& GetScriptingTypeRegistry()
{
    // Built on the first call, which C++ makes thread-safe for local statics, and then kept until
    // the program exits, so callers may hold on to the reference.
    static ScriptingTypeRegistry registry;
    return registry;
}

ScriptingMethodRegistry& GetScriptingMethodRegistry()
{
    static ScriptingMethodRegistry registry;
    return registry;
}

int scripting_method_get_argument_count(ScriptingMethodOxbind method, ScriptingTypeRegistry&)
{
    // The registry argument only selects this overload; the result is that of the form without it.
    return scripting_method_get_argument_count(method);
}

ScriptingType* scripting_method_get_nth_argumenttype(ScriptingMethodOxbind method, int index, ScriptingTypeRegistry&)
{
    return scripting_method_get_nth_argumenttype(method, index);
}

ScriptingClass* scripting_object_get_class(ScriptingObject* object, ScriptingTypeRegistry&)
{
    return scripting_object_get_class(object);
}

ScriptingClass* scripting_class_from_systemtypeinstance(ScriptingObject* systemType, ScriptingTypeRegistry&)
{
    // Null still gives null, because the call goes through the one-argument form and its null
    // test.
    return scripting_class_from_systemtypeinstance(systemType);
}
