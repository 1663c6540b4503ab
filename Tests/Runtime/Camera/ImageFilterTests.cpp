// A camera's image filters over the recording device and the pool of temporary textures: the
// ping-pong of a chain, the switch to LDR, the after-opaque stage, every temporary returned once,
// filters removed while the chain runs, the blit's quad and passes; and the skybox's draws.
#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Runtime/Camera/SurfaceRecordingGfxDevice.h"
#include "Tests/Support/RenderTextureSetup.h"

namespace
{
using ::testing::ElementsAre;

// Keeps the texture coordinates and the matrices of immediate-mode drawing.
class CapturingDevice : public SurfaceRecordingGfxDevice
{
public:
    // The coordinates are kept here and not passed on to the base class. They pile up over several
    // draws, so a test that counts them after a second draw clears the vector first.
    void ImmediateTexCoordAll(float x, float y, float z) override { texCoords.push_back(Vector3f(x, y, z)); }
    void ImmediateEnd() override
    {
        // Taken at the end of the batch because the drawing code puts the device's matrices back
        // afterwards; a test that asked the device later would see the restored ones. Each batch
        // overwrites the values of the one before.
        projectionAtDraw = Matrix4x4f(GetProjectionMatrix());
        worldAtDraw = Matrix4x4f(GetWorldMatrix());
        // The base still has to log the call, since ImmediateQuads counts quads from that log.
        RecordingGfxDevice::ImmediateEnd();
    }

    std::vector<Vector3f> texCoords;
    Matrix4x4f projectionAtDraw, worldAtDraw;
};

// Compares bits, not values: 0 and -0 count as different. That suits checks that a matrix was put
// back exactly, not checks of a computed one that may be rounded.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

// One run of a filter. A null dest stands for the screen or final target. The tests look at the
// textures after the chain has handed them back: they are in the pool by then, but still exist.
struct FilterCall
{
    int filter;
    RenderTexture* source;
    RenderTexture* dest;
};
// A callback is a plain function pointer and can carry no state, so the record has to be global.
// SetUp empties it for each test.
std::vector<FilterCall> gCalls;
// Runs inside the callback of filter gActingFilter, once.
std::function<void()> gDuringCall;
int gActingFilter = 0;

// Each N makes a function of its own, so the callback's address tells the filters apart, both in
// the record and when one is removed. The filter draws nothing, so a quad seen on the device comes
// from a copy made around the chain.
template<int N>
void RecordFilter(Quarn::Component*, RenderTexture* source, RenderTexture* dest)
{
    // Recorded before the action runs, so an action that changes the camera's filters cannot
    // disturb the entry.
    gCalls.push_back(FilterCall{N, source, dest});
    if (gDuringCall && N == gActingFilter)
    {
        std::function<void()> action;
        // The swap empties gDuringCall before the action starts. A later run of the same filter,
        // such as in the next frame, finds nothing to do, and the local keeps the function alive
        // while it runs.
        action.swap(gDuringCall);
        action();
    }
}

const ImageFilterCallback kFilters[] = {&RecordFilter<0>, &RecordFilter<1>, &RecordFilter<2>, &RecordFilter<3>};

// The component is left at its default, so two results for the same n agree in component and
// callback. That is why RemoveImageFilter(Filter(n)) finds a filter that was added as Filter(n).
ImageFilter Filter(int n, bool afterOpaque = false, bool toLDR = false)
{
    ImageFilter filter;
    filter.callback = kFilters[n];
    filter.afterOpaque = afterOpaque;
    filter.transformsToLDR = toLDR;
    return filter;
}

// Puts a camera, the recording device and a pool of temporary textures together. SetUp installs
// the device before the base is set up, and TearDown takes it out after the base is torn down, so
// the base has it for its whole lifetime.
class ImageFilterTest : public CameraEngineTest
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        CameraEngineTest::SetUp();
        // Saved before AllowEveryRenderTexture changes the global caps. TearDown writes this copy
        // back, which also undoes what a single test sets.
        m_Caps = gGraphicsCaps;
        AllowEveryRenderTexture();
        m_BufferManager.Start();
        gCalls.clear();
        gDuringCall = nullptr;
    }
    void TearDown() override
    {
        // An action that never ran may still hold references to locals of a finished test, so it
        // is dropped here.
        gDuringCall = nullptr;
        // A mapper exists just in the tests that called RegisterBlitCopy. The context is cleared
        // before the object is destroyed, so it never points at a dead mapper.
        if (m_Mapper != nullptr)
        {
            SetManagerPtrInContext(kScriptMapper, nullptr);
            DestroySingleObject(m_Mapper);
        }
        m_BufferManager.End();
        gGraphicsCaps = m_Caps;
        CameraEngineTest::TearDown();
        SetGfxDevice(nullptr);
    }

    // One frame. The cull results live for this one render, so a second call starts from a fresh
    // cull.
    static void CullAndRender(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }

    Quarn::Material& NewMaterial(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->Reset();
        EXPECT_TRUE(shader->SetScript(text));
        return *Quarn::Material::CreateMaterial(*shader, 0);
    }

    // "Hidden/BlitCopy" with the given passes, registered by name.
    Quarn::Material& RegisterBlitCopy(int passes)
    {
        // The number of passes is the test's measure: a blit with pass -1 draws one quad per pass.
        std::string text = "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"T\", any) = \"\" {} } SubShader {";
        for (int i = 0; i < passes; ++i)
            text += " Pass { ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine texture } }";
        Quarn::Material& material = NewMaterial(text + " } }");
        // The blit finds its shader by name through the script mapper in the context, so a mapper
        // has to be registered before anything is copied.
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        m_Mapper->AddShader(material.GetShader(), "Hidden/BlitCopy");
        return material;
    }

    // Counts from the device's call log, so it covers the time since the last ClearCalls.
    int ImmediateQuads() const
    {
        int n = 0;
        for (const std::string& call : m_Device.Calls())
            n += call == "ImmediateEnd 4" ? 1 : 0;
        return n;
    }

    CapturingDevice m_Device;
    GraphicsCaps m_Caps;
    OwnedRenderBufferManager m_BufferManager;
    ScriptMapper* m_Mapper = nullptr;
};

