#pragma once
// The player started by the real shell's launch steps over the fixture's data folder, headless:
// the engine's start without graphics, the rendering-API choice the settings allow, the main
// display's view and the view hierarchy, then the delegate's start (graphics and the first level).
// Over the game's folder (PlayerShellFixture) or, for programs that need none of the game's
// assemblies, a folder of the test's own (PlayerShellFixtureOver<PlayerFolderFixture>).

#include <string>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Classes/SystemVersion.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"

template <class Base>
class PlayerShellFixtureOver : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        SetGfxDevice(nullptr); // the entry points make the real one
        SetUIKitBackend(UIKitBackendKind::kHeadless);
        QuarnInitSystemVersionFlags();
        SetAppController(&app);
    }
    void TearDown() override
    {
        gPlayerLoopCallbacks[kCanvasManagerRenderOverlays] = nullptr;
        ResetDisplayLinks();
        while (RunMainQueueOnce() > 0)
        {
        }
        app._displayLink.reset();
        // The displays' surfaces go while the device that made their render surfaces lives.
        DisplayManager::Destroy();
        Base::TearDown();
        SetSelectedRenderingAPI(0, nullptr);
    }

    // The delegate's launch and start; targetGraphics is the settings' highest API (-1: any).
    void LaunchAndStart(int targetGraphics)
    {
        const std::string appFolder = this->m_Folder.Path();
        QuarnInitApplicationNoGraphics(appFolder.c_str());
        this->m_Started = true;
        GetPlayerSettings().targetIOSGraphics = targetGraphics;
        // The test seams' screen manager leaves the view record alone: portrait, as requested.
        g_ViewInfo.requestedOrientation = 1;
        app.SelectRenderingAPI();
        QuarnRenderingView::InitializeForAPI(app.RenderingAPI());
        DisplayManager::Initialize();
        main = DisplayManager::Instance().MainDisplay();
        main->CreateView(true, false);
        app._mainDisplay = main;
        app._window = main->Window();
        app.CreateViewHierarchy();
        app.StartQuarn();
    }

    QuarnAppController app;
    DisplayConnection* main = nullptr;
};

using PlayerShellFixture = PlayerShellFixtureOver<PlayerFixture>;
