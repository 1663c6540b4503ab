// The work before every draw of the OpenGL ES 3.0 device. Unlike 2.0 the framebuffer is already
// bound, every built-in matrix may live in a uniform buffer, programs are generated for GLSL ES
// 3.00, and the dirty uniform buffers are pushed to GL last.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DrawPrepGLES.h"
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"

#include <GLES3/gl3.h>

namespace
{
gles::FixedFunctionProgramCacheGLES s_FixedFunctionProgramsGLES30(300);

// Built-ins in a uniform block are written into the block's CPU copy; the rest go to uniforms.
class BlockMatrixUploader final : public gles::MatrixUploaderGLES
{
public:
    BlockMatrixUploader(const GpuProgramParameters::ConstantBufferList* blocks, ConstantBuffersGLES& buffers)
        : m_Blocks(blocks), m_Buffers(buffers)
    {
    }
    void Matrix4(const BuiltinShaderParamIndices::MatrixParamData& param, const float* m) override
    {
        if (param.cbID == -1)
            GLES_CHK(glUniformMatrix4fv(param.gpuIndex, 1, GL_FALSE, m));
        else
            ToBlock(param, m, 64);
    }
    void Matrix3(const BuiltinShaderParamIndices::MatrixParamData& param, const float* m) override
    {
        if (param.cbID == -1)
            GLES_CHK(glUniformMatrix3fv(param.gpuIndex, 1, GL_FALSE, m));
        else
            ToBlock(param, m, 36);
    }

private:
    void ToBlock(const BuiltinShaderParamIndices::MatrixParamData& param, const float* m, int bytes)
    {
        if (m_Blocks == nullptr)
            return;
        for (const ConstantBuffer& block : *m_Blocks)
        {
            if (block.m_Name != param.cbID)
                continue;
            const int position = m_Buffers.FindAndBindCB(block.m_Name, block.m_BindIndex, block.m_Size);
            m_Buffers.SetCBConstant(position, param.gpuIndex, m, bytes);
            return;
        }
    }

    const GpuProgramParameters::ConstantBufferList* m_Blocks;
    ConstantBuffersGLES& m_Buffers;
};
} // namespace

void GfxDeviceGLES30::BeforeDrawCall(bool)
{
    const gles::ProgramChoiceGLES choice = PrepareDrawProgram(s_FixedFunctionProgramsGLES30);

    BlockMatrixUploader uploader(&choice.params->GetConstantBuffers(), m_State.constantBuffers);
    gles::UploadPerDrawBuiltins(m_State, m_State.normalization, m_BuiltinParamValues, *choice.indices, choice.cache,
                                uploader);

    ApplyMaterialPropertyBlock(choice.cache);
    m_State.constantBuffers.UpdateBuffersForDraw();
}

void ClearFixedFunctionProgramsGLES30() { s_FixedFunctionProgramsGLES30.Clear(); }
size_t GetFixedFunctionProgramCountGLES30() { return s_FixedFunctionProgramsGLES30.GetProgramCount(); }
size_t GetFixedFunctionFragmentShaderCountGLES30() { return s_FixedFunctionProgramsGLES30.GetFragmentShaderCount(); }
size_t GetFixedFunctionVertexShaderCountGLES30() { return s_FixedFunctionProgramsGLES30.GetVertexShaderCount(); }
