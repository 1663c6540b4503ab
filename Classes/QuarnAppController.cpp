/*
 * Carries the application's life cycle, view hierarchy and frames over to the engine. Launch picks
 * the rendering API, builds the main display and puts up the splash screen; the first activation
 * queues StartQuarn, which loads the engine, swaps the splash for the game view and starts the
 * display link. From then on a frame goes through Repaint and QuarnRepaintImpl into the engine,
 * which calls back through the extern "C" functions to set up rendering and to present. The flags
 * below are shared by these paths and decide whether a call reaches the engine and whether a frame
 * is shown, so where they are set matters as much as their value.
 */
#include "Classes/QuarnAppController.h"

#include "Classes/Keyboard.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/DeviceSettings.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/Quarn/RenderingMTL.h"
#include "Classes/SystemVersion.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/QuarnView.h"
#include "Classes/UI/QuarnViewController.h"
#include "Classes/UI/SplashScreen.h"
#include <cstdio>
#include "Classes/Sensors.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

// Turns true in ShowGameUI, just before the first frame, and is not set back here. Until then
// activity changes leave the engine's pause and focus alone.
bool _quarnAppReady = false;
// True only around the first frame of ShowGameUI; CallbackPresent drops that frame.
bool _skipPresent = false;
// Set in CallbackGfxInited for Metal as well as for OpenGL ES, so it tells that the graphics
// device exists, not which API is in use.
bool _glesContextCreated = false;
// True from the end of a resign to the end of the next activation. Meanwhile the display link's
// callback skips Repaint and CallbackPresent shows nothing.
bool _didResignActive = false;

// Has to match a name registered with RegisterApplicationDelegateClass, as the one below is.
const char* AppControllerClassName = "QuarnAppController";

namespace
{
// Not owned: the maker sets it and the destructor clears it. The engine's callbacks can come while
// it is null, so they test it first.
QuarnAppController* s_AppController = nullptr;

// The main loop makes the delegate by name; the made one is the process's delegate.
UIApplicationDelegate* MakeQuarnAppController()
{
    auto* controller = new QuarnAppController();
    SetAppController(controller);
    return controller;
}
// Its static instance registers the class during static initialisation, so the name is known
// before main runs.
struct RegisterQuarnAppController
{
    RegisterQuarnAppController() { RegisterApplicationDelegateClass("QuarnAppController", MakeQuarnAppController); }
} s_RegisterQuarnAppController;

// A window's keys reach the engine by name.
void ForwardKey(const char* name, bool pressed)
{
    // A result of 0 means the name has no key, and the event is dropped.
    const int key = QuarnStringToKey(name);
    if (key != 0)
        QuarnSetKeyState(key, pressed ? 1 : 0);
}

// Flushes each line, so the log is complete up to the last event even when stdout is a pipe or a
// file and the process ends abruptly.
void PrintLifeCycle(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}
// 0 means not chosen yet: SelectRenderingAPI refuses to run on another value, and RenderingAPI
// asserts on 0.
int s_SelectedAPI = 0;
// Null when Metal was chosen, since only the OpenGL ES candidates come with a context.
std::shared_ptr<EAGLContext> s_DataContext;
} // namespace

QuarnAppController::QuarnAppController() = default;
QuarnAppController::~QuarnAppController()
{
    SensorsCleanup();
    ReleaseViewHierarchy();
    // Removes the sink only while it is still this one, so a sink someone else has installed since
    // stays. The test on s_AppController below keeps a newer controller in the same way.
    if (GetKeyEventSink() == ForwardKey)
        SetKeyEventSink(nullptr);
    if (s_AppController == this)
        s_AppController = nullptr;
}

// ---- application life cycle ----

