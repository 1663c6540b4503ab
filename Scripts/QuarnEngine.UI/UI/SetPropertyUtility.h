// QuarnEngine.UI.SetPropertyUtility: how the UI library's property setters store a value and learn
// whether it really changed, so side effects (dirtying, re-evaluating a control) run only then.
// The run time has no generic methods: SetStruct and SetClass are C++ templates with one body each;
// SetColor alone is in the class record.
#pragma once

#include <type_traits>

#include "Platform/Oxbind/Equality.h"
#include "Scripts/QuarnEngine/Color.h"

namespace QuarnEngine::UI
{
namespace SetPropertyUtilityDetail
{
// The value type's own equality: a NaN float equals a NaN, -0 equals +0; a structure compares with
// its Equals (field by field).
template <class T>
bool ValueEquals(const T& current, const T& newValue)
{
    if constexpr (std::is_floating_point_v<T>)
        return Oxbind::DefaultEquals<T>(current, newValue);
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return current == newValue;
    else
        return current.Equals(newValue);
}
} // namespace SetPropertyUtilityDetail

class SetPropertyUtility final : public System::Object
{
    OXBIND_CLASS(SetPropertyUtility, System::Object)
public:
    // Plain float comparison of r, g, b, a: a NaN channel always counts as a change.
    static bool SetColor(Color& currentValue, Color newValue);

    template <class T>
    static bool SetStruct(T& currentValue, T newValue)
    {
        if (SetPropertyUtilityDetail::ValueEquals(currentValue, newValue))
            return false;
        currentValue = newValue;
        return true;
    }

    // The current object's own equality decides: an engine object destroyed in the field equals none,
    // so none does not replace it.
    template <class T>
    static bool SetClass(Oxbind::Ref<T>& currentValue, Oxbind::Ref<T> newValue)
    {
        if (currentValue == nullptr && newValue == nullptr)
            return false;
        if (currentValue != nullptr && currentValue->Equals(Oxbind::Ref<System::Object>::FromObject(newValue.GetObject())))
            return false;
        currentValue = newValue;
        return true;
    }
};
} // namespace QuarnEngine::UI
