/*
 * Dispatches to the one active back end through a table whose order must match the
 * UIKitBackendKind values, and holds the two sinks that a window back end fetches for each pointer
 * or key event it delivers.
 */
#include "Platform/UIKit/Backend.h"

#include <cstdlib>

namespace
{
const UIKitBackend* const s_Backends[int(UIKitBackendKind::kCount)] = {&kHeadlessUIKitBackend, &kSDL2UIKitBackend};
UIKitBackendKind s_Kind = UIKitBackendKind::kHeadless;
} // namespace

const UIKitBackend& GetUIKitBackend()
{
    return *s_Backends[int(s_Kind)];
}

UIKitBackendKind GetUIKitBackendKind()
{
    return s_Kind;
}

bool SetUIKitBackend(UIKitBackendKind kind)
{
    if (kind == s_Kind)
        return true;
    GetUIKitBackend().shutdown();
    // Headless is selected before the new kind is tried, so an out-of-range kind or a failed
    // initialize never leaves the back end just shut down selected.
    s_Kind = UIKitBackendKind::kHeadless;
    if (int(kind) < 0 || kind >= UIKitBackendKind::kCount || !s_Backends[int(kind)]->initialize())
        return false;
    s_Kind = kind;
    return true;
}

UIKitBackendKind PreferredUIKitBackendKind()
{
    const char* display = getenv("DISPLAY");
    return display && *display ? UIKitBackendKind::kSDL2 : UIKitBackendKind::kHeadless;
}

namespace
{
PointerTouchSink s_PointerSink = nullptr;
KeyEventSink s_KeySink = nullptr;
}

void SetKeyEventSink(KeyEventSink sink)
{
    s_KeySink = sink;
}

KeyEventSink GetKeyEventSink()
{
    return s_KeySink;
}

void SetPointerTouchSink(PointerTouchSink sink)
{
    s_PointerSink = sink;
}

PointerTouchSink GetPointerTouchSink()
{
    return s_PointerSink;
}
