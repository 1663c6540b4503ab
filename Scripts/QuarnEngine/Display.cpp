/*
 * Keeps the script-side list of displays and forwards sizes, buffers, activation and resolution to
 * internal calls using each display's native handle. The list, the main display and the update
 * event are static state shared by the whole class. EnsureList makes a placeholder list on first
 * use, and RecreateDisplayList replaces it with one object per native handle. FireDisplaysUpdated
 * then lets subscribers know, as a separate step that the rebuild does not take by itself.
 */
#include "Scripts/QuarnEngine/Display.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Display;
using QuarnEngine::RenderBuffer;
using QuarnEngine::WrapperlessIcall;

// These start out null and are filled by EnsureList, so code in this class calls it before relying
// on them.
Ref<Array<Display>> Display::displays;
Ref<Display> Display::_mainDisplay;
Ref<Display::DisplaysUpdatedDelegate> Display::onDisplaysUpdated;

// The class's static initialisation: one placeholder display until the engine publishes its list.
void Display::EnsureList()
{
    // A list that exists is left alone, so the placeholder cannot overwrite one the engine has
    // published.
    if (displays != nullptr)
        return;
    displays = Array<Display>::New(1);
    (*displays)[0] = Oxbind::New<Display>();
    // The same object as element 0, not a second one; RecreateDisplayList keeps to this rule.
    _mainDisplay = (*displays)[0];
}

Ref<Array<Display>> Display::Displays()
{
    EnsureList();
    return displays;
}

Ref<Display> Display::get_main()
{
    EnsureList();
    return _mainDisplay;
}

void Display::add_onDisplaysUpdated(Ref<DisplaysUpdatedDelegate> value)
{
    // Combine returns the joined delegate, so the result must be stored back for the subscription
    // to count.
    onDisplaysUpdated = System::Delegate::Combine(onDisplaysUpdated, value);
}

void Display::remove_onDisplaysUpdated(Ref<DisplaysUpdatedDelegate> value)
{
    onDisplaysUpdated = System::Delegate::Remove(onDisplaysUpdated, value);
}

namespace
{
// One of the two sizes an extent call writes, both outputs starting at 0.
int32_t Extent(void (*impl)(void*, int32_t&, int32_t&), void* display, bool height)
{
    // A call that leaves an output untouched therefore reports 0. For a display of 1920 by 1080
    // the result is 1080 with height set and 1920 without.
    int32_t w = 0, h = 0;
    impl(display, w, h);
    return height ? h : w;
}
} // namespace

// Each getter makes a call of its own and drops the other size, so reading width and height takes
// two calls.
int32_t Display::get_renderingWidth() { return Extent(&GetRenderingExtImpl, nativeDisplay, false); }
int32_t Display::get_renderingHeight() { return Extent(&GetRenderingExtImpl, nativeDisplay, true); }
int32_t Display::get_systemWidth() { return Extent(&GetSystemExtImpl, nativeDisplay, false); }
int32_t Display::get_systemHeight() { return Extent(&GetSystemExtImpl, nativeDisplay, true); }

RenderBuffer Display::get_colorBuffer()
{
    RenderBuffer color, depth;
    // The internal call fills both buffers at once; this getter keeps the colour one and
    // get_depthBuffer the depth one.
    GetRenderingBuffersImpl(nativeDisplay, color, depth);
    return color;
}

RenderBuffer Display::get_depthBuffer()
{
    RenderBuffer color, depth;
    GetRenderingBuffersImpl(nativeDisplay, color, depth);
    return depth;
}

void Display::Activate() { ActivateDisplayImpl(nativeDisplay); }
void Display::SetRenderingResolution(int32_t w, int32_t h) { SetRenderingResolutionImpl(nativeDisplay, w, h); }

// The Impl functions pass the addresses of the caller's variables, so the internal call writes
// straight into them.
void Display::GetSystemExtImpl(void* display, int32_t& w, int32_t& h) { ICalls::Display_GetSystemExtImpl(display, &w, &h); }
void Display::GetRenderingExtImpl(void* display, int32_t& w, int32_t& h) { ICalls::Display_GetRenderingExtImpl(display, &w, &h); }
void Display::GetRenderingBuffersImpl(void* display, RenderBuffer& color, RenderBuffer& depth)
{
    ICalls::Display_GetRenderingBuffersImpl(display, &color, &depth);
}
void Display::SetRenderingResolutionImpl(void* display, int32_t w, int32_t h)
{
    ICalls::Display_SetRenderingResolutionImpl(display, w, h);
}
void Display::ActivateDisplayImpl(void* display) { ICalls::Display_ActivateDisplayImpl(display); }

