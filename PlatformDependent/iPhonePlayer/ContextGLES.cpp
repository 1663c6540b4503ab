/*
 * Connects the GLES device to the EAGL contexts owned by the application side. Create fetches and
 * remembers the data and main-screen contexts, and Acquire makes the main-screen one current. The
 * install functions hand these operations to the GLES 2.0 and 3.0 devices as hook tables.
 */
#include "PlatformDependent/iPhonePlayer/ContextGLES.h"

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/QuarnAppController.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"

namespace
{
EAGLContext* sDataContext = nullptr;
EAGLContext* sMainScreenContext = nullptr;

EAGLContext* FetchMainScreenContext()
{
    EAGLContext* context = QuarnGetMainScreenContextGLES();
    if (context == nullptr)
        context = QuarnGetMainScreenContextGLES();
    return context;
}
} // namespace

namespace ContextGLES
{
bool Create(int)
{
    sDataContext = QuarnGetDataContextEAGL();
    int width = 0, height = 0;
    // Supplies the size for the window rectangle set below, and runs before the main-screen
    // context is fetched.
    QuarnInitMainScreenRenderingCallback(&width, &height);
    sMainScreenContext = FetchMainScreenContext();
    QuarnMakeCurrentContextEAGL(sMainScreenContext);
    SetRenderWindowRect(0, 0, width, height);
    return sDataContext != nullptr;
}

bool IsValid()
{
    return true;
}

bool HandleInvalidState(bool* needsReload)
{
    // The output is optional. No reload is ever requested, and the state is always reported as
    // handled.
    if (needsReload)
        *needsReload = false;
    return true;
}

void Acquire()
{
    // Covers a context that was not available in Create or was forgotten by Destroy.
    if (sMainScreenContext == nullptr)
        sMainScreenContext = FetchMainScreenContext();
    QuarnMakeCurrentContextEAGL(sMainScreenContext);
}

void Destroy()
{
    // Only the remembered pointers are dropped; no context is deleted or made non-current here.
    sDataContext = nullptr;
    sMainScreenContext = nullptr;
}

EAGLContext* GetDataContext()
{
    return sDataContext;
}

EAGLContext* GetMainScreenContext()
{
    return sMainScreenContext;
}
} // namespace ContextGLES

void AcquireGLES20Context()
{
    ContextGLES::Acquire();
}

void AcquireGLES30Context()
{
    ContextGLES::Acquire();
}

void ReleaseGLES20Context()
{
    QuarnMakeCurrentContextEAGL(nullptr);
}

void ReleaseGLES30Context()
{
    QuarnMakeCurrentContextEAGL(nullptr);
}

void ShutdownGLES30() {}

void ReregisterMainDisplaySurfacesGLES()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    QuarnDisplaySurfaceGLES* surface = main ? main->SurfaceGLES() : nullptr;
    // Without a main display, a surface or an engine colour buffer there is nothing to register
    // again.
    if (surface == nullptr || surface->engineColorBuffer == nullptr)
        return;
    // The render buffers are created with the surface's own context current, and the previous
    // context returns at the end of the scope.
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    // The next frame makes the pair the default framebuffer again (PrepareFrameRenderingGLES).
    CreateQuarnRenderBuffersGLES(surface);
}

void InstallContextHooksGLES20()
{
    // Static because its address is handed over, so the table must outlive this call.
    static const ContextHooksGLES20 hooks = {&ContextGLES::Create, &ContextGLES::IsValid, &ContextGLES::HandleInvalidState,
                                             &AcquireGLES20Context, &ReleaseGLES20Context, &ReregisterMainDisplaySurfacesGLES};
    SetContextHooksGLES20(&hooks);
}

void InstallContextHooksGLES30()
{
    static const ContextHooksGLES20 hooks = {&ContextGLES::Create, &ContextGLES::IsValid, &ContextGLES::HandleInvalidState,
                                             &AcquireGLES30Context, &ReleaseGLES30Context, &ReregisterMainDisplaySurfacesGLES};
    SetContextHooksGLES30(&hooks);
}
