// The run time's exported interface: the oxbind_* operations the engine's scripting back end
// forwards to. Handles are pointers to the run time's records (TypeInfo, MethodInfo, FieldInfo,
// OxbindType, OxbindImage, OxbindDomain) or to script objects in the collected heap
// (OxbindObject, OxbindString, OxbindArray, OxbindException, OxbindThread).
//
// Threads: an operation that allocates script objects or runs script code requires the calling
// thread to be the main thread (the one that called oxbind_init) or attached with
// oxbind_thread_attach. Script exceptions never unwind out of these operations: invocations
// report them through their exception slot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace System
{
class Object;
class String;
class Array;
class Exception;
namespace Threading
{
class Thread;
}
} // namespace System

namespace Oxbind
{
class AssemblyBuilder;
}

// Records of the run time.
struct TypeInfo;
struct MethodInfo;
struct FieldInfo;
struct OxbindType;
struct OxbindImage;
struct OxbindAssembly;
struct OxbindDomain;

// Every script object is an OxbindObject (the empty base of System::Object at its start).
struct OxbindObject;
using OxbindString = System::String;
using OxbindArray = System::Array;
using OxbindException = System::Exception;
using OxbindThread = System::Threading::Thread;

// --- Start-up and configuration ---------------------------------------------------------------
// Starts the collector and the run time on the calling thread, which becomes the main thread.
// Internal calls may be registered before. A second call returns the same domain.
OxbindDomain* oxbind_init(const char* rootDomainName);
void oxbind_set_config_dir(const char* directory);
const char* oxbind_get_config_dir();
void oxbind_set_commandline_arguments(int argc, const char* argv[], const char* baseDirectory);
int oxbind_get_commandline_argument_count();
const char* oxbind_get_commandline_argument(int index);
void oxbind_runtime_unhandled_exception_policy_set(int policy);
int oxbind_runtime_unhandled_exception_policy_get();
// Receives exceptions no exception slot takes (finalisers, invocations without a slot).
// The default handler prints them to stderr.
void oxbind_set_unhandled_exception_handler(void (*handler)(OxbindException* exception, void* userData),
                                            void* userData);
void oxbind_free(void* memory);

// --- Domain, assemblies, images ---------------------------------------------------------------
// Makes an assembly known by its file name ("QuarnEngine.dll"); `bind` lists its classes when the
// assembly is first opened.
void oxbind_register_assembly(const char* fileName, void (*bind)(Oxbind::AssemblyBuilder& assembly));
OxbindDomain* oxbind_domain_get();
// The assembly of that file name (".dll" may be left out); null when none is registered.
OxbindAssembly* oxbind_domain_assembly_open(OxbindDomain* domain, const char* name);
OxbindImage* oxbind_assembly_get_image(OxbindAssembly* assembly);
OxbindImage* oxbind_get_corlib();
const char* oxbind_image_get_name(OxbindImage* image);
const char* oxbind_image_get_filename(OxbindImage* image);

// --- Classes ------------------------------------------------------------------------------------
TypeInfo* oxbind_class_from_name(OxbindImage* image, const char* namespaze, const char* name);
const char* oxbind_class_get_name(TypeInfo* klass);
const char* oxbind_class_get_namespace(TypeInfo* klass);
const char* oxbind_class_get_assemblyname(TypeInfo* klass);
OxbindImage* oxbind_class_get_image(TypeInfo* klass);
TypeInfo* oxbind_class_get_parent(TypeInfo* klass);
uint32_t oxbind_class_get_flags(TypeInfo* klass);
OxbindType* oxbind_class_get_type(TypeInfo* klass);
TypeInfo* oxbind_class_from_type(OxbindType* type);
TypeInfo* oxbind_class_from_system_type(OxbindObject* systemType);
TypeInfo* oxbind_class_get_element_class(TypeInfo* klass);
int oxbind_class_get_rank(TypeInfo* klass);
bool oxbind_class_is_valuetype(TypeInfo* klass);
bool oxbind_class_is_enum(TypeInfo* klass);
bool oxbind_class_is_abstract(TypeInfo* klass);
bool oxbind_class_is_interface(TypeInfo* klass);
bool oxbind_class_is_generic(TypeInfo* klass);
bool oxbind_class_is_inflated(TypeInfo* klass);
// True also for the class itself and, with checkInterfaces, for an interface the class implements.
bool oxbind_class_is_subclass_of(TypeInfo* klass, TypeInfo* base, bool checkInterfaces);
int32_t oxbind_class_instance_size(TypeInfo* klass);
int32_t oxbind_class_value_size(TypeInfo* klass);
int32_t oxbind_class_array_element_size(TypeInfo* klass);
TypeInfo* oxbind_class_enum_basetype(TypeInfo* klass);
bool oxbind_class_has_attribute(TypeInfo* klass, TypeInfo* attributeClass);
// The custom attribute objects on the class itself, in the order they were attached; same
// iterator protocol as below.
OxbindObject* oxbind_class_get_attributes(TypeInfo* klass, void** iterator);
// Iterators over what the class itself declares: start with *iterator = null, stop at null.
MethodInfo* oxbind_class_get_methods(TypeInfo* klass, void** iterator);
FieldInfo* oxbind_class_get_fields(TypeInfo* klass, void** iterator);
TypeInfo* oxbind_class_get_interfaces(TypeInfo* klass, void** iterator);
// The field of that name in the class or its ancestors; null when none.
FieldInfo* oxbind_class_get_field_from_name(TypeInfo* klass, const char* name);
// The first method of that name and parameter count (-1: any) in the class or its ancestors.
MethodInfo* oxbind_class_get_method_from_name(TypeInfo* klass, const char* name, int parameterCount);

