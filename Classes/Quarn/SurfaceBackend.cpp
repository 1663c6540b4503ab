/*
 * Resolves a rendering API code to a set of surface function pointers. A pointer stored in the
 * override table wins; otherwise a switch picks one of the built-in sets. Callers receive a
 * reference and call through its slots, so branching on the API stays in this one place.
 */
#include "Classes/Quarn/SurfaceBackend.h"

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/Quarn/RenderingMTL.h"

namespace
{
// The downcast is unchecked, so a record must go only to the table of the API it was created for.
QuarnDisplaySurfaceGLES* GLES(QuarnDisplaySurfaceBase* s)
{
    return static_cast<QuarnDisplaySurfaceGLES*>(s);
}

// Entries are matched to DisplaySurfaceFunctions by position, so both orders must change together.
// Lambdas without captures convert to plain function pointers.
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
// Fills each slot, so callers can call through it without testing for null.
const DisplaySurfaceFunctions kNone = {Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing,
                                       [](const QuarnDisplaySurfaceBase*) { return false; }, NothingPerFrame, NothingPerFrame};

const int kAPICount = 5;
// Null: the built-in entry.
const DisplaySurfaceFunctions* s_Table[kAPICount] = {};

const DisplaySurfaceFunctions& BuiltIn(int api)
{
    switch (api)
    {
    case apiOpenGLES2:
    case apiOpenGLES3:
        return kGLES;
    case apiMetal:
        return MetalSurfaceFunctions();
    default:
        return kNone;
    }
}
} // namespace

const DisplaySurfaceFunctions& SurfaceFunctionsForAPI(int api)
{
    // Guards the array index: -1 or 5 gives the do-nothing set instead of reading outside the
    // table.
    if (api < 0 || api >= kAPICount)
        return kNone;
    return s_Table[api] != nullptr ? *s_Table[api] : BuiltIn(api);
}

// Only the pointer is stored, so the given table must outlive its registration. Codes out of range
// are ignored.
void SetSurfaceFunctionsForAPI(int api, const DisplaySurfaceFunctions* functions)
{
    if (api >= 0 && api < kAPICount)
        s_Table[api] = functions;
}
