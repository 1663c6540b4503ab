#pragma once

// The scripting back end: the one interface through which engine code reaches the C# run time.
// Almost every operation forwards to one oxbind_* operation; method lookup with a filter,
// invocation, string conversion and element addresses carry logic of their own.
//
// Only GetScriptingArraySize, scripting_class_get_object, scripting_class_from_systemtypeinstance
// and scripting_cpp_string_for accept null handles. Operations that allocate script objects or run
// script code need the main thread or an attached thread (ScriptingThreadAttach.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingArguments;
struct StackTraceInfo;

namespace ScriptingMethodFiltering
{
enum MethodSearchFilter
{
    kFilterAny = 0,
    kFilterInstanceOnly = 1,
    kFilterStaticOnly = 2,
    kFilterNoArguments = 4,
    kFilterDeclaredOnly = 8
};
}

// Classes
ScriptingClass* scripting_class_from_name(ScriptingImage* image, const char* nameSpace, const char* name);
// Through the script manager: the core library first, then every loaded assembly in order.
ScriptingClass* scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name);
const char* scripting_class_get_name(ScriptingClass* klass);
const char* scripting_class_get_namespace(ScriptingClass* klass);
const char* scripting_class_get_assemblyname(ScriptingClass* klass);
ScriptingImage* scripting_class_get_image(ScriptingClass* klass);
ScriptingClass* scripting_class_get_parent(ScriptingClass* klass);
int scripting_class_get_flags(ScriptingClass* klass);
ScriptingType* scripting_class_get_type(ScriptingClass* klass);
// The class's System.Type object; null for a null class.
ScriptingObject* scripting_class_get_object(ScriptingClass* klass);
ScriptingClass* scripting_class_from_type(ScriptingType* type);
// The class a System.Type object stands for; null for null.
ScriptingClass* scripting_class_from_systemtypeinstance(ScriptingObject* systemType);
bool scripting_class_is_valuetype(ScriptingClass* klass);
bool scripting_class_is_enum(ScriptingClass* klass);
bool scripting_class_is_abstract(ScriptingClass* klass);
bool scripting_class_is_interface(ScriptingClass* klass);
bool scripting_class_is_generic(ScriptingClass* klass);
// True when klass is base, derives from it, or implements it (an interface).
bool scripting_class_is_subclass_of(ScriptingClass* klass, ScriptingClass* base);
int scripting_class_instance_size(ScriptingClass* klass);
int scripting_class_array_element_size(ScriptingClass* klass);
ScriptingClass* scripting_class_enum_basetype(ScriptingClass* klass);
bool scripting_class_has_attribute(ScriptingClass* klass, ScriptingClass* attributeClass);
// What the class itself declares, in the run time's order.
void scripting_class_get_methods(ScriptingClass* klass, std::vector<ScriptingMethodOxbind>& result);
void scripting_class_get_fields(ScriptingClass* klass, std::vector<ScriptingField*>& result);
ScriptingField* scripting_class_get_field_from_name(ScriptingClass* klass, const char* name);
// parameterCount -1 accepts any count; the filter bits are ScriptingMethodFiltering's.
ScriptingMethodOxbind scripting_class_get_method_from_name(ScriptingClass* klass, const char* name, int parameterCount);
ScriptingMethodOxbind scripting_class_get_method_from_name_filter(ScriptingClass* klass, const char* name,
                                                                  int parameterCount, int filter);

// Methods
const char* scripting_method_get_name(ScriptingMethodOxbind method);
int scripting_method_get_argument_count(ScriptingMethodOxbind method);
ScriptingType* scripting_method_get_nth_argumenttype(ScriptingMethodOxbind method, int index);
ScriptingType* scripting_method_get_returntype(ScriptingMethodOxbind method);
bool scripting_method_is_instance(ScriptingMethodOxbind method);
bool scripting_method_has_attribute(ScriptingMethodOxbind method, ScriptingClass* attributeClass);
ScriptingMethodOxbind scripting_object_get_virtual_method(ScriptingObject* object, ScriptingMethodOxbind method);
// A script exception comes back through *exception (the result is then null); nothing unwinds.
ScriptingObject* scripting_method_invoke(ScriptingMethodOxbind method, ScriptingObject* receiver,
                                         ScriptingArguments& arguments, ScriptingException** exception);
// A method without parameters: no argument list is built.
ScriptingObject* scripting_method_invoke_without_arguments(ScriptingMethodOxbind method, ScriptingObject* receiver,
                                                           ScriptingException** exception);
