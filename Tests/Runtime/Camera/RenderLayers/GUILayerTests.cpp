// The GUI layer and its elements over the recording device: the hit test's edges, layers and depth
// rules, pending element changes, the camera's pixel rectangle; the texture element's draw box, nine
// slices, coordinate scale and the free drawing function; the text element's placement, font and
// material fallbacks. Tests that draw load the built-in resources the data builder writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/StoredFields.h"
#include "Tools/DataBuilder/BuiltinShaders.h"

using Quarn::GameObject;

namespace
{
// Runs GUI elements inside an engine started for each test and compares the results with numbers
// worked out by hand. The fixture's helpers make a camera with a layer, boxes given in window
// pixels, and textures. A hit test then renders the layer first, because rendering is what brings
// its element list up to date. Drawing tests load the built-in resources before they draw, then
// read raw vertex bytes and indices back from the recording device. The stored-form tests render
// nothing: they build the expected bytes field by field. The graphics caps are global, so a test
// may change them only because TearDown puts them back.
class GUILayerTest : public CameraEngineTest
{
protected:
    EngineBootstrapOptions Options() const override
    {
        // The three GUI classes are registered here directly, and their ids are then filtered out
        // of the base options, so that the list handed on names no class that this function has
        // already registered.
        EngineBootstrapOptions options = CameraEngineTest::Options();
        RegisterClass_GUILayer();
        RegisterClass_GUIText();
        RegisterClass_GUITexture();
        std::vector<int> ids;
        for (int id : options.classIDs)
            if (id != ClassID_GUILayer && id != ClassID_GUIText && id != ClassID_GUITexture)
                ids.push_back(id);
        options.classIDs = ids;
        return options;
    }
    void SetUp() override
    {
        // Saved before the base set-up and restored after the base tear-down, so the whole life of
        // the engine lies between the two and a changed cap cannot reach the next test.
        m_SavedCaps = gGraphicsCaps;
        CameraEngineTest::SetUp();
    }
    void TearDown() override
    {
        // The log capture ends first, so messages logged while the engine shuts down are not
        // collected. The text generator is flushed while the engine is still up.
        m_Log.reset();
        TextMeshGenerator2::Flush();
        // The loaded shaders' parsed forms go with the engine, as at the player's clean-up.
        if (m_LoadedResources)
            CleanupShaders();
        CameraEngineTest::TearDown();
        gGraphicsCaps = m_SavedCaps;
    }

    // The built-in resources the data builder writes (GUI texture shader, built-in font), loaded as
    // the player loads them.
    void LoadBuiltinResources()
    {
        // A fatal assertion leaves only this helper, not the test that called it. If writing fails
        // here, m_LoadedResources stays false and TearDown skips the shader clean-up.
        ASSERT_TRUE(WriteBuiltinResources(m_Folder.Path()));
        // The remap has to be in place before InitializeAllResources, which is what makes the
        // default resources' path lead to the file just written in the temporary folder.
        GetPersistentManager().SetPathRemap("library/quarn default resources",
                                            m_Folder.Path() + "/" + kBuiltinResourcesFileName);
        BuiltinResourceManager::InitializeAllResources();
        m_LoadedResources = true;
        InitializeGUIShaders();
        ASSERT_NE(GetGUITextureMaterial(), nullptr);
    }

    // A camera with a GUI layer; its pixel rectangle is `pixels` of the 800 x 600 window.
    GUILayer& NewLayer(const Rectf& viewport = Rectf(0, 0, 1, 1), unsigned cullingMask = ~0u)
    {
        Camera& camera = NewCamera("Camera");
        camera.SetNormalizedViewportRect(viewport);
        camera.SetCullingMask(cullingMask);
        return AddComponentOfClass<GUILayer>(camera.GetGameObject(), ClassID_GUILayer);
    }

