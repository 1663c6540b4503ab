/*
 * Tests what the device base class does itself, using RecordingGfxDevice, whose call log shows
 * what gets through to a back end. Small subclasses change one aspect each, such as showing the
 * applied state or replacing a method, to see how the base reacts. Error paths are checked through
 * captured log messages. Some tests make a device current or change global settings; those that
 * set a current device clear it again before the device is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Keeps the text of each captured entry in order, without looking at its mode, so comparing the
// list also rules out stray messages of other kinds.
std::vector<std::string> ErrorMessages(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : log.Entries())
        messages.push_back(entry.message);
    return messages;
}
} // namespace

// Each test runs in its own process, so the counters start fresh here.
TEST(GfxDeviceIds, FirstIdsAndUniqueAcrossThreads)
{
    RecordingGfxDevice device;
    // Texture ids begin at 11 and compute buffer ids at 1, so the two come from separate counters.
    EXPECT_EQ(device.CreateTextureID(), TextureID(11));
    EXPECT_EQ(device.CreateComputeBufferID(), 1u);
    // Id 11 is given back before the threads start; the check that later ids are all above 11 then
    // shows that freeing does not recycle it.
    device.FreeTextureID(TextureID(11));

    const int kThreads = 8, kCalls = 10000;
    // Both outer vectors get their full size here and are not resized later. A thread appends only
    // to the vectors at its own index, so no lock is needed and creating ids is the contended
    // part.
    std::vector<std::vector<uint32_t>> textures(kThreads), buffers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The thread index is captured by value, since the loop variable moves on while the
            // threads run.
            for (int i = 0; i < kCalls; ++i)
            {
                textures[t].push_back(device.CreateTextureID().m_ID);
                buffers[t].push_back(device.CreateComputeBufferID());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::vector<std::vector<uint32_t>>* ids : {&textures, &buffers})
    {
        std::vector<uint32_t> all;
        for (const std::vector<uint32_t>& part : *ids)
            all.insert(all.end(), part.begin(), part.end());
        // Sorting puts equal ids next to each other, so finding no equal neighbours proves that
        // all 80000 are distinct.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
        EXPECT_EQ(all.size(), size_t(kThreads * kCalls));
        // Freed ids never come back.
        EXPECT_GT(all.front(), ids == &textures ? 11u : 1u);
    }
}

TEST(GfxDevice, RecordSlotsAndMainThreadShadersReportErrors)
{
    RecordingGfxDevice device;
    LogCapture log;
    const Lumaform::FloatVal value;
    const Lumaform::VectorVal vector;
    device.RecordSetBlendState(nullptr, value, nullptr);
    device.RecordSetMaterial(vector, vector, vector, vector, value, nullptr);
    device.RecordSetColor(vector, nullptr);
    device.RecordEnableFog(kFogLinear, value, value, value, vector, nullptr);
    // Each of the four record calls must log exactly one message; none may be dropped silently.
    EXPECT_EQ(ErrorMessages(log), std::vector<std::string>(4, "GfxDevice does not support recording"));
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_NE(entry.mode & kError, 0);

    // A fresh capture keeps the messages of the record calls out of the next comparison.
    LogCapture threadLog;
    // The qualified name bypasses virtual dispatch, so the version of GfxThreadableDevice runs
    // even if a derived class overrides it.
    device.GfxThreadableDevice::SetShadersMainThread(nullptr, nullptr);
    EXPECT_EQ(ErrorMessages(threadLog), std::vector<std::string>(
        1, "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}

namespace
{
// Shows what it applied, as a device shadowing its state does.
class ShadowingGfxDevice : public RecordingGfxDevice
{
public:
    // Pointing m_AppliedStates at its own record is what lets the base compare a new request with
    // the state already applied.
    ShadowingGfxDevice() { m_AppliedStates = &m_Applied; }
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        RecordingGfxDevice::ApplyBlendState(state, alphaRef);
        // State and alpha reference are both stored on each apply. A stale record would make the
        // base compare the next request with the wrong state and drop one that is needed.
        m_Applied.blend = state;
        m_Applied.alphaRef = alphaRef;
    }
    void ApplyDepthState(const DeviceDepthState* state) override
    {
        RecordingGfxDevice::ApplyDepthState(state);
        m_Applied.depth = state;
    }

private:
    GfxAppliedStates m_Applied;
};

// The base answers a request equal to the shown state itself; a device showing nothing (a
// recorder, whose list must replay every request) sees them all.
std::vector<std::string> StateRequests(RecordingGfxDevice& device)
{
    // Each pair of descriptions differs in one field, so the cache gives two objects. The record
    // holds pointers, so a repeat means the same object and, for blends, the same alpha reference.
    GfxBlendState add;
    add.dstBlend = kBlendOne;
    const DeviceBlendState* opaque = device.CreateBlendState(GfxBlendState());
    const DeviceBlendState* additive = device.CreateBlendState(add);
    GfxDepthState noWrite;
    noWrite.depthWrite = false;
    const DeviceDepthState* less = device.CreateDepthState(GfxDepthState());
    const DeviceDepthState* readOnly = device.CreateDepthState(noWrite);
    std::vector<std::string> reached;
    // Notes a request if the call log grew since the count taken before it, which means the base
    // passed it on to an apply method.
    auto note = [&](const char* what, size_t before) {
        if (device.Calls().size() > before)
            reached.push_back(what);
    };
    // The steps vary one half of the request at a time: a repeat, a new alpha reference alone, a
    // new state alone, then a repeat. A filtering base drops the second and the fifth.
    const struct
    {
        const char* name;
        const DeviceBlendState* blend;
        float alphaRef;
    } blends[] = {{"opaque 0", opaque, 0}, {"opaque 0 again", opaque, 0}, {"opaque 0.5", opaque, 0.5f},
                  {"additive 0.5", additive, 0.5f}, {"additive 0.5 again", additive, 0.5f}};
    for (const auto& request : blends)
    {
        const size_t before = device.Calls().size();
        device.SetBlendState(request.blend, request.alphaRef);
        note(request.name, before);
    }
    // Only the second request repeats the applied state. The null at the end differs from the
    // read-only state and must get through as well.
    const struct
    {
        const char* name;
        const DeviceDepthState* depth;
    } depths[] = {{"less", less}, {"less again", less}, {"read-only", readOnly}, {"none", nullptr}};
    for (const auto& request : depths)
    {
        const size_t before = device.Calls().size();
        device.SetDepthState(request.depth);
        note(request.name, before);
    }
    return reached;
}
} // namespace

TEST(GfxDevice, RedundantBlendAndDepthStopInTheBaseOnlyForDevicesShowingTheirState)
{
    ShadowingGfxDevice shadowing;
    // Of nine requests, two blends and one depth repeat what is applied, which leaves six.
    EXPECT_EQ(StateRequests(shadowing),
              (std::vector<std::string>{"opaque 0", "opaque 0.5", "additive 0.5", "less", "read-only", "none"}));
    RecordingGfxDevice recorder;
    // With no applied state to compare against, repeats get through too: five blends and four
    // depths.
    EXPECT_EQ(StateRequests(recorder).size(), 9u);
}

namespace
{
// Sends the matrix and type its own way.
class MatrixReplacingGfxDevice : public RecordingGfxDevice
{
public:
    // Does not call the base version, which is the difference KeepsBaseWorldMatrixAndType has to
    // detect.
    void SetWorldMatrixAndType(const float* matrix, TransformType) override { SetWorldMatrix(matrix); }
};
} // namespace

// Made and asked first, the replacing device must not become what counts as the base.
TEST(GfxDevice, DevicesKeepingTheBaseWorldMatrixAndTypeAreToldFromThoseReplacingIt)
{
    MatrixReplacingGfxDevice replacing;
    RecordingGfxDevice keeping;
    EXPECT_FALSE(replacing.KeepsBaseWorldMatrixAndType());
    EXPECT_TRUE(keeping.KeepsBaseWorldMatrixAndType());
    // Asks a new object of the replacing type after a keeping device has answered, so the reply
    // must depend on the type and not on who was asked last.
    EXPECT_FALSE(MatrixReplacingGfxDevice().KeepsBaseWorldMatrixAndType());
}

TEST(GfxDevice, InvertProjectionNegatesOnceAndRestores)
{
    int index = -1;
    // The name lookups below rely on the tables that this call fills.
    InitializeBuiltinShaderParamNames();
    ASSERT_TRUE(IsVectorBuiltinParam("_ProjectionParams", &index));
    EXPECT_EQ(index, kShaderVecProjectionParams);
    ASSERT_TRUE(IsMatrixBuiltinParam("glstate_matrix_projection", &index));
    EXPECT_EQ(index, kShaderMatProj);

    RecordingGfxDevice device;
    Matrix4x4f projection;
    // The values 1 to 16 are all different and nonzero, so any sign change or swap can be traced
    // to its element.
    for (int i = 0; i < 16; ++i)
        projection.m_Data[i] = float(i + 1);
    device.GetBuiltinParamValues().SetMatrixParam(kShaderMatProj, projection);

    // Set twice on purpose: negating again on the second call would cancel the first.
    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    // This is a reference into the device's values, so the loop after the flag is switched off
    // reads the restored matrix through it.
    const Matrix4x4f& inverted = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatProj);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inverted.m_Data[i], (i == 5 || i == 13) ? -float(i + 1) : float(i + 1)) << i;
    // The x component carries the sign, -1 while inverted and 1 after, and has to change together
    // with the matrix.
    EXPECT_EQ(device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x, -1.0f);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());

    device.SetInvertProjectionMatrix(false);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inverted.m_Data[i], float(i + 1)) << i;
    EXPECT_EQ(device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x, 1.0f);
}

TEST(GfxDevice, RenderTargetSizeLimitAndExternalTextures)
{
    RecordingGfxDevice device;
    // The limit is set by hand so the result does not depend on the hardware. A size equal to the
    // limit is accepted; one more, in width or height, is refused.
    gGraphicsCaps.maxRenderTextureSize = 1024;
    EXPECT_TRUE(device.IsRenderTargetConfigValid(1024, 1024, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(1025, 1024, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(1024, 1025, 0, 0));

    // A native handle that looks like an engine id still gets its own engine id.
    TextureID engine = device.CreateTextureID();
    // The native handle has the same number as an existing engine id, the case where mixing up the
    // two number spaces would show.
    TextureID external = device.CreateExternalTextureFromNative(intptr_t(engine.m_ID));
    EXPECT_NE(external, engine);
    EXPECT_EQ(device.GetNativeTextureID(external), intptr_t(engine.m_ID));
    // The engine id stays the same and only the handle behind it changes, so holders of the id
    // need not be told.
    device.UpdateExternalTextureFromNative(external, 77);
    EXPECT_EQ(device.GetNativeTextureID(external), 77);
    // An engine texture with no native handle reads as 0, although its number served as a handle
    // above.
    EXPECT_EQ(device.GetNativeTextureID(engine), 0);
}

TEST(GfxDevice, SaveResetRestoreDrawStats)
{
    RecordingGfxDevice device;
    device.GetFrameStats().AddDrawCall(10, 30);
    // Saving must come before the reset, which clears the live counters.
    device.SaveDrawStats();
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().calls, 0);
    device.RestoreDrawStats();
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(device.GetFrameStats().GetDrawStats().verts, 30);

    // The arguments are triangles, vertices and merged calls. Two batches give 3 + 1 = 4 calls, 12
    // + 2 = 14 triangles and 30 + 4 = 34 vertices.
    device.AddBatchingStats(12, 30, 3);
    device.AddBatchingStats(2, 4, 1);
    const GfxDeviceStats::BatchStats& batch = device.GetFrameStats().GetBatchStats();
    EXPECT_EQ(batch.batches, 2);
    EXPECT_EQ(batch.batchedCalls, 4);
    EXPECT_EQ(batch.batchedTris, 14);
    EXPECT_EQ(batch.batchedVerts, 34);
}

TEST(GfxDeviceSetup, SelectionAsksForItsRendererAndOnlyRegisteredCreatorsYieldADevice)
{
    struct Case { int selection; GfxDeviceRenderer renderer; };
    // 2, 3 and 4 each name a renderer; 0 and 7 stand for selections that name none and get the
    // null renderer.
    for (Case c : {Case{2, kGfxRendererOpenGLES20}, Case{3, kGfxRendererOpenGLES30}, Case{4, kGfxRendererMetal},
                   Case{0, kGfxRendererNull}, Case{7, kGfxRendererNull}})
        EXPECT_EQ(RendererForGLESVersion(c.selection), c.renderer) << c.selection;

    SetSelectedGLESVersion(3);
    // No creator is registered yet, so initialization has to fail and must not leave a current
    // device behind.
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(IsGfxDevice());

    RegisterRecordingGfxDevice();
    // 9 names none of the three renderers tested above, yet setup succeeds once the recorder is
    // registered.
    SetSelectedGLESVersion(9);
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice* made = &GetGfxDevice();
    EXPECT_NE(dynamic_cast<RecordingGfxDevice*>(made), nullptr);
    EXPECT_EQ(&GetRealGfxDevice(), made);
    // -1 and the renderer count lie just outside the valid range on either side and must yield
    // null.
    EXPECT_EQ(CreateRealGfxDevice(GfxDeviceRenderer(-1), false), nullptr);
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererCount, false), nullptr);
    // Only a threaded client has a real device beside it: here there is none to destroy.
    DestroyRealGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), made);
    // The pointer is cleared before the delete, so the current device does not dangle.
    SetGfxDevice(nullptr);
    delete made;
}

TEST(GfxDevice, DeviceProjectionMapsDepthToZeroOne)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i);
    // With the first flag true the matrix must come back unchanged, even though the second flag is
    // set.
    Matrix4x4f unchanged = m;
    CalculateDeviceProjectionMatrix(unchanged, true, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(unchanged.m_Data[i], m.m_Data[i]);

    Matrix4x4f device = m;
    CalculateDeviceProjectionMatrix(device, false, true);
    for (int column = 0; column < 4; ++column)
    {
        // The second flag negates the y row, here with the first flag false.
        EXPECT_EQ(device.Get(1, column), -m.Get(1, column));
        // Half the z row plus half the w row moves depth from -w..w to 0..w: z = -w gives 0 and z
        // = w gives w.
        EXPECT_EQ(device.Get(2, column), 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column));
        EXPECT_EQ(device.Get(0, column), m.Get(0, column));
    }
}

TEST(GfxDevice, VBORegistrySurvivesASecondCreateAndUnlinksOnDelete)
{
    // Declared outside the block so that the buffer can still be examined once the device is gone.
    RecordingVBO* orphan = nullptr;
    std::vector<std::string> orphanCalls;
    {
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        device.OnCreate(); // as a back end does at the end of its constructor
        VBO* first = device.CreateVBO();
        VBO* second = device.CreateVBO();
        EXPECT_EQ(device.GetVBOCount(), 2u);
        device.OnCreateVBO(first); // re-registering moves it to the back, never twice
        EXPECT_EQ(device.GetVBOCount(), 2u);

        device.ClearCalls();
        device.MarkAllVBOsLost();
        device.RecreateAllVBOs();
        // Two marks and two recreates confirm that the re-registered buffer is linked once. The
        // dynamic VBO is recreated after the registered ones and is not part of the count of 2.
        EXPECT_EQ(device.Calls(), (std::vector<std::string>{"VBO::MarkBuffersLost", "VBO::MarkBuffersLost",
                                                            "VBO::Recreate", "VBO::Recreate",
                                                            "DynamicVBO::Recreate"}));
        device.DeleteVBO(second);
        EXPECT_EQ(device.GetVBOCount(), 1u);
        orphan = static_cast<RecordingVBO*>(first);
        // The device is destroyed at the closing brace, so it must stop being the current one
        // first.
        SetGfxDevice(nullptr);
    }
    // The device's end unlinks the survivor without destroying it.
    EXPECT_FALSE(orphan->GetListNode().IsInList());
    // The survivor belongs to the test now. Deleting it after the device works because its node no
    // longer links into the device's list.
    delete orphan;
}

TEST(ImmediateShape, CubeSphereAndUnknownType)
{
    RecordingGfxDevice device;
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, kShapeCube);
    // Six faces with four corners each make 24 vertices; corners are repeated per face and not
    // shared.
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"ImmediateBegin 2", "ImmediateNormal", "ImmediateEnd 24"}));
    // With the centre at 0 and a scale of 1 each coordinate is 1 or -1, so the scale is half the
    // edge length.
    for (const Vector3f& v : device.ImmediateVertices())
        for (float c : {v.x, v.y, v.z})
            EXPECT_EQ(std::fabs(c), 1.0f);
    // Every face of the cube has its own four corners on one side.
    for (int face = 0; face < 6; ++face)
    {
        // Vertices arrive face by face, so face 2 starts at vertex 8.
        const Vector3f* corners = &device.ImmediateVertices()[face * 4];
        bool sharedAxis = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float value = (&corners[0].x)[axis];
            // A face of an axis-aligned cube is flat along one axis, where its four corners agree.
            // One such axis is enough, hence the OR over all three.
            sharedAxis |= (&corners[1].x)[axis] == value && (&corners[2].x)[axis] == value &&
                          (&corners[3].x)[axis] == value;
        }
        EXPECT_TRUE(sharedAxis) << face;
    }

    device.ClearCalls();
    // The centre is moved to x = 2 so that the checks also show the position being added.
    device.ImmediateShape(2.0f, 0.0f, 0.0f, 1.0f, kShapeDodecahedron);
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"ImmediateBegin 0", "ImmediateNormal", "ImmediateEnd 108"}));
    float farthest = 0.0f;
    for (const Vector3f& v : device.ImmediateVertices())
        farthest = std::max(farthest, std::sqrt((v.x - 2.0f) * (v.x - 2.0f) + v.y * v.y + v.z * v.z));
    // The farthest vertex gives the radius, with 0.002 of slack, while the first vertex below is
    // compared exactly as centre plus scaled coordinate.
    EXPECT_NEAR(farthest, 1.258408f, 0.002f);
    EXPECT_EQ(device.ImmediateVertices()[0].x, 2.0f + 1.258408f * 0.607f);

    device.ClearCalls();
    LogCapture log;
    // An unknown type must be reported without opening an immediate batch, so the call log stays
    // empty.
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, ImmediateShapeType(2));
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(ErrorMessages(log), std::vector<std::string>(1, "Unknown ImmediateShape"));
}
