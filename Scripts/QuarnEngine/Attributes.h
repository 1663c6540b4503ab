// The attribute classes of the root namespace through which scripts describe themselves to the
// engine: required components, single inclusion, edit-mode scripts, serialized and hidden fields, and
// the inspector's property attributes. AttributeHelperEngine reads the class attributes for the
// engine; the serializer looks SerializeField, SerializePrivateVariables and HideInInspector up by name.
#pragma once

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/Type.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class AddComponentMenu : public System::Attribute
{
    OXBIND_CLASS(AddComponentMenu, System::Attribute)
public:
    explicit AddComponentMenu(Ref<System::String> menuName) : m_AddComponentMenu(menuName) {}
    AddComponentMenu(Ref<System::String> menuName, int32_t order) : m_AddComponentMenu(menuName), m_Ordering(order) {}

private:
    Ref<System::String> m_AddComponentMenu;
    int32_t m_Ordering = 0;
};

class ExecuteInEditMode : public System::Attribute
{
    OXBIND_CLASS(ExecuteInEditMode, System::Attribute)
};

// [RequireComponent(typeof(A))]. C# sets m_Type1 and m_Type2 as named field arguments; here the
// constructor takes them after the first type.
class RequireComponent : public System::Attribute
{
    OXBIND_CLASS(RequireComponent, System::Attribute)
public:
    explicit RequireComponent(Ref<System::Type> requiredComponent, Ref<System::Type> type1 = nullptr,
                              Ref<System::Type> type2 = nullptr)
        : m_Type0(requiredComponent), m_Type1(type1), m_Type2(type2)
    {
    }
    Ref<System::Type> m_Type0;
    Ref<System::Type> m_Type1;
    Ref<System::Type> m_Type2;
};

class DisallowMultipleComponent : public System::Attribute
{
    OXBIND_CLASS(DisallowMultipleComponent, System::Attribute)
};

class HideInInspector : public System::Attribute
{
    OXBIND_CLASS(HideInInspector, System::Attribute)
};

class SerializeField : public System::Attribute
{
    OXBIND_CLASS(SerializeField, System::Attribute)
};

class SerializePrivateVariables : public System::Attribute
{
    OXBIND_CLASS(SerializePrivateVariables, System::Attribute)
};

class WritableAttribute : public System::Attribute
{
    OXBIND_CLASS(WritableAttribute, System::Attribute)
};

class AssemblyIsEditorAssembly : public System::Attribute
{
    OXBIND_CLASS(AssemblyIsEditorAssembly, System::Attribute)
};

class PropertyAttribute : public System::Attribute
{
    OXBIND_CLASS(PropertyAttribute, System::Attribute)
protected:
    PropertyAttribute() = default;
};

class TooltipAttribute : public PropertyAttribute
{
    OXBIND_CLASS(TooltipAttribute, PropertyAttribute)
public:
    explicit TooltipAttribute(Ref<System::String> text) : tooltip(text) {}
    Ref<System::String> tooltip;
};

class SpaceAttribute : public PropertyAttribute
{
    OXBIND_CLASS(SpaceAttribute, PropertyAttribute)
public:
    explicit SpaceAttribute(float value) : height(value) {}
    float height = 0.0f;
};

class RangeAttribute : public PropertyAttribute
{
    OXBIND_CLASS(RangeAttribute, PropertyAttribute)
public:
    RangeAttribute(float minimum, float maximum) : min(minimum), max(maximum) {}
    float min = 0.0f;
    float max = 0.0f;
};

class TextAreaAttribute : public PropertyAttribute
{
    OXBIND_CLASS(TextAreaAttribute, PropertyAttribute)
public:
    TextAreaAttribute(int32_t minimumLines, int32_t maximumLines) : minLines(minimumLines), maxLines(maximumLines) {}
    int32_t minLines = 0;
    int32_t maxLines = 0;
};

class SelectionBaseAttribute : public System::Attribute
{
    OXBIND_CLASS(SelectionBaseAttribute, System::Attribute)
};
} // namespace QuarnEngine
