/*
 * Drives the threaded graphics client from the test's own thread and checks what comes out at a
 * recording device that turns each call it gets into a line of text. Calls on the client become
 * commands in a ring buffer, a worker reads them in order and calls the real device, and a test
 * waits for the worker before it compares the text. Clients without a render thread, clients whose
 * worker is stepped by hand, and clients that write into plain caller memory let the tests look at
 * direct calls, single commands and the exact byte layout. The fixture holds the client and a
 * pointer to the recorder, and it sets and clears the process-wide device pointers, creator and
 * threading mode around each test. Tests that change other globals, such as the capability record,
 * the global property sheet or the clock, put them back themselves before they end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommandBlocks.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ThreadableRecordingGfxDevice.h"

namespace
{
using Calls = std::vector<std::string>;

// Shared base of most tests. A test calls one of the Make functions first, which fill m_Client and
// m_Recorder together, then writes commands through the client and reads them back with Replayed
// or Received. The text that comes back is cleared on each look, so every comparison covers just
// the calls made since the previous one.
class GfxDeviceThreaded : public testing::Test
{
protected:
    // The last-command number outlives a single worker, so it is set back before each test. The
    // last test of this file depends on it: it expects a last command of 0 in the message for the
    // very first command, which would show an older id if an earlier test's number were still
    // there.
    void SetUp() override
    {
        RegisterThreadableRecordingGfxDevice();
        GfxDeviceWorker::ResetLastCommand();
    }
    // The client goes first, because destroying a threaded one sends the quit command and joins
    // the render thread, which still uses the real device until then. Only afterwards are the
    // creator, both device pointers and the threading mode put back, so the next test does not
    // start with pointers to a device that is gone.
    void TearDown() override
    {
        m_Client.reset();
        RegisterGfxDeviceCreator(kGfxRendererNull, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    // Returns a client with a running render thread and a ring of bufferSize bytes. Whatever the
    // device recorded while it was being created is thrown away after the wait, so the first
    // Replayed of a test holds only that test's own calls. Clearing without the wait could let a
    // late creation call slip in behind it.
    GfxDeviceClient& MakeThreaded(uint32_t bufferSize)
    {
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded, bufferSize);
        m_Client.reset(static_cast<GfxDeviceClient*>(device));
        EXPECT_NE(nullptr, m_Client);
        m_Recorder = LastThreadableRecordingGfxDevice();
        // Synchronise with the render thread before reading what it recorded.
        m_Client->FinishRendering();
        m_Recorder->ClearCalls();
        return *m_Client;
    }
    // A client that writes into its buffer without a render thread (the recording tests' kind).
    void MakeUnthreaded()
    {
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, 0, 0x10000);
        m_Client.reset(static_cast<GfxDeviceClient*>(device));
        m_Recorder = LastThreadableRecordingGfxDevice();
    }
    // A client with a render thread (kGfxCreateThreaded) or, for 0, one that calls the real device
    // directly unless it records.
    GfxDeviceClient& MakeClient(uint32_t flags)
    {
        // The old client is destroyed before the next one is created. In the line below, the new
        // device is made while the argument is evaluated, before reset deletes the old object, so
        // without this step two clients would exist at the same time. Unlike MakeThreaded, this
        // function does not drop the calls made at creation; callers do that with Received.
        m_Client.reset();
        m_Client.reset(static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, flags, 0x10000)));
        EXPECT_NE(nullptr, m_Client);
        m_Recorder = LastThreadableRecordingGfxDevice();
        return *m_Client;
    }
    // What the real device received since the last look, from either kind of client.
    Calls Received()
    {
        // Only a threaded client needs the wait. For the other kind the calls were made on this
        // thread, so the list is already complete and holds no FinishRendering entry to strip.
        if (m_Client->IsThreaded())
            return Replayed();
        Calls recorded = m_Recorder->Calls();
        m_Recorder->ClearCalls();
        return recorded;
    }
    // Calls the worker made since the last look; the client's wait on FinishRendering orders them.
    Calls Replayed()
    {
        // FinishRendering is itself a recorded call, so the list can never be empty here, and its
        // entry is taken off the end again. After SetWireframe(true) the recorder holds
        // "SetWireframe 1" and "FinishRendering", and the caller gets just the first. If nothing
        // was written the result is an empty list. It must not be called during a recording, where
        // the client refuses to wait.
        m_Client->FinishRendering();
        Calls calls = m_Recorder->Calls();
        EXPECT_FALSE(calls.empty());
        if (!calls.empty() && calls.back() == "FinishRendering")
            calls.pop_back();
        m_Recorder->ClearCalls();
        return calls;
    }

    std::unique_ptr<GfxDeviceClient> m_Client;
    // Points to the device most recently created by the registered creator and does not own it. It
    // is valid only as long as the client that drives that device, so each function that makes a
    // new client also renews this pointer.
    ThreadableRecordingGfxDevice* m_Recorder = nullptr;
};

// Joins whole numbers with single blanks, the way the recorder prints arguments: Ints({3, 4, 5})
// gives "3 4 5", with no blank in front because the separator is left out while the text is still
// empty.
std::string Ints(std::initializer_list<long long> values)
{
    std::string text;
    for (long long v : values)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// Sixteen different values in quarter steps, so a swapped or shifted element shows up:
// TestMatrix(1) runs from 1 to 4.75. Quarters are exact in binary floating point, which lets tests
// compare the printed text and the raw memory without a tolerance.
Matrix4x4f TestMatrix(float start)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.GetPtr()[i] = start + float(i) * 0.25f;
    return m;
}

// One row of a round trip: a call on the client and the line the real device must record for it.
// An empty line in replayed means that the call is expected to send nothing.
struct RoundTripCase
{
    // The number of the command the row stands for. It documents the row in the large table and is
    // read only by the vertex buffer test, which has to stop after the commands that carry data.
    int id;
    std::function<void(GfxDeviceClient&)> write;
    std::string replayed;
};

// Runs one table row per command through a real render thread and compares the complete list of
// calls, so a lost, doubled, reordered or altered command fails alike. The arguments within a row
// mostly differ from each other, which makes two swapped ones visible in the text.
TEST_F(GfxDeviceThreaded, EveryWrittenCommandReachesTheRealDeviceOnceWithEqualArguments)
{
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float ambient[4] = {1.5f, -2.25f, 3.0f, 1e-7f};
    const Matrix4x4f world = TestMatrix(1.0f), view = TestMatrix(-3.0f), proj = TestMatrix(0.125f);
    const Matrix4x4f texMatrix = TestMatrix(7.0f);
    // The fields come out in the order position, spot direction, colour, range, attenuation,
    // angle, type. Behind the light index 3 the expected line therefore reads "1 2 3 0", "0 -1 0
    // 0", "0.5 0.25 0.125 1", "10 0.5 30 1".
    GfxVertexLight light;
    light.position = Vector4f(1, 2, 3, 0);
    light.spotDirection = Vector4f(0, -1, 0, 0);
    light.color = ColorRGBAf(0.5f, 0.25f, 0.125f, 1);
    light.range = 10;
    light.quadAtten = 0.5f;
    light.spotAngle = 30;
    light.type = 1;
    GfxFogParams fog;
    fog.mode = 2;
    fog.color[0] = 0.25f;
    fog.color[3] = 1;
    fog.start = 1;
    fog.end = 100;
    fog.density = 0.5f;
    // These 64 bytes serve two uploads: a 2 by 2 by 4 volume and a 4 by 4 image, both with four
    // bytes a texel. The values wrap at 256, so index 37 holds 259 - 256 = 3. The image upload
    // comes after the volume in the table, so it is the one left in lastUpload at the end.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    const std::string f4 = RecordedFloats(color, 4);
    // Both handles are empty now and are filled when the create rows run, because the lambdas hold
    // them by reference. The rows that use them must therefore stand between their creation and
    // their destruction. Each round creates them anew with texture ids 21 and 22, so the names
    // rs21 and rs22 come back every time.
    RenderSurfaceHandle rt, rtDepth;
    MaterialPropertyBlock properties;
    // One float and one vector give the expected line "2 2.5 1 -2 3 0.25": the number of
    // properties, then the five floats one after the other in the order they were added.
    properties.AddPropertyFloat(InternName("_Glow"), 2.5f);
    properties.AddPropertyVector(InternName("_Shift"), Vector4f(1, -2, 3, 0.25f));

    // The order of the rows is part of the test. Surfaces are created before they are bound, and
    // rows that the client answers from its own record when nothing changes, such as the invert
    // flag, appear twice with opposite values so that each of the three rounds sends both.
    const std::vector<RoundTripCase> cases = {
        {10001, [](GfxDeviceClient& c) { c.InvalidateState(); }, "InvalidateState"},
        {10003, [](GfxDeviceClient& c) { c.SetMaxBufferedFrames(3); }, "SetMaxBufferedFrames 3"},
        {10004, [&](GfxDeviceClient& c) { c.Clear(7, color, 0.75f, 5); }, "Clear 7 " + f4 + " 0.75 5"},
        {10005, [](GfxDeviceClient& c) { c.SetUserBackfaceMode(true); }, "SetUserBackfaceMode 1"},
        {10006, [](GfxDeviceClient& c) { c.SetInvertProjectionMatrix(true); }, "SetInvertProjectionMatrix 1"},
        // Back again, so that the next round changes it once more.
        {10006, [](GfxDeviceClient& c) { c.SetInvertProjectionMatrix(false); }, "SetInvertProjectionMatrix 0"},
        {10016, [](GfxDeviceClient& c) { c.SetSRGBWrite(true); }, "SetSRGBWrite 1"},
        {10017, [&](GfxDeviceClient& c) { c.SetWorldMatrix(world.GetPtr()); }, "SetWorldMatrix " + RecordedFloats(world.GetPtr(), 16)},
        {10018, [&](GfxDeviceClient& c) { c.SetViewMatrix(view.GetPtr()); }, "SetViewMatrix " + RecordedFloats(view.GetPtr(), 16)},
        {10019, [&](GfxDeviceClient& c) { c.SetProjectionMatrix(proj); }, "SetProjectionMatrix " + RecordedFloats(proj.GetPtr(), 16)},
        {10020, [](GfxDeviceClient& c) { c.SetInverseScale(0.5f); }, "SetInverseScale 0.5"},
        {10021, [](GfxDeviceClient& c) { c.SetNormalizationBackface(NormalizationMode(2), true); }, "SetNormalizationBackface 2 1"},
        {10022, [](GfxDeviceClient& c) { c.SetFFLighting(true, false, ColorMaterialMode(3)); }, "SetFFLighting 1 0 3"},
        {10023, [&](GfxDeviceClient& c) { c.SetMaterial(color, ambient, color, ambient, 12.5f); },
         "SetMaterial " + f4 + " " + RecordedFloats(ambient, 4) + " " + f4 + " " + RecordedFloats(ambient, 4) + " 12.5"},
        {10024, [&](GfxDeviceClient& c) { c.SetColor(ambient); }, "SetColor " + RecordedFloats(ambient, 4)},
        {10025, [](GfxDeviceClient& c) { c.SetViewport(1, 2, 300, 400); }, "SetViewport 1 2 300 400"},
        {10026, [](GfxDeviceClient& c) { c.SetScissorRect(-5, 6, 70, 80); }, "SetScissorRect -5 6 70 80"},
        {10027, [](GfxDeviceClient& c) { c.DisableScissor(); }, "DisableScissor"},
        {10031, [](GfxDeviceClient& c) { c.SetTexture(ShaderType(1), 2, 3, TextureID(44), TextureDimension(2), -0.5f); },
         "SetTexture 1 2 3 44 2 -0.5"},
        {10032, [](GfxDeviceClient& c) { c.SetTextureParams(TextureID(5), TextureDimension(3), 2, 1, 8, true, 1); },
         "SetTextureParams 5 3 2 1 8 1 1"},
        {10033, [&](GfxDeviceClient& c) { c.SetTextureTransform(1, TextureDimension(2), TexGenMode(3), false, texMatrix.GetPtr()); },
         "SetTextureTransform 1 2 3 0 " + RecordedFloats(texMatrix.GetPtr(), 16)},
        {10034, [](GfxDeviceClient& c) { c.SetTextureName(TextureID(9), "_MainTex"); }, "SetTextureName 9 _MainTex"},
        {10035, [&](GfxDeviceClient& c) { c.SetMaterialProperties(properties); }, "SetMaterialProperties 2 2.5 1 -2 3 0.25"},
        {10040, [](GfxDeviceClient& c) { c.SetConstantBufferInfo(17, 256); }, "SetConstantBufferInfo 17 256"},
        {10041, [](GfxDeviceClient& c) { c.DisableLights(2); }, "DisableLights 2"},
        {10042, [&](GfxDeviceClient& c) { c.SetLight(3, light); }, "SetLight 3 1 2 3 0 0 -1 0 0 0.5 0.25 0.125 1 10 0.5 30 1"},
        {10043, [&](GfxDeviceClient& c) { c.SetAmbient(ambient); }, "SetAmbient " + RecordedFloats(ambient, 4)},
        {10044, [&](GfxDeviceClient& c) { c.EnableFog(fog); }, "EnableFog 2 0.25 0 0 1 1 100 0.5"},
        {10045, [](GfxDeviceClient& c) { c.DisableFog(); }, "DisableFog"},
        {10056, [](GfxDeviceClient& c) { c.AddBatchingStats(30, 40, 2); }, "AddBatchingStats 30 40 2"},
        {10057, [&](GfxDeviceClient& c) { rt = c.CreateRenderColorSurface(TextureID(21), 64, 32, 1, 0, TextureDimension(2), 7, 3); },
         "CreateRenderColorSurface 21 64 32 1 0 2 7 3"},
        {10058, [&](GfxDeviceClient& c) { rtDepth = c.CreateRenderDepthSurface(TextureID(22), 64, 32, 1, TextureDimension(2), 2, 1); },
         "CreateRenderDepthSurface 22 64 32 1 2 2 1"},
        {10060, [&](GfxDeviceClient& c) { c.DiscardContents(rt); }, "DiscardContents rs21"},
        {10061, [&](GfxDeviceClient& c) { c.SetRenderTargets(1, &rt, rtDepth, 2, CubemapFace(3)); }, "SetRenderTargets 1 rs21 rs22 2 3"},
        {10062, [&](GfxDeviceClient& c) {
             // The same target binding with an extra flags argument travels under a different
             // number, 10062 instead of 10061, and reaches a different call on the device. Mixing
             // the back buffer with a made surface also shows that each handle of the array is
             // translated on its own.
             RenderSurfaceHandle colors[2] = {c.GetBackBufferColorSurface(), rt};
             c.SetRenderTargets(2, colors, c.GetBackBufferDepthSurface(), 0, CubemapFace(-1), 5);
         },
         "SetRenderTargets 2 back rs21 back 0 -1 flags 5"},
        {10063, [&](GfxDeviceClient& c) { c.ResolveColorSurface(rt, c.GetBackBufferColorSurface()); }, "ResolveColorSurface rs21 back"},
        {10064, [&](GfxDeviceClient& c) { c.ResolveDepthIntoTexture(rt, rtDepth); }, "ResolveDepthIntoTexture rs21 rs22"},
        {10065, [&](GfxDeviceClient& c) { c.SetSurfaceFlags(rt, 0x80, 0x2); }, "SetSurfaceFlags rs21 128 2"},
        {10088, [&](GfxDeviceClient& c) { c.GrabIntoRenderTexture(rt, rtDepth, 1, 2, 30, 40); }, "GrabIntoRenderTexture rs21 rs22 1 2 30 40"},
        {10061, [&](GfxDeviceClient& c) {
             // Binds the back buffers again before the next rows destroy the two surfaces, so
             // neither is still the current target when its record goes away. Destroying a bound
             // surface is covered by the test of the render target records instead.
             RenderSurfaceHandle back = c.GetBackBufferColorSurface();
             c.SetRenderTargets(1, &back, c.GetBackBufferDepthSurface(), 0, CubemapFace(-1));
         },
         "SetRenderTargets 1 back back 0 -1"},
        {10059, [&](GfxDeviceClient& c) { c.DestroyRenderSurface(rt); }, "DestroyRenderSurface rs21"},
        {10059, [&](GfxDeviceClient& c) { c.DestroyRenderSurface(rtDepth); }, "DestroyRenderSurface rs22"},
        {10069, [&](GfxDeviceClient& c) { c.UploadTexture3D(TextureID(13), pixels.data(), 2, 2, 4, kTexFormatRGBA32, 1, 2); },
         "UploadTexture3D 13 2 2 4 4 1 2"},
        {10066, [&](GfxDeviceClient& c) { c.UploadTexture2D(TextureID(12), TextureDimension(2), pixels.data(), 4, 4, kTexFormatRGBA32, 1, 3, 0, 1); },
         "UploadTexture2D 12 2 4 4 4 1 3 0 1"},
        {10070, [](GfxDeviceClient& c) { c.DeleteTexture(TextureID(12)); }, "DeleteTexture 12"},
        {10073, [](GfxDeviceClient& c) { c.BeginFrame(); }, "BeginFrame"},
        {10074, [](GfxDeviceClient& c) { c.EndFrame(); }, "EndFrame"},
        {10075, [](GfxDeviceClient& c) { c.PresentFrame(); }, "PresentFrame"},
        {10079, [](GfxDeviceClient& c) { c.ImmediateVertex(1, 2, 3); }, "ImmediateVertex 1 2 3"},
        {10080, [](GfxDeviceClient& c) { c.ImmediateNormal(0, 1, 0); }, "ImmediateNormal 0 1 0"},
        {10081, [](GfxDeviceClient& c) { c.ImmediateColor(1, 0.5f, 0.25f, 1); }, "ImmediateColor 1 0.5 0.25 1"},
        {10082, [](GfxDeviceClient& c) { c.ImmediateTexCoordAll(0.5f, 0.75f, 0); }, "ImmediateTexCoordAll 0.5 0.75 0"},
        {10083, [](GfxDeviceClient& c) { c.ImmediateTexCoord(3, 0.5f, 0.25f, 1); }, "ImmediateTexCoord 3 0.5 0.25 1"},
        {10084, [](GfxDeviceClient& c) { c.ImmediateBegin(GfxPrimitiveType(2)); }, "ImmediateBegin 2"},
        {10085, [](GfxDeviceClient& c) { c.ImmediateEnd(); }, "ImmediateEnd"},
        {10089, [](GfxDeviceClient& c) { c.SetActiveContext(reinterpret_cast<void*>(0x1234)); }, "SetActiveContext 4660"},
        {10090, [](GfxDeviceClient& c) { c.ResetFrameStats(); }, "ResetFrameStats"},
        {10093, [](GfxDeviceClient& c) { c.SaveDrawStats(); }, "SaveDrawStats"},
        {10094, [](GfxDeviceClient& c) { c.RestoreDrawStats(); }, "RestoreDrawStats"},
        {10097, [](GfxDeviceClient& c) { c.SetWireframe(true); }, "SetWireframe 1"},
        {10137, [](GfxDeviceClient& c) { c.InsertCustomMarker(77); }, "InsertCustomMarker 77"},
        {10140, [](GfxDeviceClient& c) { c.CopyComputeBufferCount(4, 5, 16); }, "CopyComputeBufferCount 4 5 16"},
        {10141, [](GfxDeviceClient& c) { c.SetRandomWriteTargetTexture(1, TextureID(8)); }, "SetRandomWriteTargetTexture 1 8"},
        {10142, [](GfxDeviceClient& c) { c.SetRandomWriteTargetBuffer(2, 6); }, "SetRandomWriteTargetBuffer 2 6"},
        {10143, [](GfxDeviceClient& c) { c.ClearRandomWriteTargets(); }, "ClearRandomWriteTargets"},
        {10148, [](GfxDeviceClient& c) { c.CreateComputeBuffer(6, 100, 16, 2); }, "CreateComputeBuffer 6 100 16 2"},
        {10149, [](GfxDeviceClient& c) { c.DestroyComputeBuffer(6); }, "DestroyComputeBuffer 6"},
        {10153, [](GfxDeviceClient& c) { c.DrawNullGeometry(GfxPrimitiveType(1), 6, 2); }, "DrawNullGeometry 1 6 2"},
        {10154, [](GfxDeviceClient& c) { c.DrawNullGeometryIndirect(GfxPrimitiveType(0), 3, 8); }, "DrawNullGeometryIndirect 0 3 8"},
        {10162, [](GfxDeviceClient& c) { c.SetStereoTarget(1); }, "SetStereoTarget 1"},
        {10163, [](GfxDeviceClient& c) { c.SetDisplayTarget(2); }, "SetDisplayTarget 2"},
    };

    GfxDeviceClient& client = MakeThreaded(4096);
    // Written three times over, so that the 4 KiB ring wraps around while the worker reads.
    Calls expected;
    for (int round = 0; round < 3; ++round)
        for (const RoundTripCase& c : cases)
        {
            c.write(client);
            expected.push_back(c.replayed);
        }
    // Comparing the whole list checks number and order at once. Afterwards lastUpload holds the
    // bytes of the most recent upload, which the wait inside Replayed has made complete.
    EXPECT_EQ(expected, Replayed());
    EXPECT_EQ(pixels, m_Recorder->lastUpload);
}

// Follows the client's own surface records through clears, draws and rebinding, then checks that
// the same calls still reached the device. The records live on this thread's side, so they can be
// read right after each call without waiting for the worker.
TEST_F(GfxDeviceThreaded, RenderTargetsAreTrackedWhileStatisticsCollectAndMismatchedSizesAreReported)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    RenderSurfaceHandle a = client.CreateRenderColorSurface(TextureID(1), 64, 64, 1, 0, TextureDimension(2), 0, 0);
    RenderSurfaceHandle b = client.CreateRenderColorSurface(TextureID(2), 64, 64, 1, 0, TextureDimension(2), 0, 0);
    RenderSurfaceHandle small = client.CreateRenderDepthSurface(TextureID(3), 32, 64, 1, TextureDimension(2), 2, 0);
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(TextureID(4), 64, 64, 1, TextureDimension(2), 2, 0);
    // Reads the number the client keeps in its record for a surface. As the steps below show, it
    // is 0 for an untouched surface, 1 after a clear, 2 after a draw and 3 once a drawn surface
    // has been unbound.
    auto state = [](RenderSurfaceHandle h) { return static_cast<ClientDeviceRenderSurface*>(h.object)->state; };
    const float black[4] = {};

    // Not collecting: clears and draws change nothing.
    client.SetRenderTargets(1, &a, depth, 0, CubemapFace(-1));
    client.Clear(7, black, 1, 0);
    client.BeforeDrawCall(false);
    EXPECT_EQ(0, state(a));
    EXPECT_EQ(0, state(depth));

    client.BeginFrameStats();
    // Clear flags of 1 touch the colour surface alone, so only a moves to 1. The earlier clear
    // with flags 7 came before BeginFrameStats and left both records at 0, which shows that the
    // records move only while statistics are being collected.
    client.Clear(1, black, 1, 0);
    EXPECT_EQ(1, state(a));
    EXPECT_EQ(0, state(depth)); // colour only
    client.SetRenderTargets(1, &a, depth, 0, CubemapFace(-1)); // rebinding keeps it
    EXPECT_EQ(1, state(a));
    // A draw marks both the bound colour and the bound depth surface, whatever they were before: a
    // goes from 1 to 2 and depth straight from 0 to 2.
    client.BeforeDrawCall(false);
    EXPECT_EQ(2, state(a));
    EXPECT_EQ(2, state(depth));
    // Only what leaves the binding changes. Surface a is replaced and goes from 2 to 3, depth
    // stays bound and keeps its 2, and b has not been drawn to yet and so stays at 0.
    client.SetRenderTargets(1, &b, depth, 0, CubemapFace(-1));
    EXPECT_EQ(3, state(a));
    EXPECT_EQ(2, state(depth));
    EXPECT_EQ(0, state(b));
    // Puts the records of the surfaces now bound back to 0, seen on depth, which still held 2.
    // Surface a is no longer bound and keeps its 3 until its contents are discarded explicitly in
    // the next step.
    client.IgnoreNextUnresolveOnCurrentRenderTarget();
    EXPECT_EQ(0, state(depth));
    client.DiscardContents(a);
    EXPECT_EQ(0, state(a));
    client.EndFrameStats();

    // Two colour targets followed by a single one: the slots that the second call does not name
    // must be emptied, otherwise the query for slot 1 would still answer with the surface of the
    // first call.
    RenderSurfaceHandle pair[2] = {a, b};
    client.SetRenderTargets(2, pair, depth, 0, CubemapFace(-1));
    client.SetRenderTargets(1, &b, depth, 0, CubemapFace(-1));
    EXPECT_EQ(b, client.GetActiveRenderColorSurface(0));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(client.GetActiveRenderColorSurface(i).IsValid()) << i;
    EXPECT_EQ(depth, client.GetActiveRenderDepthSurface());

    {
        // Three bindings with a depth surface of 32 by 64 give two messages. Colour surface a is
        // 64 by 64 and is reported each time, repeated binding included, while the back buffer as
        // colour target is not compared. The messages do not stop the calls: all three bindings
        // are in the list below.
        LogCapture capture;
        client.SetRenderTargets(1, &a, small, 0, CubemapFace(-1));
        client.SetRenderTargets(1, &a, small, 0, CubemapFace(-1));
        RenderSurfaceHandle back = client.GetBackBufferColorSurface();
        client.SetRenderTargets(1, &back, small, 0, CubemapFace(-1));
        EXPECT_THAT(capture.Messages(), testing::ElementsAre("Dimensions of color surface does not match dimensions of depth surface",
                                                             "Dimensions of color surface does not match dimensions of depth surface"));
    }
    // The statistics calls, the draw notices and the request to ignore an unresolve leave no line
    // here. They concern only the client's records, so the device sees just the creations,
    // bindings, clears and the discard.
    EXPECT_EQ((Calls{"CreateRenderColorSurface 1 64 64 1 0 2 0 0", "CreateRenderColorSurface 2 64 64 1 0 2 0 0",
                     "CreateRenderDepthSurface 3 32 64 1 2 2 0", "CreateRenderDepthSurface 4 64 64 1 2 2 0",
                     "SetRenderTargets 1 rs1 rs4 0 -1", "Clear 7 0 0 0 0 1 0", "Clear 1 0 0 0 0 1 0",
                     "SetRenderTargets 1 rs1 rs4 0 -1", "SetRenderTargets 1 rs2 rs4 0 -1", "DiscardContents rs1",
                     "SetRenderTargets 2 rs1 rs2 rs4 0 -1", "SetRenderTargets 1 rs2 rs4 0 -1",
                     "SetRenderTargets 1 rs1 rs3 0 -1", "SetRenderTargets 1 rs1 rs3 0 -1",
                     "SetRenderTargets 1 back rs3 0 -1"}),
              Replayed());

    // Destroying an empty handle sends nothing, and destroying a real one empties the caller's
    // handle as well. The list below therefore has four lines for five calls.
    RenderSurfaceHandle none;
    client.DestroyRenderSurface(none);
    for (RenderSurfaceHandle* h : {&a, &b, &small, &depth})
    {
        client.DestroyRenderSurface(*h);
        EXPECT_FALSE(h->IsValid());
    }
    // The depth record was still bound: no query may hand out the deleted record.
    EXPECT_FALSE(client.GetActiveRenderDepthSurface().IsValid());
    EXPECT_EQ((Calls{"DestroyRenderSurface rs1", "DestroyRenderSurface rs2", "DestroyRenderSurface rs3",
                     "DestroyRenderSurface rs4"}),
              Replayed());
}

// While this thread owns the device, the surface calls skip the queue, yet the caller still gets a
// client record that wraps the real surface. The record has to be unwrapped on the way to the
// device, and the client's back-buffer records have to become the device's own.
TEST_F(GfxDeviceThreaded, DirectSurfaceOperationsUseTheRealSurfacesAndTheRealBackBuffers)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    client.AcquireThreadOwnership();
    RenderSurfaceHandle rt = client.CreateRenderColorSurface(TextureID(5), 16, 16, 1, 0, TextureDimension(2), 0, 0);
    const ClientDeviceRenderSurface* record = static_cast<ClientDeviceRenderSurface*>(rt.object);
    // Filled as soon as the call returns, because the real device was called on this thread.
    // Through the queue the worker would do this later, and reading the field at this point would
    // be too early.
    ASSERT_TRUE(record->realSurface.IsValid());
    EXPECT_NE(rt, record->realSurface);
    RenderSurfaceHandle colors[2] = {rt, client.GetBackBufferColorSurface()};
    client.SetRenderTargets(2, colors, client.GetBackBufferDepthSurface(), 0, CubemapFace(-1));
    client.DestroyRenderSurface(rt);
    client.ReleaseThreadOwnership();
    // Read without Replayed, since the calls were made on this thread and no FinishRendering line
    // is wanted. The change of ownership leaves no trace either, as the recorder notes it only
    // when recordOwnership is set.
    EXPECT_EQ((Calls{"CreateRenderColorSurface 5 16 16 1 0 2 0 0", "SetRenderTargets 2 rs5 back back 0 -1",
                     "DestroyRenderSurface rs5"}),
              m_Recorder->Calls());
}

TEST_F(GfxDeviceThreaded, AnEmptySurfaceHandleReachesTheRealDeviceEmptyOnBothPathsAndBindsTheBackBuffers)
{
    // Direct (a client without render thread) and through the worker alike: only target binding,
    // and the back-buffer records everywhere, stand for the real back buffers.
    for (uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        GfxDeviceClient& client = MakeClient(flags);
        RenderSurfaceHandle rt = client.CreateRenderColorSurface(TextureID(5), 16, 16, 1, 0, TextureDimension(2), 0, 0);
        const RenderSurfaceHandle backColor = client.GetBackBufferColorSurface();
        const RenderSurfaceHandle backDepth = client.GetBackBufferDepthSurface();
        RenderSurfaceHandle none;
        // Drops the creation call, and for the threaded client also whatever the device recorded
        // while it was set up, so the comparison starts at the first resolve.
        Received();
        client.ResolveColorSurface(none, rt);
        client.ResolveColorSurface(rt, none);
        client.ResolveDepthIntoTexture(none, none);
        client.SetSurfaceFlags(none, 0x80, 0x2);
        client.GrabIntoRenderTexture(rt, none, 1, 2, 3, 4);
        client.GrabIntoRenderTexture(none, none, 0, 0, 8, 8);
        client.ResolveColorSurface(rt, backColor);
        client.ResolveDepthIntoTexture(rt, backDepth);
        client.SetSurfaceFlags(backDepth, 0x1, 0x0);
        client.GrabIntoRenderTexture(backColor, backDepth, 0, 0, 8, 8);
        // The one call where an empty handle changes its meaning: colour and depth both arrive as
        // "back". In the resolve, flag and grab calls above the same empty handle arrives as
        // "none".
        client.SetRenderTargets(1, &none, none, 0, CubemapFace(-1));
        EXPECT_EQ((Calls{"ResolveColorSurface none rs5", "ResolveColorSurface rs5 none", "ResolveDepthIntoTexture none none",
                         "SetSurfaceFlags none 128 2", "GrabIntoRenderTexture rs5 none 1 2 3 4",
                         "GrabIntoRenderTexture none none 0 0 8 8", "ResolveColorSurface rs5 back",
                         "ResolveDepthIntoTexture rs5 back", "SetSurfaceFlags back 1 0",
                         "GrabIntoRenderTexture back back 0 0 8 8", "SetRenderTargets 1 back back 0 -1"}),
                  Received());
        client.DestroyRenderSurface(rt);
    }
}

// Four vertices of one float3 position and one colour (16 bytes) in stream 0.
VertexBufferData QuadVertices(std::vector<uint8_t>& bytes)
{
    // Sized before its address is taken, because the description returned below points into this
    // vector. The caller must keep the vector alive and must set the pointer again after any later
    // resize. The values run from 1 to 190 without wrapping, so all 64 bytes differ.
    bytes.resize(4 * 16);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 3 + 1);
    VertexBufferData data;
    // Three floats fill bytes 0 to 11 and the four colour bytes follow at offset 12, which gives
    // the stride of 16 set below and 64 bytes for the four vertices.
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = 16;
    data.buffer = bytes.data();
    data.bufferSize = bytes.size();
    data.vertexCount = 4;
    return data;
}

// Sends the buffer and batching commands through a proxy object whose real counterpart exists only
// on the worker's side. One buffer is created, used and deleted in each round, so the rows depend
// on one another and run in table order.
TEST_F(GfxDeviceThreaded, VertexBufferCommandsReachTheWorkersRealBufferWithEqualArguments)
{
    std::vector<uint8_t> vertexBytes;
    const VertexBufferData vertices = QuadVertices(vertexBytes);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    IndexBufferData indexData;
    indexData.indices = indices;
    indexData.count = 6;
    indexData.hasTopologies = 1;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    const std::string map = std::to_string(channels.GetTargetMap());
    // Null while the table is built and assigned by the first row when it runs. The other rows
    // capture the variable itself, not its value, so they see the buffer of the current round.
    VBO* vbo = nullptr;
    std::vector<uint8_t> uploads[3];
    const Matrix4x4f batchMatrix = TestMatrix(2.5f);
    SpriteVertex sprite[4] = {};

    const std::vector<RoundTripCase> cases = {
        {10113, [&](GfxDeviceClient& c) { vbo = c.CreateVBO(); }, "CreateVBO"},
        {10107, [&](GfxDeviceClient&) { vbo->SetVertexStreamMode(0, kStreamCpuWritable); }, "VBO.SetVertexStreamMode 0 1"},
        {10107, [&](GfxDeviceClient&) { vbo->SetVertexStreamMode(0, kStreamCpuWritable); }, ""}, // the same mode again
        {10100, [&](GfxDeviceClient&) { vbo->UpdateVertexData(vertices); }, "VBO.UpdateVertexData 4 64"},
        {10101, [&](GfxDeviceClient&) { vbo->UpdateIndexData(indexData); }, "VBO.UpdateIndexData 6 1"},
        {10108, [&](GfxDeviceClient&) { vbo->SetIndicesDynamic(true); }, "VBO.SetIndicesDynamic 1"},
        {10108, [&](GfxDeviceClient&) { vbo->SetIndicesDynamic(true); }, ""},
        {10102, [&](GfxDeviceClient&) { vbo->DrawVBO(channels, 2, 3, GfxPrimitiveType(0), 1, 3); }, "VBO.DrawVBO " + map + " 2 3 0 1 3"},
        {10103, [&](GfxDeviceClient&) { vbo->DrawCustomIndexed(channels, const_cast<uint16_t*>(indices), 6, GfxPrimitiveType(0), 0, 4, 4); },
         "VBO.DrawCustomIndexed " + map + " 6 0 0 4 4"},
        {10104, [&](GfxDeviceClient&) { vbo->Recreate(); }, "VBO.Recreate"},
        {10115, [&](GfxDeviceClient&) { vbo->UseAsStreamOutput(); }, "VBO.UseAsStreamOutput"},
        {10049, [&](GfxDeviceClient& c) { c.BeginStaticBatching(channels, GfxPrimitiveType(0)); }, "BeginStaticBatching " + map + " 0"},
        {10050, [&](GfxDeviceClient& c) { c.StaticBatchMesh(1, 3, indexData, 4, 6); }, "StaticBatchMesh 1 3 6 4 6"},
        {10051, [&](GfxDeviceClient& c) { c.EndStaticBatching(*vbo, batchMatrix, TransformType(2), 7); }, "EndStaticBatching 2.5 2 7"},
        {10052, [&](GfxDeviceClient& c) { c.BeginDynamicBatching(channels, 5, 300, 600, GfxPrimitiveType(1)); },
         "BeginDynamicBatching " + map + " 5 300 600 1"},
        {10053, [&](GfxDeviceClient& c) { c.DynamicBatchMesh(batchMatrix, vertices, 0, 4, indexData, 0, 6); },
         "DynamicBatchMesh 2.5 4 0 4 6 0 6"},
        {10054, [&](GfxDeviceClient& c) { c.DynamicBatchSprite(&batchMatrix, sprite, 4, indices, 6, ColorRGBA32(1, 2, 3, 4)); },
         "DynamicBatchSprite 2.5 1 4 1 6 1 2 3 4"},
        {10054, [&](GfxDeviceClient& c) { c.DynamicBatchSprite(nullptr, sprite, 4, indices, 6, ColorRGBA32(5, 6, 7, 8)); },
         "DynamicBatchSprite none 1 4 1 6 5 6 7 8"},
        {10055, [&](GfxDeviceClient& c) { c.EndDynamicBatching(TransformType(1)); }, "EndDynamicBatching 1"},
        {10114, [&](GfxDeviceClient& c) { c.DeleteVBO(vbo); }, "DeleteVBO"},
    };
    GfxDeviceClient& client = MakeThreaded(4096);
    for (int round = 0; round < 3; ++round)
    {
        Calls expected;
        for (const RoundTripCase& c : cases)
        {
            c.write(client);
            if (!c.replayed.empty())
                expected.push_back(c.replayed);
            // These three commands each leave their bytes in the recorder's single lastUpload, so
            // the test has to wait and copy them before the next one overwrites them.
            if (c.id == 10100 || c.id == 10101 || c.id == 10103)
            {
                EXPECT_EQ(expected, Replayed());
                expected.clear();
                // Maps the three ids to slots 0, 1 and 2: 10100 gives 0, 10101 gives 1, and 10103
                // gives 3 less 1. Slot 0 then holds vertices, slot 1 the buffer's indices and slot
                // 2 the indices of the custom draw.
                uploads[c.id - 10100 - (c.id == 10103 ? 1 : 0)] = m_Recorder->lastUpload;
            }
            if (c.id == 10101)
            {
                // The proxy keeps the byte sizes of the last data: 4 vertices of 16 bytes, 6 two-byte indices.
                const ThreadedVBO& threaded = *static_cast<ThreadedVBO*>(vbo);
                EXPECT_EQ(64u, threaded.GetVertexBufferSize());
                EXPECT_EQ(12u, threaded.GetIndexBufferSize());
            }
        }
        EXPECT_EQ(expected, Replayed());
        EXPECT_EQ(vertexBytes, uploads[0]);
        EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(indices), reinterpret_cast<const uint8_t*>(indices + 6)),
                  uploads[1]);
        // The custom draw was given the same index array, so its 12 bytes must match those of the
        // index update.
        EXPECT_EQ(uploads[1], uploads[2]);
    }
}

// The caller writes into a copy that the client keeps, and unmapping sends those bytes to the
// worker. The calls recorded below show the real buffer being mapped and unmapped by the worker,
// after the vertex data that was queued earlier.
TEST_F(GfxDeviceThreaded, AMappedStreamIsWrittenOnTheMainThreadsCopyAndItsBytesReachTheRealBuffer)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    std::vector<uint8_t> vertexBytes;
    VertexBufferData vertices = QuadVertices(vertexBytes);
    // Two streams: the second one is mapped.
    vertices.streams[1] = vertices.streams[0];
    // The second stream lies behind the first, so the data grows from 64 to 128 bytes. Resizing
    // may move the vector, which is why the buffer pointer and size are set again below. The
    // filler 0xEE differs from the values 200 down to 137 written through the mapping.
    vertices.streams[1].offset = 64;
    vertexBytes.resize(128, 0xEE);
    vertices.buffer = vertexBytes.data();
    vertices.bufferSize = vertexBytes.size();
    VBO* vbo = client.CreateVBO();
    vbo->SetVertexStreamMode(1, kStreamDynamic);
    vbo->UpdateVertexData(vertices);
    VertexStreamData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo->IsVertexStreamMapped(1));
    ASSERT_EQ(16, mapped.stride);
    ASSERT_EQ(4, mapped.vertexCount);
    for (int i = 0; i < 64; ++i)
        mapped.buffer[i] = uint8_t(200 - i);
    vbo->UnmapVertexStream(1);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(1));
    EXPECT_EQ((Calls{"CreateVBO", "VBO.SetVertexStreamMode 1 2", "VBO.UpdateVertexData 4 128", "VBO.MapVertexStream 1 1",
                     "VBO.UnmapVertexStream 1"}),
              Replayed());
    // Only the mapped stream travels on unmapping: 64 bytes, not the 128 of the whole buffer.
    std::vector<uint8_t> expected(64);
    for (int i = 0; i < 64; ++i)
        expected[size_t(i)] = uint8_t(200 - i);
    EXPECT_EQ(expected, m_Recorder->lastUpload);

    // Lost flags: dynamic streams make the buffer lost on a reset; the next update clears it.
    ThreadedVBO& proxy = static_cast<ThreadedVBO&>(*vbo);
    EXPECT_FALSE(proxy.IsVertexBufferLost());
    proxy.ResetDynamicVB();
    EXPECT_TRUE(proxy.IsVertexBufferLost());
    EXPECT_FALSE(proxy.IsIndexBufferLost());
    // Marks both buffers lost at once, while each update clears only its own mark. The vertex
    // update below leaves the index buffer lost until the index update follows.
    proxy.MarkBuffersLost();
    EXPECT_TRUE(proxy.IsIndexBufferLost());
    proxy.UpdateVertexData(vertices);
    EXPECT_FALSE(proxy.IsVertexBufferLost());
    EXPECT_TRUE(proxy.IsIndexBufferLost());
    IndexBufferData noIndices;
    noIndices.count = 5; // no pointer: sent as 0, so the reader stays in step
    proxy.UpdateIndexData(noIndices);
    EXPECT_FALSE(proxy.IsIndexBufferLost());
    // A marker behind the index data that had a count but no pointer. If the count of 5 had been
    // sent without bytes, the worker would take the following command for index data and this call
    // would not come out intact.
    client.SetWireframe(true);
    client.DeleteVBO(vbo);
    EXPECT_EQ((Calls{"VBO.UpdateVertexData 4 128", "VBO.UpdateIndexData 0 0", "SetWireframe 1", "DeleteVBO"}), Replayed());

    VBO* still = client.CreateVBO();
    ThreadedVBO& plain = static_cast<ThreadedVBO&>(*still);
    plain.ResetDynamicVB();
    EXPECT_FALSE(plain.IsVertexBufferLost()) << "no dynamic stream";
    client.DeleteVBO(still);
}

// With the device's state invalid (a lost context) the worker maps nothing but still reads the
// stream's bytes, so the next command is read where it lies.
TEST_F(GfxDeviceThreaded, AnUnmapOnAnInvalidDeviceStateConsumesExactlyItsBytes)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    std::vector<uint8_t> vertexBytes;
    VertexBufferData vertices = QuadVertices(vertexBytes);
    VBO* vbo = client.CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamDynamic);
    vbo->UpdateVertexData(vertices);
    // Waits until the three commands have been replayed before the device is declared invalid
    // below. Otherwise the worker might meet the invalid state while it is still creating or
    // filling the buffer, and the test would no longer be about the unmapping alone.
    EXPECT_EQ((Calls{"CreateVBO", "VBO.SetVertexStreamMode 0 2", "VBO.UpdateVertexData 4 64"}), Replayed());
    VertexStreamData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    for (int i = 0; i < 64; ++i)
        mapped.buffer[i] = uint8_t(i);
    // Mapping has already happened on this side, so only the replay of the unmapping meets the
    // invalid state. The list then holds just the marker, with neither a map nor an unmap call,
    // and nothing is logged.
    m_Recorder->validState = false;
    LogCapture capture;
    vbo->UnmapVertexStream(0);
    client.SetWireframe(true);
    EXPECT_EQ(Calls{"SetWireframe 1"}, Replayed());
    EXPECT_EQ(0u, capture.EntryCount());
    m_Recorder->validState = true;
    client.DeleteVBO(vbo);
    EXPECT_EQ(Calls{"DeleteVBO"}, Replayed());
}

// Steps the worker by hand, one command per RunCommand, to see the states that lie between two
// commands. The client's query goes through to the real buffer, so it answers 0 until that buffer
// holds data.
TEST_F(GfxDeviceThreaded, ARuntimeSizeIsZeroUntilTheWorkerHasMadeTheBuffer)
{
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateWorkerWithoutThread, 4096);
    ASSERT_NE(nullptr, device);
    m_Client.reset(static_cast<GfxDeviceClient*>(device));
    GfxDeviceWorker& worker = *m_Client->GetGfxDeviceWorker();
    VBO* vbo = m_Client->CreateVBO();
    EXPECT_EQ(0, vbo->GetRuntimeMemorySize());
    std::vector<uint8_t> vertexBytes;
    vbo->SetVertexStreamMode(0, kStreamCpuWritable);
    vbo->UpdateVertexData(QuadVertices(vertexBytes));
    worker.RunCommand(*m_Client->GetCommandQueue()); // 10113
    worker.RunCommand(*m_Client->GetCommandQueue()); // 10107
    // Still 0 although the worker has already created the buffer and set its stream mode: the size
    // becomes positive only with the vertex data of the next command.
    EXPECT_EQ(0, vbo->GetRuntimeMemorySize());
    worker.RunCommand(*m_Client->GetCommandQueue()); // 10100
    EXPECT_LT(0, vbo->GetRuntimeMemorySize());
    m_Client->DeleteVBO(vbo);
    m_Client->InsertCPUFence(); // submits
    worker.RunCommand(*m_Client->GetCommandQueue()); // 10114 frees the holder
    // Runs the fence, which stands behind the deletion in the queue. A passed count of 1 proves
    // that the deletion consumed exactly its own bytes.
    worker.RunCommand(*m_Client->GetCommandQueue());
    EXPECT_EQ(1u, worker.GetPassedCPUFences());
}

// A chunk is filled in memory lent by the client and crosses to the worker only when it is
// released. Releasing decides whether the chunk is valid, and a draw that follows an invalid
// release must send nothing.
TEST_F(GfxDeviceThreaded, DynamicChunksAreSentOnReleaseAndDrawnOnlyWhenValid)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    DynamicVBO& dynamic = client.GetDynamicVBO();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    const std::string map = std::to_string(channels.GetTargetMap());
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // Taken from the default channel sizes instead of being written as a number, since the chunk's
    // layout is fixed by the mask of channels alone.
    const uint32_t stride = uint32_t(VBO::GetDefaultChannelByteSize(kShaderChannelVertex) +
                                     VBO::GetDefaultChannelByteSize(kShaderChannelColor));

    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(mask, 8, 12, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices));
    std::vector<uint8_t> sent(3 * stride + 6 * 2);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = uint8_t(i + 9);
    std::memcpy(vertices, sent.data(), 3 * stride);
    std::memcpy(indices, sent.data() + 3 * stride, 12);
    // Room for 8 vertices and 12 indices was asked for, but 3 and 6 were used. Only the used part
    // is sent, and the real device's GetChunk is called with 3 and 6 as well. The bytes arrive as
    // three vertices directly followed by 12 bytes of indices.
    dynamic.ReleaseChunk(3, 6);
    // One release can be drawn repeatedly. Two draws give two DrawChunk lines, with no second
    // transfer of the data between them.
    dynamic.DrawChunk(channels);
    dynamic.DrawChunk(channels);
    EXPECT_EQ((Calls{"DynamicVBO.GetChunk " + std::to_string(mask) + " 3 6 0 1", "DynamicVBO.ReleaseChunk 3 6",
                     "DynamicVBO.DrawChunk " + map, "DynamicVBO.DrawChunk " + map}),
              Replayed());
    EXPECT_EQ(sent, m_Recorder->lastUpload);

    struct ReleaseCase
    {
        uint32_t maxIndices, vertices, indices;
        bool sent;
    };
    const ReleaseCase releases[] = {
        {0, 4, 0, true},   // lent without indices: valid without them
        {12, 4, 0, false}, // lent with indices: none used, nothing sent
        {0, 0, 0, false},  // no vertices
    };
    for (const ReleaseCase& r : releases)
    {
        ASSERT_TRUE(dynamic.GetChunk(mask, 8, r.maxIndices, DynamicVBO::kChunkTriangleStrip, &vertices,
                                     r.maxIndices ? &indices : nullptr));
        dynamic.ReleaseChunk(r.vertices, r.indices);
        dynamic.DrawChunk(channels);
        // Closes each case with a call that is recorded in any event, so the cases that send
        // nothing still have a visible end. For a lent index buffer with no index used, the whole
        // list is just "SetWireframe 0".
        client.SetWireframe(false);
        const Calls expected = r.sent ? Calls{"DynamicVBO.GetChunk " + std::to_string(mask) + " 4 0 1 0",
                                              "DynamicVBO.ReleaseChunk 4 0", "DynamicVBO.DrawChunk " + map,
                                              "SetWireframe 0"}
                                      : Calls{"SetWireframe 0"};
        EXPECT_EQ(expected, Replayed()) << r.maxIndices << " " << r.vertices;
    }
}

// Checks that the shader parameter values are worked out on the client's side and travel as one
// block of bytes, and that a recorded block is refreshed only where its values came from the
// global properties.
TEST_F(GfxDeviceThreaded, ShadersAreSetWithTheirValuesPreparedIntoTheStream)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    // The SubProgram objects below are not given a device, so they reach the client through the
    // global one. It is cleared again at the end of the test, before the client itself is
    // destroyed.
    SetGfxDevice(&client);
    ShaderErrors errors;
    // Made through the client: the worker compiles, the client waits for the program.
    Lumaform::SubProgram* vertex = new Lumaform::SubProgram("kind1", errors);
    Lumaform::SubProgram* both = new Lumaform::SubProgram("kind6", errors);
    ASSERT_NE(nullptr, vertex->GetGpuProgram());
    EXPECT_EQ(6, both->GetGpuProgram()->GetKind());
    GpuProgramParameters& params = vertex->GetParams(FogMode(0));
    // Two vectors of four floats at byte offsets 0 and 16 fill 32 bytes, which is the lower bound
    // that the size is checked against further down.
    params.AddVectorParam(0, kShaderParamFloat, 4, "_TestTint", -1, nullptr);
    params.AddVectorParam(16, kShaderParamFloat, 4, "_TestOffset", -1, nullptr);
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
    sheet->SetVector(InternName("_TestTint"), 0.25f, 0.5f, 0.75f, 1);
    sheet->SetVector(InternName("_TestOffset"), -1, 2, -3, 4);

    Lumaform::SubProgram* programs[6] = {nullptr, vertex, nullptr, nullptr, nullptr, nullptr};
    client.SetShadersMainThread(programs, sheet);
    EXPECT_TRUE(params.IsReady());
    EXPECT_TRUE(client.IsShaderActive(ShaderType(1)));
    EXPECT_FALSE(client.IsShaderActive(ShaderType(2)));
    const int size = params.GetValuesSize();
    ASSERT_LE(32, size);
    // The block is prepared a second time here to get the bytes to expect. The buffer is 16 bytes
    // longer than the reported size while it is written and is then cut back, so that only the
    // block itself is compared.
    std::vector<uint8_t> expected(size_t(size) + 16);
    params.PrepareValues(sheet, expected.data(), expected.data(), nullptr, nullptr);
    expected.resize(size_t(size));
    // The six places stand for the six entries of the program array. Entry 1 is the only one set,
    // so its place shows the size of its values and the others show a dash.
    EXPECT_EQ((Calls{"CreateGpuProgram kind1", "CreateGpuProgram kind6", "CreateShaderParameters 0",
                     "SetShadersThreadable - " + std::to_string(size) + " - - - -"}),
              Replayed());
    EXPECT_EQ(expected, m_Recorder->lastUpload);

    // Recorded: a value of the global properties is prepared anew at each play, the sheet's own
    // value stays as recorded.
    Lumaform::PropertySheet globals;
    // Points to an object on this function's stack, so it must be set back to null before the
    // function returns, which happens once the failed recording has been replayed.
    Lumaform::g_GlobalProperties = &globals;
    // Holds only the offset, so the tint has to be found in the global properties. One block thus
    // mixes a value that must follow later changes with one that must not.
    Lumaform::PropertySheet* offsetOnly = new Lumaform::PropertySheet();
    offsetOnly->SetVector(InternName("_TestOffset"), -1, 2, -3, 4);
    globals.SetVector(InternName("_TestTint"), 0.5f, 0.5f, 0.5f, 1);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    client.SetShadersMainThread(programs, offsetOnly);
    ASSERT_TRUE(client.EndRecording(&list));
    // Takes away the play that EndRecording itself causes, so that the next comparison sees only
    // the explicit call of the list.
    Replayed();
    globals.SetVector(InternName("_TestTint"), 1, 0, 0, 1);
    offsetOnly->SetVector(InternName("_TestOffset"), 7, 7, 7, 7);
    list->Call();
    EXPECT_EQ((Calls{"SetShadersThreadable - " + std::to_string(size) + " - - - -"}), Replayed());
    // Builds the expected block from the recorded offset and the current tint. The sheet is set
    // back to the values it had during the recording, while the global tint stays at its new 1 0 0
    // 1. The played block must equal this mixture, not the 7 7 7 7 that the sheet held at the time
    // of the call.
    offsetOnly->SetVector(InternName("_TestOffset"), -1, 2, -3, 4);
    params.PrepareValues(offsetOnly, expected.data(), expected.data(), nullptr, nullptr);
    EXPECT_EQ(expected, m_Recorder->lastUpload);
    list->Release();
    // A texture the values name that no sheet has cannot be found again when the list plays.
    GpuProgramParameters& withTexture = both->GetParams(FogMode(0));
    withTexture.AddTextureParam(0, 0, "_TestMissingTex", kTexDim2D, nullptr);
    Lumaform::SubProgram* textured[6] = {nullptr, both, nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(client.BeginRecording());
    client.SetShadersMainThread(textured, offsetOnly);
    ThreadedDisplayList* failed = nullptr;
    EXPECT_FALSE(client.EndRecording(&failed));
    EXPECT_EQ(nullptr, failed);
    // The failed recording was still played once when it ended. That call is dropped here so it
    // does not turn up in the last comparison of this test.
    Replayed();
    Lumaform::g_GlobalProperties = nullptr;
    const int texturedSize = withTexture.GetValuesSize(); // read before the program goes
    offsetOnly->Release();

    // A program serving both stages makes both active; the next set starts from none.
    Lumaform::SubProgram* single[6] = {nullptr, both, nullptr, nullptr, nullptr, nullptr};
    // The program sits in entry 1 only, yet the stages 1 and 2 both count as active, because it
    // was built as the kind that serves both. Setting six null programs afterwards turns them off
    // again.
    client.SetShadersMainThread(single, sheet);
    EXPECT_TRUE(client.IsShaderActive(ShaderType(1)));
    EXPECT_TRUE(client.IsShaderActive(ShaderType(2)));
    Lumaform::SubProgram* none[6] = {};
    client.SetShadersMainThread(none, sheet);
    EXPECT_FALSE(client.IsShaderActive(ShaderType(1)));
    client.DestroySubProgram(vertex);
    client.DestroySubProgram(both);
    EXPECT_EQ((Calls{"SetShadersThreadable - " + std::to_string(texturedSize) + " - - - -",
                     "SetShadersThreadable - - - - - -", "DestroySubProgram", "DestroySubProgram"}),
              Replayed());
    sheet->Release();
    SetGfxDevice(nullptr);
}

// Written as commands (threaded) and directly (the main thread owning the device), compute objects
// reach the real device with its own handles.
TEST_F(GfxDeviceThreaded, ComputeObjectsAreCellsThatStandForTheRealHandles)
{
    // Runs the same sequence twice on one client, first through the queue and then directly. The
    // caller's ids are the client's own and only have to be nonzero and different from each other;
    // the recorder shows the device's handles instead.
    GfxDeviceClient& client = MakeThreaded(0x10000);
    for (int direct = 0; direct < 2; ++direct)
    {
        SCOPED_TRACE(direct ? "direct" : "commands");
        if (direct)
            client.AcquireThreadOwnership();
        // The recorder numbers its handles upwards across both rounds: the first gets program 256
        // with buffers 500 and 501, the second program 257 with buffers 502 and 503.
        const std::string program = std::to_string(0x100 + direct), cb0 = std::to_string(500 + 2 * direct),
                          cb1 = std::to_string(501 + 2 * direct);
        const uint8_t code[5] = {1, 2, 3, 4, 5};
        ComputeProgramHandle handle = client.CreateComputeProgram(code, sizeof(code));
        ASSERT_TRUE(handle.IsValid());
        const uint32_t sizes[2] = {4, 4};
        ComputeBufferID buffers[2] = {};
        client.CreateComputeConstantBuffers(2, sizes, buffers);
        EXPECT_NE(0u, buffers[0]);
        EXPECT_NE(buffers[0], buffers[1]);
        const uint8_t values[8] = {9, 8, 7, 6, 5, 4, 3, 2};
        const uint32_t offsets[2] = {4, 0};
        const int bindPoints[2] = {1, -2};
        client.UpdateComputeConstantBuffers(0, buffers, 1, 8, values, sizes, offsets, bindPoints); // nothing
        client.UpdateComputeConstantBuffers(2, buffers, 3, 8, values, sizes, offsets, bindPoints);
        const TextureID textures[1] = {TextureID(7)};
        const int textureBinds[1] = {5};
        const uint32_t samplers[2] = {0x21, 0x22};
        const ComputeBufferID inputs[2] = {11, 12};
        const int inputBinds[2] = {3, 4};
        const ComputeBufferID outputs[1] = {13};
        const TextureID outputTextures[1] = {TextureID(8)};
        const uint32_t outputBinds[1] = {6};
        client.UpdateComputeResources(1, textures, textureBinds, 2, samplers, 2, inputs, inputBinds, 1, outputs,
                                      outputTextures, outputBinds);
        client.DispatchComputeProgram(handle, 2, 3, 4);
        // Three calls with nothing behind them: dispatching and destroying an empty program, and
        // destroying buffer 0. None of them has a line in the expected list.
        ComputeProgramHandle none;
        client.DispatchComputeProgram(none, 1, 1, 1);
        client.DestroyComputeProgram(none);
        client.DestroyComputeBuffer(0);
        client.DestroyComputeProgram(handle);
        EXPECT_FALSE(handle.IsValid());
        client.DestroyComputeConstantBuffers(2, buffers);
        EXPECT_EQ(0u, buffers[0]);
        EXPECT_EQ(0u, buffers[1]);
        if (direct)
            client.ReleaseThreadOwnership();
        // The samplers 0x21 and 0x22 appear as s33 and s34, the input buffer 11 at bind point 3 as
        // i11@3, and the output as o13/8@6 for buffer 13, texture 8 and bind point 6. The update
        // with a count of 0 has no line.
        const Calls expected = {"CreateComputeProgram 5", "CreateComputeConstantBuffers 4 4",
                                "UpdateComputeConstantBuffers 3 8 " + cb0 + ":4:4:1 " + cb1 + ":4:0:-2",
                                "UpdateComputeResources t7@5 s33 s34 i11@3 i12@4 o13/8@6",
                                "DispatchComputeProgram " + std::to_string(0x100 + direct) + " 2 3 4",
                                "DestroyComputeProgram " + program, "DestroyComputeConstantBuffers " + cb0 + " " + cb1};
        if (direct)
        {
            EXPECT_EQ(expected, m_Recorder->Calls());
            m_Recorder->ClearCalls();
        }
        else
            EXPECT_EQ(expected, Replayed());
        EXPECT_EQ(std::vector<uint8_t>(values, values + 8), m_Recorder->lastUpload);
    }
}

// Arguments of the compute updates, each entry distinct, one more than a call takes.
struct ComputeUpdateArguments
{
    // One more than the 16 entries a single call passes on, so the arrays also serve the tests
    // that go past that limit without reading beyond their end.
    static constexpr unsigned kEntries = 17;
    uint32_t sizes[kEntries], offsets[kEntries], samplers[kEntries], outputBinds[kEntries];
    int bindPoints[kEntries], textureBinds[kEntries], inputBinds[kEntries];
    TextureID textures[kEntries], outputTextures[kEntries];
    ComputeBufferID inputs[kEntries], outputs[kEntries];
    std::vector<uint8_t> data;

    ComputeUpdateArguments()
    {
        for (unsigned i = 0; i < kEntries; ++i)
        {
            sizes[i] = 16 + 4 * i;
            offsets[i] = 1000 - 8 * i;
            bindPoints[i] = int(i) - 5;
            textures[i] = TextureID(100 + i);
            textureBinds[i] = 40 - int(i);
            samplers[i] = 0x40 + i;
            inputs[i] = 200 + i;
            inputBinds[i] = -int(i);
            outputs[i] = 300 + i;
            // Each third output, starting with the first, has no texture: entries 0, 3, 6 and so
            // on get id 0, while entry 1 gets 401. Outputs with and without a texture are
            // therefore mixed within one call.
            outputTextures[i] = TextureID(i % 3 ? 400 + i : 0);
            outputBinds[i] = 60 + i;
        }
        // More than twice a 4096-byte ring. The quotient in the pattern shifts each run of 256
        // bytes by one, so byte 0 is 0 and byte 256 is 1; a block delivered in the wrong place
        // would not look the same.
        data.resize(10000);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 7 + i / 256);
    }
    void Update(GfxDevice& device, unsigned count, const ComputeBufferID* cells, uint32_t mask, size_t dataSize) const
    {
        // A size of 0 goes along with a null pointer, so the empty case also shows that the client
        // does not need data when there is none to send.
        device.UpdateComputeConstantBuffers(count, cells, mask, dataSize, dataSize ? data.data() : nullptr, sizes,
                                            offsets, bindPoints);
    }
    void Resources(GfxDevice& device, unsigned textureCount, unsigned samplerCount, unsigned inputCount,
                   unsigned outputCount) const
    {
        device.UpdateComputeResources(textureCount, textures, textureBinds, samplerCount, samplers, inputCount, inputs,
                                      inputBinds, outputCount, outputs, outputTextures, outputBinds);
    }
    // What the real device records for the first `count` entries; `real` are the handles it gets.
    std::string UpdateText(unsigned count, const ComputeBufferID* real, uint32_t mask, size_t dataSize) const
    {
        // Entry 0 with the real handle 500 is written as "500:16:1000:-5", that is handle, size,
        // offset and bind point.
        std::string text = "UpdateComputeConstantBuffers " + std::to_string(mask) + " " + std::to_string(dataSize);
        for (unsigned i = 0; i < count; ++i)
            text += " " + std::to_string(real[i]) + ":" + std::to_string(sizes[i]) + ":" + std::to_string(offsets[i]) +
                    ":" + std::to_string(bindPoints[i]);
        return text;
    }
    std::string ResourcesText(unsigned textureCount, unsigned samplerCount, unsigned inputCount,
                              unsigned outputCount) const
    {
        // The first entry of each group reads t100@40, s64, i200@0 and o300/0@60. A group with a
        // count of 0 adds nothing, so four zeros leave just the name of the call.
        std::string text = "UpdateComputeResources";
        for (unsigned i = 0; i < textureCount; ++i)
            text += " t" + std::to_string(textures[i].m_ID) + "@" + std::to_string(textureBinds[i]);
        for (unsigned i = 0; i < samplerCount; ++i)
            text += " s" + std::to_string(samplers[i]);
        for (unsigned i = 0; i < inputCount; ++i)
            text += " i" + std::to_string(inputs[i]) + "@" + std::to_string(inputBinds[i]);
        for (unsigned i = 0; i < outputCount; ++i)
            text += " o" + std::to_string(outputs[i]) + "/" + std::to_string(outputTextures[i].m_ID) + "@" +
                    std::to_string(outputBinds[i]);
        return text;
    }
};

// Full groups, a buffer the client never made, counts past 16 (cut to 16 by the client, so the
// worker has nothing to report) and data larger than the ring all reach the real device in order,
// as commands and directly; a count of 0 writes nothing.
TEST_F(GfxDeviceThreaded, ComputeUpdatesReachTheRealDeviceWithEveryArgumentInOrder)
{
    const ComputeUpdateArguments args;
    GfxDeviceClient& client = MakeThreaded(4096);
    ComputeBufferID cells[ComputeUpdateArguments::kEntries] = {};
    client.CreateComputeConstantBuffers(16, args.sizes, cells);
    // Only 16 buffers are created, so the last id is repeated to give the call with 17 entries a
    // known buffer in its final place. The expected text ends after 16 entries, which shows that
    // this one is cut.
    cells[16] = cells[15];
    ComputeBufferID real[16];
    for (unsigned i = 0; i < 16; ++i)
        real[i] = 500 + i;
    Replayed();
    // The id 9999 belongs to no buffer of the client. The entry is not dropped: it keeps its place
    // in the list and reaches the device with handle 0.
    const ComputeBufferID unknown[2] = {cells[3], 9999};
    const ComputeBufferID unknownReal[2] = {503, 0};

    struct Case
    {
        std::function<void()> write;
        std::string replayed;
        size_t dataSize;
    };
    // Sizes and counts sit around the limits. 4097 bytes are one more than the ring holds, and the
    // dirty mask with 17 bits passes through unchanged even though the entries are cut to 16. The
    // row with a count of 0 adds a marker call, since without it there would be no line to
    // compare.
    const std::vector<Case> cases = {
        {[&] { args.Update(client, 16, cells, 0xFFFF, 10000); }, args.UpdateText(16, real, 0xFFFF, 10000), 10000},
        {[&] { args.Update(client, 17, cells, 0x1FFFF, 4097); }, args.UpdateText(16, real, 0x1FFFF, 4097), 4097},
        {[&] { args.Update(client, 2, unknown, 2, 3); }, args.UpdateText(2, unknownReal, 2, 3), 3},
        {[&] { args.Update(client, 1, cells, 1, 0); }, args.UpdateText(1, real, 1, 0), 0},
        {[&] { args.Update(client, 0, cells, 1, 8); client.InsertCustomMarker(1); }, "InsertCustomMarker 1", 0},
        {[&] { args.Resources(client, 16, 16, 16, 16); }, args.ResourcesText(16, 16, 16, 16), 0},
        {[&] { args.Resources(client, 17, 17, 17, 17); }, args.ResourcesText(16, 16, 16, 16), 0},
        {[&] { args.Resources(client, 0, 1, 0, 2); }, args.ResourcesText(0, 1, 0, 2), 0},
        {[&] { args.Resources(client, 3, 0, 2, 0); }, args.ResourcesText(3, 0, 2, 0), 0},
        {[&] { args.Resources(client, 0, 0, 0, 0); }, "UpdateComputeResources", 0},
    };
    LogCapture capture;
    for (int direct = 0; direct < 2; ++direct)
    {
        SCOPED_TRACE(direct ? "direct" : "commands");
        if (direct)
            client.AcquireThreadOwnership();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.replayed);
            // Fills in a byte that no expected result has, so an update must replace it even when
            // it carries no data: for a size of 0 the recorder has to end up with an empty vector.
            m_Recorder->lastUpload.assign(1, 0xEE);
            c.write();
            if (direct)
            {
                EXPECT_EQ(Calls{c.replayed}, m_Recorder->Calls());
                m_Recorder->ClearCalls();
            }
            else
                EXPECT_EQ(Calls{c.replayed}, Replayed());
            // True when the text begins with that name. The other rows carry no data block, so
            // lastUpload is not looked at for them.
            if (c.replayed.rfind("UpdateComputeConstantBuffers", 0) == 0)
            {
                EXPECT_EQ(std::vector<uint8_t>(args.data.begin(), args.data.begin() + long(c.dataSize)),
                          m_Recorder->lastUpload);
            }
        }
        if (direct)
            client.ReleaseThreadOwnership();
    }
    // Counts above 16 were cut by the client, so the worker never saw one and had no reason to
    // log.
    EXPECT_EQ(0u, capture.EntryCount());
}

// Neither update makes a recording fail: the list plays both with the data it copied, at its end
// and at each call, whether the client has a render thread or not.
TEST_F(GfxDeviceThreaded, DisplayListsReplayComputeUpdatesWithTheirRecordedData)
{
    const ComputeUpdateArguments args;
    for (const uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags ? "threaded" : "not threaded");
        GfxDeviceClient& client = MakeClient(flags);
        ASSERT_NE(nullptr, m_Client);
        ComputeBufferID cells[3] = {};
        client.CreateComputeConstantBuffers(3, args.sizes, cells);
        Received();
        const ComputeBufferID real[3] = {500, 501, 502};

        // Holds the same values as args. This copy is used for the recording and is wiped
        // afterwards, while args keeps the original bytes to compare with.
        ComputeUpdateArguments changing;
        ASSERT_TRUE(client.BeginRecording());
        changing.Update(client, 3, cells, 5, 6000);
        changing.Resources(client, 2, 1, 3, 1);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        ASSERT_NE(nullptr, list);
        // What the list plays was copied at the call.
        std::fill(changing.data.begin(), changing.data.end(), uint8_t(0));
        const Calls played = {args.UpdateText(3, real, 5, 6000), args.ResourcesText(2, 1, 3, 1)};
        EXPECT_EQ(played, Received());
        EXPECT_EQ(std::vector<uint8_t>(args.data.begin(), args.data.begin() + 6000), m_Recorder->lastUpload);
        // Emptied between the two plays. Without this, the second comparison could pass on the
        // bytes left by the first one.
        m_Recorder->lastUpload.clear();
        list->Call();
        EXPECT_EQ(played, Received());
        EXPECT_EQ(std::vector<uint8_t>(args.data.begin(), args.data.begin() + 6000), m_Recorder->lastUpload);
        list->Release();
    }
}

// Stands in for the mesh skinning job: each output byte is its source byte plus one.
void* AddOneSkinJob(void* data)
{
    SkinMeshInfo& info = *static_cast<SkinMeshInfo*>(data);
    const uint8_t* source = static_cast<const uint8_t*>(info.sourceVertices);
    uint8_t* destination = static_cast<uint8_t*>(info.destinationVertices);
    // Treats the vertices as one run of bytes, 4 times 16 for the test below. That works because
    // source and destination have the same stride there.
    for (int i = 0; i < info.vertexCount * info.destinationStride; ++i)
        destination[i] = uint8_t(source[i] + 1);
    return nullptr;
}

// Covers both ways of skinning. Without an output pointer the result goes into the mapped real
// buffer on the worker's side; with one, the caller's memory is filled and the queue is not used.
// The job function is a global that is set at the start and cleared at the end.
TEST_F(GfxDeviceThreaded, CPUSkinningRunsOnTheWorkersJobsIntoTheRealBufferOrHereWhenTheOutputIsGiven)
{
    SetSkinMeshJob(AddOneSkinJob);
    GfxDeviceClient& client = MakeThreaded(0x10000);
    std::vector<uint8_t> vertexBytes;
    const VertexBufferData vertices = QuadVertices(vertexBytes);
    VBO* vbo = client.CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamDynamic);
    vbo->SetMappedFromRenderThread(true);
    vbo->UpdateVertexData(vertices);
    std::vector<uint8_t> source(64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 5);
    SkinMeshInfo info;
    info.bonesPerVertex = 1;
    info.sourceVertices = source.data();
    info.sourceStride = info.destinationStride = 16;
    info.vertexCount = 4;

    client.BeginSkinning(2);
    // No output memory is named, so the vertex buffer is the destination. The source pointer is
    // used later by the job, so the source bytes must stay alive and unchanged until the work has
    // been replayed.
    EXPECT_TRUE(client.SkinMesh(info, vbo));
    // Output memory of the caller's own: skinned here, nothing sent.
    std::vector<uint8_t> local(64);
    SkinMeshInfo named = info;
    named.destinationVertices = local.data();
    EXPECT_TRUE(client.SkinMesh(named, nullptr));
    client.EndSkinning();
    EXPECT_EQ((Calls{"CreateVBO", "VBO.SetVertexStreamMode 0 2", "VBO.UpdateVertexData 4 64", "VBO.MapVertexStream 0 1",
                     "VBO.UnmapVertexStream 0"}),
              Replayed());
    // Adding one wraps at 256: source byte 51 is 255 and its result is 0. The recorder takes these
    // bytes when the worker unmaps the buffer.
    std::vector<uint8_t> expected(64);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = uint8_t(source[i] + 1);
    EXPECT_EQ(expected, m_Recorder->lastUpload);
    EXPECT_EQ(expected, local);
    client.DeleteVBO(vbo);
    SetSkinMeshJob(nullptr);
}

TEST_F(GfxDeviceThreaded, TextureCombinersAreClientRecordsAndTheirSetCarriesEnvironmentsAndColours)
{
    // The limit on texture units is kept in a global capability record. It is lowered to 2 so that
    // three bindings are too many, and is put back on the last line for the tests that follow.
    const int units = gGraphicsCaps.maxTexUnits;
    gGraphicsCaps.maxTexUnits = 2;
    GfxDeviceClient& client = MakeThreaded(0x10000);
    Lumaform::TextureBinding bindings[3];
    bindings[0].m_ConstantColor.x.val = 0.5f;
    bindings[0].m_ConstantColor.w.val = 1;
    EXPECT_FALSE(client.CreateTextureCombiners(3, bindings, nullptr, false, false).IsValid()) << "more than the units";
    TextureCombinersHandle combiners = client.CreateTextureCombiners(2, bindings, nullptr, true, false);
    ASSERT_TRUE(combiners.IsValid());
    // Units 2 and 31 are the first and the last behind the two that the combiner covers. Setting
    // it must clear the texture coordinate generation on both, so the two questions below, which
    // look at all units, answer no.
    client.SetTexGen(2, TexGenMode(2));
    client.SetTexGen(31, TexGenMode(1));
    client.SetTextureCombiners(combiners, nullptr);
    EXPECT_FALSE(client.IsPositionRequiredForTexGen()) << "units 2-31 cleared";
    EXPECT_FALSE(client.IsNormalRequiredForTexGen());
    TextureCombinersHandle none;
    // An empty handle is ignored for setting and for deleting: the list below has a single set and
    // a single delete line.
    client.SetTextureCombiners(none, nullptr);
    client.DeleteTextureCombiners(none);
    client.DeleteTextureCombiners(combiners);
    EXPECT_FALSE(combiners.IsValid());
    EXPECT_EQ((Calls{"CreateTextureCombiners 2 1 0", "SetTextureCombinersThreadable 768 0.5 0 0 1",
                     "DeleteTextureCombiners 768"}),
              Replayed());
    gGraphicsCaps.maxTexUnits = units;
}

// Only combiners that are made go into a recording and spoil it; a refused one writes nothing.
TEST_F(GfxDeviceThreaded, ARefusedTextureCombinerLeavesTheRecordingWhole)
{
    const int units = gGraphicsCaps.maxTexUnits;
    gGraphicsCaps.maxTexUnits = 2;
    GfxDeviceClient& client = MakeThreaded(0x10000);
    Lumaform::TextureBinding bindings[3];
    ThreadedDisplayList* list = nullptr;
    // The first recording holds only the refused request and ends well, with a list that has
    // nothing in it. The second holds one that succeeds, and this makes EndRecording fail,
    // although the combiners themselves stay usable and are deleted normally afterwards.
    ASSERT_TRUE(client.BeginRecording());
    EXPECT_FALSE(client.CreateTextureCombiners(3, bindings, nullptr, false, false).IsValid());
    EXPECT_TRUE(client.EndRecording(&list));
    ASSERT_NE(nullptr, list);
    list->Release();
    ASSERT_TRUE(client.BeginRecording());
    TextureCombinersHandle made = client.CreateTextureCombiners(2, bindings, nullptr, false, false);
    EXPECT_TRUE(made.IsValid());
    list = nullptr;
    EXPECT_FALSE(client.EndRecording(&list));
    EXPECT_EQ(nullptr, list);
    client.DeleteTextureCombiners(made);
    Replayed();
    gGraphicsCaps.maxTexUnits = units;
}

// Display lists on both kinds of client: the recorded work runs once at EndRecording and again at
// each call; a recording with an upload makes no list.
TEST_F(GfxDeviceThreaded, DisplayListsPlayAtTheirEndAndAtEachCall)
{
    for (const uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags ? "threaded" : "not threaded");
        GfxDeviceClient& client = MakeClient(flags);
        ASSERT_NE(nullptr, m_Client);
        Received();
        const float red[4] = {1, 0, 0, 1};
        ASSERT_TRUE(client.BeginRecording());
        {
            // Recordings do not nest: the second start is refused with one message, and the first
            // recording goes on undisturbed, as the calls after it show.
            LogCapture capture;
            EXPECT_FALSE(client.BeginRecording());
            EXPECT_EQ(1u, capture.EntryCount());
        }
        client.SetColor(red);
        EXPECT_TRUE(m_Recorder->Calls().empty()) << "recorded, not run";
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        ASSERT_NE(nullptr, list);
        client.SetWireframe(true);
        list->Call();
        // The first line comes from the play at EndRecording, the second from the direct call and
        // the third from calling the list. The order shows that the list takes its place among
        // ordinary commands.
        EXPECT_EQ((Calls{"SetColor 1 0 0 1", "SetWireframe 1", "SetColor 1 0 0 1"}), Received());

        // A list called inside another recording plays where the outer one is played.
        ASSERT_TRUE(client.BeginRecording());
        client.SetWireframe(false);
        list->Call();
        ThreadedDisplayList* outer = nullptr;
        ASSERT_TRUE(client.EndRecording(&outer));
        outer->Call();
        EXPECT_EQ((Calls{"SetWireframe 0", "SetColor 1 0 0 1", "SetWireframe 0", "SetColor 1 0 0 1"}), Received());

        std::vector<uint8_t> pixels(4 * 4 * 4, 7);
        ASSERT_TRUE(client.BeginRecording());
        client.UploadTexture2D(TextureID(3), TextureDimension(2), pixels.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
        // Starts out with the valid list's pointer, so the null afterwards proves that a failed
        // EndRecording overwrites the caller's variable instead of leaving it alone.
        ThreadedDisplayList* failed = list;
        EXPECT_FALSE(client.EndRecording(&failed));
        EXPECT_EQ(nullptr, failed);
        EXPECT_EQ((Calls{"UploadTexture2D 3 2 4 4 4 1 0 0 0"}), Received()) << "uploads once";
        EXPECT_EQ(pixels, m_Recorder->lastUpload);
        outer->Release();
        list->Release();
    }
}

// The statistics of batching do not wait for the end of a recording when there is no render
// thread: the device has the call at once. As it was never put into the list, playing the list
// later must not repeat it.
TEST_F(GfxDeviceThreaded, AClientWithoutRenderThreadBatchesAtOnceWhileRecording)
{
    MakeUnthreaded();
    ASSERT_NE(nullptr, m_Client);
    GfxDeviceClient& client = *m_Client;
    const float green[4] = {0, 1, 0, 1};
    m_Recorder->ClearCalls();
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    client.AddBatchingStats(1, 2, 3);
    EXPECT_EQ((Calls{"AddBatchingStats 1 2 3"}), m_Recorder->Calls());
    client.SetColor(green);
    ASSERT_TRUE(client.EndRecording(&list));
    m_Recorder->ClearCalls();
    list->Call();
    EXPECT_EQ((Calls{"SetColor 0 1 0 1"}), m_Recorder->Calls()) << "the batching call is not in the list";
    list->Release();
}

TEST_F(GfxDeviceThreaded, ListsNestAtMostFourDeepAtRecordingAndAtReplay)
{
    MakeUnthreaded();
    ASSERT_NE(nullptr, m_Client);
    GfxDeviceClient& client = *m_Client;
    const float green[4] = {0, 1, 0, 1};
    // lists[0] sets a colour and each later list calls the one before it, so lists[3] is four
    // levels deep. That is the deepest nesting that still plays.
    ThreadedDisplayList* lists[4] = {};
    ASSERT_TRUE(client.BeginRecording());
    client.SetColor(green);
    ASSERT_TRUE(client.EndRecording(&lists[0]));
    for (int i = 1; i < 4; ++i)
    {
        ASSERT_TRUE(client.BeginRecording());
        lists[i - 1]->Call();
        ASSERT_TRUE(client.EndRecording(&lists[i]));
    }
    m_Recorder->ClearCalls();
    lists[3]->Call(); // four levels
    EXPECT_EQ((Calls{"SetColor 0 1 0 1"}), m_Recorder->Calls());
    m_Recorder->ClearCalls();
    {
        // A fifth level is refused when the recording ends.
        LogCapture capture;
        ASSERT_TRUE(client.BeginRecording());
        lists[3]->Call();
        // The recording would be five levels deep. Playing it at its end reaches the limit at the
        // innermost list, the only one with a colour, so the device gets nothing at all and one
        // message is logged.
        ThreadedDisplayList* tooDeep = lists[0];
        EXPECT_FALSE(client.EndRecording(&tooDeep));
        EXPECT_EQ(nullptr, tooDeep);
        EXPECT_EQ(1u, capture.EntryCount()) << "played once: the worker refuses the innermost level";
    }
    EXPECT_TRUE(m_Recorder->Calls().empty());

    // A list that calls itself: the worker stops entering at four levels and unwinds.
    const uint8_t zeros[24] = {};
    // The address of a list is unknown until it exists, so it is made from zero bytes first and
    // its own copy of them is written over afterwards. With 8-byte pointers the layout is the call
    // id at 0, the pointer at 8, aligned to its size, and the end id at 16, which gives 24 bytes.
    ThreadedDisplayList* self =
        new ThreadedDisplayList(client, zeros, sizeof(zeros), ThreadedDisplayList::Recording());
    uint8_t* bytes = const_cast<uint8_t*>(self->GetData());
    const int32_t call = kGfxCmd_DisplayList_Call, end = kGfxCmd_DisplayList_End;
    std::memcpy(bytes, &call, 4);
    std::memcpy(bytes + 8, &self, sizeof(self));
    std::memcpy(bytes + 16, &end, 4);
    {
        LogCapture capture;
        self->Call();
        // The list enters itself four times and the fifth entry is refused. Each level then reads
        // on to its end command, so there is a single message, the depth returns to 0 and the
        // count of references is still 1.
        EXPECT_THAT(capture.Messages(), testing::ElementsAre("Display lists nest deeper than 4: the list is not played"));
    }
    EXPECT_EQ(0, client.GetGfxDeviceWorker()->GetCallDepth());
    EXPECT_EQ(1, self->GetRefCount());
    self->Release();
    for (ThreadedDisplayList* list : lists)
        list->Release();
}

TEST_F(GfxDeviceThreaded, APlayedListLeavesTheFogMirrorAsItsRecordingDid)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    GfxFogParams fog;
    fog.mode = 2;
    fog.density = 0.5f;
    client.EnableFog(fog);
    ThreadedDisplayList* disables = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    client.DisableFog();
    ASSERT_TRUE(client.EndRecording(&disables));
    // The marker tells what a play does to the client's fog record: -2 switches fog off, -1 leaves
    // it alone, and 0 or more is the place of the stored parameters.
    EXPECT_EQ(-2, disables->GetFogMarker());
    ThreadedDisplayList* enables = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    client.EnableFog(fog);
    ASSERT_TRUE(client.EndRecording(&enables));
    EXPECT_EQ(0, enables->GetFogMarker()) << "the parameters' place in the list's copy of them";
    ThreadedDisplayList* untouched = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    client.SetWireframe(true);
    ASSERT_TRUE(client.EndRecording(&untouched));
    EXPECT_EQ(-1, untouched->GetFogMarker());

    // A recording starts from the main context's shader activity; a list that set shaders leaves
    // its own activity each time it plays, one that did not leaves the activity alone.
    const bool vertexActive[6] = {false, true, false, false, false, false};
    // Sets the main context's activity by hand, so the recording below has something to start from
    // and to change. The same call is repeated before the lists are played, because the end of the
    // recording has already turned the stage off.
    client.UpdateShadersActive(vertexActive);
    ThreadedDisplayList* shaders = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    EXPECT_TRUE(client.IsShaderActive(ShaderType(1))) << "starts from the main context's";
    Lumaform::SubProgram* none[6] = {};
    client.SetShadersMainThread(none, nullptr);
    EXPECT_FALSE(client.IsShaderActive(ShaderType(1)));
    ASSERT_TRUE(client.EndRecording(&shaders));
    EXPECT_FALSE(client.IsShaderActive(ShaderType(1))) << "played once at the end";
    client.UpdateShadersActive(vertexActive);
    untouched->Call();
    EXPECT_TRUE(client.IsShaderActive(ShaderType(1)));
    shaders->Call();
    EXPECT_FALSE(client.IsShaderActive(ShaderType(1)));
    shaders->Release();

    // The lists are played in an order where each one has a visible effect or none: off, still off
    // after the untouched list, then on again with mode 2 and density 0.5 taken from the list's
    // own copy.
    disables->Call();
    EXPECT_EQ(int(kFogDisabled), client.GetFogParams().mode);
    untouched->Call();
    EXPECT_EQ(int(kFogDisabled), client.GetFogParams().mode);
    enables->Call();
    EXPECT_EQ(2, client.GetFogParams().mode);
    EXPECT_EQ(0.5f, client.GetFogParams().density);
    Replayed();
    for (ThreadedDisplayList* list : {disables, enables, untouched})
        list->Release();
}

// Values the recording forms read from global properties are refreshed at every play; literals
// and the sheet's own values stay as recorded; a list called inside a recording plays there with
// the values of that moment.
TEST_F(GfxDeviceThreaded, RecordedValuesFromGlobalPropertiesAreRefreshedAtEachPlay)
{
    Lumaform::PropertySheet globals;
    // Shared by both rounds and pointing into this function's stack, so it is cleared after the
    // loop. The sheet is shared too, which is why each round starts by setting its vector back to
    // 0 0 1 1.
    Lumaform::g_GlobalProperties = &globals;
    const Lumaform::FastPropertyName tint = InternName("_PatchTint"), ref = InternName("_PatchRef"),
                                     density = InternName("_PatchDensity"), own = InternName("_PatchOwn");
    Lumaform::PropertySheet sheet;
    for (const uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        sheet.SetVector(own, 0, 0, 1, 1);
        SCOPED_TRACE(flags ? "threaded" : "not threaded");
        GfxDeviceClient& client = MakeClient(flags);
        ASSERT_NE(nullptr, m_Client);
        Received();
        globals.SetVector(tint, 0.25f, 0.5f, 0.75f, 1);
        globals.SetFloat(ref, 0.5f);
        globals.SetFloat(density, 0.125f);
        DeviceBlendState* blend = client.CreateBlendState(GfxBlendState());
        Received();

        Lumaform::VectorVal tintValue;
        tintValue.m_Name = tint;
        Lumaform::VectorVal ownValue;
        ownValue.m_Name = own;
        // Components are resolved one by one. The first is the literal 1, the second follows the
        // global float, and the last two are left at 0, so the vector prints as "1 0.5 0 0" in the
        // first play and as "1 0.25 0 0" after the change.
        Lumaform::VectorVal mixed; // a literal and a global float among the components
        mixed.x.val = 1;
        mixed.y.name = ref;
        Lumaform::FloatVal refValue;
        refValue.name = ref;
        Lumaform::FloatVal shininess;
        shininess.val = 8;
        Lumaform::FloatVal start, end, fogDensity;
        start.val = 1;
        end.val = 2;
        fogDensity.name = density;
        ASSERT_TRUE(client.BeginRecording());
        client.RecordSetColor(tintValue, &sheet);
        client.RecordSetColor(ownValue, &sheet);
        client.RecordSetBlendState(blend, refValue, &sheet);
        client.RecordSetMaterial(mixed, tintValue, ownValue, mixed, shininess, &sheet);
        client.RecordEnableFog(kFogLinear, start, end, fogDensity, tintValue, &sheet);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        const std::string blendName = std::to_string(kBlendOne) + " " + std::to_string(kBlendZero);
        // Builds the five expected lines from the three global values. The sheet's own colour 0 0
        // 1 1 and the literals 1, 2 and 8 are written into the text, because they must not change
        // from one play to another.
        auto played = [&](const std::string& t, const std::string& r, const std::string& d) {
            return Calls{"SetColor " + t, "SetColor 0 0 1 1", "SetBlendState " + blendName + " " + r,
                         "SetMaterial 1 " + r + " 0 0 " + t + " 0 0 1 1 1 " + r + " 0 0 8",
                         "EnableFog " + std::to_string(kFogLinear) + " " + t + " 1 2 " + d};
        };
        EXPECT_EQ(played("0.25 0.5 0.75 1", "0.5", "0.125"), Received());

        globals.SetVector(tint, 1, 0, 0, 1);
        globals.SetFloat(ref, 0.25f);
        globals.SetFloat(density, 0.75f);
        sheet.SetVector(own, 0, 1, 0, 1); // read from the sheet itself: kept as recorded
        // Clears the client's fog record, so the density and the colour checked after the call can
        // only come from that play of the list.
        client.DisableFog();
        list->Call();
        EXPECT_EQ(0.75f, client.GetFogParams().density) << "the fog mirror gets the current value";
        EXPECT_EQ(1.0f, client.GetFogParams().color[0]);
        Calls expected = {"DisableFog"};
        for (const std::string& call : played("1 0 0 1", "0.25", "0.75"))
            expected.push_back(call);
        EXPECT_EQ(expected, Received());

        // Recorded into another list: the values of this moment travel with the call.
        ASSERT_TRUE(client.BeginRecording());
        list->Call();
        ThreadedDisplayList* outer = nullptr;
        ASSERT_TRUE(client.EndRecording(&outer));
        Received();
        globals.SetVector(tint, 0, 1, 0, 1);
        outer->Call();
        EXPECT_EQ(played("1 0 0 1", "0.25", "0.75"), Received());
        list->Call();
        EXPECT_EQ(played("0 1 0 1", "0.25", "0.75"), Received());
        outer->Release();
        list->Release();
    }
    Lumaform::g_GlobalProperties = nullptr;
}

// A texture unit's settings patched over a recorded TexEnvData: the bytes before the flags word and
// the word itself come from the environment, except bit 0x100, which keeps what was recorded; the
// matrix is patched on its own. Through the stream (worker) and at once alike.
TEST_F(GfxDeviceThreaded, ATextureUnitPatchKeepsTheRecordedIdentityBit)
{
    Lumaform::PropertySheet globals;
    Lumaform::g_GlobalProperties = &globals;
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 1));
    struct Case
    {
        bool identityEnvironment; // the environment answers the identity matrix
        uint16_t storedFlags;
        uint8_t patchFlags;
    };
    // The stored flags and the environment disagree on purpose. In the first row the environment
    // has the identity matrix but bit 0x100 is clear; in the others the bit is set although the
    // environment scales. If the bit were taken from the environment, the check below would fail
    // in both directions.
    const Case cases[] = {
        {true, 0x0002, GfxTexEnvPatch::kPatchTexture},
        {false, 0x0102, GfxTexEnvPatch::kPatchTexture},
        {false, 0x0102, GfxTexEnvPatch::kPatchTexture | GfxTexEnvPatch::kPatchMatrix},
        {false, 0x0102, GfxTexEnvPatch::kPatchMatrix},
    };
    for (const Case& c : cases)
        for (const bool immediate : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.storedFlags) + " " + std::to_string(c.patchFlags) + (immediate ? " at once" : ""));
            Lumaform::TexEnv env(kTexDim2D);
            env.SetTextureInfo(TextureID(42), kTexDim2D, nullptr, nullptr);
            if (!c.identityEnvironment)
                env.SetTextureMatrix(scaled);
            TexEnvData stored;
            stored.textureID = TextureID(7);
            stored.textureName = 5;
            stored.mipBias = 0;
            stored.flags = c.storedFlags;
            stored.matrix = Matrix4x4f::identity;
            GfxPatchInfo info;
            info.GetTexEnvPatches().push_back(
                GfxTexEnvPatch{InternName("_PatchTex").index, -1, &env, kTexDim2D, 0, c.patchFlags});
            ThreadedDisplayList::PatchableData data(&stored, sizeof(stored), info);
            if (immediate)
                data.PatchImmediate();
            else
            {
                ThreadedStreamBuffer values;
                values.Create(ThreadedStreamBuffer::kModeGrowable, 256);
                data.WriteParameters(values);
                const unsigned written = values.GetCurrentSize();
                // The parameters hold only what the patch asks for: 16 bytes for the texture part,
                // 64 for the sixteen floats of the matrix, and 80 when both flags are set.
                const unsigned expectedSize = (c.patchFlags & GfxTexEnvPatch::kPatchTexture ? 16 : 0) +
                                              (c.patchFlags & GfxTexEnvPatch::kPatchMatrix ? 64 : 0);
                EXPECT_EQ(expectedSize, written);
                ThreadedStreamBuffer reader;
                // Reads from the very memory of the growable stream without copying it, so that
                // stream is destroyed only after the patch has been applied.
                reader.CreateReadOnly(values.GetBuffer(), written);
                data.Patch(reader);
                values.Destroy();
            }
            TexEnvData patched;
            std::memcpy(&patched, data.GetBytes(), sizeof(patched));
            const bool texture = (c.patchFlags & GfxTexEnvPatch::kPatchTexture) != 0;
            EXPECT_EQ(texture ? 42u : 7u, patched.textureID.m_ID);
            EXPECT_EQ(c.storedFlags & 0x100, patched.flags & 0x100) << "the identity bit stays the recorded one";
            EXPECT_EQ(2, patched.flags & TexEnvData::kFlagDimMask);
            const bool matrix = (c.patchFlags & GfxTexEnvPatch::kPatchMatrix) != 0;
            // The scale of 2 shows up only where the matrix was patched. With the texture flag
            // alone the recorded identity matrix stays, even though the environment has a
            // different one.
            EXPECT_EQ(matrix ? 2.0f : 1.0f, patched.matrix.Get(0, 0));
        }
    Lumaform::g_GlobalProperties = nullptr;
}

// A unit whose texture cannot be found again, or a program value that cannot be, makes the
// recording fail: its work is done once, and no list is kept.
TEST_F(GfxDeviceThreaded, UnpatchableTextureEnvironmentsMakeTheRecordingFail)
{
    Lumaform::PropertySheet globals;
    Lumaform::g_GlobalProperties = &globals;
    Lumaform::PropertySheet sheet;
    Lumaform::TexEnv* texEnv = globals.SetTexture(InternName("_PatchGlobalTex"), nullptr);
    ASSERT_NE(nullptr, texEnv);
    texEnv->SetTextureInfo(TextureID(9), kTexDim2D, nullptr, nullptr);
    GfxDeviceClient& client = MakeThreaded(0x10000);
    // One property is known to the global sheet and the other to no sheet. Both combiners can be
    // created; the difference matters only when they are set during a recording, because a list
    // must be able to look the texture up again.
    Lumaform::TextureBinding found, missing;
    found.m_TextureProperty = InternName("_PatchGlobalTex");
    missing.m_TextureProperty = InternName("_PatchNowhere");
    TextureCombinersHandle withFound = client.CreateTextureCombiners(1, &found, &sheet, false, false);
    TextureCombinersHandle withMissing = client.CreateTextureCombiners(1, &missing, &sheet, false, false);
    ASSERT_TRUE(withFound.IsValid());
    ASSERT_TRUE(withMissing.IsValid());
    Replayed();
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    client.SetTextureCombiners(withFound, &sheet);
    EXPECT_TRUE(client.EndRecording(&list)) << "a global texture is patched";
    ASSERT_NE(nullptr, list);
    list->Release();
    ASSERT_TRUE(client.BeginRecording());
    client.SetTextureCombiners(withMissing, &sheet);
    ThreadedDisplayList* failed = nullptr;
    EXPECT_FALSE(client.EndRecording(&failed));
    EXPECT_EQ(nullptr, failed);
    EXPECT_EQ((Calls{"SetTextureCombinersThreadable 768 0 0 0 0", "SetTextureCombinersThreadable 769 0 0 0 0"}),
              Replayed())
        << "both played once";
    client.DeleteTextureCombiners(withFound);
    client.DeleteTextureCombiners(withMissing);
    Replayed();
    Lumaform::g_GlobalProperties = nullptr;
}

// The client copies the ambient colour into its table of built-in shader parameters when the call
// is made, so it can be read there before the worker has seen the command.
TEST_F(GfxDeviceThreaded, TheAmbientColourIsMirroredInTheAmbientBuiltIn)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    ASSERT_STREQ("glstate_lightmodel_ambient", GetBuiltinVectorParamName(kShaderVecLightModelAmbient));
    const float ambient[4] = {0.25f, 0.5f, 0.75f, 1};
    client.SetAmbient(ambient);
    const Vector4f& mirrored = client.GetBuiltinParamValues().GetVectorParam(kShaderVecLightModelAmbient);
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.75f, 1), mirrored);
    EXPECT_EQ((Calls{"SetAmbient 0.25 0.5 0.75 1"}), Replayed());
}

TEST_F(GfxDeviceThreaded, WaitingOperationsAreRefusedWhileRecording)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    ASSERT_TRUE(client.BeginRecording());
    uint8_t pixels[4] = {};
    uint8_t data[4] = {};
    {
        // Each of these calls would have to wait for the worker, which cannot answer from inside a
        // list. All three are refused with one message each, and the recording can still be ended
        // successfully.
        LogCapture capture;
        EXPECT_FALSE(client.CaptureScreenshot(0, 0, 1, 1, pixels));
        client.FinishRendering();
        client.GetComputeBufferData(3, data, sizeof(data));
        EXPECT_EQ(3u, capture.EntryCount());
    }
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    list->Release();
}

// Equal descriptions lead to the same client record, and only the first request creates a real
// object. The record is returned at once and its pointer to the real state is filled later by the
// worker, which is why that pointer is checked only after the wait.
TEST_F(GfxDeviceThreaded, StateObjectsAreClientRecordsTheWorkerFillsAndEqualDescriptionsShareOne)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    GfxBlendState additive;
    additive.srcBlend = kBlendOne;
    additive.dstBlend = kBlendOne;
    GfxBlendState opaque;
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncAlways;
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.readMask = 7;
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    raster.depthBias = 3;

    DeviceBlendState* a = client.CreateBlendState(additive);
    EXPECT_EQ(a, client.CreateBlendState(additive)) << "an equal description: the same record, no command";
    DeviceBlendState* o = client.CreateBlendState(opaque);
    EXPECT_NE(a, o);
    DeviceDepthState* d = client.CreateDepthState(depth);
    DeviceStencilState* st = client.CreateStencilState(stencil);
    DeviceRasterState* r = client.CreateRasterState(raster);
    EXPECT_EQ(0, std::memcmp(&additive, &a->sourceState, sizeof(additive))) << "renderers read the description";
    // The client shows no applied state: every request, repeated or not, becomes a command.
    client.SetBlendState(a, 0.5f);
    client.SetBlendState(a, 0.5f);
    client.SetBlendState(o, 0.25f);
    client.SetDepthState(d);
    client.SetStencilState(st, 9);
    client.SetRasterState(r);
    const std::string one = std::to_string(kBlendOne), zero = std::to_string(kBlendZero);
    // Five creation lines stand against six requests, since the repeated description sends
    // nothing. Setting the same state twice does give two lines, because the client does not
    // filter repeated sets.
    EXPECT_EQ((Calls{"CreateBlendState " + one + " " + one, "CreateBlendState " + one + " " + zero,
                     "CreateDepthState 0 " + std::to_string(kFuncAlways), "CreateStencilState 1 7",
                     "CreateRasterState " + std::to_string(kCullOff) + " 3", "SetBlendState " + one + " " + one + " 0.5",
                     "SetBlendState " + one + " " + one + " 0.5", "SetBlendState " + one + " " + zero + " 0.25",
                     "SetDepthState 0 " + std::to_string(kFuncAlways), "SetStencilState 1 7 9",
                     "SetRasterState " + std::to_string(kCullOff) + " 3"}),
              Replayed());
    EXPECT_NE(nullptr, static_cast<ClientDeviceBlendState*>(a)->realState) << "filled by the worker";
}

TEST_F(GfxDeviceThreaded, UploadsComputeDataAndReadBacksArriveWhole)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    std::vector<uint8_t> bytes(16 * 32 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31 + 5);
    struct Case
    {
        std::function<void()> write;
        size_t size;
        std::string replayed;
    };
    // 2 KiB of sub-data is exactly half the ring (inline), so is the smaller cube; compute data
    // always streams.
    const std::vector<Case> cases = {
        {[&] { client.UploadTextureSubData2D(TextureID(4), bytes.data(), 1, 2, 3, 16, 32, kTexFormatRGBA32, 1); },
         16 * 32 * 4, "UploadTextureSubData2D 4 1 2 3 16 32 4 1"},
        {[&] { client.UploadTextureCube(TextureID(5), bytes.data(), 8 * 8 * 4, 8, kTexFormatRGBA32, 1, 2, 0); },
         6 * 8 * 8 * 4, "UploadTextureCube 5 256 8 4 1 2 0"},
        {[&] { client.SetComputeBufferData(7, bytes.data(), 1001); }, 1001, "SetComputeBufferData 7 1001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.replayed);
        c.write();
        EXPECT_EQ(Calls{c.replayed}, Replayed());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(c.size)), m_Recorder->lastUpload);
    }

    m_Recorder->computeByte = 0x5A;
    std::vector<uint8_t> dest(10, 0);
    // The call returns only after the worker has written the answer into the caller's memory, so
    // the vector can be compared right away without Replayed.
    client.GetComputeBufferData(7, dest.data(), dest.size());
    EXPECT_EQ(std::vector<uint8_t>(10, 0x5A), dest) << "written before the signal";
    ImageReference image;
    m_Recorder->screenshotResult = false;
    EXPECT_FALSE(client.ReadbackImage(image, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ((Calls{"GetComputeBufferData 7 10", "ReadbackImage 1 2 3 4 5 6"}), Replayed());
}

TEST_F(GfxDeviceThreaded, GPUSkinningCommandsCarryTheRealInfoAndWaitForSourceData)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    GPUSkinningInfo* info = client.CreateGPUSkinningInfo();
    ASSERT_NE(nullptr, info);
    // Commands must carry the address of this object, not of the client's wrapper. The expected
    // lines are built from it, so a wrapper passed on by mistake would show as a different number.
    GPUSkinningInfo* real = static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo();
    const std::string address = std::to_string(reinterpret_cast<intptr_t>(real));
    // Settings go to the real info at once; the destination stays with the client.
    info->SetVertexCount(12);
    EXPECT_EQ(12u, real->GetVertexCount());
    VBO* destination = client.CreateVBO();
    info->SetDestVBO(destination);
    EXPECT_EQ(destination, info->GetDestVBO());
    const Matrix4x4f bones[2] = {TestMatrix(1), TestMatrix(-2)};
    const float vertices[3] = {1, 2, 3};
    // An address that is only passed along and printed, 0x2000 being 8192 in the expected line. It
    // must never be read from, as no memory stands behind it.
    const BoneInfluence* influences = reinterpret_cast<const BoneInfluence*>(0x2000);
    client.UpdateSkinBonePoses(info, 2, bones);
    // The vertices and influences travel as plain addresses, as the recorded line shows, so the
    // call waits until the worker has used them. The caller may reuse the memory once it returns.
    client.UpdateSkinSourceData(info, vertices, influences, true);
    // Written after the source data: its fence has already been waited for.
    EXPECT_LE(1u, client.GetGfxDeviceWorker()->GetPassedCPUFences());
    client.SkinOnGPU(info, true);
    client.DeleteGPUSkinningInfo(info);
    client.DeleteVBO(destination);
    EXPECT_EQ((Calls{"CreateVBO",
                     "UpdateSkinBonePoses " + address + " 2 " + RecordedFloats(bones[0].GetPtr(), 16) + " " +
                         RecordedFloats(bones[1].GetPtr(), 16),
                     "UpdateSkinSourceData " + address + " " + std::to_string(reinterpret_cast<intptr_t>(vertices)) + " 8192 1",
                     "SkinOnGPU " + address + " 1 1", "DeleteGPUSkinningInfo " + address, "DeleteVBO"}),
              Replayed());
}

TEST_F(GfxDeviceThreaded, SparseTexturesAnswerTheirTilesAndTilesCarryDataOnlyWhenGiven)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    // The tile size is the device's answer, so this call has to wait for the worker before it can
    // return the record.
    const SparseTextureInfo info = client.CreateSparseTexture(TextureID(2), 256, 128, kTexFormatRGBA32, 3, 1);
    EXPECT_EQ(32, info.tileWidth);
    EXPECT_EQ(16, info.tileHeight);
    const std::vector<uint8_t> tile = {9, 8, 7, 6, 5};
    // The line shows a 1 for data present and the size 5. The two calls after it have either no
    // pointer or a size of 0, and both arrive as "0 0", so the worker expects no bytes behind
    // them.
    client.UploadSparseTextureTile(TextureID(2), 1, 2, 0, tile.data(), 5, 20);
    client.UploadSparseTextureTile(TextureID(2), 1, 2, 0, nullptr, 5, 20);
    client.UploadSparseTextureTile(TextureID(2), 3, 4, 1, tile.data(), 0, 20);
    // Had bytes followed either of the last two, this would be read as one.
    client.SetViewport(1, 1, 1, 1);
    EXPECT_EQ((Calls{"CreateSparseTexture 2 256 128 4 3 1", "UploadSparseTextureTile 2 1 2 0 1 5 20",
                     "UploadSparseTextureTile 2 1 2 0 0 0 20", "UploadSparseTextureTile 2 3 4 1 0 0 20",
                     "SetViewport 1 1 1 1"}),
              Replayed());
    EXPECT_EQ(tile, m_Recorder->lastUpload);
}

TEST_F(GfxDeviceThreaded, PresentWithChannelsPassesThemOn)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    ChannelAssigns channels;
    channels.Bind(ShaderChannel(0), VertexComponent(1));
    channels.Bind(ShaderChannel(2), VertexComponent(3));
    client.PresentFrame(&channels);
    EXPECT_EQ(Calls{"PresentFrame channels " + Ints({channels.GetTargetMap(), channels.GetSourceMap()})}, Replayed());
}

TEST_F(GfxDeviceThreaded, ScreenshotWaitsForTheWorkersAnswer)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    m_Recorder->screenshotByte = 0xAB;
    std::vector<uint8_t> rgba(2 * 3 * 4, 0);
    // An image of 2 by 3 pixels needs 24 bytes, filled by the worker before the call returns. The
    // second request shows that the device's failure is handed back as the function's own result.
    EXPECT_TRUE(client.CaptureScreenshot(1, 2, 2, 3, rgba.data()));
    EXPECT_EQ(std::vector<uint8_t>(rgba.size(), 0xAB), rgba);
    m_Recorder->screenshotResult = false;
    EXPECT_FALSE(client.CaptureScreenshot(0, 0, 1, 1, rgba.data()));
    EXPECT_EQ((Calls{"CaptureScreenshot 1 2 2 3", "CaptureScreenshot 0 0 1 1"}), Replayed());
}

// ---- Large data

TEST_F(GfxDeviceThreaded, AMegabyteUploadStreamsThroughA64KiBRingByteForByte)
{
    GfxDeviceClient& client = MakeThreaded(64 * 1024);
    std::vector<uint8_t> pixels(512 * 512 * 4);
    uint32_t x = 12345;
    // A fixed start value makes the same bytes on each run. Unsigned multiplication wraps by
    // definition, and the top eight bits are used, so neighbouring chunks do not repeat a pattern.
    // The image is 1 MiB, sixteen times the size of the ring.
    for (uint8_t& b : pixels)
        b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    client.UploadTexture2D(TextureID(3), TextureDimension(2), pixels.data(), 512, 512, kTexFormatRGBA32, 1, 0, 0, 0);
    // A command behind the upload, which comes out right only if the worker has consumed the
    // stream to its last byte.
    client.SetViewport(0, 0, 8, 8);
    EXPECT_EQ((Calls{"UploadTexture2D 3 2 512 512 4 1 0 0 0", "SetViewport 0 0 8 8"}), Replayed());
    EXPECT_TRUE(pixels == m_Recorder->lastUpload);
}

// None of these commands releases its bytes, and the frame is several rings long: the writer must
// hand over what it wrote and the worker what it read whenever either waits. A 16 KiB upload through
// the same 4 KiB ring travels in chunks the ring can hold.
TEST_F(GfxDeviceThreaded, AFrameOfCommandsThatReleaseNothingAndAnUploadLargerThanTheRingPassAWholeSmallRing)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    uint32_t x = 777;
    for (uint8_t& b : pixels)
        b = uint8_t((x = x * 1103515245u + 12345u) >> 24);

    Calls expected;
    client.BeginFrameStats();
    // A viewport command takes an id and four integers, 20 bytes, so these alone come to 24000
    // bytes, nearly six times the ring. Each eighth round adds a matrix and a colour, whose values
    // change with i so that overwritten data would be noticed.
    for (int i = 0; i < 1200; ++i)
    {
        // Values read in place (a matrix, a colour) must not be overwritten while replayed.
        const Matrix4x4f world = TestMatrix(float(i));
        const float color[4] = {float(i), 0.5f, 0.25f, 1.0f};
        client.SetViewport(i, i + 1, i + 2, i + 3);
        expected.push_back("SetViewport " + Ints({i, i + 1, i + 2, i + 3}));
        if (i % 8 == 0)
        {
            client.SetWorldMatrix(world.GetPtr());
            expected.push_back("SetWorldMatrix " + RecordedFloats(world.GetPtr(), 16));
            client.SetColor(color);
            expected.push_back("SetColor " + RecordedFloats(color, 4));
        }
    }
    client.UploadTexture2D(TextureID(5), TextureDimension(2), pixels.data(), 64, 64, kTexFormatRGBA32, 1, 0, 0, 0);
    expected.push_back("UploadTexture2D 5 2 64 64 4 1 0 0 0");
    client.SetViewport(0, 0, 8, 8);
    expected.push_back("SetViewport 0 0 8 8");
    client.EndFrameStats();

    EXPECT_EQ(expected, Replayed());
    EXPECT_TRUE(pixels == m_Recorder->lastUpload);
}

// Reads the raw caller memory of a client without worker: the queue's data starts after the two
// position records.
class CallerMemoryClient : public GfxDeviceThreaded
{
protected:
    // The other end of the queue: answers the capability query with `reply` (or the record).
    void Create(size_t memorySize, std::vector<uint8_t> reply = {})
    {
        m_Memory.assign(memorySize, 0);
        // The zeroed memory begins with the queue's header, and commands start behind it. The two
        // pointers are the only link to the client: the writer's published position is polled, and
        // the answer is placed directly among the data.
        uint8_t* data = m_Memory.data() + ThreadedStreamBuffer::kExternalHeaderSize;
        uint32_t* published = reinterpret_cast<uint32_t*>(m_Memory.data() + ThreadedStreamBuffer::kBufferStateSize + 12);
        // Id and chunk size take 8 bytes and the reply slot follows, with a length word and the
        // chunk rounded up to a multiple of 4. For the chunk of 16384 that is 8 + 16388 = 16396,
        // which is also where the first command of a test begins.
        const size_t replyEnd = 4 + 4 + ((kGfxCapsChunkSize + 7) & ~3u);
        // The client blocks during its creation until the capability query is answered, so the
        // answer has to come from a second thread that is started first. The acquiring read makes
        // sure that the id and the chunk size are visible once the position covers them.
        std::thread reader([&] {
            while (__atomic_load_n(published, __ATOMIC_ACQUIRE) < replyEnd)
                std::this_thread::yield();
            int32_t id, chunk;
            std::memcpy(&id, data, 4);
            std::memcpy(&chunk, data + 4, 4);
            m_SeenId = id;
            m_SeenChunk = chunk;
            if (reply.empty())
            {
                reply.resize(size_t(GetGraphicsCapsReplySize()));
                std::memcpy(reply.data(), &gGraphicsCaps.vendorId, reply.size());
            }
            // The bytes are copied before the length is stored. The client waits on the length
            // word, and the releasing store guarantees that it finds the whole reply as soon as
            // the length changes.
            std::memcpy(data + 12, reply.data(), reply.size());
            __atomic_store_n(reinterpret_cast<int32_t*>(data + 8), int32_t(reply.size()), __ATOMIC_RELEASE);
        });
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateWithoutWorker,
                                                  uint32_t(memorySize), m_Memory.data());
        // Must come before the function returns, because the thread uses the reply and other
        // locals by reference, and before the tests read the id and chunk it has noted.
        reader.join();
        m_Client.reset(static_cast<GfxDeviceClient*>(device));
        m_Position = replyEnd;
    }
    int32_t Word(size_t offset) const
    {
        int32_t v;
        std::memcpy(&v, m_Memory.data() + ThreadedStreamBuffer::kExternalHeaderSize + offset, 4);
        return v;
    }
    const uint8_t* Bytes(size_t offset) const { return m_Memory.data() + ThreadedStreamBuffer::kExternalHeaderSize + offset; }

    // Lent to the client for its whole life. Members of this class are destroyed before those of
    // the base, so the client must already be gone by then, which TearDown takes care of. A test
    // that calls Create again has to reset the client first, since assigning here rewrites the
    // memory.
    std::vector<uint8_t> m_Memory;
    size_t m_Position = 0; // where the first command after the capability query starts
    int32_t m_SeenId = 0, m_SeenChunk = 0;
};

TEST_F(CallerMemoryClient, AClientWithoutWorkerHasNoRealDeviceAndAsksTheQueuesOtherEndForCaps)
{
    const int savedMaxTexture = gGraphicsCaps.maxTextureSize;
    GraphicsCaps answer = gGraphicsCaps;
    answer.maxTextureSize = 1234;
    std::vector<uint8_t> reply(static_cast<size_t>(GetGraphicsCapsReplySize()));
    // The reply is the capability record from vendorId onwards, not from its start. The changed
    // texture limit is the proof that the client copied the answer into the global record; the old
    // limit is put back below.
    std::memcpy(reply.data(), &answer.vendorId, reply.size());
    Create(64 * 1024, reply);
    EXPECT_EQ(10155, m_SeenId);
    EXPECT_EQ(16384, m_SeenChunk);
    EXPECT_EQ(1234, gGraphicsCaps.maxTextureSize);
    gGraphicsCaps.maxTextureSize = savedMaxTexture;

    EXPECT_EQ(nullptr, m_Client->GetGfxDeviceWorker());
    EXPECT_EQ(nullptr, m_Client->GetRealDevice());
    EXPECT_EQ(0, int(m_Client->GetRenderer()));
    EXPECT_TRUE(m_Client->UsesOpenGLTextureCoords());
    EXPECT_FALSE(m_Client->UsesHalfTexelOffset());
    EXPECT_EQ(1, m_Client->GetMaxBufferedFrames());
}

TEST_F(CallerMemoryClient, ValuesAreWordAlignedNamesTakeTheirTerminatorAndPresentsCarryTheirFlags)
{
    Create(64 * 1024);
    GfxDeviceClient& client = *m_Client;
    size_t at = m_Position;
    // A name of 5 characters: 6 bytes, the next command at the following multiple of 4.
    client.SetTextureName(TextureID(7), "abcde");
    EXPECT_EQ(10034, Word(at));
    EXPECT_EQ(7, Word(at + 4));
    EXPECT_EQ(6, Word(at + 8));
    EXPECT_EQ(0, std::memcmp(Bytes(at + 12), "abcde", 6));
    // Id, texture and length take three words, and the 6 bytes of the name are rounded up to 8, so
    // the next command begins 20 bytes further on.
    at += 12 + 8;
    client.PresentFrame();
    EXPECT_EQ(10075, Word(at));
    EXPECT_EQ(1, Bytes(at + 4)[0]) << "the first present asks for the event";
    EXPECT_EQ(0, Bytes(at + 4)[1]);
    EXPECT_EQ(1, Word(at + 8)) << "present count";
    at += 4 + 8;
    // The second present comes before any BeginFrame, so an event is still outstanding. Its second
    // flag byte says that channels follow, and their record is stored directly behind the 8-byte
    // block, which the next step forward has to include.
    ChannelAssigns channels;
    client.PresentFrame(&channels);
    EXPECT_EQ(10075, Word(at));
    EXPECT_EQ(0, Bytes(at + 4)[0]) << "a present already pending asks for no second event";
    EXPECT_EQ(1, Bytes(at + 4)[1]);
    EXPECT_EQ(2, Word(at + 8));
    at += 4 + 8 + sizeof(ChannelAssigns);
    client.SetFFLighting(true, true, ColorMaterialMode(2));
    EXPECT_EQ(10022, Word(at));
    EXPECT_EQ(1, Bytes(at + 4)[0]);
    EXPECT_EQ(1, Bytes(at + 4)[1]);
    EXPECT_EQ(0, Bytes(at + 4)[2]);
    EXPECT_EQ(2, Word(at + 8));
    at += 4 + 8;
    // A byte followed by a word: three zero bytes between them.
    client.SetTextureParams(TextureID(3), TextureDimension(2), 1, 0, 4, true, 1);
    EXPECT_EQ(10032, Word(at));
    EXPECT_EQ(1, Bytes(at + 4 + 20)[0]);
    EXPECT_EQ(0, Bytes(at + 4 + 21)[0] | Bytes(at + 4 + 22)[0] | Bytes(at + 4 + 23)[0]);
    EXPECT_EQ(1, Word(at + 4 + 24));
    EXPECT_EQ(0, Word(at + 4 + 28)) << "nothing written past the 28-byte block";
}

// What the reader may see: the writer's published position, moved by each submission.
TEST_F(CallerMemoryClient, ABeginThreeVerticesAndAnEndAreFiveSubmissions)
{
    Create(64 * 1024);
    GfxDeviceClient& client = *m_Client;
    const uint8_t* published = m_Memory.data() + ThreadedStreamBuffer::kBufferStateSize + 12;
    uint32_t last = 0;
    int submissions = 0;
    // Counts a submission whenever the published position has moved since the last look. It is
    // called once before the sequence to take up the current position, and the count is then set
    // back to 0.
    auto note = [&] {
        uint32_t now;
        std::memcpy(&now, published, 4);
        submissions += now != last ? 1 : 0;
        last = now;
    };
    note();
    submissions = 0;
    client.ImmediateBegin(kPrimitiveTriangles);
    note();
    for (int i = 0; i < 3; ++i)
    {
        // Attributes ride with the next vertex.
        client.ImmediateNormal(0, 0, 1);
        client.ImmediateColor(1, 1, 1, 1);
        // Looks between the attributes and the vertex, so a submission caused by the normal or the
        // colour alone would be counted and bring the total above one begin, three vertices and
        // one end.
        note();
        client.ImmediateVertex(float(i), 0, 0);
        note();
    }
    client.ImmediateEnd();
    note();
    EXPECT_EQ(5, submissions);
}

TEST_F(CallerMemoryClient, DataOfHalfTheBufferGoesInlineAndOneByteMoreStreams)
{
    // An odd buffer: half of it rounded down.
    const size_t memorySize = 100001;
    // The same calculation as the limit under test, with the remainder dropped. An image of that
    // width with one byte a texel has exactly this many bytes, and the loop then tries one more.
    const int half = int((memorySize - ThreadedStreamBuffer::kExternalHeaderSize) / 2);
    std::vector<uint8_t> bytes(size_t(half) + 1);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13 + 1);

    for (int size : {half, half + 1})
    {
        SCOPED_TRACE(size);
        // The client writes into m_Memory, which Create fills anew, so the client of the previous
        // size has to be destroyed first.
        m_Client.reset();
        Create(memorySize);
        size_t at = m_Position;
        m_Client->UploadTexture2D(TextureID(1), TextureDimension(2), bytes.data(), size, 1, kTexFormatAlpha8, 1, 0, 0, 0);
        EXPECT_EQ(10066, Word(at));
        EXPECT_EQ(size, Word(at + 4 + 8)) << "data size";
        at += 4 + 44;
        if (size == half)
        {
            EXPECT_EQ(0, std::memcmp(Bytes(at), bytes.data(), size_t(size))) << "inline behind the block";
            continue;
        }
        EXPECT_EQ(size, Word(at)) << "the streamed size";
        at += 4;
        size_t sent = 0;
        // Walks through the streamed form: each chunk is padded to a multiple of 4 and followed by
        // a marker word. A last chunk of 5 bytes would take 8 and its marker 4 more. Fatal checks
        // are used because one wrong step would make all later positions meaningless.
        while (sent < size_t(size))
        {
            const size_t chunk = std::min<size_t>(kGfxStreamingChunkSize, size_t(size) - sent);
            ASSERT_EQ(0, std::memcmp(Bytes(at), bytes.data() + sent, chunk));
            at += (chunk + 3) & ~size_t(3);
            ASSERT_EQ(1234, Word(at)) << "marker after the chunk at " << sent;
            at += 4;
            sent += chunk;
        }
    }
}

TEST_F(CallerMemoryClient, ComputeUpdatesAreWrittenValueByValueBehindTheirCounts)
{
    Create(64 * 1024);
    GfxDeviceClient& client = *m_Client;
    // Rounds up to a power of two: align(13, 8) is 20 with its low three bits cleared, which gives
    // 16. Pointers in the queue lie at multiples of their own alignment, so the test has to skip
    // the same gap as the writer.
    auto align = [](size_t at, size_t alignment) { return (at + alignment - 1) & ~(alignment - 1); };
    auto pointer = [&](size_t at) {
        const void* p;
        std::memcpy(&p, Bytes(at), sizeof(p));
        return p;
    };
    const size_t pointerAlign = std::max<size_t>(alignof(void*), 4);
    size_t at = m_Position;
    const uint32_t sizes[2] = {4, 2};
    ComputeBufferID buffers[2] = {};
    client.CreateComputeConstantBuffers(1, sizes, buffers);
    ASSERT_EQ(10146, Word(at));
    const void* cell = pointer(align(at + 8, pointerAlign));
    ASSERT_NE(nullptr, cell);
    at = align(at + 8, pointerAlign) + sizeof(void*);

    // The second id is unknown to the client and must be written as a null pointer. The entry
    // still takes its full space, so the reader finds the values behind it.
    const ComputeBufferID cells[2] = {buffers[0], 777};
    const uint32_t offsets[2] = {2, 0};
    const int bindPoints[2] = {3, -1};
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    client.UpdateComputeConstantBuffers(0, cells, 9, 6, data, sizes, offsets, bindPoints);
    client.UpdateComputeConstantBuffers(2, cells, 5, 6, data, sizes, offsets, bindPoints);
    ASSERT_EQ(10150, Word(at)) << "a count of 0 wrote nothing";
    EXPECT_EQ(2, Word(at + 4));
    EXPECT_EQ(5, Word(at + 8)) << "dirty mask";
    at += 12;
    for (int i = 0; i < 2; ++i)
    {
        // With 8-byte pointers an entry has 20 bytes, the pointer and three words, and the next
        // pointer starts after a gap of 4. The gap depends on the position, so it is worked out
        // again for each entry.
        at = align(at, pointerAlign);
        EXPECT_EQ(i == 0 ? cell : nullptr, pointer(at)) << "the cell, none for a buffer without one";
        at += sizeof(void*);
        EXPECT_EQ(int32_t(sizes[i]), Word(at));
        EXPECT_EQ(int32_t(offsets[i]), Word(at + 4));
        EXPECT_EQ(bindPoints[i], Word(at + 8));
        at += 12;
    }
    EXPECT_EQ(6, Word(at)) << "data size";
    EXPECT_EQ(6, Word(at + 4)) << "the streamed size";
    EXPECT_EQ(0, std::memcmp(Bytes(at + 8), data, 6));
    // The data starts at 8 and its 6 bytes are padded to 8, which puts the marker at 16 and the
    // next command at 20.
    EXPECT_EQ(1234, Word(at + 16)) << "the chunk's marker";
    at += 20;

    const TextureID textures[1] = {TextureID(7)};
    const int textureBinds[1] = {-5};
    const uint32_t samplers[2] = {0x21, 0x22};
    const ComputeBufferID inputs[1] = {11};
    const int inputBinds[1] = {3};
    const ComputeBufferID outputs[1] = {13};
    const TextureID outputTextures[1] = {TextureID(8)};
    const uint32_t outputBinds[1] = {6};
    client.UpdateComputeResources(1, textures, textureBinds, 2, samplers, 1, inputs, inputBinds, 1, outputs,
                                  outputTextures, outputBinds);
    // Each group is written as its count followed by its entries: one texture 7 at -5, two
    // samplers, one input 11 at 3, and one output 13 with texture 8 at 6. The final 0 is the
    // untouched word behind the command.
    const std::vector<int32_t> words = {10151, 1, 7, -5, 2, 0x21, 0x22, 1, 11, 3, 1, 13, 8, 6, 0};
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i], Word(at + 4 * i)) << "word " << i;
}

// Calls the worker's reply function directly, with this thread in both roles. The client reserves
// a slot of a length word and a chunk, and the worker must not write more than the chunk, however
// much data it has: 10 bytes into a chunk of 8 give a length of 8.
TEST(GfxDeviceWorkerWriteback, AReplyDeliversAtMostItsChunkAndAnEmptyOneLengthZero)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 4096);
    GfxDeviceWorker worker(4, &stream);
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case
    {
        int chunk;
        int dataSize;
        int expectedLength;
    };
    for (const Case& c : {Case{8, 10, 8}, Case{16, 10, 10}, Case{16, 0, 0}})
    {
        stream.WriteValue<int32_t>(c.chunk);
        uint8_t* slot = static_cast<uint8_t*>(stream.WriteBytes(unsigned(c.chunk + 7) & ~3u, 4));
        // Fills the chunk with a byte that the data does not contain and sets the length to -1.
        // Each case can then tell an answer of length 0 from no answer, and bytes beyond the reply
        // from untouched ones.
        std::memset(slot + 4, 0xEE, size_t(c.chunk));
        *reinterpret_cast<int32_t*>(slot) = -1;
        stream.WriteSubmitData();
        worker.WritebackData(stream, data.data(), c.dataSize);
        EXPECT_EQ(c.expectedLength, *reinterpret_cast<int32_t*>(slot));
        EXPECT_EQ(0, std::memcmp(slot + 4, data.data(), size_t(c.expectedLength)));
        if (c.expectedLength < c.chunk)
        {
            EXPECT_EQ(0xEE, slot[4 + c.expectedLength]) << "nothing beyond the reply";
        }
    }
    stream.Destroy();
}

// ---- The client spine

TEST_F(GfxDeviceThreaded, CreationModes)
{
    {
        LogCapture capture;
        GfxDeviceClient& client = MakeThreaded(0);
        // A size of 0 asks for the default, 0x800000 bytes or 8 MiB.
        EXPECT_EQ(0x800000u, client.GetCommandQueue()->GetCurrentSize());
        EXPECT_NE(std::string::npos, capture.ConsoleText().find("GfxDevice: creating device client; threaded=1\n"));
        EXPECT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
        ASSERT_NE(nullptr, client.GetGfxDeviceWorker());
        EXPECT_STREQ("QuarnGfxDeviceWorker", client.GetGfxDeviceWorker()->GetThreadName());
        EXPECT_EQ(m_Recorder, client.GetRealDevice());
        EXPECT_EQ(kGfxRendererNull, client.GetRenderer());
        EXPECT_EQ(1, client.GetPresentMode());
    }
    // Destruction sends the quit command, waits for it and joins the render thread.
    m_Client.reset();

    // Flag 4 with every other bit: the real device itself.
    GfxDevice* real = CreateClientGfxDevice(kGfxRendererNull, 0x1F, 0);
    EXPECT_EQ(LastThreadableRecordingGfxDevice(), real);
    delete real;

    // Non-threaded: a worker without thread; fences are 0 and waiting on them returns at once.
    GfxDevice* direct = CreateClientGfxDevice(kGfxRendererNull, 0, 0);
    ASSERT_NE(nullptr, direct);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(direct);
    EXPECT_EQ(kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
    EXPECT_FALSE(client->GetGfxDeviceWorker()->HasThread());
    EXPECT_EQ(nullptr, client->GetCommandQueue());
    EXPECT_EQ(0u, client->InsertCPUFence());
    EXPECT_EQ(0u, client->GetNextCPUFence());
    client->WaitOnCPUFence(0);
    // Operations go straight to the real device.
    LastThreadableRecordingGfxDevice()->ClearCalls();
    client->SetViewport(1, 2, 3, 4);
    EXPECT_EQ(Calls{"SetViewport 1 2 3 4"}, LastThreadableRecordingGfxDevice()->Calls());
    delete client;

    // No real device: none, and threading mode 0.
    RegisterGfxDeviceCreator(kGfxRendererNull, nullptr);
    EXPECT_EQ(nullptr, CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded, 4096));
    EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());

    // A real device without the threadable operations cannot be replayed onto: refused, not cast.
    RegisterGfxDeviceCreator(kGfxRendererNull, []() -> GfxDevice* { return new NullGfxDevice(); });
    {
        LogCapture capture;
        EXPECT_EQ(nullptr, CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded, 4096));
        EXPECT_THAT(capture.Messages(), testing::Contains("The real graphics device is not threadable"));
    }
    EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());
}

// The client behaves as a threaded one and writes into its queue, but nobody reads it until this
// thread calls RunCommand. That allows a look at the state where commands are queued and not yet
// replayed.
TEST_F(GfxDeviceThreaded, AThreadedClientWhoseWorkerHasNoThreadQueuesForWhoeverRunsIt)
{
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateWorkerWithoutThread, 4096);
    ASSERT_NE(nullptr, device);
    m_Client.reset(static_cast<GfxDeviceClient*>(device));
    GfxDeviceWorker& worker = *m_Client->GetGfxDeviceWorker();
    EXPECT_FALSE(worker.HasThread());
    EXPECT_TRUE(m_Client->IsSerializing());
    m_Recorder = LastThreadableRecordingGfxDevice();
    const float color[4] = {1, 0, 0, 1};
    m_Client->Clear(1, color, 1.0f, 0);
    m_Client->SetWireframe(true);
    m_Client->InsertCPUFence();
    EXPECT_TRUE(m_Recorder->Calls().empty()) << "nothing replays by itself";
    // This thread keeps the device and may run the queue.
    for (int i = 0; i < 3; ++i)
        worker.RunCommand(*m_Client->GetCommandQueue());
    EXPECT_EQ((Calls{"Clear 1 1 0 0 1 1 0", "SetWireframe 1"}), m_Recorder->Calls());
    EXPECT_EQ(1u, worker.GetPassedCPUFences());
}

TEST_F(GfxDeviceThreaded, NestedOwnershipSendsOnePairAndOperationsGoDirectMeanwhile)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    // Taking and returning ownership is recorded only while this is set, so the other tests do not
    // find such lines in their lists.
    m_Recorder->recordOwnership = true;
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.SetViewport(9, 8, 7, 6); // on this thread, at once
    // Gives back the inner of two levels. The client still owns the device and goes on calling it
    // directly; only the next release, which matches the first acquisition, returns it to the
    // worker.
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    // The worker gives the device up (10127), the client takes and returns it, the worker takes it
    // back (10126).
    EXPECT_EQ((Calls{"ReleaseThreadOwnership", "AcquireThreadOwnership", "SetViewport 9 8 7 6",
                     "ReleaseThreadOwnership", "AcquireThreadOwnership"}),
              Replayed());
}

// The hand-over goes through the main queue even while a list is recorded: recorded, the worker
// would never answer it. The recording goes on and plays what it holds.
TEST_F(GfxDeviceThreaded, OwnershipTakenWhileRecordingIsAnsweredAndLeavesTheRecordingWhole)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    m_Recorder->recordOwnership = true;
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(1, 2, 3, 4);
    client.AcquireThreadOwnership();
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    // Still goes into the recording, behind the first viewport. Both appear after the four
    // ownership lines in the result, because the hand-over took place at once and the list was
    // played only when it ended.
    client.SetViewport(5, 6, 7, 8);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    list->Release();
    EXPECT_EQ((Calls{"ReleaseThreadOwnership", "AcquireThreadOwnership", "ReleaseThreadOwnership", "AcquireThreadOwnership",
                     "SetViewport 1 2 3 4", "SetViewport 5 6 7 8"}),
              Replayed());
}

TEST_F(GfxDeviceThreaded, FencesCountFromOneAndAFenceNotIssuedIsAnError)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    EXPECT_EQ(1u, client.GetNextCPUFence());
    {
        LogCapture capture;
        // The number of the next fence has not been issued, so no command in the queue would ever
        // signal it. The client logs an error and returns instead of waiting forever.
        client.WaitOnCPUFence(client.GetNextCPUFence());
        EXPECT_EQ(Calls{"CPU fence is invalid or very old!"}, capture.Messages());
    }
    EXPECT_EQ(1u, client.InsertCPUFence());
    EXPECT_EQ(2u, client.InsertCPUFence());
    const uint32_t third = client.InsertCPUFence();
    EXPECT_EQ(3u, third);
    LogCapture capture;
    client.WaitOnCPUFence(third);
    // The wait promises at least this fence. The worker may already be further on in general, so
    // the count is compared with a lower bound.
    EXPECT_LE(3u, client.GetGfxDeviceWorker()->GetPassedCPUFences());
    client.WaitOnCPUFence(1); // long passed
    EXPECT_EQ(0u, capture.EntryCount());
}

// The fence count wraps: a fence is reached when it is at most the issued one by the signed
// difference, on both sides of the wrap.
TEST(CPUFence, TheSignedDifferenceOrdersFencesAcrossTheWrap)
{
    // Worked through with 32-bit wrapping: 0xFFFFFFFE less 2 is -4 as a signed number, so that
    // fence is reached, while 2 less 0xFFFFFFFE is +4 and is not. For 0x80000000 less 1 the result
    // is the largest positive number, which counts as ahead.
    const struct
    {
        uint32_t fence, issued;
        bool reached;
    } cases[] = {
        {1, 1, true},
        {1, 3, true},
        {4, 3, false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {0xFFFFFFFEu, 2u, true},  // issued before the count wrapped
        {2u, 0xFFFFFFFEu, false}, // not yet issued
        {0u, 0xFFFFFFFFu, false}, // the fence after the wrap
        {0x80000000u, 1u, false}, // half the range apart: counted as ahead
        {1u, 0x80000000u, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPUFenceReached(c.fence, c.issued), c.reached) << c.fence << " at " << c.issued;
}

// Follows the single event that links presents to BeginFrame. The first present asks for it, the
// second finds one pending and does not, and BeginFrame waits once and clears it. The third
// present asks again for the last BeginFrame. A wrong count of requests would leave the test
// hanging.
TEST_F(GfxDeviceThreaded, TwoPresentsWithoutBeginFrameMakeTheNextBeginFrameWaitOnce)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    client.BeginFrame();
    client.PresentFrame();
    client.PresentFrame();
    // One event was asked for: a second wait would never return.
    client.BeginFrame();
    client.PresentFrame();
    client.BeginFrame();
    EXPECT_EQ((Calls{"BeginFrame", "PresentFrame", "PresentFrame", "BeginFrame", "PresentFrame", "BeginFrame"}),
              Replayed());
    EXPECT_EQ(3, client.GetPresentCount());
}

// A clock for one frame. The render thread is held at any reading (at the latest its replay of
// BeginFrameStats) until released, so the main thread must wait on the full ring; the main thread's first reading
// after arming is the start of that wait: it lets the render thread go and moves the clock by
// kWaitSeconds, which only that wait's end can see.
struct WriterWaitClock
{
    // The state is static because the clock is handed over as a plain function pointer, which
    // cannot carry an object. The test has to set the time, the gate and the thread id again
    // before it installs the function.
    static constexpr double kWaitSeconds = 5.0;
    static inline std::atomic<double> now{100.0};
    static inline std::atomic<bool> armed{false};
    static inline std::thread::id mainThread;
    static inline std::mutex mutex;
    static inline std::condition_variable released;
    static inline bool open = false;

    static double Read()
    {
        if (std::this_thread::get_id() == mainThread)
        {
            // The exchange lets only the first reading after arming take this branch. It returns
            // the time before the jump, so the wait appears to start at 102 and to end at 107. The
            // gate is opened before returning, since the render thread has to empty the ring for
            // the wait to end.
            if (armed.exchange(false))
            {
                double start = now.fetch_add(kWaitSeconds);
                Open();
                return start;
            }
            return now.load();
        }
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [] { return open; });
        return now.load();
    }
    static void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        released.notify_all();
    }
};

TEST_F(GfxDeviceThreaded, TheClientFrameTimeLeavesOutTheTimeTheWriterWaitedOnTheRing)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    WriterWaitClock::now = 100.0;
    WriterWaitClock::open = false;
    WriterWaitClock::mainThread = std::this_thread::get_id();
    SetTimeSinceStartupSource(&WriterWaitClock::Read);

    // The frame starts at 100 on the clock, before it is armed. The 2 seconds added below are the
    // frame's own work and the 5 of the wait come on top, so the frame ends at 107. Taking off the
    // waiting time leaves the 2 seconds that are checked at the end.
    client.BeginFrameStats();
    WriterWaitClock::armed = true;
    WriterWaitClock::now.fetch_add(2.0); // work of the frame, outside any wait
    // Clears release their bytes on the render thread, so the ring drains once it runs.
    const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 1000; ++i) // several times the ring
        client.Clear(1, color, 1.0f, i);
    WriterWaitClock::Open(); // never held past this point, whatever happened above
    // Read before the frame ends, while the queue still holds the waiting time of this frame.
    const double waited = client.GetCommandQueue()->GetWriteWaitTime();
    client.EndFrameStats();
    client.FinishRendering();
    SetTimeSinceStartupSource(nullptr);

    EXPECT_FALSE(WriterWaitClock::armed);
    EXPECT_EQ(WriterWaitClock::kWaitSeconds, waited);
    EXPECT_EQ(2.0f, client.GetFrameStats().GetClientFrameTime());
}

TEST_F(GfxDeviceThreaded, MirrorsAnswerWithoutARoundTrip)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    const Matrix4x4f world = TestMatrix(2), view = TestMatrix(-1);
    // The world matrix set first is meant to be lost: setting the view after it puts the world
    // back to identity. Code that needs both must therefore set the view before the world, as the
    // second half of this test does.
    client.SetWorldMatrix(world.GetPtr());
    client.SetViewMatrix(view.GetPtr());
    // A new view starts from an identity world: the combined matrix is the view.
    Matrix4x4f identity, combined;
    identity.SetIdentity();
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), client.GetWorldMatrix(), 64));
    client.GetMatrix(combined.GetPtr());
    EXPECT_EQ(0, std::memcmp(view.GetPtr(), combined.GetPtr(), 64));
    client.SetWorldMatrix(world.GetPtr());
    client.SetViewport(3, 4, 50, 60);
    client.SetScissorRect(1, 1, 2, 2);
    client.SetWireframe(true);
    EXPECT_EQ(0, std::memcmp(world.GetPtr(), client.GetWorldMatrix(), 64));
    Matrix4x4f worldView, expected;
    // The combined matrix is the view multiplied by the world in this order. The product is
    // compared byte for byte, 64 bytes for sixteen floats, so the client has to use the same
    // multiplication.
    MultiplyMatrices4x4(&view, &world, &expected);
    client.GetMatrix(worldView.GetPtr());
    EXPECT_EQ(0, std::memcmp(expected.GetPtr(), worldView.GetPtr(), 64));
    int port[4];
    client.GetViewport(port);
    EXPECT_THAT(port, testing::ElementsAre(3, 4, 50, 60));
    EXPECT_TRUE(client.IsScissorEnabled());
    EXPECT_TRUE(client.GetWireframe());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());
    Replayed();
}

// A new client starts from identity matrices with wireframe and sRGB writes off; invalidating the
// state puts the matrices back to identity (the combined one recomputed) and the fog to unknown.
TEST_F(GfxDeviceThreaded, ANewClientAndAnInvalidatedOneStartFromIdentityAndUnknownFog)
{
    GfxDeviceClient& client = MakeThreaded(4096);
    Matrix4x4f identity, combined;
    identity.SetIdentity();
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), client.GetWorldMatrix(), 64));
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), client.GetViewMatrix(), 64));
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), client.GetProjectionMatrix(), 64));
    client.GetMatrix(combined.GetPtr());
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), combined.GetPtr(), 64));
    EXPECT_FALSE(client.GetWireframe());
    EXPECT_FALSE(client.GetSRGBWrite());

    const Matrix4x4f world = TestMatrix(2), view = TestMatrix(-1), projection = TestMatrix(3);
    client.SetWorldMatrix(world.GetPtr());
    client.SetViewMatrix(view.GetPtr());
    client.SetProjectionMatrix(projection);
    // Makes the client work out the combined matrix from values that are not identity. After the
    // state is invalidated, the same question must give identity again, which would fail if this
    // earlier result were kept.
    client.GetMatrix(combined.GetPtr());
    GfxFogParams fog;
    fog.mode = 2;
    fog.density = 0.5f;
    client.EnableFog(fog);
    client.InvalidateState();
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), client.GetWorldMatrix(), 64));
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), client.GetViewMatrix(), 64));
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), client.GetProjectionMatrix(), 64));
    client.GetMatrix(combined.GetPtr());
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), combined.GetPtr(), 64));
    const GfxFogParams& unknown = client.GetFogParams();
    EXPECT_EQ(-1, unknown.mode);
    // Fog is set to -1 throughout, a state that matches no real setting, so the client does not
    // mistake the next fog call for a repetition.
    for (float part : {unknown.color[0], unknown.color[1], unknown.color[2], unknown.color[3], unknown.start, unknown.end, unknown.density})
        EXPECT_EQ(-1.0f, part);
    Replayed();
}

TEST_F(GfxDeviceThreaded, TexGenScissorAndInvertMirrorsFollowTheirRules)
{
    GfxDeviceClient& client = MakeThreaded(0x10000);
    EXPECT_FALSE(client.IsScissorEnabled()) << "unknown";
    const Matrix4x4f m = TestMatrix(0);
    client.SetTextureTransform(3, TextureDimension(2), TexGenMode(2), false, m.GetPtr());
    EXPECT_TRUE(client.IsPositionRequiredForTexGen(3));
    EXPECT_FALSE(client.IsPositionRequiredForTexGen(2));
    EXPECT_TRUE(client.IsPositionRequiredForTexGen());
    EXPECT_FALSE(client.IsNormalRequiredForTexGen());
    client.SetTexGen(5, TexGenMode(4));
    EXPECT_TRUE(client.IsNormalRequiredForTexGen(5));
    // Out of range and ignored, with no answer to check; it must simply not disturb the units next
    // to it or write a command.
    client.SetTexGen(40, TexGenMode(2)); // no such unit
    // Which modes need the position and which the normal, on a unit of its own.
    const struct
    {
        int mode;
        bool position, normal;
    } modes[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, false}, {4, false, true}, {5, false, true}};
    for (const auto& c : modes)
    {
        client.SetTexGen(6, TexGenMode(c.mode));
        EXPECT_EQ(c.position, client.IsPositionRequiredForTexGen(6)) << "mode " << c.mode;
        EXPECT_EQ(c.normal, client.IsNormalRequiredForTexGen(6)) << "mode " << c.mode;
    }
    client.SetTexGen(6, TexGenMode(0));
    // A vertex shader computes its own coordinates.
    const bool vertexActive[6] = {false, true, false, false, false, false};
    // Modes 2 and 4 are still set on units 3 and 5, but with an active vertex stage both questions
    // answer no. When the stage is switched off again the answers depend on the modes once more,
    // so unit 3 is set to 0 before the last check.
    client.UpdateShadersActive(vertexActive);
    EXPECT_FALSE(client.IsPositionRequiredForTexGen(3));
    EXPECT_FALSE(client.IsNormalRequiredForTexGen());
    const bool noneActive[6] = {};
    client.UpdateShadersActive(noneActive);
    client.SetTexGen(3, TexGenMode(0));
    EXPECT_FALSE(client.IsPositionRequiredForTexGen(3));

    // The current invert flag again writes nothing.
    client.SetInvertProjectionMatrix(false);
    client.SetInvertProjectionMatrix(true);
    client.SetInvertProjectionMatrix(true);
    // Lights past the eighth are ignored entirely.
    GfxVertexLight light;
    light.color = ColorRGBAf(1, 1, 1, 1);
    // The eighth light has index 7, so index 8 is dropped: it changes no built-in parameter and
    // sends no command. Disabling from 7 on then sets the colour of light 7 back to 0.
    client.SetLight(8, light);
    client.SetLight(7, light);
    EXPECT_EQ(1.0f, client.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecLightColor0 + 7).x);
    client.DisableLights(7);
    EXPECT_EQ(0.0f, client.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecLightColor0 + 7).x);
    Calls replayed = Replayed();
    // Stops the test if the number differs, because the next lines index the list. The four
    // entries also show that setting texture coordinate generation, updating the active stages and
    // repeating the invert flag sent nothing.
    ASSERT_EQ(4u, replayed.size());
    EXPECT_EQ("SetTextureTransform 3 2 2 0 " + RecordedFloats(m.GetPtr(), 16), replayed[0]);
    EXPECT_EQ("SetInvertProjectionMatrix 1", replayed[1]);
    EXPECT_EQ(0u, replayed[2].rfind("SetLight 7 ", 0));
    EXPECT_EQ("DisableLights 7", replayed[3]);
}

// ---- Ids the worker does not handle

// Replays the given ids on a worker without thread over the recording device.
void ReplayIds(std::initializer_list<int> ids)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 4096);
    GfxDeviceWorker worker(4, &stream);
    worker.Startup(kGfxRendererNull, false, false);
    for (int id : ids)
        stream.WriteValue<int32_t>(id);
    stream.WriteSubmitData();
    for (size_t i = 0; i < ids.size(); ++i)
        worker.RunCommand(stream);
}

// Counts larger than the worker's arrays, which no client writes: all their entries are read, the
// first 16 of each group are passed on, each is reported, and the next command is read in step.
TEST_F(GfxDeviceThreaded, TheWorkerPassesOnSixteenEntriesOfALargerCountAndStaysInStep)
{
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);
    GfxDeviceWorker worker(4, &stream);
    worker.Startup(kGfxRendererNull, false, false);
    ThreadableRecordingGfxDevice* recorder = LastThreadableRecordingGfxDevice();
    ASSERT_NE(nullptr, recorder);
    recorder->ClearCalls();
    const ComputeUpdateArguments args;
    ClientComputeConstantBuffer cells[ComputeUpdateArguments::kEntries];
    for (unsigned i = 0; i < ComputeUpdateArguments::kEntries; ++i)
        cells[i].realBuffer = 700 + i;
    ComputeBufferID real[ComputeUpdateArguments::kEntries];
    for (unsigned i = 0; i < ComputeUpdateArguments::kEntries; ++i)
        real[i] = cells[i].realBuffer;

    // The commands are put together by hand in the worker's own format: id, count, mask, then
    // pointer, size, offset and bind point for each entry, and last the data with its size. The
    // client would have cut the count, so it cannot be used to produce this stream.
    stream.WriteValue<int32_t>(kGfxCmd_UpdateComputeConstantBuffers);
    stream.WriteValue<uint32_t>(17);
    stream.WriteValue<uint32_t>(3);
    for (unsigned i = 0; i < 17; ++i)
    {
        stream.WriteValue<ClientComputeConstantBuffer*>(&cells[i]);
        stream.WriteValue<uint32_t>(args.sizes[i]);
        stream.WriteValue<uint32_t>(args.offsets[i]);
        stream.WriteValue<int32_t>(args.bindPoints[i]);
    }
    stream.WriteValue<uint32_t>(5);
    stream.WriteStreamingData(args.data.data(), 5, 4, kGfxStreamingChunkSize);
    stream.WriteValue<int32_t>(kGfxCmd_UpdateComputeResources);
    // Each group has its own count, three of them above 16. The two samplers are within the limit
    // and cause no message, which is why this command is reported three times and not four.
    const unsigned counts[4] = {17, 2, 18, 17};
    stream.WriteValue<uint32_t>(counts[0]);
    for (unsigned i = 0; i < counts[0]; ++i)
    {
        stream.WriteValue<TextureID>(args.textures[i]);
        stream.WriteValue<int32_t>(args.textureBinds[i]);
    }
    stream.WriteValue<uint32_t>(counts[1]);
    for (unsigned i = 0; i < counts[1]; ++i)
        stream.WriteValue<uint32_t>(args.samplers[i]);
    stream.WriteValue<uint32_t>(counts[2]);
    for (unsigned i = 0; i < counts[2]; ++i)
    {
        // The arrays have 17 entries, so the eighteenth starts again at entry 0. Its value does
        // not matter, because the worker only has to read past it.
        stream.WriteValue<ComputeBufferID>(args.inputs[i % 17]);
        stream.WriteValue<int32_t>(args.inputBinds[i % 17]);
    }
    stream.WriteValue<uint32_t>(counts[3]);
    for (unsigned i = 0; i < counts[3]; ++i)
    {
        stream.WriteValue<ComputeBufferID>(args.outputs[i]);
        stream.WriteValue<TextureID>(args.outputTextures[i]);
        stream.WriteValue<uint32_t>(args.outputBinds[i]);
    }
    // Constant buffers made and freed, 17 of each: 16 reach the device, every cell is freed.
    ClientComputeConstantBuffer* made[17];
    stream.WriteValue<int32_t>(kGfxCmd_CreateComputeConstantBuffers);
    stream.WriteValue<uint32_t>(17);
    for (unsigned i = 0; i < 17; ++i)
    {
        // Allocated one by one because the destroy command makes the worker free them, including
        // the seventeenth that never reached the device. The cells of the update above live on the
        // stack and are never named in a destroy command.
        made[i] = new ClientComputeConstantBuffer;
        made[i]->size = 16 * (i + 1);
        stream.WriteValue<ClientComputeConstantBuffer*>(made[i]);
    }
    stream.WriteValue<int32_t>(kGfxCmd_DestroyComputeConstantBuffers);
    stream.WriteValue<uint32_t>(17);
    for (unsigned i = 0; i < 17; ++i)
        stream.WriteValue<ClientComputeConstantBuffer*>(made[i]);
    stream.WriteValue<int32_t>(kGfxCmd_InsertCustomMarker);
    stream.WriteValue<int32_t>(42);
    stream.WriteSubmitData();

    LogCapture capture;
    for (int i = 0; i < 5; ++i)
        worker.RunCommand(stream);
    std::string created = "CreateComputeConstantBuffers";
    for (unsigned i = 0; i < 16; ++i)
        created += " " + std::to_string(16 * (i + 1));
    const Calls calls = recorder->Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ((Calls{args.UpdateText(16, real, 3, 5), args.ResourcesText(16, 2, 16, 16)}), (Calls{calls[0], calls[1]}));
    EXPECT_EQ(calls[2], created);
    EXPECT_EQ(calls[3].rfind("DestroyComputeConstantBuffers", 0), 0u);
    // Counts the blanks in the line, one in front of each handle, to show that 16 were passed on.
    // The handles themselves are chosen by the device and are not compared.
    EXPECT_EQ(std::count(calls[3].begin(), calls[3].end(), ' '), 16);
    EXPECT_EQ(calls[4], "InsertCustomMarker 42");
    EXPECT_EQ(std::vector<uint8_t>(args.data.begin(), args.data.begin() + 5), recorder->lastUpload);
    EXPECT_THAT(capture.Messages(),
                testing::ElementsAre(
                    "UpdateComputeConstantBuffers: 17 entries where a call takes at most 16; the rest are left out",
                    "UpdateComputeResources: 17 entries where a call takes at most 16; the rest are left out",
                    "UpdateComputeResources: 18 entries where a call takes at most 16; the rest are left out",
                    "UpdateComputeResources: 17 entries where a call takes at most 16; the rest are left out",
                    "CreateComputeConstantBuffers: 17 entries where a call takes at most 16; the rest are left out",
                    "DestroyComputeConstantBuffers: 17 entries where a call takes at most 16; the rest are left out"));
}

// Runs one test for each id in the list below and takes SetUp and the creator from the shared
// fixture, since replaying needs a registered device.
class WorkerUnknownCommand : public GfxDeviceThreaded, public testing::WithParamInterface<int>
{
};

TEST_P(WorkerUnknownCommand, IsLoggedWithThePreviousIdAndStopsTheWorker)
{
    // With this style the child process starts the test program again and runs the test from its
    // beginning instead of continuing as a plain fork. The fixture's SetUp therefore runs in the
    // child too, and the last-command number starts from 0 there.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const int id = GetParam();
    EXPECT_DEATH(ReplayIds({10001, id}), "Gfx command not handled: " + std::to_string(id) + " \\(Last command: 10001\\)");
}

// The list mixes ids within the command range with ids just outside it on both sides, 10000 and
// 10164, as well as 0 and -1. An id that gets a handler has to be taken out of this list.
INSTANTIATE_TEST_SUITE_P(ReservedAndOutside, WorkerUnknownCommand,
                         testing::Values(10002, 10007, 10096, 10098, 10106, 10109, 10110, 10111, 10112, 10120, 10121,
                                         10122, 10123, 10124, 10125, 10128, 10129, 10130, 10131, 10132, 10133, 10134,
                                         10135, 10136, 10156, 10161, 10000, 10164, 0, -1));

TEST_F(GfxDeviceThreaded, TheFirstCommandReportsZeroAsTheLastOne)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Nothing has run before the unknown command, so the last command is the starting value 0. The
    // brackets are escaped because the expected message is a regular expression.
    EXPECT_DEATH(ReplayIds({10002}), "Gfx command not handled: 10002 \\(Last command: 0\\)");
}
} // namespace
