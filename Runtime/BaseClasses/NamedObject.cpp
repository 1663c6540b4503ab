#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

IMPLEMENT_CLASS(NamedObject)

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

NamedObject::~NamedObject()
{
}

void NamedObject::SetName(char const* name)
{
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}
