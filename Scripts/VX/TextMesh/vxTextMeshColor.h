// vx.vxTextMeshColor keeps its text mesh's text wrapped in a rich-text colour tag, so one text mesh
// is recoloured without touching its material. Runs in edit mode too: a change of the serialized
// fields shows on the next frame.
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxTextMeshColor : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTextMeshColor, QuarnEngine::MonoBehaviour)
    Ref<QuarnEngine::TextMesh> m_rTextMesh;

public:
    Ref<System::String> text = System::String::New("Hello World");
    QuarnEngine::Color color = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);

    QuarnEngine::Color get_Color() { return color; }
    // An equal colour (the engine's colour equality) rewrites nothing.
    void set_Color(QuarnEngine::Color value);
    void SetText(Ref<System::String> a_oText);
    // None before the first application.
    Ref<QuarnEngine::TextMesh> get_TextMesh() { return m_rTextMesh; }
    void ApplyColor();

private:
    QuarnEngine::Color m_fLastColor;
    Ref<System::String> m_oLastText;

    void Update();
};
} // namespace vx
