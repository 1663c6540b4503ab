#pragma once
// Views and their layers, as far as the shell uses them: a tree of views with frame, bounds,
// transform, content scale, autoresizing mask, touch flags and layout passes. A view's layer is
// made by the virtual CreateLayer (the platform's class-level layer class); its bounds follow
// the view's.
//
// Implements: hierarchy (add, remove, bring to front), geometry, layout on request, the debug
// description of a view tree, the global
// animations-enabled switch and animation transactions (which run their changes at once),
// touch delivery entry points, accessibility flags.
// Does not implement: drawing, hit testing, gesture recognisers, real animations.

#include <memory>
#include <string>
#include <vector>
#include "Platform/UIKit/CoreGraphics.h"
#include "Platform/UIKit/NSObject.h"

class UIView;
class UIViewController;
class UIWindow;
struct UITouchSet;
struct UIEvent;

class CALayer : public NSObject
{
public:
    UIView* Delegate() const { return m_View; }
    CGRect Bounds() const;
    float ContentsScale() const;
    bool IsOpaque() const { return m_Opaque; }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }

private:
    friend class UIView;
    UIView* m_View = nullptr;
    bool m_Opaque = false;
};

enum UIViewAutoresizing
{
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
};

enum
{
    UIAccessibilityTraitAllowsDirectInteraction = 1 << 13,
};

class UIView : public NSObject
{
public:
    explicit UIView(const CGRect& frame = CGRect());
    ~UIView() override;

    // The layer is made on first use so that subclasses choose its class.
    CALayer* Layer();

    CGRect Frame() const;
    void SetFrame(const CGRect& frame);
    CGRect Bounds() const { return m_Bounds; }
    void SetBounds(const CGRect& bounds);
    CGPoint Center() const { return m_Center; }
    void SetCenter(const CGPoint& center) { m_Center = center; }
    CGAffineTransform Transform() const { return m_Transform; }
    void SetTransform(const CGAffineTransform& transform) { m_Transform = transform; }

    float ContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(float scale) { m_ContentScale = scale; }
    unsigned AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    bool AutoresizesSubviews() const { return m_AutoresizesSubviews; }
    void SetAutoresizesSubviews(bool value) { m_AutoresizesSubviews = value; }
    bool IsHidden() const { return m_Hidden; }
    virtual void SetHidden(bool hidden) { m_Hidden = hidden; }
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; }
    // Red, green, blue, alpha; clear unless set.
    const float* BackgroundColor() const { return m_Background; }
    void SetBackgroundColor(float r, float g, float b, float a);
    bool IsUserInteractionEnabled() const { return m_UserInteraction; }
    void SetUserInteractionEnabled(bool value) { m_UserInteraction = value; }

    bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool value) { m_MultipleTouch = value; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool value) { m_ExclusiveTouch = value; }
    bool IsAccessibilityElement() const { return m_AccessibilityElement; }
    void SetIsAccessibilityElement(bool value) { m_AccessibilityElement = value; }
    unsigned AccessibilityTraits() const { return m_AccessibilityTraits; }
    void SetAccessibilityTraits(unsigned traits) { m_AccessibilityTraits = traits; }

    // A point in `from`'s coordinates (null: the window's) in this view's, through the frames of
    // both views' superview chains (views under a rotation are not converted).
    CGPoint ConvertPointFromView(const CGPoint& point, const UIView* from) const;
    CGPoint ConvertPointToWindow(const CGPoint& point) const;

    // The controller whose view this is, or null.
    UIViewController* OwningViewController() const { return m_Controller; }
    // The first view controller up the responder chain: this view's, then its superviews'.
    UIViewController* NextViewController() const;

    UIView* Superview() const { return m_Superview; }
    const std::vector<std::shared_ptr<UIView>>& Subviews() const { return m_Subviews; }
    void AddSubview(std::shared_ptr<UIView> view);
    void RemoveFromSuperview();
    void BringSubviewToFront(UIView* view);
    // The window the view is in (itself for a window), or null.
    virtual UIWindow* Window();

    void SetNeedsLayout() { m_NeedsLayout = true; }
    bool NeedsLayout() const { return m_NeedsLayout; }
    // Runs LayoutSubviews when layout was requested, then lays out the subviews.
    void LayoutIfNeeded();
    virtual void LayoutSubviews() {}

    virtual void TouchesBegan(const UITouchSet* touches, const UIEvent* event);
    virtual void TouchesMoved(const UITouchSet* touches, const UIEvent* event);
    virtual void TouchesEnded(const UITouchSet* touches, const UIEvent* event);
    virtual void TouchesCancelled(const UITouchSet* touches, const UIEvent* event);

    // The view and its subviews, one line each, indented two blanks a level: the class name and the
    // frame ("SplashScreen (0 0; 320 568)"), as the platform's debug description gives it.
    std::string RecursiveDescription() const;

    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();
    // An animation transaction: the changes run at once (nothing is animated).
    static void BeginAnimations();
    static void CommitAnimations();
    static int AnimationTransactionCount();

protected:
    virtual std::unique_ptr<CALayer> CreateLayer();

private:
    friend class UIViewController;
    std::unique_ptr<CALayer> m_Layer;
    CGRect m_Bounds;
    CGPoint m_Center;
    CGAffineTransform m_Transform;
    float m_ContentScale = 1;
    unsigned m_AutoresizingMask = 0;
    bool m_AutoresizesSubviews = true;
    bool m_Hidden = false;
    float m_Alpha = 1;
    float m_Background[4] = {0, 0, 0, 0};
    bool m_UserInteraction = true;
    UIViewController* m_Controller = nullptr;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    bool m_AccessibilityElement = false;
    unsigned m_AccessibilityTraits = 0;
    bool m_NeedsLayout = true;
    UIView* m_Superview = nullptr;
    std::vector<std::shared_ptr<UIView>> m_Subviews;
};
