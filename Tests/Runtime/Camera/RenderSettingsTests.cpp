// The scene's render settings on the recording device: the stored form, the consistency clamps, fog
// and ambient as they reach the device in gamma and linear space, and what loading sets up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Runs the settings against a recording device owned by the fixture. Tests call one of the
// settings' methods, then read the result from the device's built-in vector parameters, its last
// ambient colour, or Lumaform's globals.
class RenderSettingsTest : public EngineFixture
{
protected:
    EngineBootstrapOptions Options() const override
    {
        RegisterClass_RenderSettings();
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture2D, ClassID_Cubemap, ClassID_Texture3D};
        return options;
    }
    void SetUp() override
    {
        // The class's post-initialisation makes the built-in textures on this device.
        SetGfxDevice(&m_Device);
        EngineFixture::SetUp();
        // Builtin() finds parameters by name, so the name table has to be filled before a test
        // body runs.
        InitializeBuiltinShaderParamNames();
        Lumaform::InitLumaform();
    }
    void TearDown() override
    {
        // Linear() and Gamma() install a source that outlives the test object, so it is taken out
        // here and the next test does not inherit a colour space.
        SetValidatedColorSpaceSource(nullptr);
        Lumaform::CleanupLumaform();
        EngineFixture::TearDown();
        builtintex::ResetBuiltinTextures();
        // ApplyFog writes this global, and a mode left behind would carry over into later tests.
        Lumaform::g_GlobalFogMode = 0;
        // The device goes last, because the engine's shutdown and the release of the built-in
        // textures still run with it installed.
        SetGfxDevice(nullptr);
    }

    RenderSettings& NewSettings()
    {
        return *static_cast<RenderSettings*>(
            Object::Produce(ClassID_RenderSettings, 0, kMemBaseObject, kObjectCreateLocked));
    }
    // Looks a vector up by its shader name. An unknown name fails the test and yields a default
    // vector, so index -1 is never used to read the parameters.
    Vector4f Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return index >= 0 ? m_Device.GetBuiltinParamValues().GetVectorParam(index) : Vector4f();
    }
    // Switching the colour space comes before the call under test: the tests run ApplyFog or
    // SetupAmbient again afterwards to see converted values on the device.
    static void Linear() { SetValidatedColorSpaceSource([] { return int(kLinearColorSpace); }); }
    static void Gamma() { SetValidatedColorSpaceSource([] { return int(kGammaColorSpace); }); }

    RecordingGfxDevice m_Device;
};

// Copies the bytes into a standard vector, so two stored forms can be compared with EXPECT_EQ and
// a mismatch can be printed.
std::vector<uint8_t> StoredVector(const dynamic_array<uint8_t>& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

// The stored form by hand in transfer order, with the ambient colour given.
dynamic_array<uint8_t> SettingsBytes(float ambient)
{
    StoredBytes b;
    // The bool takes one byte and is then padded, which matches the align flag checked on m_Fog in
    // the type tree.
    b.Byte(0).Align();                             // m_Fog
    b.Float(0.5f).Float(0.5f).Float(0.5f).Float(1); // m_FogColor
    b.Int32(3).Float(0.01f).Float(0).Float(300);   // mode, density, linear start and end
    b.Float(ambient).Float(ambient).Float(ambient).Float(1);
    // A reference is stored as two integers, both zero when it is unset, so the two textures at
    // the end take four.
    b.Int32(0).Int32(0);                           // m_SkyboxMaterial
    b.Float(0.5f).Float(1).Float(3);               // halo strength, flare strength, flare fade speed
    b.Int32(0).Int32(0).Int32(0).Int32(0);         // m_HaloTexture, m_SpotCookie
    return b.Bytes();
}

TEST_F(RenderSettingsTest, StoredFormIsExactAndReadsBackByteIdentical)
{
    RenderSettings& settings = NewSettings();
    // This pins the defaults as well as the layout: an untouched object must write fog off, mode
    // 3, density 0.01, a linear range of 0 to 300 and an ambient of 0.2.
    EXPECT_EQ(StoredVector(WrittenBytes(settings)), StoredVector(SettingsBytes(0.2f)));

    // The values differ from the defaults, for example mode 1 against 3 and end 75 against 300, so
    // a field that was not read back would show in the copy.
    settings.m_Fog = true;
    settings.m_FogMode = 1;
    settings.m_LinearFogEnd = 75;
    settings.m_FlareFadeSpeed = 9;
    // No object with this ID is created. Only the ID has to survive writing and reading.
    settings.m_HaloTexture = PPtr<Texture2D>(41);
    const dynamic_array<uint8_t> written = WrittenBytes(settings);
    RenderSettings& copy = NewSettings();
    ReadObjectFromVector(&copy, written);
    EXPECT_TRUE(copy.m_Fog);
    EXPECT_EQ(copy.m_FogMode, 1);
    EXPECT_EQ(copy.m_LinearFogEnd, 75.0f);
    EXPECT_EQ(copy.m_FlareFadeSpeed, 9.0f);
    EXPECT_EQ(copy.m_HaloTexture.GetInstanceID(), 41);
    EXPECT_EQ(StoredVector(WrittenBytes(copy)), StoredVector(written));

    // Names, types and the settings flag in order; the base class adds nothing.
    TypeTree tree;
    GenerateTypeTree(settings, &tree);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str() +
                         ((child.m_MetaFlag & kSettingsFieldMask) != 0 ? " settings" : ""));
    // The first eight fields carry the settings flag, and the five from m_HaloStrength on do not.
    // Order counts too, since the stored bytes carry no names.
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "m_Fog bool settings", "m_FogColor ColorRGBA settings", "m_FogMode int settings",
                          "m_FogDensity float settings", "m_LinearFogStart float settings", "m_LinearFogEnd float settings",
                          "m_AmbientLight ColorRGBA settings", "m_SkyboxMaterial PPtr<Material> settings",
                          "m_HaloStrength float", "m_FlareStrength float", "m_FlareFadeSpeed float",
                          "m_HaloTexture PPtr<Texture2D>", "m_SpotCookie PPtr<Texture2D>"}));
    EXPECT_NE(tree.m_Children.front().m_MetaFlag & kAlignBytesFlag, 0) << "m_Fog aligns";
}