    // A texture element whose box is the inset (position 0, scale 0), at depth z, enabled.
    GUITexture& NewBox(const Rectf& inset, float z = 0.0F, int layer = 0, const char* name = "Box")
    {
        // With position and scale 0 nothing in the box depends on the camera's size, so a test can
        // state its boxes directly in pixels. Only z is left in the position, and it serves as the
        // depth.
        GameObject& gameObject = NewGameObject(name);
        gameObject.SetLayer(layer);
        Transform& transform = gameObject.GetComponentTransform();
        transform.SetLocalPosition(Vector3f(0, 0, z));
        transform.SetLocalScale(Vector3f(0, 0, 1));
        GUITexture& texture = AddComponentOfClass<GUITexture>(gameObject, ClassID_GUITexture);
        texture.SetPixelInset(inset);
        texture.AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }

    // Makes an RGBA32 texture with an image of the given size. Reset gives the new object its
    // default fields before InitTexture sizes the image, and AwakeFromLoad comes last, when the
    // image exists.
    Texture2D& NewTexture(int width, int height, bool mipMaps = false)
    {
        Texture2D& texture = *static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
        texture.Reset();
        texture.InitTexture(width, height, kTexFormatRGBA32, mipMaps ? Texture2D::kMipmapMask : 0, 1);
        texture.AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }

    // The vertices here are raw bytes, so a test casts them to a struct of its own that has to
    // match the drawn vertex layout exactly.
    RecordingDynamicVBO& VBO() { return Device().GetRecordingDynamicVBO(); }

    // As a member it is destroyed after TearDown has run, so it outlives the engine that reads
    // from it.
    TempFolder m_Folder;
    bool m_LoadedResources = false;
    GraphicsCaps m_SavedCaps;
    // Created with the fixture, so it is already capturing when SetUp starts. The pointer lets
    // TearDown end the capture before the fixture itself goes.
    std::unique_ptr<LogCapture> m_Log = std::make_unique<LogCapture>();
};

// ---- Hit test ---------------------------------------------------------------------------------------

TEST_F(GUILayerTest, HitTestTakesLeftAndBottomEdgesAndTheTopmostElement)
{
    GUILayer& layer = NewLayer();
    GUITexture& low = NewBox(Rectf(100, 100, 50, 50), 1.0F, 0, "Low");
    GUITexture& high = NewBox(Rectf(140, 140, 50, 50), 2.0F, 0, "High");
    // At z 9 and covering the whole window, this box would win at each probed point inside the
    // window if layer 2 took part, so the other expectations depend on its being skipped.
    NewBox(Rectf(0, 0, 800, 600), 9.0F, 2, "IgnoreRaycast");
    // Reaches past the window's right and top edges: only the viewport test keeps them out.
    GUITexture& wide = NewBox(Rectf(700, -100, 200, 800), 0.0F, 0, "Wide");
    // Without this render the boxes would still be waiting to join and each probe would return
    // null.
    layer.RenderGUILayer();

    // The point (145, 145) lies in both Low, 100 to 150, and High, 140 to 190, and z 2 beats z 1.
    // At (800, 120) the Wide box still reaches to x 900, but 800 / 800 is 1.0 and the viewport
    // excludes its right edge. The same holds for y 600, where the box goes on to 700.
    const struct
    {
        float x, y;
        GUIElement* expected;
    } cases[] = {
        {100.0F, 100.0F, &low},  // left and bottom edges inside
        {149.9F, 120.0F, &low},  //
        {150.0F, 120.0F, nullptr}, // right edge outside
        {120.0F, 150.0F, nullptr}, // top edge outside
        {145.0F, 145.0F, &high}, // overlap: larger z
        {799.0F, 599.0F, &wide},   //
        {800.0F, 120.0F, nullptr}, // viewport x 1.0
        {750.0F, 600.0F, nullptr}, // viewport y 1.0
        {10.0F, 10.0F, nullptr},   // only the layer-2 element, never hit
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer.HitTest(Vector2f(c.x, c.y)), c.expected) << c.x << ", " << c.y;
}

TEST_F(GUILayerTest, EqualDepthHitsTheLowerInstanceIDAndNewElementsWaitForTheNextRender)
{
    GUILayer& layer = NewLayer();
    GUITexture& first = NewBox(Rectf(0, 0, 100, 100), 1.0F);
    GUITexture& second = NewBox(Rectf(0, 0, 100, 100), 1.0F);
    layer.RenderGUILayer();
    // The lower id is found at run time, so the test does not rely on ids rising in the order of
    // creation.
    GUITexture& lower = first.GetInstanceID() < second.GetInstanceID() ? first : second;
    EXPECT_EQ(layer.HitTest(Vector2f(50, 50)), &lower);

    // With z 5 this box beats both others as soon as it is a member, so the unchanged answer below
    // can only mean that it has not joined yet.
    GUITexture& late = NewBox(Rectf(0, 0, 100, 100), 5.0F);
    EXPECT_EQ(layer.HitTest(Vector2f(50, 50)), &lower) << "added mid-frame: not yet a member";
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(Vector2f(50, 50)), &late);

