// QuarnEngine.UI.MaskableGraphic: a graphic that, under enabled masks, draws with a shared copy of
// its material that passes only where the stencil holds its mask depth's value.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/IMask.h"

namespace QuarnEngine::UI
{
class MaskableGraphic : public Graphic, public IMaskable
{
    OXBIND_CLASS(MaskableGraphic, Graphic)
public:
    bool get_maskable() { return m_Maskable; }
    void set_maskable(bool value);
    // Under a mask: the stencil copy for the current depth (taken on first read after dirtying).
    Ref<Material> get_material() override;
    void set_material(Ref<Material> value) override;
    // Also gives the stencil copy back.
    void SetMaterialDirty() override;
    // The mask state is worked out again at the next material read.
    void ParentMaskStateChanged() override;

protected:
    MaskableGraphic() = default;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    void UpdateInternalState();
    // Enabled masks on the ancestors (one per ancestor), at most 8.
    int32_t GetStencilForGraphic();
    void ClearMaskMaterial();

    bool m_Maskable = true;

protected:
    Ref<Material> m_MaskMaterial;
    bool m_IncludeForMasking = false;
    int32_t m_StencilValue = 0;
    bool m_ShouldRecalculate = true;
};
} // namespace QuarnEngine::UI
