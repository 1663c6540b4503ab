// The work before every draw of the OpenGL ES 2.0 device: derived matrices, fixed-function
// emulation values, the program (the current GLSL one or one generated for the fixed-function
// state), the per-draw built-in matrices and the renderer's property block.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionShaderGeneratorGLES.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MaterialPropertiesGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2.h>

#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace
{
std::map<FfpState, FfpGpuProgramGLES*, ffp::FullStateCompare> s_FullStatePrograms;
std::map<FfpState, GLuint, ffp::VertexStateCompare> s_VertexShaders;
std::map<FfpState, GLuint, ffp::FragmentStateCompare> s_FragmentShaders;

enum
{
    kMatMVP = 0,
    kMatModelView = 1,
    kMatObject2World = 2,
    kMatWorld2Object = 3,
    kMatTransposeModelView = 4,
    kMatInvTransModelView = 5,
    kMatTexture0 = 6,
    kMatNormalMatrix = 14,
};

struct BuiltinVectorIndices
{
    int material[5];
    int fogColor, fogParams, alphaRef, ffColor;
    int texEnvColor[8];

    BuiltinVectorIndices()
    {
        static const char* const kMaterial[5] = {"_glesFrontMaterial.emission", "_glesFrontMaterial.ambient",
                                                 "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular",
                                                 "_glesFrontMaterial.shininess"};
        for (int i = 0; i < 5; ++i)
            material[i] = Find(kMaterial[i]);
        fogColor = Find("_glesFogColor");
        fogParams = Find("_glesFogParams");
        alphaRef = Find("_glesAlphaTestReference");
        ffColor = Find("_glesFFColor");
        char name[32];
        for (int i = 0; i < 8; ++i)
        {
            std::snprintf(name, sizeof(name), "_glesTextureEnvColor%d", i);
            texEnvColor[i] = Find(name);
        }
    }
    static int Find(const char* name)
    {
        int index = -1;
        IsVectorBuiltinParam(name, &index);
        return index;
    }
};

void SetVec(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w)
{
    if (index >= 0)
        values.SetVectorParam(index, Vector4f(x, y, z, w));
}

void UploadMatrix(int location, const Matrix4x4f& m)
{
    GLES_CHK(glUniformMatrix4fv(location, 1, GL_FALSE, m.GetPtr()));
}

// The matrix with its upper-left 3x3 multiplied by s.
Matrix4x4f ScaledRotation(const Matrix4x4f& m, float s)
{
    Matrix4x4f out = m;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out.Get(row, col) *= s;
    return out;
}
} // namespace