    // Disabling leaves the element in the layer's list until the next render, so until then a hit
    // test can still return a disabled element.
    late.SetEnabled(false);
    EXPECT_EQ(layer.HitTest(Vector2f(50, 50)), &late) << "removals wait too";
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(Vector2f(50, 50)), &lower);
    // The two left are the boxes at z 1; the disabled one is no longer counted after the render.
    EXPECT_EQ(GUILayer::GetElementCount(), 2);
}

// The point is scaled by the camera's own pixel rectangle, the one the elements' boxes are made from.
TEST_F(GUILayerTest, HitTestOfAPartialCameraUsesItsPixelRectangle)
{
    GUILayer& layer = NewLayer(Rectf(0.5F, 0, 0.5F, 1));
    GameObject& gameObject = NewGameObject("Half");
    gameObject.GetComponentTransform().SetLocalPosition(Vector3f(0.5F, 0.5F, 0));
    gameObject.GetComponentTransform().SetLocalScale(Vector3f(0.5F, 0.5F, 1));
    GUITexture& box = AddComponentOfClass<GUITexture>(gameObject, ClassID_GUITexture);
    box.AwakeFromLoad(kDefaultAwakeFromLoad);
    layer.RenderGUILayer();
    // The rectangle is relative to the camera's own corner: the centre is 0.5 * 400 = 200 and 0.5
    // * 600 = 300, the size 0.5 * 400 = 200 by 0.5 * 600 = 300, so the corner is (100, 150).
    EXPECT_EQ(box.GetScreenRect(Rectf(400, 0, 400, 600)), Rectf(100, 150, 200, 300));
    // Window x 690 is 290 inside the camera, within 100 to 300. Scaling by the whole window would
    // give 690 / 800 * 400 = 345, a miss, so this point tells the two ways apart.
    EXPECT_EQ(layer.HitTest(Vector2f(400 + 290, 300)), &box);
    // The reverse check: 490 is 90 inside the camera and misses, while whole-window scaling would
    // give 245 and hit.
    EXPECT_EQ(layer.HitTest(Vector2f(400 + 90, 300)), nullptr);
    EXPECT_EQ(layer.HitTest(Vector2f(100, 300)), nullptr) << "left of the camera";
}

TEST_F(GUILayerTest, LayerWithoutCameraDrawsAndHitsNothing)
{
    GameObject& gameObject = NewGameObject("No camera");
    GUILayer& layer = AddComponentOfClass<GUILayer>(gameObject, ClassID_GUILayer);
    // The box covers the probed point, so the null result below comes from the missing camera and
    // not from a lack of elements.
    NewBox(Rectf(0, 0, 100, 100));
    layer.RenderGUILayer();
    EXPECT_EQ(layer.HitTest(Vector2f(50, 50)), nullptr);
}

// ---- Texture element --------------------------------------------------------------------------------

