/*
 * Builds a coloured rich-text string in three stateless steps: one component to digits, four
 * components to a colour, and the tag around the text. The text goes in unescaped, so markup
 * inside it stays markup.
 */
#include "Scripts/VX/TextMesh/vxTextMeshUtility.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind::Literals;
using System::String;

namespace vx
{
Ref<String> vxTextMeshUtility::ConvertColorComponentToHexadecimal(float a_fColorComposanteToHexadecimal)
{
    // Rounds down: 0.5 gives 127.5, then 127, shown as "7f".
    const double floored = std::floor(static_cast<double>(a_fColorComposanteToHexadecimal * 255.0F));
    // A NaN or a value past the 32-bit range converts as the run time's does: to the lowest integer.
    const bool fits = floored >= double(std::numeric_limits<int32_t>::min()) && floored <= double(std::numeric_limits<int32_t>::max());
    // The range is tested on the double because casting an unrepresentable value to an integer is
    // undefined in C++. Comparisons with NaN are false, so it fails the test too.
    const int32_t n = fits ? static_cast<int32_t>(floored) : std::numeric_limits<int32_t>::min();
    // A negative number shows its two's complement, eight digits.
    char digits[16];
    // The %x format takes an unsigned value, so -1 prints as "ffffffff"; eight digits and the
    // terminator fit the buffer.
    std::snprintf(digits, sizeof digits, "%x", static_cast<uint32_t>(n));
    Ref<String> hex = String::New(digits);
    if (hex->get_Length() == 0)
        return "00"_s;
    // A value of 5 must become "05", or the digits after it would shift into the wrong component.
    if (hex->get_Length() == 1)
        return String::Concat("0"_s, hex);
    return hex;
}

Ref<String> vxTextMeshUtility::ConvertColorToHexadecimal(QuarnEngine::Color a_oColor)
{
    Ref<String> red = String::Concat("#"_s, ConvertColorComponentToHexadecimal(a_oColor.r));
    // Opaque white gives "#ffffffff". A component such as 1.5 adds a third digit and makes the
    // result longer.
    return String::Concat(red, ConvertColorComponentToHexadecimal(a_oColor.g),
                          String::Concat(ConvertColorComponentToHexadecimal(a_oColor.b), ConvertColorComponentToHexadecimal(a_oColor.a)));
}

Ref<String> vxTextMeshUtility::ComputeHtmlColoredText(Ref<String> a_oText, QuarnEngine::Color a_oColor)
{
    return String::Concat(String::Concat("<color="_s, ConvertColorToHexadecimal(a_oColor), ">"_s), a_oText, "</color>"_s);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxTextMeshUtility)
void vx::vxTextMeshUtility::Bind(Oxbind::ClassBuilder<vxTextMeshUtility>& c)
{
    c.Method("ConvertColorComponentToHexadecimal", &vxTextMeshUtility::ConvertColorComponentToHexadecimal);
    c.Method("ConvertColorToHexadecimal", &vxTextMeshUtility::ConvertColorToHexadecimal);
    c.Method("ComputeHtmlColoredText", &vxTextMeshUtility::ComputeHtmlColoredText);
}
