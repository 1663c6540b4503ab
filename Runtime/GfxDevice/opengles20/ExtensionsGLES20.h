#pragma once
// The OpenGL ES 2.0 entry-point table: optional functionality reached through extension entry
// points, tried under the core name and then with each vendor suffix.

struct GraphicsCaps;

// Fills gExtFuncGLES2 and makes it the current table.
void ExtFuncGLES2_InitExt();
// Multisampling by resolve (APPLE) and by render-to-texture (IMG, EXT). Each output is set only
// when its family's entries all resolved; the entries always match the flags.
void ExtFuncGLES2_InitMSAASupport(bool* resolveMSAA, bool* renderToTextureMSAA, int* maxSamplesQuery);
// The OpenGL ES 2.0 part of the capability set-up.
void InitCommonExtensionsGLES2(GraphicsCaps* caps);
