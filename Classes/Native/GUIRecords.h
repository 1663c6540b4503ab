// What the GUI's bindings share: records owned by script wrappers (m_Ptr), freed exactly once, and
// the GUI state the script side reads through (EventBindings.cpp).
#pragma once

#include "Runtime/Scripting/ScriptingObjectOfType.h"

struct GUIState;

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

// The GUI state; events and styles used outside any GUI get one made for them.
GUIState& State();
} // namespace GUIRecords
