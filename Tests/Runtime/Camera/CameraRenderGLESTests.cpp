// A camera drawing a scene made in code on the real OpenGL ES 2.0 and 3.0 devices, checked by
// read-back: the clear colour outside the objects and the material colour inside, culling by layer,
// a viewport confining the drawing, colour surfaces of the camera's own smaller than the window,
// transparent objects blended back to front, the clear colour in linear space, the depth textures a
// later object samples, sprites queued for a frame, and image filters, native and scripted.
#include <gtest/gtest.h>
#include <GLES2/gl2.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RenderTextureSetup.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/TestScripting.h"

// Script image filters of the tests below, in a test assembly of their own.
namespace ImageFilterScripts
{
using Oxbind::Ref;
namespace
{
// The material InvertImage draws with. OnRenderImage has a fixed signature with no room for it, so
// the test sets this global before it renders.
Quarn::Material* gInvert = nullptr;
// Counts the calls of InvertImage::OnRenderImage, to show that a render runs the script once and
// that a removed component is not called again.
int gCalls = 0;

// The native texture of a wrapper; null (the screen) for none.
RenderTexture* Native(Ref<QuarnEngine::Object> texture)
{
    // The cast is unchecked, so the wrapper must belong to a RenderTexture.
    return texture != nullptr ? static_cast<RenderTexture*>(texture->GetCachedPtr()) : nullptr;
}
} // namespace

// Draws the source inverted into the destination.
class InvertImage : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(InvertImage, QuarnEngine::MonoBehaviour)
public:
    void OnRenderImage(Ref<QuarnEngine::Object> source, Ref<QuarnEngine::Object> dest)
    {
        ++gCalls;
        ImageFilters::Blit(Native(source), Native(dest), gInvert, -1, true);
    }
};

// Marked to run after the opaque objects and to switch to LDR.
class OpaqueLDRImage : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(OpaqueLDRImage, QuarnEngine::MonoBehaviour)
public:
    void OnRenderImage(Ref<QuarnEngine::Object> source, Ref<QuarnEngine::Object> dest)
    {
        // A plain copy is enough, because the test that uses this class looks at how the filter is
        // registered and does not render.
        ImageFilters::Blit(Native(source), Native(dest));
    }
};

OXBIND_DEFINE_CLASS(ImageFilterScripts, InvertImage)
void InvertImage::Bind(Oxbind::ClassBuilder<InvertImage>& c)
{
    // Bound as private, and the tests below show that the method is still found and run as an
    // image filter.
    c.Method("OnRenderImage", &InvertImage::OnRenderImage, Oxbind::Access::Private);
}
OXBIND_DEFINE_CLASS(ImageFilterScripts, OpaqueLDRImage)
void OpaqueLDRImage::Bind(Oxbind::ClassBuilder<OpaqueLDRImage>& c)
{
    // The two attributes become the afterOpaque and transformsToLDR flags of the registered
    // ImageFilter, which the last test reads back. InvertImage has neither and ends up in the
    // other list.
    c.Method("OnRenderImage", &OpaqueLDRImage::OnRenderImage, Oxbind::Access::Private)
        .Attribute<QuarnEngine::ImageEffectOpaque>()
        .Attribute<QuarnEngine::ImageEffectTransformsToLDR>();
}

namespace
{
void BindAssembly(Oxbind::AssemblyBuilder& a)
{
    a.Class<InvertImage>().Class<OpaqueLDRImage>();
}
} // namespace
} // namespace ImageFilterScripts