TEST_F(GUILayerTest, DrawBoxComesFromPositionScaleAndInset)
{
    GameObject& gameObject = NewGameObject("Box");
    Transform& transform = gameObject.GetComponentTransform();
    GUITexture& texture = AddComponentOfClass<GUITexture>(gameObject, ClassID_GUITexture);
    // The box is centred on position times camera size, is scale times camera size large, and then
    // has the inset's offset and size added. In the third case x is 0.25 * 320 - 160 / 2 + 1 = 1
    // and y is 0.5 * 480 - 120 / 2 + 2 = 182; the width is 160 + 3 = 163 and the height 120 + 4 =
    // 124.
    const struct
    {
        Vector3f position, scale;
        Rectf inset, expected;
    } cases[] = {
        {Vector3f(0.5F, 0.5F, 0), Vector3f(0, 0, 1), Rectf(-32, -32, 64, 64), Rectf(128, 208, 64, 64)},
        {Vector3f(0.5F, 0.5F, 0), Vector3f(1, 1, 1), Rectf(0, 0, 0, 0), Rectf(0, 0, 320, 480)},
        {Vector3f(0.25F, 0.5F, 0), Vector3f(0.5F, 0.25F, 1), Rectf(1, 2, 3, 4), Rectf(1, 182, 163, 124)},
    };
    for (const auto& c : cases)
    {
        transform.SetLocalPosition(c.position);
        transform.SetLocalScale(c.scale);
        texture.SetPixelInset(c.inset);
        // For a texture element the drawn box and the rectangle used for hits have to agree, so
        // both are held to the same expected value.
        EXPECT_EQ(texture.CalculateDrawBox(Rectf(0, 0, 320, 480)), c.expected);
        EXPECT_EQ(texture.GetScreenRect(Rectf(0, 0, 320, 480)), c.expected);
    }
}

TEST_F(GUILayerTest, ElementDrawsTheFullNineSliceWithRoundedEdges)
{
    LoadBuiltinResources();
    GUITexture& box = NewBox(Rectf(10.5F, -10.5F, 20.0F, 30.0F));
    // The order is left, right, top, bottom. The unequal values make a swapped pair show up in the
    // coordinates checked below.
    box.SetBorders(2, 4, 6, 8);
    box.SetTexture(&NewTexture(16, 32));
    // The 0.5 in green becomes the byte 128 in the vertex colour expected below.
    box.SetColor(ColorRGBAf(1, 0.5F, 0, 1));
    // Emptied so that the counts below can come only from this draw.
    VBO().vertices.clear();
    box.DrawGUITexture(box.CalculateDrawBox(Rectf(0, 0, 320, 480)));

    // Four by four grid points of 24 bytes each: three floats, a packed colour and two floats.
    // Nine cells of two triangles make 54 indices.
    ASSERT_EQ(VBO().vertices.size(), 16u * 24u);
    ASSERT_EQ(VBO().chunkIndices.size(), 54u);
    struct V
    {
        float x, y, z;
        ColorRGBA32 c;
        float u, v;
    };
    // The vertices come row by row, the smallest y first, so the one in row r and column c is at 4
    // * r + c.
    const V* v = reinterpret_cast<const V*>(VBO().vertices.data());
    // Edges 10.5 and -10.5 round up to 11 and -10; then 30.5 -> 31, 19.5 -> 20.
    const float xs[4] = {11, 13, 27, 31}, ys[4] = {-10, -2, 14, 20};
    // Borders are in texels, so they are divided by the 16 x 32 texture: the left border ends at u
    // 2 / 16 and the right one starts at 1 - 4 / 16 = 0.75. The bottom border ends at v 8 / 32 and
    // the top one starts at 1 - 6 / 32.
    const float us[4] = {0, 2.0F / 16, 1 - 4.0F / 16, 1}, vs[4] = {0, 8.0F / 32, 1 - 6.0F / 32, 1};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const V& vertex = v[4 * r + c];
            EXPECT_EQ(vertex.x, xs[c]) << r << c;
            EXPECT_EQ(vertex.y, ys[r]) << r << c;
            EXPECT_FLOAT_EQ(vertex.u, us[c]) << r << c;
            EXPECT_FLOAT_EQ(vertex.v, vs[r]) << r << c;
            EXPECT_EQ(vertex.c, ColorRGBA32(255, 128, 0, 255));
        }
    // A cell with lower-left vertex i uses the triangles (i, i + 4, i + 1) and (i + 1, i + 4, i +
    // 5). The first cell gives 0, 4, 1 and 1, 4, 5; the second gives 1, 5, 2 and 2, 5, 6.
    const std::vector<uint16_t> firstCells(VBO().chunkIndices.begin(), VBO().chunkIndices.begin() + 12);
    EXPECT_THAT(firstCells, ::testing::ElementsAre(0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6));
    // The last cell starts at vertex 10, so its final index is 10 + 5 = 15, the last grid point.
    EXPECT_EQ(VBO().chunkIndices.back(), 15);
}

