// The capability record and its OpenGL ES set-ups: on fake driver strings for vendor paths the
// test driver lacks, and on real OpenGL ES 2.0 and 3.0 contexts.
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"
#include "Runtime/GfxDevice/opengles30/ExtensionsGLES30.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using QuarnTest::FakeGLDriver;
using QuarnTest::GLESVersion;

// Shared between ScopedPhysicalMemory, which writes it, and FakePhysicalBytes, which reads it. It
// sits at file scope because the query is a plain function pointer and has no argument to carry
// the size. Zero stands for an unknown size.
long long gFakeMemoryBytes = 0;
// Reports failure for a size of zero, though it still writes the output, so a caller has to go by
// the return value.
bool FakePhysicalBytes(long long* bytes)
{
    *bytes = gFakeMemoryBytes;
    return gFakeMemoryBytes != 0;
}
// Fails without touching its outputs, which leaves FakePhysicalBytes as the one source of a size
// in this table.
bool NoPageCounts(unsigned long long*, unsigned long long*)
{
    return false;
}
const PhysicalMemoryQueries kFakeMemory = {&FakePhysicalBytes, &NoPageCounts};

// The record as the set-up of the version leaves it on a fake driver; extra sets what a case adds.
GraphicsCaps CapsOnFakeDriver(int version, const char* renderer, const char* extensions,
                              const std::function<void(FakeGLDriver&)>& extra = {})
{
    // The fake driver lasts only until the return, so callers should check the returned record and
    // not ask the driver again. The same goes for g_GraphicsCapsGLES, which the ES 2.0 set-up
    // points at the gles member of the record it fills.
    FakeGLDriver driver;
    driver.SetPlainDriver(renderer, version == 3 ? "OpenGL ES 3.0 x" : "OpenGL ES 2.0 x", extensions);
    // Runs after SetPlainDriver, so a case can replace plain values, and before the set-up, which
    // reads them. An empty function tests false and is skipped.
    if (extra)
        extra(driver);
    LogCapture log;
    GraphicsCaps caps;
    // Only 3 selects the ES 3.0 set-up; any other number takes the ES 2.0 path.
    if (version == 3)
        caps.InitGLES30();
    else
        InitCommonExtensionsGLES2(&caps);
    return caps;
}

// Physical memory of the given size in MB (0: unknown) while it lives.
class ScopedPhysicalMemory
{
public:
    explicit ScopedPhysicalMemory(long long megabytes)
    {
        // Bytes are what the query reports: 450 MB becomes 471859200, and 0 MB stays 0, which
        // makes FakePhysicalBytes return false.
        gFakeMemoryBytes = megabytes * 1048576LL;
        SetPhysicalMemoryQueries(&kFakeMemory);
    }
    // Passes null and not the table that was set before, so these scopes must not be nested: the
    // end of an inner one would also end the fake size of the outer one.
    ~ScopedPhysicalMemory() { SetPhysicalMemoryQueries(nullptr); }
};

// Checks a record that no set-up has touched. Texture formats 0 to 14 start on and the rest off;
// among render formats only 7 and 9 start on. The set-ups work from these defaults, so a format
// they don't support has to be switched off explicitly.
TEST(GraphicsCaps, DefaultFormatFlagsCoverTheFormatsEveryGPUSamples)
{
    GraphicsCaps caps;
    for (int format = 0; format < kGraphicsCapsTextureFormatCount; ++format)
        EXPECT_EQ(caps.supportsTextureFormat[format], format <= 14) << "texture format " << format;
    for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], format == 7 || format == 9) << "render format " << format;
    EXPECT_EQ(caps.CheckGPUSupported(), "");
}