// Two textures serve the whole chain: filter 0 reads the camera's target and writes a temporary,
// filter 1 reads that and writes back into the first, filter 2 reads the first and writes the
// screen.
TEST_F(ImageFilterTest, ThreeFiltersPingPongAndTheLastWritesTheCameraTarget)
{
    RegisterBlitCopy(1);
    Camera& camera = NewCamera("A");
    for (int n : {0, 1, 2})
        camera.AddImageFilter(Filter(n));
    LogCapture log;
    CullAndRender(camera);
    ASSERT_EQ(gCalls.size(), 3u);
    RenderTexture* before = gCalls[0].source;
    ASSERT_NE(before, nullptr) << "the camera drew into the before-opaque target";
    // The scene was drawn into this target, which needs depth; the temporary holds nothing but a
    // filter's output and has none.
    EXPECT_EQ(before->GetDepthFormat(), int(kDepthFormat24));
    RenderTexture* temp = gCalls[0].dest;
    ASSERT_NE(temp, nullptr);
    EXPECT_NE(temp, before);
    EXPECT_EQ(temp->GetDepthFormat(), int(kDepthFormatNone));
    EXPECT_EQ(gCalls[1].source, temp);
    EXPECT_EQ(gCalls[1].dest, before) << "the second writes what the first read";
    EXPECT_EQ(gCalls[2].source, before);
    EXPECT_EQ(gCalls[2].dest, nullptr) << "the third writes the screen";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    // The streamed text is evaluated just when the check fails, and then the list has at least one
    // entry, so indexing it with 0 is in range.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
    EXPECT_EQ(camera.GetCurrentTargetTexture(), nullptr);

    // The next frame takes the same textures from the pool.
    const int created = GetRenderBufferManager().GetCreatedCount();
    gCalls.clear();
    CullAndRender(camera);
    // The created count grows when the pool has to make a texture. Standing still over a second
    // frame, it shows that both textures were found again.
    EXPECT_EQ(GetRenderBufferManager().GetCreatedCount(), created);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

// Filter 1 switches the chain: 0 writes an HDR texture, 1 a new LDR one, 2 reads that and writes a
// second LDR one, 3 writes the final target. Neither of the two HDR textures may come back as a
// destination after the switch, so the ping-pong goes on with a new pair.
TEST_F(ImageFilterTest, AFilterTransformingToLDRMakesLaterIntermediatesLDR)
{
    Camera& camera = NewCamera("A");
    // The filters run here without Camera::Render, so the test itself has to name the current
    // camera.
    GetRenderManager().SetCurrentCamera(&camera);
    ImageFilters filters;
    filters.AddImageFilter(Filter(0));
    filters.AddImageFilter(Filter(1, false, true));
    filters.AddImageFilter(Filter(2));
    filters.AddImageFilter(Filter(3));
    const int hdrFormat = m_Device.GetDefaultHDRRTFormat();
    const int ldrFormat = m_Device.GetDefaultRTFormat();
    // If both formats were the same, the checks below would pass without showing a switch.
    ASSERT_NE(hdrFormat, ldrFormat);
    LogCapture log;
    filters.Prepare(false, true, 1);
    ASSERT_NE(filters.GetTargetBeforeOpaque(), nullptr);
    EXPECT_EQ(filters.GetTargetBeforeOpaque()->GetColorFormat(), hdrFormat);
    filters.DoRender(nullptr, false, false, false, true);
    ASSERT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls[0].dest->GetColorFormat(), hdrFormat) << "before the switch: HDR";
    EXPECT_EQ(gCalls[1].dest->GetColorFormat(), ldrFormat);
    EXPECT_EQ(gCalls[2].source, gCalls[1].dest);
    EXPECT_EQ(gCalls[2].dest->GetColorFormat(), ldrFormat);
    EXPECT_NE(gCalls[2].dest, gCalls[0].dest) << "the HDR intermediate is not written again";
    EXPECT_EQ(gCalls[3].dest, nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    // The final stage gives the before-opaque target back and forgets it, so the filters have to
    // be prepared again before another frame.
    EXPECT_EQ(filters.GetTargetBeforeOpaque(), nullptr);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
}

TEST_F(ImageFilterTest, OnlyAfterOpaqueFiltersLeaveTheFinalStageNothingToRun)
{
    Camera& camera = NewCamera("A");
    GetRenderManager().SetCurrentCamera(&camera);
    ImageFilters filters;
    filters.AddImageFilter(Filter(0, true));
    filters.Prepare(false, false, 1);
    RenderTexture* before = filters.GetTargetBeforeOpaque();
    ASSERT_NE(before, nullptr);
    // With no filter left for the final stage, no second target is needed: the after-opaque target
    // is the one the scene was drawn into.
    EXPECT_EQ(filters.GetTargetAfterOpaque(false, false), before);
    // The third argument chooses the stage: true runs the filters marked afterOpaque, false the
    // remaining ones.
    filters.DoRender(nullptr, false, true, false, false);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].source, before);
    EXPECT_EQ(gCalls[0].dest, nullptr) << "no later filters: straight to the final target";
    // Called although there is nothing left to do: this stage must neither run a filter nor leave
    // a texture taken.
    filters.DoRender(nullptr, false, false, false, false);
    EXPECT_EQ(gCalls.size(), 1u) << "the final stage runs nothing";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_F(ImageFilterTest, AfterOpaqueAndFinalStagesThroughTheCamera)
{
    RegisterBlitCopy(1);
    Camera& camera = NewCamera("A");
    // The final-stage filter is added first, so the order checked below can come from the stages
    // alone and not from the order of adding.
    camera.AddImageFilter(Filter(1));
    camera.AddImageFilter(Filter(0, true));
    LogCapture log;
    CullAndRender(camera);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].filter, 0) << "after the opaque objects first";
    EXPECT_EQ(gCalls[1].filter, 1);
    EXPECT_NE(gCalls[0].source, nullptr);
    // Unlike a lone after-opaque filter, this one may not write the screen: a later filter still
    // has to read its result, so it gets a texture.
    EXPECT_NE(gCalls[0].dest, nullptr);
    EXPECT_NE(gCalls[0].dest, gCalls[0].source);
    EXPECT_EQ(gCalls[1].source, gCalls[0].dest) << "the final stage reads what the after-opaque stage wrote";
    EXPECT_EQ(gCalls[1].dest, nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
}

