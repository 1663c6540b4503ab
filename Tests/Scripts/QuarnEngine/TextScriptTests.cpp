// Text generation, fonts and text meshes from a script in the player loop, over the built-in dynamic
// font and a static font of the build's resources.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/DynamicFontResource.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace
{
template<class T>
T& Produce(int classID, const char* name)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    object->Reset();
    object->SetName(name);
    return *object;
}

class TextScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterUIInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Label", "", true, {}, {ClassID_TextMesh}}, {"Root", "", true, {"TextTable"}}};
    }
    std::vector<SceneResource> Resources() const override
    {
        // A font whose glyphs come with the asset: no size or style overrides.
        SceneResource fixed{"Fonts/Static", [](SerializedFileWriter& writer, int file) -> Object& {
                                Font& font = Produce<Font>(ClassID_Font, "Static");
                                font.SetConvertCase(0);
                                font.SetFontSize(0);
                                writer.AddObject(file, font);
                                return font;
                            }};
        return {fixed, DejaVuDynamicFont()};
    }
};

TEST_F(TextScripts, LayoutReuseCountsFailuresFontsAndTextMeshColour)
{
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("fonts: dynamic yes size 16 has A yes; static no size 0",
                            "abc: laid out yes counts 16/4/1 visible 3 verts 16 same list yes", "equal settings lay out again: no",
                            "colour 0.501 no, spacing 1.0000001 no, 1.00001 yes, out of bounds only yes, another string yes",
                            "after Invalidate: yes", "preferred width over 20: yes, as the unwrapped line yes",
                            "null font: valid no counts 0/0/0 visible 0 list 16 array 0 lines 0",
                            "null list: System.ArgumentException|The results list cannot be null",
                            "disposed twice, then: System.NullReferenceException|GetRef",
                            "text mesh colour (1.0000, 0.5020, 0.0000, 1.0000) is 128/255 yes"));
    // Once while the settings stay the same.
    EXPECT_THAT(LogMessages(), Contains("Font size and style overrides are only supported for dynamic fonts.").Times(1));
}

// ---- Drawn on real devices -------------------------------------------------------------------------

// A 64-pixel square view of an orthographic camera 4 units up and down (8 pixels a unit), clearing
// to blue, with a GUI layer; the text mesh "Label" at its centre anchored by its middle, whose
// renderer has no material yet; the screen text "Caption" without a material; a dynamic DejaVu Sans
// font of 32 pixels with its own material on the built-in font shader ("Fonts/Drawn").
class TextMeshDrawing : public PlayerGLESFixtureOn<ScriptSceneFixture>
{
protected:
    static constexpr int kSide = 64;
    int SurfaceWidth() const override { return kSide; }
    int SurfaceHeight() const override { return kSide; }

    void SetUp() override
    {
        RegisterUIInternalCalls();
        PlayerGLESFixtureOn<ScriptSceneFixture>::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        const SceneObject::Setup camera = [](Quarn::GameObject& gameObject) {
            Camera& c = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
            c.SetOrthographic(true);
            c.SetOrthographicSize(4.0F);
            c.SetClearFlags(kCameraClearSolidColor);
            c.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
            AddComponentOfClass(gameObject, ClassID_GUILayer);
        };
        const SceneObject::Setup label = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
            AddComponentOfClass<MeshRenderer>(gameObject, ClassID_MeshRenderer);
            AddComponentOfClass<TextMesh>(gameObject, ClassID_TextMesh).SetAnchor(4); // MiddleCenter
        };
        const SceneObject::Setup caption = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0.5F, 0.5F, 0));
            AddComponentOfClass<GUIText>(gameObject, ClassID_GUIText);
        };
        return {{"Camera", "", true, {}, {}, camera},
                {"Label", "", true, {}, {}, label},
                {"Caption", "", true, {}, {}, caption},
                {"Root", "", true, {"TextMeshWriter"}}};
    }
    std::vector<SceneResource> Resources() const override
    {
        return {DejaVuDynamicFont({.path = "Fonts/Drawn", .name = "Drawn", .fontSize = 32, .material = true})};
    }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            WriteBuiltinResources(folder); // the screen text's font material
        };
    }
};

TEST_P(TextMeshDrawing, AScriptsTextColourAndFontDrawAndALongTextRebuildsTheGlyphTextureOnce)
{
    ASSERT_TRUE(StartPlayer());
    GetRenderManager().SetWindowRect(Rectf(0, 0, kSide, kSide));
    ClearTo(0, 0, 0, 1);
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAre("block: font the same yes, has it yes, rebuilds 0", "long text: rebuilds 1",
                                           "block again: rebuilds 1",
                                           "caption material \"Font Material (Instance)\", again the same yes "
                                           "\"Font Material (Instance)\""));
    // The block, about 16 x 30 pixels around the centre, in the text colour (1.2, 0.5, -1, 1) as
    // the engine keeps it; the clear colour at the corners and beside the block.
    const QuarnTest::RGBA8 text{255, 128, 0, 255}, clear{0, 0, 255, 255};
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -6; dy <= 6; dy += 3)
            EXPECT_EQ(ReadPixel(kSide / 2 + dx, kSide / 2 + dy), text) << dx << ", " << dy;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {62, 62}, {1, 62}, {62, 1}, {14, 32}, {50, 32}})
        EXPECT_EQ(ReadPixel(x, y), clear) << x << ", " << y;
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    EXPECT_THAT(LogMessages(), ElementsAre());
}

INSTANTIATE_TEST_SUITE_P(GLES, TextMeshDrawing, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