TEST(GraphicsCaps, DeferredLightingNeedsEveryFeatureAndEnoughOrUnknownMemory)
{
    struct Case
    {
        const char* what;
        long long memoryMB;
        int shaderLevel;
        bool twoSidedStencil;
        bool depthFormat;
        bool expected;
    };
    // Each failing row changes one input of the passing first row, so the false result has a
    // single cause. The 450 and 400 MB rows place the limit above 400 and show that 450 itself is
    // enough. A size of 0 counts as unknown and does not block the feature.
    const Case cases[] = {
        {"all features, 1 GB", 1024, 30, true, true, true},
        {"memory unknown", 0, 30, true, true, true},
        {"exactly 450 MB", 450, 30, true, true, true},
        {"400 MB", 400, 30, true, true, false},
        {"shader level 20", 1024, 20, true, true, false},
        {"no two-sided stencil", 1024, 30, false, true, false},
        {"no depth render target", 1024, 30, true, false, false},
    };
    for (const Case& c : cases)
    {
        // In place before the record is built and until SharedCapsPostInitialize has run, so the
        // whole derivation sees the row's size.
        ScopedPhysicalMemory memory(c.memoryMB);
        GraphicsCaps caps;
        caps.shaderLevel = c.shaderLevel;
        // Held true in each row, as is hasDepthStencilAsStencil, so neither can be the reason for
        // a false result.
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[1] = c.depthFormat;
        caps.hasDepthStencilAsStencil = true;
        caps.hasTwoSidedStencil = c.twoSidedStencil;
        // Derives hasDeferredLighting from the fields set above, so it has to come after them.
        caps.SharedCapsPostInitialize();
        EXPECT_EQ(caps.hasDeferredLighting, c.expected) << c.what;
    }
}

TEST(GraphicsCaps, FindGLExtensionMatchesWholeWordsOnly)
{
    struct Case
    {
        const char* extensions;
        const char* name;
        bool expected;
    };
    // A match counts only when blanks or the ends of the string enclose it. In "XGL_B GL_BX" the
    // name GL_B occurs twice, once with a letter before it and once with a letter after it, so
    // both are refused. The first row needs the search to go on after such a refusal. An empty
    // name or a null on either side gives false.
    const Case cases[] = {
        {"GL_OES_depth24 GL_OES_depth", "GL_OES_depth", true},   // a prefix first, the word later
        {"GL_OES_depth24 GL_OES_depth_texture", "GL_OES_depth", false},
        {"GL_OES_depth24", "GL_OES_depth24", true},
        {"GL_A GL_B GL_C", "GL_B", true},
        {"XGL_B GL_BX", "GL_B", false},
        {"GL_A GL_B", "GL_A GL_B", false}, // a name with a blank never matches
        {"GL_A", "", false},
        {nullptr, "GL_A", false},
        {"GL_A", nullptr, false},
    };
    // The message swaps null for a text because streaming a null const char* is undefined
    // behaviour.
    for (const Case& c : cases)
        EXPECT_EQ(FindGLExtension(c.extensions, c.name), c.expected)
            << (c.extensions ? c.extensions : "(null)") << " / " << (c.name ? c.name : "(null)");
}

TEST(GraphicsCapsGLES, StringsDetailAndMemoryFromTheDriver)
{
    struct Case
    {
        const char* version;
        long long memoryMB;
        const char* driverVersion;
        const char* detail;
        float videoMemoryMB;
    };
    // The detail is the text after a numeric ES version, or "n/a" when there is none or the prefix
    // does not parse, as with "x.0". The video memory figures fit a quarter of physical memory
    // rounded up to a power of two: 1000 MB gives 250, then 256, and 3000 MB gives 750, then 1024.
    // Unknown memory gives 16.
    const Case cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-124.1", 1024, "OpenGL ES 2.0 IMGSGX543-124.1", "IMGSGX543-124.1", 256},
        {"OpenGL ES 3.0 Apple A7 GPU - 53.13", 1000, "OpenGL ES 3.0 Apple A7 GPU - 53.13", "Apple A7 GPU - 53.13", 256},
        {"OpenGL ES 3.0", 3000, "OpenGL ES 3.0", "n/a", 1024},
        {"OpenGL ES-CM 1.1 extra", 512, "OpenGL ES-CM 1.1 extra", "extra", 128},
        {"OpenGL 4.5 core", 512, "OpenGL 4.5 core", "n/a", 128},
        {"OpenGL ES x.0 words", 512, "OpenGL ES x.0 words", "n/a", 128},
        {nullptr, 0, "<unknown>", "n/a", 16},
    };
    for (const Case& c : cases)
    {
        FakeGLDriver driver;
        driver.SetPlainDriver("PowerVR SGX 543", "", "GL_OES_depth24");
        // Replaces the version that SetPlainDriver set. The last row passes null here, which must
        // end up as "<unknown>" in the record.
        driver.SetString(GL_VERSION, c.version);
        driver.SetString(GL_VENDOR, nullptr);
        ScopedPhysicalMemory memory(c.memoryMB);
        LogCapture log;
        GraphicsCaps caps;
        InitCommonExtensionsGLES2(&caps);
        EXPECT_EQ(caps.driverVersion, c.driverVersion);
        EXPECT_EQ(caps.fixedVersion, c.driverVersion);
        EXPECT_EQ(caps.driverDetail, c.detail) << c.driverVersion;
        EXPECT_EQ(caps.vendorName, "<unknown>");
        EXPECT_EQ(caps.videoMemoryMB, c.videoMemoryMB) << c.memoryMB << " MB";
        // The global points into this very record and holds no copy, so it is usable only while
        // caps lives.
        EXPECT_EQ(g_GraphicsCapsGLES, &caps.gles);
        // One search across three lines, so it checks their order, spacing and line breaks as well
        // as the values.
        EXPECT_NE(log.ConsoleText().find(std::string("Renderer: PowerVR SGX 543\nVendor:   <unknown>\nVersion:  ") +
                                         c.driverVersion + "\n"),
                  std::string::npos)
            << log.ConsoleText();
        EXPECT_NE(log.ConsoleText().find("GL_OES_depth24"), std::string::npos);
    }
}

