// Binding texture objects; apart so that programs which never bind one need no texture code.
#include "External/lumaform/Library/PropertySheet.h"

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Lumaform
{
// The shared first step of SetTexture and SetTextureWithPlacement. It does not recompute the scale
// and offset vector, so both callers finish with RefreshScaleOffset.
PropertySheet::TextureProperty& PropertySheet::BindTexture(const FastPropertyName& name, Texture* texture)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& env = *property.texEnv;
    if (!texture)
    {
        // Unbinding restores the initial texel size and returns before the dimension check, so it
        // cannot report a mismatch.
        env.SetTextureInfo(TextureID(), kTexDimNone, nullptr, property.scaleOffsetValue);
        SetTexelSize(property, 1.0F, 1.0F, 1.0F, 1.0F);
        return property;
    }
    const TextureDimension dim = texture->GetDimension();
    env.SetTextureInfo(texture->GetTextureID(), dim, texture, property.scaleOffsetValue);
    SetTexelSize(property, texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                 float(texture->GetGLHeight()));
    // A mismatch is only reported; the texture stays bound. A cubemap given to a property declared
    // 2D logs the error, while kTexDimAny accepts every dimension.
    const TextureDimension declared = env.GetDeclaredDim();
    if (declared != kTexDimAny && declared != dim)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           GetTextureDimensionName(dim), GetTextureDimensionName(declared), name.GetName()));
    return property;
}

// Sets up an environment without a sheet's scale and offset vector. The texel size goes to either
// target, both or none: null and -1 mean no target. Without a texture both targets keep their old
// values.
void TexEnv::InitFromTexture(Texture* texture, Vector4f* texelSize, int builtinVector)
{
    if (!texture)
    {
        SetTextureInfo(TextureID(), kTexDimNone, nullptr, nullptr);
        return;
    }
    SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const Vector4f size(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                        float(texture->GetGLHeight()));
    if (texelSize)
        *texelSize = size;
    // A built-in slot's "<name>_TexelSize" vector.
    if (builtinVector != -1)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(builtinVector, size);
}

// A null texture unbinds. The returned environment still belongs to the sheet.
TexEnv* PropertySheet::SetTexture(const FastPropertyName& name, Texture* texture)
{
    TextureProperty& property = BindTexture(name, texture);
    RefreshScaleOffset(property);
    return property.texEnv;
}

void PropertySheet::SetTextureWithPlacement(const FastPropertyName& name, Texture* texture, const Vector2f& scale,
                                            const Vector2f& offset)
{
    // Offset and scale go straight to the environment, and the one refresh afterwards writes the
    // vector from the final values.
    TextureProperty& property = BindTexture(name, texture);
    property.texEnv->SetTextureOffset(offset.x, offset.y);
    property.texEnv->SetTextureScale(scale.x, scale.y);
    RefreshScaleOffset(property);
}
} // namespace Lumaform
