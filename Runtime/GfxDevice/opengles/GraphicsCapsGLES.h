#pragma once
// The capability set-up both OpenGL ES versions share, and the extension queries all set-up code
// uses.

struct GraphicsCaps;

// Strings, limits, GPU family flags and the common optional features; run by the per-version
// set-ups after their entry tables are loaded. Leaves g_GraphicsCapsGLES pointing at caps->gles.
void InitCapsCommonGLES(GraphicsCaps* caps);

// Whether the current context advertises the extension. The extension string is read once and
// kept (a missing one is asked again next time, and the answer is false meanwhile).
bool QueryExtension(const char* name);
// Whether name occurs in the blank-separated list as a whole word.
bool FindGLExtension(const char* extensions, const char* name);

namespace gles
{
// Forgets the kept extension string, so the next query reads the current context's.
void ForgetGLExtensions();
} // namespace gles

// For native plug-ins.
extern "C" int QuarnHasRenderingAPIExtension(const char* name);