TEST(GraphicsCapsGLES, MissingExtensionStringIsReportedAndAnswersFalse)
{
    FakeGLDriver driver;
    driver.SetPlainDriver("Adreno (TM) 330", "OpenGL ES 2.0 V@45.0", nullptr);
    // Both marker entry points exist, so the false hasDebugMarkers below can only come from the
    // missing extension string.
    driver.AddProc("glPushGroupMarkerEXT");
    driver.AddProc("glPopGroupMarkerEXT");
    LogCapture log;
    GraphicsCaps caps;
    InitCommonExtensionsGLES2(&caps);
    EXPECT_NE(log.ConsoleText().find("glGetString(GL_EXTENSIONS) - failure"), std::string::npos);
    EXPECT_FALSE(QueryExtension("GL_EXT_debug_marker"));
    EXPECT_FALSE(caps.gles.hasDebugMarkers);
    // Asked again once the driver has a string.
    driver.SetString(GL_EXTENSIONS, "GL_EXT_debug_marker");
    // Passes only if the failed read was not remembered as an empty list; the query has to go back
    // to the driver.
    EXPECT_TRUE(QueryExtension("GL_EXT_debug_marker"));
}

TEST(GraphicsCapsGLES, GPUFamilyFlagsComeFromTheRendererStringOnly)
{
    struct Case
    {
        const char* renderer;
        bool pvr, mali, adreno, tegra, intel;
    };
    // The llvmpipe row matches no family, so an unknown renderer must leave all five flags false.
    const Case cases[] = {
        {"PowerVR SGX 543", true, false, false, false, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, false, false, false, false},
        {"Mali-400 MP", false, true, false, false, false},
        {"Adreno (TM) 330", false, false, true, false, false},
        {"NVIDIA Tegra 3", false, false, false, true, false},
        {"Intel(R) HD Graphics", false, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        const GraphicsCaps caps = CapsOnFakeDriver(2, c.renderer, "");
        const GraphicsCapsGLES& g = caps.gles;
        EXPECT_EQ(g.isPVR, c.pvr) << c.renderer;
        EXPECT_EQ(g.isMali, c.mali) << c.renderer;
        EXPECT_EQ(g.isAdreno, c.adreno) << c.renderer;
        EXPECT_EQ(g.isTegra, c.tegra) << c.renderer;
        EXPECT_EQ(g.isIntel, c.intel) << c.renderer;
        // Follows from the family flags: on for Adreno and Tegra, off for the other renderers in
        // the table.
        EXPECT_EQ(g.highpFragmentDefault, c.adreno || c.tegra) << c.renderer;
        EXPECT_TRUE(caps.clearAfterDiscard);
    }
}

TEST(GraphicsCapsGLES, OptionalFeaturesNeedTheExtensionAndItsEntryPoints)
{
    struct Case
    {
        const char* extensions;
        bool withEntries;
        bool expected;
    };
    // The second row has the extensions without entry points and the third has entry points
    // without the extensions. Both must fail, so neither half is enough alone.
    const Case cases[] = {
        {"GL_EXT_debug_marker GL_QCOM_alpha_test GL_KHR_debug", true, true},
        {"GL_EXT_debug_marker GL_QCOM_alpha_test GL_KHR_debug", false, false},
        {"GL_OES_depth24", true, false},
    };
    for (const Case& c : cases)
    {
        // Capturing by reference is fine because the function runs inside this call, while c is
        // still alive.
        const GraphicsCaps caps = CapsOnFakeDriver(2, "Adreno (TM) 330", c.extensions, [&](FakeGLDriver& driver) {
            if (c.withEntries)
            {
                for (const char* name : {"glPushGroupMarkerEXT", "glPopGroupMarkerEXT", "glAlphaFuncQCOM",
                                         "glDebugMessageControlKHR", "glDebugMessageCallbackKHR"})
                    driver.AddProc(name);
            }
        });
        EXPECT_EQ(caps.gles.hasDebugMarkers, c.expected) << c.extensions;
        EXPECT_EQ(caps.gles.hasAlphaTestQCOM, c.expected) << c.extensions;
        EXPECT_EQ(caps.gles.hasDebugKHR, c.expected) << c.extensions;
    }
}

TEST(GraphicsCapsGLES30, LimitsFromTheDriverAreClamped)
{
    struct Case
    {
        int attributes, combinedUnits, colorAttachments;
        int expectAttributes, expectUnits, expectMRTs;
    };
    // Attributes are capped at 11, texture units at 32 and colour attachments at 4, and smaller
    // values pass through, as 8 attributes do. Units also have a floor: a driver answer of 0
    // becomes 1.
    const Case cases[] = {
        {16, 48, 8, 11, 32, 4},
        {12, 16, 4, 11, 16, 4},
        {8, 0, 1, 8, 1, 1},
    };
    for (const Case& c : cases)
    {
        const GraphicsCaps caps = CapsOnFakeDriver(3, "Mali-T628", "", [&](FakeGLDriver& driver) {
            driver.SetInteger(GL_MAX_VERTEX_ATTRIBS, c.attributes);
            driver.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, c.combinedUnits);
            driver.SetInteger(GL_MAX_COLOR_ATTACHMENTS, c.colorAttachments);
        });
        EXPECT_EQ(caps.gles.maxAttributes, c.expectAttributes);
        // The one clamped unit count feeds all three texture limits, so they must stay equal.
        EXPECT_EQ(caps.maxTexImageUnits, c.expectUnits);
        EXPECT_EQ(caps.maxTexCoords, c.expectUnits);
        EXPECT_EQ(caps.maxTexUnits, c.expectUnits);
        EXPECT_EQ(caps.maxMRTs, c.expectMRTs);
        EXPECT_EQ(gExtFuncGLES, &gExtFuncGLES3);
    }
}

