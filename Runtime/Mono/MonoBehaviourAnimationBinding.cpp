// Animation curves on a script component's "m_Enabled" switch it on and off.

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// The custom binding type of script components in the animation binding cache.
const int kMonoBehaviourPropertyBinding = 24;

// Holds no state of its own: the component arrives through bind.target on each call, so one
// instance serves them all. The casts are unchecked and rely on the target being a MonoBehaviour.
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override
    {
        return static_cast<MonoBehaviour*>(bind.target)->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bind, float value) const override
    {
        // Values within 0.001 of zero count as off: 0.0005 disables, while 0.5 and -1 enable.
        static_cast<MonoBehaviour*>(bind.target)->SetEnabled(value > 0.001f || value < -0.001f);
    }
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const QuarnStr& attribute, bool pptrCurve, GenericBinding&) const override
    {
        // Object-reference curves are refused here, so the two PPtr accessors above have nothing
        // to do.
        return attribute == "m_Enabled" && !pptrCurve;
    }
    int BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return kBoundValueBool; }
};

MonoBehaviourPropertyBinding* gMonoBehaviourBinding = nullptr;
} // namespace

void InitializeMonoBehaviourAnimationBindingInterface()
{
    gMonoBehaviourBinding = QUARN_NEW(MonoBehaviourPropertyBinding, kMemAnimation);
    // Without a cache the object is still made, and the cleanup function deletes it either way.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(ClassID_MonoBehaviour, kMonoBehaviourPropertyBinding, gMonoBehaviourBinding);
}

void CleanupMonoBehaviourAnimationBindingInterface()
{
    QUARN_DELETE(gMonoBehaviourBinding, kMemAnimation);
}