ScriptingObject* oxbind_invoke_method(ScriptingMethodOxbind method, ScriptingObject* receiver,
                                      ScriptingArguments* arguments, ScriptingException** exception,
                                      bool convertArguments);

// Fields and types
const char* scripting_field_get_name(ScriptingField* field);
int scripting_field_get_flags(ScriptingField* field);
ScriptingClass* scripting_field_get_parent(ScriptingField* field);
// Bytes from the start of the object, header included.
int scripting_field_get_offset(ScriptingField* field);
ScriptingType* scripting_field_get_type(ScriptingField* field);
bool scripting_field_has_attribute(ScriptingClass* klass, ScriptingField* field, ScriptingClass* attributeClass);
int scripting_type_get_type(ScriptingType* type);
ScriptingClass* scripting_type_get_class_or_element_class(ScriptingType* type);
// A new buffer the caller releases with oxbind_free.
char* scripting_type_get_name(ScriptingType* type);

// Objects
ScriptingObject* scripting_object_new(ScriptingClass* klass);
void scripting_object_invoke_default_constructor(ScriptingObject* object, ScriptingException** exception);
ScriptingClass* scripting_object_get_class(ScriptingObject* object);
ScriptingArray* scripting_cast_object_to_array(ScriptingObject* object);

// Strings
ScriptingString* scripting_string_new(const char* utf8);
ScriptingString* scripting_string_new(const char* utf8, unsigned byteCount);
// UTF-8 of a script string ("" for null); lone surrogates are kept as 3-byte sequences.
std::string scripting_cpp_string_for(ScriptingString* string);
// The string's UTF-16 code units in place (valid while the string lives) and their count.
const uint16_t* scripting_string_chars(ScriptingString* string);
int scripting_string_length(ScriptingString* string);

// Arrays
ScriptingArray* scripting_array_new(ScriptingClass* elementClass, int elementSize, size_t length);
ScriptingClass* scripting_array_class_get(ScriptingClass* elementClass, int rank);
size_t scripting_array_length(ScriptingArray* array);
int GetScriptingArraySize(ScriptingArray* array);
int scripting_array_element_size(ScriptingClass* arrayClass);
// The address of element `index` of `elementSize` bytes; no bounds check outside checked builds.
void* scripting_array_element_ptr(ScriptingArray* array, int index, int elementSize);

// Collector handles, threads, domain, liveness
uint32_t scripting_gchandle_new(ScriptingObject* object);
ScriptingObject* scripting_gchandle_get_target(uint32_t handle);
void scripting_gchandle_free(uint32_t handle);
// The finaliser point: runs the finalisers the collector queued (main thread only, once per frame).
int scripting_gc_invoke_finalizers();
ScriptingDomain* scripting_domain_get();
ScriptingImage* scripting_get_corlib();
ScriptingThread* scripting_thread_attach(ScriptingDomain* domain);
void scripting_thread_detach(ScriptingThread* thread);
// The calling thread's run-time thread, or null when it is not attached.
ScriptingThread* scripting_thread_current();

struct OxbindLivenessState;
typedef void (*scripting_liveness_callback)(OxbindObject** objects, int count, void* userData);
OxbindLivenessState* scripting_liveness_calculation_begin(ScriptingClass* filter, int maxCount,
                                                          scripting_liveness_callback callback, void* userData);
void scripting_liveness_calculation_from_root(ScriptingObject* root, OxbindLivenessState* state);
void scripting_liveness_calculation_from_statics(OxbindLivenessState* state);
void scripting_liveness_calculation_end(OxbindLivenessState* state);

// Internal calls and stack traces
void mono_add_internal_call(const char* name, const void* function);
void scripting_stack_trace_info_for(ScriptingException* exception, StackTraceInfo& info);

// Registry-aware forms (the registry is only a marker).
ScriptingTypeRegistry& GetScriptingTypeRegistry();
ScriptingMethodRegistry& GetScriptingMethodRegistry();
int scripting_method_get_argument_count(ScriptingMethodOxbind method, ScriptingTypeRegistry& registry);
ScriptingType* scripting_method_get_nth_argumenttype(ScriptingMethodOxbind method, int index, ScriptingTypeRegistry& registry);
ScriptingClass* scripting_object_get_class(ScriptingObject* object, ScriptingTypeRegistry& registry);
ScriptingClass* scripting_class_from_systemtypeinstance(ScriptingObject* systemType, ScriptingTypeRegistry& registry);
