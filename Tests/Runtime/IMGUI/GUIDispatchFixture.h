#pragma once
// The engine with the GUI manager, a recording device for what styles draw, and helpers to make
// events and run one OnGUI body the way a script component does.

#include <gtest/gtest.h>

#include <memory>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/SettingsSeams.h"

namespace QuarnTest
{
inline InputEvent MakeEvent(int type, float x = 0.0f, float y = 0.0f)
{
    InputEvent event;
    event.Init();
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

inline InputEvent KeyEvent(uint16_t character, int modifiers = 0)
{
    InputEvent event = MakeEvent(InputEvent::kKeyDown);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

class GUIDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>();
        // The script event's calls, which the GUI state makes once a script manager exists.
        RegisterUIInternalCalls();
        RegisterScreenSizeCalls();
        EnsureTestTimeManager();
        InitScreenManager();
        SetGfxDevice(&m_Device);
        InitGUIManager();
        GetGUIState().m_ControlRegistry->m_HotControl = 0;
    }
    void TearDown() override
    {
        SetGUIWindowFunctionCaller(nullptr);
        GUIManager::SetAuthorizationDialogSource(nullptr);
        GetGUIState().m_ControlRegistry->m_HotControl = 0;
        CleanupGUIManager();
        GetGUIEventManager().ClearEvents();
        TextMeshGenerator2::Flush();
        SetGfxDevice(nullptr);
        ReleaseScreenManager();
        DeleteAllObjects();
        m_Engine.reset();
    }

    // Dispatches the event front to back (repaints back to front) and answers its final type.
    static int Dispatch(InputEvent event)
    {
        GetGUIManager().DoGUIEvent(event, event.type != InputEvent::kRepaint);
        return event.type;
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedEngine> m_Engine;
};
} // namespace QuarnTest
