// Marker attributes of the interface: WrapperlessIcall on every member that is an internal call
// and on no other, NotRenamedAttribute on members whose names native code relies on, and
// NotConvertedAttribute.
#pragma once

#include "Platform/Oxbind/Attribute.h"

namespace QuarnEngine
{
class WrapperlessIcall : public System::Attribute
{
    OXBIND_CLASS(WrapperlessIcall, System::Attribute)
};

class NotConvertedAttribute : public System::Attribute
{
    OXBIND_CLASS(NotConvertedAttribute, System::Attribute)
};

class NotRenamedAttribute : public System::Attribute
{
    OXBIND_CLASS(NotRenamedAttribute, System::Attribute)
};
} // namespace QuarnEngine
