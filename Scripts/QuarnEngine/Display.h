// QuarnEngine.Display: the scripts' list of the device's screens. The engine rebuilds the list by
// name (RecreateDisplayList) at graphics start-up and when screens change, then tells the scripts
// through FireDisplaysUpdated.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace QuarnEngine
{
class Display : public System::Object
{
    OXBIND_CLASS(Display, System::Object)
public:
    // delegate void DisplaysUpdatedDelegate();
    class DisplaysUpdatedDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(DisplaysUpdatedDelegate, System::MulticastDelegate)
    public:
        void Invoke() { InvokeTyped<void>(); }
        Ref<System::IAsyncResult> BeginInvoke(Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            return Oxbind::BeginInvoke(this, callback, object);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };

    Display() = default;
    explicit Display(void* handle) : nativeDisplay(handle) {}

    // Element 0 is the main display; one placeholder with a zero handle until the engine publishes
    // the list. Read through Displays() from native code, which makes the placeholder first.
    static Ref<Oxbind::Array<Display>> displays;
    static Ref<Oxbind::Array<Display>> Displays();

    static Ref<Display> get_main();
    static void add_onDisplaysUpdated(Ref<DisplaysUpdatedDelegate> value);
    static void remove_onDisplaysUpdated(Ref<DisplaysUpdatedDelegate> value);

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();
    void Activate();
    void SetRenderingResolution(int32_t w, int32_t h);

    void* nativeDisplay = nullptr;

private:
    static void GetSystemExtImpl(void* nativeDisplay, int32_t& w, int32_t& h);
    static void GetRenderingExtImpl(void* nativeDisplay, int32_t& w, int32_t& h);
    static void GetRenderingBuffersImpl(void* nativeDisplay, RenderBuffer& color, RenderBuffer& depth);
    static void SetRenderingResolutionImpl(void* nativeDisplay, int32_t w, int32_t h);
    static void ActivateDisplayImpl(void* nativeDisplay);
    static void RecreateDisplayList(Ref<Oxbind::Array<void*>> nativeDisplay);
    static void FireDisplaysUpdated();
    static void EnsureList();

    static Ref<Display> _mainDisplay;
    static Ref<DisplaysUpdatedDelegate> onDisplaysUpdated;
};
} // namespace QuarnEngine