namespace
{
using QuarnTest::RGBA8;

// The script run time with the filter scripts' assembly, and a script manager over it.
void StartImageFilterScripts()
{
    StartTestScripting();
    // The assembly registration outlives a single test, and several tests in one process come
    // through here, so the static flag limits it to the first call.
    static bool registered = false;
    if (!registered)
        oxbind_register_assembly("Assembly-CSharp.dll", &ImageFilterScripts::BindAssembly);
    registered = true;
    MonoManager* manager =
        static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
    // Both names go in before AwakeFromLoad, so that the manager already has its full list of
    // assemblies when it wakes.
    manager->GetAssemblyNames().push_back("QuarnEngine.dll");
    manager->GetAssemblyNames().push_back("Assembly-CSharp.dll");
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// One quad mesh drawn as it is, without a game object.
class QuadRenderer : public IntermediateRenderer
{
public:
    explicit QuadRenderer(VBO* vbo) : m_VBO(vbo) {}
    // One quad is six indices over four vertices, drawn as two triangles. The material index is
    // ignored because the mesh has a single part.
    void Render(int, const ChannelAssigns& channels) override { m_VBO->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4); }
    void OnAssetDeleted() override {}
    // What the placement cache holds for an object scaled to nothing.
    void ScaleToNothing() { m_TransformInfo.invScale = std::numeric_limits<float>::infinity(); }

private:
    // Borrowed: the fixture keeps the buffer in m_VBOs and deletes it in TearDown, so the renderer
    // must be out of the scene by then.
    VBO* m_VBO;
};

// A test makes a camera and some quads, fills the window with a known colour, calls Render and
// reads pixels back. With the default camera and the 32 x 32 window one world unit is 16 pixels
// and the origin lies at pixel 16, so world x = -0.5 is pixel 16 - 8 = 8. The expected pixel
// positions in most tests follow from this.
class CameraRenderGLES : public MaterialGLESFixture
{
protected:
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes;
        // The ids listed here and the registration calls below name the same six classes; a class
        // added to one list belongs in the other too.
        classes.catalogueIDs = ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader,
                                                   ClassID_Material, ClassID_ScriptMapper, ClassID_Skybox}).classIDs;
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
            RegisterClass_Shader();
            RegisterClass_Material();
            RegisterClass_ScriptMapper();
            RegisterClass_Skybox();
        };
        return classes;
    }
    void SetUp() override
    {
        MaterialGLESFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code would go on without a working device.
        if (HasFatalFailure())
            return;
        // A camera without a target texture takes its rectangle and aspect from this window
        // rectangle.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    }
    void TearDown() override
    {
        // gtest calls TearDown even after SetUp has failed, and in that case there may be no
        // device or scene to clean up.
        if (m_Started)
        {
            // The order matters: the renderers hold raw pointers to the vertex buffers, so they
            // leave the scene before the buffers are deleted, and both happen before the base
            // class takes the device down.
            Quarn::GetScene().GetIntermediateRenderers().Clear(0);
            for (VBO* vbo : m_VBOs)
                Device().DeleteVBO(vbo);
            // Undoes the linear colour space that one of the tests installs, which would otherwise
            // change the colours in the tests after it.
            SetValidatedColorSpaceSource(nullptr);
        }
        MaterialGLESFixture::TearDown();
    }

    // An orthographic camera at the origin looking along +z, seeing y from -1 to 1.
    Camera& NewCamera(const ColorRGBAf& background)
    {
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetOrthographic(true);
        // This is half the visible height, so the view is 2 units high. The width follows from the
        // aspect: 2 units in a square window, 4 units for a target twice as wide as high.
        camera.SetOrthographicSize(1.0f);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetTargetTexture(nullptr);
        return camera;
    }

    Quarn::Material& NewMaterial(const ColorRGBAf& color, const std::string& passCommands = "", int queue = -1)
    {
        // The pass commands are put into the text of the colour shader, so a test can add blending
        // or depth state without writing a shader of its own.
        Quarn::Material& material = m_Scene.NewMaterial(MaterialGLESScene::ColorShaderText(passCommands));
        material.SetColor(InternName("_Color"), color);
        material.SetCustomRenderQueue(queue);
        return material;
    }

    // A quad from (x0, y0) to (x1, y1) at depth z in world space.
    QuadRenderer& AddQuad(Quarn::Material& material, float x0, float y0, float x1, float y1, float z, int layer = 0)
    {
        VBO* vbo = MakeQuads({{x0, y0, x1, y1, z}});
        // Remembered here because the renderer does not free its buffer.
        m_VBOs.push_back(vbo);
        QuadRenderer* renderer = new QuadRenderer(vbo);
        // The bounds are a centre and half sizes, with no thickness along z. A quad from (-1, -1)
        // to (-0.5, 1) has its centre at (-0.75, 0) and half sizes (0.25, 1). The sort distances
        // checked below are measured to this centre.
        const AABB bounds(Vector3f((x0 + x1) / 2, (y0 + y1) / 2, z), Vector3f((x1 - x0) / 2, (y1 - y0) / 2, 0.0f));
        // The identity matrix fits because the vertices are already given in world space.
        renderer->Initialize(Matrix4x4f::identity, bounds, &material, layer, false, false);
        // The layer is passed twice, to the renderer and to the scene's list, and the two must
        // agree.
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, layer);
        return *renderer;
    }

    static void Render(Camera& camera)
    {
        // Cull fills the results that Render then draws from, so they have to live across both
        // calls. The sorted object lists stay with the camera's render loop, where tests can read
        // them afterwards.
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }

    // The game's "Hidden/BlitCopy" stand-in, registered by name, with a pool of temporary textures.
    void RegisterBlitCopy()
    {
        // The pool has to run before a test asks for a temporary texture. ReleaseBlitCopy undoes
        // these steps, with the pool ended last.
        m_BufferManager.Start();
        m_Mapper =
            static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        m_Mapper->AddShader(m_Scene.NewMaterial("Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"T\", any) = \"\" {} }"
                                                " SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }"
                                                " BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord }"
                                                " SetTexture [_MainTex] { combine texture } } } }")
                                .GetShader(),
                            "Hidden/BlitCopy");
    }
    void ReleaseBlitCopy()
    {
        // Cleared before the mapper is destroyed, so that the context does not keep a pointer to a
        // dead object.
        SetManagerPtrInContext(kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        m_BufferManager.End();
    }

    std::vector<VBO*> m_VBOs;
    // Points to a live object only between RegisterBlitCopy and ReleaseBlitCopy.
    ScriptMapper* m_Mapper = nullptr;
    OwnedRenderBufferManager m_BufferManager;
};

bool Near(const RGBA8& a, const RGBA8& b)
{
    // Allows a difference of one step per channel, because devices may round to 8 bits
    // differently. A blend result of 0.25 is 63.75 of 255, so 63 and 64 both have to pass for an
    // expected 64.
    return QuarnTest::NearlyEqual(a, b, 1);
}

