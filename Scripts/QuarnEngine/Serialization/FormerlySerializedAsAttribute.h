// QuarnEngine.Serialization.FormerlySerializedAsAttribute: a former name under which older data
// stored a field.
#pragma once

#include "Platform/Oxbind/Attribute.h"

namespace QuarnEngine::Serialization
{
class FormerlySerializedAsAttribute : public System::Attribute
{
    OXBIND_CLASS(FormerlySerializedAsAttribute, System::Attribute)
public:
    explicit FormerlySerializedAsAttribute(const char* oldName) : m_oldName(System::String::New(oldName)) {}
    explicit FormerlySerializedAsAttribute(Oxbind::Ref<System::String> oldName) : m_oldName(oldName) {}
    Oxbind::Ref<System::String> get_oldName() { return m_oldName; }

private:
    Oxbind::Ref<System::String> m_oldName;
};
} // namespace QuarnEngine::Serialization
