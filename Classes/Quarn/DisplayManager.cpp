#include "Classes/Quarn/DisplayManager.h"

#include <algorithm>
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/Quarn/RenderingMTL.h"
#include "Classes/Quarn/SurfaceBackend.h"
#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

namespace
{
DisplayManager* s_Instance = nullptr;

const DisplaySurfaceFunctions& Functions(const QuarnDisplaySurfaceBase* surface)
{
    return SurfaceFunctionsForAPI(surface->api);
}
} // namespace

// ---- DisplayConnection ----

DisplayConnection::DisplayConnection(UIScreen* screen)
    : _screen(screen)
{
    if (screen->HasPreferredMode())
        screen->SetCurrentMode(screen->PreferredMode());
    if (screen->RespondsToOverscanCompensation())
        screen->SetOverscanCompensation(UIScreenOverscanCompensationNone);
    _screenSize = screen->HasCurrentMode() ? screen->CurrentMode().size : CGSize{0, 0};
}

DisplayConnection::~DisplayConnection()
{
    if (QuarnDisplaySurfaceBase* s = Surface())
    {
        const DisplaySurfaceFunctions& f = Functions(s);
        f.destroySystem(s);
        f.destroyRendering(s);
        f.destroyDepth(s);
        f.destroyEngineBuffers(s);
    }
    if (_surfaceGLES)
    {
        _surfaceGLES->layer = nullptr;
        _surfaceGLES->context = nullptr;
        _surfaceGLES.reset();
    }
    if (_surfaceMTL)
    {
        ReleaseSurfaceObjectsMTL(_surfaceMTL.get());
        _surfaceMTL.reset();
    }
    _context.reset();
    _view.reset();
    _window.reset();
}

QuarnDisplaySurfaceBase* DisplayConnection::Surface() const
{
    if (_surfaceMTL)
        return _surfaceMTL.get();
    return _surfaceGLES.get();
}

QuarnDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    if (_surfaceMTL)
        PLATFORM_ASSERT(_surfaceMTL->api != apiMetal, "_surface->api != apiMetal");
    return _surfaceGLES.get();
}

QuarnDisplaySurfaceMTL* DisplayConnection::SurfaceMTL() const
{
    if (_surfaceGLES)
        PLATFORM_ASSERT(_surfaceGLES->api == apiMetal, "_surface->api == apiMetal");
    return _surfaceMTL.get();
}

void DisplayConnection::UpdateScreenSize()
{
    const CGRect bounds = _view ? _view->Layer()->Bounds() : CGRect();
    const float scale = QuarnScreenScaleFactor(_screen);
    _screenSize = CGSize{bounds.size.width * scale, bounds.size.height * scale};
}

DisplayConnection* DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    if (_view)
        return this;
    _window = std::make_shared<UIWindow>(_screen->Bounds());
    _window->SetScreen(_screen);
    if (_screen == UIScreen::MainScreen())
    {
        QuarnAppController* app = GetAppController();
        std::shared_ptr<QuarnView> view = app ? app->InitQuarnView() : nullptr;
        PLATFORM_ASSERT(view != nullptr, "You MUST use QuarnView subclass as quarn view");
        _view = view;
    }
    else if (useForRendering)
        _view = std::make_shared<QuarnRenderingView>(_screen->Bounds());
    else
        _view = std::make_shared<UIView>(_screen->Bounds());
    if (!_view)
        return this;
    _view->SetContentScaleFactor(QuarnScreenScaleFactor(_screen));
    UpdateScreenSize();
    if (showRightAway)
    {
        _window->AddSubview(_view);
        _window->MakeKeyAndVisible();
    }
    return this;
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (!_window)
        return;
    _window->SetHidden(!show);
    _window->SetScreen(show ? _screen : nullptr);
}

void DisplayConnection::InitRendering()
{
    if (Surface())
        return;
    const int api = QuarnSelectedRenderingAPI();
    if (api == apiMetal)
    {
        _surfaceMTL = std::make_unique<QuarnDisplaySurfaceMTL>(); // zero-filled
        QuarnDisplaySurfaceMTL* s = _surfaceMTL.get();
        const QuarnMetalLayer* layer = _view ? dynamic_cast<QuarnMetalLayer*>(_view->Layer()) : nullptr;
        s->layer = layer != nullptr ? layer->MetalLayer() : nullptr;
        MTLRetain(s->layer);
        s->device = static_cast<MTLDevice*>(QuarnGetMetalDevice());
        MTLRetain(s->device);
        s->commandQueue = s->device != nullptr ? s->device->NewCommandQueue() : nullptr;
        s->api = api;
        return;
    }
    _surfaceGLES = std::make_unique<QuarnDisplaySurfaceGLES>(); // zero-filled
    _surfaceGLES->layer = _view ? dynamic_cast<CAEAGLLayer*>(_view->Layer()) : nullptr;
    if (EAGLContext* data = QuarnGetDataContextEAGL())
        _context = CreateContext(data);
    _surfaceGLES->context = _context.get();
    _surfaceGLES->api = api;
}

