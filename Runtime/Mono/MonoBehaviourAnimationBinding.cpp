// Animation curves on a script component's "m_Enabled" switch it on and off.

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// The custom binding type of script components in the animation binding cache.
const int kMonoBehaviourPropertyBinding = 24;
// The bound value kind of a bool.
const int kBoolValueKind = 100001;

class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override
    {
        return static_cast<MonoBehaviour*>(bind.targetObject)->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bind, float value) const override
    {
        static_cast<MonoBehaviour*>(bind.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
    }
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const QuarnStr& attribute, bool pptrCurve, GenericBinding&) const override
    {
        return attribute == "m_Enabled" && !pptrCurve;
    }
    int BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return kBoolValueKind; }
};

MonoBehaviourPropertyBinding* gMonoBehaviourBinding = nullptr;
} // namespace

void InitializeMonoBehaviourAnimationBindingInterface()
{
    gMonoBehaviourBinding = QUARN_NEW(MonoBehaviourPropertyBinding, kMemAnimation);
    GetGenericAnimationBindingCache().RegisterIAnimationBinding(ClassID_MonoBehaviour, kMonoBehaviourPropertyBinding, gMonoBehaviourBinding);
}

void CleanupMonoBehaviourAnimationBindingInterface()
{
    QUARN_DELETE(gMonoBehaviourBinding, kMemAnimation);
}