// --- Methods ------------------------------------------------------------------------------------
const char* oxbind_method_get_name(MethodInfo* method);
TypeInfo* oxbind_method_get_class(MethodInfo* method);
uint32_t oxbind_method_get_flags(MethodInfo* method);
int oxbind_method_get_param_count(MethodInfo* method);
OxbindType* oxbind_method_get_param(MethodInfo* method, int index);
OxbindType* oxbind_method_get_return_type(MethodInfo* method);
bool oxbind_method_is_instance(MethodInfo* method);
bool oxbind_method_is_generic(MethodInfo* method);
bool oxbind_method_is_inflated(MethodInfo* method);
bool oxbind_method_has_attribute(MethodInfo* method, TypeInfo* attributeClass);
// Whether the parameter at `index` (from 0) carries an attribute of the class or a subclass.
bool oxbind_method_parameter_has_attribute(MethodInfo* method, int index, TypeInfo* attributeClass);
// The implementation the object's class uses for a virtual or interface method; the method
// itself when it is not virtual; null when the class does not implement the interface.
MethodInfo* oxbind_object_get_virtual_method(OxbindObject* object, MethodInfo* method);
// Calls the method (a virtual method dispatches on the receiver, as reflection does). params[i]
// points at argument i's value, is the object itself for a reference type, or points at the
// caller's storage for a by-reference parameter. Sets *exception to null, then to the script
// exception if one is raised (the result is then null). Values come back boxed.
OxbindObject* oxbind_runtime_invoke(MethodInfo* method, void* receiver, void** params, OxbindException** exception);
// The same with every argument given as a script object; value-type arguments are unboxed.
OxbindObject* oxbind_runtime_invoke_convert_args(MethodInfo* method, void* receiver, OxbindObject** params,
                                                 int parameterCount, OxbindException** exception);

// --- Iterator coroutines ------------------------------------------------------------------------
// Whether the object is the enumerator of an iterator coroutine (its class is sealed, so its
// MoveNext and Current are the ones any look-up finds).
bool oxbind_object_is_iterator(OxbindObject* object);
// MoveNext of such an enumerator without boxing the answer, in two calls for steps that almost always
// end at a yield of null. The first, oxbind_iterator_move_next_to_null (inline, in IteratorStep.h),
// resumes the body and answers true for that outcome (moved, Current null, nothing thrown). After
// false, this one gives MoveNext's answer and Current into *current (null after an exception): as
// oxbind_runtime_invoke, an exception escaping the body comes back through the slot (set to null
// first) and the answer is then false.
bool oxbind_iterator_finish_move_next(OxbindObject* iterator, OxbindObject** current, OxbindException** exception);
// The address of its coroutine frame while the body has not ended (null after): for prefetching only.
void* oxbind_iterator_frame(OxbindObject* iterator);

// --- Fields and type descriptors ----------------------------------------------------------------
const char* oxbind_field_get_name(FieldInfo* field);
uint32_t oxbind_field_get_flags(FieldInfo* field);
TypeInfo* oxbind_field_get_parent(FieldInfo* field);
// Bytes from the start of the object, header included (a value type's fields count as boxed).
int32_t oxbind_field_get_offset(FieldInfo* field);
OxbindType* oxbind_field_get_type(FieldInfo* field);
bool oxbind_field_has_attribute(FieldInfo* field, TypeInfo* attributeClass);
void oxbind_field_get_value(OxbindObject* object, FieldInfo* field, void* value);
void oxbind_field_set_value(OxbindObject* object, FieldInfo* field, const void* value);
void oxbind_field_static_get_value(FieldInfo* field, void* value);
void oxbind_field_static_set_value(FieldInfo* field, const void* value);
int oxbind_type_get_type(OxbindType* type);
bool oxbind_type_is_byref(OxbindType* type);
TypeInfo* oxbind_type_get_class_or_element_class(OxbindType* type);
// The full name ("System.Int32", "QuarnEngine.Vector3&", "System.String[]") in a new buffer
// that the caller releases with oxbind_free.
char* oxbind_type_get_name(OxbindType* type);
// The System.Type object of the descriptor.
OxbindObject* oxbind_type_get_object(OxbindType* type);

