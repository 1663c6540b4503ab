#pragma once

// Fades, locks or makes transparent to pointer hits a whole branch of a canvas hierarchy. Its alpha
// multiplies into every canvas renderer and nested canvas below it; whenever it may have changed it
// tells the branch ("OnCanvasGroupChanged"), so renderers recompute their inherited alpha and
// scripts re-evaluate their state.

#include "Runtime/GameCode/Behaviour.h"

namespace UI
{
class CanvasGroup : public Behaviour
{
    REGISTER_DERIVED_CLASS(CanvasGroup, Behaviour)

    CanvasGroup(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // A group joins no manager; enabling or disabling it changes the branch's alpha.
    void AddToManager() override { SendCanvasGroupChanged(); }
    void RemoveFromManager() override { SendCanvasGroupChanged(); }

    // Broadcasts "OnCanvasGroupChanged" to the object and its descendants while the object is active.
    void SendCanvasGroupChanged();

    float GetAlpha() const { return m_Alpha; }
    // Stored as given (the consistency check clamps stored data); the branch is told.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value);

protected:
    ~CanvasGroup() override {}

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};
} // namespace UI

void RegisterClass_CanvasGroup();
