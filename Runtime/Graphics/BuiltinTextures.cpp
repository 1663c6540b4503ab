/*
 * Makes a fixed set of small textures in code, keeps them in namespace-level globals and binds
 * them to the device's built-in slots. GenerateBuiltinTextures drives the work: the build helpers
 * create a hidden object, size it and run a texel function over its pixels, and the results land
 * in the globals. ReinitBuiltinTextures then pairs each slot's texture with its property id, so it
 * relies on the globals being filled. ResetBuiltinTextures puts the globals back to their start
 * values, after which generation can run again.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <cmath>
#include <cstdint>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace builtintex
{
namespace
{
// Set at the start of generation, so a repeat call returns at once; ResetBuiltinTextures clears
// it.
bool gGenerated = false;
PPtr<Texture2D> gWhite, gBlack, gRed, gGray, gBump, gRamp, gHalo, gAttenuation, gRandomRotation;
PPtr<Texture3D> gDitherMask;
// Indexed by TextureDimension. An entry whose texture was not built stays a default TextureID.
TextureID gDefaults[6];

// Indexed by slot. The order has to agree with the cases of SlotTexture, since
// ReinitBuiltinTextures uses one slot number for both.
const int kSlotProperty[kBuiltinSlotCount] = {85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 99, 100};

// The process's xorshift128 generator, from the words a seed of 0 gives.
uint32_t gRandX = 0, gRandY = 1, gRandZ = 0x6C078966u, gRandW = 0x714ACB3Fu;

// One xorshift step: the words move down by one and the new last word is also the result. The four
// words must not all be 0, or the result would stay 0 for good.
uint32_t NextRandom()
{
    const uint32_t t = gRandX ^ (gRandX << 11);
    gRandX = gRandY;
    gRandY = gRandZ;
    gRandZ = gRandW;
    gRandW = gRandW ^ (gRandW >> 19) ^ t ^ (t >> 8);
    return gRandW;
}

// Maps 0..1 to a byte with rounding: 0.5 gives 128 and 1 gives 255. Negative input becomes 0,
// while keeping v at or below 1 is up to the caller.
uint8_t Q(float v)
{
    if (v < 0.0f)
        v = 0.0f;
    return uint8_t(int(v * 255.0f + 0.5f));
}

// T is the type a texel is written through, not the whole texel: RGBA32 functions get a uint8_t
// pointer and write four bytes.
template<class T>
using TexelFunction = void (*)(Texture2D* texture, T* texel, int x, int y, int width, int height);

// The step is the format's byte size and not sizeof(T), so an RGBA32 texel written through uint8_t
// advances by 4. Smaller mip levels are not visited.
template<class T>
void GenerateTexture(Texture2D* texture, TexelFunction<T> function)
{
    uint8_t* texel = texture->GetRawImageData();
    const int bpp = GetBytesFromTextureFormat(texture->GetTextureFormat());
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, texel += bpp)
            function(texture, reinterpret_cast<T*>(texel), x, y, width, height);
}

// InitTexture has to come first, because GenerateTexture reads the size and format back from the
// texture. The update call comes last, once the pixels are written.
template<class T>
Texture2D* BuildTexture(int width, int height, TextureFormat format, TexelFunction<T> function, bool mipMaps)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(Object::kHideAndDontSave);
    texture->InitTexture(width, height, format, mipMaps ? Texture2D::kMipmapMask : 0, 1, 0);
    texture->GetSettings().m_Aniso = 0;
    GenerateTexture(texture, function);
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

typedef void (*Texel3DFunction)(uint8_t* texel, int x, int y, int z, int width, int height, int depth);

// Texels are laid out with x fastest, then y, then z, so (x, y, z) lies at ((z * height + y) *
// width + x) * bpp.
Texture3D* Build3DTexture(int width, int height, int depth, TextureFormat format, Texel3DFunction function)
{
    Texture3D* texture = CreateObjectFromCode<Texture3D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(Object::kHideAndDontSave);
    texture->InitTexture(width, height, depth, format, false);
    uint8_t* texel = texture->GetImageDataPointer();
    const int bpp = GetBytesFromTextureFormat(format);
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, texel += bpp)
                function(texel, x, y, z, width, height, depth);
    texture->UpdateImageData(false);
    return texture;
}

// Face order +X, -X, +Y, -Y, +Z, -Z: which direction component each face coordinate goes to.
const int kCubeXRemap[6] = {2, 2, 0, 0, 0, 0};
// The three remap entries of a face are a permutation of 0, 1 and 2, so each direction component
// is written once. Changing one table alone would leave a component unset.
const int kCubeYRemap[6] = {1, 1, 2, 2, 1, 1};
const int kCubeZRemap[6] = {0, 0, 1, 1, 2, 2};
const float kCubeXSign[6] = {-1, 1, 1, 1, 1, -1};
// On the four side faces the sign is -1, so row 0 looks toward +Y.
const float kCubeYSign[6] = {-1, -1, 1, -1, -1, -1};
const float kCubeZSign[6] = {1, -1, 1, -1, 1, -1};

// Texel functions are plain pointers that carry no data, so the colour comes in as template
// arguments and each colour is its own function.
template<uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void ConstantTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    texel[0] = R;
    texel[1] = G;
    texel[2] = B;
    texel[3] = A;
}

// The column number is the gray level, which fits the width of 256 used below: columns 0 to 255
// give each byte value once.
void RampTexel(Texture2D*, uint8_t* texel, int x, int, int, int)
{
    texel[0] = texel[1] = texel[2] = texel[3] = uint8_t(x);
}

// Stores 1 minus the squared distance from the centre. At 64 x 64, texel (48, 32) has dx = 0.5 and
// d = 0.25 and stores 191; corner (0, 0) has d = 2 and stores 0.
void HaloTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    const int halfW = width / 2, halfH = height / 2;
    const float dx = float(x - halfW) / float(halfW);
    const float dy = float(y - halfH) / float(halfH);
    const float d = dx * dx + dy * dy;
    *texel = d <= 1.0f ? Q(1.0f - d) : 0;
}

void Attenuation16Texel(Texture2D*, uint16_t* texel, int x, int, int width, int)
{
    const float a = Light::AttenuateNormalized(float(x) / float(width));
    *texel = uint16_t(int(a * 65535.0f + 0.5f));
}

void Attenuation8Texel(Texture2D*, uint8_t* texel, int x, int, int width, int)
{
    *texel = Q(Light::AttenuateNormalized(float(x) / float(width)));
}

// Stores the rotation matrix cos, -sin, sin, cos, each moved from -1..1 to 0..1, so a reader
// undoes it with 2 * v - 1. Angle 0 gives 255, 128, 128, 255.
void RandomRotationTexel(Texture2D*, uint8_t* texel, int, int, int, int)
{
    // The low 23 bits over 2^23 give a fraction from 0 to just below 1, scaled to a full turn.
    // Each texel uses up one number, so the content depends on the generator's state.
    const float angle = float(NextRandom() & 0x7FFFFFu) * (1.0f / 8388608.0f) * 6.2831855f;
    const float c = std::cos(angle), s = std::sin(angle);
    texel[0] = Q(0.5f + 0.5f * c);
    texel[1] = Q(0.5f - 0.5f * s);
    texel[2] = Q(0.5f + 0.5f * s);
    texel[3] = texel[0];
}

void DefaultTexel3D(uint8_t* texel, int, int, int, int, int, int)
{
    texel[0] = texel[1] = texel[2] = texel[3] = 0x80;
}

void DefaultCubeTexel(uint8_t* texel, const float*)
{
    texel[0] = texel[1] = texel[2] = texel[3] = 0x80;
}

// Clean-up destroys only objects of registered classes: a game without the class gets no such texture.
bool IsRegistered(int classID)
{
    return Object::ClassIDToRTTI(classID) != nullptr;
}

void GenerateDitherTextures()
{
    if (!gGraphicsCaps.has3DTexture || !IsRegistered(ClassID_Texture3D))
        return;
    Texture3D* texture = CreateObjectFromCode<Texture3D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(Object::kHideAndDontSave);
    texture->InitTexture(4, 4, 16, kTexFormatAlpha8, false);
    texture->GetSettings().m_Aniso = 0;
    // Nearest filtering keeps lookups at 0 or 255; blending would give values in between.
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->ApplySettings();
    // The step at which each of the 16 positions turns on. The 9s are above the largest i below,
    // so those eight stay off in layers 0 to 7 and on in layers 8 to 15.
    static const int kMask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    uint8_t* data = texture->GetImageDataPointer();
    // Each pass writes layer i and its complement, layer 15 - i. For i = 3 the values 0, 1 and 2
    // pass, so layer 3 has 3 opaque texels and layer 12 the other 13. Coverage grows from none in
    // layer 0 to all 16 in layer 15.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            data[i * 16 + j] = kMask[j] < i ? 255 : 0;
            data[(15 - i) * 16 + j] = kMask[j] >= i ? 255 : 0;
        }
    texture->UpdateImageData(false);
    gDitherMask = texture;
}

// The default branch serves slot 13, the one valid slot without a case.
Texture* SlotTexture(int slot)
{
    switch (slot)
    {
    case 0: return gWhite;
    case 1: case 8: case 9: case 10: case 11: return gBlack;
    case 2: return gRed;
    case 3: case 4: return gGray;
    case 5: case 6: return gRamp;
    case 7: return gBump;
    case 12: return gDitherMask.IsNull() ? nullptr : static_cast<Texture*>(gDitherMask);
    default: return gRandomRotation;
    }
}
} // namespace

// The size must be a power of two, as Cubemap::InitTexture refuses others. Faces are written back
// to back, which relies on there being no mip levels between them.
Cubemap* BuildCubeTexture(int size, TextureFormat format, CubeTexelFunction function)
{
    Cubemap* texture = CreateObjectFromCode<Cubemap>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(Object::kHideAndDontSave);
    texture->InitTexture(size, size, format, 0, 6, 0);
    uint8_t* texel = texture->GetRawImageData();
    const int bpp = GetBytesFromTextureFormat(format);
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, texel += bpp)
            {
                float d[3];
                // With width 4, x = 0, 1, 2, 3 gives -1, -0.5, 0, 0.5 before the sign, so 1 is not
                // reached.
                d[kCubeXRemap[face]] = kCubeXSign[face] * (2.0f * float(x) / float(width) - 1.0f);
                d[kCubeYRemap[face]] = kCubeYSign[face] * (2.0f * float(y) / float(height) - 1.0f);
                // The main axis is 1 or -1 and the vector is not normalised; a function that needs
                // unit length must do that itself.
                d[kCubeZRemap[face]] = kCubeZSign[face];
                function(texel, d);
            }
    texture->UpdateImageDataDontTouchMipmap();
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    texture->ApplySettings();
    return texture;
}

void GenerateBuiltinTextures()
{
    if (gGenerated)
        return;
    gGenerated = true;

    gBump = BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, &ConstantTexel<0x7F, 0x7F, 0xFF, 0x7F>, false);
    gWhite = BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, &ConstantTexel<0xFF, 0xFF, 0xFF, 0xFF>, false);
    gBlack = BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, &ConstantTexel<0, 0, 0, 0>, false);
    gRandomRotation = BuildTexture<uint8_t>(16, 16, kTexFormatRGBA32, &RandomRotationTexel, false);
    // Alpha is 0 here, and this is the one texture built with mipmaps.
    gRed = BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, &ConstantTexel<0xFF, 0, 0, 0>, true);
    gGray = BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, &ConstantTexel<0x7F, 0x7F, 0x7F, 0x7F>, false);

    Texture2D* ramp = BuildTexture<uint8_t>(256, 2, kTexFormatRGBA32, &RampTexel, false);
    ramp->SetWrapMode(kTexWrapClamp);
    gRamp = ramp;
    Texture2D* halo = BuildTexture<uint8_t>(64, 64, kTexFormatAlpha8, &HaloTexel, false);
    halo->SetWrapMode(kTexWrapClamp);
    gHalo = halo;
    Texture2D* attenuation = gGraphicsCaps.supportsTextureFormat[kTexFormatAlphaLum16]
                                 ? BuildTexture<uint16_t>(1024, 1, kTexFormatAlphaLum16, &Attenuation16Texel, false)
                                 : BuildTexture<uint8_t>(1024, 1, kTexFormatAlpha8, &Attenuation8Texel, false);
    // Clamped like the ramp and halo: with wrapping, a lookup at the far end would come round to
    // the start of the table.
    attenuation->SetWrapMode(kTexWrapClamp);
    gAttenuation = attenuation;

    Texture2D* default2D = BuildTexture<uint8_t>(16, 16, kTexFormatRGBA32, &ConstantTexel<0x80, 0x80, 0x80, 0x80>, false);
    gDefaults[kTexDim2D] = default2D->GetTextureID();
    gDefaults[kTexDimAny] = default2D->GetTextureID();
    if (gGraphicsCaps.has3DTexture && IsRegistered(ClassID_Texture3D))
        gDefaults[kTexDim3D] = Build3DTexture(1, 1, 1, kTexFormatRGBA32, &DefaultTexel3D)->GetTextureID();
    if (IsRegistered(ClassID_Cubemap))
        gDefaults[kTexDimCube] = BuildCubeTexture(1, kTexFormatRGBA32, &DefaultCubeTexel)->GetTextureID();
    GenerateDitherTextures();
    Lumaform::SetDefaultTextureLookup(&GetDefaultTexture);

    // Has to come last, because the slots take the textures stored above, the dither mask
    // included.
    ReinitBuiltinTextures();
}

void ReinitBuiltinTextures()
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int slot = 0; slot < kBuiltinSlotCount; ++slot)
        values.GetTexEnvParam(slot).InitFromTexture(SlotTexture(slot), nullptr, kSlotProperty[slot]);
}

Texture2D* GetWhiteTexture() { return gWhite; }
Texture2D* GetBlackTexture() { return gBlack; }
TextureID GetBlackTextureID()
{
    Texture2D* black = gBlack;
    return black ? black->GetTextureID() : TextureID();
}
Texture2D* GetAttenuationTexture() { return gAttenuation; }
Texture2D* GetHaloTexture() { return gHalo; }

TextureID GetDefaultTexture(TextureDimension dim)
{
    return dim >= 0 && dim <= 5 ? gDefaults[dim] : TextureID();
}

// There is no range check: the slot must be 0 to 13.
int GetBuiltinSlotPropertyID(int slot)
{
    return kSlotProperty[slot];
}

// Restoring the generator's words makes the next generation produce the same rotation texture. The
// lookup given to Lumaform stays registered and returns default ids until then.
void ResetBuiltinTextures()
{
    gGenerated = false;
    gWhite = gBlack = gRed = gGray = gBump = gRamp = gHalo = gAttenuation = gRandomRotation = PPtr<Texture2D>();
    gDitherMask = PPtr<Texture3D>();
    for (TextureID& id : gDefaults)
        id = TextureID();
    gRandX = 0;
    gRandY = 1;
    gRandZ = 0x6C078966u;
    gRandW = 0x714ACB3Fu;
}
} // namespace builtintex
