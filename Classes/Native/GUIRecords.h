// What the GUI's bindings share: records owned by script wrappers (m_Ptr), freed exactly once, the
// checked way to a record, the script content as a native one, and the GUI state the script side
// reads through (EventBindings.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingUtility.h"

struct GUIState;
struct GUIContent;

namespace GUIRecords
{
// The wrappers lie in the collector's heap, which the leak checker does not scan: the records of
// live wrappers stay reachable through this set. Main thread and the finaliser point only.
void Hold(void* record);
// True once per held record: the caller then frees it.
bool Release(void* record);

template<class T>
T* Held(T* record)
{
    Hold(record);
    return record;
}

// Clears m_Ptr and frees the record, whoever asks again.
template<class T>
void Free(ScriptingObjectWithIntPtrField<T> self)
{
    if (self.IsNull())
        return;
    T* record = self.GetPtr();
    self.SetPtr(nullptr);
    if (record != nullptr && Release(record))
        delete record;
}

// How many records live wrappers hold now.
size_t HeldCount();

// The record behind a wrapper, or behind a pointer a script passes (IntPtr): a missing one raises
// "GetRef" instead of being followed.
template<class T>
T& Get(ScriptingObjectWithIntPtrField<T> self)
{
    T* record = self.GetPtr();
    if (record == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *record;
}
template<class T>
T& At(intptr_t pointer)
{
    if (pointer == 0)
        Scripting::RaiseNullException("GetRef");
    return *reinterpret_cast<T*>(pointer);
}

// The GUI state; events and styles used outside any GUI get one made for them.
GUIState& State();
} // namespace GUIRecords

// The script content as a native one: its strings borrowed for the length of the call; a null
// content warns and reads as empty (GUIBindings.cpp).
void MonoGUIContentToNative(ScriptingObject* scriptContent, GUIContent& native);
// The same into the one shared scratch content, valid until the next conversion.
GUIContent& MonoGUIContentToTempNative(ScriptingObject* scriptContent);
