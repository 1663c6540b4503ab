// The work before every draw of the OpenGL ES 2.0 device: derived matrices, fixed-function
// emulation values, the program (the current GLSL one or one generated for the fixed-function
// state), the per-draw built-in matrices and the renderer's property block.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DrawPrepGLES.h"
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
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
    gles2::PrepareDrawIntoActiveFBO();

    const gles::ProgramChoiceGLES choice = PrepareDrawProgram(s_FixedFunctionPrograms);

    UniformMatrixUploader uploader;
    gles::UploadPerDrawBuiltins(m_State, m_State.normalization, m_BuiltinParamValues, *choice.indices, choice.cache,
                                uploader);

    ApplyMaterialPropertyBlock(choice.cache);
}

void ClearFixedFunctionPrograms() { s_FixedFunctionPrograms.Clear(); }
size_t GetFixedFunctionProgramCountGLES20() { return s_FixedFunctionPrograms.GetProgramCount(); }
size_t GetFixedFunctionFragmentShaderCountGLES20() { return s_FixedFunctionPrograms.GetFragmentShaderCount(); }
size_t GetFixedFunctionVertexShaderCountGLES20() { return s_FixedFunctionPrograms.GetVertexShaderCount(); }