TEST(GraphicsCapsGLES30, FloatRenderTargetsFollowTheColorBufferExtensions)
{
    struct Case
    {
        const char* extensions;
        bool half, hdrAndFloat;
    };
    // The float extension alone also turns on the half-float formats, while the half-float
    // extension does not turn on the float ones.
    const Case cases[] = {
        {"GL_EXT_color_buffer_float", true, true},
        {"GL_EXT_color_buffer_half_float", true, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        const GraphicsCaps caps = CapsOnFakeDriver(3, "Mali-T628", c.extensions);
        const bool* rt = caps.supportsRenderTextureFormat;
        for (int format : {2, 13, 15})
            EXPECT_EQ(rt[format], c.half) << c.extensions << " format " << format;
        for (int format : {11, 12, 14})
            EXPECT_EQ(rt[format], c.hdrAndFloat) << c.extensions << " format " << format;
        // DefaultHDR keeps the record's default without the float extension.
        for (int format : {0, 1, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 21})
            EXPECT_TRUE(rt[format]) << format;
        // Stays off in each row, even with the float extension.
        EXPECT_FALSE(rt[10]);
    }
}

TEST(GraphicsCapsGLES30, CompressedFormatsFollowTheirExtensions)
{
    const GraphicsCaps caps = CapsOnFakeDriver(3, "PowerVR Rogue G6430",
                                               "GL_IMG_texture_compression_pvrtc GL_EXT_texture_compression_dxt1 "
                                               "GL_ANGLE_texture_compression_dxt5 GL_APPLE_texture_format_BGRA8888");
    // Formats 2 and 11 are on in a fresh record, so their false results below show that the set-up
    // clears defaults the driver doesn't back.
    const bool* tex = caps.supportsTextureFormat;
    EXPECT_TRUE(tex[14]);  // BGRA32
    EXPECT_FALSE(tex[2]);  // ARGB4444
    EXPECT_TRUE(tex[10]);  // DXT1
    // The string names DXT1 and DXT5 extensions but none for DXT3, so each of the three is decided
    // separately.
    EXPECT_FALSE(tex[11]); // DXT3
    EXPECT_TRUE(tex[12]);  // DXT5
    for (int format = 30; format <= 33; ++format)
        EXPECT_TRUE(tex[format]) << format;
    EXPECT_FALSE(tex[35]);
    for (int format : {34, 41, 42, 43, 44, 45, 46, 47})
        EXPECT_TRUE(tex[format]) << format;
    for (int format = 48; format <= 59; ++format)
        EXPECT_FALSE(tex[format]) << format;
    EXPECT_TRUE(caps.gles.isPVR);
}

TEST(GraphicsCapsGLES30, VendorWorkarounds)
{
    struct Case
    {
        const char* renderer;
        bool emulator, adreno;
    };
    // The first two renderers both begin with "Mali", so that name alone must not trigger the
    // emulator workarounds.
    const Case cases[] = {
        {"Mali OpenGL ES Emulator 2.2.1", true, false},
        {"Mali-T628", false, false},
        {"Adreno (TM) 330", false, true},
    };
    for (const Case& c : cases)
    {
        const GraphicsCaps caps = CapsOnFakeDriver(3, c.renderer, "");
        EXPECT_EQ(caps.gles.emulatorWorkarounds, c.emulator) << c.renderer;
        // Adreno loses uniform buffer bones and mapped vertex streams but keeps transform feedback
        // skinning, which is expected for each renderer.
        EXPECT_EQ(caps.gles.allowUniformBufferBones, !c.adreno) << c.renderer;
        EXPECT_EQ(caps.gles.mapDynamicVertexStreams, !c.adreno) << c.renderer;
        EXPECT_TRUE(caps.gles.hasTransformFeedbackSkinning);
    }
}

// On the real driver of each version.
class GraphicsCapsRealContextTests : public QuarnTest::GLContextFixture
{
protected:
    void InitCaps(GraphicsCaps& caps)
    {
        if (GetParam() == GLESVersion::kGLES3)
            caps.InitGLES30();
        else
            InitCommonExtensionsGLES2(&caps);
    }
};

TEST_P(GraphicsCapsRealContextTests, FillsTheRecordFromTheDriver)
{
    // Comes before the set-up so that no extension list remembered from an earlier test can answer
    // for this context.
    gles::ForgetGLExtensions();
    LogCapture log;
    GraphicsCaps caps;
    InitCaps(caps);
    const bool gles3 = GetParam() == GLESVersion::kGLES3;

    const std::string prefix = gles3 ? "OpenGL ES 3.0 " : "OpenGL ES 2.0 ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It is an ASSERT because substr on the next line would throw if the version were shorter than
    // the prefix.
    ASSERT_EQ(caps.driverVersion.rfind(prefix, 0), 0u) << caps.driverVersion;
    EXPECT_EQ(caps.driverDetail, caps.driverVersion.substr(prefix.size()));
    EXPECT_EQ(caps.rendererName, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    // The cap of 11 applies on ES 3.0 only. A driver limit of 16 is recorded as 11 there and as 16
    // on ES 2.0.
    EXPECT_EQ(caps.gles.maxAttributes, gles3 ? std::min(attributes, 11) : attributes);
    EXPECT_GT(caps.gles.maxVaryings, 0);
    EXPECT_FALSE(caps.gles.isPVR);
    EXPECT_EQ(gExtFuncGLES, gles3 ? &gExtFuncGLES3 : &gExtFuncGLES2);
    if (gles3)
    {
        EXPECT_TRUE(caps.hasMultiSample);
        EXPECT_GT(caps.gles.maxSamples, 0);
        EXPECT_GE(caps.maxMRTs, 1);
        EXPECT_LE(caps.maxMRTs, 4);
        EXPECT_GT(caps.gles.maxUniformBlockSize, 0);
        EXPECT_TRUE(caps.gles.useUniformBuffersForBuiltins);
    }
    // Only the 3.0 device uploads volume textures.
    EXPECT_EQ(caps.has3DTexture, gles3);
    // The set-up must not leave a GL error behind, for instance from asking an ES 2.0 context for
    // a limit it doesn't know.
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(GraphicsCapsRealContextTests, AnInjectedAttributeLimitBelowTheCapStays)
{
    // No SetPlainDriver here, unlike the other cases: the test injects just this one limit. As 8
    // is below the cap of 11, both versions must record it unchanged.
    FakeGLDriver driver;
    driver.SetInteger(GL_MAX_VERTEX_ATTRIBS, 8);
    LogCapture log;
    GraphicsCaps caps;
    InitCaps(caps);
    EXPECT_EQ(caps.gles.maxAttributes, 8);
}

// Runs both tests of the fixture once for each ES version, with the version's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(GLES, GraphicsCapsRealContextTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
