/*
 * Answers layout questions by arithmetic on one set of metrics, so expected results can be worked
 * out by hand. The style argument has no effect.
 */
#include "Tests/Support/FakeTextFont.h"

namespace QuarnTest
{
namespace
{
// Ids of their own, far from the engine's, so entries of two fake fonts never match.
int gNextFakeFontID = -2000000000;
} // namespace

// The counter steps before use: the first font gets -2000000002, the next -2000000004.
FakeTextFont::FakeTextFont(const FakeTextFontMetrics& metrics) : m_Metrics(metrics), m_InstanceID(gNextFakeFontID -= 2) {}

float FakeTextFont::Scale(int size) const
{
    // Size 32 on a dynamic font of size 16 gives 2, so an advance of 10 becomes 20. The last test
    // also keeps the division from meeting a zero.
    if (!m_Metrics.dynamic || size == 0 || m_Metrics.fontSize == 0)
        return 1.0F;
    return float(size) / float(m_Metrics.fontSize);
}

void FakeTextFont::GetCharacterRenderInfo(unsigned code, int size, int, Rectf& vertices, Rectf& uvs, bool& flipped)
{
    const float advance = code == m_Missing ? 0.0F : m_Metrics.advance * Scale(size);
    vertices = Rectf(0, 0, advance, -m_Metrics.ascent);
    uvs = Rectf(0, 0, 1, 1);
    flipped = false;
}

float FakeTextFont::GetCharacterWidth(unsigned code, int size, int)
{
    return code == m_Missing ? 0.0F : m_Metrics.advance * Scale(size);
}

float FakeTextFont::GetLineSpacing(int size) const
{
    return m_Metrics.lineSpacing * Scale(size);
}

float FakeTextFont::GetFontSizeFromSpacing(float spacing) const
{
    // The inverse of GetLineSpacing for a dynamic font: spacing 40 with font size 16 and line
    // spacing 20 gives 32.
    return spacing * float(m_Metrics.fontSize) / m_Metrics.lineSpacing;
}

bool FakeTextFont::GetKerning(unsigned first, unsigned second, float& kerning) const
{
    const auto found = m_Kerning.find({first, second});
    if (found == m_Kerning.end())
        return false;
    kerning = found->second;
    return true;
}

void FakeTextFont::CacheFontForText(const UTF16*, int, int, int, const TextFormatChange*, int)
{
    ++m_CacheCalls;
}
} // namespace QuarnTest
