/*
 * Keeps views in a tree in which a parent owns its children through shared pointers and a child
 * points back with a plain one, so each change of the tree updates both sides. Geometry is stored
 * as bounds, centre and transform, and the frame is worked out from these on request. A change of
 * size raises the layout flag, which a later layout pass consumes from the top down. The animation
 * switch and the transaction count are shared by all views.
 */
#include "Platform/UIKit/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace
{
bool s_AnimationsEnabled = true;
int s_Transactions = 0;
} // namespace

// A layer stores no geometry of its own: it reads the view through the pointer that Layer() sets,
// and a layer without a view answers defaults.
CGRect CALayer::Bounds() const
{
    return m_View ? m_View->Bounds() : CGRect();
}

float CALayer::ContentsScale() const
{
    return m_View ? m_View->ContentScaleFactor() : 1.0f;
}

UIView::UIView(const CGRect& frame)
{
    SetFrame(frame);
}

void UIView::SetBackgroundColor(float r, float g, float b, float a)
{
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
    m_Background[3] = a;
}

UIViewController* UIView::NextViewController() const
{
    for (const UIView* v = this; v != nullptr; v = v->m_Superview)
        if (v->m_Controller)
            return v->m_Controller;
    return nullptr;
}

// Children may outlive their parent when someone else holds them, so their back pointers must not
// be left dangling.
UIView::~UIView()
{
    for (auto& v : m_Subviews)
        v->m_Superview = nullptr;
}

CALayer* UIView::Layer()
{
    if (!m_Layer)
    {
        // Cannot move to the constructor: a virtual call there would reach UIView's own version,
        // not the subclass's.
        m_Layer = CreateLayer();
        m_Layer->m_View = this;
    }
    return m_Layer.get();
}

std::unique_ptr<CALayer> UIView::CreateLayer()
{
    return std::make_unique<CALayer>();
}

namespace
{
// typeid on a reference to a polymorphic class gives the run-time class. The demangled text is
// allocated with malloc, hence the free after copying; if demangling fails the raw name is used.
std::string ClassName(const UIView& view)
{
    const char* mangled = typeid(view).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

void Describe(const UIView& view, int depth, std::string& out)
{
    const CGRect frame = view.Frame();
    char numbers[96];
    std::snprintf(numbers, sizeof(numbers), " (%g %g; %g %g)\n", double(frame.origin.x), double(frame.origin.y),
                  double(frame.size.width), double(frame.size.height));
    out += std::string(size_t(depth) * 2, ' ') + ClassName(view) + numbers;
    for (const std::shared_ptr<UIView>& subview : view.Subviews())
        Describe(*subview, depth + 1, out);
}
} // namespace

std::string UIView::RecursiveDescription() const
{
    std::string out;
    Describe(*this, 0, out);
    return out;
}

// Absolute values make negative matrix entries add to the extent. Bounds of 100 by 50 under a
// quarter turn (a 0, b 1, c -1, d 0) centred on (100, 100) give w 50 and h 100, so the origin is
// (75, 50).
CGRect UIView::Frame() const
{
    // The frame of a rotated view is the bounding box of its transformed bounds.
    const float w = std::fabs(m_Bounds.size.width * m_Transform.a) + std::fabs(m_Bounds.size.height * m_Transform.c);
    const float h = std::fabs(m_Bounds.size.width * m_Transform.b) + std::fabs(m_Bounds.size.height * m_Transform.d);
    return CGRectMake(m_Center.x - w / 2, m_Center.y - h / 2, w, h);
}

// Keeps the bounds origin. A frame of (10 20; 100 40) stores the size 100 by 40 and the centre
// (60, 40), from which Frame() gets the same rectangle back under an identity transform.
void UIView::SetFrame(const CGRect& frame)
{
    SetBounds(CGRect{m_Bounds.origin, frame.size});
    m_Center = CGPoint{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

void UIView::SetBounds(const CGRect& bounds)
{
    // Moving only the bounds origin requests no layout.
    if (bounds.size != m_Bounds.size)
        m_NeedsLayout = true;
    m_Bounds = bounds;
}

void UIView::AddSubview(std::shared_ptr<UIView> view)
{
    if (!view)
        return;
    std::shared_ptr<UIView> keep = view;
    // A view sits in one parent's list at a time; adding it again to the same parent moves it to
    // the end, which is the front.
    if (view->m_Superview)
        view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(std::move(view));
}

void UIView::RemoveFromSuperview()
{
    UIView* parent = m_Superview;
    if (!parent)
        return;
    // Cleared before the list lets go: the parent's reference may be the last one, and no member
    // may be touched after that.
    m_Superview = nullptr;
    auto& list = parent->m_Subviews;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& v) { return v.get() == this; });
    if (it != list.end())
    {
        std::shared_ptr<UIView> keep = std::move(*it); // this may go with it, after the erase
        list.erase(it);
    }
}

void UIView::BringSubviewToFront(UIView* view)
{
    auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(), [&](const auto& v) { return v.get() == view; });
    if (it == m_Subviews.end())
        return;
    std::shared_ptr<UIView> keep = std::move(*it);
    m_Subviews.erase(it);
    m_Subviews.push_back(std::move(keep));
}

UIWindow* UIView::Window()
{
    return m_Superview ? m_Superview->Window() : nullptr;
}

void UIView::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so a layout requested inside LayoutSubviews stays pending for
        // the next pass.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // A copy, because a child's layout may add or remove siblings while the loop runs; it also
    // keeps removed ones alive until the loop ends. Taken after LayoutSubviews, it includes the
    // views added there.
    std::vector<std::shared_ptr<UIView>> children = m_Subviews;
    for (auto& v : children)
        v->LayoutIfNeeded();
}

void UIView::TouchesBegan(const UITouchSet*, const UIEvent*) {}
void UIView::TouchesMoved(const UITouchSet*, const UIEvent*) {}
void UIView::TouchesEnded(const UITouchSet*, const UIEvent*) {}
void UIView::TouchesCancelled(const UITouchSet*, const UIEvent*) {}

void UIView::SetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool UIView::AreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

void UIView::BeginAnimations()
{
    ++s_Transactions;
}

void UIView::CommitAnimations() {}

int UIView::AnimationTransactionCount()
{
    return s_Transactions;
}

// Climbs until the view without a superview, whose own frame is not added. The point (5, 5) in a
// view with frame origin (10, 20) and bounds origin (0, 3) becomes (15, 22) in its superview.
CGPoint UIView::ConvertPointToWindow(const CGPoint& point) const
{
    CGPoint p = point;
    for (const UIView* v = this; v && v->m_Superview; v = v->m_Superview)
    {
        const CGRect frame = v->Frame();
        p.x += frame.origin.x - v->m_Bounds.origin.x;
        p.y += frame.origin.y - v->m_Bounds.origin.y;
    }
    return p;
}

CGPoint UIView::ConvertPointFromView(const CGPoint& point, const UIView* from) const
{
    const CGPoint inWindow = from ? from->ConvertPointToWindow(point) : point;
    // The conversion only shifts points, so subtracting where this view's (0, 0) lands undoes it.
    const CGPoint origin = ConvertPointToWindow(CGPoint{0, 0});
    return CGPoint{inWindow.x - origin.x, inWindow.y - origin.y};
}
