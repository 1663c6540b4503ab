// QuarnEngineInternal.TypeInferenceRuleAttribute: on generic-style lookups, which argument the
// result's type follows.
#pragma once

#include "Platform/Oxbind/Attribute.h"

namespace QuarnEngineInternal
{
// The numbers are fixed explicitly, so reordering the entries leaves their values alone.
enum class TypeInferenceRules : int32_t
{
    TypeReferencedByFirstArgument = 0,
    TypeReferencedBySecondArgument = 1,
    ArrayOfTypeReferencedByFirstArgument = 2,
    TypeOfFirstArgument = 3,
};

class TypeInferenceRuleAttribute : public System::Attribute
{
    OXBIND_CLASS(TypeInferenceRuleAttribute, System::Attribute)
public:
    // Stores the rule's name ("TypeReferencedByFirstArgument").
    explicit TypeInferenceRuleAttribute(TypeInferenceRules rule);
    // Keeps the given text as it is, without checking that it names a rule above.
    explicit TypeInferenceRuleAttribute(Oxbind::Ref<System::String> rule) : _rule(rule) {}
    // Returns the stored reference itself, so an attribute built from a null string answers null.
    Oxbind::Ref<System::String> ToString() override { return _rule; }

private:
    Oxbind::Ref<System::String> _rule;
};
} // namespace QuarnEngineInternal

OXBIND_ENUM(QuarnEngineInternal::TypeInferenceRules)
