#pragma once
// The Metal surfaces of a display: the layer set-up, the off-screen target, multisample, depth and
// stencil textures, their engine render surfaces, and the frame bracket that commits each frame's
// command buffer with a handler reporting the finished frame number. The surface table serves the
// Metal API code (MetalSurfaceFunctions, SurfaceFunctionsForAPI).

struct QuarnDisplaySurfaceMTL;
struct DisplaySurfaceFunctions;

void InitRenderingMTL();
void CreateSystemRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(QuarnDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(QuarnDisplaySurfaceMTL* surface);
void CreateQuarnRenderBuffersMTL(QuarnDisplaySurfaceMTL* surface);
void DestroyQuarnRenderBuffersMTL(QuarnDisplaySurfaceMTL* surface);
void PreparePresentMTL(QuarnDisplaySurfaceMTL* surface);
void PresentMTL(QuarnDisplaySurfaceMTL* surface);
void PrepareRenderingMTL(QuarnDisplaySurfaceMTL* surface);
void TeardownRenderingMTL(QuarnDisplaySurfaceMTL* surface);
// Once per frame, before and after the player loop; the main display's surface is given.
void PrepareFrameRenderingMTL(QuarnDisplaySurfaceMTL* mainSurface);
void TeardownFrameRenderingMTL();
// Lets go of what the record holds besides its textures: the drawable, the layer, the device and
// the command queue (when its display goes).
void ReleaseSurfaceObjectsMTL(QuarnDisplaySurfaceMTL* surface);

const DisplaySurfaceFunctions& MetalSurfaceFunctions();
