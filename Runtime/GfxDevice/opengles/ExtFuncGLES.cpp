/*
 * Fills a table of optional GL entry points by looking up each name at run time.
 * GetGLExtProcAddress asks the query override, then the process's own symbols, then EGL.
 * ExtFuncGLES_InitCommonExt stores the results for the shared entries, null included, and leaves
 * the rest of the table untouched.
 */
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"

#include "Runtime/GfxDevice/opengles/GLESCheck.h"

#include <EGL/egl.h>
#include <dlfcn.h>

ExtFuncGLES gExtFuncGLES2;
ExtFuncGLES gExtFuncGLES3;
ExtFuncGLES* gExtFuncGLES = nullptr;

void* GetGLExtProcAddress(const char* name)
{
    // A resolver's null is final: the real look-ups are not tried after it.
    if (const gles::GLQueryOverride* queries = gles::GetGLQueryOverride(); queries && queries->resolveProc)
        return queries->resolveProc(name);
    // A null path gives a handle on the program itself and the libraries loaded with it; it is
    // opened once and kept.
    static void* const self = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (self)
    {
        if (void* address = dlsym(self, name))
            return address;
    }
    // Extension functions are not exported symbols of the GL library; EGL hands them out.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

namespace
{
void* FirstResolved(const char* first, const char* second)
{
    if (void* address = GetGLExtProcAddress(first))
        return address;
    return GetGLExtProcAddress(second);
}
} // namespace

void ExtFuncGLES_InitCommonExt(ExtFuncGLES* table)
{
    SetExtEntry(table->glPushGroupMarker, GetGLExtProcAddress("glPushGroupMarkerEXT"));
    SetExtEntry(table->glPopGroupMarker, GetGLExtProcAddress("glPopGroupMarkerEXT"));
    SetExtEntry(table->glAlphaFuncQCOM, GetGLExtProcAddress("glAlphaFuncQCOM"));
    SetExtEntry(table->glQueryCounter, FirstResolved("glQueryCounterEXT", "glQueryCounterNV"));
    SetExtEntry(table->glGetQueryObjectui64v, FirstResolved("glGetQueryObjectui64vEXT", "glGetQueryObjectui64vNV"));
    SetExtEntry(table->glDebugMessageControl, GetGLExtProcAddress("glDebugMessageControlKHR"));
    SetExtEntry(table->glDebugMessageCallback, GetGLExtProcAddress("glDebugMessageCallbackKHR"));
    // The unsuffixed names are tried only when both KHR ones are absent, so the two entries never
    // mix name sets.
    if (!table->glDebugMessageControl && !table->glDebugMessageCallback)
    {
        SetExtEntry(table->glDebugMessageControl, GetGLExtProcAddress("glDebugMessageControl"));
        SetExtEntry(table->glDebugMessageCallback, GetGLExtProcAddress("glDebugMessageCallback"));
    }
}
