// The built-in generated textures on a recording device: made once, their texels, formats and
// settings, the device's built-in slots and the default texture per dimension.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"

namespace
{
class BuiltinTexturesTest : public TextureFixture
{
protected:
    void TearDown() override
    {
        builtintex::ResetBuiltinTextures();
        TextureFixture::TearDown();
    }
    Texture* Slot(int slot) { return m_Device.GetBuiltinParamValues().GetTexEnvParam(slot).GetTexture(); }
    Texture2D* SlotTexture2D(int slot) { return static_cast<Texture2D*>(Slot(slot)); }
};

// The texture object behind a device id.
Texture* TextureWithID(TextureID id)
{
    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID_Texture, &textures, false);
    for (Object* texture : textures)
        if (static_cast<Texture*>(texture)->GetTextureID() == id)
            return static_cast<Texture*>(texture);
    return nullptr;
}

// The first upload to each id, in upload order.
std::vector<TextureUploadRecord> FirstUploads(const TextureRecordingDevice& device)
{
    std::vector<TextureUploadRecord> first;
    for (const TextureUploadRecord& r : device.uploads)
        if (std::none_of(first.begin(), first.end(), [&](const TextureUploadRecord& f) { return f.id == r.id; }))
            first.push_back(r);
    return first;
}

// The textures in the order they were made (of their first uploads).
std::vector<Texture*> TexturesInOrderMade(const TextureRecordingDevice& device)
{
    std::vector<Texture*> made;
    for (const TextureUploadRecord& upload : FirstUploads(device))
        made.push_back(TextureWithID(TextureID(upload.id)));
    return made;
}

uint8_t Quantised(float v)
{
    return uint8_t(int(v * 255.0f + 0.5f));
}

// Texel (x, y) of the 64 x 64 halo: 1 - d over the unit disc around (32, 32), d the squared distance.
int HaloTexel(int x, int y, int, int)
{
    const float dx = float(x - 32) / 32.0f, dy = float(y - 32) / 32.0f;
    const float d = dx * dx + dy * dy;
    return d <= 1.0f ? Quantised(1.0f - d) : 0;
}

// Texel j = x + 4y of slice k of the dither mask: slices 0 to 7 cover the texels whose mask entry is
// below k, slices 15 - i (i 0 to 7) those whose entry is at least i.
int DitherTexel(int x, int y, int k, int)
{
    static const int kMask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    const int entry = kMask[x + 4 * y];
    return (k <= 7 ? entry < k : entry >= 15 - k) ? 255 : 0;
}

int RampTexel(int x, int, int, int)
{
    return x;
}

// The attenuation curve written out independently: 1 / (1 + 25 d), faded out over 0.64 .. 1.
double Attenuation(double d)
{
    if (d > 1.0)
        return 0.0;
    double a = 1.0 / (1.0 + 25.0 * d);
    return d < 0.64 ? a : a * (1.0 - (d - 0.64) / 0.36);
}
} // namespace

