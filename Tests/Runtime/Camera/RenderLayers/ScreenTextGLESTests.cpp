// Texts and screen GUI drawn from a data folder the builder writes, loaded by the player and read back
// on the real OpenGL ES 2.0 and 3.0 devices (320 x 480): a text mesh with a DejaVu Sans dynamic font
// through an orthographic camera, and a camera's GUI layer with texture and text elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinFont.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;
using QuarnTest::RGBA8;

namespace
{
// Each test writes its scene into a data folder, lets the player load it, draws one frame and
// checks the pixels read back. The shared helpers produce objects and hand them to the writer; a
// test class supplies WriteScene, which Content calls between the managers and the built-in
// resources. StartPlayer has to succeed before DrawPlayerFrame is called. One camera unit is one
// pixel and the surface size is fixed by the two constants here, so expected positions can be
// worked out by hand and compared with the frame.
constexpr int kWidth = 320;
constexpr int kHeight = 480;
// The camera's background colour in bytes. The tests take a pixel that differs from it as drawn,
// so it has to stay equal to the colour set in AddCamera.
const RGBA8 kClear{0, 0, 255, 255};

// Hands over the game object and then the components it has at this moment, so it must be called
// after the last component is added; a later one would not reach the file.
void AddGameObject(SerializedFileWriter& writer, int file, GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}

// The cast is not checked, so classID has to be the id of T. Reset gives the raw new object its
// default values before the caller changes any.
template<class T> T& Produce(int classID)
{
    T& object = *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    object.Reset();
    return object;
}

// A camera at the origin looking along +z, one world unit a pixel, clearing to blue; with a GUI layer.
Camera& AddCamera(SerializedFileWriter& writer, const DataFolderFiles& files, unsigned cullingMask = ~0u)
{
    GameObject& gameObject = NewGameObject("Camera");
    Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
    camera.SetOrthographic(true);
    // The orthographic size is half the visible height: 240 units above and below the centre show
    // 480 units on 480 pixels.
    camera.SetOrthographicSize(kHeight / 2.0F);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    camera.SetCullingMask(cullingMask);
    AddComponentOfClass(gameObject, ClassID_GUILayer);
    AddGameObject(writer, files.mainData, gameObject);
    return camera;
}

// A dynamic DejaVu Sans font of 32 pixels with its glyph texture and a material on "Font.shader".
Font& AddDejaVuFont(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    // Shader, texture, material and font are written in this order, so each refers only to objects
    // already handed to the writer.
    Shader& shader = Produce<Shader>(ClassID_Shader);
    shader.SetScriptDontDirty(GetBuiltinShaderText("Font.shader"));
    writer.AddObject(files.sharedAssets, shader);

    Texture2D& texture = Produce<Texture2D>(ClassID_Texture2D);
    texture.SetName("Font Texture");
    // The stored image is a single empty alpha texel. No glyphs are in the file, so the player has
    // to make them from the font data while it runs.
    texture.InitTexture(1, 1, kTexFormatAlpha8, 0, 1);
    texture.GetRawImageData()[0] = 0;
    writer.AddObject(files.sharedAssets, texture);

    Quarn::Material& material = Produce<Quarn::Material>(ClassID_Material);
    material.SetName("Font Material");
    material.SetShader(&shader);
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    // The material and the font have to name the same texture, since the glyph images belong to
    // the font and the material is what draws them.
    material.GetWritableSavedProperties().m_TexEnvs[mainTex].m_Texture = PPtr<Texture>(&texture);
    writer.AddObject(files.sharedAssets, material);

    Font& font = Produce<Font>(ClassID_Font);
    font.SetName("DejaVu Sans");
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(32);
    font.SetAscent(30.0F);
    font.SetLineSpacing(37.0F);
    font.GetFontNames().push_back(QuarnStr("DejaVu Sans"));
    // Reads the whole font file. If it cannot be opened the result is empty, and the font is then
    // written without data.
    const std::vector<char> bytes = [] {
        std::vector<char> data;
        FILE* file = std::fopen(kBuiltinFontFile, "rb");
        if (file == nullptr)
            return data;
        char buffer[4096];
        // The read count n and not the buffer size limits each insert, because the last block is
        // usually shorter than 4096 bytes; a count of 0 ends the loop.
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            data.insert(data.end(), buffer, buffer + n);
        std::fclose(file);
        return data;
    }();
    font.GetFontData().assign(bytes.begin(), bytes.end());
    font.SetTexture(&texture);
    font.SetMaterial(&material);
    writer.AddObject(files.sharedAssets, font);
    return font;
}

// A white 4 x 4 texture.
Texture2D& AddWhiteTexture(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    Texture2D& texture = Produce<Texture2D>(ClassID_Texture2D);
    texture.SetName("White");
    texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    // Sixteen texels of four bytes, all 255. With a white image, the colour of the element alone
    // decides what is drawn.
    std::fill(texture.GetRawImageData(), texture.GetRawImageData() + 4 * 4 * 4, uint8_t(255));
    writer.AddObject(files.sharedAssets, texture);
    return texture;
}

// Turns a scene into a data folder and a running player into a frame. A derived class only writes
// its objects; the managers, render settings and built-in resources are the same for all.
class ScreenTextGLES : public PlayerGLESFixture
{
protected:
    // The scene of the test, written after the managers, the first scene and the built-in resources.
    virtual void WriteScene(SerializedFileWriter& writer, const DataFolderFiles& files) const = 0;