// The list is only sorted and searched here, no filter runs. The key is the component's place in
// its game object: d has none and gets -1, b comes from the earlier component, a and c share the
// camera's. Added as a, b, c, d, they end up as d, b, a, c.
TEST_F(ImageFilterTest, SortedByComponentOrderAndRemovedByComponentAndCallback)
{
    Camera& camera = NewCamera("A");
    Quarn::GameObject& gameObject = camera.GetGameObject();
    Quarn::Component* first = &gameObject.GetComponentAtIndex(1);
    Quarn::Component* second = &camera;
    ASSERT_LT(GetImageFilterSortIndex(first), GetImageFilterSortIndex(second));
    EXPECT_EQ(GetImageFilterSortIndex(nullptr), -1);
    ImageFilters filters;
    ImageFilter a = Filter(0), b = Filter(1), c = Filter(2), d = Filter(3);
    a.component = second;
    b.component = first;
    c.component = second;
    d.component = nullptr;
    for (const ImageFilter& f : {a, b, c, d})
        filters.AddImageFilter(f);
    std::vector<ImageFilterCallback> order;
    for (const ImageFilter& f : filters.GetAfterEverythingFilters())
        order.push_back(f.callback);
    // No game object sorts first; equal indices keep the order of adding.
    EXPECT_THAT(order, ElementsAre(kFilters[3], kFilters[1], kFilters[0], kFilters[2]));
    // Same callback as a, but b's component. No entry matches in both, so neither a nor b is
    // removed. Removing the real a then leaves c, which shares just its component.
    ImageFilter other = a;
    other.component = first;
    filters.RemoveImageFilter(other);
    EXPECT_EQ(filters.GetAfterEverythingFilters().size(), 4u) << "another component's filter stays";
    filters.RemoveImageFilter(a);
    EXPECT_EQ(filters.GetAfterEverythingFilters().size(), 3u);
}

