/*
 * Turns the shadowed device state into what one draw needs: built-in shader values, an applied
 * program and its matrix uniforms. PrepareDrawBuiltins refreshes the world-view matrix and the
 * shared values, ApplyDrawProgram picks and applies the program, and UploadPerDrawBuiltins sends
 * matrices to the uniforms that program has. The order matters, because a generated program is
 * applied with the prepared values, and the upload uses the refreshed world-view matrix and the
 * chosen program's indices. Generated programs stay in FixedFunctionProgramCacheGLES, so each
 * distinct state is built once until Clear.
 */
#include "Runtime/GfxDevice/opengles/DrawPrepGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionShaderGeneratorGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace
{
// Positions in BuiltinShaderParamIndices::mat, whose order they must match. The eight texture
// matrices fill 6 to 13, which is why the normal matrix comes at 14.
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

// Resolves the names once so that draws work with plain indices. An index starts at -1 and SetVec
// ignores negatives, so a name whose look-up sets no index is skipped silently.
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

const BuiltinVectorIndices& Indices()
{
    // Built on the first call and then kept; C++ guarantees that concurrent first calls build it
    // once.
    static const BuiltinVectorIndices kIndices;
    return kIndices;
}

void SetVec(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w)
{
    if (index >= 0)
        values.SetVectorParam(index, Vector4f(x, y, z, w));
}

// The matrix with its upper-left 3x3 multiplied by s.
Matrix4x4f ScaledRotation(const Matrix4x4f& m, float s)
{
    Matrix4x4f out = m;
    // The fourth column is left alone, so the translation is not scaled.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out.Get(row, col) *= s;
    return out;
}
} // namespace

