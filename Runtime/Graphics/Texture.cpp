#include "Runtime/Graphics/Texture.h"

#include <vector>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(Texture)

namespace
{
const int kClassIDProceduralTexture = 186;

int gAnisoMode = 1;
const int kForcedMinAniso = 9;
const int kMaxAniso = 16;
int gMasterTextureLimit = 0;
void (*gSpriteReload)() = nullptr;

void (*gProceduralReload)(bool unload, bool load) = nullptr;

bool IsProceduralTexture(const Object& object)
{
    return object.GetClassID() == kClassIDProceduralTexture;
}

void CollectTextures(std::vector<int>& ids, bool sorted)
{
    Object::FindAllDerivedObjects(ClassID_Texture, &ids, sorted);
}
}

Texture::TextureIDMap Texture::s_TextureIDMap;

GfxDevice* Texture::RealDevice()
{
    return IsGfxDevice() ? &GetUncheckedRealGfxDevice() : nullptr;
}

GfxDevice* Texture::CurrentDevice()
{
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TextureSettings.Reset();
    if (GfxDevice* device = RealDevice())
        m_TexID = device->CreateTextureID();
}

Texture::~Texture()
{
    Texture::MainThreadCleanup();
}

void Texture::MainThreadCleanup()
{
    s_TextureIDMap.erase(m_TexID.m_ID);
    if (m_TexID.m_ID != 0)
        if (GfxDevice* device = RealDevice())
            device->FreeTextureID(m_TexID);
    m_TexID = TextureID();
    ClearTexEnvUsers();
}

void Texture::CheckConsistency()
{
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), false);
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetUsageMode(TextureUsageMode mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

// ---- Material slots ----------------------------------------------------------------------------

void Texture::ClearTexEnvUsers()
{
    for (Lumaform::TexEnv* env : m_TexEnvUsers)
        env->SetTextureUser(nullptr, 0);
    m_TexEnvUsers.clear();
}

void Texture::NotifyMipBiasChanged()
{
    for (Lumaform::TexEnv* env : m_TexEnvUsers)
        env->TextureMipBiasChanged(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (Lumaform::TexEnv* env : m_TexEnvUsers)
        env->TextureUVScaleChanged(m_UVScaleX, m_UVScaleY);
}

// ---- Id map --------------------------------------------------------------------------------------

void Texture::RecordUploadedTexture(TextureID id, Texture* texture)
{
    s_TextureIDMap.emplace(id.m_ID, texture);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    TextureIDMap::const_iterator i = s_TextureIDMap.find(id.m_ID);
    return i != s_TextureIDMap.end() ? i->second : nullptr;
}

// ---- Process-wide sampling policy --------------------------------------------------------------

void Texture::SetAnisoLimit(int mode)
{
    if (mode == gAnisoMode)
        return;
    gAnisoMode = mode;
    if (mode == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        TextureSettings::SetAnisoLimits(kForcedMinAniso, kMaxAniso);
    else
        TextureSettings::SetAnisoLimits(1, kMaxAniso);

    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID_Texture, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisoLimit()
{
    return gAnisoMode;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == gMasterTextureLimit)
        return;
    gMasterTextureLimit = limit;
    if (!reloadTextures)
        return;
    std::vector<int> ids;
    CollectTextures(ids, false);
    for (int id : ids)
    {
        Texture* texture = static_cast<Texture*>(Object::IDToPointerNoThreadCheck(id));
        if (texture == nullptr || IsProceduralTexture(*texture))
            continue;
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    if (gProceduralReload)
        gProceduralReload(true, true);
    if (gSpriteReload != nullptr)
        gSpriteReload();
}

void Texture::SetSpriteReload(void (*reload)())
{
    gSpriteReload = reload;
}

int Texture::GetMasterTextureLimit()
{
    return gMasterTextureLimit;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    std::vector<int> ids;
    CollectTextures(ids, true);
    for (int id : ids)
    {
        Texture* texture = static_cast<Texture*>(Object::IDToPointerNoThreadCheck(id));
        if (texture == nullptr || IsProceduralTexture(*texture))
            continue;
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            texture->ClearTexEnvUsers();
        }
        if (load)
            texture->UploadToGfxDevice();
    }
    if (gProceduralReload)
        gProceduralReload(unload, load);
    if (gSpriteReload != nullptr)
        gSpriteReload();
}

void Texture::SetProceduralReloadFunction(void (*reload)(bool unload, bool load))
{
    gProceduralReload = reload;
}

void Texture::ResetSamplingPolicy()
{
    gAnisoMode = 1;
    gMasterTextureLimit = 0;
    TextureSettings::SetAnisoLimits(1, kMaxAniso);
}

void Texture::InitializeClass()
{
    GfxReloadServices services = GetGfxReloadServices();
    services.reloadAllTextures = &Texture::ReloadAll;
    SetGfxReloadServices(services);
}
