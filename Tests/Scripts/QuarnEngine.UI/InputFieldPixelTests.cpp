// The input field's caret on real OpenGL ES devices: a focused field over a white label whose
// characters are masked by spaces, so the only pixels its text rect shows are the caret's.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Misc/Player.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneTest.h"
#include "Tests/Support/DynamicFontResource.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using InteractionSceneScripts::OpenInputField;
using Oxbind::Ref;
using QuarnEngine::UI::InputField;
using QuarnEngine::UI::Text;

namespace
{
constexpr char kCaretText[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Text";

class CaretSceneBase : public UISceneFixture
{
protected:
    TestAssembly SceneScripts() const override { return {kInteractionSceneScriptsAssemblyName, &RegisterInteractionSceneScripts}; }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, AddOverlayCanvas},
                {"Field", "Canvas", true, {S("OpenInputField")}, {}, Drawn(Vector2f(32, 20), Vector2f(0, 0))},
                {"Label", "Field", true, {kCaretText}, {}, Drawn(Vector2f(32, 20), Vector2f(0, 0))}};
    }
    std::vector<SceneResource> Resources() const override { return {DejaVuDynamicFont({.material = true})}; }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<Text> text = ScriptOf<Text>("Label");
            oxbind_field_set_value(reinterpret_cast<OxbindObject*>(ScriptOf<OpenInputField>("Field").Get()),
                                   oxbind_class_get_field_from_name(InputField::StaticClass(), "m_TextComponent"), &text);
        };
    }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            // The caret's default material finds "UI/Default"; the white texture is a built-in resource.
            AddDepthTextureShaders(writer, files);
            WriteBuiltinResources(folder);
        };
    }
};

class CaretPixels : public PlayerGLESFixtureOn<CaretSceneBase>
{
protected:
    void SetUp() override
    {
        // A desktop platform: there the field draws its own caret.
        systeminfo::SetRuntimePlatformOverrideForTests(2);
        PlayerGLESFixtureOn<CaretSceneBase>::SetUp();
    }
    void TearDown() override
    {
        PlayerGLESFixtureOn<CaretSceneBase>::TearDown();
        systeminfo::SetRuntimePlatformOverrideForTests(-1);
    }
    void DrawFrame() { DrawPlayerFrame(); }
};

// Three masked characters with the caret behind them: the caret's column, at the third character's
// advance from the rect's left edge, is white over the caret's rows; its neighbours stay clear.
TEST_P(CaretPixels, TheCaretStandsInTheColumnBehindTheText)
{
    DrawFrame();
    Ref<Text> label = ScriptOf<Text>("Label");
    label->set_font(Oxbind::As<QuarnEngine::Font>(
        QuarnEngine::Resources::Load(System::String::New("Fonts/Dynamic"), Oxbind::TypeOf<QuarnEngine::Font>())));
    label->set_color(QuarnEngine::Color(1, 1, 1, 1));
    Ref<OpenInputField> field = ScriptOf<OpenInputField>("Field");
    field->set_inputType(InputField::InputType::Password);
    field->set_asteriskChar(u' ');
    field->set_text(System::String::New("abc"));
    field->OnSelect(Oxbind::New<QuarnEngine::EventSystems::BaseEventData>(nullptr));
    DrawFrame();
    field->MoveTextEnd(false);
    DrawFrame();
    DrawFrame();
    Ref<QuarnEngine::TextGenerator> generator = label->get_cachedTextGenerator();
    ASSERT_GE(generator->get_characters()->get_Count(), 4);
    const float x = (*generator->get_characters())[3].cursorPos.x / label->get_pixelsPerUnit();
    // The one-unit quad from the screen's centre + x covers the pixel whose centre lies inside it.
    const int column = int(std::floor(kSize / 2 + x + 0.5f));
    const int row = kSize / 2 + 4;
    const QuarnTest::RGBA8 white{255, 255, 255, 255};
    const QuarnTest::RGBA8 clear{0, 0, 0, 255};
    EXPECT_EQ(white, ReadPixel(column, row)) << "column " << column;
    EXPECT_EQ(clear, ReadPixel(column - 2, row));
    EXPECT_EQ(clear, ReadPixel(column + 2, row));
    EXPECT_EQ(clear, ReadPixel(column, 1)) << "below the caret";
}

INSTANTIATE_TEST_SUITE_P(GLES, CaretPixels, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
