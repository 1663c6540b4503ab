#pragma once
// The player started by the real shell's launch steps over the fixture's data folder, headless:
// the engine's start without graphics, the rendering-API choice the settings allow, the main
// display's view and the view hierarchy, then the delegate's start (graphics and the first level).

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

class PlayerShellFixture : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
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
        PlayerFixture::TearDown();
        SetSelectedRenderingAPI(0, nullptr);
    }

    // The delegate's launch and start; targetGraphics is the settings' highest API (-1: any).
    void LaunchAndStart(int targetGraphics)
    {
        const std::string appFolder = m_Folder.Path();
        QuarnInitApplicationNoGraphics(appFolder.c_str());
        m_Started = true;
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
