#pragma once
// One display connection per screen: its window, view and drawing surface, the screen's pixel
// size, the rebuild decisions and the present; the manager creates connections as screens come
// and go and fans the frame steps out to them. The engine reaches displays through the
// QuarnDisplayManager_ functions, naming a display by its screen. A screen that has no
// connection (one disconnected after the engine read the display list) is only compared by its
// address, never touched: its calls answer zeros and change nothing.

#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include "Classes/Quarn/DisplaySurface.h"
#include "Platform/UIKit/CoreGraphics.h"

class UIScreen;
class UIWindow;
class UIView;
class EAGLContext;
struct NSNotification;

class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    void UpdateScreenSize();
    DisplayConnection* CreateView(bool useForRendering) { return CreateView(useForRendering, true); }
    DisplayConnection* CreateView(bool useForRendering, bool showRightAway);
    void ShouldShowWindow(bool show);
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    void Present();
    void RequestRenderingResolution(CGSize size);

    UIScreen* Screen() const { return _screen; }
    UIWindow* Window() const { return _window.get(); }
    UIView* View() const { return _view.get(); }
    CGSize ScreenSize() const { return _screenSize; }
    QuarnDisplaySurfaceBase* Surface() const;
    QuarnDisplaySurfaceGLES* SurfaceGLES() const;
    QuarnDisplaySurfaceMTL* SurfaceMTL() const;
    bool NeedRecreateSurface() const { return _needRecreateSurface; }
    CGSize RequestedRenderingSize() const { return _requestedRenderingSize; }

private:
    UIScreen* _screen; // not retained
    std::shared_ptr<UIWindow> _window;
    std::shared_ptr<UIView> _view;
    CGSize _screenSize;
    // The surface of the API chosen, one of the two.
    std::unique_ptr<QuarnDisplaySurfaceGLES> _surfaceGLES;
    std::unique_ptr<QuarnDisplaySurfaceMTL> _surfaceMTL;
    std::shared_ptr<EAGLContext> _context; // owns the surface's context
    bool _needRecreateSurface = false;
    CGSize _requestedRenderingSize{-1, -1};
};

class DisplayManager
{
public:
    // Creates the instance; a second call is a programming error and keeps the first.
    static void Initialize();
    // Created on first use.
    static DisplayManager& Instance();
    // The instance, or null before the first use.
    static DisplayManager* Existing();
    // Drops the instance and its connections (processes that start the shell again: tests).
    static void Destroy();

    DisplayConnection* MainDisplay() const { return _mainDisplay; }
    void RegisterScreen(UIScreen* screen);
    int DisplayCount() const { return int(_displayConnection.size()); }
    DisplayConnection* Display(const UIScreen* screen) const;
    bool DisplayAvailable(const UIScreen* screen) const { return Display(screen) != nullptr; }
    void UpdateDisplayListInQuarn();
    void EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block);
    void PrepareFrameRendering();
    void StartFrameRendering();
    void TeardownRendering();
    void Present();

    ~DisplayManager();

private:
    DisplayManager();
    void ScreenDidConnect(const NSNotification& notification);
    void ScreenDidDisconnect(const NSNotification& notification);

    // In registration order, keyed by the screen's address.
    std::vector<std::pair<const UIScreen*, std::unique_ptr<DisplayConnection>>> _displayConnection;
    DisplayConnection* _mainDisplay = nullptr;
};

extern "C" {
float QuarnScreenScaleFactor(UIScreen* screen);
int QuarnDisplayManager_DisplayCount();
bool QuarnDisplayManager_DisplayAvailable(UIScreen* display);
void QuarnDisplayManager_DisplaySystemResolution(UIScreen* display, int* width, int* height);
void QuarnDisplayManager_DisplayRenderingBuffers(UIScreen* display, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void QuarnDisplayManager_SetRenderingResolution(UIScreen* display, int width, int height);
// A further display cannot be activated on this platform: does nothing and returns 0.
int QuarnDisplayManager_ActivateDisplay();
// There is no display device object for a display index: always null.
void* QuarnDisplayManager_GetDisplayDeviceAt(unsigned index);
EAGLContext* QuarnGetMainScreenContextGLES();
void QuarnStartFrameRendering();
}
