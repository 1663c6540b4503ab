/*
 * Implements the script-facing texture classes as thin forwarders to engine calls in ICalls, and
 * registers them with the script runtime. Public members either call ICalls directly or pass
 * through a static helper, which takes the object as a Ref and unwraps it with Raw. Small structs
 * such as Color and Rect travel by address, so their public methods take a copy and a second
 * INTERNAL_CALL helper passes its pointer on. Base texture dimensions can be read but not set;
 * RenderTexture replaces both accessors and makes them writable. The Bind functions at the end
 * publish the members under string names, which must stay in step with the definitions above them.
 */
#include "Scripts/QuarnEngine/Texture.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Renderer.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::ColorSpace;
using QuarnEngine::QualitySettings;
using QuarnEngine::Rect;
using QuarnEngine::RenderBuffer;
using QuarnEngine::RenderTexture;
using QuarnEngine::RenderTextureFormat;
using QuarnEngine::Texture;
using QuarnEngine::Texture2D;
using QuarnEngine::TextureFormat;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Unwraps a Ref into the plain pointer the engine calls take. The static_cast performs no runtime
// type check, so it relies on the Ref's declared type being right. The result is a bare pointer
// that carries no ownership.
template<class T>
T* Raw(const Ref<T>& object)
{
    return static_cast<T*>(object.GetObject());
}

// Shared body for the setters the base class does not support. Marked noreturn because it always
// leaves by throwing a System::Exception, so callers need no code after it.
[[noreturn]] void NotImplemented()
{
    Oxbind::ThrowNew<System::Exception>(System::String::New("not implemented"));
}

// Size of one dimension at a mip level: halved per level and never below 1. A size of 256 at level
// 3 gives 256 >> 3 = 32, while 4 at level 5 shifts to 0 and is raised to 1.
int32_t MipSize(int32_t size, int32_t miplevel)
{
    // The mask keeps the shift count within 0 to 31, since C++ leaves a shift by 32 or more, or by
    // a negative count, undefined. The count therefore wraps: level 32 behaves like level 0 and
    // yields the full size.
    const int32_t shifted = size >> (miplevel & 31);
    return shifted < 1 ? 1 : shifted;
}
} // namespace

int32_t Texture::get_width()
{
    return Internal_GetWidth(this);
}

// Throws whatever the value is. The property is registered as virtual, and RenderTexture supplies
// the setter that works.
void Texture::set_width(int32_t)
{
    NotImplemented();
}

int32_t Texture::get_height()
{
    return Internal_GetHeight(this);
}

void Texture::set_height(int32_t)
{
    NotImplemented();
}

int32_t Texture::Internal_GetWidth(Ref<Texture> mono)
{
    return ICalls::Texture_Internal_GetWidth(Raw(mono));
}

int32_t Texture::Internal_GetHeight(Ref<Texture> mono)
{
    return ICalls::Texture_Internal_GetHeight(Raw(mono));
}

// Short form of the constructor: ARGB32 with a mip chain. Like the longer one it passes linear as
// false and no existing native texture.
Texture2D::Texture2D(int32_t width, int32_t height)
{
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, nullptr);
}

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}

// Common end point of both constructors. The native handle crosses into the engine as an integer
// of pointer size, so a null pointer is passed for a texture that wraps nothing existing.
void Texture2D::Internal_Create(Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
                                void* nativeTex)
{
    ICalls::Texture2D_Internal_Create(Raw(mono), width, height, format, mipmap, linear, reinterpret_cast<intptr_t>(nativeTex));
}

// The engine returns an untyped pointer, so it is cast to System::Object first and then turned
// into a typed Ref.
Ref<Texture2D> Texture2D::get_whiteTexture()
{
    return Ref<Texture2D>::FromObject(static_cast<System::Object*>(ICalls::Texture2D_get_whiteTexture()));
}

// The colour arrives by value, which gives the helper a local copy to bind its reference to. The
// caller's colour cannot be changed through it.
void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    INTERNAL_CALL_SetPixel(this, x, y, color);
}