TEST_P(CameraRenderGLES, ClearColourOutsideTheQuadAndMaterialColourInside)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), -0.5f, -0.5f, 0.5f, 0.5f, 5.0f);
    // Filled with black first, so that the blue read outside the quad must come from the camera's
    // own clear.
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The quad covers pixels 8 to 23 on both axes.
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{255, 0, 0, 255}));
    // Pixels 8 and 23 are the first and last ones inside, and 7 and 24 their neighbours outside,
    // so an error of one pixel in the matrices or the viewport shows up.
    EXPECT_EQ(ReadPixel(8, 8), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(23, 23), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(7, 16), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ReadPixel(0, 0), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(CameraRenderGLES, AQuadOnALayerTheCameraDoesNotSeeDrawsNothing)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    // One bit per layer: every layer is visible except 5. The red quad on layer 5 would fill the
    // whole view, so the blue at (24, 16) shows that it was culled, and the green quad shows that
    // layer 4 still draws.
    camera.SetCullingMask(~(1u << 5));
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), -1, -1, 1, 1, 5.0f, 5);
    AddQuad(NewMaterial(ColorRGBAf(0, 1, 0, 1)), -1, -1, 0, 1, 6.0f, 4);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 0, 255, 255}));
}

TEST_P(CameraRenderGLES, TheViewportConfinesClearAndDrawing)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    // The right half of the window, pixels 16 to 31.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // Aspect 0.5: the camera sees x from -0.5 to 0.5; the quad fills its left half.
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), -2, -2, 0, 2, 5.0f);
    // Green is used by neither the camera nor the quad, so finding it to the left of the viewport
    // means that both the clear and the drawing stayed inside.
    ClearTo(0, 1, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{0, 255, 0, 255})) << "left of the viewport: untouched";
    EXPECT_EQ(ReadPixel(15, 16), (RGBA8{0, 255, 0, 255}));
    // The viewport is 16 pixels wide for one world unit, so x from -0.5 to 0 covers pixels 16 to
    // 23, and the clear colour starts at 24.
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(23, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ReadPixel(31, 0), (RGBA8{0, 0, 255, 255}));
}

// The bound framebuffer's pixel.
RGBA8 BoundPixel(int x, int y)
{
    RGBA8 pixel;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads from whatever framebuffer is bound, so the caller has to bind the surface first. The
    // four bytes are written straight into the struct, which relies on RGBA8 being four packed
    // bytes in this order.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

TEST_P(CameraRenderGLES, ColourSurfacesOfItsOwnSizeTheTargetRectangleAndAspect)
{
    m_BufferManager.Start();
    // 16 x 8, smaller than the 32 x 32 window: the camera's target rectangle is the surface's.
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(16, 8, kDepthFormat16, kRTFormatARGB32);
    ASSERT_NE(target, nullptr);
    // Binding it once makes its surfaces.
    ASSERT_TRUE(RenderTexture::SetActive(target));
    // Goes back to the window, so that the camera's render has to bind the surfaces by itself.
    RenderTexture::SetActive(nullptr);
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    const RenderSurfaceHandle color = target->GetColorSurfaceHandle();
    ASSERT_TRUE(camera.SetTargetTextureBuffers(nullptr, 1, &color, target->GetDepthSurfaceHandle(), nullptr));
    EXPECT_EQ(camera.GetCameraRect(false), Rectf(0, 0, 16, 8));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    // Asks for more than fits: half of 16 x 8 puts the corner at (8, 4), and the full 16 x 8 size
    // from there is cut to the remaining 8 x 4.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(camera.GetCameraRect(true), Rectf(8, 4, 8, 4)) << "clamped to the surface";
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));

    // Aspect 2: the camera sees x from -2 to 2; the quad fills the right half.
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), 0, -1, 2, 1, 5.0f);
    Render(camera);
    // The camera leaves its surfaces bound; binding them again changes nothing.
    RenderTexture::SetActive(target);
    // Four units across 16 pixels make 4 pixels per unit, so the quad's left edge at x = 0 falls
    // on pixel 8: 7 is still clear colour and 8 is red.
    EXPECT_EQ(BoundPixel(0, 0), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(BoundPixel(7, 4), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(BoundPixel(8, 4), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(BoundPixel(15, 7), (RGBA8{255, 0, 0, 255}));
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);

    // The back buffer again: the window's rectangle.
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ(camera.GetCameraRect(false), Rectf(0, 0, kSize, kSize));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    // Returned only after the camera has been pointed back at the window, so that it no longer
    // refers to these surfaces. The pool is ended after that.
    GetRenderBufferManager().ReleaseTempBuffer(target);
    m_BufferManager.End();
}

TEST_P(CameraRenderGLES, TransparentQuadsBlendBackToFront)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 0, 1));
    // Queue 3000 puts both quads among the transparent objects, which are drawn from far to near;
    // the test of the queues below shows where the split lies.
    const std::string blend = "Blend SrcAlpha OneMinusSrcAlpha";
    // Added near first: the sort, not the order of adding, must draw the far one first.
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 0.5f), blend, 3000), -1, -1, 1, 1, 2.0f);
    AddQuad(NewMaterial(ColorRGBAf(0, 1, 0, 0.5f), blend, 3000), -1, -1, 1, 1, 8.0f);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // Green over black, then red over that: red 0.5, green 0.25 (alpha blends too: 0.75, then 0.625).
    // Front to back would give red 0.25, green 0.5.
    EXPECT_PRED2(Near, ReadPixel(16, 16), (RGBA8{128, 64, 0, 159}));
}

TEST_P(CameraRenderGLES, TheClearColourIsConvertedInLinearSpace)
{
    SetValidatedColorSpaceSource([] { return int(kLinearColorSpace); });
    Camera& camera = NewCamera(ColorRGBAf(0.5f, 0.25f, 1, 1));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The clear colour goes through the sRGB curve: 0.5 becomes about 0.214, which is 55 of 255,
    // and 0.25 becomes about 0.051, which is 13. The value 1 stays 1.
    EXPECT_PRED2(Near, ReadPixel(16, 16), (RGBA8{55, 13, 255, 255}));
}