// A filter disabled from inside another's callback must not break the running chain.
TEST_F(ImageFilterTest, AFilterRemovedWhileTheChainRunsIsSkippedAndTheResultStillArrives)
{
    RegisterBlitCopy(1);
    Camera& camera = NewCamera("A");
    for (int n : {0, 1, 2})
        camera.AddImageFilter(Filter(n));
    const struct
    {
        const char* what;
        int acting, removed;
        // The filters expected to run in the frame in which the removal happens. The target of
        // each is picked right before it runs: if filter 0 removes 2, filter 1 is already the last
        // and writes the screen itself. If filter 1 removes 2, it has written a temporary by then,
        // and a copy has to finish the frame.
        std::vector<int> called;
        bool copied;
    } cases[] = {{"the middle one, by the first", 0, 1, {0, 2}, false},
                 {"the last one, by the first", 0, 2, {0, 1}, false},
                 // The second already wrote a temporary: its result is copied to the screen.
                 {"the last one, by the one before it", 1, 2, {0, 1}, true},
                 {"itself", 0, 0, {0, 1, 2}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        gActingFilter = c.acting;
        const int removed = c.removed;
        // The number is captured by value; the camera by reference, which is fine because it
        // outlives the frame.
        gDuringCall = [&camera, removed] {
            camera.RemoveImageFilter(Filter(removed));
            // Added while running: joins after this frame.
            camera.AddImageFilter(Filter(3));
        };
        LogCapture log;
        m_Device.ClearCalls();
        CullAndRender(camera);
        std::vector<int> called;
        for (const FilterCall& call : gCalls)
            called.push_back(call.filter);
        EXPECT_EQ(called, c.called);
        // The result reaches the screen: the last filter's own write, or a copy of it.
        EXPECT_EQ(gCalls.back().dest == nullptr, !c.copied);
        // The recording filters draw no quads, so the one counted here is the copy to the screen.
        EXPECT_EQ(ImmediateQuads(), c.copied ? 1 : 0);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
        EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];

        // The action was used up in the first frame, so this one runs with the changed list and
        // nothing interferes. Filters without a component sort equal and keep the order of adding,
        // which puts 3 last.
        gCalls.clear();
        CullAndRender(camera);
        ASSERT_FALSE(gCalls.empty());
        EXPECT_EQ(gCalls.back().filter, 3) << "the filter added meanwhile runs from the next frame";
        for (const FilterCall& call : gCalls)
            EXPECT_NE(call.filter, removed);
        camera.RemoveImageFilter(Filter(3));
        // Restores 0, 1, 2 for the next case. The removed filter goes back in first, so each of
        // the three removals below has something to find. Adding it alone would not do: it would
        // stand at the end of the list and change the order of the chain.
        camera.AddImageFilter(Filter(removed));
        camera.RemoveImageFilter(Filter(0));
        camera.RemoveImageFilter(Filter(1));
        camera.RemoveImageFilter(Filter(2));
        for (int n : {0, 1, 2})
            camera.AddImageFilter(Filter(n));
    }
}

