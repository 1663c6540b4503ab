// QuarnEngine.Internal.DefaultValueAttribute (the default of an optional parameter, as source text)
// and ExcludeFromDocsAttribute (the overloads that only fill such defaults).
#pragma once

#include "Platform/Oxbind/Attribute.h"

namespace QuarnEngine::Internal
{
class DefaultValueAttribute : public System::Attribute
{
    OXBIND_CLASS(DefaultValueAttribute, System::Attribute)
public:
    explicit DefaultValueAttribute(Oxbind::Ref<System::String> value) : DefaultValue(value) {}
    explicit DefaultValueAttribute(const char* value) : DefaultValue(System::String::New(value)) {}
    Oxbind::Ref<System::Object> get_Value() { return DefaultValue; }
    // Equal to another DefaultValueAttribute of an equal value (two null values are equal).
    bool Equals(Oxbind::Ref<System::Object> obj) override;
    int32_t GetHashCode() override;

private:
    Oxbind::Ref<System::Object> DefaultValue;
};

class ExcludeFromDocsAttribute : public System::Attribute
{
    OXBIND_CLASS(ExcludeFromDocsAttribute, System::Attribute)
};
} // namespace QuarnEngine::Internal
