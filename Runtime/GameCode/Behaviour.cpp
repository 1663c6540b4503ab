/*
 * Keeps a behaviour's manager membership in step with its enabled flag and its game object's
 * activity. Awakening and SetEnabled go through UpdateEnabledState, which calls the subclass's
 * AddToManager or RemoveFromManager just when membership has to change, while Deactivate leaves
 * directly. The class hooks create and destroy the managers.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(Behaviour)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Behaviour)

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Enabled(1), m_AddedToManager(0) {}

// The subclass part is already gone here and RemoveFromManager is pure at this level, so leaving
// the manager has to happen before destruction.
Behaviour::~Behaviour() {}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | kDisplaysCheckBoxMask);
    transfer.Align();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Behaviour)

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool enabled = m_Enabled != 0;
    if (active)
    {
        if ((m_AddedToManager != 0) == enabled)
            return;
        // The flag changes before the subclass is told.
        m_AddedToManager = enabled ? 1 : 0;
        // With the flag already updated, a nested call with the same state returns early instead
        // of adding or removing twice.
        if (enabled)
            AddToManager();
        else
            RemoveFromManager();
    }
    else if (m_AddedToManager != 0)
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    // A behaviour without a game object counts as inactive, so enabling it stores the flag but
    // adds it nowhere.
    UpdateEnabledState(gameObject != nullptr && gameObject->IsActive());
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    UpdateEnabledState(gameObject != nullptr && gameObject->IsActive());
}

void Behaviour::Deactivate(Quarn::DeactivateOperation)
{
    if (m_AddedToManager == 0)
        return;
    m_AddedToManager = 0;
    RemoveFromManager();
}