TEST_P(CameraRenderGLES, SortModesChooseViewDepthOrDistanceWhateverTheProjection)
{
    // Centre (-0.75, 0, 5) seen from the origin along +Z: view depth -5, squared distance 25.5625.
    const float kViewDepth = -5.0f, kDistance = -(0.75f * 0.75f + 25.0f);
    // Mode 0 follows the projection: view depth for orthographic and distance for perspective
    // cameras. Mode 1 uses the distance and mode 2 the view depth with either projection. Both
    // values are negative, so a farther object has the smaller one.
    struct
    {
        bool orthographic;
        int sortMode;
        float expected;
    } cases[] = {{true, 0, kViewDepth},  {true, 1, kDistance},  {true, 2, kViewDepth},
                 {false, 0, kDistance}, {false, 1, kDistance}, {false, 2, kViewDepth}};
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), -1, -1, -0.5f, 1, 5.0f);
    for (const auto& c : cases)
    {
        camera.SetOrthographic(c.orthographic);
        camera.SetSortMode(c.sortMode);
        Render(camera);
        const RenderLoop& loop = camera.GetRenderLoop();
        // The same camera renders six times, and the count stays at one because the lists are
        // rebuilt for each render. The assertion also guards the indexing below.
        ASSERT_EQ(loop.m_Objects[0].size(), 1u);
        EXPECT_NEAR(loop.m_Objects[0][0].distance, c.expected, 1e-4f)
            << (c.orthographic ? "orthographic" : "perspective") << ", sort mode " << c.sortMode;
        // The positive depth along the view is stored separately and does not change with the sort
        // mode.
        EXPECT_NEAR(loop.m_Objects[0][0].distanceAlongView, 5.0f, 1e-4f);
    }
}

TEST_P(CameraRenderGLES, QueuesSplitAt2500AndUndrawableObjectsDrawNothing)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    // Four strips of 8 pixels each, from left to right, so pixels 4, 12, 20 and 28 lie inside one
    // strip each. Queue 2500 is the last one in the opaque list, and 2501 the first in the
    // transparent one.
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1), "", 2500), -1, -1, -0.5f, 1, 5.0f);
    AddQuad(NewMaterial(ColorRGBAf(0, 1, 0, 1), "", 2501), -0.5f, -1, 0, 1, 5.0f);
    // The infinite inverse scale is set after the quad has joined the scene but before the render
    // collects it, and that is when it counts.
    AddQuad(NewMaterial(ColorRGBAf(1, 1, 1, 1)), 0, -1, 0.5f, 1, 5.0f).ScaleToNothing();
    // A shader whose only pass casts shadows: no sub-shader for forward or vertex-lit drawing.
    std::string casterOnly = MaterialGLESScene::ColorShaderText("");
    // Replaces the 6 characters of "Pass {" by the same text with a tag added. If the shader text
    // no longer contained them, find would return npos and replace would throw.
    casterOnly.replace(casterOnly.find("Pass {"), 6, "Pass { Tags { \"LightMode\" = \"ShadowCaster\" }");
    Quarn::Material& caster = m_Scene.NewMaterial(casterOnly);
    caster.SetColor(InternName("_Color"), ColorRGBAf(1, 1, 0, 1));
    AddQuad(caster, 0.5f, -1, 1, 1, 5.0f);
    ClearTo(0, 0, 0, 1);
    Render(camera);

    const RenderLoop& loop = camera.GetRenderLoop();
    // The caster-only object is still collected, though it has no sub-shader to draw with. The
    // counts and the pixels are checked separately because being in a list does not mean being
    // drawn.
    ASSERT_EQ(loop.m_Objects[0].size(), 2u) << "queue 2500 and the caster-only object are opaque";
    EXPECT_EQ(loop.m_Objects[0][0].queueIndex, 2500);
    ASSERT_EQ(loop.m_Objects[1].size(), 1u) << "the zero-scaled object is not collected";
    EXPECT_EQ(loop.m_Objects[1][0].queueIndex, 2501);
    EXPECT_EQ(ReadPixel(4, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(12, 16), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(20, 16), (RGBA8{0, 0, 255, 255})) << "zero scale: not drawn";
    EXPECT_EQ(ReadPixel(28, 16), (RGBA8{0, 0, 255, 255})) << "no usable sub-shader: not drawn";
}

TEST_P(CameraRenderGLES, AReplacementShaderDrawsOnlyObjectsWithAMatchingTag)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    std::string opaqueText = MaterialGLESScene::ColorShaderText("");
    // The search text is 11 characters long, which is the count to replace, so the tag lands
    // directly behind the opening brace.
    opaqueText.replace(opaqueText.find("SubShader {"), 11, "SubShader { Tags { \"RenderType\" = \"Opaque\" }");
    Quarn::Material& tagged = m_Scene.NewMaterial(opaqueText);
    tagged.SetColor(InternName("_Color"), ColorRGBAf(1, 0, 0, 1));
    AddQuad(tagged, -1, -1, 0, 1, 5.0f);
    // Red like the tagged quad but without the tag. Neither material is green, so green in the
    // result can come only from the replacement shader.
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), 0, -1, 1, 1, 5.0f);
    // The replacement paints green whatever the material says.
    Quarn::Material& replacement = m_Scene.NewMaterial(
        "Shader \"Test/Replace\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }"
        " Pass { Cull Off ZTest Always Color (0, 1, 0, 1) } } }");
    // The second argument names the tag to compare: an object is drawn if its own shader has the
    // same value for that tag as a sub-shader of the replacement, here "Opaque".
    camera.SetReplacementShader(replacement.GetShader(), "RenderType");
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 0, 255, 255})) << "untagged: not drawn";
}

