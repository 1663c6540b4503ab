// QuarnEngine.UI.ContentSizeFitter and AspectRatioFitter: self-controllers that size their own rect
// transform, to the layout sizes of the elements on its object or to a width-to-height ratio.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"
#include "Scripts/QuarnEngine/RectTransform.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;

class ContentSizeFitter final : public EventSystems::UIBehaviour, public ILayoutSelfController
{
    OXBIND_CLASS(ContentSizeFitter, EventSystems::UIBehaviour)
public:
    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2
    };

    ContentSizeFitter() = default;

    FitMode get_horizontalFit() { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() { return m_VerticalFit; }
    void set_verticalFit(FitMode value);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void SetDirty();

private:
    Ref<RectTransform> get_rectTransform();
    void HandleSelfFittingAlongAxis(int32_t axis);

protected:
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;

private:
    Ref<RectTransform> m_Rect;
    DrivenRectTransformTracker m_Tracker;
};

class AspectRatioFitter final : public EventSystems::UIBehaviour, public ILayoutSelfController
{
    OXBIND_CLASS(AspectRatioFitter, EventSystems::UIBehaviour)
public:
    enum class AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4
    };

    AspectRatioFitter() = default;

    AspectMode get_aspectMode() { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float get_aspectRatio() { return m_AspectRatio; }
    void set_aspectRatio(float value);

    // The fit happens at once, not in the layout pass.
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void SetDirty();

private:
    Ref<RectTransform> get_rectTransform();
    // A ratio of 0 or one that is not finite leaves the rectangle as it is.
    void UpdateRect();
    float GetSizeDeltaToProduceSize(float size, int32_t axis);
    Vector2 GetParentSize();

protected:
    AspectMode m_AspectMode = AspectMode::None;
    float m_AspectRatio = 1.0f;

private:
    Ref<RectTransform> m_Rect;
    DrivenRectTransformTracker m_Tracker;
};
} // namespace QuarnEngine::UI

OXBIND_ENUM(QuarnEngine::UI::ContentSizeFitter::FitMode)
OXBIND_ENUM(QuarnEngine::UI::AspectRatioFitter::AspectMode)
