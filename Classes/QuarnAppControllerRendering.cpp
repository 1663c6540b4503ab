// The delegate's frame driver: the rendering-API choice at launch (with the Metal check), the
// display link that runs one shell frame per firing with at most one outstanding, and the
// frame-rate callback.

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Classes/SystemVersion.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"

namespace
{
const char kMetalFrameworkPath[] = "/System/Library/Frameworks/Metal.framework";

// The framework's bundle: the stand-in's class table when the bundle's folder exists.
MTLBundle* LoadBundleFolder(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    return new MTLBundle;
}

void* FindLoadedFunction(const char* name)
{
    return dlsym(RTLD_DEFAULT, name);
}

const MetalFrameworkLoader kPlatformLoader = {&LoadBundleFolder, &FindLoadedFunction};
const MetalFrameworkLoader* s_Loader = &kPlatformLoader;

// The check's objects, owned.
MTLBundle* s_MetalBundle = nullptr;
MTLDevice* s_MetalDevice = nullptr;
} // namespace

void SetMetalFrameworkLoader(const MetalFrameworkLoader* loader)
{
    s_Loader = loader != nullptr ? loader : &kPlatformLoader;
}

bool MetalCheck()
{
    ReleaseMetalObjects();
    s_MetalBundle = s_Loader->loadBundle(kMetalFrameworkPath);
    if (s_MetalBundle != nullptr)
    {
        using CreateDevice = MTLDevice* (*)();
        if (auto create = reinterpret_cast<CreateDevice>(s_Loader->findFunction("MTLCreateSystemDefaultDevice")))
            s_MetalDevice = create();
        if (s_MetalDevice != nullptr)
            return true;
    }
    ReleaseMetalObjects();
    return false;
}

void ReleaseMetalObjects()
{
    MTLRelease(s_MetalDevice);
    MTLRelease(s_MetalBundle);
    s_MetalDevice = nullptr;
    s_MetalBundle = nullptr;
}

extern "C" void* QuarnGetMetalBundle()
{
    return s_MetalBundle;
}

extern "C" void* QuarnGetMetalDevice()
{
    return s_MetalDevice;
}

namespace
{
// The context made here becomes the data context handed to the engine.
std::shared_ptr<EAGLContext> GLESCheck(int api)
{
    return EAGLContext::Create(api);
}
} // namespace

void QuarnAppController::SelectRenderingAPI()
{
    if (QuarnSelectedRenderingAPI() != 0)
    {
        PlatformAssertionFailure("[QuarnAppController selectRenderingApi] called twice", "Classes/QuarnAppController+Rendering", __LINE__);
        return;
    }
    struct Candidate
    {
        int api;
        bool enabled;
    } const candidates[] = {{apiMetal, _ios80orNewer}, {apiOpenGLES3, _ios70orNewer}, {apiOpenGLES2, true}};
    for (const Candidate& candidate : candidates)
    {
        if (!candidate.enabled || !QuarnIsRenderingAPISupported(candidate.api))
            continue;
        if (candidate.api == apiMetal)
        {
            if (MetalCheck())
            {
                SetSelectedRenderingAPI(candidate.api, nullptr);
                return;
            }
            continue;
        }
        if (std::shared_ptr<EAGLContext> context = GLESCheck(candidate.api))
        {
            SetSelectedRenderingAPI(candidate.api, std::move(context));
            return;
        }
    }
    // Nothing can render: say so instead of failing later on the unset selection.
    std::printf("   %s\n", "no rendering API could be created (Metal, OpenGL ES 3.0 and OpenGL ES 2.0 were tried or not allowed)");
    std::fflush(stdout);
    std::exit(1);
}

int QuarnAppController::RenderingAPI() const
{
    if (QuarnSelectedRenderingAPI() == 0)
        PlatformAssertionFailure("[QuarnAppController renderingAPI] called before [QuarnAppController selectRenderingApi]",
                                 "Classes/QuarnAppController+Rendering", __LINE__);
    return QuarnSelectedRenderingAPI();
}

void QuarnAppController::CreateDisplayLink()
{
    // Single precision, as the interval has always been computed.
    const int interval = int(60.0f / float(QuarnGetTargetFPS()));
    PLATFORM_ASSERT(interval >= 1, "animationFrameInterval >= 1");
    _displayLink = CADisplayLink::Create([this] { RepaintDisplayLink(); });
    _displayLink->SetFrameInterval(interval);
    _displayLink->AddToMainRunLoop();
}

void QuarnAppController::RepaintDisplayLink()
{
    // A paused link does not fire: one shell frame outstanding at most.
    _displayLink->SetPaused(true);
    DispatchAsyncMain([this] {
        if (!_didResignActive)
            Repaint();
        _displayLink->SetPaused(false);
    });
}

void QuarnAppController::CallbackFramerateChange(int fps)
{
    int interval = 1;
    if (fps >= 1)
    {
        interval = int(60.0 / fps);
        if (interval < 1)
            interval = 1;
    }
    if (_displayLink)
        _displayLink->SetFrameInterval(interval);
}
