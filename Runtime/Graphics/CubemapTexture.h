#pragma once

// Cube maps: six square faces stored as the six images of a 2D texture (+X, -X, +Y, -Y, +Z, -Z)
// and uploaded as one cube texture, never scaled, padded or decompressed.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
    REGISTER_DERIVED_CLASS(Cubemap, Texture2D)

    Cubemap(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    TextureDimension GetDimension() const override { return kTexDimCube; }
    void UploadTexture(bool reupload) override;
    // The image count argument is ignored: a cube has six.
    bool InitTexture(int width, int height, TextureFormat format, int flags = 0, int imageCount = 6,
                     intptr_t nativeTexture = 0) override;
    void RebuildMipMap() override;

    std::vector<PPtr<Texture2D> >& GetSourceTextures() { return m_SourceTextures; }

protected:
    ~Cubemap() override;

private:
    std::vector<PPtr<Texture2D> > m_SourceTextures;
};

void RegisterClass_Cubemap();