// --- Objects ------------------------------------------------------------------------------------
// A new instance without running a constructor (members with default initialisers get them);
// for a value type, a boxed zero value.
OxbindObject* oxbind_object_new(TypeInfo* klass);
// Runs the parameterless constructor; exceptions go to the unhandled-exception handler.
void oxbind_runtime_object_init(OxbindObject* object);
void oxbind_runtime_object_init_exception(OxbindObject* object, OxbindException** exception);
TypeInfo* oxbind_object_get_class(OxbindObject* object);
OxbindObject* oxbind_object_isinst(OxbindObject* object, TypeInfo* klass);
OxbindObject* oxbind_value_box(TypeInfo* klass, const void* value);
void* oxbind_object_unbox(OxbindObject* object);
// The size of the object header: offset of the first field of a direct System.Object subclass.
int32_t oxbind_object_header_size();

// --- Strings ------------------------------------------------------------------------------------
OxbindString* oxbind_string_new(const char* utf8);
OxbindString* oxbind_string_new_wrapper(const char* utf8);
OxbindString* oxbind_string_new_len(const char* utf8, uint32_t byteCount);
OxbindString* oxbind_string_new_utf16(const char16_t* units, int32_t count);
int32_t oxbind_string_length(OxbindString* string);
char16_t* oxbind_string_chars(OxbindString* string);
// UTF-8 in a new buffer that the caller releases with oxbind_free.
char* oxbind_string_to_utf8(OxbindString* string);

// --- Arrays -------------------------------------------------------------------------------------
OxbindArray* oxbind_array_new(TypeInfo* elementClass, uintptr_t length);
TypeInfo* oxbind_array_class_get(TypeInfo* elementClass, uint32_t rank);
uintptr_t oxbind_array_length(OxbindArray* array);
int32_t oxbind_array_element_size(TypeInfo* arrayClass);
// Address of element `index` for elements of `size` bytes; no bounds check.
char* oxbind_array_addr_with_size(OxbindArray* array, int32_t size, uintptr_t index);
// Offset of element 0 from the start of an array object.
int32_t oxbind_array_elements_offset();

// --- Collector handles and collection -----------------------------------------------------------
// A strong handle: the object stays alive (and, the collector never moving objects, in place).
uint32_t oxbind_gchandle_new(OxbindObject* object, bool pinned);
// A weak handle: its target reads as null once the object became unreachable.
uint32_t oxbind_gchandle_new_weakref(OxbindObject* object, bool trackResurrection);
OxbindObject* oxbind_gchandle_get_target(uint32_t handle);
void oxbind_gchandle_free(uint32_t handle);
void oxbind_gc_collect(int generation);
int oxbind_gc_max_generation();
int64_t oxbind_gc_get_heap_size();
// Bytes allocated in the collected heap since the run time started (by every thread).
int64_t oxbind_gc_get_total_allocated_bytes();
// The finaliser point: runs the finalisers of objects found unreachable, on the main thread
// (required), and returns how many ran. The engine calls it once per frame.
int oxbind_gc_invoke_finalizers();

// --- Threads ------------------------------------------------------------------------------------
// Registers the calling thread with the collector and the run time; repeated calls on one
// thread return the same thread. A thread is detached automatically when it ends.
OxbindThread* oxbind_thread_attach(OxbindDomain* domain);
void oxbind_thread_detach(OxbindThread* thread);
OxbindThread* oxbind_thread_current();

// --- Liveness walk ------------------------------------------------------------------------------
struct OxbindLivenessState;
typedef void (*oxbind_liveness_callback)(OxbindObject** objects, int count, void* userData);
// Stops all other threads that run script code and starts a walk that reports, in batches of at
// most maxCount through the callback, every reached object whose class derives from the filter
// class; each walk (from a root or from the statics) has reported all it found when it returns. The
// callback must not allocate script objects.
OxbindLivenessState* oxbind_quarn_liveness_calculation_begin(TypeInfo* filter, int maxCount,
                                                             oxbind_liveness_callback callback, void* userData);
void oxbind_quarn_liveness_calculation_from_root(OxbindObject* root, OxbindLivenessState* state);
void oxbind_quarn_liveness_calculation_from_statics(OxbindLivenessState* state);
// Reports the last batch, clears the marks, frees the state and resumes the other threads.
void oxbind_quarn_liveness_calculation_end(OxbindLivenessState* state);

// --- Internal calls and exceptions ---------------------------------------------------------------
// Registers a native function under an internal-call name (usually without the argument list).
void oxbind_add_internal_call(const char* name, const void* function);
// The function of a full internal-call name: the whole name, else the part before "("; null when
// neither is registered.
const void* oxbind_lookup_internal_call(const char* fullName);
// As oxbind_lookup_internal_call, but a missing registration ends the process with a fatal error
// that names the internal call.
const void* oxbind_resolve_internal_call(const char* fullName);
OxbindException* oxbind_exception_from_name_msg(OxbindImage* image, const char* namespaze, const char* name,
                                                 const char* message);
// Raises the exception into the script code that called the current internal call: unwinds the
// native frames (running their destructors) up to the nearest script catch or invoke boundary.
[[noreturn]] void oxbind_raise_exception(OxbindException* exception);