TEST_F(BuiltinTexturesTest, GeneratedOnceWithTheirTexelsAndSettings)
{
    builtintex::GenerateBuiltinTextures();
    const size_t uploads = m_Device.uploads.size();
    std::vector<int> textures;
    Object::FindAllDerivedObjects(ClassID_Texture, &textures, false);
    builtintex::GenerateBuiltinTextures();
    EXPECT_EQ(m_Device.uploads.size(), uploads);
    std::vector<int> again;
    Object::FindAllDerivedObjects(ClassID_Texture, &again, false);
    EXPECT_EQ(again.size(), textures.size());
    // Bump, white, black, rotation, red, gray, ramp, halo, attenuation, default 2D, volume, cube, dither.
    EXPECT_EQ(textures.size(), 13u);

    struct Constant
    {
        int slot;
        uint8_t texel[4];
        bool mips;
    };
    const Constant constants[] = {{0, {0xFF, 0xFF, 0xFF, 0xFF}, false}, {1, {0, 0, 0, 0}, false},
                                  {2, {0xFF, 0, 0, 0}, true},         {3, {0x7F, 0x7F, 0x7F, 0x7F}, false},
                                  {7, {0x7F, 0x7F, 0xFF, 0x7F}, false}};
    for (const Constant& c : constants)
    {
        Texture2D* texture = SlotTexture2D(c.slot);
        ASSERT_NE(texture, nullptr) << "slot " << c.slot;
        EXPECT_EQ(texture->GetDataWidth(), 4);
        EXPECT_EQ(texture->HasMipMap(), c.mips);
        EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
        EXPECT_EQ(texture->GetHideFlags(), Object::kHideAndDontSave);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(std::memcmp(texture->GetRawImageData() + i * 4, c.texel, 4), 0) << "slot " << c.slot;
    }

    Texture2D* ramp = SlotTexture2D(5);
    ASSERT_EQ(ramp->GetDataWidth(), 256);
    EXPECT_EQ(ramp->GetSettings().m_WrapMode, kTexWrapClamp);
    for (int y = 0; y < 2; ++y)
        for (int x : {0, 1, 128, 255})
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(ramp->GetRawImageData()[(y * 256 + x) * 4 + c], x);

    Texture2D* halo = builtintex::GetHaloTexture();
    ASSERT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(halo->GetRawImageData()[32 * 64 + 32], 255);
    EXPECT_EQ(halo->GetRawImageData()[0], 0);
    // (48, 32): d = 0.25, 0.75 of 255.
    EXPECT_EQ(halo->GetRawImageData()[32 * 64 + 48], 191);
    EXPECT_EQ(halo->GetSettings().m_WrapMode, kTexWrapClamp);

    EXPECT_EQ(builtintex::GetWhiteTexture(), SlotTexture2D(0));
    EXPECT_EQ(builtintex::GetBlackTextureID(), SlotTexture2D(1)->GetTextureID());
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim2D), builtintex::GetDefaultTexture(kTexDimAny));
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDim2D).m_ID, 0u);
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDim3D).m_ID, 0u);
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDimCube).m_ID, 0u);
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDimNone).m_ID, 0u);
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim1D).m_ID, 0u);
    const std::vector<TextureUploadRecord> cube = m_Device.UploadsTo(builtintex::GetDefaultTexture(kTexDimCube));
    ASSERT_EQ(cube.size(), 1u);
    EXPECT_EQ(cube[0].bytes, std::vector<uint8_t>(24, 0x80));
}