    int SurfaceWidth() const override { return kWidth; }
    int SurfaceHeight() const override { return kHeight; }

    DataFolderContent Content() const override
    {
        const std::string folder = DataFolder();
        // The function runs after Content has returned, so the folder is captured by value. It
        // also keeps this pointer to reach WriteScene and is therefore valid only as long as the
        // fixture.
        return [this, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AddSceneRenderSettings(writer, files);
            WriteScene(writer, files);
            WriteBuiltinResources(folder);
        };
    }

    // One player frame; the pixels bottom row first.
    std::vector<RGBA8> DrawPlayerFrame()
    {
        GetRenderManager().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
        // Cleared to black, not to the camera's blue, so a camera that failed to clear would leave
        // black pixels, which the tests count as wrong.
        ClearTo(0, 0, 0, 1);
        m_Clock.Advance(0.02);
        // A non-fatal check, because a function that returns a value cannot use the fatal
        // assertions; the pixels are read even when the loop reports failure.
        EXPECT_TRUE(PlayerLoop());
        std::vector<RGBA8> frame;
        frame.reserve(size_t(kWidth) * kHeight);
        // The pixel at column x and row y ends up at index y * kWidth + x, which the tests rely on
        // when they look pixels up.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame.push_back(ReadPixel(x, y));
        return frame;
    }
};

// ---- Text mesh ------------------------------------------------------------------------------------

class TextMeshGLES : public ScreenTextGLES
{
protected:
    void WriteScene(SerializedFileWriter& writer, const DataFolderFiles& files) const override
    {
        AddCamera(writer, files);
        Font& font = AddDejaVuFont(writer, files);
        GameObject& label = NewGameObject("Label");
        // The camera looks at the centre (160, 240) of the frame, so the text starts at pixel x
        // 160 - 120 = 40 and is centred on y 240 + 10 = 250. The z of 5 puts it in front of the
        // camera.
        label.GetComponentTransform().SetPosition(Vector3f(-120.0F, 10.0F, 5.0F));
        MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(label, ClassID_MeshRenderer);
        // The slot has to exist before a material can be put in slot 0.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(font.GetMaterial(), 0);
        TextMesh& textMesh = AddComponentOfClass<TextMesh>(label, ClassID_TextMesh);
        textMesh.SetAnchor(3); // MiddleLeft
        textMesh.SetCharacterSize(2.0F);
        textMesh.SetFont(&font);
        textMesh.SetText("Score: 42");
        AddGameObject(writer, files.mainData, label);
    }
};

struct PixelBox
{
    float x0, y0, x1, y1;
    // Tests the pixel's centre against the box grown by the margin on each side. With x0 10, x1 12
    // and margin 0.5, columns 9 to 12 are held, as their centres run from 9.5 to 12.5.
    bool Holds(int x, int y, float margin) const
    {
        const float cx = float(x) + 0.5F, cy = float(y) + 0.5F;
        return cx >= x0 - margin && cx <= x1 + margin && cy >= y0 - margin && cy <= y1 + margin;
    }
};

TEST_P(TextMeshGLES, ScoreTextDrawsInsideItsGlyphBoxesOnly)
{
    ASSERT_TRUE(StartPlayer());
    GameObject* label = FindGameObject("Label");
    ASSERT_NE(label, nullptr);
    TextMesh* textMesh = label->QueryComponent<TextMesh>();
    ASSERT_NE(textMesh, nullptr);
    Font* font = textMesh->GetFont();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsDynamic());
    MeshRenderer* renderer = label->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The renderer has to show the mesh the text component made; the scene itself stored no mesh
    // for it.
    EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), textMesh->GetMesh()->GetInstanceID());
    // Drawn before the test asks the generator for a mesh of its own, so the frame does not depend
    // on that request.
    const std::vector<RGBA8> frame = DrawPlayerFrame();

    // The glyph boxes: the generator's quads through the text mesh's matrix (anchor MiddleLeft, left
    // aligned: (e x, e (h / 2 - y))), the label's position and the camera (one unit a pixel, the
    // origin at the frame's centre).
    TextMeshGenerator2& generated = TextMeshGenerator2::Get(UTF16String("Score: 42"), font, 3, 0, 0.0F, 4.0F, 1.0F, true,
                                                            false, ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(generated.GetMesh(), nullptr);
    const Mesh& source = *generated.GetMesh();
    std::vector<Vector3f> vertices(size_t(source.GetVertexCount()));
    source.ExtractVertexArray(vertices.data());
    // The factor from the generator's units to world units: the character size 2 set in the scene
    // times the font's own pixel scale.
    const float e = 2.0F * font->GetPixelScale();
    const float h = generated.GetRect().height;
    const Vector3f position = label->GetComponentTransform().GetPosition();
    std::vector<PixelBox> boxes;
    // Each glyph is a quad of four vertices, so the vertices are taken in groups of four.
    for (size_t q = 0; q + 4 <= vertices.size(); q += 4)
    {
        // The limits start inside out, so the first vertex replaces all four of them.
        PixelBox box{1e9F, 1e9F, -1e9F, -1e9F};
        for (size_t k = q; k < q + 4; ++k)
        {
            const float px = e * vertices[k].x + position.x + kWidth / 2.0F;
            // The generator's y grows downward, so it is subtracted: a vertex at h / 2 lands on
            // the label's own height, 10 + 240 = 250.
            const float py = e * (h * 0.5F - vertices[k].y) + position.y + kHeight / 2.0F;
            box.x0 = std::min(box.x0, px), box.x1 = std::max(box.x1, px);
            box.y0 = std::min(box.y0, py), box.y1 = std::max(box.y1, py);
        }
        // A quad without area, such as the one for the space, can hold no ink and would fail the
        // check that each box is inked.
        if (box.x1 - box.x0 > 0.0F && box.y1 - box.y0 > 0.0F)
            boxes.push_back(box);
    }
    EXPECT_EQ(boxes.size(), 8u) << "S c o r e : 4 2; the space has no glyph";

    std::vector<int> inked(boxes.size(), 0);
    int strays = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const RGBA8 pixel = frame[size_t(y) * kWidth + size_t(x)];
            bool inside = false;
            // There is no early exit, because grown boxes of neighbouring glyphs may overlap and a
            // shared pixel counts for both.
            for (size_t b = 0; b < boxes.size(); ++b)
                if (boxes[b].Holds(x, y, 0.5F))
                {
                    inside = true;
                    if (pixel != kClear)
                        ++inked[b];
                }
            // All strays are counted, but only the first five are reported, so a badly wrong frame
            // does not flood the output.
            if (!inside && pixel != kClear && ++strays <= 5)
                ADD_FAILURE() << "text colour outside every glyph box at (" << x << ", " << y << "): " << pixel;
        }
    EXPECT_EQ(strays, 0);
    // The stray count alone would also accept an empty frame; this requires each glyph to have
    // left ink in its box.
    for (size_t b = 0; b < boxes.size(); ++b)
        EXPECT_GT(inked[b], 0) << "glyph box " << b << " holds no text";
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    ExpectOnlyScriptingComplaints();
}