TEST_F(GUILayerTest, FreeDrawingUsesOneQuadWithoutBordersAndFlipsTheSourceWithThem)
{
    LoadBuiltinResources();
    Texture2D& texture = NewTexture(16, 16);
    struct V
    {
        float x, y, z;
        ColorRGBA32 c;
        float u, v;
    };
    // The source rectangle is x, y, width and height in texture coordinates, so u runs from 0.25
    // to 0.75 and v from 0.5 to 0.75. With all borders 0 the grid shrinks to one quad of four
    // vertices.
    DrawGUITexture(Rectf(0, 0, 10, 20), &texture, Rectf(0.25F, 0.5F, 0.5F, 0.25F), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
    ASSERT_EQ(VBO().vertices.size(), 4u * 24u);
    const V* v = reinterpret_cast<const V*>(VBO().vertices.data());
    // (x0, y1, umin, vmin), (x1, y1, umax, vmin), (x0, y0, umin, vmax), (x1, y0, umax, vmax)
    EXPECT_EQ((std::vector<float>{v[0].x, v[0].y, v[0].u, v[0].v}), (std::vector<float>{0, 20, 0.25F, 0.5F}));
    EXPECT_EQ((std::vector<float>{v[3].x, v[3].y, v[3].u, v[3].v}), (std::vector<float>{10, 0, 0.75F, 0.75F}));
    EXPECT_THAT(VBO().chunkIndices, ::testing::ElementsAre(0, 2, 1, 1, 2, 3));

    // This overload takes no source rectangle and uses the whole texture. The borders are again
    // left, right, top, bottom, so the 4 at the end moves the second row from y 20 to y 16.
    DrawGUITexture(Rectf(0, 0, 10, 20), &texture, 1, 1, 2, 4, ColorRGBA32(1, 2, 3, 4), nullptr);
    // Sixteen vertices and not twenty: nothing was cleared between the two draws, so the recorder
    // holds only the latest one.
    ASSERT_EQ(VBO().vertices.size(), 16u * 24u);
    // The pointer is taken again because the vector may have moved its storage when it grew.
    v = reinterpret_cast<const V*>(VBO().vertices.data());
    // Rows run from the lower screen edge (largest y) with the lowest v.
    EXPECT_EQ(v[0].y, 20.0F);
    EXPECT_EQ(v[4].y, 16.0F);
    EXPECT_FLOAT_EQ(v[4].v, 4.0F / 16);
    EXPECT_EQ(v[12].y, 0.0F);

    // Cleared so that the exact list below holds only what the null texture logs.
    m_Log->Clear();
    DrawGUITexture(Rectf(0, 0, 10, 20), nullptr, ColorRGBA32(1, 2, 3, 4), nullptr);
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre("DrawGUITexture: texture is null"));
}

