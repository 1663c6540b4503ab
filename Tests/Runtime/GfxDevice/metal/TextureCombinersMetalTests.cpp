/*
 * Checks how a set of texture combiners becomes fixed-function unit state on the Metal device. The
 * bindings are turned into a record behind a handle, and applying that handle copies combiners,
 * constants and dimensions into the units and sets the active count. The count applied is limited
 * by both the record and the global capabilities. The fixture publishes the device through the two
 * global device pointers for the length of each test.
 */
#include <gtest/gtest.h>

#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/TextureCombinersMetal.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

namespace
{
class MetalTextureCombiners : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        CreateDevice();
        SetGfxDevice(m_Device);
        SetRealGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so neither global still names the device by
        // then.
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        MetalDeviceTest::TearDown();
    }
};

// Each channel of the constant gets its own value, so a swapped or repeated channel shows up: 10
// gives 10, 11, 12 and 13. A null texture leaves the property unset.
Lumaform::TextureBinding Binding(const char* texture, uint32_t color, uint32_t alpha, float constant)
{
    Lumaform::TextureBinding b;
    if (texture)
        b.m_TextureProperty.Init(texture);
    b.m_ColorCombine = color;
    b.m_AlphaCombine = alpha;
    for (int i = 0; i < 4; ++i)
        b.m_ConstantColor[i] = Lumaform::MakeFloatVal(constant + float(i));
    return b;
}
} // namespace

TEST_F(MetalTextureCombiners, CombinersFillTheUnitsAndTheActiveCount)
{
    const Lumaform::TextureBinding bindings[3] = {Binding("white", 0x01010000u, 0x01050004u, 1.0f),
                                                  Binding(nullptr, 0x00000103u, 0x00000103u, 10.0f),
                                                  Binding(nullptr, 0x7u, 0x8u, 20.0f)};
    // The built-in "white" (texture environment 0) shows a cube map here.
    m_Device->GetBuiltinParamValues().GetTexEnvParam(0).SetTextureInfo(TextureID(), kTexDimCube, nullptr, nullptr);
    TextureCombinersHandle handle = m_Device->CreateTextureCombiners(3, bindings, nullptr, false, false);
    ASSERT_TRUE(handle.IsValid());
    const TextureCombinersMetal* record = static_cast<const TextureCombinersMetal*>(handle.object);
    EXPECT_EQ(record->count, 3);
    // The sheet names the dimension of the built-in texture; an unset property leaves the unit's unknown.
    EXPECT_EQ(record->Dimension(0), uint32_t(kTexDimCube));
    EXPECT_EQ(record->Dimension(1), TextureCombinersMetal::kUnknownDimension);

    // A unit past the combiners stops asking for texgen inputs.
    m_Device->GetTextureUnit(5).SetTexGen(3);
    // Raises the count well above the number of combiners, so that applying them has units to
    // switch off.
    m_Device->SetActiveTextureUnitCount(8);
    ASSERT_TRUE(m_Device->IsPositionRequiredForTexGen(5));

    // The capabilities are global, so the value is put back right after the one call that needs
    // it, before any check runs.
    const int units = gGraphicsCaps.maxTexUnits;
    gGraphicsCaps.maxTexUnits = 2; // the capability limits the units applied
    m_Device->SetTextureCombiners(handle, nullptr);
    gGraphicsCaps.maxTexUnits = units;
    // Three combiners against a limit of two units gives two.
    EXPECT_EQ(m_Device->GetActiveTextureUnitCount(), 2);
    const TextureUnitFFStateMetal& unit0 = m_Device->GetTextureUnit(0);
    EXPECT_EQ(unit0.colorCombiner, 0x01010000u);
    EXPECT_EQ(unit0.alphaCombiner, 0x01050004u);
    EXPECT_EQ(unit0.dimension, kTexDimCube);
    EXPECT_EQ(unit0.constantColor[0], 1.0f);
    EXPECT_EQ(unit0.constantColor[3], 4.0f);
    // Channel 1 of the second binding: 10 + 1.
    EXPECT_EQ(m_Device->GetTextureUnit(1).constantColor[1], 11.0f);
    EXPECT_EQ(m_Device->GetTextureUnit(1).colorCombiner, 0x103u);
    // Unit 2 is beyond the applied count: untouched, and no texgen input is asked for beyond it.
    EXPECT_EQ(m_Device->GetTextureUnit(2).colorCombiner, 0xFFFFFFFFu);
    // Applying also clears the texgen request of units past the new count; otherwise unit 5 would
    // go on asking for positions.
    EXPECT_FALSE(m_Device->GetTextureUnit(5).needsPosition);
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen());

    m_Device->DeleteTextureCombiners(handle);
    EXPECT_FALSE(handle.IsValid());
    m_Device->DeleteTextureCombiners(handle); // none: nothing
    // An invalid handle changes nothing, so the two units applied earlier stay active.
    m_Device->SetTextureCombiners(handle, nullptr);
    EXPECT_EQ(m_Device->GetActiveTextureUnitCount(), 2);
    // A negative count is refused with an invalid handle.
    EXPECT_FALSE(m_Device->CreateTextureCombiners(-1, bindings, nullptr, false, false).IsValid());
}
