// What the run time's sources share: the core classes of the class library, allocation, the
// exception helpers, threads and handles.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Internal/Records.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/Thread.h"
#include "Platform/Oxbind/Type.h"

namespace System::Reflection
{
class MemberInfo;
}

namespace Oxbind::Internal
{
// The script object of an engine handle (the same address).
inline System::Object* AsObject(OxbindObject* object)
{
    return static_cast<System::Object*>(object);
}

// Prints "Oxbind: fatal error: <message>" to stderr and ends the process (a misuse or a missing
// configuration that cannot be reported to script code).
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Private members of the core classes, for the run time.
struct ObjectAccess
{
    static RawInit MakeRawInit() { return RawInit(); }
    static void Finalize(System::Object* object) { object->Finalize(); }
    static void*& Monitor(System::Object* object) { return object->m_Monitor; }
    static void SetLength(System::String* s, int32_t length) { s->m_Length = length; }
    static char16_t* MutableChars(System::String* s) { return &s->m_FirstChar; }
    static void SetLength(System::Array* a, uint32_t length) { a->m_Length = length; }
    static void SetDescriptor(System::Type* t, const OxbindType* type) { t->m_Type = type; }
    static Ref<System::Object> MemberwiseClone(System::Object* o) { return o->MemberwiseClone(); }
    static void SetThread(System::Threading::Thread* t, int32_t id, uint32_t handle)
    {
        t->m_ManagedThreadId = id;
        t->m_Handle = handle;
    }
    static uint32_t ThreadHandle(System::Threading::Thread* t) { return t->m_Handle; }
    static void SetRecord(System::Reflection::MemberInfo* member, ::MethodInfo* record);
};

// The core classes, declared when the run time starts.
struct CoreClasses
{
    TypeInfo* object;
    TypeInfo* valueType;
    TypeInfo* enumClass;
    TypeInfo* voidClass;
    TypeInfo* boolean;
    TypeInfo* charClass;
    TypeInfo* sbyte;
    TypeInfo* byte;
    TypeInfo* int16;
    TypeInfo* uint16;
    TypeInfo* int32;
    TypeInfo* uint32;
    TypeInfo* int64;
    TypeInfo* uint64;
    TypeInfo* single;
    TypeInfo* doubleClass;
    TypeInfo* intPtr;
    TypeInfo* string;
    TypeInfo* array;
    TypeInfo* type;
    TypeInfo* exception;
};
const CoreClasses& Core();
OxbindImage* CorlibImage();
void RegisterCorlib();
// Declares the value-type record of a primitive (called from ClassOf<primitive>::Get()).
TypeInfo* DeclarePrimitive(const char* name, ElementType elementType, int32_t size, ValueHooks hooks);

// Heap.
void InitializeHeap();
bool IsRuntimeInitialized();
void RequireAttachedThread();
// Zero-filled object memory of `size` bytes for `klass`, finaliser registered, armed for ClaimClass.
void* AllocateObject(TypeInfo* klass, size_t size);
// The same in memory the collector scans but never frees (System.Type objects).
void* AllocateUncollectableObject(TypeInfo* klass, size_t size);
// Unstructured memory in the collected heap: scanned unless pointer-free; zero-filled.
void* AllocateBuffer(size_t size, bool pointerFree);
// For object_new on classes without a C++ constructor.
System::Object* RawNew(TypeInfo* klass);
int InvokeFinalizers();
void RegisterFinalizer(System::Object* object);
bool IsScannedLocation(const void* location);
// Whether a heap block of this kind is scanned by the collector.
bool IsScannedKind(int kind);

// Threads.
void AttachMainThread();
bool IsMainThread();
void SetCurrentStackBase(const void* base);

// Handles.
enum class HandleType : uint32_t
{
    Weak = 1,
    WeakTrackResurrection = 2,
    Normal = 3,
};
uint32_t NewHandle(System::Object* object, HandleType type);
System::Object* HandleTarget(uint32_t handle);
void FreeHandle(uint32_t handle);

// Exceptions.
System::Exception* NewException(TypeInfo* klass, const char* message);
[[noreturn]] void ThrowException(TypeInfo* klass, const char* message);
// Inside a catch block: the script exception for whatever was thrown.
System::Exception* TranslateCurrentException();
void ReportUnhandledException(System::Exception* exception);
// Makes the out-of-memory exception in advance (start-up).
void PrepareOutOfMemory();

// Exceptions of the class library raised by the run time and the collections.
[[noreturn]] void ThrowArgumentOutOfRange(const char* paramName);
[[noreturn]] void ThrowCollectionModified();
[[noreturn]] void ThrowDuplicateKey();
[[noreturn]] void ThrowQueueEmpty();
[[noreturn]] void ThrowKeyNotFound();
System::Array* EmptyArray(TypeInfo* elementClass);

// Strings.
System::String* NewStringUtf8(const char* utf8, size_t byteCount);
System::String* NewStringUtf16(const char16_t* units, int32_t count);
System::String* AllocateString(int32_t length);

TypeInfo* FindClassInImage(OxbindImage* image, const char* namespaze, const char* name);
// The core library's image first, then those of the opened assemblies by file name.
std::vector<OxbindImage*> LoadedImages();
// The opened assembly's image of that assembly name ("QuarnEngine"); null when none.
OxbindImage* LoadedImageOf(const std::string& assemblyName);

// Text of a class for messages: "Namespace.Name".
const char* ClassName(const TypeInfo* klass);
} // namespace Oxbind::Internal
