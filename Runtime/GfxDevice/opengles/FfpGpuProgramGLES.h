#pragma once
// The GL program linking a pair of generated fixed-function shaders. The shaders belong to the
// device's shader caches and outlive the program.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

class BuiltinShaderParamValues;
class ConstantBuffersGLES;

class FfpGpuProgramGLES
{
public:
    FfpGpuProgramGLES(unsigned vertexShader, unsigned fragmentShader);
    ~FfpGpuProgramGLES();
    FfpGpuProgramGLES(const FfpGpuProgramGLES&) = delete;
    FfpGpuProgramGLES& operator=(const FfpGpuProgramGLES&) = delete;

    // Binds the program and uploads the built-in values it reads.
    void ApplyGpuProgramGLES(const BuiltinShaderParamValues& builtins, ConstantBuffersGLES& constantBuffers);

    unsigned GetGLProgram() const { return m_Program; }
    const GpuProgramParameters& GetParams() const { return m_Params; }
    UniformCacheGLES& GetUniformCache() { return m_UniformCache; }

private:
    // Links the program; 0 on failure.
    unsigned Create();

    UniformCacheGLES m_UniformCache;
    unsigned m_Program = 0;
    unsigned m_VertexShader;
    unsigned m_FragmentShader;
    GpuProgramParameters m_Params;
};