INSTANTIATE_TEST_SUITE_P(GLES, TextMeshGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// ---- GUI layer --------------------------------------------------------------------------------------

// Two textures of 64 pixels at the centre, the later (larger z) shifted 16 pixels right and up; a
// third on layer 5, which the camera does not see; a text anchored at the centre.
class GUILayerGLES : public ScreenTextGLES
{
protected:
    void WriteScene(SerializedFileWriter& writer, const DataFolderFiles& files) const override
    {
        // Clears bit 5 of the mask, so only the element on layer 5 is left out.
        AddCamera(writer, files, ~(1u << 5));
        Texture2D& white = AddWhiteTexture(writer, files);
        // Green is listed and written before Red although it has the larger z, so drawing in file
        // order would put Red on top and fail. A colour of 0.5 counts as full strength: the test
        // expects 255 in the channel and no blue showing through an alpha of 0.5.
        const struct
        {
            const char* name;
            float z;
            float dx;
            ColorRGBAf color;
            int layer;
        } textures[] = {{"Green", 2.0F, 16.0F, ColorRGBAf(0, 0.5F, 0, 0.5F), 0},
                        {"Red", 1.0F, 0.0F, ColorRGBAf(0.5F, 0, 0, 0.5F), 0},
                        {"Hidden", 3.0F, 0.0F, ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F), 5}};
        for (const auto& t : textures)
        {
            GameObject& gameObject = NewGameObject(t.name);
            gameObject.SetLayer(t.layer);
            Transform& transform = gameObject.GetComponentTransform();
            transform.SetLocalPosition(Vector3f(0.5F, 0.5F, t.z));
            transform.SetLocalScale(Vector3f(0, 0, 1));
            GUITexture& texture = AddComponentOfClass<GUITexture>(gameObject, ClassID_GUITexture);
            // The elements sit at the centre (160, 240), so Red starts at 160 - 32 = 128 and 240 -
            // 32 = 208. Green's shift of 16 moves its start to 144 and 224.
            texture.SetPixelInset(Rectf(-32.0F + t.dx, -32.0F + t.dx, 64.0F, 64.0F));
            texture.SetColor(t.color);
            texture.SetTexture(&white);
            AddGameObject(writer, files.mainData, gameObject);
        }
        Font& font = AddDejaVuFont(writer, files);
        GameObject& text = NewGameObject("Text");
        // On the 320 x 480 frame this is 0.25 * 320 = 80 and 0.75 * 480 = 360, before the pixel
        // offset is added.
        text.GetComponentTransform().SetLocalPosition(Vector3f(0.25F, 0.75F, 5.0F));
        GUIText& guiText = AddComponentOfClass<GUIText>(text, ClassID_GUIText);
        guiText.SetFont(&font);
        guiText.SetText("H");
        guiText.SetPixelOffset(Vector2f(40.0F, 40.0F));
        AddGameObject(writer, files.mainData, text);
    }
};

