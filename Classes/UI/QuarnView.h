#pragma once
// The game view: the main display's full-screen view carrying the drawing layer of the chosen
// API. It forwards touches to the engine, reports its pixel size and content orientation, notices
// when its size no longer matches the surface, and rebuilds the main display's surface with the
// configuration the engine wants. Its base, the rendering view, also serves external displays.

#include <memory>
#include "Platform/UIKit/View.h"

extern const char* const kQuarnViewWillRotate;
extern const char* const kQuarnViewDidRotate;

class CAMetalLayer;

// A rendering view's layer under Metal: it carries the platform's Metal layer, whose drawables the
// display's surface takes.
class QuarnMetalLayer : public CALayer
{
public:
    QuarnMetalLayer();
    ~QuarnMetalLayer() override;
    QuarnMetalLayer(const QuarnMetalLayer&) = delete;
    QuarnMetalLayer& operator=(const QuarnMetalLayer&) = delete;
    CAMetalLayer* MetalLayer() const { return m_Metal; }

private:
    CAMetalLayer* m_Metal;
};

class QuarnRenderingView : public UIView
{
public:
    explicit QuarnRenderingView(const CGRect& frame) : UIView(frame) {}
    // Chooses the layer class for every rendering view made afterwards: the EAGL layer for the
    // OpenGL ES APIs, the Metal layer for Metal, a plain layer for any other code.
    static void InitializeForAPI(int api);

protected:
    std::unique_ptr<CALayer> CreateLayer() override;
};

class QuarnView : public QuarnRenderingView
{
public:
    static std::shared_ptr<QuarnView> InitFromMainScreen();
    QuarnView(const CGRect& frame, float scale);
    explicit QuarnView(const CGRect& frame) : QuarnView(frame, 1.0f) {}

    void OnUpdateSurfaceSize(CGSize size);
    void LayoutSubviews() override;
    void WillRotateTo(int orientation);
    void DidRotate();
    int ContentOrientation() const { return _curOrientation; }
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();

    void TouchesBegan(const UITouchSet* touches, const UIEvent* event) override;
    void TouchesMoved(const UITouchSet* touches, const UIEvent* event) override;
    void TouchesEnded(const UITouchSet* touches, const UIEvent* event) override;
    void TouchesCancelled(const UITouchSet* touches, const UIEvent* event) override;

    CGSize SurfaceSize() const { return _surfaceSize; }
    bool RecreateViewPending() const { return _recreateView; }

private:
    // The drawing layer's Metal layer; null under OpenGL ES.
    CAMetalLayer* MetalLayer();

    CGSize _surfaceSize;
    int _curOrientation = 0;
    bool _recreateView = false;
};
