// The built-in generated textures on a recording device: made once, their texels, formats and
// settings, the device's built-in slots and the default texture per dimension.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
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

TEST_F(BuiltinTexturesTest, TheDeviceSlotsShowTheTableTextures)
{
    builtintex::GenerateBuiltinTextures();
    const int expectedIDs[builtintex::kBuiltinSlotCount] = {85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 99, 100};
    for (int slot = 0; slot < builtintex::kBuiltinSlotCount; ++slot)
    {
        EXPECT_EQ(builtintex::GetBuiltinSlotPropertyID(slot), expectedIDs[slot]);
        ASSERT_NE(Slot(slot), nullptr) << "slot " << slot;
        EXPECT_EQ(m_Device.GetBuiltinParamValues().GetTexEnvParam(slot).GetTextureID(), Slot(slot)->GetTextureID());
    }
    for (int black : {8, 9, 10, 11})
        EXPECT_EQ(Slot(black), Slot(1));
    EXPECT_EQ(Slot(4), Slot(3));
    EXPECT_EQ(Slot(6), Slot(5));
    EXPECT_EQ(Slot(12)->GetDimension(), kTexDim3D);
    EXPECT_EQ(SlotTexture2D(13)->GetDataWidth(), 16);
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
    std::vector<int> volumes;
    Object::FindAllDerivedObjects(ClassID_Texture3D, &volumes, false);
    EXPECT_TRUE(volumes.empty());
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
