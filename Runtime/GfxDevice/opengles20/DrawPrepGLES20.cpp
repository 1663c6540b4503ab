// The work before every draw of the OpenGL ES 2.0 device: derived matrices, fixed-function
// emulation values, the program (the current GLSL one or one generated for the fixed-function
// state), the per-draw built-in matrices and the renderer's property block.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DrawPrepGLES.h"
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MaterialPropertiesGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"

#include <GLES2/gl2.h>

namespace
{
gles::FixedFunctionProgramCacheGLES s_FixedFunctionPrograms(200);

class UniformMatrixUploader final : public gles::MatrixUploaderGLES
{
public:
    void Matrix4(const BuiltinShaderParamIndices::MatrixParamData& param, const float* m) override
    {
        GLES_CHK(glUniformMatrix4fv(param.gpuIndex, 1, GL_FALSE, m));
    }
    void Matrix3(const BuiltinShaderParamIndices::MatrixParamData& param, const float* m) override
    {
        GLES_CHK(glUniformMatrix3fv(param.gpuIndex, 1, GL_FALSE, m));
    }
};
} // namespace

void GfxDeviceGLES20::BeforeDrawCall(bool)
{
    DeviceStateGLES20& state = m_State;
    BuiltinShaderParamValues& builtins = m_BuiltinParamValues;

    gles2::PrepareDrawIntoActiveFBO();

    const gles::DrawMaterialGLES material = {state.matEmissive, state.matAmbient, state.matDiffuse, state.matSpecular,
                                             state.matShininess};
    gles::PrepareDrawBuiltins(state, material, m_FogParams, builtins);

    const gles::ProgramChoiceGLES choice =
        gles::ApplyDrawProgram(state, state.color, m_FogParams, builtins, s_FixedFunctionPrograms);
    m_BuiltinParamIndices[kShaderVertex] = choice.indices;

    UniformMatrixUploader uploader;
    gles::UploadPerDrawBuiltins(state, state.normalization, builtins, *choice.indices, choice.cache, uploader);

    SetValuesFunctorGLES functor;
    functor.device = this;
    functor.cache = choice.cache;
    ApplyMaterialPropertyBlockValuesES(m_MaterialProperties, m_MaterialPropertyValues, state.activeProgram,
                                       state.activeProgramParams, functor);
}

void ClearFixedFunctionPrograms() { s_FixedFunctionPrograms.Clear(); }
size_t GetFixedFunctionProgramCountGLES20() { return s_FixedFunctionPrograms.GetProgramCount(); }
size_t GetFixedFunctionFragmentShaderCountGLES20() { return s_FixedFunctionPrograms.GetFragmentShaderCount(); }
size_t GetFixedFunctionVertexShaderCountGLES20() { return s_FixedFunctionPrograms.GetVertexShaderCount(); }
