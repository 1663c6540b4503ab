#pragma once
// The capability set-up both OpenGL ES versions share, and the extension queries all set-up code
// uses.

#include <initializer_list>

struct GraphicsCaps;

// Strings, limits, GPU family flags and the common optional features; run by the per-version
// set-ups after their entry tables are loaded. Leaves g_GraphicsCapsGLES pointing at caps->gles.
void InitCapsCommonGLES(GraphicsCaps* caps);

// Whether the current context advertises the extension. The extension string is read once and
// kept (a missing one is asked again next time, and the answer is false meanwhile).
bool QueryExtension(const char* name);
// Whether name occurs in the blank-separated list as a whole word.
bool FindGLExtension(const char* extensions, const char* name);
// Whether the current context advertises any of the extensions.
bool QueryAnyExtension(std::initializer_list<const char*> names);

// The render-texture format codes (the texture module's RenderTextureFormat values) that index the
// capability record's render-texture table.
namespace gles
{
enum RenderTextureFormatCode
{
    kRTARGB32 = 0,
    kRTDepth = 1,
    kRTARGBHalf = 2,
    kRTShadowMap = 3,
    kRTRGB565 = 4,
    kRTARGB4444 = 5,
    kRTARGB1555 = 6,
    kRTDefault = 7,
    kRT8 = 8,
    kRTDefaultHDR = 9,
    kRT10 = 10,
    kRTARGBFloat = 11,
    kRTRGFloat = 12,
    kRTRGHalf = 13,
    kRTRFloat = 14,
    kRTRHalf = 15,
    kRTR8 = 16,
    kRTARGBInt = 17,
    kRTRGInt = 18,
    kRTRInt = 19,
    kRT21 = 21,
};
} // namespace gles

namespace gles
{
// Forgets the kept extension string, so the next query reads the current context's.
void ForgetGLExtensions();
} // namespace gles

// For native plug-ins.
extern "C" int QuarnHasRenderingAPIExtension(const char* name);