// Every built-in texture in the order it is made: what reaches the device (kind, size, format, mip
// levels, texels) and the settings it keeps. How each is reached: TheDeviceSlotsShowTheTableTextures.
TEST_F(BuiltinTexturesTest, EachTextureHasTheSizeFormatTexelsAndSettingsOfItsRow)
{
    builtintex::GenerateBuiltinTextures();
    const int kDefaultAniso = TextureSettings().m_Aniso, kRepeat = TextureSettings().m_WrapMode;
    const int kBilinear = TextureSettings().m_FilterMode;
    struct Row
    {
        const char* name;
        const char* kind;
        int width, height, depth; // faces of a cube, slices of a volume
        TextureFormat format;
        int mipCount;
        // A constant texel, or (all -1) the byte c of texel (x, y, z) from `texel`; neither where a
        // test of its own holds the texels.
        int constant[4];
        int (*texel)(int x, int y, int z, int c);
        int aniso, wrap, filter;
    };
    const Row rows[] = {
        {"flat normal map", "2D", 4, 4, 1, kTexFormatRGBA32, 1, {0x7F, 0x7F, 0xFF, 0x7F}, nullptr, 0, kRepeat, kBilinear},
        {"white", "2D", 4, 4, 1, kTexFormatRGBA32, 1, {0xFF, 0xFF, 0xFF, 0xFF}, nullptr, 0, kRepeat, kBilinear},
        {"black", "2D", 4, 4, 1, kTexFormatRGBA32, 1, {0, 0, 0, 0}, nullptr, 0, kRepeat, kBilinear},
        // Texels: RandomRotationBytesFollowTheXorshiftSequence.
        {"random rotation", "2D", 16, 16, 1, kTexFormatRGBA32, 1, {-1, -1, -1, -1}, nullptr, 0, kRepeat, kBilinear},
        {"red", "2D", 4, 4, 1, kTexFormatRGBA32, 3, {0xFF, 0, 0, 0}, nullptr, 0, kRepeat, kBilinear},
        {"gray", "2D", 4, 4, 1, kTexFormatRGBA32, 1, {0x7F, 0x7F, 0x7F, 0x7F}, nullptr, 0, kRepeat, kBilinear},
        {"grayscale ramp", "2D", 256, 2, 1, kTexFormatRGBA32, 1, {-1, -1, -1, -1}, &RampTexel, 0, kTexWrapClamp, kBilinear},
        {"halo", "2D", 64, 64, 1, kTexFormatAlpha8, 1, {-1, -1, -1, -1}, &HaloTexel, 0, kTexWrapClamp, kBilinear},
        // Texels: AttenuationInEitherFormat.
        {"light attenuation", "2D", 1024, 1, 1, kTexFormatAlphaLum16, 1, {-1, -1, -1, -1}, nullptr, 0, kTexWrapClamp, kBilinear},
        {"default 2D", "2D", 16, 16, 1, kTexFormatRGBA32, 1, {0x80, 0x80, 0x80, 0x80}, nullptr, 0, kRepeat, kBilinear},
        {"default volume", "3D", 1, 1, 1, kTexFormatRGBA32, 1, {0x80, 0x80, 0x80, 0x80}, nullptr, kDefaultAniso, kRepeat,
         kBilinear},
        {"default cube", "Cube", 1, 1, 6, kTexFormatRGBA32, 1, {0x80, 0x80, 0x80, 0x80}, nullptr, kDefaultAniso, kTexWrapClamp,
         kBilinear},
        {"dither mask", "3D", 4, 4, 16, kTexFormatAlpha8, 1, {-1, -1, -1, -1}, &DitherTexel, 0, kRepeat, kTexFilterNearest},
    };
    const std::vector<TextureUploadRecord> uploads = FirstUploads(m_Device);
    const std::vector<Texture*> made = TexturesInOrderMade(m_Device);
    ASSERT_EQ(uploads.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const TextureUploadRecord& upload = uploads[i];
        Texture* texture = made[i];
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(upload.kind, row.kind);
        EXPECT_EQ(upload.width, row.width);
        EXPECT_EQ(upload.height, row.height);
        EXPECT_EQ(upload.depth, row.depth);
        EXPECT_EQ(upload.format, row.format);
        EXPECT_EQ(upload.mipCount, row.mipCount);
        EXPECT_EQ(texture->GetHideFlags(), Object::kHideAndDontSave);
        EXPECT_EQ(texture->GetSettings().m_Aniso, row.aniso);
        EXPECT_EQ(texture->GetSettings().m_WrapMode, row.wrap);
        EXPECT_EQ(texture->GetSettings().m_FilterMode, row.filter);

        const int bytesPerTexel = GetBytesFromTextureFormat(row.format);
        if (row.constant[0] >= 0)
        {
            // Every level of a constant texture is the constant.
            ASSERT_EQ(upload.bytes.size() % 4, 0u);
            for (size_t b = 0; b < upload.bytes.size(); ++b)
                ASSERT_EQ(upload.bytes[b], row.constant[b % 4]) << "byte " << b;
        }
        else if (row.texel != nullptr)
        {
            ASSERT_GE(upload.bytes.size(), size_t(row.width * row.height * row.depth * bytesPerTexel));
            for (int z = 0; z < row.depth; ++z)
                for (int y = 0; y < row.height; ++y)
                    for (int x = 0; x < row.width; ++x)
                        for (int c = 0; c < bytesPerTexel; ++c)
                            ASSERT_EQ(upload.bytes[size_t(((z * row.height + y) * row.width + x) * bytesPerTexel + c)],
                                      row.texel(x, y, z, c))
                                << "texel " << x << ", " << y << ", " << z << " byte " << c;
        }
    }
    // The halo's centre is full, its corner empty, and half way to its edge 1 - 0.25 remains.
    EXPECT_EQ(HaloTexel(32, 32, 0, 0), 255);
    EXPECT_EQ(HaloTexel(0, 0, 0, 0), 0);
    EXPECT_EQ(HaloTexel(48, 32, 0, 0), 191);
}

