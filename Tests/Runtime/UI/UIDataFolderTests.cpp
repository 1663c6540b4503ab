// A data folder the builder writes with an overlay canvas loads in the player; the player loop runs
// the canvas passes at their points of the frame, and the first frame lays the canvas over the
// screen.

#include <gmock/gmock.h>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAre;
using Quarn::GameObject;

namespace
{
// The passes that WrapSlots displaced from gPlayerLoopCallbacks, under the same slot index, so
// that NotedPass can still run them. Slots that were not wrapped stay null here.
PlayerLoopCallback gInstalled[kPlayerLoopCallbackCount];

// Gives -1 when there is no global property sheet, so a missing sheet shows up in the noted event
// as "mode -1" instead of crashing the pass.
float GUIZTestMode()
{
    Lumaform::FastPropertyName name;
    name.Init("quarn_GUIZTestMode");
    return Lumaform::g_GlobalProperties != nullptr ? Lumaform::g_GlobalProperties->GetFloat(name) : -1;
}

// Runs the pass the canvas module installed in the slot and notes it (with the depth-test setting
// it leaves for the passes that set one).
template<int Slot>
void NotedPass()
{
    // The pass runs before the property is read, so the mode in the event is the one in force when
    // the pass ends.
    gInstalled[Slot]();
    std::string event = "canvas " + std::to_string(Slot);
    if (Slot == kCanvasManagerEmitWorldGeometry || Slot == kCanvasmanagerEmitScreenSpaceCameraGeometry ||
        Slot == kCanvasManagerRenderOverlays)
        event += " mode " + std::to_string(int(GUIZTestMode()));
    NotePlayerEvent(event);
}

// The slot is a template argument because a callback is a plain function pointer and cannot carry
// it. In each step of the fold the installed pass is saved before its slot is overwritten.
// Wrapping a slot twice would save NotedPass as its own target, and it would then call itself
// without end.
template<int... Slots>
void WrapSlots(std::integer_sequence<int, Slots...>)
{
    ((gInstalled[Slots + kCanvasManagerEmitWorldGeometry] = gPlayerLoopCallbacks[Slots + kCanvasManagerEmitWorldGeometry],
      gPlayerLoopCallbacks[Slots + kCanvasManagerEmitWorldGeometry] = &NotedPass<Slots + kCanvasManagerEmitWorldGeometry>),
     ...);
}

class UIDataFolder : public PlayerFixture
{
protected:
    // The registration comes before the base SetUp, so it is already in place for whatever the
    // fixture does there.
    void SetUp() override
    {
        // As the UI module's entry does in the player and the builder programs.
        AddModuleClassRegistration(&RegisterUIClasses);
        PlayerFixture::SetUp();
    }
    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            GameObject& root = NewGameObject("Canvas");
            // A rect transform replaces the object's transform, so it is added before the panel
            // takes the root's transform as its parent.
            AddComponent(root, ClassID_RectTransform, nullptr);
            static_cast<UI::Canvas*>(AddComponent(root, ClassID_Canvas, nullptr))->SetRenderMode(UI::kScreenSpaceOverlay);
            GameObject& panel = NewGameObject("Panel", &root.GetComponentTransform());
            UI::RectTransform* rect = static_cast<UI::RectTransform*>(AddComponent(panel, ClassID_RectTransform, nullptr));
            // Stretched anchors with a size delta of -20 make the panel 20 units smaller than the
            // canvas on both axes, a margin of 10 on each side, so its size shows whether a canvas
            // resize reached the children.
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(1, 1));
            rect->SetSizeDelta(Vector2f(-20, -20));
            AddHierarchy(writer, files.mainData, root);
        };
    }
    void TearDown() override
    {
        SetPlayerLoopClock(nullptr);
        PlayerFixture::TearDown();
    }
};
} // namespace

TEST_F(UIDataFolder, AnOverlayCanvasLoadsAndTheFrameLaysItOverTheScreen)
{
    ASSERT_TRUE(StartPlayer());
    GameObject* root = FindGameObject("Canvas");
    ASSERT_NE(root, nullptr);
    UI::Canvas* canvas = root->QueryComponent<UI::Canvas>();
    ASSERT_NE(canvas, nullptr);
    UI::RectTransform* rect = static_cast<UI::RectTransform*>(root->QueryComponentTransform());
    ASSERT_EQ(rect->GetClassID(), ClassID_RectTransform);
    EXPECT_EQ(canvas->GetRenderMode(), UI::kScreenSpaceOverlay);
    EXPECT_THAT(UI::GetCanvasManager().GetCanvases(), ElementsAre(canvas));
    GameObject* panel = FindGameObject("Panel");
    ASSERT_NE(panel, nullptr);
    UI::RectTransform* panelRect = static_cast<UI::RectTransform*>(panel->QueryComponentTransform());
    ASSERT_EQ(panelRect->GetClassID(), ClassID_RectTransform);

    // NotedPass calls the saved pointer unchecked, so an empty slot has to stop the test here.
    for (int slot = kCanvasManagerEmitWorldGeometry; slot <= kWillRenderCanvases; ++slot)
        ASSERT_NE(gPlayerLoopCallbacks[slot], nullptr) << "the canvas class fills slot " << slot;
    ASSERT_NE(GetRecordingScreenManager(), nullptr);
    GetRecordingScreenManager()->SetScreen(640, 960, false);
    // Six offsets from the first canvas slot cover 14 to 19, the same range as the loop above.
    WrapSlots(std::make_integer_sequence<int, 6>());
    PlayerEvents().clear();
    m_Clock.Advance(0.02);
    ASSERT_TRUE(PlayerLoop());
    std::vector<std::string> order;
    for (const std::string& event : PlayerEvents())
        if (event.compare(0, 6, "canvas") == 0 || event == "BeginFrame")
            order.push_back(event);
    // Slot numbers are not the running order: 17 to 19 come first, then 14 and 15, and only 16
    // runs after BeginFrame.
    EXPECT_THAT(order, ElementsAre("canvas 17", "canvas 18", "canvas 19", "canvas 14 mode 4", "canvas 15 mode 4", "BeginFrame",
                                   "canvas 16 mode 8"));

    const float width = 640;
    const float height = 960;
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(width / canvas->GetScaleFactor(), height / canvas->GetScaleFactor()));
    // The position is the middle of the screen in pixels, (320, 480), and unlike the size it is
    // not divided by the scale factor.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(width * 0.5F, height * 0.5F));
    // With a scale factor of 1 and a centred pivot this is (-310, -470, 620, 940).
    EXPECT_EQ(panelRect->GetRect(), Rectf(-(width - 20) * 0.5F, -(height - 20) * 0.5F, width - 20, height - 20))
        << "the stretched child followed";
    // The player's scripting has no engine assembly here and says so; nothing about the UI classes.
    for (const std::string& message : m_Log.Messages())
        for (const char* word : {"Canvas", "RectTransform", "class"})
            EXPECT_EQ(message.find(word), std::string::npos) << message;
}