// A GLSL shader for both versions in one sub-shader with the given tags and pass commands.
std::string GlslShader(const char* name, const char* tags, const char* pass, const std::string& glsl)
{
    // The same GLSL text serves both versions, so it must compile on either device. It is placed
    // between double quotes and must not contain any itself.
    return std::string("Shader \"") + name + "\" { SubShader { Tags { " + tags + " } Pass { " + pass +
           " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + glsl + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" +
           glsl + "\" } } } } }";
}

std::string ConstantColorProgram(const char* color)
{
    // The text is placed inside vec4(...), so it may be a single number, which sets all four
    // channels, or a list of four. The VERTEX and FRAGMENT blocks let one source hold both stages.
    return std::string("#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(") +
           color + "); }\n#endif\n";
}

// Paints what the camera's depth textures hold at each pixel: red the depth, green and blue the
// first two channels of the depth-normals texture.
const char kDepthReaderProgram[] =
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\nvarying vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = gl_Position.xy / gl_Position.w * 0.5 + 0.5; }\n"
    "#endif\n#ifdef FRAGMENT\nuniform sampler2D _CameraDepthTexture;\nuniform sampler2D _CameraDepthNormalsTexture;\n"
    "varying vec2 uv;\nvoid main() { gl_FragColor = vec4(texture2D(_CameraDepthTexture, uv).r,"
    " texture2D(_CameraDepthNormalsTexture, uv).rg, 1.0); }\n#endif\n";

TEST_P(CameraRenderGLES, DepthTexturesHoldTheSceneForObjectsDrawnAfterThemAndGoBackToThePool)
{
    // Both the depth format and native depth textures are needed, so a device without them skips
    // the test and does not fail it.
    if (!gGraphicsCaps.hasRenderToTexture || !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] ||
        !gGraphicsCaps.hasNativeDepthTexture)
        GTEST_SKIP() << "the device has no depth render textures";
    OwnedRenderBufferManager manager;
    manager.Start();
    RenderBufferManager& buffers = GetRenderBufferManager();
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
    SetManagerPtrInContext(kScriptMapper, mapper);
    // Stand-ins for the game's two shaders: depth written, and a constant colour for depth-normals.
    mapper->AddShader(m_Scene.NewMaterial(GlslShader("Hidden/Camera-DepthTexture", "\"RenderType\"=\"Opaque\"",
                                                     "Cull Off", ConstantColorProgram("0.0")))
                          .GetShader(),
                      "Hidden/Camera-DepthTexture");
    mapper->AddShader(m_Scene.NewMaterial(GlslShader("Hidden/Camera-DepthNormalTexture", "\"RenderType\"=\"Opaque\"",
                                                     "Cull Off", ConstantColorProgram("0.25, 0.75, 0.0, 1.0")))
                          .GetShader(),
                      "Hidden/Camera-DepthNormalTexture");

    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    // Chosen for round numbers: with near 1 and far 11 the quad at z = 6 has the depth (6 - 1) /
    // (11 - 1) = 0.5.
    camera.SetNear(1.0f);
    camera.SetFar(11.0f);
    // An opaque-tagged quad on the left half, half-way between near and far.
    std::string opaqueText = MaterialGLESScene::ColorShaderText("");
    opaqueText.replace(opaqueText.find("SubShader {"), 11, "SubShader { Tags { \"RenderType\" = \"Opaque\" }");
    AddQuad(m_Scene.NewMaterial(opaqueText), -1, -1, 0, 1, 6.0f);
    // Drawn later over everything, untagged: it reads the textures but is not in them.
    Quarn::Material& reader =
        m_Scene.NewMaterial(GlslShader("Test/DepthReader", "", "Cull Off ZTest Always ZWrite Off", kDepthReaderProgram));
    // Above 2500, so it is drawn after the opaque objects, when the depth textures are already
    // filled. Its shader has no RenderType tag, which keeps it out of the replacement passes that
    // fill them.
    reader.SetCustomRenderQueue(3000);
    AddQuad(reader, -1, -1, 1, 1, 2.0f);

    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The reader samples textures that do not exist in this first render, so only the pool's count
    // is checked here and not the pixels.
    EXPECT_EQ(buffers.GetCreatedCount(), 0) << "depth texture mode off: no texture";

    camera.SetDepthTextureMode(kDepthTexDepthBit | kDepthTexDepthNormalsBit);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // Orthographic: depth 0.5 at z 6; the right half keeps the clear values (depth 1; 0.5, 0.5).
    EXPECT_PRED2(Near, ReadPixel(8, 16), (RGBA8{128, 64, 191, 255}));
    // The clear values at the right give red 1 * 255 = 255 and 0.5 * 255 = 127.5 for green and
    // blue, which passes as 127 or 128.
    EXPECT_PRED2(Near, ReadPixel(24, 16), (RGBA8{255, 128, 128, 255}));
    // One texture for each of the two mode bits.
    EXPECT_EQ(buffers.GetCreatedCount(), 2);
    EXPECT_EQ(buffers.GetTakenCount(), 0u) << "both went back to the pool at the end of the render";
    // The camera must drop its pointers when the textures go back, because the pool may hand them
    // to someone else.
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr);

    Render(camera);
    EXPECT_EQ(buffers.GetCreatedCount(), 2) << "the next frame takes the same two again";
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);

    // Cleared before the mapper is destroyed, as in ReleaseBlitCopy, which this test does not use
    // because it adds other shaders.
    SetManagerPtrInContext(kScriptMapper, nullptr);
    DestroySingleObject(mapper);
    manager.End();
}