void Texture2D::INTERNAL_CALL_SetPixel(Ref<Texture2D> self, int32_t x, int32_t y, Color& color)
{
    // The address refers to the copy held by SetPixel, so it is valid only until this call
    // returns.
    ICalls::Texture2D_INTERNAL_CALL_SetPixel(Raw(self), x, y, &color);
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    return ICalls::Texture2D_GetPixelBilinear(this, u, v);
}

void Texture2D::SetPixels(Ref<Array<Color>> colors)
{
    SetPixels(colors, 0);
}

// Writes a whole mip level by working out its dimensions and handing over to the block overload at
// origin 0, 0. For a 256 by 64 texture, level 3 gives a 32 by 8 block, and level 7 gives 2 by 1,
// because 64 >> 7 is 0 and is raised to 1.
void Texture2D::SetPixels(Ref<Array<Color>> colors, int32_t miplevel)
{
    const int32_t width = MipSize(get_width(), miplevel);
    const int32_t height = MipSize(get_height(), miplevel);
    SetPixels(0, 0, width, height, colors, miplevel);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Array<Color>> colors, int32_t miplevel)
{
    // The typed colour array is passed as the general System::Array, so the element type is no
    // longer visible in the engine call's argument. Block position, size and level go through
    // unchanged.
    ICalls::Texture2D_SetPixels(this, x, y, blockWidth, blockHeight, static_cast<System::Array*>(colors.GetObject()), miplevel);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    ICalls::Texture2D_Apply(this, updateMipmaps, makeNoLongerReadable);
}

// Defaults for the two-argument overload: mipmaps are updated and the texture stays readable.
void Texture2D::Apply()
{
    Apply(true, false);
}

// Takes the rectangle by value for the same reason as SetPixel: the helper needs an addressable
// copy that lives through the engine call.
void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    INTERNAL_CALL_ReadPixels(this, source, destX, destY, recalculateMipMaps);
}

void Texture2D::INTERNAL_CALL_ReadPixels(Ref<Texture2D> self, Rect& source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    ICalls::Texture2D_INTERNAL_CALL_ReadPixels(Raw(self), &source, destX, destY, recalculateMipMaps);
}

// Default form, which asks for the mipmaps to be recalculated.
void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    ReadPixels(source, destX, destY, true);
}

Ref<Array<uint8_t>> Texture2D::EncodeToPNG()
{
    return Ref<Array<uint8_t>>::FromObject(ICalls::Texture2D_EncodeToPNG(this));
}

// Creates the engine object first, because the setters after it all act on that object through
// this. Size, depth and format are then applied one by one. Create is not called here, so callers
// invoke it separately if they need it.
RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
{
    Internal_CreateRenderTexture(this);
    // Resolves to RenderTexture's own setter, even during construction; the Texture version would
    // throw.
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_format(format);
    // sRGB conversion on read and write is switched on only when the active colour space is
    // Linear; for any other value the flag is false.
    Internal_SetSRGBReadWrite(this, QualitySettings::get_activeColorSpace() == ColorSpace::Linear);
}

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth) : RenderTexture(width, height, depth, RenderTextureFormat::Default)
{
}

int32_t RenderTexture::get_width()
{
    // Finds the static helper declared in RenderTexture, which hides the one of the same name in
    // Texture, so the size comes from the render texture's own engine call.
    return Internal_GetWidth(this);
}

void RenderTexture::set_width(int32_t value)
{
    Internal_SetWidth(this, value);
}

int32_t RenderTexture::get_height()
{
    return Internal_GetHeight(this);
}

void RenderTexture::set_height(int32_t value)
{
    Internal_SetHeight(this, value);
}

void RenderTexture::set_depth(int32_t value)
{
    ICalls::RenderTexture_set_depth(this, value);
}

void RenderTexture::set_format(RenderTextureFormat value)
{
    ICalls::RenderTexture_set_format(this, value);
}

bool RenderTexture::Create()
{
    return INTERNAL_CALL_Create(this);
}

