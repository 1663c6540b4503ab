// A laid-out button in an area, run by the player on the real OpenGL ES 2.0 and 3.0 devices: clicks
// from the GUI event queue and from a finger on the game view, and the repaint read back as pixels.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/UIKit/Touch.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Scripts/QuarnEngine/GUILayout.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/TestScripts.h"
#include "Tests/Support/TouchFeed.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
QUARN_TEST_SCRIPT_CLASS(AreaButton, QuarnEngine::MonoBehaviour)
} // namespace
QUARN_DEFINE_TEST_SCRIPT_CLASS(AreaButton, "", "AreaButton", kTestOnGUI)

namespace
{
using Oxbind::Ref;
namespace QE = QuarnEngine;
using QuarnTest::RGBA8;

constexpr char kAssembly[] = "QuarnEngine.GUITests.dll";
constexpr int kWidth = 320, kHeight = 360;
// The button's opaque background; its text has the same colour, so the button is one colour.
constexpr RGBA8 kButton{200, 40, 40, 255};
constexpr RGBA8 kBlack{0, 0, 0, 255};

void RegisterGUITestScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<AreaButton>();
}

InputEvent MouseEvent(int type, float x, float y)
{
    InputEvent event;
    event.Init();
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

class AreaButtonScene : public PlayerGLESFixtureOn<ScriptSceneFixture>
{
protected:
    int SurfaceWidth() const override { return kWidth; }
    int SurfaceHeight() const override { return kHeight; }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Root", "", true, {std::string("[") + kAssembly + "]AreaButton"}}};
    }
    std::vector<TestAssembly> TestAssemblies() const override { return {{kAssembly, &RegisterGUITestScripts}}; }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            // The GUI shaders.
            WriteBuiltinResources(folder);
        };
    }
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        RegisterUIInternalCalls();
        PlayerGLESFixtureOn<ScriptSceneFixture>::SetUp();
    }
    void TearDown() override
    {
        m_Touches.Stop();
        AreaButton::s_Hooks = TestScriptHooks();
        m_Skin = Oxbind::Handle<QE::GUISkin>();
        PlayerGLESFixtureOn<ScriptSceneFixture>::TearDown();
    }

    // The player started, then a skin whose button has padding 6/6/3/3, margins 4 and the opaque
    // background, over the fixed-metric font (lines of 20); OnGUI lays out the button in the area
    // (100, 50, 200, 300) and notes the type of each event that clicks it.
    void Begin()
    {
        DrawPlayerFrame();
        if (HasFatalFailure())
            return;
        Texture2D& background = QuarnTest::SolidTexture(4, 4, kButton.r, kButton.g, kButton.b, kButton.a);
        Font& font = QuarnTest::BitmapFont(&QuarnTest::SolidTexture(1, 1));
        m_Skin = Oxbind::Handle<QE::GUISkin>(QE::ScriptableObject::CreateInstance<QE::GUISkin>());
        m_Skin.Get()->m_Font = Ref<QE::Font>::FromObject(Scripting::ScriptingWrapperFor(&font));
        Ref<QE::GUIStyle> button = Oxbind::New<QE::GUIStyle>();
        ::GUIStyle& native = *static_cast<::GUIStyle*>(button->m_Ptr);
        native.m_Font = &font;
        native.m_Padding = ::RectOffset{6, 6, 3, 3};
        native.m_Margin = ::RectOffset{4, 4, 4, 4};
        native.m_StretchWidth = true;
        native.m_StretchHeight = false;
        const ColorRGBAf colour(kButton.r / 255.0F, kButton.g / 255.0F, kButton.b / 255.0F, 1.0F);
        for (GUIStyleState* state : {&native.m_Normal, &native.m_Hover, &native.m_Active})
        {
            state->m_Background = &background;
            state->m_TextColor = colour;
        }
        m_Skin.Get()->set_button(button);
        AreaButton::s_Hooks.onGUI = [this](MonoBehaviour&) {
            QE::GUI::set_skin(m_Skin.Get());
            QE::GUILayout::BeginArea(QE::Rect(100, 50, 200, 300));
            // The button uses the event it clicks in.
            const int type = GetGUIState().m_CurrentEvent->type;
            if (QE::GUILayout::Button(System::String::New("OK"), nullptr))
                m_Clicks.push_back(type);
            QE::GUILayout::EndArea();
        };
        m_Touches.Start();
    }
    // The shell's input step (touches become queued mouse events), then a frame.
    void TouchFrame()
    {
        m_Touches.Process();
        DrawPlayerFrame();
    }
    // The pixel at GUI position (x, y): GUI y runs down, the read-back's up.
    RGBA8 GUIPixel(int x, int y) const { return ReadPixel(x, kHeight - 1 - y); }

    Oxbind::Handle<QE::GUISkin> m_Skin;
    std::vector<int> m_Clicks;
    TouchFeed m_Touches;
};

TEST_P(AreaButtonScene, AQueuedClickOrATouchCountsOnceAndTheRepaintColoursOnlyTheButton)
{
    Begin();
    ASSERT_FALSE(HasFatalFailure());

    // From the queue: the press and a release over the button or beside the area.
    const struct
    {
        float releaseX;
        std::vector<int> clicks;
    } cases[] = {{150, {InputEvent::kMouseUp}}, {350, {}}};
    GUIEventManager& queue = GetGUIEventManager();
    for (const auto& c : cases)
    {
        m_Clicks.clear();
        queue.QueueEvent(MouseEvent(InputEvent::kMouseDown, 150, 60));
        queue.QueueEvent(MouseEvent(InputEvent::kMouseUp, c.releaseX, 60));
        GetGUIManager().SendQueuedEvents();
        EXPECT_EQ(m_Clicks, c.clicks) << "released at " << c.releaseX;
        EXPECT_EQ(queue.GetEventCount(), 0) << "released at " << c.releaseX;
        queue.ClearEvents();
    }

    // A finger down and up at the same point (touch positions count from the bottom left).
    m_Clicks.clear();
    m_Touches.Send(0, UITouchPhaseBegan, 150, kHeight - 60);
    TouchFrame();
    EXPECT_TRUE(m_Clicks.empty());
    m_Touches.Send(0, UITouchPhaseEnded, 150, kHeight - 60);
    TouchFrame();
    EXPECT_EQ(m_Clicks, std::vector<int>{InputEvent::kMouseUp});

    // The last frame's repaint: the button fills (100, 50)-(300, 76) and nothing else is drawn.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool button = x >= 100 && x < 300 && y >= 50 && y < 76;
            const RGBA8 seen = GUIPixel(x, y);
            if (seen == (button ? kButton : kBlack))
                continue;
            if (wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(seen.r) + " " +
                        std::to_string(seen.g) + " " + std::to_string(seen.b) + " " + std::to_string(seen.a);
        }
    EXPECT_EQ(wrong, 0) << "first: " << first;
    EXPECT_THAT(m_Log.Messages(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(GLES, AreaButtonScene, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