// Each device slot: its property's name, the property id (the built-in vector that receives the
// texture's texel size) and the texture it shows; and the other ways to each texture. Textures by
// the order they are made: 0 flat normal map, 1 white, 2 black, 3 random rotation, 4 red, 5 gray,
// 6 grayscale ramp, 7 halo, 8 light attenuation, 9 default 2D, 10 default volume, 11 default cube,
// 12 dither mask.
TEST_F(BuiltinTexturesTest, TheDeviceSlotsShowTheTableTextures)
{
    builtintex::GenerateBuiltinTextures();
    const std::vector<Texture*> made = TexturesInOrderMade(m_Device);
    ASSERT_EQ(made.size(), 13u);
    struct Row
    {
        const char* property;
        int propertyID;
        int texture;
    };
    const Row rows[builtintex::kBuiltinSlotCount] = {
        {"white", 85, 1},          {"black", 86, 2},           {"red", 87, 4},
        {"gray", 88, 5},           {"grey", 89, 5},            {"grayscaleRamp", 90, 6},
        {"greyscaleRamp", 91, 6},  {"bump", 92, 0},            {"lightmap", 93, 2},
        {"quarn_Lightmap", 94, 2}, {"quarn_LightmapInd", 95, 2}, {"quarn_LightmapThird", 96, 2},
        {"_DitherMaskLOD", 99, 12}, {"quarn_RandomRotation16", 100, 3},
    };
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    for (int slot = 0; slot < builtintex::kBuiltinSlotCount; ++slot)
    {
        const Row& row = rows[slot];
        SCOPED_TRACE(row.property);
        Texture* texture = made[size_t(row.texture)];
        EXPECT_STREQ(GetBuiltinTexEnvParamName(slot), row.property);
        EXPECT_EQ(builtintex::GetBuiltinSlotPropertyID(slot), row.propertyID);
        EXPECT_EQ(GetBuiltinVectorParamName(row.propertyID), std::string(row.property) + "_TexelSize");
        EXPECT_EQ(Slot(slot), texture);
        EXPECT_EQ(values.GetTexEnvParam(slot).GetTextureID(), texture->GetTextureID());
        const float width = float(texture->GetGLWidth()), height = float(texture->GetGLHeight());
        EXPECT_EQ(values.GetVectorParam(row.propertyID), Vector4f(1.0f / width, 1.0f / height, width, height));
    }

    EXPECT_EQ(builtintex::GetWhiteTexture(), made[1]);
    EXPECT_EQ(builtintex::GetBlackTexture(), made[2]);
    EXPECT_EQ(builtintex::GetBlackTextureID(), made[2]->GetTextureID());
    EXPECT_EQ(builtintex::GetHaloTexture(), made[7]);
    EXPECT_EQ(builtintex::GetAttenuationTexture(), made[8]);
    const int defaults[6] = {-1, -1, 9, 10, 11, 9};
    for (int dim = 0; dim < 6; ++dim)
        EXPECT_EQ(builtintex::GetDefaultTexture(TextureDimension(dim)),
                  defaults[dim] < 0 ? TextureID() : made[size_t(defaults[dim])]->GetTextureID())
            << "dimension " << dim;
}