// Six passes, one colour each: pass k paints face k.
const ColorRGBAf kFaceColors[6] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1), ColorRGBAf(1, 0, 1, 1)};

// Builds a shader with one constant-colour pass for each k. There are six colours, so passes must
// not be more than 6.
std::string SkyShader(int passes)
{
    std::string text = "Shader \"Test/Sky\" { SubShader {";
    for (int k = 0; k < passes; ++k)
    {
        const ColorRGBAf& c = kFaceColors[k];
        text += " Pass { ZWrite Off Cull Off Color (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
                std::to_string(c.b) + ", 1) }";
    }
    return text + " } }";
}

RGBA8 ToRGBA8(const ColorRGBAf& c)
{
    // The conversion cuts off and does not round. That is exact for the face colours, whose
    // channels are 0 or 1, but 0.5 would give 127.
    return RGBA8{uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), uint8_t(c.a * 255)};
}

TEST_P(CameraRenderGLES, ASixSidedSkyDrawsFaceKWithPassKBehindTheScene)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    camera.SetClearFlags(kCameraClearSkybox);
    Skybox& sky = AddComponentOfClass<Skybox>(camera.GetGameObject(), ClassID_Skybox);
    // The number of passes decides how the sky is drawn: six passes give each face its own, while
    // the single pass of the next test is used for every face.
    sky.SetMaterial(&m_Scene.NewMaterial(SkyShader(6)));
    // A quad in front of the left half: the sky lands behind it.
    AddQuad(NewMaterial(ColorRGBAf(1, 1, 1, 1), "ZWrite On ZTest LEqual"), -10, -10, 0, 10, 5.0f);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(24, 16), ToRGBA8(kFaceColors[0])) << "looking along +z: face 0";
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{255, 255, 255, 255}));

    // Takes the white quad out, so that nothing stands in front of the sky while the camera turns.
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
    // A quarter turn in radians.
    const float h = 3.14159265f / 2.0f;
    // Each row holds the camera's rotation, the direction it should then look in and the face
    // expected there: -z is face 1, +x 2, -x 3, +y 4 and -y 5.
    const struct
    {
        Vector3f euler;
        Vector3f forward;
        int face;
    } views[] = {{Vector3f(0, 2 * h, 0), Vector3f(0, 0, -1), 1}, {Vector3f(0, h, 0), Vector3f(1, 0, 0), 2},
                 {Vector3f(0, -h, 0), Vector3f(-1, 0, 0), 3},    {Vector3f(-h, 0, 0), Vector3f(0, 1, 0), 4},
                 {Vector3f(h, 0, 0), Vector3f(0, -1, 0), 5}};
    Transform& transform = camera.GetGameObject().GetComponentTransform();
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.face);
        transform.SetRotation(EulerToQuaternion(view.euler));
        const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
        // Checks the rotation before the colour, so that a wrong turn is not mistaken for a wrong
        // face.
        ASSERT_LT(Magnitude(forward - view.forward), 1e-4f);
        ClearTo(0, 0, 0, 1);
        Render(camera);
        EXPECT_EQ(ReadPixel(16, 16), ToRGBA8(kFaceColors[view.face]));
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(CameraRenderGLES, ACubeMapSkyDrawsEveryFaceWithItsPassAndOnlyForTheSkyboxClear)
{
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    camera.SetClearFlags(kCameraClearSkybox);
    Skybox& sky = AddComponentOfClass<Skybox>(camera.GetGameObject(), ClassID_Skybox);
    sky.SetMaterial(&m_Scene.NewMaterial(SkyShader(1)));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(16, 16), ToRGBA8(kFaceColors[0]));
    // A corner as well as the centre, because the sky has to fill the whole view.
    EXPECT_EQ(ReadPixel(0, 31), ToRGBA8(kFaceColors[0]));

    // The sky component stays on the camera with its material, so the clear flags alone decide
    // whether it is drawn.
    camera.SetClearFlags(kCameraClearSolidColor);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{0, 0, 0, 255})) << "solid colour clear: no sky";

    camera.SetClearFlags(kCameraClearSkybox);
    sky.SetEnabled(false);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{0, 0, 0, 255})) << "disabled component, no scene sky: nothing";
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(CameraRenderGLES, BlitCopiesATextureIntoTheTarget)
{
    RegisterBlitCopy();
    // Red below, green above.
    RenderTexture* source = GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(source));
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    Device().Clear(1, red, 1.0f, 0);
    // Limits the second clear to the upper half, rows 16 to 31, so that red remains below.
    Device().SetScissorRect(0, kSize / 2, kSize, kSize / 2);
    Device().Clear(1, green, 1.0f, 0);
    // The scissor has to be off again before the copy, which would otherwise reach just the upper
    // half of the window.
    Device().DisableScissor();
    RenderTexture::SetActive(nullptr);

    // Blue is in neither half of the source, so a copy that draws nothing cannot pass.
    ClearTo(0, 0, 1, 1);
    ImageFilters::Blit(source, nullptr);
    // Red at the bottom and green at the top also show that the copy is not upside down.
    EXPECT_EQ(ReadPixel(16, 4), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(16, 28), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    // Handed back before ReleaseBlitCopy ends the pool it came from.
    GetRenderBufferManager().ReleaseTempBuffer(source);
    ReleaseBlitCopy();
}

