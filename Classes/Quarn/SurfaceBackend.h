#pragma once
// The surface operations of each rendering API, from one table indexed by the API code: the
// display connection rebuilds, presents and frames its surface through it. OpenGL ES 2 and 3
// share the OpenGL ES entry, Metal has its own (RenderingMTL), other codes the entry that does
// nothing. Tests may put a recording table in an API's place.

struct QuarnDisplaySurfaceBase;

struct DisplaySurfaceFunctions
{
    void (*createSystem)(QuarnDisplaySurfaceBase*);
    void (*destroySystem)(QuarnDisplaySurfaceBase*);
    void (*createRendering)(QuarnDisplaySurfaceBase*);
    void (*destroyRendering)(QuarnDisplaySurfaceBase*);
    void (*createDepth)(QuarnDisplaySurfaceBase*);
    void (*destroyDepth)(QuarnDisplaySurfaceBase*);
    void (*createEngineBuffers)(QuarnDisplaySurfaceBase*);
    void (*destroyEngineBuffers)(QuarnDisplaySurfaceBase*);
    void (*preparePresent)(QuarnDisplaySurfaceBase*);
    void (*present)(QuarnDisplaySurfaceBase*);
    void (*prepareRendering)(QuarnDisplaySurfaceBase*);
    void (*teardownRendering)(QuarnDisplaySurfaceBase*);
    // Whether the on-screen buffer exists.
    bool (*hasSystemBuffer)(const QuarnDisplaySurfaceBase*);
    void (*prepareFrameRendering)();
    void (*teardownFrameRendering)();
};

const DisplaySurfaceFunctions& SurfaceFunctionsForAPI(int api);
// Null restores the built-in entry.
void SetSurfaceFunctionsForAPI(int api, const DisplaySurfaceFunctions* functions);