// A camera that keeps its target's content draws over a copy of it.
TEST_F(ImageFilterTest, ACameraKeepingItsTargetContentStartsFromACopyOfIt)
{
    RegisterBlitCopy(1);
    Camera& camera = NewCamera("A");
    // Taken from the pool by the test, so it counts as taken until it is released at the end. The
    // count can be compared with 0 only after that.
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(64, 32, kDepthFormat24, kRTFormatARGB32);
    ASSERT_NE(target, nullptr);
    camera.SetTargetTexture(target);
    camera.AddImageFilter(Filter(0));
    const struct
    {
        int clearFlags;
        bool copied;
    } cases[] = {{kCameraClearSkybox, false}, {kCameraClearSolidColor, false}, {kCameraClearDepthOnly, true},
                 {kCameraClearDontClear, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clearFlags);
        camera.SetClearFlags(c.clearFlags);
        // Stays -1 if the callback never runs, which differs from both expected counts.
        int quadsBeforeFilter = -1;
        gActingFilter = 0;
        // Counted from inside the filter, so just what was drawn before it is seen: the copy of
        // the target into the texture the camera draws to. Skybox and solid colour overwrite the
        // old content and need no copy; the two modes that keep it do.
        gDuringCall = [&] { quadsBeforeFilter = ImmediateQuads(); };
        gCalls.clear();
        m_Device.ClearCalls();
        CullAndRender(camera);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(quadsBeforeFilter, c.copied ? 1 : 0);
        EXPECT_EQ(gCalls[0].dest, target);
        // The filter writes the camera's target, so it must read from a different texture.
        EXPECT_NE(gCalls[0].source, target);
    }
    // The camera lets go of the target first; otherwise it would still hold a texture that is back
    // in the pool.
    camera.SetTargetTexture(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(target);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_F(ImageFilterTest, WithoutRenderTexturesTheErrorIsLoggedOncePerRun)
{
    // TearDown restores the caps, so this does not reach other tests.
    gGraphicsCaps.npotRenderTextureLevel = 0;
    Camera& camera = NewCamera("A");
    camera.AddImageFilter(Filter(0));
    LogCapture log;
    CullAndRender(camera);
    CullAndRender(camera);
    EXPECT_THAT(log.Messages(),
                ElementsAre("can't use image filters (npot-RT are not supported or RT are disabled completely)"));
    // Without usable render textures the chain is given up before it starts: no filter runs and
    // the pool creates nothing, in both frames.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(GetRenderBufferManager().GetCreatedCount(), 0);
}

TEST_F(ImageFilterTest, BlitDrawsAQuadPerPassAndFlipsANegativeTexelSize)
{
    Quarn::Material& material = RegisterBlitCopy(2);
    RenderTexture* source = GetRenderBufferManager().GetTempBuffer(16, 8, kDepthFormatNone, kRTFormatARGB32);
    RenderTexture* dest = GetRenderBufferManager().GetTempBuffer(16, 8, kDepthFormatNone, kRTFormatARGB32);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    // Copied before the blit, which sets matrices of its own for the quad and has to put these
    // back.
    const Matrix4x4f projection(m_Device.GetProjectionMatrix());

    // No material is given, so the registered copy shader is used; its two passes make two quads
    // and 2 × 4 = 8 texture coordinates.
    ImageFilters::Blit(source, dest);
    EXPECT_EQ(ImmediateQuads(), 2) << "pass -1: every pass";
    EXPECT_EQ(RenderTexture::GetActive(), dest);
    ASSERT_EQ(m_Device.texCoords.size(), 8u);
    // The v coordinate at the quad's four corners in drawing order. A flipped quad has 1 - v at
    // each corner: 1, 0, 0, 1.
    const std::array<float, 4> upright = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Device.texCoords[size_t(i)].y, upright[size_t(i)]) << i;
    EXPECT_EQ(m_Device.texCoords[2].x, 1.0f);
    EXPECT_PRED2(SameMatrix, Matrix4x4f(m_Device.GetProjectionMatrix()), projection) << "the matrices come back";

    source->CorrectVerticalTexelSize(false);
    ASSERT_LT(source->GetTexelSizeY(), 0.0f);
    // Clearing the calls is not relied on to empty the coordinates, which the test device keeps in
    // a vector of its own. Without this the eight old ones would still be in front.
    m_Device.texCoords.clear();
    m_Device.ClearCalls();
    ImageFilters::Blit(source, dest, &material, 1, true);
    EXPECT_EQ(ImmediateQuads(), 1);
    ASSERT_EQ(m_Device.texCoords.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Device.texCoords[size_t(i)].y, 1.0f - upright[size_t(i)]) << "flipped " << i;

    LogCapture log;
    m_Device.ClearCalls();
    // The material has passes 0 and 1, and -1 means each of them. 2 is one past the end and -2 one
    // below the special value; both are refused with a message and draw nothing.
    for (int pass : {2, -2})
        ImageFilters::Blit(source, dest, &material, pass, true);
    EXPECT_THAT(log.Messages(), ElementsAre("Invalid pass number for Graphics.Blit", "Invalid pass number for Graphics.Blit"));
    EXPECT_EQ(ImmediateQuads(), 0);
    GetRenderBufferManager().ReleaseTempBuffer(source);
    GetRenderBufferManager().ReleaseTempBuffer(dest);
}

// ---- Skybox ----

std::string PassesShader(int passes)
{
    std::string text = "Shader \"Test/Sky\" { SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Color (1, 1, 1, 1) }";
    return text + " } }";
}

TEST_F(ImageFilterTest, SkyboxStreamsSixFacesOrDrawsTheCubeInImmediateMode)
{
    Camera& camera = NewCamera("A");
    camera.SetOrthographic(false);
    // Copies from before any drawing. expectMatricesKept compares against them after each of the
    // three ways to call RenderSkybox, so none may leave its own matrices on the device.
    const Matrix4x4f world(m_Device.GetWorldMatrix()), view(m_Device.GetViewMatrix()),
        projection(m_Device.GetProjectionMatrix());
    const auto expectMatricesKept = [&] {
        EXPECT_PRED2(SameMatrix, Matrix4x4f(m_Device.GetWorldMatrix()), world);
        EXPECT_PRED2(SameMatrix, Matrix4x4f(m_Device.GetViewMatrix()), view);
        EXPECT_PRED2(SameMatrix, Matrix4x4f(m_Device.GetProjectionMatrix()), projection);
    };

    m_Device.ClearCalls();
    Skybox::RenderSkybox(nullptr, camera);
    EXPECT_TRUE(m_Device.Calls().empty());
    expectMatricesKept();

    Quarn::Material& six = NewMaterial(PassesShader(6));
    RecordingDynamicVBO& vbo = m_Device.GetRecordingDynamicVBO();
    std::vector<uint8_t> streamed;
    m_Device.ClearCalls();
    Skybox::RenderSkybox(&six, camera);
    int chunks = 0;
    for (const std::string& call : m_Device.Calls())
        chunks += call.rfind("DynamicVBO::DrawChunk", 0) == 0 ? 1 : 0;
    EXPECT_EQ(chunks, 6);
    EXPECT_EQ(vbo.ChannelMask(), 9u);
    // The recorder shows the last chunk, so this is one face of four vertices and not the 24 of
    // the whole sky.
    EXPECT_EQ(vbo.VertexCount(), 4u);
    EXPECT_EQ(vbo.IndexCount(), 0u);
    // The last chunk is face 5.
    ASSERT_GE(vbo.vertices.size(), sizeof(float) * 20);
    // Face 5 starts at row 5 × 4 = 20 of the table, and its 4 vertices of 5 floats each make the
    // 20 floats compared.
    EXPECT_EQ(std::memcmp(vbo.vertices.data(), kSkyboxVB[20], sizeof(float) * 20), 0);
    expectMatricesKept();

    Quarn::Material& one = NewMaterial(PassesShader(1));
    m_Device.ClearCalls();
    Skybox::RenderSkybox(&one, camera);
    // Six faces of four vertices in one batch. The coordinates were not cleared after the streamed
    // sky, so their count of 24 also shows that the streamed way sends none through this call.
    EXPECT_THAT(m_Device.ImmediateVertices().size(), 24u);
    EXPECT_EQ(m_Device.ImmediateVertices()[0], Vector3f(-1, 1, 1));
    ASSERT_EQ(m_Device.texCoords.size(), 24u);
    EXPECT_EQ(m_Device.texCoords[5], Vector3f(-1, 1, -1)) << "the direction is the texture coordinate";
    // Near 0.3, far 1000: scale 10000, sky near 0.003.
    EXPECT_EQ(m_Device.worldAtDraw.Get(0, 0), 10000.0f);
    // The cube is centred on the camera and moves with it, so the viewer never gets nearer to a
    // face.
    EXPECT_EQ(m_Device.worldAtDraw.GetPosition(), camera.GetPosition());
    // After the divide by w = -z, depth at distance d is 0.999999 - 1.999999 × 0.003 / d. That
    // gives -1 at d = 0.003 and nears 0.999999 far away. It never gets to 1, so the far plane
    // cannot cut the cube even though its faces are 10000 units off.
    EXPECT_EQ(m_Device.projectionAtDraw.Get(2, 3), -1.999999f * (0.3f * 0.01f));
    EXPECT_EQ(m_Device.projectionAtDraw.Get(2, 2), -0.999999f);
    EXPECT_EQ(m_Device.projectionAtDraw.Get(3, 2), -1.0f);
    expectMatricesKept();
    int begins = 0;
    for (const std::string& call : m_Device.Calls())
        begins += call == "ImmediateBegin 2" ? 1 : 0;
    EXPECT_EQ(begins, 1);
}
} // namespace
