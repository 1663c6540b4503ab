/*
 * Plays a UI scene with synthetic fingers. Begin starts the player, sets the screen size and works
 * out the centre that Touch adds to its offsets, so it has to run before any Touch. Each Frame
 * then moves the counter, clock and touches forward before one pass of the player loop.
 */
#include "Tests/Scripts/QuarnEngine.UI/Scene/TouchSceneFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"

SceneObject::Setup Drawn(Vector2f size, Vector2f offset, SceneObject::Setup more)
{
    // Captures by value, so the setup can run after the caller's arguments are gone.
    return [=](Quarn::GameObject& gameObject) {
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(Vector2f(0.5F, 0.5F));
        rect.SetAnchorMax(Vector2f(0.5F, 0.5F));
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        AddComponentOfClass(gameObject, ClassID_CanvasRenderer);
        if (more)
            more(gameObject);
    };
}

void TouchSceneFixture::TearDown()
{
    // Reverse of Begin: the fingers stop before the base fixture tears down.
    m_Touches.Stop();
    UISceneFixture::TearDown();
}

void TouchSceneFixture::Begin()
{
    ASSERT_TRUE(StartPlayer());
    // The player here has no window: a screen of a small phone's pixels.
    GetRecordingScreenManager()->SetScreen(640, 960, true);
    m_Touches.Start();
    // Read after SetScreen: 640 by 960 gives (320, 480), so an offset of (10, -20) is sent as
    // (330, 460).
    m_Centre = Vector2f(GetScreenManager().GetWidth() * 0.5F, GetScreenManager().GetHeight() * 0.5F);
}

void TouchSceneFixture::Frame(double seconds)
{
    ++ScriptFrame();
    m_Clock.Advance(seconds);
    m_Touches.Process();
    ASSERT_TRUE(PlayerLoop());
}

void TouchSceneFixture::Frames(int count, double seconds)
{
    for (int i = 0; i < count; ++i)
        Frame(seconds);
}

void TouchSceneFixture::Touch(int finger, int phase, Vector2f fromCentre)
{
    m_Touches.Send(finger, phase, m_Centre.x + fromCentre.x, m_Centre.y + fromCentre.y);
}
