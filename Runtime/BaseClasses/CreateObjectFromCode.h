#pragma once

// Making an engine object of a known class from code: constructed under the label, given a new
// run-time instance id, reset, then awakened with the mode.

#include "Runtime/BaseClasses/ObjectDefines.h"

template<class T>
T* CreateObjectFromCode(AwakeFromLoadMode mode, MemLabelId label)
{
    void* memory = QUARN_MALLOC_ALIGNED(label, sizeof(T), 16);
    T* object = new (memory) T(label, kObjectCreateLocked);
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    object->AwakeFromLoad(mode);
    return object;
}
