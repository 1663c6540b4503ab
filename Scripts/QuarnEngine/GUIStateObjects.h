// QuarnEngine.GUIStateObjects: the immediate-mode GUI's state objects, one per control id, made on
// first use with the type's parameterless constructor and kept for the run.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Type.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class GUIStateObjects : public System::Object
{
    OXBIND_CLASS(GUIStateObjects, System::Object)
public:
    // The cached object when its type is exactly t; otherwise a new t, which replaces the entry.
    static Ref<System::Object> GetStateObject(Ref<System::Type> t, int32_t controlID);

private:
    static Ref<System::Collections::Generic::Dictionary<int32_t, System::Object>> s_StateCache;
};
} // namespace QuarnEngine