TEST_P(GUILayerGLES, ElementsDrawInDepthOrderOverTheCameraImage)
{
    ASSERT_TRUE(StartPlayer());
    const std::vector<RGBA8> frame = DrawPlayerFrame();
    auto at = [&frame](int x, int y) { return frame[size_t(y) * kWidth + size_t(x)]; };
    const RGBA8 red{255, 0, 0, 255}, green{0, 255, 0, 255};

    // The red square covers [128, 192) x [208, 272); green [144, 208) x [224, 288) lies on top.
    int wrong = 0;
    // The checked area reaches well past both squares on each side, so an enlarged or shifted
    // square is caught as well as a missing one.
    for (int y = 150; y < 330; ++y)
        for (int x = 80; x < 240; ++x)
        {
            const bool inGreen = x >= 144 && x < 208 && y >= 224 && y < 288;
            const bool inRed = x >= 128 && x < 192 && y >= 208 && y < 272;
            // Green is tested first because it lies on top where the two overlap, in [144, 192) x
            // [224, 272).
            const RGBA8 expected = inGreen ? green : inRed ? red : kClear;
            if (at(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << at(x, y) << ", expected " << expected;
        }
    EXPECT_EQ(wrong, 0) << "the layer-5 element is culled, larger z on top";

    // The text's upper-left corner sits at pixel (80, 360) moved by the pixel offset (40, 40): all of
    // it right of and below (120, 400), the glyph within one line's height of that corner.
    int textPixels = 0, misplaced = 0;
    // The starting values are the worst possible ones: with no text at all, left stays 320 and top
    // stays 0, and both limits below fail.
    int left = kWidth, top = 0;
    // Starts above the area checked for the squares, which end at row 288, so their pixels cannot
    // be taken for text.
    for (int y = 331; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (at(x, y) != kClear)
            {
                ++textPixels;
                // Rows count upward, so a pixel at row 400 or higher is above the text's upper
                // edge, and one in a column under 120 is left of it.
                misplaced += x < 120 || y >= 400 ? 1 : 0;
                left = std::min(left, x);
                top = std::max(top, y);
            }
    EXPECT_GT(textPixels, 0);
    EXPECT_EQ(misplaced, 0);
    // The ink of a letter need not touch the corner of its line, so it may begin up to 7 columns
    // to the right of it and up to 20 rows below.
    EXPECT_LT(left, 120 + 8) << "top " << top;
    EXPECT_GE(top, 400 - 20) << "left " << left;
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    ExpectOnlyScriptingComplaints();
}

INSTANTIATE_TEST_SUITE_P(GLES, GUILayerGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
