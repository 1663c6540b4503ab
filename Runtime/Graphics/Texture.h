#pragma once

// The base of every texture: the device id, sampling settings, usage mode and colour space, texel
// size and UV scale, the material slots that show the texture, and the process-wide sampling
// policy (anisotropy limits, master texture limit) with the bulk reloads.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Utilities/dynamic_array.h"

class ImageReference;
class GfxDevice;
namespace Lumaform
{
class TexEnv;
}

typedef int TextureUsageMode;
typedef int TextureColorSpace;

enum
{
    // 2D textures upload only their edge-padded copy.
    kTexUsagePaddedOnly = 6
};

class Texture : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)

    Texture(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    TextureID GetTextureID() const { return m_TexID; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }

    // The operations every texture class gives; the defaults describe a texture without texels.
    virtual TextureDimension GetDimension() const { return kTexDimNone; }
    virtual bool ExtractImage(ImageReference*, int) const { return false; }
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const { return 0; }
    virtual int GetDataHeight() const { return 0; }
    virtual bool IsNPOTAllowed() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return false; }
    virtual int CountMipmaps() const { return 1; }
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool) {}
    virtual void UploadToGfxDevice() {}

    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& GetSettings() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetMipMapBias(float bias);
    void SetAnisoLevel(int level);
    void SetUsageMode(TextureUsageMode mode);
    TextureUsageMode GetUsageMode() const { return m_UsageMode; }
    void SetStoredColorSpace(TextureColorSpace space);
    void SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace space) { m_ColorSpace = space; }
    TextureColorSpace GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space while the active one is linear, else gamma (0).
    int GetActiveTextureColorSpace() const;

    // Defined in TextureUsers.h: texture environments (the shader run time) register themselves
    // without linking the texture module.
    inline void AddTexEnvUser(Lumaform::TexEnv* env);
    inline void RemoveTexEnvUser(Lumaform::TexEnv* env, int index);
    void ClearTexEnvUsers();
    int GetTexEnvUserCount() const { return int(m_TexEnvUsers.size()); }
    Lumaform::TexEnv* GetTexEnvUser(int index) const { return m_TexEnvUsers[index]; }
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();

    // The process-wide sampling policy: the anisotropic filtering mode (0 off, 1 per texture,
    // 2 forced) and the master texture limit (top mip levels skipped at upload; with reload set, a
    // changed limit uploads every texture again).
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);
    // Sprites address texels through the reloaded sizes: their reload runs after every texture's.
    static void SetSpriteReload(void (*reload)());
    // Procedural materials (a module above this one) join both reloads through this.
    static void SetProceduralReloadFunction(void (*reload)(bool unload, bool load));
    // Back to the start-up policy (tests and engine clean-up).
    static void ResetSamplingPolicy();

    typedef std::map<uint32_t, Texture*> TextureIDMap;
    static TextureIDMap s_TextureIDMap;
    // Keeps an existing entry for the id.
    static void RecordUploadedTexture(TextureID id, Texture* texture);
    static Texture* FindTextureByID(TextureID id);

    // Registers ReloadAll with the device's resource reload.
    static void InitializeClass();
    static void CleanupClass() {}

protected:
    ~Texture() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    // The real device, or null in programs that run without one.
    static GfxDevice* RealDevice();
    // Where texture data and deletions go: the current device, so that a client hands them to the
    // thread that owns the real one. Ids come from the real device.
    static GfxDevice* CurrentDevice();

    TextureSettings m_TextureSettings;
    TextureID m_TexID;
    TextureUsageMode m_UsageMode = 0;
    TextureColorSpace m_ColorSpace = 0;
    float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;
    dynamic_array<Lumaform::TexEnv*> m_TexEnvUsers;
};

void RegisterClass_Texture();
