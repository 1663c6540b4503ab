// QuarnEngine.AttributeHelperEngine: the engine's questions about a script class, answered from the
// attributes each class in its ancestry declares itself (the walk stops below MonoBehaviour). The
// engine calls these by name when it adds a script component.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Type.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class AttributeHelperEngine : public System::Object
{
    OXBIND_CLASS(AttributeHelperEngine, System::Object)
public:
    // The most basic class of the ancestry that declares DisallowMultipleComponent; null when none.
    static Ref<System::Type> GetParentTypeDisallowingMultipleInclusion(Ref<System::Type> type);
    // The RequireComponent types of the class and its bases, the class's first: a class derived
    // directly from MonoBehaviour with one attribute gives its three types, nulls included; otherwise
    // the non-null ones. Null when no class declares one.
    static Ref<Oxbind::Array<System::Type>> GetRequiredComponents(Ref<System::Type> klass);
    // Whether the class or a base declares ExecuteInEditMode.
    static bool CheckIsEditorScript(Ref<System::Type> klass);
};
} // namespace QuarnEngine
