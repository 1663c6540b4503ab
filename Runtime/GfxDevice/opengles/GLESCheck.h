#pragma once
// The checking wrapper every GL call of the OpenGL ES back ends goes through, and the GL queries
// the capability set-up reads. Both can be watched or answered by tests: an observer sees the text
// of every wrapped call, and a query override answers glGetString/glGetIntegerv and resolves entry
// points in place of the driver (vendor paths the test driver lacks run on fake strings).

#include "QuarnConfig.h"

#include <GLES2/gl2.h>

namespace gles
{
// Called after each wrapped call with its source text ("glUseProgram(program)").
typedef void (*GLCallObserver)(const char* callText);
// Installs an observer (null removes it); returns the previous one.
GLCallObserver SetGLCallObserver(GLCallObserver observer);

namespace internal
{
extern GLCallObserver g_CallObserver;
void ReportGLError(GLenum error, const char* callText, const char* file, int line);
} // namespace internal

// With assertions on, logs "OpenGLES error 0x%04X in %s (%s:%d)" when GL reports an error.
// Inline: it follows every GL call of the back ends, and a call of its own costs about as much
// as the glGetError (together a fifth of a changed glUniform4fv on Mesa).
inline void AfterGLCall(const char* callText, const char* file, int line)
{
    if (internal::g_CallObserver)
        internal::g_CallObserver(callText);
#if QUARN_ENABLE_ASSERTS
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        internal::ReportGLError(error, callText, file, line);
#else
    (void)file;
    (void)line;
#endif
}

// Answers in place of the driver. A member left null, or one returning false, lets the real GL
// answer; getString may answer null (the driver's "no string").
struct GLQueryOverride
{
    bool (*getString)(unsigned name, const char** value) = nullptr;
    bool (*getInteger)(unsigned name, int* value) = nullptr;
    // Entry-point look-up by name; replaces the process's own symbols and EGL entirely.
    void* (*resolveProc)(const char* name) = nullptr;
};
// Null restores the driver. The override must outlive its use.
void SetGLQueryOverride(const GLQueryOverride* queries);
const GLQueryOverride* GetGLQueryOverride();

const char* GetGLString(unsigned name);
// Leaves value unchanged when GL answers nothing (the caller's starting value stands).
void GetGLInteger(unsigned name, int* value);
} // namespace gles

#define GLES_CHK(expr)                                    \
    do                                                    \
    {                                                     \
        expr;                                             \
        ::gles::AfterGLCall(#expr, __FILE__, __LINE__);   \
    } while (0)
