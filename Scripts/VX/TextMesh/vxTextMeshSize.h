// vx.vxTextMeshSize shrinks its object's scale so that the text is never longer than `maxLength`
// (its own units, before the initial scale), and with `keepRatio` lowers it alike: from Start, and
// every frame with `update`. It applies the object's vxTextMeshCase before it measures.
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
using Oxbind::Ref;

class vxTextMeshSize : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTextMeshSize, QuarnEngine::MonoBehaviour)
public:
    bool keepRatio = true;
    float maxLength = 1.0F;
    bool update = false;
    bool editLive = false;

    void UpdateConstraint();
    void ApplyConstraint();
    void _UpdateTextMeshSize();
    // Fits the scale to the calibration text, then shows the text of before again.
    void _UpdateTextMeshSize(Ref<System::String> a_oCalibrationText);
    // Nothing when the component is absent or its object has no vxTextMeshSize.
    static void UpdateTextMeshSize(Ref<QuarnEngine::Component> a_rComponent);
    static void UpdateTextMeshSize(Ref<QuarnEngine::Component> a_rComponent, Ref<System::String> a_oCalibrationText);
    QuarnEngine::Vector2 GetTextMeshSize();
    float GetTextMeshLength() { return GetTextMeshSize().x; }
    float ComputeMaxLength() { return maxLength; }

private:
    Ref<QuarnEngine::TextMesh> m_rTextMesh;
    QuarnEngine::Vector3 m_f3InitialLocalScale;

    void Awake();
    void Start();
    void LateUpdate();
    void OnDrawGizmos();
};
} // namespace vx
