// The non-template half of the registration API: records made by the class builders.
#include <cstring>

#include "Platform/Oxbind/Internal/Runtime.h"

namespace Oxbind
{
namespace
{
void AddAttributeHandle(std::vector<uint32_t>& list, System::Object* attribute)
{
    list.push_back(Internal::NewHandle(attribute, Internal::HandleType::Normal));
}
} // namespace

FieldBuilder& FieldBuilder::NotSerialized()
{
    m_Field->flags |= kFieldNotSerialized;
    return *this;
}

FieldBuilder& FieldBuilder::ReadOnly()
{
    m_Field->flags |= kFieldInitOnly;
    return *this;
}

void FieldBuilder::AddAttribute(System::Object* attribute)
{
    AddAttributeHandle(m_Field->attributes, attribute);
}

MethodBuilder& MethodBuilder::Generic(bool inflated)
{
    m_Method->isGeneric = true;
    m_Method->isInflated = inflated;
    return *this;
}

void MethodBuilder::AddAttribute(System::Object* attribute)
{
    AddAttributeHandle(m_Method->attributes, attribute);
}

void MethodBuilder::AddParameterAttribute(int32_t index, System::Object* attribute)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Method->parameterGetters.size())
        Internal::FatalError("ParameterAttribute: %s has no parameter %d", m_Method->name.c_str(), index);
    m_Method->parameterAttributes.emplace_back(index, Internal::NewHandle(attribute, Internal::HandleType::Normal));
}

ClassBuilderBase& ClassBuilderBase::Abstract()
{
    m_Class->flags |= kTypeAbstract;
    return *this;
}

ClassBuilderBase& ClassBuilderBase::Sealed()
{
    m_Class->flags |= kTypeSealed;
    return *this;
}

ClassBuilderBase& ClassBuilderBase::Serializable()
{
    m_Class->flags |= kTypeSerializable;
    return *this;
}

FieldBuilder ClassBuilderBase::AddField(const char* name, TypeGetter type, int32_t offset, uint32_t flags,
                                        void* staticAddress)
{
    if ((flags & kFieldStatic) == 0)
    {
        // Registration follows declaration order, so instance field offsets only grow.
        for (auto it = m_Class->fields.rbegin(); it != m_Class->fields.rend(); ++it)
            if (((*it)->flags & kFieldStatic) == 0)
            {
                if ((*it)->offset >= offset)
                    Internal::FatalError("%s: field %s is registered after %s but declared before it; register fields "
                                         "in declaration order",
                                         m_Class->fullName.c_str(), name, (*it)->name.c_str());
                break;
            }
    }
    FieldInfo* f = new FieldInfo();
    f->name = name;
    f->parent = m_Class;
    f->typeGetter = type;
    f->offset = offset;
    f->flags = flags;
    f->staticAddress = staticAddress;
    m_Class->fields.push_back(f);
    return FieldBuilder(f);
}

MethodBuilder ClassBuilderBase::AddMethod(const Internal::MethodDecl& d)
{
    using Internal::MethodKind;
    MethodInfo* m = new MethodInfo();
    m->invoker = d.invoker;
    m->effectInvoker = d.effectInvoker;
    if (d.pointer != nullptr)
        std::memcpy(m->pointer, d.pointer, d.pointerSize);
    m->name = std::string(d.namePrefix) + d.name;
    m->klass = m_Class;
    m->kind = d.kind;
    m->cppVirtual = d.cppVirtual;
    m->flags = d.access | kMethodHideBySig;
    if (d.isStatic)
        m->flags |= kMethodStatic;
    if (d.specialName)
        m->flags |= kMethodSpecialName;
    if (d.kind == MethodKind::Constructor)
        m->flags |= kMethodRTSpecialName;
    bool declaredVirtual = d.kind == MethodKind::Virtual || d.kind == MethodKind::Override || d.kind == MethodKind::Abstract;
    if (declaredVirtual && d.cppVirtual == 0)
        Internal::FatalError("%s.%s is registered as virtual, override or abstract, but the C++ function is not virtual",
                             m_Class->fullName.c_str(), m->name.c_str());
    if (m_Class->kind == ClassKind::Interface)
        m->flags |= kMethodVirtual | kMethodAbstract | kMethodNewSlot;
    else if (d.kind == MethodKind::Virtual)
        m->flags |= kMethodVirtual | kMethodNewSlot;
    else if (d.kind == MethodKind::Override)
        m->flags |= kMethodVirtual;
    else if (d.kind == MethodKind::Abstract)
        m->flags |= kMethodVirtual | kMethodNewSlot | kMethodAbstract;
    else if (d.kind == MethodKind::Normal && d.cppVirtual == 1)
        m->flags |= kMethodVirtual | kMethodNewSlot | kMethodFinal; // an implicit interface implementation
    m->returnGetter = d.returnType;
    m->parameterGetters.assign(d.parameterTypes, d.parameterTypes + d.parameterCount);
    m_Class->methods.push_back(m);
    return MethodBuilder(m);
}

void ClassBuilderBase::AddProperty(const char* name, MethodInfo* getter, MethodInfo* setter)
{
    PropertyInfo* p = new PropertyInfo();
    p->name = name;
    p->parent = m_Class;
    p->getter = getter;
    p->setter = setter;
    m_Class->properties.push_back(p);
}

void ClassBuilderBase::AddInterface(TypeInfo* interfaceClass, ptrdiff_t offset)
{
    m_Class->declaredInterfaces.push_back({interfaceClass, offset, {}});
}

void ClassBuilderBase::AddAttribute(System::Object* attribute)
{
    AddAttributeHandle(m_Class->attributes, attribute);
}

void ClassBuilderBase::AddEnumValue(const char* name, int64_t value)
{
    m_Class->enumValues.emplace_back(name, value);
}
} // namespace Oxbind
