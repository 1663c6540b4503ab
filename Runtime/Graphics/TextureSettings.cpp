/*
 * Resets, clamps and sends a texture's sampling settings to the graphics device. Apply passes the
 * filter and wrap modes as stored but takes the anisotropy from EffectiveAniso, which bounds it by
 * two limits shared by the whole process. SetAnisoLimits changes those limits for later Apply
 * calls and re-sends nothing itself.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
}

void TextureSettings::Reset()
{
    m_FilterMode = kTexFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = kTexWrapRepeat;
}

void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int TextureSettings::EffectiveAniso() const
{
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    // With limits 4 and 8, a stored 2 gives 4 and a stored 16 gives 8.
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    if (m_Aniso > gUserMaxAniso)
        return gUserMaxAniso;
    return m_Aniso;
}

void TextureSettings::Apply(TextureID texture, TextureDimension dim, bool hasMipMap, int colorSpace, bool) const
{
    // A process without a device (tools, headless checks) keeps the settings; the upload applies them.
    if (!IsGfxDevice())
        return;
    GetGfxDevice().SetTextureParams(texture, dim, m_FilterMode, m_WrapMode, EffectiveAniso(), hasMipMap, colorSpace);
}

void TextureSettings::SetAnisoLimits(int minAniso, int maxAniso)
{
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    if (minAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maxAniso >= 17)
        ErrorString("gUserMaxAniso > 16");
}

void TextureSettings::GetAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = gUserMinAniso;
    maxAniso = gUserMaxAniso;
}