TEST_F(GUILayerTest, TexturesStoredLargerOnTheDeviceScaleTheirCoordinates)
{
    // Has to be set before the textures are made. At level 0 a 100 x 60 image is expected to fill
    // only 100 / 128 and 60 / 64 of its power-of-two storage, while 64 x 64 fits exactly and keeps
    // a scale of 1.
    gGraphicsCaps.npotTextureLevel = 0;
    LoadBuiltinResources();
    Lumaform::FastPropertyName scaleOffsetName;
    scaleOffsetName.Init("_MainTex_ST");
    const struct
    {
        int width, height;
        float sx, sy;
    } cases[] = {{100, 60, 100.0F / 128, 60.0F / 64}, {64, 64, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        GUITexture& box = NewBox(Rectf(0, 0, 10, 10));
        box.SetTexture(&NewTexture(c.width, c.height));
        ASSERT_NE(box.GetSheet(), nullptr);
        // The scale is already in the sheet once SetTexture returns; no draw is needed.
        const Vector4f& scaleOffset = box.GetSheet()->GetVector(scaleOffsetName);
        EXPECT_FLOAT_EQ(scaleOffset.x, c.sx);
        EXPECT_FLOAT_EQ(scaleOffset.y, c.sy);
    }
}

// ---- Text element ---------------------------------------------------------------------------------

TEST_F(GUILayerTest, PixelCorrectTextAnchorsAtWholePixelsPlusTheOffset)
{
    LoadBuiltinResources();
    GameObject& gameObject = NewGameObject("Text");
    gameObject.GetComponentTransform().SetLocalPosition(Vector3f(0.5F, 0.5F, 0));
    GUIText& text = AddComponentOfClass<GUIText>(gameObject, ClassID_GUIText);
    text.SetText("Hi");
    const Rectf camera(0, 0, 320, 480);
    const Rectf plain = text.GetScreenRect(camera);
    // An empty rectangle would make the position checks that follow meaningless, so the test stops
    // here if the text has no width.
    ASSERT_GT(plain.width, 0.0F);
    EXPECT_EQ(plain.x, 160.0F) << "upper-left anchor at pixel (160, 240)";
    // Screen y grows upward, so the upper edge is y plus height: 0.5 * 480 = 240.
    EXPECT_EQ(plain.y + plain.height, 240.0F);

    text.SetPixelOffset(Vector2f(2.4F, -3.6F));
    // The moved anchor is rounded to whole pixels: 160 + 2.4 gives 162 and 240 - 3.6 = 236.4 gives
    // 236.
    const Rectf offset = text.GetScreenRect(camera);
    EXPECT_EQ(offset.x, 162.0F);
    EXPECT_EQ(offset.y + offset.height, 236.0F);

    // Outside pixel-correct mode the offset does nothing.
    text.SetPixelCorrect(false);
    // Taken while the offset is still (2.4, -3.6); after the offset is set to zero the rectangle
    // has to be identical.
    const Rectf scaled = text.GetScreenRect(camera);
    text.SetPixelOffset(Vector2f(0, 0));
    EXPECT_EQ(text.GetScreenRect(camera), scaled);
    EXPECT_FLOAT_EQ(scaled.x, 160.0F);
}

TEST_F(GUILayerTest, TextFallsBackToTheFontsMaterialThenTheDefaultFonts)
{
    LoadBuiltinResources();
    GUIText& text = AddComponentOfClass<GUIText>(NewGameObject("Text"), ClassID_GUIText);
    Font* builtin = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID_Font, "Arial.ttf"));
    ASSERT_NE(builtin, nullptr);
    Quarn::Material* builtinMaterial = builtin->GetMaterial();
    ASSERT_NE(builtinMaterial, nullptr) << "the built-in font names its material";

    // Neither a font nor a material is set yet, so both come from the built-in font.
    EXPECT_EQ(text.GetFontAndMaterial(), std::make_pair(builtin, builtinMaterial));

    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font.Reset();
    // The font's material and the text's own one below are separate objects, so comparing pointers
    // shows which of them was chosen.
    Quarn::Material& fontMaterial = *Quarn::Material::CreateMaterial(*GetGUITextureMaterial(), 0);
    font.SetMaterial(&fontMaterial);
    text.SetFont(&font);
    EXPECT_EQ(text.GetFontAndMaterial(), std::make_pair(&font, &fontMaterial));

    Quarn::Material& own = *Quarn::Material::CreateMaterial(*GetGUITextureMaterial(), 0);
    text.SetMaterial(&own);
    EXPECT_EQ(text.GetMaterial(), &own);
    // Clearing the text's own material does not leave it without one: the font's material takes
    // over again.
    text.SetMaterial(nullptr);
    EXPECT_EQ(text.GetMaterial(), &fontMaterial);
}

TEST_F(GUILayerTest, TextWithoutALoadableDefaultFontLogsAndDrawsNothing)
{
    // LoadBuiltinResources is not called here on purpose, so that looking up the default font has
    // nothing to find.
    GUILayer& layer = NewLayer();
    GUIText& text = AddComponentOfClass<GUIText>(NewGameObject("Text"), ClassID_GUIText);
    text.AwakeFromLoad(kDefaultAwakeFromLoad);
    text.SetText("Hi");
    layer.RenderGUILayer();
    EXPECT_EQ(text.GetScreenRect(Rectf(0, 0, 320, 480)), Rectf(0, 0, 0, 0));
    // One message for the render and one for the rectangle query: the failure is reported again at
    // each lookup.
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre("Couldn't load default font!", "Couldn't load default font!"));
    EXPECT_TRUE(VBO().vertices.empty());
}