namespace gles
{
void PrepareDrawBuiltins(DeviceStateGLES& state, const DrawMaterialGLES& material, const GfxFogParams& fog,
                         BuiltinShaderParamValues& builtins)
{
    const BuiltinVectorIndices& indices = Indices();
    TransformStateGLES& transform = state.transform;
    // Either low bit means worldViewMatrix is stale. Only these two are cleared, so other dirty
    // bits survive for their own readers.
    if (transform.dirtyFlags & 3)
    {
        MultiplyMatrices4x4(&builtins.GetMatrixParam(kShaderMatView), &transform.worldMatrix, &transform.worldViewMatrix);
        transform.dirtyFlags &= ~3u;
    }
    // With lighting off, the material values keep whatever an earlier draw set.
    if (state.lighting)
    {
        const float* sources[4] = {material.emissive, material.ambient, material.diffuse, material.specular};
        for (int i = 0; i < 4; ++i)
            SetVec(builtins, indices.material[i], sources[i][0], sources[i][1], sources[i][2], sources[i][3]);
        const float s = material.shininess;
        SetVec(builtins, indices.material[4], s, s, s, s);
    }
    if (fog.mode >= kFogLinear)
    {
        const float* c = fog.color;
        SetVec(builtins, indices.fogColor, c[0], c[1], c[2], c[3]);
        const float d = fog.density;
        float z = 0, w = 0;
        if (fog.mode == kFogLinear)
        {
            // Chosen so that distance * z + w is 1 at the start and 0 at the end: start 10 and end
            // 110 give r = 0.01, z = -0.01 and w = 1.1. When start and end nearly coincide, r
            // becomes 0 instead of a huge or infinite quotient, and both terms vanish.
            const float range = fog.end - fog.start;
            const float r = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            z = -r;
            w = fog.end * r;
        }
        SetVec(builtins, indices.fogParams, d * 1.2011224f, d * 1.442695f, z, w);
    }
    const float ref = state.applied.alphaRef;
    SetVec(builtins, indices.alphaRef, ref, ref, ref, ref);
}

void PrepareFixedFunctionBuiltins(const DeviceStateGLES& state, const float* color, BuiltinShaderParamValues& builtins)
{
    const BuiltinVectorIndices& indices = Indices();
    SetVec(builtins, indices.ffColor, color[0], color[1], color[2], color[3]);
    // Stops at eight, the number of colour indices looked up, though the shadow has room for more
    // units.
    for (int i = 0; i < state.textureCount && i < 8; ++i)
    {
        const float* c = state.textures[i].textureEnvColor;
        SetVec(builtins, indices.texEnvColor[i], c[0], c[1], c[2], c[3]);
    }
}

// A non-null activeProgram requires activeProgramParams to be set too. The returned pointers refer
// to data held by the program or the state, so those of a generated program do not survive a Clear
// of the cache.
ProgramChoiceGLES ApplyDrawProgram(DeviceStateGLES& state, const float* color, const GfxFogParams& fog,
                                   BuiltinShaderParamValues& builtins, FixedFunctionProgramCacheGLES& programs)
{
    ProgramChoiceGLES choice;
    if (state.activeProgram != nullptr)
    {
        // The index returned says which variant was applied for the fog mode. Uniform values are
        // cached per variant, so the upload must use the cache of that same one.
        const int fogIndex =
            state.activeProgram->ApplyGpuProgramGLES(*state.activeProgramParams, state.activeProgramParamsBuffer.data());
        choice.cache = &state.activeProgram->GetUniformCache(fogIndex);
        choice.params = state.activeProgramParams;
    }
    else
    {
        PrepareFixedFunctionBuiltins(state, color, builtins);
        FfpState ffp;
        ComputeFFPState(state, fog, &ffp);
        FfpGpuProgramGLES* program = programs.Get(ffp);
        program->ApplyGpuProgramGLES(builtins, state.constantBuffers);
        choice.cache = &program->GetUniformCache();
        choice.params = &program->GetParams();
    }
    choice.indices = &choice.params->GetBuiltinParams();
    return choice;
}

// One key type under three orderings: a stage map treats states as equal when they match for its
// own stage, so the first such state stands for the rest.
struct FixedFunctionProgramCacheGLES::Maps
{
    std::map<FfpState, FfpGpuProgramGLES*, ffp::FullStateCompare> programs;
    std::map<FfpState, GLuint, ffp::VertexStateCompare> vertexShaders;
    std::map<FfpState, GLuint, ffp::FragmentStateCompare> fragmentShaders;
};

FixedFunctionProgramCacheGLES::~FixedFunctionProgramCacheGLES()
{
    // Process-wide caches outlive the context: their GL names are dropped with it.
    delete m_Maps;
}

FixedFunctionProgramCacheGLES::Maps& FixedFunctionProgramCacheGLES::GetMaps()
{
    // Allocated on first use, so Clear and the counters have to cope with a cache that has no maps
    // yet.
    if (m_Maps == nullptr)
        m_Maps = new Maps();
    return *m_Maps;
}

FfpGpuProgramGLES* FixedFunctionProgramCacheGLES::Get(const FfpState& state)
{
    Maps& maps = GetMaps();
    auto found = maps.programs.find(state);
    if (found != maps.programs.end())
        return found->second;
    // operator[] inserts 0 for a new key, and 0 is never a valid shader name, so it marks a shader
    // still to be compiled; the reference writes the new name into the map. Two states that differ
    // only in the fragment stage end up with one vertex shader, two fragment shaders and two
    // programs.
    GLuint& vertex = maps.vertexShaders[state];
    if (vertex == 0)
    {
        vertex = glCreateShader(GL_VERTEX_SHADER);
        GlslGpuProgramGLES::CompileGlslShader(vertex, kErrorCompileVertexShader,
                                              ffp::gles::BuildVProgSource(state, m_Version).c_str());
    }
    GLuint& fragment = maps.fragmentShaders[state];
    if (fragment == 0)
    {
        fragment = glCreateShader(GL_FRAGMENT_SHADER);
        GlslGpuProgramGLES::CompileGlslShader(fragment, kErrorCompileFragShader,
                                              ffp::gles::BuildFShaderSource(state, m_Version).c_str());
    }
    // The cache owns the program; callers must not delete it.
    FfpGpuProgramGLES* program = new FfpGpuProgramGLES(vertex, fragment);
    maps.programs[state] = program;
    return program;
}

// Calls GL, so it needs the context current. Pointers returned by Get dangle afterwards, but the
// emptied maps stay usable and Get builds anew. Deleting shaders before programs is allowed, as GL
// keeps a shader alive while it is attached to a program.
void FixedFunctionProgramCacheGLES::Clear()
{
    if (m_Maps == nullptr)
        return;
    for (auto& entry : m_Maps->vertexShaders)
        glDeleteShader(entry.second);
    for (auto& entry : m_Maps->fragmentShaders)
        glDeleteShader(entry.second);
    for (auto& entry : m_Maps->programs)
        delete entry.second;
    m_Maps->vertexShaders.clear();
    m_Maps->fragmentShaders.clear();
    m_Maps->programs.clear();
}

size_t FixedFunctionProgramCacheGLES::GetProgramCount() const { return m_Maps ? m_Maps->programs.size() : 0; }
size_t FixedFunctionProgramCacheGLES::GetVertexShaderCount() const { return m_Maps ? m_Maps->vertexShaders.size() : 0; }
size_t FixedFunctionProgramCacheGLES::GetFragmentShaderCount() const
{
    return m_Maps ? m_Maps->fragmentShaders.size() : 0;
}

void UploadPerDrawBuiltins(const DeviceStateGLES& state, int normalization, const BuiltinShaderParamValues& builtins,
                           const BuiltinShaderParamIndices& indices, UniformCacheGLES* cache,
                           MatrixUploaderGLES& uploader)
{
    const Matrix4x4f& world = state.transform.worldMatrix;
    const Matrix4x4f& worldView = state.transform.worldViewMatrix;
    const float invScale = builtins.GetInstanceVectorParam(kShaderInstanceVecScale).w;
    const bool scaleNormals = normalization == kNormalizationScale;
    const BuiltinShaderParamIndices::MatrixParamData* mat = indices.mat;

    // Here and below, a negative gpuIndex means the program has no such uniform, so the matrix is
    // not even computed.
    if (mat[kMatMVP].gpuIndex >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(&builtins.GetMatrixParam(kShaderMatProj), &worldView, &mvp);
        uploader.Matrix4(mat[kMatMVP], mvp.GetPtr());
    }
    if (mat[kMatModelView].gpuIndex >= 0)
        uploader.Matrix4(mat[kMatModelView], worldView.GetPtr());
    if (mat[kMatTransposeModelView].gpuIndex >= 0)
    {
        Matrix4x4f t = worldView;
        uploader.Matrix4(mat[kMatTransposeModelView], t.Transpose().GetPtr());
    }
    if (mat[kMatInvTransModelView].gpuIndex >= 0)
    {
        // The scale is taken out before inverting, since the inverse would otherwise carry its
        // reciprocal: with an object scale of 2 and invScale 0.5 the 3x3 part is back to unit
        // length, and so is its inverse.
        const Matrix4x4f source = scaleNormals ? ScaledRotation(worldView, invScale) : worldView;
        Matrix4x4f inverse;
        InvertMatrix4x4_General3D(source.GetPtr(), inverse.GetPtr());
        uploader.Matrix4(mat[kMatInvTransModelView], inverse.Transpose().GetPtr());
    }
    if (mat[kMatObject2World].gpuIndex >= 0)
        uploader.Matrix4(mat[kMatObject2World], world.GetPtr());
    if (mat[kMatWorld2Object].gpuIndex >= 0)
    {
        const Matrix4x4f source = scaleNormals ? ScaledRotation(world, invScale) : world;
        Matrix4x4f inverse;
        InvertMatrix4x4_General3D(source.GetPtr(), inverse.GetPtr());
        uploader.Matrix4(mat[kMatWorld2Object], inverse.GetPtr());
    }
    if (mat[kMatNormalMatrix].gpuIndex >= 0)
    {
        // The 3x3 part serves normals without an inverse transpose, which points the same way for
        // rotation with uniform scale. A scale of 2 with s = 0.5 restores unit length.
        const float s = scaleNormals ? invScale : 1.0f;
        float normal[9];
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                normal[col * 3 + row] = worldView.Get(row, col) * s;
        uploader.Matrix3(mat[kMatNormalMatrix], normal);
    }
    const BuiltinShaderParamIndices::VectorParamData& scale = indices.vec[kShaderInstanceVecScale];
    if (scale.gpuIndex >= 0)
    {
        const float* value = builtins.GetInstanceVectorParam(kShaderInstanceVecScale).GetPtr();
        // The uniform's size picks the setter, so a three-component one receives only x, y and z.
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
        const BuiltinShaderParamIndices::MatrixParamData& param = mat[kMatTexture0 + unit];
        if (param.gpuIndex < 0)
            continue;
        Matrix4x4f m;
        m.SetIdentity();
        // A program may have more texture matrices than there are units in use; the rest get
        // identity, so no matrix from an earlier draw lingers.
        if (unit < state.textureCount)
        {
            const TextureUnitStateGLES& u = state.textures[unit];
            switch (u.texGen)
            {
            case kTexGenEyeLinear:
                // World-view is needed even when the texture matrix is identity, so identityMatrix
                // is not consulted here.
                MultiplyMatrices4x4(&u.textureMatrix, &worldView, &m);
                break;
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
            {
                const float* w = world.GetPtr();
                // Scale is measured on the first three floats of the world matrix alone, which
                // presumes uniform scale: (3, 0, 0) gives s = 1/3.
                const float s = 1.0f / std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                m = worldView;
                float* p = m.GetPtr();
                for (int i = 0; i < 12; ++i)
                    p[i] *= s;
                // Cube look-ups take directions, so the translation is dropped.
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
                // Identity is still uploaded after the error.
                ErrorString(Format("Unknown TexGen mode %d", u.texGen));
                break;
            }
        }
        uploader.Matrix4(param, m.GetPtr());
    }
}
} // namespace gles