bool QuarnAppController::ApplicationDidFinishLaunching(const UIApplicationLaunchOptions& options)
{
    PrintLifeCycle("-> applicationDidFinishLaunching()");
    if (options.localNotification)
        QuarnSendLocalNotification(&*options.localNotification);
    if (options.remoteNotification)
        QuarnSendRemoteNotification(&*options.remoteNotification);
    UIDevice& device = UIDevice::CurrentDevice();
    if (!device.GeneratesDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();
    SetCanUseCVTextureCache(true);

    QuarnInitApplicationNoGraphics(NSBundle::MainBundle().BundlePath().c_str());

    // Must come before RenderingAPI() in the next statement, which asserts while nothing is
    // selected. When no API can be created the process ends here.
    SelectRenderingAPI();
    QuarnRenderingView::InitializeForAPI(RenderingAPI());

    DisplayManager::Initialize();
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    // CreateViewHierarchy asserts both _quarnView and _window, so the display's view has to exist
    // and its window has to be stored before that call.
    main->CreateView(true, false);
    _mainDisplay = main;
    _window = main->Window();

    KeyboardDelegate::Initialize();
    SetKeyEventSink(ForwardKey);
    CreateViewHierarchy();
    PreStartQuarn();
    return true;
}

void QuarnAppController::ApplicationDidBecomeActive()
{
    PrintLifeCycle("-> applicationDidBecomeActive()");
    if (_quarnAppReady)
    {
        // Only a resign is undone. An activation that follows no resign leaves the engine's pause
        // state as it is and just gives focus.
        if (_didResignActive)
            QuarnPause(0);
        QuarnSetPlayerFocus(1);
    }
    else if (!m_StartScheduled)
    {
        // Runs once this activation has returned.
        m_StartScheduled = true;
        DispatchAsyncMain([this] { StartQuarn(); });
    }
    // Cleared last because the test above still needs the old value.
    _didResignActive = false;
}

void QuarnAppController::StartQuarn()
{
    // The ready flag is set inside ShowGameUI, so a second call stops here instead of initialising
    // graphics and loading again.
    if (_quarnAppReady)
    {
        PlatformAssertionFailure("[QuarnAppController startQuarn:] called after Quarn has been initialized", "Classes/QuarnAppController", __LINE__);
        return;
    }
    QuarnInitApplicationGraphics();
    DisplayManager::Instance().UpdateDisplayListInQuarn();
    // The splash screen's controller gives the orientation for now, as the game's root controller
    // is not in the window yet. ShowGameUI repeats this with _rootController.
    UpdateOrientationFromController(SplashScreenController::Instance());
    QuarnLoadApplication();
    ShowGameUI();
    // Created after ShowGameUI, so the link's first firing finds the game view in the window and
    // the ready flag set.
    CreateDisplayLink();
    QuarnSetPlayerFocus(1);
}

void QuarnAppController::ApplicationWillResignActive()
{
    PrintLifeCycle("-> applicationWillResignActive()");
    if (_quarnAppReady)
    {
        QuarnSetPlayerFocus(0);
        QuarnPause(1);
        QuarnStopVideoIfPlaying();
        // The engine has just been paused and an ordinary Repaint would skip the frame, so the
        // forced loop draws one in the paused state.
        QuarnForcedRepaint();
    }
    // Set after the forced repaint, because CallbackPresent drops frames while it is true; set
    // earlier, that last frame would be drawn but not shown. Before the game is ready this is all
    // a resign records.
    _didResignActive = true;
}

void QuarnAppController::ApplicationWillEnterForeground()
{
    PrintLifeCycle("-> applicationWillEnterForeground()");
    if (_quarnAppReady && _quarnView)
        _quarnView->RecreateGLESSurfaceIfNeeded();
}

void QuarnAppController::ApplicationDidEnterBackground()
{
    PrintLifeCycle("-> applicationDidEnterBackground()");
}

void QuarnAppController::ApplicationDidReceiveMemoryWarning()
{
    PrintLifeCycle("WARNING -> applicationDidReceiveMemoryWarning()");
}

void QuarnAppController::ApplicationWillTerminate()
{
    PrintLifeCycle("-> applicationWillTerminate()");
    QuarnCleanup();
}

const char* const kQuarnDidReceiveLocalNotification = "kQuarnDidReceiveLocalNotification";
const char* const kQuarnDidReceiveRemoteNotification = "kQuarnDidReceiveRemoteNotification";
const char* const kQuarnDidRegisterForRemoteNotificationsWithDeviceToken = "kQuarnDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kQuarnDidFailToRegisterForRemoteNotificationsWithError = "kQuarnDidFailToRegisterForRemoteNotificationsWithError";
const char* const kQuarnOnOpenURL = "kQuarnOnOpenURL";

void QuarnAppController::ApplicationDidReceiveLocalNotification(const UILocalNotification& notification)
{
    NSNotificationCenter::DefaultCenter().Post(kQuarnDidReceiveLocalNotification, this, &notification);
    QuarnSendLocalNotification(&notification);
}

void QuarnAppController::ApplicationDidReceiveRemoteNotification(const NSDictionary& payload)
{
    NSNotificationCenter::DefaultCenter().Post(kQuarnDidReceiveRemoteNotification, this, &payload);
    QuarnSendRemoteNotification(&payload);
}

void QuarnAppController::ApplicationDidRegisterForRemoteNotifications(const NSData& deviceToken)
{
    NSNotificationCenter::DefaultCenter().Post(kQuarnDidRegisterForRemoteNotificationsWithDeviceToken, this, &deviceToken);
    QuarnSendDeviceToken(&deviceToken);
}

void QuarnAppController::ApplicationDidFailToRegisterForRemoteNotifications(const NSError& error)
{
    NSNotificationCenter::DefaultCenter().Post(kQuarnDidFailToRegisterForRemoteNotificationsWithError, this, &error);
    QuarnSendRemoteNotificationError(&error);
}

bool QuarnAppController::ApplicationOpenURL(const std::string* url, const std::string* sourceApplication,
                                            const PlistValue* annotation)
{
    // Holds a key only for the arguments that were given, so an observer has to look a key up
    // rather than count on it. With a url alone the dictionary has the single entry "url".
    NSDictionary info = NSDictionaryNew();
    auto add = [&info](const char* key, PlistValue value) { info.dictionary.emplace_back(key, std::move(value)); };
    if (url != nullptr)
    {
        PlistValue text;
        text.text = *url;
        add("url", text);
    }
    if (sourceApplication != nullptr)
    {
        PlistValue text;
        text.text = *sourceApplication;
        add("sourceApplication", text);
    }
    if (annotation != nullptr)
        add("annotation", *annotation);
    // The info points to a local dictionary that ends with this call, so an observer must copy
    // what it wants to keep.
    NSNotificationCenter::DefaultCenter().Post(kQuarnOnOpenURL, this, &info);
    return true;
}

// The mask has bit n set for orientation n, 1 to 4: 2 + 4 + 8 + 16 = 30.
int QuarnAppController::ApplicationSupportedInterfaceOrientations()
{
    // Every orientation; the root view controller narrows it.
    return 30;
}

bool QuarnAppController::Paused() const
{
    return QuarnIsPaused() != 0;
}

void QuarnAppController::SetPaused(bool paused)
{
    QuarnPause(paused ? 1 : 0);
}

QuarnAppController* GetAppController()
{
    return s_AppController;
}

void SetAppController(QuarnAppController* controller)
{
    s_AppController = controller;
}

RenderPluginDelegateProtocol* AppController_RenderDelegate()
{
    return s_AppController ? s_AppController->RenderDelegate() : nullptr;
}

void AppController_SendMainViewControllerNotification(const char* name)
{
    NSNotificationCenter::DefaultCenter().Post(name, s_AppController ? s_AppController->RootViewController() : nullptr);
}

int QuarnSelectedRenderingAPI()
{
    return s_SelectedAPI;
}

EAGLContext* QuarnGetDataContextEAGL()
{
    return s_DataContext.get();
}

// Takes over the context. Selecting 0 puts the state back to "not chosen", after which
// SelectRenderingAPI can run again.
void SetSelectedRenderingAPI(int api, std::shared_ptr<EAGLContext> dataContext)
{
    s_SelectedAPI = api;
    s_DataContext = std::move(dataContext);
}

// Does not look at the pause state itself: Repaint and ShowGameUI test QuarnIsPaused first, and a
// resign uses the forced form because the engine is paused. Preparation and teardown enclose the
// engine's loop and have to stay paired.
void QuarnRepaintImpl(bool forced)
{
    QuarnInputProcess();
    DisplayManager::Instance().PrepareFrameRendering();
    if (forced)
        QuarnForcedPlayerLoop();
    else
        QuarnPlayerLoop();
    DisplayManager::Instance().TeardownRendering();
}

void QuarnRepaint()
{
    QuarnRepaintImpl(false);
}

void QuarnForcedRepaint()
{
    QuarnRepaintImpl(true);
}

extern "C" void QuarnInitMainScreenRenderingCallback(int* width, int* height)
{
    int w = 0, h = 0;
    QueryTargetResolution(&w, &h);
    QuarnRequestRenderingResolution(unsigned(w), unsigned(h));
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        main->InitRendering();
    *width = w;
    *height = h;
    // Metal has no data context, so there is nothing to make current in that case.
    if (QuarnSelectedRenderingAPI() != apiMetal)
        EAGLContext::SetCurrentContext(QuarnGetDataContextEAGL());
}

extern "C" void* QuarnGetMetalCommandQueue()
{
    DisplayManager* manager = DisplayManager::Existing();
    DisplayConnection* main = manager != nullptr ? manager->MainDisplay() : nullptr;
    const QuarnDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr;
    // The surface's api tag is tested before SurfaceMTL(), so an OpenGL ES surface is not read as
    // a Metal one.
    return surface != nullptr && surface->api == apiMetal ? main->SurfaceMTL()->commandQueue : nullptr;
}

extern "C" void GfxInited_QuarnCallback()
{
    if (s_AppController)
        s_AppController->CallbackGfxInited();
}

extern "C" void PresentContext_QuarnCallback(const QuarnFrameStats* stats)
{
    if (s_AppController)
        s_AppController->CallbackPresent(stats);
}

extern "C" UIViewController* QuarnGetGLViewController()
{
    return s_AppController ? s_AppController->RootViewController() : nullptr;
}

extern "C" UIView* QuarnGetGLView()
{
    return s_AppController ? s_AppController->_quarnView.get() : nullptr;
}

// Answers 0 when there is no controller or no view, which is none of the fixed orientations 1 to
// 4.
extern "C" int QuarnCurrentOrientation()
{
    return s_AppController && s_AppController->_quarnView ? s_AppController->_quarnView->ContentOrientation() : 0;
}

// ---- view hierarchy ----

std::shared_ptr<QuarnView> QuarnAppController::InitQuarnViewImpl()
{
    return QuarnView::InitFromMainScreen();
}

// Applies the scale and resizing mask to whatever view the virtual InitQuarnViewImpl makes, so a
// subclass overrides only the making. A null view is stored and returned as it is.
std::shared_ptr<QuarnView> QuarnAppController::InitQuarnView()
{
    _quarnView = InitQuarnViewImpl();
    if (_quarnView)
    {
        _quarnView->SetContentScaleFactor(QuarnScreenScaleFactor(UIScreen::MainScreen()));
        _quarnView->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    return _quarnView;
}

// By default the game view is itself the root view, so _rootView and _quarnView share one object.
void QuarnAppController::CreateViewHierarchyImpl()
{
    _rootView = _quarnView;
    _rootController = CreateRootViewController();
}

std::shared_ptr<UIViewController> QuarnAppController::CreateAutorotatingQuarnViewController()
{
    auto controller = std::make_shared<QuarnDefaultViewController>();
    controller->AssignQuarnView(_quarnView.get());
    return controller;
}

// Takes 1 to 4 only. Another value, 5 included, asserts and gives null; before iOS 8 the result is
// null without an assertion. Callers therefore go through CreateRootViewController, which sends
// those cases to the autorotating controller.
std::shared_ptr<UIViewController> QuarnAppController::CreateQuarnViewControllerForOrientation(int orientation)
{
    std::shared_ptr<QuarnViewControllerBase> controller;
    if (_ios80orNewer)
    {
        switch (orientation)
        {
            case 1: controller = std::make_shared<QuarnPortraitOnlyViewController>(); break;
            case 2: controller = std::make_shared<QuarnPortraitUpsideDownOnlyViewController>(); break;
            case 3: controller = std::make_shared<QuarnLandscapeLeftOnlyViewController>(); break;
            case 4: controller = std::make_shared<QuarnLandscapeRightOnlyViewController>(); break;
            default: PlatformAssertionFailure("bad ScreenOrientation provided", __FILE__, __LINE__); break;
        }
    }
    if (controller)
        controller->AssignQuarnView(_quarnView.get());
    return controller;
}

std::shared_ptr<UIViewController> QuarnAppController::CreateRootViewController()
{
    // 5 is the request for autorotation. With 3 requested, iOS 8 or newer gets the landscape-left
    // controller, while an older system gets the autorotating one.
    const int requested = QuarnRequestedScreenOrientation();
    if (!_ios80orNewer || requested == 5)
        return CreateAutorotatingQuarnViewController();
    return CreateQuarnViewControllerForOrientation(requested);
}

void QuarnAppController::CreateViewHierarchy()
{
    PLATFORM_ASSERT(_quarnView != nullptr, "_quarnView should be inited at this point");
    PLATFORM_ASSERT(_window != nullptr, "_window should be inited at this point");

    CreateViewHierarchyImpl();
    PLATFORM_ASSERT(_rootView != nullptr, "createViewHierarchyImpl must assign _rootView");
    PLATFORM_ASSERT(_rootController != nullptr, "createViewHierarchyImpl must assign _rootController");
    // The assertions report what is absent; this return keeps the code below from using a null
    // pointer if they let execution go on.
    if (!_rootView || !_rootController || !_window)
        return;

    _rootView->SetContentScaleFactor(QuarnScreenScaleFactor(UIScreen::MainScreen()));
    _rootView->SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _rootController->SetWantsFullScreenLayout(true);
    _rootController->SetView(_rootView);
    // CreateViewHierarchyImpl may be overridden and install a controller of another type, which
    // has no game view to be given.
    if (auto* base = dynamic_cast<QuarnViewControllerBase*>(_rootController.get()))
        base->AssignQuarnView(_quarnView.get());

    _window->MakeKeyAndVisible();
    // Animations stay off while the splash screen is up; the end of ShowGameUI turns them on
    // again.
    UIView::SetAnimationsEnabled(false);

    ShowSplashScreen(_window);
    const PlistValue* style = NSBundle::MainBundle().ObjectForInfoDictionaryKey("Quarn_LoadingActivityIndicatorStyle");
    // -1 is passed when the key is absent from the bundle's information or is not an integer.
    ShowActivityIndicator(SplashScreen::Instance(), style && style->kind == PlistValue::kInteger ? int(style->integer) : -1);
}

void QuarnAppController::ReleaseViewHierarchy()
{
    // The indicator was put on the splash screen, so it goes before the screen does.
    HideActivityIndicator();
    HideSplashScreen();
}

void QuarnAppController::ShowGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();

    // Runs while _quarnAppReady is still false, so OrientQuarn skips QuarnFinishRendering. The
    // surface is recreated only after the orientation has been applied.
    UpdateOrientationFromController(_rootController.get());
    if (_quarnView)
        _quarnView->RecreateGLESSurface();

    _window->AddSubview(_rootView);
    _window->SetRootViewController(_rootController);
    _window->BringSubviewToFront(_rootView.get());

    _quarnAppReady = true;
    // The first frame runs without being presented, and the Repaint below then draws the first one
    // that is shown. If the engine is paused neither frame runs, though Repaint still checks
    // orientation and surface.
    _skipPresent = true;
    if (!QuarnIsPaused())
        QuarnRepaint();
    _skipPresent = false;
    Repaint();

    UIView::SetAnimationsEnabled(true);
}

void QuarnAppController::OrientQuarn(int orientation)
{
    // Ends the engine's rendering before the views change under it; before the game is ready there
    // is none to end.
    if (_quarnAppReady)
        QuarnFinishRendering();

    UIView::BeginAnimations();
    KeyboardDelegate::StartReorientation();
    OnForcedOrientation(orientation);
    UIApplication::SharedApplication().SetStatusBarOrientation(ConvertToIosScreenOrientation(orientation));
    UIView::CommitAnimations();

    // The keyboard's finish has an animation block of its own, after the one that holds its start
    // and the rotation, so it acts on the views as already turned.
    UIView::BeginAnimations();
    KeyboardDelegate::FinishReorientation();
    UIView::CommitAnimations();
}

void QuarnAppController::UpdateOrientationFromController(UIViewController* controller)
{
    // Without a controller the interface orientation counts as 1, which is portrait in UIKit. The
    // render plugin hears of the orientation before the views change.
    const int orientation = ConvertToQuarnScreenOrientation(controller ? controller->InterfaceOrientation() : 1);
    if (RenderPluginDelegateProtocol* plugin = RenderDelegate())
        plugin->OnOrientationChange(orientation);
    OrientQuarn(orientation);
}

// ---- orientation follow-up and frames ----

void QuarnAppController::CheckOrientationRequest()
{
    const int requested = QuarnRequestedScreenOrientation();
    if (requested == 5)
    {
        // Only the first frame of an autorotation request swaps the controller; without the flag
        // each Repaint would build a new one. For requests 3, 5, 5 in successive frames, the
        // second frame makes the transition and the third returns at once.
        if (!m_AutoOrientationInForce)
        {
            TransitionToViewController(CreateRootViewController());
            UIViewController::AttemptRotationToDeviceOrientation();
        }
        m_AutoOrientationInForce = true;
        return;
    }
    if (_quarnView && requested != _quarnView->ContentOrientation())
        OrientQuarn(requested);
    // Forgets autorotation, so a later request of 5 makes the transition again.
    m_AutoOrientationInForce = false;
}

// The argument goes to the view only. The new controller follows the engine's own request, so with
// 5 requested it is the autorotating one whatever orientation is passed. The view's two rotation
// calls have to enclose the transition.
void QuarnAppController::OnForcedOrientation(int orientation)
{
    if (_quarnView)
        _quarnView->WillRotateTo(orientation);
    TransitionToViewController(CreateRootViewController());
    if (_quarnView)
        _quarnView->DidRotate();
}

void QuarnAppController::TransitionToViewController(std::shared_ptr<UIViewController> controller)
{
    if (!controller)
        return;
    // The view leaves the old controller before the new one takes it, as a view belongs to one
    // controller at a time. _rootView keeps it alive in between. A null controller has already
    // returned, leaving the current one in place.
    if (_rootController)
        _rootController->SetView(nullptr);
    controller->SetView(_rootView);
    _rootController = controller;
    if (_window)
        _window->SetRootViewController(controller);
    if (_rootView)
        _rootView->LayoutIfNeeded();
}

void QuarnAppController::Repaint()
{
    // The orientation comes first because it can change the view, whose surface is then brought up
    // to date before the frame draws into it. Both happen even while the engine is paused.
    CheckOrientationRequest();
    if (_quarnView)
        _quarnView->RecreateGLESSurfaceIfNeeded();
    if (!QuarnIsPaused())
        QuarnRepaintImpl(false);
}

void QuarnAppController::CallbackGfxInited()
{
    if (QuarnSelectedRenderingAPI() == apiMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    _glesContextCreated = true;
    // A subclass may set _renderDelegate in this hook, so the delegate is tested only afterwards
    // and still gets its notice of the main display.
    ShouldAttachRenderDelegate();
    if (_renderDelegate && _mainDisplay)
        _renderDelegate->MainDisplayInited(_mainDisplay->Surface());
    if (_quarnView)
        _quarnView->RecreateGLESSurface();
    if (_mainDisplay && _mainDisplay->Surface())
        _mainDisplay->Surface()->capturesScreenshots = 1;
}

void QuarnAppController::CallbackPresent(const QuarnFrameStats*)
{
    if (_skipPresent || _didResignActive)
        return;
    DisplayManager::Instance().Present();
}
