#pragma once
// The application delegate: launch, activity changes and termination driving the engine through
// its entry points; the view hierarchy (building it, the root controller for the requested
// orientation, showing the game, forcing an orientation), the orientation follow-up; the frame
// driver (rendering-API choice, display link, repaint, the engine's callbacks); and the
// process-wide shell flags.

#include <memory>
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/NSObject.h"

class UIWindow;
class UIView;
class UIViewController;
class QuarnView;
class DisplayConnection;
class EAGLContext;
class RenderPluginDelegateProtocol;
class CADisplayLink;
class MTLBundle;
struct QuarnFrameStats;

// The delegate class the main loop makes, by name; a subclass puts its own name here before main.
extern const char* AppControllerClassName;

// Shell state flags (the delegate's, shared with the frame driver and the game view).
extern bool _quarnAppReady;
extern bool _skipPresent;
extern bool _glesContextCreated;
extern bool _didResignActive;

class QuarnAppController : public NSObject, public UIApplicationDelegate
{
public:
    QuarnAppController();
    ~QuarnAppController() override;

    // Application life cycle.
    // A notification in the launch options reaches the engine first, as if it had just arrived.
    bool ApplicationDidFinishLaunching(const UIApplicationLaunchOptions& options = {}) override;
    void ApplicationDidBecomeActive() override;
    void ApplicationWillResignActive() override;
    void ApplicationDidEnterBackground() override;
    void ApplicationWillEnterForeground() override;
    void ApplicationDidReceiveMemoryWarning() override;
    void ApplicationWillTerminate() override;
    // Notifications and opened URLs: posted on the default centre with the delegate as object,
    // then handed to the engine (an opened URL is only posted).
    void ApplicationDidReceiveLocalNotification(const UILocalNotification& notification) override;
    void ApplicationDidReceiveRemoteNotification(const NSDictionary& payload) override;
    void ApplicationDidRegisterForRemoteNotifications(const NSData& deviceToken) override;
    void ApplicationDidFailToRegisterForRemoteNotifications(const NSError& error) override;
    bool ApplicationOpenURL(const std::string* url, const std::string* sourceApplication,
                            const PlistValue* annotation) override;
    int ApplicationSupportedInterfaceOrientations() override;
    // Graphics, the first scene, the game on screen, frames; once, after the first activation.
    void StartQuarn();
    // Hook for subclasses, run at the end of launch; nothing here.
    virtual void PreStartQuarn() {}
    bool Paused() const;
    void SetPaused(bool paused);

    // Frame driver.
    void SelectRenderingAPI();
    int RenderingAPI() const;
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void CallbackFramerateChange(int fps);

    // View hierarchy.
    virtual std::shared_ptr<QuarnView> InitQuarnViewImpl();
    std::shared_ptr<QuarnView> InitQuarnView();
    // A subclass may override it; it must assign _rootView and _rootController.
    virtual void CreateViewHierarchyImpl();
    std::shared_ptr<UIViewController> CreateAutorotatingQuarnViewController();
    std::shared_ptr<UIViewController> CreateQuarnViewControllerForOrientation(int orientation);
    std::shared_ptr<UIViewController> CreateRootViewController();
    void CreateViewHierarchy();
    void ReleaseViewHierarchy();
    void ShowGameUI();
    void OrientQuarn(int orientation);
    void UpdateOrientationFromController(UIViewController* controller);

    // Orientation follow-up and frames.
    void CheckOrientationRequest();
    void OnForcedOrientation(int orientation);
    void TransitionToViewController(std::shared_ptr<UIViewController> controller);
    void Repaint();
    // The engine created its graphics device: the shell's rendering for the API, the render
    // delegate's first notice, the main surface, and the main surface serves screenshots.
    void CallbackGfxInited();
    void CallbackPresent(const QuarnFrameStats* stats);
    // Hook for subclasses to attach a render delegate; nothing here.
    virtual void ShouldAttachRenderDelegate() {}

    UIViewController* RootViewController() const { return _rootController.get(); }
    RenderPluginDelegateProtocol* RenderDelegate() const { return _renderDelegate.get(); }
    void SetRenderDelegate(std::shared_ptr<RenderPluginDelegateProtocol> delegate) { _renderDelegate = std::move(delegate); }

    std::shared_ptr<QuarnView> _quarnView;
    UIWindow* _window = nullptr; // owned by the main display connection
    std::shared_ptr<UIView> _rootView;
    std::shared_ptr<UIViewController> _rootController;
    DisplayConnection* _mainDisplay = nullptr;
    std::shared_ptr<RenderPluginDelegateProtocol> _renderDelegate;
    std::shared_ptr<CADisplayLink> _displayLink;

private:
    bool m_AutoOrientationInForce = false;
    bool m_StartScheduled = false;
};

// The process's delegate (not owned), or null.
QuarnAppController* GetAppController();
void SetAppController(QuarnAppController* controller);

// The render delegate of the application's delegate, or null.
RenderPluginDelegateProtocol* AppController_RenderDelegate();
// Posts the notification with the root view controller as object.
void AppController_SendMainViewControllerNotification(const char* name);

// The rendering API and the data context the frame driver chose (tests set them directly).
int QuarnSelectedRenderingAPI();
EAGLContext* QuarnGetDataContextEAGL();
void SetSelectedRenderingAPI(int api, std::shared_ptr<EAGLContext> dataContext);

// One shell frame: input, frame preparation, one engine frame (forced runs while paused), teardown.
void QuarnRepaintImpl(bool forced);
void QuarnRepaint();
void QuarnForcedRepaint();

extern "C" {
// Sets up the main screen's rendering when the engine creates its device: requests the target
// resolution of the device settings, initialises the main display's rendering, answers the size,
// and makes the data context current.
void QuarnInitMainScreenRenderingCallback(int* width, int* height);
void GfxInited_QuarnCallback();
void FramerateChange_QuarnCallback(int fps);
// The Metal check's framework bundle and system default device (null unless it succeeded), and
// the command queue of the main display's Metal surface (null without one).
void* QuarnGetMetalBundle();
void* QuarnGetMetalDevice();
void* QuarnGetMetalCommandQueue();
void PresentContext_QuarnCallback(const QuarnFrameStats* stats);
UIViewController* QuarnGetGLViewController();
UIView* QuarnGetGLView();
int QuarnCurrentOrientation();
}

// Where the Metal check finds the framework: its bundle by path (+1, null when there is none) and
// its functions by name among the loaded images. The platform's by default (a bundle folder at the
// path, the process's symbols); tests point it at the Platform/Metal stand-in.
struct MetalFrameworkLoader
{
    MTLBundle* (*loadBundle)(const char* path);
    void* (*findFunction)(const char* name);
};
// Null restores the platform's.
void SetMetalFrameworkLoader(const MetalFrameworkLoader* loader);
// Loads the bundle of "/System/Library/Frameworks/Metal.framework" and asks it for the system's
// default device: true, keeping both (QuarnGetMetalBundle, QuarnGetMetalDevice), when a device came;
// otherwise the bundle is let go and nothing is kept. No such framework exists on this platform.
bool MetalCheck();
// Lets the check's objects go (processes that start the shell again: tests).
void ReleaseMetalObjects();
