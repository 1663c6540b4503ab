/*
 * Keeps the main display's surface in step with the game view's size and the engine's settings.
 * Layout records the new size and sets _recreateView when it changed; the rebuild itself waits for
 * DidRotate or RecreateGLESSurfaceIfNeeded. Both end in RecreateGLESSurface, which clears the
 * mark. InitializeForAPI has to run before a view makes its layer, since CreateLayer reads the
 * chosen API at that moment.
 */
#include "Classes/UI/QuarnView.h"

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/QuarnAppController.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"

const char* const kQuarnViewWillRotate = "kQuarnViewWillRotate";
const char* const kQuarnViewDidRotate = "kQuarnViewDidRotate";

namespace
{
int s_LayerAPI = 0;
} // namespace

void QuarnRenderingView::InitializeForAPI(int api)
{
    s_LayerAPI = api;
}

QuarnMetalLayer::QuarnMetalLayer() : m_Metal(new CAMetalLayer)
{
}

// Gives back the reference taken by new in the constructor; the class is not copyable, so this
// happens once.
QuarnMetalLayer::~QuarnMetalLayer()
{
    MTLRelease(m_Metal);
}

std::unique_ptr<CALayer> QuarnRenderingView::CreateLayer()
{
    if (s_LayerAPI == apiOpenGLES2 || s_LayerAPI == apiOpenGLES3)
        return std::make_unique<CAEAGLLayer>();
    if (s_LayerAPI == apiMetal)
        return std::make_unique<QuarnMetalLayer>();
    return UIView::CreateLayer();
}

std::shared_ptr<QuarnView> QuarnView::InitFromMainScreen()
{
    UIScreen* screen = UIScreen::MainScreen();
    return std::make_shared<QuarnView>(screen->Bounds(), QuarnScreenScaleFactor(screen));
}

QuarnView::QuarnView(const CGRect& frame, float scale)
    : QuarnRenderingView(frame)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // The scale must be set before OnUpdateSurfaceSize, which multiplies by it.
    SetContentScaleFactor(scale);
    SetIsAccessibilityElement(true);
    // Lets touches reach the view directly while VoiceOver is running.
    SetAccessibilityTraits(UIAccessibilityTraitAllowsDirectInteraction);
    OnUpdateSurfaceSize(frame.size);
    // The engine reads the drawable back (screenshots, grabs).
    if (CAMetalLayer* metal = MetalLayer())
        metal->framebufferOnly = false;
}

CAMetalLayer* QuarnView::MetalLayer()
{
    // The cast gives null for an EAGL or plain layer, and callers use that to skip the Metal
    // steps.
    const QuarnMetalLayer* layer = dynamic_cast<QuarnMetalLayer*>(Layer());
    return layer != nullptr ? layer->MetalLayer() : nullptr;
}

void QuarnView::OnUpdateSurfaceSize(CGSize size)
{
    _surfaceSize = size;
    // Points become whole pixels, with fractions cut off: 375 by 667 at scale 2 is 750 by 1334.
    const unsigned w = unsigned(size.width * ContentScaleFactor());
    const unsigned h = unsigned(size.height * ContentScaleFactor());
    // Before the first rotation notice the content is upright.
    QuarnReportResizeView(w, h, _curOrientation != 0 ? _curOrientation : 1);
    if (CAMetalLayer* metal = MetalLayer())
    {
        metal->drawableWidth = w;
        metal->drawableHeight = h;
    }
}

void QuarnView::LayoutSubviews()
{
    const CGSize size = Bounds().size;
    // Compared before OnUpdateSurfaceSize overwrites the old size. The mark is only ever set here,
    // so a later layout with an unchanged size does not cancel a pending rebuild.
    if (_surfaceSize.width != size.width || _surfaceSize.height != size.height)
        _recreateView = true;
    OnUpdateSurfaceSize(size);
    UIView::LayoutSubviews();
}

