#pragma once
// Optional GL entry points looked up by name at run time. Each OpenGL ES version has its own
// table (gExtFuncGLES2, gExtFuncGLES3); gExtFuncGLES points at the one the selected device
// loaded. An entry is null when the running GL does not provide it: test it, or the capability
// flag set from the same look-up, before calling.

#include <GLES2/gl2.h>

typedef void (*DebugMessageCallbackGLES)(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                         const GLchar* message, const void* userParam);

struct ExtFuncGLES
{
    void (*glPushGroupMarker)(GLsizei length, const GLchar* marker) = nullptr;
    void (*glPopGroupMarker)() = nullptr;
    void (*glGenQueries)(GLsizei n, GLuint* ids) = nullptr;
    void (*glDeleteQueries)(GLsizei n, const GLuint* ids) = nullptr;
    void (*glBeginQuery)(GLenum target, GLuint id) = nullptr;
    void (*glEndQuery)(GLenum target) = nullptr;
    void (*glGetQueryObjectuiv)(GLuint id, GLenum pname, GLuint* params) = nullptr;
    void (*glGetProgramBinary)(GLuint program, GLsizei bufSize, GLsizei* length, GLenum* binaryFormat,
                               void* binary) = nullptr;
    void (*glProgramBinary)(GLuint program, GLenum binaryFormat, const void* binary, GLsizei length) = nullptr;
    void (*glGetActiveUniformBlockiv)(GLuint program, GLuint index, GLenum pname, GLint* params) = nullptr;
    void (*glGetActiveUniformBlockName)(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                        GLchar* name) = nullptr;
    void (*glUniformBlockBinding)(GLuint program, GLuint index, GLuint binding) = nullptr;
    void (*glGetActiveUniformsiv)(GLuint program, GLsizei count, const GLuint* indices, GLenum pname,
                                  GLint* params) = nullptr;
    void (*glBindBufferBase)(GLenum target, GLuint index, GLuint buffer) = nullptr;
    void* (*glMapBufferRange)(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) = nullptr;
    GLboolean (*glUnmapBuffer)(GLenum target) = nullptr;
    void (*glFlushMappedBufferRange)(GLenum target, GLintptr offset, GLsizeiptr length) = nullptr;
    void (*glRenderbufferStorageMultisample)(GLenum target, GLsizei samples, GLenum internalformat, GLsizei width,
                                             GLsizei height) = nullptr;
    void (*glAlphaFuncQCOM)(GLenum func, GLclampf ref) = nullptr;
    void (*glDebugMessageControl)(GLenum source, GLenum type, GLenum severity, GLsizei count, const GLuint* ids,
                                  GLboolean enabled) = nullptr;
    void (*glDebugMessageCallback)(DebugMessageCallbackGLES callback, const void* userParam) = nullptr;
    void (*glQueryCounter)(GLuint id, GLenum target) = nullptr;
    void (*glGetQueryObjectui64v)(GLuint id, GLenum pname, GLuint64* params) = nullptr;
    void (*glDiscardFramebuffer)(GLenum target, GLsizei numAttachments, const GLenum* attachments) = nullptr;
    void* (*glMapBuffer)(GLenum target, GLenum access) = nullptr;
    void (*glDrawBuffers)(GLsizei n, const GLenum* bufs) = nullptr;
    void (*glResolveMultisampleFramebufferAPPLE)() = nullptr;
    void (*glFramebufferTexture2DMultisample)(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                              GLint level, GLsizei samples) = nullptr;
};

extern ExtFuncGLES gExtFuncGLES2;
extern ExtFuncGLES gExtFuncGLES3;
extern ExtFuncGLES* gExtFuncGLES;

// The named symbol of the running process, else the EGL look-up of that name; null when neither
// has it. A test's query override (GLESCheck.h) answers instead when it has a resolver.
void* GetGLExtProcAddress(const char* name);

// Looks up the entries both versions share: debug markers, the Qualcomm alpha test, the timer
// query counter and 64-bit results, and debug output.
void ExtFuncGLES_InitCommonExt(ExtFuncGLES* table);

// Stores the address of a looked-up function in an entry of any function type.
template<class Function>
inline void SetExtEntry(Function*& entry, void* address)
{
    entry = reinterpret_cast<Function*>(address);
}