TEST_F(RenderSettingsTest, DataNamingTheAmbientColourMAmbientLoadsIntoAmbientLight)
{
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(GetAllowNameConversions(), nullptr);
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("RenderSettings", "m_Ambient", "m_AmbientLight"));
    // Older data stores the colour at the same place under the old name.
    RenderSettings& settings = NewSettings();
    // These bytes hold values without names, so this shows only that the colour's place is
    // unchanged. The renaming itself is covered by the check above.
    ReadObjectFromVector(&settings, SettingsBytes(0.75f));
    EXPECT_EQ(settings.m_AmbientLight, ColorRGBAf(0.75f, 0.75f, 0.75f, 1));
}

TEST_F(RenderSettingsTest, ResetRestoresDefaultsAndConsistencyClampsDensityAndHaloStrength)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    RenderSettings& settings = NewSettings();
    settings.m_AmbientLight = ColorRGBAf(1, 0, 0, 1);
    settings.m_HaloTexture = PPtr<Texture2D>(5);
    settings.Reset();
    EXPECT_EQ(settings.m_AmbientLight, ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(settings.m_HaloTexture.GetInstanceID(), 5) << "references are kept";

    // Each row gives both inputs and both expected results. In the first, density 3 comes down to
    // 1 and halo strength -1 goes up to 0; values already between 0 and 1 pass unchanged.
    const struct
    {
        float density, halo, wantDensity, wantHalo;
    } cases[] = {{3, -1, 1, 0}, {-0.5f, 2, 0, 1}, {0.25f, 0.75f, 0.25f, 0.75f},
                 // A stored NaN reads as 0, infinities as the nearer bound.
                 {kNaN, kNaN, 0, 0}, {kInf, kInf, 1, 1}, {-kInf, -kInf, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.density << " " << c.halo);
        settings.m_FogDensity = c.density;
        settings.m_HaloStrength = c.halo;
        settings.CheckConsistency();
        // Exact comparison works because a result is either a bound or the untouched input, with
        // no arithmetic that could round it.
        EXPECT_EQ(settings.m_FogDensity, c.wantDensity);
        EXPECT_EQ(settings.m_HaloStrength, c.wantHalo);
    }
}

TEST_F(RenderSettingsTest, FogReachesTheDeviceOnlyWhenEnabledWithAMode)
{
    // The first two rows show that a missing switch and a missing mode have the same effect: the
    // device gets start 10000, end 20000 and density 0, and the global mode is 0.
    const struct
    {
        const char* what;
        bool fog;
        int mode;
        float start, end, density;
        int globalMode;
    } cases[] = {
        {"fog off", false, 1, 10000, 20000, 0, 0},
        {"fog on, mode 0", true, 0, 10000, 20000, 0, 0},
        {"linear", true, 1, 5, 50, 0.3f, 1},
        {"exponential squared", true, 3, 5, 50, 0.3f, 3},
    };
    RenderSettings& settings = NewSettings();
    // These stay the same for all rows, so the 10000, 20000 and 0 expected without fog must come
    // from ApplyFog and not from the stored fields.
    settings.m_LinearFogStart = 5;
    settings.m_LinearFogEnd = 50;
    settings.m_FogDensity = 0.3f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.m_Fog = c.fog;
        settings.m_FogMode = c.mode;
        settings.ApplyFog();
        EXPECT_EQ(Lumaform::g_GlobalFogMode, c.globalMode);
        EXPECT_EQ(Builtin("quarn_FogStart"), Vector4f(c.start, c.start, c.start, c.start));
        EXPECT_EQ(Builtin("quarn_FogEnd"), Vector4f(c.end, c.end, c.end, c.end));
        EXPECT_EQ(Builtin("quarn_FogDensity"), Vector4f(c.density, c.density, c.density, c.density));
    }

    // The colour goes in whatever the mode, converted in linear space with alpha as stored.
    settings.m_Fog = false;
    settings.m_FogColor = ColorRGBAf(0.5f, 1, 0, 0.25f);
    // No colour-space source is installed yet, and the colour arrives exactly as stored.
    settings.ApplyFog();
    EXPECT_EQ(Builtin("quarn_FogColor"), Vector4f(0.5f, 1, 0, 0.25f));
    Linear();
    settings.ApplyFog();
    const Vector4f linear = Builtin("quarn_FogColor");
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055)^2.4, about 0.214, while 1 maps to
    // itself.
    EXPECT_NEAR(linear.x, 0.214f, 0.0005f);
    EXPECT_EQ(linear.y, 1.0f);
    EXPECT_EQ(linear.w, 0.25f);
}

