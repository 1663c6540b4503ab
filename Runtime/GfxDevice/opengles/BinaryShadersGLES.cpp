#include "Runtime/GfxDevice/opengles/BinaryShadersGLES.h"

// Stand-in until the GLSL programs of issue 34 (OpenGL ES I, binary program cache) land: no cache.
bool InitBinaryShadersSupportGLES()
{
    return false;
}
