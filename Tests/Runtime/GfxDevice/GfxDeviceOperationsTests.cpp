/*
 * Drives a RecordingGfxDevice, which logs the calls it receives as strings, and compares that log
 * with the exact sequence an operation should produce. Reload services, the plugin marker and the
 * current device are process-wide, so a test that installs one of them clears it before it ends.
 * The last test turns to device setup: how the threading wish and the command line become creation
 * flags, and which device results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// The reload callbacks capture nothing, so they note their arrival here; the list is cleared
// before each run that is checked.
std::vector<std::string> g_Services;
} // namespace

TEST(GfxDeviceOperations, WorldMatrixTypeSetsNormalHandlingAndCullingFlip)
{
    RecordingGfxDevice device;
    float matrix[16] = {};
    // One marked element lets the check at the end tell that the matrix was stored and not only
    // announced.
    matrix[12] = 5.0f;
    struct Case { int type; const char* call; };
    // In this table the value 4 within the type adds the culling flip and the rest selects the
    // normal handling: 6 = 4 + 2 gives mode 2 with flip, 4 gives mode 0 with flip.
    const Case cases[] = {
        {0, "SetNormalizationBackface 0"},
        {1, "SetNormalizationBackface 1"},
        {2, "SetNormalizationBackface 2"},
        {4, "SetNormalizationBackface 0 flip"},
        {6, "SetNormalizationBackface 2 flip"},
    };
    for (const Case& c : cases)
    {
        device.ClearCalls();
        device.SetWorldMatrixAndType(matrix, TransformType(c.type));
        // Comparing the whole list also fixes the order, matrix first, and rules out extra calls.
        EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SetWorldMatrix", c.call})) << c.type;
    }
    EXPECT_EQ(device.GetWorldMatrix()[12], 5.0f);
}

TEST(GfxDeviceOperations, SurfaceFlagsFormForwardsAndPresentWithChannelsPresents)
{
    RecordingGfxDevice device;
    RenderSurfaceHandle colors[2];
    device.SetRenderTargets(2, colors, RenderSurfaceHandle(), 3, kCubeFaceNY);
    const std::vector<std::string> plain = device.Calls();
    device.ClearCalls();
    // The form with a trailing flags argument must record the same calls as the form without it,
    // even with bits set.
    device.SetRenderTargets(2, colors, RenderSurfaceHandle(), 3, kCubeFaceNY, 0xFFu);
    EXPECT_EQ(device.Calls(), plain);

    device.ClearCalls();
    device.PresentFrame(nullptr);
    EXPECT_EQ(device.Calls(), std::vector<std::string>{"PresentFrame"});

    // The back end's back-buffer surfaces are kept as handed over.
    RenderSurfaceBase* color = reinterpret_cast<RenderSurfaceBase*>(&colors[0]);
    // The pointer serves only as an identity to compare. No depth surface is set, so that handle
    // must still be invalid.
    device.SetBackBufferColorSurface(color);
    EXPECT_EQ(device.GetBackBufferColorSurface().object, color);
    EXPECT_FALSE(device.GetBackBufferDepthSurface().IsValid());
}

TEST(GfxDeviceOperations, MaterialPropertiesAreCopied)
{
    RecordingGfxDevice device;
    MaterialPropertyBlock block;
    Lumaform::FastPropertyName color, scale;
    color.Init("_Color");
    scale.Init("_Scale");
    block.AddPropertyVector(color, Vector4f(1, 2, 3, 4));
    block.AddPropertyFloat(scale, 9.0f);
    // The block is cleared and refilled right after this call, so the checks below pass only if
    // the device holds its own copy of names and values.
    device.SetMaterialProperties(block);
    block.Clear();
    // Reusing the name of the vector would show as a 7 in the values if the device still looked
    // into the block.
    block.AddPropertyFloat(color, 7.0f);

    ASSERT_EQ(device.GetMaterialPropertyList().size(), 2u);
    EXPECT_EQ(device.GetMaterialPropertyList()[0].name, color);
    EXPECT_EQ(device.GetMaterialPropertyList()[1].name, scale);
    const std::vector<float> values(device.GetMaterialPropertyValues().begin(), device.GetMaterialPropertyValues().end());
    // Values lie flat in the order they were added: four floats for the vector, then one for the
    // scale.
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 9}));
}

TEST(GfxDeviceOperations, ReloadCallsTheServicesInOrder)
{
    RecordingGfxDevice device;
    // Nothing registered: nothing to call, nothing breaks.
    device.ReloadResources();

    GfxReloadServices services;
    services.reloadAllTextures = [](bool unload, bool load, bool forceUnloadAll) {
        // The three arguments become digits, so "textures 110" means unload and load were true and
        // forceUnloadAll false.
        g_Services.push_back(std::string("textures ") + (unload ? "1" : "0") + (load ? "1" : "0") + (forceUnloadAll ? "1" : "0"));
    };
    services.reloadAllShaders = [] { g_Services.push_back("shaders"); };
    services.releaseAllRenderTextures = [] { g_Services.push_back("render textures"); };
    SetGfxReloadServices(services);

    struct Case { uint32_t flags; std::vector<std::string> calls; };
    // Flag 4 reloads textures, 2 reloads shaders and 1 releases render textures. 7 = 4 + 2 + 1
    // runs all three in that order, and 0 runs none.
    const Case cases[] = {
        {7, {"textures 110", "shaders", "render textures"}},
        {4, {"textures 110"}},
        {2, {"shaders"}},
        {1, {"render textures"}},
        {0, {}},
    };
    for (const Case& c : cases)
    {
        g_Services.clear();
        device.CommonReloadResources(c.flags);
        EXPECT_EQ(g_Services, c.calls) << c.flags;
    }
    g_Services.clear();
    // The form without flags must reach all three services, as flags 7 do.
    device.ReloadResources();
    EXPECT_EQ(g_Services.size(), 3u);
    SetGfxReloadServices(GfxReloadServices());
}

TEST(GfxDeviceOperations, TexEnvDataSetsTextureAndTransformOfLowUnits)
{
    RecordingGfxDevice device;
    // ApplyTexEnvData takes no device argument, so the recorder has to be the current device
    // first. It is a local object, hence the reset to null before the test ends.
    SetGfxDevice(&device);
    TexEnvData data = {};
    data.textureID = TextureID(42);
    data.mipBias = -0.5f;
    // Dimension, texgen mode and the identity flag share one 16-bit field, with texgen shifted
    // into place. The expected strings show them unpacked again as dim 4, texgen 4 and identity.
    data.flags = uint16_t(kTexDimCube | (kTexGenCubeReflect << TexEnvData::kFlagTexGenShift) | TexEnvData::kFlagIdentityMatrix);
    data.matrix.m_Data[0] = 2.0f;

    ApplyTexEnvData(3, 1, data);
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{
        "SetTexture stage 2 unit 3 sampler 1 id 42 dim 4 bias -0.500000",
        "SetTextureTransform unit 3 dim 4 texgen 4 identity m0 2.000000"}));

    device.ClearCalls();
    // Unit 3 got a texture and a transform. Unit 8 lies beyond the units that take a transform, so
    // the texture call is all that remains.
    ApplyTexEnvData(8, 8, data);
    EXPECT_EQ(device.Calls(), std::vector<std::string>{"SetTexture stage 2 unit 8 sampler 8 id 42 dim 4 bias -0.500000"});
    SetGfxDevice(nullptr);
}

TEST(GfxDeviceOperations, CustomMarkersReachThePluginMarker)
{
    RecordingGfxDevice device;
    // No marker function is set at this point, and the call must still return normally.
    device.InsertCustomMarker(5);
    // Static storage lets the lambda write the variable without a capture.
    static int s_Marker = 0;
    SetPluginsRenderMarker([](int marker) { s_Marker = marker; });
    device.InsertCustomMarker(17);
    EXPECT_EQ(s_Marker, 17);
    SetPluginsRenderMarker(nullptr);
}

TEST(GfxDeviceSetup, ThreadedWishNeverDropsTheDirectFlag)
{
    // The automatic wish, 0, depends on the machine, so its expected result is worked out from the
    // processor count.
    const bool manyProcessors = systeminfo::GetProcessorCount() > 1;
    const char* interactive[] = {"player"};
    SetupArgv(1, interactive);
    // Flag 4 is in each result. Wish 1 adds flag 1, giving 5, wish 2 leaves it off, and wish 0
    // adds it only with more than one processor.
    EXPECT_EQ(ComputeGfxDeviceCreationFlags(1), 5u);
    EXPECT_EQ(ComputeGfxDeviceCreationFlags(2), 4u);
    EXPECT_EQ(ComputeGfxDeviceCreationFlags(0), manyProcessors ? 5u : 4u);

    const char* batch[] = {"player", "-batchmode"};
    SetupArgv(2, batch);
    // Batch mode turns the automatic wish to 4 whatever the processor count, while an explicit
    // wish of 1 still gives 5.
    EXPECT_EQ(ComputeGfxDeviceCreationFlags(0), 4u);
    EXPECT_EQ(ComputeGfxDeviceCreationFlags(1), 5u);

    // Whatever the wish, the device made is the real one on this thread.
    RegisterRecordingGfxDevice();
    SetSelectedGLESVersion(0);
    SetupArgv(1, interactive);
    // An assertion that ends the test on failure, because the lines below refer to the created
    // device.
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(&GetRealGfxDevice(), &GetGfxDevice());
    EXPECT_EQ(g_ForcedGfxThreadingMode, 0);
    // The test frees the device that the setup made, then clears the pointer so that nothing later
    // finds the deleted object.
    delete &GetGfxDevice();
    SetGfxDevice(nullptr);
}
