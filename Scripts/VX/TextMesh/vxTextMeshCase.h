// vx.vxTextMeshCase forces its text mesh's text to upper or lower case, from Start and again after
// every frame's updates.
#pragma once

#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

enum class ETextCase : int32_t
{
    Free = 0,
    UpperCase = 1,
    LowerCase = 2
};

class vxTextMeshCase : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTextMeshCase, QuarnEngine::MonoBehaviour)
public:
    ETextCase textCase = ETextCase::Free;

    // A fixed invariant mapping, whatever the host's locale.
    void ApplyConstraint();

private:
    Ref<QuarnEngine::TextMesh> m_rTextMesh;

    void Awake();
    void Start();
    void LateUpdate();
};
} // namespace vx
OXBIND_ENUM(vx::ETextCase)
