#pragma once
// The OpenGL ES 3.0 entry-point table (core functions) and the capability set-up of that version.

struct GraphicsCaps;

// Fills gExtFuncGLES3 and makes it the current table.
void ExtFuncGLES3_InitExt();
// Entry points, then the set-up both OpenGL ES versions share.
void InitCommonExtensionsGLES3(GraphicsCaps* caps);
