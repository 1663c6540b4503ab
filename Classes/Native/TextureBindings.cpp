// QuarnEngine.Texture, Texture2D and RenderTexture: sizes, textures and render textures made by
// scripts, pixel access on readable textures, screen reads, PNG encoding and the active target.
#include <cmath>
#include <cstring>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Platform/Oxbind/Array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace
{
using Texture2DSelf = ReadOnlyScriptingObjectOfType<Texture2D>;
using RenderTextureSelf = ReadOnlyScriptingObjectOfType<RenderTexture>;

// Depth-buffer formats of set_depth: none, 16-bit, 24-bit.
enum
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

// Colour spaces a created texture stores.
enum
{
    kStoredLinear = 0,
    kStoredGamma = 1
};

// A texture for a script's constructor: made and given an id, then reset, initialised and awakened
// by the caller in the order its call fixes (CreateObjectFromCode awakens at once).
template<class T>
T* NewFromScript()
{
    void* memory = QUARN_MALLOC_ALIGNED(kMemBaseObject, sizeof(T), 16);
    T* texture = new (memory) T(kMemBaseObject, kObjectCreateLocked);
    Object::AllocateAndAssignInstanceID(texture);
    return texture;
}

// The pixel calls work on a texture that keeps its texels for scripts, else raise.
Texture2D& Readable(Texture2DSelf self)
{
    Texture2D& texture = self.GetReference();
    if (!texture.GetIsReadable())
        Scripting::RaiseMonoException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                                      "make the texture readable in the Texture Import Settings.",
                                      texture.GetName());
    return texture;
}

int32_t Texture_CUSTOM_Internal_GetWidth(ReadOnlyScriptingObjectOfType<Texture> mono)
{
    return mono.GetReference().GetDataWidth();
}

int32_t Texture_CUSTOM_Internal_GetHeight(ReadOnlyScriptingObjectOfType<Texture> mono)
{
    return mono.GetReference().GetDataHeight();
}