// The cube builder visits faces +X, -X, +Y, -Y, +Z, -Z, rows, then columns, and hands each texel the
// direction it stands for: face coordinates u = 2x / size - 1 and v = 2y / size - 1 and the constant
// 1 go to the direction components of the face's row, with its signs.
TEST_F(BuiltinTexturesTest, CubeTexelsGetTheDirectionsOfTheirFaces)
{
    struct Face
    {
        const char* name;
        int uAxis, vAxis, oneAxis;
        float uSign, vSign, oneSign;
    };
    const Face faces[6] = {
        {"+X", 2, 1, 0, -1, -1, 1}, {"-X", 2, 1, 0, 1, -1, -1}, {"+Y", 0, 2, 1, 1, 1, 1},
        {"-Y", 0, 2, 1, 1, -1, -1}, {"+Z", 0, 1, 2, 1, -1, 1},  {"-Z", 0, 1, 2, -1, -1, -1},
    };
    static std::vector<Vector3f> s_Directions;
    s_Directions.clear();
    const int size = 4;
    Cubemap* cube = builtintex::BuildCubeTexture(size, kTexFormatRGBA32, [](uint8_t* texel, const float d[3]) {
        texel[0] = uint8_t(s_Directions.size());
        s_Directions.push_back(Vector3f(d[0], d[1], d[2]));
    });
    ASSERT_EQ(s_Directions.size(), size_t(6 * size * size));
    size_t i = 0;
    for (const Face& face : faces)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, ++i)
            {
                SCOPED_TRACE(::testing::Message() << face.name << " " << x << ", " << y);
                float expected[3];
                expected[face.uAxis] = face.uSign * (2.0f * float(x) / float(size) - 1.0f);
                expected[face.vAxis] = face.vSign * (2.0f * float(y) / float(size) - 1.0f);
                expected[face.oneAxis] = face.oneSign;
                EXPECT_EQ(s_Directions[i], Vector3f(expected[0], expected[1], expected[2]));
                EXPECT_EQ(cube->GetRawImageData()[i * 4], uint8_t(i));
            }
    EXPECT_EQ(cube->GetSettings().m_WrapMode, kTexWrapClamp);
    EXPECT_EQ(cube->GetHideFlags(), Object::kHideAndDontSave);
}

TEST_F(BuiltinTexturesTest, DitherMaskSlicesCoverGrowingShares)
{
    builtintex::GenerateBuiltinTextures();
    Texture3D* dither = static_cast<Texture3D*>(Slot(12));
    ASSERT_EQ(dither->GetDataSize(), 256u);
    EXPECT_EQ(dither->GetSettings().m_FilterMode, kTexFilterNearest);
    for (int k = 0; k < 16; ++k)
    {
        int covered = 0;
        for (int j = 0; j < 16; ++j)
        {
            const uint8_t texel = dither->GetImageDataPointer()[k * 16 + j];
            EXPECT_TRUE(texel == 0 || texel == 255);
            covered += texel == 255;
        }
        EXPECT_EQ(covered, k <= 7 ? k : k + 1) << "slice " << k;
    }
}

TEST_F(BuiltinTexturesTest, WithoutVolumeTexturesThereIsNoDitherMaskAndNoDefaultVolume)
{
    gGraphicsCaps.has3DTexture = false;
    builtintex::GenerateBuiltinTextures();
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim3D).m_ID, 0u);
    EXPECT_EQ(Slot(12), nullptr);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetTexEnvParam(12).GetTextureID(), TextureID());
    // No texture: the slot's texel-size vector is left as it was.
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVectorParam(99), Vector4f(0, 0, 0, 0));
    std::vector<int> volumes;
    Object::FindAllDerivedObjects(ClassID_Texture3D, &volumes, false);
    EXPECT_TRUE(volumes.empty());
}

// A process that registers neither the cube map nor the volume texture class gets no default cube,
// no default volume and no dither mask; the other textures are made as usual.
class BuiltinTexturesWithoutCubeOrVolumeTest : public BuiltinTexturesTest
{
protected:
    EngineBootstrapOptions Options() const override
    {
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture, ClassID_Texture2D};
        return options;
    }
};

