/*
 * Fills the ES 3.0 entry-point table from the directly linked core functions, makes it the current
 * table, and then sets the capabilities that differ from the shared set-up. The table comes first,
 * so that the capability code after it can already call through gExtFuncGLES.
 */
#include "Runtime/GfxDevice/opengles30/ExtensionsGLES30.h"

#include "Runtime/GfxDevice/opengles/BinaryShadersGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <GLES3/gl3.h>

namespace
{
// More would not fit the attribute slots the engine's programs assume.
const int kMaxAttributesGLES3 = 11;
} // namespace

void ExtFuncGLES3_InitExt()
{
    ExtFuncGLES& ext = gExtFuncGLES3;
    ExtFuncGLES_InitCommonExt(&ext);
    ext.glGenQueries = &glGenQueries;
    ext.glDeleteQueries = &glDeleteQueries;
    ext.glBeginQuery = &glBeginQuery;
    ext.glEndQuery = &glEndQuery;
    ext.glGetQueryObjectuiv = &glGetQueryObjectuiv;
    ext.glGetProgramBinary = &glGetProgramBinary;
    ext.glProgramBinary = &glProgramBinary;
    ext.glGetActiveUniformBlockiv = &glGetActiveUniformBlockiv;
    ext.glGetActiveUniformBlockName = &glGetActiveUniformBlockName;
    ext.glUniformBlockBinding = &glUniformBlockBinding;
    ext.glGetActiveUniformsiv = &glGetActiveUniformsiv;
    ext.glBindBufferBase = &glBindBufferBase;
    ext.glMapBufferRange = &glMapBufferRange;
    ext.glUnmapBuffer = &glUnmapBuffer;
    ext.glFlushMappedBufferRange = &glFlushMappedBufferRange;
    ext.glRenderbufferStorageMultisample = &glRenderbufferStorageMultisample;
    gExtFuncGLES = &gExtFuncGLES3;
}

void InitCommonExtensionsGLES3(GraphicsCaps* caps)
{
    GraphicsCapsGLES& gles = caps->gles;
    ExtFuncGLES3_InitExt();
    caps->hasMultiSample = true;
    InitCapsCommonGLES(caps);
    // Lowers the limit but never raises it: 16 becomes 11, 8 stays 8. Eleven slots hold position,
    // colour, normal and eight texture coordinates, the layout ImmediateEnd uses.
    if (gles.maxAttributes > kMaxAttributesGLES3)
        gles.maxAttributes = kMaxAttributesGLES3;
    // The core enum has a different value from the OES half-float extension's.
    gles.halfFloatType = GL_HALF_FLOAT;
    gles.hasBinaryShaders = InitBinaryShadersSupportGLES();
    gles.useUniformBuffersForBuiltins = true;
    gles.highpFragmentDefault = true;
}