void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    InitRendering();
    UpdateScreenSize();
    QuarnDisplaySurfaceBase* s = Surface();

    const bool sizeChanged = float(s->systemWidth) != _screenSize.width || float(s->systemHeight) != _screenSize.height;
    const bool samplesChanged = supportsMSAA && params.sampleCount != s->sampleCount;
    const bool targetSizeChanged = sizeChanged ||
                                   (params.renderWidth > 0 ? s->targetWidth != unsigned(params.renderWidth) : s->targetWidth != s->systemWidth) ||
                                   (params.renderHeight > 0 ? s->targetHeight != unsigned(params.renderHeight) : s->targetHeight != s->systemHeight);
    const bool rebuildDepth = targetSizeChanged || samplesChanged || (s->depth24Bit != 0) != params.depth24Bit;
    const bool rebuildTarget = targetSizeChanged || samplesChanged || (s->readableTarget != 0) != params.readableTarget;

    s->readableTarget = params.readableTarget;
    s->color32Bit = params.color32Bit;
    s->depth24Bit = params.depth24Bit;
    s->systemWidth = unsigned(_screenSize.width);
    s->systemHeight = unsigned(_screenSize.height);
    s->targetWidth = params.renderWidth > 0 ? unsigned(params.renderWidth) : s->systemWidth;
    s->targetHeight = params.renderHeight > 0 ? unsigned(params.renderHeight) : s->systemHeight;
    s->sampleCount = supportsMSAA ? params.sampleCount : 0;

    const DisplaySurfaceFunctions& f = Functions(s);
    // Metal's on-screen buffer is the frame's drawable, which no rebuild outside a frame holds.
    const bool systemMissing = _surfaceMTL ? _surfaceMTL->systemColorTexture == nullptr : !f.hasSystemBuffer(s);
    const bool rebuildSystem = sizeChanged || systemMissing;
    if (rebuildSystem)
        f.createSystem(s);
    if (rebuildTarget)
        f.createRendering(s);
    if (rebuildDepth)
        f.createDepth(s);
    if (rebuildSystem || rebuildTarget)
        f.createEngineBuffers(s);
}

void DisplayConnection::Present()
{
    QuarnDisplaySurfaceBase* s = Surface();
    if (!s)
        return;
    Functions(s).preparePresent(s);
    Functions(s).present(s);
    if (_needRecreateSurface)
    {
        RenderingSurfaceParams params;
        params.sampleCount = s->sampleCount;
        params.renderWidth = int(_requestedRenderingSize.width);
        params.renderHeight = int(_requestedRenderingSize.height);
        params.color32Bit = s->color32Bit != 0;
        params.depth24Bit = s->depth24Bit != 0;
        params.readableTarget = s->texCache != nullptr;
        RecreateSurface(params);
        _needRecreateSurface = false;
        _requestedRenderingSize = CGSize{float(s->targetWidth), float(s->targetHeight)};
    }
}

void DisplayConnection::RequestRenderingResolution(CGSize size)
{
    _requestedRenderingSize = size;
    _needRecreateSurface = true;
}

// ---- DisplayManager ----

void DisplayManager::Initialize()
{
    PLATFORM_ASSERT(s_Instance == nullptr, "[DisplayManager Initialize] called after creating handler");
    if (!s_Instance)
        s_Instance = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    if (!s_Instance)
        s_Instance = new DisplayManager();
    return *s_Instance;
}

DisplayManager* DisplayManager::Existing()
{
    return s_Instance;
}

void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(this, UIScreenDidConnectNotification, nullptr, [this](const NSNotification& n) { ScreenDidConnect(n); });
    center.AddObserver(this, UIScreenDidDisconnectNotification, nullptr, [this](const NSNotification& n) { ScreenDidDisconnect(n); });
    _displayConnection.reserve(1);
    for (UIScreen* screen : UIScreen::Screens())
        RegisterScreen(screen);
    if (!Display(UIScreen::MainScreen()))
        RegisterScreen(UIScreen::MainScreen());
    _mainDisplay = Display(UIScreen::MainScreen());
}

DisplayManager::~DisplayManager()
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    _mainDisplay = nullptr;
    _displayConnection.clear();
}

void DisplayManager::RegisterScreen(UIScreen* screen)
{
    auto it = std::find_if(_displayConnection.begin(), _displayConnection.end(), [&](const auto& e) { return e.first == screen; });
    auto connection = std::make_unique<DisplayConnection>(screen);
    if (it != _displayConnection.end())
        it->second = std::move(connection);
    else
        _displayConnection.emplace_back(screen, std::move(connection));
}

DisplayConnection* DisplayManager::Display(const UIScreen* screen) const
{
    for (const auto& [key, connection] : _displayConnection)
        if (key == screen)
            return connection.get();
    return nullptr;
}

void DisplayManager::UpdateDisplayListInQuarn()
{
    QuarnUpdateDisplayList();
}

void DisplayManager::EnumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block)
{
    for (const auto& entry : _displayConnection)
        if (entry.second->Surface())
            block(entry.second.get());
}

void DisplayManager::PrepareFrameRendering()
{
    SurfaceFunctionsForAPI(QuarnSelectedRenderingAPI()).prepareFrameRendering();
}