// Adds green to what it reads.
Quarn::Material* gTint = nullptr;
// Filter callbacks are plain functions and carry no data of their own, so the material comes from
// the global gTint, which the test has to set before it renders.
void TintFilter(Quarn::Component*, RenderTexture* source, RenderTexture* dest)
{
    ImageFilters::Blit(source, dest, gTint, -1, true);
}
void CopyFilter(Quarn::Component*, RenderTexture* source, RenderTexture* dest)
{
    ImageFilters::Blit(source, dest);
}

TEST_P(CameraRenderGLES, ImageFiltersRunOnTheCameraImageOnTheWayToTheScreen)
{
    RegisterBlitCopy();
    // Adds full green and leaves the other channels alone, so the red half turns yellow and the
    // blue half cyan.
    const std::string tint = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                             "uniform mat4 glstate_matrix_mvp;\nvarying vec2 uv;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
                             "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying highp vec2 uv;\n"
                             "void main() { gl_FragColor = texture2D(_MainTex, uv) + vec4(0.0, 1.0, 0.0, 0.0); }\n#endif\n";
    gTint = &m_Scene.NewMaterial("Shader \"Test/Tint\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader {"
                                 " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
                                 tint + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + tint + "\" } } } } }");
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), -1, -1, 0, 1, 5.0f);
    ImageFilter first, second;
    first.callback = &TintFilter;
    second.callback = &CopyFilter;
    // The order of adding is the order of running: the tint writes to an intermediate texture and
    // the copy brings that to the screen. If the second filter read the camera's original image,
    // the green would be missing.
    camera.AddImageFilter(first);
    camera.AddImageFilter(second);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{255, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 255, 255, 255}));
    // The intermediate textures must be back in the pool when the render ends.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    camera.RemoveImageFilter(first);
    camera.RemoveImageFilter(second);
    ReleaseBlitCopy();
}

// A sprite queued for one camera's frame: its texels times the tint where the sprite lies, nothing
// after that render; one queued for every camera draws nothing once its sprite is destroyed.
TEST_P(CameraRenderGLES, ASpriteQueuedForTheFrameShowsItsTexelsTinted)
{
    // Multiplies the texture by the vertex colour, which is how the tint given for the sprite
    // reaches the pixels.
    const std::string program =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\n"
        "uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 color;\nvarying vec2 uv;\n"
        "void main() { color = _glesColor; uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec4 color;\nvarying highp vec2 uv;\n"
        "void main() { gl_FragColor = texture2D(_MainTex, uv) * color; }\n#endif\n";
    Quarn::Material& material = m_Scene.NewMaterial(
        "Shader \"Test/Sprite\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader {"
        " Pass { Cull Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + program +
        "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + program + "\" } } } } }");
    const RGBA8 texels[4] = {{200, 100, 40, 255}, {60, 220, 120, 255}, {20, 40, 240, 255}, {250, 250, 250, 255}};
    Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
    // Two by two texels of four bytes are the 16 bytes of the array. The first row is the lower
    // one: texel 0 is expected at the lower left below.
    std::memcpy(texture.GetRawImageData(), texels, sizeof(texels));
    // Nearest filtering gives every pixel the exact colour of one texel. Linear filtering would
    // mix neighbours and break the exact comparisons.
    texture.GetSettings().m_FilterMode = kTexFilterNearest;
    // The texels were written to the texture's memory on the CPU side, and Apply passes them on to
    // the device.
    texture.Apply(false, false);
    // Two texels per unit about the centre: the sprite spans one unit, 16 pixels of this camera.
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    sprite.Initialize(&texture, Rectf(0, 0, 2, 2), Vector2f(0.5F, 0.5F), 2, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite.AwakeFromLoad(kDefaultAwakeFromLoad);

    Camera& camera = NewCamera(ColorRGBAf(0, 0, 0, 1));
    Matrix4x4f right;
    // Moves the sprite's centre to pixel 16 + 8 = 24, so it covers x from 16 to 31 and y from 8 to
    // 23. Each texel is 8 pixels wide, and (20, 12) lies in the middle of texel 0.
    right.SetTranslate(Vector3f(0.5f, 0.0f, 5.0f));
    AddSpriteIntermediateRenderer(right, &sprite, &material, 0, ColorRGBAf(1, 0, 1, 1), &camera);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The tint (1, 0, 1) keeps red and blue and removes green, so texel 0 turns from (200, 100,
    // 40) into (200, 0, 40).
    auto tinted = [&](int texel) { return RGBA8{texels[texel].r, 0, texels[texel].b, 255}; };
    EXPECT_EQ(ReadPixel(20, 12), tinted(0));
    EXPECT_EQ(ReadPixel(28, 12), tinted(1));
    EXPECT_EQ(ReadPixel(20, 20), tinted(2));
    EXPECT_EQ(ReadPixel(28, 20), tinted(3));
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(camera.GetIntermediateRenderers().GetRendererCount(), 0u) << "the camera's list ends with its render";

    AddSpriteIntermediateRenderer(right, &sprite, &material, 0, ColorRGBAf(1, 1, 1, 1), nullptr);
    // Destroyed between queueing and rendering, so the queued renderer still exists but must not
    // draw from a sprite that is gone.
    DestroySingleObject(&sprite);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(20, 12), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// A script component with OnRenderImage on the camera's game object filters the camera's image;
// removing the component removes the filter.
TEST_P(CameraRenderGLES, AScriptWithOnRenderImageFiltersTheImageUntilTheComponentIsRemoved)
{
    RegisterBlitCopy();
    StartImageFilterScripts();
    // The counter is a global and keeps its value from the run on the other GLES version.
    ImageFilterScripts::gCalls = 0;
    const std::string invert = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                               "uniform mat4 glstate_matrix_mvp;\nvarying vec2 uv;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
                               "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying highp vec2 uv;\n"
                               "void main() { gl_FragColor = vec4(1.0 - texture2D(_MainTex, uv).rgb, 1.0); }\n#endif\n";
    ImageFilterScripts::gInvert = &m_Scene.NewMaterial(
        "Shader \"Test/Invert\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader {"
        " Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
        invert + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + invert + "\" } } } } }");
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    AddQuad(NewMaterial(ColorRGBAf(1, 0, 0, 1)), -1, -1, 0, 1, 5.0f);
    CreateScriptAsset(ImageFilterScripts::InvertImage::StaticClass());
    MonoBehaviour& script = *static_cast<MonoBehaviour*>(
        AddComponent(camera.GetGameObject(), ClassID_MonoBehaviour, ImageFilterScripts::InvertImage::StaticClass()));
    // A reference to the camera's own lists, so the later checks see filters come and go without
    // asking again.
    ImageFilters& filters = GetRenderLoopImageFilters(camera.GetRenderLoop());
    // Nothing here calls AddImageFilter: adding the component is enough to register its filter
    // with the camera on the same game object.
    ASSERT_EQ(filters.GetAfterEverythingFilters().size(), 1u);
    EXPECT_EQ(filters.GetAfterEverythingFilters()[0].component, &script);
    EXPECT_FALSE(filters.HasAfterOpaqueFilters());

    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{0, 255, 255, 255})) << "red inverted";
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{255, 255, 0, 255})) << "blue inverted";
    EXPECT_EQ(ImageFilterScripts::gCalls, 1);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);

    // Disabled, then enabled again: the filter leaves and comes back.
    script.SetEnabled(false);
    EXPECT_TRUE(filters.IsEmpty());
    script.SetEnabled(true);
    EXPECT_EQ(filters.GetAfterEverythingFilters().size(), 1u);

    // Destroying the component must take its filter out as well, because the filter holds a
    // pointer to it.
    DestroyObjectHighLevel(&script);
    EXPECT_TRUE(filters.IsEmpty());
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The original colours are back and the call count below is still 1, so this second render did
    // not run the script.
    EXPECT_EQ(ReadPixel(8, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 16), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ImageFilterScripts::gCalls, 1);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    ReleaseBlitCopy();
}