void GfxDeviceGLES20::BeforeDrawCall(bool)
{
    static const BuiltinVectorIndices kIndices;
    DeviceStateGLES20& state = m_State;
    BuiltinShaderParamValues& builtins = m_BuiltinParamValues;

    gles2::PrepareDrawIntoActiveFBO();

    TransformStateGLES& transform = state.transform;
    if (transform.dirtyFlags & 3)
    {
        MultiplyMatrices4x4(&builtins.GetMatrixParam(kShaderMatView), &transform.worldMatrix, &transform.worldViewMatrix);
        transform.dirtyFlags &= ~3u;
    }

    if (state.lighting)
    {
        const float* sources[4] = {state.matEmissive, state.matAmbient, state.matDiffuse, state.matSpecular};
        for (int i = 0; i < 4; ++i)
            SetVec(builtins, kIndices.material[i], sources[i][0], sources[i][1], sources[i][2], sources[i][3]);
        const float s = state.matShininess;
        SetVec(builtins, kIndices.material[4], s, s, s, s);
    }

    if (m_FogParams.mode >= kFogLinear)
    {
        const float* c = m_FogParams.color;
        SetVec(builtins, kIndices.fogColor, c[0], c[1], c[2], c[3]);
        const float d = m_FogParams.density;
        float z = 0, w = 0;
        if (m_FogParams.mode == kFogLinear)
        {
            const float range = m_FogParams.end - m_FogParams.start;
            const float r = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            z = -r;
            w = m_FogParams.end * r;
        }
        SetVec(builtins, kIndices.fogParams, d * 1.2011224f, d * 1.442695f, z, w);
    }
    const float ref = state.alphaTestRef;
    SetVec(builtins, kIndices.alphaRef, ref, ref, ref, ref);

    UniformCacheGLES* cache = nullptr;
    const BuiltinShaderParamIndices* indices = nullptr;
    if (state.activeProgram != nullptr)
    {
        const int fogIndex = state.activeProgram->ApplyGpuProgramGLES(*state.activeProgramParams,
                                                                      state.activeProgramParamsBuffer.data());
        cache = &state.activeProgram->GetUniformCache(fogIndex);
        indices = &state.activeProgramParams->GetBuiltinParams();
    }
    else
    {
        SetVec(builtins, kIndices.ffColor, state.color[0], state.color[1], state.color[2], state.color[3]);
        for (int i = 0; i < state.textureCount && i < 8; ++i)
        {
            const float* c = state.textures[i].textureEnvColor;
            SetVec(builtins, kIndices.texEnvColor[i], c[0], c[1], c[2], c[3]);
        }
        FfpState ffp;
        gles::ComputeFFPState(state, m_FogParams, &ffp);
        auto found = s_FullStatePrograms.find(ffp);
        FfpGpuProgramGLES* program = nullptr;
        if (found != s_FullStatePrograms.end())
        {
            program = found->second;
        }
        else
        {
            GLuint& vertex = s_VertexShaders[ffp];
            if (vertex == 0)
            {
                vertex = glCreateShader(GL_VERTEX_SHADER);
                GlslGpuProgramGLES::CompileGlslShader(vertex, kErrorCompileVertexShader,
                                                      ffp::gles::BuildVProgSource(ffp, 200).c_str());
            }
            GLuint& fragment = s_FragmentShaders[ffp];
            if (fragment == 0)
            {
                fragment = glCreateShader(GL_FRAGMENT_SHADER);
                GlslGpuProgramGLES::CompileGlslShader(fragment, kErrorCompileFragShader,
                                                      ffp::gles::BuildFShaderSource(ffp, 200).c_str());
            }
            program = new FfpGpuProgramGLES(vertex, fragment);
            s_FullStatePrograms[ffp] = program;
        }
        program->ApplyGpuProgramGLES(builtins, state.constantBuffers);
        cache = &program->GetUniformCache();
        indices = &program->GetParams().GetBuiltinParams();
    }
    m_BuiltinParamIndices[kShaderVertex] = indices;

    const Matrix4x4f& world = transform.worldMatrix;
    const Matrix4x4f& worldView = transform.worldViewMatrix;
    const float invScale = builtins.GetInstanceVectorParam(kShaderInstanceVecScale).w;
    const bool scaleNormals = state.normalization == kNormalizationScale;
    const BuiltinShaderParamIndices::MatrixParamData* mat = indices->mat;

    if (mat[kMatMVP].gpuIndex >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(&builtins.GetMatrixParam(kShaderMatProj), &worldView, &mvp);
        UploadMatrix(mat[kMatMVP].gpuIndex, mvp);
    }
    if (mat[kMatModelView].gpuIndex >= 0)
        UploadMatrix(mat[kMatModelView].gpuIndex, worldView);
    if (mat[kMatTransposeModelView].gpuIndex >= 0)
    {
        Matrix4x4f t = worldView;
        UploadMatrix(mat[kMatTransposeModelView].gpuIndex, t.Transpose());
    }
    if (mat[kMatInvTransModelView].gpuIndex >= 0)
    {
        const Matrix4x4f source = scaleNormals ? ScaledRotation(worldView, invScale) : worldView;
        Matrix4x4f inverse;
        InvertMatrix4x4_General3D(source.GetPtr(), inverse.GetPtr());
        UploadMatrix(mat[kMatInvTransModelView].gpuIndex, inverse.Transpose());
    }
    if (mat[kMatObject2World].gpuIndex >= 0)
        UploadMatrix(mat[kMatObject2World].gpuIndex, world);
    if (mat[kMatWorld2Object].gpuIndex >= 0)
    {
        const Matrix4x4f source = scaleNormals ? ScaledRotation(world, invScale) : world;
        Matrix4x4f inverse;
        InvertMatrix4x4_General3D(source.GetPtr(), inverse.GetPtr());
        UploadMatrix(mat[kMatWorld2Object].gpuIndex, inverse);
    }
    if (mat[kMatNormalMatrix].gpuIndex >= 0)
    {
        const float s = scaleNormals ? invScale : 1.0f;
        float normal[9];
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                normal[col * 3 + row] = worldView.Get(row, col) * s;
        GLES_CHK(glUniformMatrix3fv(mat[kMatNormalMatrix].gpuIndex, 1, GL_FALSE, normal));
    }
    const BuiltinShaderParamIndices::VectorParamData& scale = indices->vec[kShaderInstanceVecScale];
    if (scale.gpuIndex >= 0)
    {
        const float* value = builtins.GetInstanceVectorParam(kShaderInstanceVecScale).GetPtr();
        switch (scale.dim)
        {
        case 1: CachedUniform1(cache, kShaderParamFloat, scale.gpuIndex, value); break;
        case 2: CachedUniform2(cache, kShaderParamFloat, scale.gpuIndex, value); break;
        case 3: CachedUniform3(cache, kShaderParamFloat, scale.gpuIndex, value); break;
        case 4: CachedUniform4(cache, kShaderParamFloat, scale.gpuIndex, value); break;
        default: break;
        }
    }
    for (int unit = 0; unit < 8; ++unit)
    {
        const int location = mat[kMatTexture0 + unit].gpuIndex;
        if (location < 0)
            continue;
        Matrix4x4f m;
        m.SetIdentity();
        if (unit < state.textureCount)
        {
            const TextureUnitStateGLES& u = state.textures[unit];
            switch (u.texGen)
            {
            case kTexGenEyeLinear:
                MultiplyMatrices4x4(&u.textureMatrix, &worldView, &m);
                break;
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
            {
                const float* w = world.GetPtr();
                const float s = 1.0f / std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                m = worldView;
                float* p = m.GetPtr();
                for (int i = 0; i < 12; ++i)
                    p[i] *= s;
                p[12] = p[13] = p[14] = 0;
                break;
            }
            case kTexGenDisabled:
            case kTexGenSphereMap:
            case kTexGenObject:
                if (!u.identityMatrix)
                    m = u.textureMatrix;
                break;
            default:
                ErrorString(Format("Unknown TexGen mode %d", u.texGen));
                break;
            }
        }
        UploadMatrix(location, m);
    }

    SetValuesFunctorGLES functor;
    functor.device = this;
    functor.cache = cache;
    ApplyMaterialPropertyBlockValuesES(m_MaterialProperties, m_MaterialPropertyValues, state.activeProgram,
                                       state.activeProgramParams, functor);
}

void ClearFixedFunctionPrograms()
{
    for (auto& entry : s_VertexShaders)
        glDeleteShader(entry.second);
    for (auto& entry : s_FragmentShaders)
        glDeleteShader(entry.second);
    for (auto& entry : s_FullStatePrograms)
        delete entry.second;
    s_VertexShaders.clear();
    s_FragmentShaders.clear();
    s_FullStatePrograms.clear();
}

size_t GetFixedFunctionProgramCountGLES20() { return s_FullStatePrograms.size(); }
size_t GetFixedFunctionFragmentShaderCountGLES20() { return s_FragmentShaders.size(); }
size_t GetFixedFunctionVertexShaderCountGLES20() { return s_VertexShaders.size(); }