bool RenderTexture::IsCreated()
{
    return INTERNAL_CALL_IsCreated(this);
}

void RenderTexture::set_active(Ref<RenderTexture> value)
{
    ICalls::RenderTexture_set_active(Raw(value));
}

void RenderTexture::Internal_CreateRenderTexture(Ref<RenderTexture> rt)
{
    ICalls::RenderTexture_Internal_CreateRenderTexture(Raw(rt));
}

int32_t RenderTexture::Internal_GetWidth(Ref<RenderTexture> mono)
{
    return ICalls::RenderTexture_Internal_GetWidth(Raw(mono));
}

void RenderTexture::Internal_SetWidth(Ref<RenderTexture> mono, int32_t width)
{
    ICalls::RenderTexture_Internal_SetWidth(Raw(mono), width);
}

int32_t RenderTexture::Internal_GetHeight(Ref<RenderTexture> mono)
{
    return ICalls::RenderTexture_Internal_GetHeight(Raw(mono));
}

// The second parameter is called width but carries the height that set_height passes in.
void RenderTexture::Internal_SetHeight(Ref<RenderTexture> mono, int32_t width)
{
    ICalls::RenderTexture_Internal_SetHeight(Raw(mono), width);
}

void RenderTexture::Internal_SetSRGBReadWrite(Ref<RenderTexture> mono, bool sRGB)
{
    ICalls::RenderTexture_Internal_SetSRGBReadWrite(Raw(mono), sRGB);
}

bool RenderTexture::INTERNAL_CALL_Create(Ref<RenderTexture> self)
{
    return ICalls::RenderTexture_INTERNAL_CALL_Create(Raw(self));
}

bool RenderTexture::INTERNAL_CALL_IsCreated(Ref<RenderTexture> self)
{
    return ICalls::RenderTexture_INTERNAL_CALL_IsCreated(Raw(self));
}

OXBIND_DEFINE_ENUM(QuarnEngine, TextureFormat)
{
// Builds the registered name from the enumerator itself, so the script name and the C++ value
// cannot drift apart. An enumerator missing from the list below is not registered by this
// function.
#define QUARN_TEXTURE_FORMAT(Name) c.Value(#Name, TextureFormat::Name);
    QUARN_TEXTURE_FORMAT(Alpha8) QUARN_TEXTURE_FORMAT(ARGB4444) QUARN_TEXTURE_FORMAT(RGB24) QUARN_TEXTURE_FORMAT(RGBA32)
    QUARN_TEXTURE_FORMAT(ARGB32) QUARN_TEXTURE_FORMAT(RGB565) QUARN_TEXTURE_FORMAT(DXT1) QUARN_TEXTURE_FORMAT(DXT5)
    QUARN_TEXTURE_FORMAT(RGBA4444) QUARN_TEXTURE_FORMAT(BGRA32) QUARN_TEXTURE_FORMAT(PVRTC_RGB2) QUARN_TEXTURE_FORMAT(PVRTC_RGBA2)
    QUARN_TEXTURE_FORMAT(PVRTC_RGB4) QUARN_TEXTURE_FORMAT(PVRTC_RGBA4) QUARN_TEXTURE_FORMAT(ETC_RGB4) QUARN_TEXTURE_FORMAT(ATC_RGB4)
    QUARN_TEXTURE_FORMAT(ATC_RGBA8) QUARN_TEXTURE_FORMAT(ATF_RGB_DXT1) QUARN_TEXTURE_FORMAT(ATF_RGBA_JPG)
    QUARN_TEXTURE_FORMAT(ATF_RGB_JPG) QUARN_TEXTURE_FORMAT(EAC_R) QUARN_TEXTURE_FORMAT(EAC_R_SIGNED) QUARN_TEXTURE_FORMAT(EAC_RG)
    QUARN_TEXTURE_FORMAT(EAC_RG_SIGNED) QUARN_TEXTURE_FORMAT(ETC2_RGB) QUARN_TEXTURE_FORMAT(ETC2_RGBA1)
    QUARN_TEXTURE_FORMAT(ETC2_RGBA8) QUARN_TEXTURE_FORMAT(ASTC_RGB_4x4) QUARN_TEXTURE_FORMAT(ASTC_RGB_5x5)
    QUARN_TEXTURE_FORMAT(ASTC_RGB_6x6) QUARN_TEXTURE_FORMAT(ASTC_RGB_8x8) QUARN_TEXTURE_FORMAT(ASTC_RGB_10x10)
    QUARN_TEXTURE_FORMAT(ASTC_RGB_12x12) QUARN_TEXTURE_FORMAT(ASTC_RGBA_4x4) QUARN_TEXTURE_FORMAT(ASTC_RGBA_5x5)
    QUARN_TEXTURE_FORMAT(ASTC_RGBA_6x6) QUARN_TEXTURE_FORMAT(ASTC_RGBA_8x8) QUARN_TEXTURE_FORMAT(ASTC_RGBA_10x10)
    QUARN_TEXTURE_FORMAT(ASTC_RGBA_12x12) QUARN_TEXTURE_FORMAT(PVRTC_2BPP_RGB) QUARN_TEXTURE_FORMAT(PVRTC_2BPP_RGBA)
    QUARN_TEXTURE_FORMAT(PVRTC_4BPP_RGB) QUARN_TEXTURE_FORMAT(PVRTC_4BPP_RGBA)
#undef QUARN_TEXTURE_FORMAT
}