void DisplayManager::StartFrameRendering()
{
    EnumerateDisplaysWithBlock([](DisplayConnection* c) { Functions(c->Surface()).prepareRendering(c->Surface()); });
}

void DisplayManager::TeardownRendering()
{
    EnumerateDisplaysWithBlock([](DisplayConnection* c) { Functions(c->Surface()).teardownRendering(c->Surface()); });
    SurfaceFunctionsForAPI(QuarnSelectedRenderingAPI()).teardownFrameRendering();
}

void DisplayManager::Present()
{
    EnumerateDisplaysWithBlock([](DisplayConnection* c) { c->Present(); });
}

void DisplayManager::ScreenDidConnect(const NSNotification& notification)
{
    RegisterScreen(static_cast<UIScreen*>(const_cast<void*>(notification.object)));
    UpdateDisplayListInQuarn();
}

void DisplayManager::ScreenDidDisconnect(const NSNotification& notification)
{
    auto it = std::find_if(_displayConnection.begin(), _displayConnection.end(), [&](const auto& e) { return e.first == notification.object; });
    if (it == _displayConnection.end())
        return;
    if (const QuarnDisplaySurfaceBase* surface = it->second->Surface())
        QuarnDisableRenderBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
    std::unique_ptr<DisplayConnection> connection = std::move(it->second);
    _displayConnection.erase(it);
    if (_mainDisplay == connection.get())
        _mainDisplay = nullptr;
    connection.reset();
    UpdateDisplayListInQuarn();
}

// ---- C interface ----

namespace
{
// The connection of a listed display, initialised for rendering; null for a screen without one.
DisplayConnection* EnsureDisplayIsInited(UIScreen* display)
{
    if (!s_Instance)
        return nullptr;
    DisplayConnection* connection = s_Instance->Display(display);
    if (!connection)
        return nullptr;
    if (!connection->View())
        connection->CreateView(true);
    if (connection->Surface() && Functions(connection->Surface()).hasSystemBuffer(connection->Surface()))
        return connection;
    RenderingSurfaceParams params;
    params.sampleCount = 0;
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.color32Bit = QuarnUse32bitDisplayBuffer() != 0;
    params.depth24Bit = QuarnUse24bitDepthBuffer() != 0;
    params.readableTarget = false;
    connection->RecreateSurface(params);
    if (DisplayConnection* main = s_Instance->MainDisplay(); main && main->Surface())
    {
        if (main->Surface()->api != apiMetal)
            EAGLContext::SetCurrentContext(main->SurfaceGLES()->context);
        Functions(main->Surface()).prepareRendering(main->Surface());
    }
    return connection;
}
} // namespace

extern "C" float QuarnScreenScaleFactor(UIScreen* screen)
{
    return screen->RespondsToNativeScale() ? screen->NativeScale() : screen->Scale();
}

extern "C" int QuarnDisplayManager_DisplayCount()
{
    return DisplayManager::Instance().DisplayCount();
}

extern "C" bool QuarnDisplayManager_DisplayAvailable(UIScreen* display)
{
    return DisplayManager::Instance().DisplayAvailable(display);
}

extern "C" void QuarnDisplayManager_DisplaySystemResolution(UIScreen* display, int* width, int* height)
{
    DisplayConnection* connection = EnsureDisplayIsInited(display);
    const QuarnDisplaySurfaceBase* surface = connection ? connection->Surface() : nullptr;
    if (width)
        *width = surface ? int(surface->systemWidth) : 0;
    if (height)
        *height = surface ? int(surface->systemHeight) : 0;
}

extern "C" void QuarnDisplayManager_DisplayRenderingBuffers(UIScreen* display, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* connection = EnsureDisplayIsInited(display);
    const QuarnDisplaySurfaceBase* surface = connection ? connection->Surface() : nullptr;
    if (color)
        *color = surface ? surface->engineColorBuffer : nullptr;
    if (depth)
        *depth = surface ? surface->engineDepthBuffer : nullptr;
}

extern "C" void QuarnDisplayManager_SetRenderingResolution(UIScreen* display, int width, int height)
{
    DisplayConnection* connection = EnsureDisplayIsInited(display);
    if (!connection)
        return;
    if (connection == DisplayManager::Instance().MainDisplay())
        QuarnRequestRenderingResolution(unsigned(width), unsigned(height));
    else
        connection->RequestRenderingResolution(CGSize{float(width), float(height)});
}

extern "C" int QuarnDisplayManager_ActivateDisplay()
{
    return 0;
}

extern "C" void* QuarnDisplayManager_GetDisplayDeviceAt(unsigned)
{
    return nullptr;
}

extern "C" EAGLContext* QuarnGetMainScreenContextGLES()
{
    DisplayConnection* main = s_Instance ? s_Instance->MainDisplay() : nullptr;
    const QuarnDisplaySurfaceBase* surface = main ? main->Surface() : nullptr;
    return surface && surface->api != apiMetal ? main->SurfaceGLES()->context : nullptr;
}

extern "C" void QuarnStartFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}
