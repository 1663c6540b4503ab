/*
 * Brings up the shell's display and window, then, in a separate call, the engine's graphics.
 */
#include "Tests/Support/ShellLaunch.h"

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/QuarnAppController.h"
#include "Classes/SystemVersion.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/EAGL/EAGL.h"

namespace QuarnTest
{
DisplayConnection* LaunchShell(QuarnAppController& app, int api, std::shared_ptr<EAGLContext> dataContext)
{
    QuarnInitSystemVersionFlags();
    // The API is selected before the view class is set up for it, and both come before the view is
    // made.
    SetSelectedRenderingAPI(api, std::move(dataContext));
    QuarnRenderingView::InitializeForAPI(api);
    SetAppController(&app);
    DisplayManager::Initialize();
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    main->CreateView(true, false);
    // Set by hand after CreateView, so that the controller gets the finished window.
    app._mainDisplay = main;
    app._window = main->Window();
    return main;
}

void StartShellGraphics()
{
    int width = 0, height = 0;
    QuarnInitMainScreenRenderingCallback(&width, &height);
    GfxInited_QuarnCallback();
}
} // namespace QuarnTest