OXBIND_DEFINE_ENUM(QuarnEngine, RenderTextureFormat)
{
#define QUARN_RENDER_TEXTURE_FORMAT(Name) c.Value(#Name, RenderTextureFormat::Name);
    QUARN_RENDER_TEXTURE_FORMAT(ARGB32) QUARN_RENDER_TEXTURE_FORMAT(Depth) QUARN_RENDER_TEXTURE_FORMAT(ARGBHalf)
    QUARN_RENDER_TEXTURE_FORMAT(RGB565) QUARN_RENDER_TEXTURE_FORMAT(ARGB4444) QUARN_RENDER_TEXTURE_FORMAT(ARGB1555)
    QUARN_RENDER_TEXTURE_FORMAT(Default) QUARN_RENDER_TEXTURE_FORMAT(DefaultHDR) QUARN_RENDER_TEXTURE_FORMAT(ARGBFloat)
    QUARN_RENDER_TEXTURE_FORMAT(RGFloat) QUARN_RENDER_TEXTURE_FORMAT(RGHalf) QUARN_RENDER_TEXTURE_FORMAT(RFloat)
    QUARN_RENDER_TEXTURE_FORMAT(RHalf) QUARN_RENDER_TEXTURE_FORMAT(R8) QUARN_RENDER_TEXTURE_FORMAT(ARGBInt)
    QUARN_RENDER_TEXTURE_FORMAT(RGInt) QUARN_RENDER_TEXTURE_FORMAT(RInt)
#undef QUARN_RENDER_TEXTURE_FORMAT
}

// Both fields are registered with internal access, by member pointer, so renaming either one means
// updating its string as well.
OXBIND_DEFINE_STRUCT(QuarnEngine, RenderBuffer)
void RenderBuffer::Bind(ClassBuilder<RenderBuffer>& c)
{
    c.Field("m_RenderTextureInstanceID", &RenderBuffer::m_RenderTextureInstanceID, Access::Internal);
    c.Field("m_BufferPtr", &RenderBuffer::m_BufferPtr, Access::Internal);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Texture)
