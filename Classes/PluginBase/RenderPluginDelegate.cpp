/*
 * Connects rendering plug-ins to the main display and the application's life cycle. A delegate
 * joins the life cycle when it receives its surface and leaves it on destruction. The array
 * version does this for itself, then passes each display event to its elements through one shared
 * loop. Elements are stored as NSObject, so the loop finds their protocol side at run time.
 */
#include "Classes/PluginBase/RenderPluginDelegate.h"

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The surface pointer doubles as the registered flag, so a delegate destroyed before it was
    // given a surface skips the removal.
    if (mainDisplaySurface)
        QuarnUnregisterLifeCycleListener(this);
}

void RenderPluginDelegate::MainDisplayInited(QuarnDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    // An override has to call this version, or the plug-in gets no life cycle events.
    QuarnRegisterLifeCycleListener(this);
}

template <class Call>
void RenderPluginArrayDelegate::CallOnArray(const Call& call)
{
    // A copy: an element may change the array while it is called.
    const std::vector<std::shared_ptr<NSObject>> elements = delegateArray;
    // The copied shared pointers keep elements alive throughout the loop. One removed meanwhile
    // still gets this event; one added waits for the next.
    for (const auto& element : elements)
    {
        // A null element also yields null here, and is skipped if execution continues past the
        // assertion.
        auto* plugin = dynamic_cast<RenderPluginDelegateProtocol*>(element.get());
        PLATFORM_ASSERT(plugin != nullptr, "only render delegates can be added to RenderPluginArrayDelegate");
        if (plugin)
            call(*plugin);
    }
}

void RenderPluginArrayDelegate::MainDisplayInited(QuarnDisplaySurfaceBase* surface)
{
    // The base call comes first, so this object has its surface before any element runs.
    RenderPluginDelegate::MainDisplayInited(surface);
    CallOnArray([&](RenderPluginDelegateProtocol& p) { p.MainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // All elements get the same params pointer, so a later one sees what an earlier one changed.
    CallOnArray([&](RenderPluginDelegateProtocol& p) { p.OnBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    CallOnArray([](RenderPluginDelegateProtocol& p) { p.OnAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::OnOrientationChange(int orientation)
{
    CallOnArray([&](RenderPluginDelegateProtocol& p) { p.OnOrientationChange(orientation); });
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    CallOnArray([](RenderPluginDelegateProtocol& p) { p.OnFrameResolved(); });
}

// The relayed events reach the elements that are plug-in delegates of the base class: only
// those can implement them.
#define QUARN_RELAY(method)                                                                                  \
    void RenderPluginArrayDelegate::method()                                                                 \
    {                                                                                                        \
        CallOnArray([](RenderPluginDelegateProtocol& p) {                                                    \
            if (auto* d = dynamic_cast<RenderPluginDelegate*>(&p))                                           \
                d->method();                                                                                 \
        });                                                                                                  \
    }
// Elements that implement only the protocol are passed over without an assertion. An array nested
// in another relays the event onward, because the call is virtual.
QUARN_RELAY(OnDidBecomeActive)
QUARN_RELAY(OnWillResignActive)
QUARN_RELAY(OnDidReceiveMemoryWarning)
QUARN_RELAY(OnWillTerminate)
#undef QUARN_RELAY