// The parameter hides the member of the same name: here nativeDisplay is the array of native
// handles, one for each display.
void Display::RecreateDisplayList(Ref<Array<void*>> nativeDisplay)
{
    // Must come before the empty check, so that there is a main display to keep even if this is
    // the first use of the class.
    EnsureList();
    const int32_t count = nativeDisplay->get_Length(); // null: NullReferenceException, nothing changed
    // An empty list would leave no main display: keep the one there is.
    if (count == 0)
        return;
    // New objects are made for each handle, so a Display a script kept from before is no longer in
    // the list and still uses the handle it was built with.
    Ref<Array<Display>> list = Array<Display>::New(count);
    displays = list;
    for (int32_t i = 0; i < count; ++i)
        (*list)[i] = Oxbind::New<Display>((*nativeDisplay)[i]);
    // Safe to index because the count is at least 1 here. With two handles the list gets two
    // displays and the first becomes the main one.
    _mainDisplay = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    // A handler may subscribe or unsubscribe while it runs, which replaces the static field; the
    // local Ref keeps the delegate being invoked alive until it is done.
    Ref<DisplaysUpdatedDelegate> handlers = onDisplaysUpdated;
    if (handlers != nullptr)
        handlers->Invoke();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Display, DisplaysUpdatedDelegate)
void Display::DisplaysUpdatedDelegate::Bind(ClassBuilder<DisplaysUpdatedDelegate>& c)
{
    c.Sealed();
    // The event passes no arguments and returns nothing, matching the bare Invoke() in
    // FireDisplaysUpdated.
    c.DelegateInvoke<void>();
    c.Method("BeginInvoke", &DisplaysUpdatedDelegate::BeginInvoke);
    c.Method("EndInvoke", &DisplaysUpdatedDelegate::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Display)
void Display::Bind(ClassBuilder<Display>& c)
{
    // A native handle has no meaning outside the running process, so it is kept out of
    // serialisation.
    c.Field("nativeDisplay", &Display::nativeDisplay, Access::Internal).NotSerialized();
    c.StaticField("displays", &Display::displays);
    c.StaticField("_mainDisplay", &Display::_mainDisplay, Access::Private);
    c.StaticField("onDisplaysUpdated", &Display::onDisplaysUpdated, Access::Private);
    // Both constructors are internal: the parameterless one serves the placeholder, the other
    // wraps a native handle.
    c.Constructor<>(Access::Internal);
    c.Constructor<void*>(Access::Internal);
    c.Property("main", &Display::get_main);
    // The event is exposed as an add and remove pair over the private static field, so scripts
    // cannot replace the whole handler list.
    c.Method("add_onDisplaysUpdated", &Display::add_onDisplaysUpdated);
    c.Method("remove_onDisplaysUpdated", &Display::remove_onDisplaysUpdated);
    c.Property("renderingWidth", &Display::get_renderingWidth);
    c.Property("renderingHeight", &Display::get_renderingHeight);
    c.Property("systemWidth", &Display::get_systemWidth);
    c.Property("systemHeight", &Display::get_systemHeight);
    c.Property("colorBuffer", &Display::get_colorBuffer);
    c.Property("depthBuffer", &Display::get_depthBuffer);
    c.Method("Activate", &Display::Activate);
    c.Method("SetRenderingResolution", &Display::SetRenderingResolution);
    c.Method("GetSystemExtImpl", &Display::GetSystemExtImpl, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetRenderingExtImpl", &Display::GetRenderingExtImpl, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetRenderingBuffersImpl", &Display::GetRenderingBuffersImpl, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("SetRenderingResolutionImpl", &Display::SetRenderingResolutionImpl, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("ActivateDisplayImpl", &Display::ActivateDisplayImpl, Access::Private).Attribute<WrapperlessIcall>();
    // These two run the C++ code above instead of a single internal call, so they lack the marker
    // their neighbours carry.
    c.Method("RecreateDisplayList", &Display::RecreateDisplayList, Access::Private);
    c.Method("FireDisplaysUpdated", &Display::FireDisplaysUpdated, Access::Private);
}