// The method's attributes choose the list and the switch to LDR; without a camera on the game
// object, or with a camera only on another one, nothing registers.
TEST_P(CameraRenderGLES, AScriptFiltersAttributesChooseItsListAndOnlyItsOwnCameraTakesIt)
{
    // The copy shader and the texture pool are not set up, because this test checks the
    // registration and renders nothing.
    StartImageFilterScripts();
    using namespace ImageFilterScripts;
    for (ScriptingClass* klass : {InvertImage::StaticClass(), OpaqueLDRImage::StaticClass()})
        CreateScriptAsset(klass);
    Camera& camera = NewCamera(ColorRGBAf(0, 0, 1, 1));
    Quarn::GameObject& cameraObject = camera.GetGameObject();
    MonoBehaviour& plain =
        *static_cast<MonoBehaviour*>(AddComponent(cameraObject, ClassID_MonoBehaviour, InvertImage::StaticClass()));
    MonoBehaviour& opaque =
        *static_cast<MonoBehaviour*>(AddComponent(cameraObject, ClassID_MonoBehaviour, OpaqueLDRImage::StaticClass()));
    // The same class as the first script, on an object without a camera. If it registered with the
    // camera of the other object, the first list below would hold two filters and not one.
    AddComponent(NewGameObject("No camera"), ClassID_MonoBehaviour, InvertImage::StaticClass());

    const ImageFilters& filters = GetRenderLoopImageFilters(camera.GetRenderLoop());
    // Both sizes are asserted, since taking element 0 of an empty list would be undefined
    // behaviour.
    ASSERT_EQ(filters.GetAfterEverythingFilters().size(), 1u);
    ASSERT_EQ(filters.GetAfterOpaqueFilters().size(), 1u);
    const ImageFilter& last = filters.GetAfterEverythingFilters()[0];
    const ImageFilter& early = filters.GetAfterOpaqueFilters()[0];
    EXPECT_EQ(last.component, &plain);
    EXPECT_FALSE(last.transformsToLDR);
    EXPECT_EQ(early.component, &opaque);
    EXPECT_TRUE(early.afterOpaque);
    EXPECT_TRUE(early.transformsToLDR);
    // Script filters share one native callback, and the component stored next to it tells which
    // script to run.
    EXPECT_EQ(early.callback, &MonoBehaviour::RenderImageFilter);

    // Deactivating the game object takes both out.
    cameraObject.Deactivate(Quarn::kDeactivateNormal);
    EXPECT_TRUE(filters.IsEmpty());
}

// Runs every test of this fixture once for each GLES version and puts the version into the test's
// name.
INSTANTIATE_TEST_SUITE_P(GLES, CameraRenderGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
