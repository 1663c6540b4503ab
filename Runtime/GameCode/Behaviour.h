#pragma once

// A Behaviour is a component that can be switched on and off. Its enabled flag, together with the
// activity of its game object, decides whether it is a member of its update lists: a behaviour whose
// flag is set and whose game object is active in the hierarchy is added to its manager, otherwise it
// is not. Each subclass says what its manager is through AddToManager and RemoveFromManager.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class Behaviour : public Quarn::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Behaviour, Component)

    Behaviour(MemLabelId label, ObjectCreationMode mode);

    // Every awakening re-derives the membership from the stored flag.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    // Leaves the manager whatever the operation; the flag stays, so the behaviour rejoins when its
    // game object becomes active again.
    void Deactivate(Quarn::DeactivateOperation operation) override;

    // Operations added by behaviours, in slot order.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager != 0; }
    // Brings the membership in line with the flag and the given activity.
    void UpdateEnabledState(bool active);

    // Make and free the four behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

protected:
    ~Behaviour() override;

private:
    uint8_t m_Enabled;
    // Set while the behaviour is added to its manager; never stored.
    uint8_t m_AddedToManager;
};

void RegisterClass_Behaviour();
