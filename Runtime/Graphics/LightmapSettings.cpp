/*
 * Keeps the scene's lightmap list and a flat table of its graphics texture ids in step, so readers
 * of the table need not resolve object references. Loading and AppendLightmaps both change
 * m_Lightmaps and then call Rebuild, which replaces the whole table. Code that edits the list
 * through GetLightmapsInternal has to make that call itself. The manager is reached through the
 * two global getters.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(LightmapSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(LightmapSettings)

const char* const LightmapSettings::kLightmapsModeNames[kLightmapsModeCount] = {
    "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};

namespace
{
TextureID TextureIDOf(PPtr<Texture2D> reference)
{
    // The reference is resolved once into a plain pointer, so the null test and the call see the
    // same texture.
    Texture2D* texture = reference;
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_TextureIDs(nullptr)
    , m_TextureIDCount(0)
    , m_LightmapsMode(kDualLightmapsMode)
    , m_BakedColorSpace(0)
    , m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings()
{
    // The table is owned here and is null until the first Rebuild, which delete[] accepts.
    delete[] m_TextureIDs;
}

LightmapSettings& GetLightmapSettings()
{
    // Dereferences without a test, so the manager must exist; callers that can't be sure of it use
    // GetLightmapSettingsPtr.
    return *GetLightmapSettingsPtr();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerFromContext(kLightmapSettings));
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(LightmapSettings)

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have replaced the list, and the old table would still describe the previous one.
    Rebuild();
}

bool LightmapSettings::GetUseDualLightmapsInForward() const
{
    // The stored flag counts only in dual mode; GetUseDualLightmapsInForwardFlag returns it
    // whatever the mode.
    return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
}

void LightmapSettings::Rebuild()
{
    // Pointers handed out earlier by GetLightmapTextureIDs dangle from here on, so they must be
    // fetched again after a rebuild.
    delete[] m_TextureIDs;
    const size_t count = m_Lightmaps.size();
    // Also for an empty list, so that readers always find a table.
    m_TextureIDs = new TextureIDs[count];
    for (size_t i = 0; i < count; ++i)
    {
        const LightmapData& data = m_Lightmaps[i];
        m_TextureIDs[i].ids[0] = TextureIDOf(data.m_Lightmap);
        m_TextureIDs[i].ids[1] = TextureIDOf(data.m_IndirectLightmap);
        m_TextureIDs[i].ids[2] = TextureIDOf(data.m_ExtraLightmap);
    }
    m_TextureIDCount = int(count);
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int existing = int(m_Lightmaps.size());
    int incoming = int(lightmaps.size());
    if (existing + incoming > kMaxLightmaps)
    {
        // With 250 entries present and 10 incoming, 4 are still allowed. A loaded list isn't
        // capped, so it may already be past the limit; the result is then 0, not negative.
        const int allowed = existing < kMaxLightmaps ? kMaxLightmaps - existing : 0;
        DebugStringToFile(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
                                 "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                                 incoming, int(kMaxLightmaps), allowed)
                              .c_str(),
                          0, "", 128, kError);
        incoming = allowed;
    }
    if (incoming == 0)
        return;
    // The source must not be m_Lightmaps itself, since a vector can't insert a range of its own
    // elements.
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + incoming);
    Rebuild();
}
