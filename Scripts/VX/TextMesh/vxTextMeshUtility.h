// vx.vxTextMeshUtility: the rich-text colour tag of the text-mesh components and its lower-case
// hexadecimal colour ("#ff7f00ff").
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Color.h"

namespace vx
{
using Oxbind::Ref;

class vxTextMeshUtility : public System::Object
{
    OXBIND_CLASS(vxTextMeshUtility, System::Object)
public:
    // floor(component x 255) in hexadecimal, at least two digits and never clamped (1.5 gives "17e").
    static Ref<System::String> ConvertColorComponentToHexadecimal(float a_fColorComposanteToHexadecimal);
    // "#" and red, green, blue, alpha.
    static Ref<System::String> ConvertColorToHexadecimal(QuarnEngine::Color a_oColor);
    static Ref<System::String> ComputeHtmlColoredText(Ref<System::String> a_oText, QuarnEngine::Color a_oColor);
};
} // namespace vx