TEST_F(RenderSettingsTest, AmbientHalfReachesTheDeviceHalvedInTheActiveColourSpace)
{
    RenderSettings& settings = NewSettings();
    settings.m_AmbientLight = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    Gamma();
    settings.SetupAmbient();
    EXPECT_EQ(m_Device.lastAmbient[0], 0.25f);
    EXPECT_EQ(m_Device.lastAmbient[2], 0.25f);
    EXPECT_EQ(m_Device.lastAmbient[3], 0.5f);
    Linear();
    settings.SetupAmbient();
    // The colour is converted first and halved second: 0.5 becomes about 0.214, then 0.107.
    // Halving first would convert 0.25 and give about 0.051.
    EXPECT_NEAR(m_Device.lastAmbient[0], 0.107f, 0.0005f);
    EXPECT_NEAR(m_Device.lastAmbient[1], 0.107f, 0.0005f);
    EXPECT_EQ(m_Device.lastAmbient[3], 0.5f) << "alpha is halved, never converted";
}

TEST_F(RenderSettingsTest, FogFactorFollowsTheDensityWhateverTheMode)
{
    RenderSettings& settings = NewSettings();
    // Fog is off in new settings, so the factor is 0 at any distance tried, however large.
    EXPECT_EQ(settings.CalcFogFactor(100), 0.0f);
    EXPECT_EQ(settings.CalcFogFactor(1e6f), 0.0f);
    settings.m_Fog = true;
    settings.m_FogMode = 1;
    // The default density 0.01 times 100 is 1, giving 1 - e^-1, about 0.632. Mode 1 with the
    // default range of 0 to 300 would give a third if the mode counted.
    EXPECT_NEAR(settings.CalcFogFactor(100), 1.0f - std::exp(-1.0f), 1e-6f);
    EXPECT_EQ(settings.CalcFogFactor(0), 0.0f);
}

TEST_F(RenderSettingsTest, AwakeningSetsTheGlobalTexturesAndSwitchesFixedFunctionLightsOff)
{
    // Fatal, since a null built-in texture would equal the null returned for an unset property,
    // and the comparisons below would prove nothing.
    ASSERT_NE(builtintex::GetHaloTexture(), nullptr) << "post-initialisation made the built-in textures";
    RenderSettings& settings = NewSettings();
    settings.m_Fog = true;
    settings.m_FogMode = 2;
    // Drops the calls recorded during setup, so the count below covers the awakening alone.
    m_Device.ClearCalls();
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Lumaform::g_GlobalFogMode, 2);
    EXPECT_EQ(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), "DisableLights"), 1);

    // Reads a texture from Lumaform's global property sheet, giving null when the property has no
    // entry.
    const auto globalTexture = [](const char* name) -> Texture* {
        Lumaform::FastPropertyName property;
        property.Init(name);
        const Lumaform::TexEnv* env = Lumaform::g_GlobalProperties->GetTexEnv(property);
        return env != nullptr ? env->GetTexture() : nullptr;
    };
    EXPECT_EQ(globalTexture("_LightTextureB0"), builtintex::GetAttenuationTexture());
    EXPECT_EQ(globalTexture("_HaloFalloff"), builtintex::GetHaloTexture()) << "no halo texture: the built-in one";

    // A halo texture of the scene's own; a missing reference falls back again.
    Texture2D* halo = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    settings.m_HaloTexture = halo;
    // Assigning the field does not reach the global property by itself, so the texture is applied
    // again after each change.
    settings.ApplyHaloTexture();
    EXPECT_EQ(globalTexture("_HaloFalloff"), halo);
    // No object has this ID, so the reference is set but resolves to nothing, which must count the
    // same as having no halo texture.
    settings.m_HaloTexture = PPtr<Texture2D>(123456);
    settings.ApplyHaloTexture();
    EXPECT_EQ(globalTexture("_HaloFalloff"), builtintex::GetHaloTexture());
}

TEST_F(RenderSettingsTest, DefaultSpotCookieIsTheScenesElseNone)
{
    RenderSettings& settings = NewSettings();
    // No built-in "Soft.psd" is registered here.
    EXPECT_EQ(settings.GetDefaultSpotCookie(), nullptr);
    Texture2D* cookie = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    // The scene's own cookie is used as soon as the field refers to a live texture.
    settings.m_SpotCookie = cookie;
    EXPECT_EQ(settings.GetDefaultSpotCookie(), cookie);
}
} // namespace