// ---- Stored forms ---------------------------------------------------------------------------------

TEST_F(GUILayerTest, StoredFormsReadBackByteForByte)
{
    GameObject& gameObject = NewGameObject("Stored");
    GUIText& text = AddComponentOfClass<GUIText>(gameObject, ClassID_GUIText);
    text.SetText("Score");
    text.SetAnchor(4);
    text.SetAlignment(1);
    text.SetPixelOffset(Vector2f(1.5F, -2.0F));
    text.SetColor(ColorRGBA32(1, 2, 3, 4));
    text.SetFontSize(20);
    text.SetRichText(false);
    GUITexture& texture = AddComponentOfClass<GUITexture>(gameObject, ClassID_GUITexture);
    texture.SetPixelInset(Rectf(1, 2, 3, 4));
    texture.SetBorders(5, 6, 7, 8);
    GUILayer& layer = AddComponentOfClass<GUILayer>(gameObject, ClassID_GUILayer);

    const int game = gameObject.GetInstanceID();
    StoredBytes textBytes;
    textBytes.Int32(game).Int32(0).Byte(1).Align(); // behaviour
    // After the string come the anchor, the alignment, the pixel offset, the line spacing 1 and
    // the tab size 4; the last two were not set above and keep their defaults.
    textBytes.String("Score").Int16(4).Int16(1).Float(1.5F).Float(-2.0F).Float(1.0F).Float(4.0F);
    // The four zeros are two unset references of two integers each. Then follow font size, style
    // and colour, whose bytes 1, 2, 3, 4 read as 0x04030201 in little-endian order, and the
    // pixel-correct and rich-text flags.
    textBytes.Int32(0).Int32(0).Int32(0).Int32(0).Int32(20).Int32(0).UInt32(0x04030201u).Byte(1).Byte(0);
    StoredBytes textureBytes;
    textureBytes.Int32(game).Int32(0).Byte(1).Align();
    // An unset texture reference, then the colour, which was not set above and so has its default
    // of 0.5 in all four channels. It is stored as floats, unlike the text's packed colour.
    textureBytes.Int32(0).Int32(0).Float(0.5F).Float(0.5F).Float(0.5F).Float(0.5F);
    textureBytes.Float(1).Float(2).Float(3).Float(4).Int32(5).Int32(6).Int32(7).Int32(8);
    StoredBytes layerBytes;
    // The layer has no fields of its own, so its stored form ends after the enabled flag and its
    // padding.
    layerBytes.Int32(game).Int32(0).Byte(1).Align();

    const struct
    {
        Object* object;
        const StoredBytes* expected;
        int version;
    } cases[] = {{&text, &textBytes, 3}, {&texture, &textureBytes, 1}, {&layer, &layerBytes, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object->GetClassName());
        const dynamic_array<uint8_t> written = WrittenBytes(*c.object);
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
                  std::vector<uint8_t>(c.expected->Bytes().begin(), c.expected->Bytes().end()));
        TypeTree tree;
        GenerateTypeTree(*c.object, &tree);
        EXPECT_EQ(tree.m_Version, c.version);
        // The copy gets its values from the written bytes; writing it again and comparing catches
        // a field that is written but not read back into the same place.
        Object& copy = *Object::Produce(c.object->GetClassID(), 0, kMemBaseObject, kObjectCreateLocked);
        ReadObjectFromVector(&copy, written);
        const dynamic_array<uint8_t> again = WrittenBytes(copy);
        EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(written.begin(), written.end()));
        DestroySingleObject(&copy);
    }
    // The byte comparison cannot see a renamed field, so the names and their order are pinned here
    // as well.
    const std::vector<std::pair<std::string, int>> textureFields = {
        {"m_GameObject", 65}, {"m_Enabled", 1},    {"m_Texture", 0},     {"m_Color", 0},
        {"m_PixelInset", 0}, {"m_LeftBorder", 0}, {"m_RightBorder", 0}, {"m_TopBorder", 0}, {"m_BottomBorder", 0}};
    EXPECT_EQ(StoredFields(texture), textureFields);
}
} // namespace

