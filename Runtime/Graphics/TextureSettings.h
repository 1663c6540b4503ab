#pragma once

// The sampling settings every texture stores ("GLTextureSettings") and the process-wide
// anisotropy bounds they are applied within.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureWrapMode.h"

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2
};

struct TextureSettings
{
    int m_FilterMode;
    int m_Aniso;
    float m_MipBias;
    int m_WrapMode;

    TextureSettings() { Reset(); }
    void Reset();
    // Loaded filter and wrap values outside their enumerations are clamped into them.
    void CheckConsistency();
    // One SetTextureParams call on the current device; the anisotropy sent is 1 for point
    // filtering or anisotropy 0, else m_Aniso within the process-wide bounds.
    void Apply(TextureID texture, TextureDimension dim, bool hasMipMap, int colorSpace, bool nonPowerOfTwo) const;
    int EffectiveAniso() const;

    static void SetAnisoLimits(int minAniso, int maxAniso);
    static void GetAnisoLimits(int& minAniso, int& maxAniso);

    static const char* GetTypeString() { return "GLTextureSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
