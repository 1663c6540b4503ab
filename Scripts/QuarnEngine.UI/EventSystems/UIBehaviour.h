// QuarnEngine.EventSystems.UIBehaviour: the base of every UI component. It declares the life-cycle
// methods and the messages the engine sends by name, so each component overrides only what it needs.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::EventSystems
{
class UIBehaviour : public MonoBehaviour
{
    OXBIND_CLASS(UIBehaviour, MonoBehaviour)
public:
    // Enabled, active and enabled, and in an active hierarchy, asked in that order.
    virtual bool IsActive();
    // The component's engine object was destroyed (the engine's null test).
    bool IsDestroyed();

protected:
    UIBehaviour() = default;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
};
} // namespace QuarnEngine::EventSystems
