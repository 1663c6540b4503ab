// QuarnEngine.UI.Mask: clips the graphics below it to the shape of its own graphic. Its graphic's
// canvas renderer writes the stencil; the maskable graphics below draw where it holds their depth.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicModifiers.h"
#include "Scripts/QuarnEngine.UI/UI/IMask.h"
#include "Scripts/QuarnEngine/Canvas.h"

namespace QuarnEngine
{
class RectTransform;
}

namespace QuarnEngine::UI
{
class Graphic;

class Mask : public EventSystems::UIBehaviour,
             public IGraphicEnabledDisabled,
             public IMask,
             public ICanvasRaycastFilter,
             public IMaterialModifier
{
    OXBIND_CLASS(Mask, EventSystems::UIBehaviour)
public:
    Mask() = default;

    Ref<Graphic> get_graphic();
    Ref<RectTransform> get_rectTransform();
    bool get_showMaskGraphic() { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool value);

    // Active and with a graphic on its object.
    bool MaskEnabled() override;
    void OnSiblingGraphicEnabledDisabled() override;
    // Inside the mask's rect; graphics below are asked through their raycast walk.
    bool IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera) override;
    // A fresh copy of the mask graphic's material each rebuild, colour output on or off.
    Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void NotifyMaskStateChanged();
    void ClearCachedMaterial();

    bool m_ShowMaskGraphic = true;
    Ref<Material> m_RenderMaterial;
    Ref<Graphic> m_Graphic;
    Ref<RectTransform> m_RectTransform;
};
} // namespace QuarnEngine::UI
