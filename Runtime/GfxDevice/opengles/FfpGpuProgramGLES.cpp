/*
 * Links two already compiled shaders into a GL program and prepares what is needed to draw with
 * it. The constructor does all the setup through Create: attribute locations, link, parameter
 * reflection, sampler units and the uniform cache. ApplyGpuProgramGLES then makes the program
 * current and uploads values from the parameters and cache filled there.
 */
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/UniformReflectionGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace
{
const int kMaxSamplerUnits = 8;
}

FfpGpuProgramGLES::FfpGpuProgramGLES(unsigned vertexShader, unsigned fragmentShader)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    // Assigned in the body because Create reads both shader members, which are declared after
    // m_Program and would still be unset in an initialiser for it.
    m_Program = Create();
}

FfpGpuProgramGLES::~FfpGpuProgramGLES()
{
    if (m_Program)
        GLES_CHK(glDeleteProgram(m_Program));
    m_UniformCache.Destroy();
}

unsigned FfpGpuProgramGLES::Create()
{
    GLuint program = 0;
    GLES_CHK(program = glCreateProgram());
    // Attribute locations take effect at link time, so they are bound before glLinkProgram.
    for (const GLSLESAttribute& attribute : g_GLSLESAttributes)
    {
        if (attribute.location >= 0 && attribute.location < gGraphicsCaps.gles.maxAttributes)
            GLES_CHK(glBindAttribLocation(program, GLuint(attribute.location), attribute.name));
    }
    GLES_CHK(glAttachShader(program, m_VertexShader));
    GLES_CHK(glAttachShader(program, m_FragmentShader));
    GLES_CHK(glLinkProgram(program));
    GLint linked = GL_FALSE;
    GLES_CHK(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    // A failed link leaves m_Program at 0, with the parameters unfilled and the cache not created.
    if (linked == GL_FALSE)
    {
        GlslGpuProgramGLES::ParseGlslErrors(program, kErrorLinkProgram, nullptr);
        GLES_CHK(glDeleteProgram(program));
        return 0;
    }

    // glUniform1i writes to the current program, so this one is bound before the sampler units are
    // set.
    gles::UseGLSLProgram(*g_DeviceStateGLES, program);
    FillParamsBaseGLES(program, m_Params, nullptr, false);
    // Generated samplers are named by their unit.
    for (int unit = 0; unit < kMaxSamplerUnits; ++unit)
    {
        char name[24];
        snprintf(name, sizeof(name), "u_sampler%d", unit);
        GLint location = -1;
        GLES_CHK(location = glGetUniformLocation(program, name));
        if (location != -1)
            GLES_CHK(glUniform1i(location, unit));
    }
    if (IsGfxDevice())
    {
        for (const ConstantBuffer& buffer : m_Params.GetConstantBuffers())
            GetRealGfxDevice().SetConstantBufferInfo(buffer.m_Name, buffer.m_Size);
    }
    m_UniformCache.Create(&m_Params, -1, -1);
    return program;
}

void FfpGpuProgramGLES::ApplyGpuProgramGLES(const BuiltinShaderParamValues& builtins,
                                            ConstantBuffersGLES& constantBuffers)
{
    gles::UseGLSLProgram(*g_DeviceStateGLES, m_Program);
    // Old buffer binds are dropped before the upload below makes new ones.
    if (gGraphicsCaps.gles.useUniformBuffersForBuiltins)
        constantBuffers.ResetBinds();
    ApplyValuesBaseGLES(&m_UniformCache, m_Params, &builtins, nullptr);
}