TEST_F(BuiltinTexturesWithoutCubeOrVolumeTest, OnlyTheTwoDimensionalTexturesAreMade)
{
    builtintex::GenerateBuiltinTextures();
    const std::vector<TextureUploadRecord> uploads = FirstUploads(m_Device);
    EXPECT_EQ(uploads.size(), 10u);
    EXPECT_TRUE(std::all_of(uploads.begin(), uploads.end(), [](const TextureUploadRecord& r) { return r.kind == "2D"; }));
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim2D).m_ID, uploads.back().id);
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim3D), TextureID());
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDimCube), TextureID());
    EXPECT_EQ(Slot(12), nullptr);
}

TEST_F(BuiltinTexturesTest, AttenuationInEitherFormat)
{
    for (bool sixteenBit : {true, false})
    {
        builtintex::ResetBuiltinTextures();
        gGraphicsCaps.supportsTextureFormat[kTexFormatAlphaLum16] = sixteenBit;
        builtintex::GenerateBuiltinTextures();
        Texture2D* attenuation = builtintex::GetAttenuationTexture();
        ASSERT_EQ(attenuation->GetDataWidth(), 1024);
        EXPECT_EQ(attenuation->GetSettings().m_WrapMode, kTexWrapClamp);
        EXPECT_EQ(attenuation->GetTextureFormat(), sixteenBit ? kTexFormatAlphaLum16 : kTexFormatAlpha8);
        // Exact stored texels: rounding (a * M + 0.5, truncated) rather than plain truncation shows at
        // every column below, whose products all have a fraction of at least one half in one format.
        struct Texel
        {
            int x;
            uint16_t sixteen;
            uint8_t eight;
        };
        const Texel texels[] = {{0, 65535, 255}, {1, 63973, 249}, {3, 61063, 238},  {7, 55970, 218},
                                {300, 7873, 31}, {655, 3857, 15}, {1000, 168, 1}, {1023, 7, 0}};
        for (const Texel& t : texels)
        {
            const double a = Attenuation(double(float(t.x) / 1024.0f));
            if (sixteenBit)
            {
                const uint16_t texel = reinterpret_cast<const uint16_t*>(attenuation->GetRawImageData())[t.x];
                EXPECT_EQ(texel, t.sixteen) << t.x;
                EXPECT_NEAR(texel, a * 65535.0, 1.0) << t.x;
            }
            else
            {
                EXPECT_EQ(attenuation->GetRawImageData()[t.x], t.eight) << t.x;
                EXPECT_NEAR(attenuation->GetRawImageData()[t.x], a * 255.0, 1.0) << t.x;
            }
        }
    }
}

// The rotation texture against the generator computed here: xorshift128 from the words a seed of 0
// gives, one value per texel in fill order.
TEST_F(BuiltinTexturesTest, RandomRotationBytesFollowTheXorshiftSequence)
{
    builtintex::GenerateBuiltinTextures();
    Texture2D* rotation = SlotTexture2D(13);
    uint32_t state[4] = {0, 0, 0, 0};
    for (int i = 1; i < 4; ++i)
        state[i] = state[i - 1] * 1812433253u + 1u;
    ASSERT_EQ(state[2], 0x6C078966u);
    auto q = [](float v) { return uint8_t(int(std::max(v, 0.0f) * 255.0f + 0.5f)); };
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t t = state[0] ^ (state[0] << 11);
        state[0] = state[1];
        state[1] = state[2];
        state[2] = state[3];
        state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
        const float angle = float(state[3] & 0x7FFFFFu) / 8388608.0f * 6.2831855f;
        const uint8_t expected[4] = {q(0.5f + 0.5f * std::cos(angle)), q(0.5f - 0.5f * std::sin(angle)),
                                     q(0.5f + 0.5f * std::sin(angle)), q(0.5f + 0.5f * std::cos(angle))};
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(rotation->GetRawImageData()[i * 4 + c], expected[c]) << "texel " << i << " channel " << c;
    }
}