void Texture::Bind(ClassBuilder<Texture>& c)
{
    // Registered as virtual so that RenderTexture can replace the accessors through
    // OverrideProperty under the same name.
    c.VirtualProperty("width", &Texture::get_width, &Texture::set_width);
    c.VirtualProperty("height", &Texture::get_height, &Texture::set_height);
    // In these Bind functions the WrapperlessIcall attribute marks the members whose bodies call
    // ICalls directly. Members that go through another method, such as the width property, are
    // registered without it.
    c.Method("Internal_GetWidth", &Texture::Internal_GetWidth, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetHeight", &Texture::Internal_GetHeight, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Texture2D)
void Texture2D::Bind(ClassBuilder<Texture2D>& c)
{
    c.Constructor<int32_t, int32_t>();
    c.Constructor<int32_t, int32_t, TextureFormat, bool>();
    c.Method("Internal_Create", &Texture2D::Internal_Create, Access::Private).Attribute<WrapperlessIcall>();
    c.Property("whiteTexture", &Texture2D::get_whiteTexture).AccessorAttribute<WrapperlessIcall>();
    c.Method("SetPixel", &Texture2D::SetPixel);
    c.Method("GetPixelBilinear", &Texture2D::GetPixelBilinear).Attribute<WrapperlessIcall>();
    // Overload names the exact signature, since the address of an overloaded method is ambiguous
    // on its own. The three SetPixels registrations share one script name and differ only in
    // parameters.
    c.Method("SetPixels", Overload<void(Ref<Array<Color>>), Texture2D>(&Texture2D::SetPixels));
    c.Method("SetPixels", Overload<void(Ref<Array<Color>>, int32_t), Texture2D>(&Texture2D::SetPixels));
    c.Method("SetPixels", Overload<void(int32_t, int32_t, int32_t, int32_t, Ref<Array<Color>>, int32_t), Texture2D>(&Texture2D::SetPixels))
        .Attribute<WrapperlessIcall>();
    c.Method("Apply", Overload<void(bool, bool), Texture2D>(&Texture2D::Apply)).Attribute<WrapperlessIcall>();
    c.Method("Apply", Overload<void(), Texture2D>(&Texture2D::Apply));
    c.Method("ReadPixels", Overload<void(Rect, int32_t, int32_t, bool), Texture2D>(&Texture2D::ReadPixels));
    c.Method("ReadPixels", Overload<void(Rect, int32_t, int32_t), Texture2D>(&Texture2D::ReadPixels));
    c.Method("EncodeToPNG", &Texture2D::EncodeToPNG).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_SetPixel", &Texture2D::INTERNAL_CALL_SetPixel, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_ReadPixels", &Texture2D::INTERNAL_CALL_ReadPixels, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, RenderTexture)
void RenderTexture::Bind(ClassBuilder<RenderTexture>& c)
{
    c.Constructor<int32_t, int32_t, int32_t, RenderTextureFormat>();
    c.Constructor<int32_t, int32_t, int32_t>();
    // Must use the same property names as the virtual registrations in Texture, as these replace
    // them.
    c.OverrideProperty("width", &RenderTexture::get_width, &RenderTexture::set_width);
    c.OverrideProperty("height", &RenderTexture::get_height, &RenderTexture::set_height);
    c.Method("set_depth", &RenderTexture::set_depth).Attribute<WrapperlessIcall>();
    c.Method("set_format", &RenderTexture::set_format).Attribute<WrapperlessIcall>();
    // Create and IsCreated carry no attribute because they go through the private INTERNAL_CALL
    // helpers, which are registered with it at the end of this function.
    c.Method("Create", &RenderTexture::Create);
    c.Method("IsCreated", &RenderTexture::IsCreated);
    c.Method("set_active", &RenderTexture::set_active).Attribute<WrapperlessIcall>();
    c.Method("Internal_CreateRenderTexture", &RenderTexture::Internal_CreateRenderTexture, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetWidth", &RenderTexture::Internal_GetWidth, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_SetWidth", &RenderTexture::Internal_SetWidth, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetHeight", &RenderTexture::Internal_GetHeight, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_SetHeight", &RenderTexture::Internal_SetHeight, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_SetSRGBReadWrite", &RenderTexture::Internal_SetSRGBReadWrite, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_Create", &RenderTexture::INTERNAL_CALL_Create, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_IsCreated", &RenderTexture::INTERNAL_CALL_IsCreated, Access::Private).Attribute<WrapperlessIcall>();
}
