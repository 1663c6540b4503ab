// System.Attribute: the base of custom attribute classes. Attributes are attached to classes,
// fields and methods in Bind (`c.Attribute<SerializeField>()`) and found through the records
// (oxbind_class_has_attribute and its field and method forms).
#pragma once

#include "Platform/Oxbind/Object.h"

namespace System
{
class Attribute : public Object
{
    OXBIND_CLASS(Attribute, Object)
};
} // namespace System
