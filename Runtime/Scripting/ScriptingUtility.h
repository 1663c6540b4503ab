#pragma once

// Script objects as the faces of engine objects: the wrapper's two native fields, exceptions
// raised into the calling script, reference-type array elements, class and field inspection for
// the serializer, and constructor runs that log.

#include <cstdarg>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;

int GetScriptingArraySize(ScriptingArray* array);

namespace Scripting
{
// The field of QuarnEngine.Object that follows the object header.
struct ReferenceData
{
    int instanceID;
    void* cachedPtr;
};

// 0 / null for a null wrapper.
int GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper);
void SetInstanceIDOnScriptingWrapper(ScriptingObject* wrapper, int instanceID);
void* GetCachedPtrFromScriptingWrapper(ScriptingObject* wrapper);
void SetCachedPtrOnScriptingWrapper(ScriptingObject* wrapper, void* cachedPtr);
// A new object, no constructor run, of the script class of the engine class or its nearest
// represented ancestor; null when none.
ScriptingObject* InstantiateScriptingWrapperForClassID(int classID);
inline ScriptingObject* ScriptingObjectNULL(ScriptingClass*) { return nullptr; }
// The object's wrapper: the cached one, else a new one connected to it. Script components only
// ever have the one their script made (null when none).
ScriptingObject* ScriptingWrapperFor(Object* object);

// These raise a script exception into the script that called the current internal call and do
// not return. The message is formatted into 5120 bytes (longer ones are cut at 5119).
[[noreturn]] void RaiseMonoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseDotNetExceptionImpl(const char* nameSpace, const char* className, const char* format,
                                           va_list arguments);
[[noreturn]] void RaiseNullExceptionObject(ScriptingObject* object);
ScriptingObject* RaiseIfNull(ScriptingObject* object);
void* RaiseIfNull(void* pointer);

// Reference-type elements (pointer-sized slots); the index is checked only in checked builds.
void SetScriptingArrayObjectElementImpl(ScriptingArray* array, int index, ScriptingObject* object);
ScriptingObject** GetScriptingArrayObjectElementImpl(ScriptingArray* array, int index);
ScriptingString** GetScriptingArrayStringElementImpl(ScriptingArray* array, int index);
ScriptingObject* GetScriptingArrayObjectElementNoRefImpl(ScriptingArray* array, int index);
ScriptingString* GetScriptingArrayStringElementNoRefImpl(ScriptingArray* array, int index);

bool IsSystemCollectionsGenericList(ScriptingClass* klass);
ScriptingField* BackingArrayFieldForListOfT(ScriptingClass* klass);
std::string ErrorMessageForUnsupportedEnumField(ScriptingField* field);
inline bool IsFieldFlagsPublic(int flags) { return (flags & 0xF) == 6; }

// Runs the parameterless constructor; an exception is logged (instance id 0), never propagated.
void RuntimeObjectInitLogException(ScriptingObject* object);
} // namespace Scripting
