#include "Classes/Quarn/SurfaceBackend.h"

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"

namespace
{
QuarnDisplaySurfaceGLES* GLES(QuarnDisplaySurfaceBase* s)
{
    return static_cast<QuarnDisplaySurfaceGLES*>(s);
}

const DisplaySurfaceFunctions kGLES = {
    [](QuarnDisplaySurfaceBase* s) { CreateSystemRenderingSurfaceGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { DestroySystemRenderingSurfaceGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { CreateRenderingSurfaceGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { DestroyRenderingSurfaceGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { CreateSharedDepthbufferGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { DestroySharedDepthbufferGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { CreateQuarnRenderBuffersGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { DestroyQuarnRenderBuffersGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { PreparePresentGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { PresentGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { PrepareRenderingGLES(GLES(s)); },
    [](QuarnDisplaySurfaceBase* s) { TeardownRenderingGLES(GLES(s)); },
    [](const QuarnDisplaySurfaceBase* s) { return static_cast<const QuarnDisplaySurfaceGLES*>(s)->systemFramebuffer != 0; },
    PrepareFrameRenderingGLES,
    TeardownFrameRenderingGLES,
};

void Nothing(QuarnDisplaySurfaceBase*) {}
void NothingPerFrame() {}
const DisplaySurfaceFunctions kNone = {Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing,
                                       [](const QuarnDisplaySurfaceBase*) { return false; }, NothingPerFrame, NothingPerFrame};

const int kAPICount = 5;
const DisplaySurfaceFunctions* s_Table[kAPICount] = {&kNone, &kNone, &kGLES, &kGLES, &kNone};
const DisplaySurfaceFunctions* const kBuiltIn[kAPICount] = {&kNone, &kNone, &kGLES, &kGLES, &kNone};
} // namespace

const DisplaySurfaceFunctions& SurfaceFunctionsForAPI(int api)
{
    return api >= 0 && api < kAPICount ? *s_Table[api] : kNone;
}

void SetSurfaceFunctionsForAPI(int api, const DisplaySurfaceFunctions* functions)
{
    if (api >= 0 && api < kAPICount)
        s_Table[api] = functions ? functions : kBuiltIn[api];
}
