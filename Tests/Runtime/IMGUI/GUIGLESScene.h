#pragma once
// What the GUI's OpenGL ES tests and benchmarks share: a device of the given size with the built-in
// resources the data builder writes (the GUI shaders among them), a screen of that size, the GUI
// state, and repaint passes of one script with the clip stack begun.

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tools/DataBuilder/BuiltinShaders.h"

namespace QuarnTest
{
class GUIGLESScene
{
public:
    // False with the harness's reason when the device or the resources cannot be made.
    bool Start(GfxDeviceGLESHarness& harness, GLESVersion version, int size)
    {
        EnsureTestTimeManager();
        if (!harness.SetUp(version, size, size) || !WriteBuiltinResources(m_Folder.Path()))
            return false;
        m_Harness = &harness;
        GetPersistentManager().SetPathRemap("library/quarn default resources", m_Folder.Path() + "/" + kBuiltinResourcesFileName);
        BuiltinResourceManager::InitializeAllResources();
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetRecordingScreenManager()->SetScreen(size, size, false);
        InitGUIState();
        return true;
    }
    void Stop()
    {
        if (m_Harness == nullptr)
            return;
        CleanupGUIState();
        TextMeshGenerator2::Flush();
        CleanupShaders();
        DeleteAllObjects();
        m_Harness->TearDown();
        m_Harness = nullptr;
    }

    // A repaint with the base clip pushed; the mouse away from everything unless given.
    InputEvent& BeginRepaint(const Vector2f& mouse = Vector2f(-100.0F, -100.0F))
    {
        GUIState& state = GetGUIState();
        InputEvent& event = *state.m_CurrentEvent;
        event.Init();
        event.type = InputEvent::kRepaint;
        event.mousePosition = mouse;
        state.BeginOnGUI(m_Object);
        state.m_ClipState.BeginOnGUI(event);
        return event;
    }
    void EndRepaint()
    {
        GUIState& state = GetGUIState();
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        state.EndOnGUI();
    }

private:
    GfxDeviceGLESHarness* m_Harness = nullptr;
    TempFolder m_Folder;
    ObjectGUIState m_Object;
};
} // namespace QuarnTest
