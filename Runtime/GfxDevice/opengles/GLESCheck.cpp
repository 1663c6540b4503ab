#include "Runtime/GfxDevice/opengles/GLESCheck.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2.h>

namespace gles
{
namespace
{
GLCallObserver gCallObserver = nullptr;
const GLQueryOverride* gQueryOverride = nullptr;
} // namespace

GLCallObserver SetGLCallObserver(GLCallObserver observer)
{
    GLCallObserver old = gCallObserver;
    gCallObserver = observer;
    return old;
}

void AfterGLCall(const char* callText, const char* file, int line)
{
    if (gCallObserver)
        gCallObserver(callText);
#if QUARN_ENABLE_ASSERTS
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        ErrorString(Format("OpenGLES error 0x%04X in %s (%s:%d)", error, callText, file, line));
#else
    (void)file;
    (void)line;
#endif
}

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
