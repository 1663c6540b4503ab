#pragma once

// Script records the engine makes and fills itself (collision and hit objects handed to message
// handlers): the script class declares the fields, the engine writes them by declaration order.

#include <cstring>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

enum class ScriptingRecordField
{
    kObject,  // a reference to an engine object's wrapper
    kArray,   // a reference to an array
    kVector2,
    kVector3,
    kSingle,
    kBoolean
};

// Byte offsets of the class's first `count` instance fields, which must have the kinds given:
// from the object's start for a reference type, from the value's start (no header) for a value
// type. False, with an error naming the class, when the class declares other fields.
bool GetScriptingRecordFieldOffsets(ScriptingClass* klass, const ScriptingRecordField* kinds, int count, int* offsets);

// Writes a field at an offset GetScriptingRecordFieldOffsets gave (engine vectors have the script
// vectors' layout; references are the wrappers' addresses).
template<class T>
inline void StoreScriptingRecordField(void* record, int offset, const T& value)
{
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}
