// System.Attribute: the base of custom attribute classes. Attributes are attached to classes,
// fields and methods in Bind (`c.Attribute<SerializeField>()`) and found through the records
// (oxbind_class_has_attribute and its field and method forms). AttributeUsageAttribute,
// ObsoleteAttribute and FlagsAttribute are the class library's own.
#pragma once

#include "Platform/Oxbind/String.h"

namespace System
{
class Attribute : public Object
{
    OXBIND_CLASS(Attribute, Object)
};

enum class AttributeTargets : int32_t
{
    Assembly = 1,
    Module = 2,
    Class = 4,
    Struct = 8,
    Enum = 16,
    Constructor = 32,
    Method = 64,
    Property = 128,
    Field = 256,
    Event = 512,
    Interface = 1024,
    Parameter = 2048,
    Delegate = 4096,
    ReturnValue = 8192,
    GenericParameter = 16384,
    All = 32767,
};
inline constexpr AttributeTargets operator|(AttributeTargets a, AttributeTargets b)
{
    return static_cast<AttributeTargets>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// [AttributeUsage(targets, AllowMultiple = ..., Inherited = ...)]: C# defaults are one only, inherited.
class AttributeUsageAttribute final : public Attribute
{
    OXBIND_CLASS(AttributeUsageAttribute, Attribute)
public:
    explicit AttributeUsageAttribute(AttributeTargets validOn, bool allowMultiple = false, bool inherited = true)
        : m_ValidOn(validOn), m_AllowMultiple(allowMultiple), m_Inherited(inherited)
    {
    }
    AttributeTargets get_ValidOn() { return m_ValidOn; }
    bool get_AllowMultiple() { return m_AllowMultiple; }
    bool get_Inherited() { return m_Inherited; }

private:
    AttributeTargets m_ValidOn = AttributeTargets::All;
    bool m_AllowMultiple = false;
    bool m_Inherited = true;
};

class ObsoleteAttribute final : public Attribute
{
    OXBIND_CLASS(ObsoleteAttribute, Attribute)
public:
    ObsoleteAttribute() = default;
    explicit ObsoleteAttribute(const char* message) : m_Message(String::New(message)) {}
    Oxbind::Ref<String> get_Message() { return m_Message; }

private:
    Oxbind::Ref<String> m_Message;
};

// [Flags] on an enumeration: a value reads as the names of the members it combines.
class FlagsAttribute : public Attribute
{
    OXBIND_CLASS(FlagsAttribute, Attribute)
};
} // namespace System

OXBIND_ENUM(System::AttributeTargets)
