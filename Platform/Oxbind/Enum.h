// System.Enum.Parse.
#pragma once

#include "Platform/Oxbind/String.h"

namespace Oxbind
{
// System.Enum.Parse(type, value, ignoreCase): a member name (letter case ignored when asked) or a
// decimal number, boxed as the enumeration. System.ArgumentNullException for null text,
// System.ArgumentException ("Requested value '<text>' was not found.") for text that names nothing.
Ref<System::Object> ParseEnum(TypeInfo* enumClass, Ref<String> value, bool ignoreCase);
template <class E>
E ParseEnum(Ref<String> value, bool ignoreCase)
{
    return Unbox<E>(ParseEnum(ClassOf<E>::Get(), value, ignoreCase));
}
} // namespace Oxbind