// The proxy is connected only to a texture that initialised; a refused one is destroyed again.
void Texture2D_CUSTOM_Internal_Create(ScriptingObjectOfType<Texture2D> mono, int width, int height, int format, unsigned char mipmap,
                                      unsigned char linear, intptr_t nativeTexture)
{
    Texture2D* texture = NewFromScript<Texture2D>();
    texture->Reset();
    if (!texture->InitTexture(width, height, static_cast<TextureFormat>(format), mipmap != 0 ? Texture2D::kMipmapMask : 0, 1,
                              nativeTexture))
    {
        DestroySingleObject(texture);
        Scripting::RaiseMonoException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear != 0 ? kStoredLinear : kStoredGamma);
    Scripting::ConnectScriptingWrapperToObject(mono.GetScriptingObject(), texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingObject* Texture2D_Get_Custom_PropWhiteTexture()
{
    return Scripting::ScriptingWrapperFor(builtintex::GetWhiteTexture());
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(Texture2DSelf self, int x, int y, const ColorRGBAf& color)
{
    Readable(self).SetPixel(0, x, y, color);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(Texture2DSelf self, float u, float v)
{
    return Readable(self).GetPixelBilinear(0, u, v);
}

// A null array counts as no colours; the texture checks the level and the count.
void Texture2D_CUSTOM_SetPixels(Texture2DSelf self, int x, int y, int blockWidth, int blockHeight, ScriptingObject* colors,
                                int mipLevel)
{
    Texture2D& texture = Readable(self);
    int count = 0;
    const ColorRGBAf* first = nullptr;
    if (colors != nullptr)
    {
        Oxbind::Ref<Oxbind::Array<QuarnEngine::Color>> array = Oxbind::Ref<Oxbind::Array<QuarnEngine::Color>>::FromObject(colors);
        count = array->get_Length();
        first = reinterpret_cast<const ColorRGBAf*>(array->Data());
    }
    texture.SetPixels(x, y, blockWidth, blockHeight, count, first, mipLevel, 0);
}

void Texture2D_CUSTOM_Apply(Texture2DSelf self, unsigned char updateMipmaps, unsigned char makeNoLongerReadable)
{
    Readable(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

namespace
{
// A read rectangle's float cut toward zero, held to +-2^24 (past every screen and texture) so that
// the conversion is defined and the reads' sums cannot overflow; NaN gives 0.
int ReadPixelsInt(float value)
{
    return TruncateToIntSaturated(value < -16777216.0f ? -16777216.0f : (value > 16777216.0f ? 16777216.0f : value));
}
} // namespace

// The rectangle's floats are cut toward zero; rows flip as the device's projection does.
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(Texture2DSelf self, const Rectf& source, int destX, int destY,
                                               unsigned char recalculateMipMaps)
{
    Texture2D& texture = Readable(self);
    if (!Texture2D::s_ScreenReadAllowed)
        Scripting::RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture without "
                                          "proper crossdomain.xml authorization");
    const bool flipped = GetGfxDevice().GetInvertProjectionMatrix();
    texture.ReadPixels(0, ReadPixelsInt(source.x), ReadPixelsInt(source.y), ReadPixelsInt(source.width),
                       ReadPixelsInt(source.height), destX, destY, flipped, recalculateMipMaps != 0);
}

ScriptingObject* Texture2D_CUSTOM_EncodeToPNG(Texture2DSelf self)
{
    Texture2D& texture = Readable(self);
    dynamic_array<unsigned char> buffer(kMemTempAlloc);
    if (!texture.EncodeToPNG(buffer))
        return nullptr;
    Oxbind::Ref<Oxbind::Array<uint8_t>> bytes = Oxbind::Array<uint8_t>::New(static_cast<int32_t>(buffer.size()));
    if (!buffer.empty())
        std::memcpy(bytes->Data(), buffer.data(), buffer.size());
    return bytes.GetObject();
}

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectOfType<RenderTexture> rt)
{
    RenderTexture* texture = NewFromScript<RenderTexture>();
    texture->SetFromScript(true);
    texture->Reset();
    Scripting::ConnectScriptingWrapperToObject(rt.GetScriptingObject(), texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t RenderTexture_CUSTOM_Internal_GetWidth(RenderTextureSelf mono)
{
    return mono.GetReference().GetDataWidth();
}

void RenderTexture_CUSTOM_Internal_SetWidth(RenderTextureSelf mono, int width)
{
    mono.GetReference().SetWidth(width);
}

int32_t RenderTexture_CUSTOM_Internal_GetHeight(RenderTextureSelf mono)
{
    return mono.GetReference().GetDataHeight();
}

void RenderTexture_CUSTOM_Internal_SetHeight(RenderTextureSelf mono, int height)
{
    mono.GetReference().SetHeight(height);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(RenderTextureSelf mono, unsigned char sRGB)
{
    mono.GetReference().SetSRGBReadWrite(sRGB != 0);
}

void RenderTexture_Set_Custom_PropDepth(RenderTextureSelf self, int bits)
{
    const int format = bits < 1 ? kDepthFormatNone : bits <= 16 ? kDepthFormat16 : kDepthFormat24;
    self.GetReference().SetDepthFormat(format);
}

void RenderTexture_Set_Custom_PropFormat(RenderTextureSelf self, int format)
{
    self.GetReference().SetColorFormat(static_cast<RenderTextureFormat>(format));
}

bool RenderTexture_CUSTOM_INTERNAL_CALL_Create(RenderTextureSelf self)
{
    return self.GetReference().Create();
}

bool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(RenderTextureSelf self)
{
    return self.GetReference().IsCreated();
}

// Null or destroyed: the back buffer. A texture without surfaces gets them first.
void RenderTexture_Set_Custom_PropActive(RenderTextureSelf texture)
{
    RenderTexture* target = texture.GetPtr();
    RenderTexture::SetActive(target, 0, kCubeFaceUnknown, 0);
    RenderTexture::FindAndSetSRGBWrite(target);
}
} // namespace

QUARN_ICALLS_TEXTURE(QUARN_DEFINE_ICALL_REGISTRAR)
