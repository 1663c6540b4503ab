// QuarnEngine.UI.LayoutRebuilder: the top of one layout hierarchy, queued in the canvas update
// registry; in the Layout stage it walks the hierarchy four times (horizontal sizes, horizontal
// placement, vertical sizes, vertical placement).
//
// A class here, not a value type: the run time's value types implement no interfaces, and the
// registry holds ICanvasElement references. Equality and hash follow the rect transform, so the
// layout queue still holds one rebuilder per rect transform.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine/RectTransform.h"

namespace QuarnEngine::UI
{
class LayoutRebuilder final : public System::Object, public ICanvasElement
{
    OXBIND_CLASS(LayoutRebuilder, System::Object)
public:
    explicit LayoutRebuilder(Ref<RectTransform> controller);

    // Queues the top of rect's layout hierarchy: the highest ancestor reached through parents with
    // an enabled layout group, or rect itself when it has an enabled layout controller.
    static void MarkLayoutForRebuild(Ref<RectTransform> rect);

    void Rebuild(CanvasUpdate executing) override;
    Ref<QuarnEngine::Transform> get_transform() override;
    bool IsDestroyed() override;
    int32_t GetHashCode() override;
    bool Equals(Ref<System::Object> obj) override;
    bool Equals(Ref<LayoutRebuilder> other);
    Ref<System::String> ToString() override;

    // Removes every behaviour that is disabled or not active and enabled; other components stay.
    static void StripDisabledBehavioursFromList(Ref<ComponentListPool::Items> components);

private:
    using ComponentAction = void (*)(Ref<Component>);

    // The class constructor's work: ReapplyDrivenProperties on RectTransform.reapplyDrivenProperties.
    static void EnsureSubscribed();
    static void ReapplyDrivenProperties(Ref<RectTransform> driven);
    static bool ValidLayoutGroup(Ref<RectTransform> parent);
    static bool ValidController(Ref<RectTransform> layoutRoot);
    static void MarkLayoutRootForRebuild(Ref<RectTransform> controller);
    // Children first; stops at an object without enabled layout elements.
    static void PerformLayoutCalculation(Ref<RectTransform> rect, ComponentAction action);
    // Parents first, self-controllers before the other controllers of an object; stops at an
    // object without enabled layout controllers.
    static void PerformLayoutControl(Ref<RectTransform> rect, ComponentAction action);

    Ref<RectTransform> m_ToRebuild;
    static bool s_Subscribed;
};
} // namespace QuarnEngine::UI
