#include "Runtime/GfxDevice/opengles/GLESCheck.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2.h>

namespace gles
{
namespace
{
const GLQueryOverride* gQueryOverride = nullptr;
} // namespace

GLCallObserver SetGLCallObserver(GLCallObserver observer)
{
    GLCallObserver old = internal::g_CallObserver;
    internal::g_CallObserver = observer;
    return old;
}

namespace internal
{
GLCallObserver g_CallObserver = nullptr;

// The console shows the line of this ErrorString with the message: it stays on the line it had
// before the check moved inline.
void ReportGLError(GLenum error, const char* callText, const char* file, int line)
{
    ErrorString(Format("OpenGLES error 0x%04X in %s (%s:%d)", error, callText, file, line));
}
} // namespace internal

void SetGLQueryOverride(const GLQueryOverride* queries)
{
    gQueryOverride = queries;
}

const GLQueryOverride* GetGLQueryOverride()
{
    return gQueryOverride;
}

const char* GetGLString(unsigned name)
{
    const char* value = nullptr;
    if (gQueryOverride && gQueryOverride->getString && gQueryOverride->getString(name, &value))
        return value;
    return reinterpret_cast<const char*>(glGetString(name));
}

void GetGLInteger(unsigned name, int* value)
{
    if (gQueryOverride && gQueryOverride->getInteger && gQueryOverride->getInteger(name, value))
        return;
    GLint answer = *value;
    glGetIntegerv(name, &answer);
    // An enum this driver does not know: keep the starting value and leave no error behind.
    if (glGetError() == GL_NO_ERROR)
        *value = answer;
}
} // namespace gles