void QuarnView::WillRotateTo(int orientation)
{
    // Stored first, so the plug-in and observers told below already find the new value in
    // ContentOrientation.
    _curOrientation = orientation;
    if (RenderPluginDelegateProtocol* plugin = AppController_RenderDelegate())
        plugin->OnOrientationChange(orientation);
    NSNotificationCenter::DefaultCenter().Post(kQuarnViewWillRotate, this);
}

void QuarnView::DidRotate()
{
    if (_recreateView)
    {
        RecreateGLESSurface();
        // RecreateGLESSurface has already repainted once with _skipPresent set; this second
        // repaint runs with it cleared.
        if (_quarnAppReady && !QuarnIsPaused())
            QuarnRepaint();
    }
    NSNotificationCenter::DefaultCenter().Post(kQuarnViewDidRotate, this);
}

void QuarnView::RecreateGLESSurfaceIfNeeded()
{
    int renderW = 0, renderH = 0, systemW = 0, systemH = 0;
    QuarnGetRenderingResolution(&renderW, &renderH);
    QuarnGetSystemResolution(&systemW, &systemH);
    const int samples = QuarnGetDesiredMSAASampleCount(0);

    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    const QuarnDisplaySurfaceBase* surface = main ? main->Surface() : nullptr;
    // The flags are reduced to true or false before comparing, so different nonzero values count
    // as equal. The sample count matters only where multisampling is supported, and a missing
    // surface never matches.
    const bool same = surface && (surface->color32Bit != 0) == (QuarnUse32bitDisplayBuffer() != 0) &&
                      (surface->depth24Bit != 0) == (QuarnUse24bitDepthBuffer() != 0) && int(surface->targetWidth) == renderW &&
                      int(surface->targetHeight) == renderH && int(surface->systemWidth) == systemW && int(surface->systemHeight) == systemH &&
                      (!supportsMSAA || surface->sampleCount == samples);
    if (same && !_recreateView)
        return;
    RecreateGLESSurface();
}

void QuarnView::RecreateGLESSurface()
{
    // Without a context nothing is rebuilt, yet the pending mark is still cleared at the end.
    if (_glesContextCreated)
    {
        RenderingSurfaceParams params;
        params.sampleCount = QuarnGetDesiredMSAASampleCount(0);
        QuarnGetRenderingResolution(&params.renderWidth, &params.renderHeight);
        params.color32Bit = QuarnUse32bitDisplayBuffer() != 0;
        params.depth24Bit = QuarnUse24bitDepthBuffer() != 0;
        params.readableTarget = false;

        RenderPluginDelegateProtocol* plugin = AppController_RenderDelegate();
        // The plug-in is called after the parameters are filled in and before the surface is
        // rebuilt from them.
        if (plugin)
            plugin->OnBeforeMainDisplaySurfaceRecreate(&params);

        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        main->RecreateSurface(params);
        // The engine must learn of the new surface's buffers before the repaint below draws.
        QuarnReportBackbufferChange(main->Surface()->engineColorBuffer, main->Surface()->engineDepthBuffer);

        // The delegate is fetched again rather than reusing the earlier pointer, so the one
        // current after the rebuild is called.
        if ((plugin = AppController_RenderDelegate()))
            plugin->OnAfterMainDisplaySurfaceRecreate();

        if (_quarnAppReady)
        {
            // Set just for this repaint. While the engine is paused no repaint happens, and the
            // flag is cleared all the same.
            _skipPresent = true;
            if (!QuarnIsPaused())
                QuarnRepaint();
            _skipPresent = false;
        }
    }
    _recreateView = false;
}

void QuarnView::TouchesBegan(const UITouchSet* touches, const UIEvent* event)
{
    // The four touch overrides hand the whole set to the engine and do not call the base class.
    QuarnSendTouchesBegin(touches, event);
}

void QuarnView::TouchesMoved(const UITouchSet* touches, const UIEvent* event)
{
    QuarnSendTouchesMoved(touches, event);
}

void QuarnView::TouchesEnded(const UITouchSet* touches, const UIEvent* event)
{
    QuarnSendTouchesEnded(touches, event);
}

void QuarnView::TouchesCancelled(const UITouchSet* touches, const UIEvent* event)
{
    QuarnSendTouchesCancelled(touches, event);
}