TEST_F(GUILayerTest, NewElementsTakeTheirDefaultsAndResetRestoresItsShare)
{
    GameObject& gameObject = NewGameObject("Defaults");
    GUIText& text = AddComponentOfClass<GUIText>(gameObject, ClassID_GUIText);
    GUITexture& texture = AddComponentOfClass<GUITexture>(gameObject, ClassID_GUITexture);
    const int game = gameObject.GetInstanceID();
    // Writes an object and copies the result into a plain vector, so that it can be compared with
    // the expected bytes in a single check.
    const auto bytesOf = [](Object& object) {
        const dynamic_array<uint8_t> written = WrittenBytes(object);
        return std::vector<uint8_t>(written.begin(), written.end());
    };
    // Builds the complete stored form from the values given, so each comparison covers all the
    // stored fields at once and a change in one that was not meant to move shows up too.
    const auto textBytes = [game](const char* string, int anchor, int alignment, Vector2f offset, float spacing, float tab,
                                  int size, int style, uint32_t color, bool pixelCorrect, bool richText) {
        StoredBytes bytes;
        bytes.Int32(game).Int32(0).Byte(1).Align();
        bytes.String(string).Int16(int16_t(anchor)).Int16(int16_t(alignment)).Float(offset.x).Float(offset.y);
        bytes.Float(spacing).Float(tab).Int32(0).Int32(0).Int32(0).Int32(0).Int32(size).Int32(style).UInt32(color);
        bytes.Byte(pixelCorrect ? 1 : 0).Byte(richText ? 1 : 0);
        return std::vector<uint8_t>(bytes.Bytes().begin(), bytes.Bytes().end());
    };
    // One value fills all four colour channels and one all four borders, which is enough here
    // because Reset gives each group a single value.
    const auto textureBytes = [game](float color, Rectf inset, int border) {
        StoredBytes bytes;
        bytes.Int32(game).Int32(0).Byte(1).Align();
        bytes.Int32(0).Int32(0).Float(color).Float(color).Float(color).Float(color);
        bytes.Float(inset.x).Float(inset.y).Float(inset.width).Float(inset.height);
        bytes.Int32(border).Int32(border).Int32(border).Int32(border);
        return std::vector<uint8_t>(bytes.Bytes().begin(), bytes.Bytes().end());
    };

    // Text: empty, anchor and alignment 0, no offset, spacing 1, tab 4, no size or style override,
    // opaque white, pixel correct, rich text.
    EXPECT_EQ(bytesOf(text), textBytes("", 0, 0, Vector2f(0, 0), 1.0F, 4.0F, 0, 0, 0xFFFFFFFFu, true, true));
    EXPECT_EQ(bytesOf(texture), textureBytes(0.5F, Rectf(0, 0, 0, 0), 0));

    // Each setter gets a value other than the default, so the bytes after Reset show for each
    // field whether it was restored or kept.
    text.SetText("Hi");
    text.SetAnchor(8);
    text.SetAlignment(2);
    text.SetPixelOffset(Vector2f(3, 4));
    text.SetLineSpacing(2.0F);
    text.SetTabSize(8.0F);
    text.SetFontSize(12);
    text.SetFontStyle(1);
    text.SetColor(ColorRGBA32(1, 2, 3, 4));
    text.SetPixelCorrect(false);
    text.SetRichText(false);
    text.Reset();
    // Reset owns the layout fields and the offset; text, size, style, colour and rich text stay.
    EXPECT_EQ(bytesOf(text), textBytes("Hi", 0, 0, Vector2f(0, 0), 1.0F, 4.0F, 12, 1, 0x04030201u, true, false));

    // Unlike the text, the texture element gets everything changed here back from Reset: colour,
    // inset and borders.
    texture.SetColor(ColorRGBAf(1, 1, 1, 1));
    texture.SetPixelInset(Rectf(1, 2, 3, 4));
    texture.SetBorders(5, 5, 5, 5);
    texture.Reset();
    EXPECT_EQ(bytesOf(texture), textureBytes(0.5F, Rectf(0, 0, 0, 0), 0));
}
