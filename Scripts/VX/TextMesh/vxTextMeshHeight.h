// vx.vxTextMeshHeight shrinks its object's scale every frame so that the text is never taller than
// `maxHeight` (its own units, before the initial scale), and with `keepRatio` narrows it alike.
#pragma once

#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace vx
{
using Oxbind::Ref;

class vxTextMeshHeight : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTextMeshHeight, QuarnEngine::MonoBehaviour)
public:
    bool keepRatio = true;
    float maxHeight = 1.0F;

    void ApplyConstraint();
    QuarnEngine::Vector2 GetTextMeshSize();
    float GetTextMeshHeight() { return GetTextMeshSize().y; }
    float ComputeMaxHeight() { return maxHeight; }

private:
    Ref<QuarnEngine::TextMesh> m_rTextMesh;
    QuarnEngine::Vector2 m_f2InitialLocalScale;

    void Awake();
    void LateUpdate();
    void OnDrawGizmos();
};
} // namespace vx
