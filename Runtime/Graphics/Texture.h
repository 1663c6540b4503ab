#pragma once

// Textures. Part of textures and images; declared here with the operations the object model calls.
// Programs that use them link its implementation.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ImageReference;

class Texture : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)

    Texture(MemLabelId label, ObjectCreationMode mode);

    TextureID GetTextureID() const;
    // 1/width and 1/height, and the size the device holds (implemented with the texture base, issue 40).
    float GetTexelSizeX() const;
    float GetTexelSizeY() const;
    int GetGLWidth() const;
    int GetGLHeight() const;

    virtual TextureDimension GetDimension() const;
    virtual bool ExtractImage(ImageReference* image, int imageIndex) const;
    virtual int GetDataWidth() const;
    virtual int GetDataHeight() const;
    virtual bool HasMipMap() const;
    virtual int CountMipmaps() const;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll);
    virtual void UploadToGfxDevice();

    // The process-wide sampling policy (implemented with the texture base, issue 40): the
    // anisotropic filtering mode (0 off, 1 per texture, 2 forced) and the master texture limit (top
    // mip levels skipped at upload; with reload set, a changed limit uploads every texture again).
    static void SetAnisoLimit(int mode);
    static void SetMasterTextureLimit(int limit, bool reloadTextures);

protected:
    ~Texture() override;
};

void RegisterClass_Texture();
