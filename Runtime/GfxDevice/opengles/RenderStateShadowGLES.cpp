/*
 * Keeps a record of the GL state last requested and uses it to leave out repeated GL calls.
 * Descriptions are first interned into objects owned by the record's maps; the apply functions
 * then compare the object, or single values, with what the record holds, call GL and update the
 * record. If GL state is changed elsewhere, the record must be invalidated, or a needed call is
 * taken for a repeat. The matrix, material, light, texture and program functions make no GL calls
 * of their own; they store values in the record and the built-in shader parameters.
 */
#include "Runtime/GfxDevice/opengles/RenderStateShadowGLES.h"

#include "External/lumaform/Library/Program.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace
{
void SetAll4(float* dst, float v) { dst[0] = dst[1] = dst[2] = dst[3] = v; }

// The index starts at -1, so a name for which the lookup stores nothing reads as absent to the
// callers, which test for index >= 0.
int ShadowVectorBuiltin(const char* name)
{
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    return index;
}

// The sign is tested before the conversion to size_t. With nine entries, -1 and 9 both give the
// fallback and 8 gives the last entry.
template<class T>
T ShadowTableAt(const T* table, size_t count, int index, T fallback)
{
    return index >= 0 && size_t(index) < count ? table[index] : fallback;
}
} // namespace

// These arrays have no initialisers in the class, so they would hold indeterminate values without
// this.
RenderStateShadowGLES::RenderStateShadowGLES()
{
    SetAll4(matDiffuse, -1);
    SetAll4(matAmbient, -1);
    SetAll4(matSpecular, -1);
    SetAll4(matEmissive, -1);
    SetAll4(ambient, -1);
    SetAll4(color, -1);
}

void RenderStateShadowGLES::InvalidateShadow()
{
    for (int i = 0; i < kMaxSupportedTextureUnitsGLES; ++i)
        gles::Invalidate(textures[i]);
    textureCount = 0;
    positionTexGen = normalTexGen = 0;
    vertexLightCount = 0;
    for (int& type : lightTypes)
        type = 1;
    appBackfaceMode = 0;
    vertexColorPresent = true;
    activeProgram = nullptr;
    activeProgramParams = nullptr;
    activeProgramParamsBuffer.resize_uninitialized(0);
    // Zero is a valid argument to glUseProgram, meaning no program, so it could not serve as the
    // unknown value.
    activeGLProgram = ~0u;
    applied.alphaRef = -1;
    colorMaterial = 255;
    lighting = false;
    separateSpecular = false;
    // The field is a byte, so 255 does here what -1 does in the int fields.
    alphaTest = 255;

    // The flag is 0 for off and 1 for on; -1 equals neither, so the next ApplyBlend sends its
    // enable or disable whichever way it goes. Culling and scissor rely on the same scheme.
    blending = -1;
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    culling = -1;
    normalization = -1;
    scissor = -1;
    SetAll4(matDiffuse, -1);
    SetAll4(matAmbient, -1);
    SetAll4(matSpecular, -1);
    SetAll4(matEmissive, -1);
    SetAll4(ambient, -1);
    matShininess = -1;
    // An offset of -1 is an ordinary polygon offset, so the unknown value lies much further out.
    offsetFactor = offsetUnits = -1000;
    colorWriteMask = -1;
    SetAll4(color, -1);
    activeTextureUnit = -1;
    // The viewport is kept: it reaches GL unfiltered, so there is nothing to mismatch, and the
    // device reapplies it (3.0 BeginFrame) and hands it out to callers that save and restore it.
    std::fill(scissorRect, scissorRect + 4, 0);
}

namespace gles
{
// operator[] creates the entry at first use and finds it afterwards. std::map does not move its
// nodes, so the returned pointer stays good while later calls add other states, and callers may
// compare states by pointer. The key comparison covers the whole struct, so padding bytes take
// part in it as well.
DeviceBlendState* InternBlendState(RenderStateShadowGLES& s, const GfxBlendState& state)
{
    DeviceBlendState& value = s.blendStates[state];
    value.sourceState = state;
    return &value;
}

// The GL function is looked up here, once per interning, so that ApplyDepthState can pass it
// straight on. A function outside 0 to 8 becomes GL_ALWAYS.
DeviceDepthState* InternDepthState(RenderStateShadowGLES& s, const GfxDepthState& state, const unsigned* cmpFuncs)
{
    DeviceDepthStateGLES& value = s.depthStates[state];
    value.sourceState = state;
    value.depthFunc = int(ShadowTableAt(cmpFuncs, 9, state.depthFunc, unsigned(GL_ALWAYS)));
    return &value;
}

DeviceStencilState* InternStencilState(RenderStateShadowGLES& s, const GfxStencilState& state,
                                       const unsigned* cmpFuncs, const unsigned* stencilOps)
{
    DeviceStencilStateGLES& value = s.stencilStates[state];
    value.sourceState = state;
    // The order must match glValues, which ApplyStencilState reads by position.
    const int source[8] = {state.stencilFuncFront, state.stencilFailOpFront, state.stencilZFailOpFront,
                           state.stencilPassOpFront, state.stencilFuncBack, state.stencilFailOpBack,
                           state.stencilZFailOpBack, state.stencilPassOpBack};
    for (int i = 0; i < 8; ++i)
    {
        // Entries 0 and 4 are the comparison functions, the other six are operations. Entry 5, the
        // back fail operation, thus comes from stencilOps, and an unknown operation keeps the
        // stencil value.
        value.glValues[i] = (i % 4) == 0 ? ShadowTableAt(cmpFuncs, 9, source[i], unsigned(GL_ALWAYS))
                                         : ShadowTableAt(stencilOps, 8, source[i], unsigned(GL_KEEP));
    }
    return &value;
}

DeviceRasterState* InternRasterState(RenderStateShadowGLES& s, const GfxRasterState& state)
{
    DeviceRasterState& value = s.rasterStates[state];
    value.sourceState = state;
    return &value;
}

void ApplyRasterState(RenderStateShadowGLES& s, const DeviceRasterState* state, bool disableUnknownCull)
{
    // A null state is recorded but leaves GL and the shadowed values as they were.
    s.currentRasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != s.culling)
    {
        if (desc.cullMode == kCullBack)
        {
            GLES_CHK(glCullFace(GL_BACK));
            GLES_CHK(glEnable(GL_CULL_FACE));
        }
        else if (desc.cullMode == kCullFront)
        {
            GLES_CHK(glCullFace(GL_FRONT));
            GLES_CHK(glEnable(GL_CULL_FACE));
        }
        else if (desc.cullMode == kCullOff || disableUnknownCull)
        {
            GLES_CHK(glDisable(GL_CULL_FACE));
        }
        // The mode is recorded even if no branch called GL. An unknown mode then is not looked at
        // again while it repeats, and the next known mode differs from it and is sent.
        s.culling = desc.cullMode;
    }
    const float units = float(desc.depthBias);
    // GL sets factor and units in one call, so a change in either sends both. After invalidation a
    // request for 0 and 0 also gets here, because the shadow holds -1000, and switches the offset
    // off.
    if (desc.slopeScaledDepthBias != s.offsetFactor || units != s.offsetUnits)
    {
        GLES_CHK(glPolygonOffset(desc.slopeScaledDepthBias, units));
        if (desc.slopeScaledDepthBias == 0 && units == 0)
            GLES_CHK(glDisable(GL_POLYGON_OFFSET_FILL));
        else
            GLES_CHK(glEnable(GL_POLYGON_OFFSET_FILL));
        s.offsetFactor = desc.slopeScaledDepthBias;
        s.offsetUnits = units;
    }
}

// The state must come from InternDepthState, since the cast relies on the derived type. Null keeps
// the previous state in force, and a null previous state counts as unknown, so everything is sent.
void ApplyDepthState(RenderStateShadowGLES& s, const DeviceDepthState* state)
{
    const DeviceDepthStateGLES* next = static_cast<const DeviceDepthStateGLES*>(state);
    const DeviceDepthState* previous = s.applied.depth;
    if (next == previous || next == nullptr)
        return;
    if (previous == nullptr || next->sourceState.depthFunc != previous->sourceState.depthFunc)
    {
        if (next->sourceState.depthFunc == kFuncDisabled)
        {
            GLES_CHK(glDisable(GL_DEPTH_TEST));
        }
        else
        {
            // The test is enabled only when it was off or unknown; going from one comparison to
            // another costs a single glDepthFunc.
            if (previous == nullptr || previous->sourceState.depthFunc == kFuncDisabled)
                GLES_CHK(glEnable(GL_DEPTH_TEST));
            GLES_CHK(glDepthFunc(GLenum(next->depthFunc)));
        }
    }
    // The mask is followed even while the test is off. GL writes no depth then, but the mask must
    // be right when the test comes back.
    if (previous == nullptr || next->sourceState.depthWrite != previous->sourceState.depthWrite)
        GLES_CHK(glDepthMask(next->sourceState.depthWrite ? GL_TRUE : GL_FALSE));
    s.applied.depth = next;
}

// The reference value is not part of the interned state, so it is compared separately: the same
// state with reference 2 after 1 is sent again. There is no comparison field by field; any
// difference sends the whole state.
void ApplyStencilState(RenderStateShadowGLES& s, const DeviceStencilState* state, int stencilRef)
{
    if (state == s.currentStencilState && stencilRef == s.stencilRef)
        return;
    const DeviceStencilStateGLES* st = static_cast<const DeviceStencilStateGLES*>(state);
    s.currentStencilState = st;
    // After a null state the recorded pointer differs from any real one, so the next real state is
    // sent in full.
    if (st == nullptr)
        return;
    const GfxStencilState& desc = st->sourceState;
    if (desc.stencilEnable)
        GLES_CHK(glEnable(GL_STENCIL_TEST));
    else
        GLES_CHK(glDisable(GL_STENCIL_TEST));
    const unsigned* v = st->glValues;
    // Without separate faces the front values serve both sides and entries 4 to 7 go unused.
    if (gGraphicsCaps.hasTwoSidedStencil)
    {
        GLES_CHK(glStencilFuncSeparate(GL_FRONT, v[0], stencilRef, desc.readMask));
        GLES_CHK(glStencilOpSeparate(GL_FRONT, v[1], v[2], v[3]));
        GLES_CHK(glStencilFuncSeparate(GL_BACK, v[4], stencilRef, desc.readMask));
        GLES_CHK(glStencilOpSeparate(GL_BACK, v[5], v[6], v[7]));
    }
    else
    {
        GLES_CHK(glStencilFunc(v[0], stencilRef, desc.readMask));
        GLES_CHK(glStencilOp(v[1], v[2], v[3]));
    }
    GLES_CHK(glStencilMask(desc.writeMask));
    s.stencilRef = stencilRef;
}

void ApplyColorMask(RenderStateShadowGLES& s, int mask)
{
    if (mask == s.colorWriteMask)
        return;
    // Bit 8 is red, 4 green, 2 blue and 1 alpha: 15 writes all channels, 14 leaves alpha
    // untouched.
    GLES_CHK(glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0));
    s.colorWriteMask = mask;
}

// The factors are source colour, destination colour, source alpha and destination alpha; the
// equations are colour, then alpha.
void ApplyBlend(RenderStateShadowGLES& s, bool off, const int f[4], const int eq[2], bool allowEquations)
{
    if (off)
    {
        if (s.blending != 0)
        {
            GLES_CHK(glDisable(GL_BLEND));
            s.blending = 0;
        }
        // The factors stay in the shadow because GL keeps them while blending is off. Turning it
        // on again with the same ones needs only glEnable.
        return;
    }
    if (f[0] != s.srcBlend || f[1] != s.destBlend || f[2] != s.srcBlendAlpha || f[3] != s.destBlendAlpha)
    {
        GLES_CHK(glBlendFuncSeparate(GLenum(f[0]), GLenum(f[1]), GLenum(f[2]), GLenum(f[3])));
        s.srcBlend = f[0];
        s.destBlend = f[1];
        s.srcBlendAlpha = f[2];
        s.destBlendAlpha = f[3];
    }
    // Equations that are not allowed are not recorded either, so they still count as different
    // once they are allowed.
    if ((eq[0] != s.blendOp || eq[1] != s.blendOpAlpha) && allowEquations)
    {
        GLES_CHK(glBlendEquationSeparate(GLenum(eq[0]), GLenum(eq[1])));
        s.blendOp = eq[0];
        s.blendOpAlpha = eq[1];
    }
    // Blending is enabled after its factors and equations are in place.
    if (s.blending != 1)
    {
        GLES_CHK(glEnable(GL_BLEND));
        s.blending = 1;
    }
}

// A change of the reference alone repeats the GL calls, even when the test is off. The function is
// stored as a byte, so it must lie within 0 to 255 for a repeat to be recognised.
void ApplyAlphaTest(RenderStateShadowGLES& s, int function, unsigned glFunction, float alphaRef)
{
    if (gGraphicsCaps.gles.hasAlphaTestQCOM && gExtFuncGLES && gExtFuncGLES->glAlphaFuncQCOM &&
        (function != s.alphaTest || alphaRef != s.applied.alphaRef))
    {
        if (function != kFuncDisabled)
        {
            GLES_CHK(gExtFuncGLES->glAlphaFuncQCOM(glFunction, alphaRef));
            GLES_CHK(glEnable(0x0BC0)); // GL_ALPHA_TEST_QCOM
        }
        else
        {
            GLES_CHK(glDisable(0x0BC0));
        }
    }
    s.alphaTest = uint8_t(function);
    s.applied.alphaRef = alphaRef;
}

void ApplyFrontFace(const RenderStateShadowGLES& s)
{
    // The two flags cancel each other: 1 and 1 give GL_CW just as 0 and 0 do, while 1 and 0 give
    // GL_CCW.
    GLES_CHK(glFrontFace(s.appBackfaceMode == s.userBackfaceMode ? GL_CW : GL_CCW));
}

void SetUserBackfaceMode(RenderStateShadowGLES& s, bool enable)
{
    if (s.userBackfaceMode == uint8_t(enable))
        return;
    s.userBackfaceMode = enable;
    ApplyFrontFace(s);
}

// The mode is only recorded; the backface flag alone decides whether GL is called.
void SetNormalizationBackface(RenderStateShadowGLES& s, int mode, bool backface)
{
    s.normalization = mode;
    if (s.appBackfaceMode == uint8_t(backface))
        return;
    s.appBackfaceMode = backface;
    ApplyFrontFace(s);
}

void EnableScissor(RenderStateShadowGLES& s)
{
    if (s.scissor != 1)
    {
        GLES_CHK(glEnable(GL_SCISSOR_TEST));
        s.scissor = 1;
    }
}

void DisableScissor(RenderStateShadowGLES& s)
{
    if (s.scissor != 0)
    {
        GLES_CHK(glDisable(GL_SCISSOR_TEST));
        s.scissor = 0;
    }
}

// The mode set here also differs from kFogDisabled, so a DisableFog that follows still does its
// work.
void InvalidateFog(GfxFogParams& fog)
{
    fog.mode = FogMode(-1);
    for (float& c : fog.color)
        c = -1;
    fog.start = fog.end = fog.density = -1;
}

void DisableFog(GfxFogParams& fog)
{
    if (fog.mode != kFogDisabled)
    {
        fog.mode = kFogDisabled;
        fog.density = 0;
    }
}

// Bit 1 of the dirty flags marks the world matrix and bit 2 the view; GetWorldViewMatrix rebuilds
// its product if either is set.
void SetWorldMatrix(RenderStateShadowGLES& s, const float* matrix)
{
    std::memcpy(s.transform.worldMatrix.GetPtr(), matrix, 16 * sizeof(float));
    s.transform.dirtyFlags |= 1;
}

// Setting the view also resets the world matrix to identity, so both dirty bits are raised and a
// caller must set the world matrix after the view, or it is lost. The view-projection product uses
// the projection stored at this moment, so the projection has to be in place first.
void SetViewMatrix(RenderStateShadowGLES& s, BuiltinShaderParamValues& builtins, const float* matrix)
{
    s.transform.dirtyFlags |= 3;
    Matrix4x4f& view = builtins.GetWritableMatrixParam(kShaderMatView);
    std::memcpy(view.GetPtr(), matrix, 16 * sizeof(float));
    int vp = -1;
    IsMatrixBuiltinParam("quarn_MatrixVP", &vp);
    if (vp >= 0)
        MultiplyMatrices4x4(&builtins.GetMatrixParam(kShaderMatProj), &view, &builtins.GetWritableMatrixParam(vp));
    s.transform.worldMatrix.SetIdentity();
}

void GetWorldViewMatrix(const RenderStateShadowGLES& s, const BuiltinShaderParamValues& builtins, float* out)
{
    // The product is a cache inside the record, refreshed on demand although the record is passed
    // as const. It notices a new view only through the dirty flags, so the view should be changed
    // through SetViewMatrix.
    TransformStateGLES& t = const_cast<TransformStateGLES&>(s.transform);
    if (t.dirtyFlags & 3)
    {
        MultiplyMatrices4x4(&builtins.GetMatrixParam(kShaderMatView), &t.worldMatrix, &t.worldViewMatrix);
        t.dirtyFlags &= ~3u;
    }
    std::memcpy(out, t.worldViewMatrix.GetPtr(), 16 * sizeof(float));
}

void SetMaterial(RenderStateShadowGLES& s, const float* ambient, const float* diffuse, const float* specular,
                 const float* emissive, float shininess)
{
    std::memcpy(s.matDiffuse, diffuse, 4 * sizeof(float));
    std::memcpy(s.matAmbient, ambient, 3 * sizeof(float));
    std::memcpy(s.matSpecular, specular, 3 * sizeof(float));
    std::memcpy(s.matEmissive, emissive, 3 * sizeof(float));
    // Only diffuse brings its own fourth component; the other three colours are read as three
    // floats and completed with 1.
    s.matAmbient[3] = s.matSpecular[3] = s.matEmissive[3] = 1.0f;
    const float clamped = std::min(shininess, 1.0f);
    // The input is clamped to 0 to 1 and scaled: 0.5 gives 64, 2 gives 128 and -1 gives 0. A real
    // value therefore never equals the -1 used for unknown.
    s.matShininess = clamped < 0 ? 0.0f : clamped * 128.0f;
}

// startLight is the first light to switch off and must not be negative, since the loop starts from
// it. The result is capped by the device's light limit; with 2 lights left, slots 2 and 3 are
// cleared, and with 4 or more nothing is.
void DisableLights(RenderStateShadowGLES& s, BuiltinShaderParamValues& builtins, int startLight)
{
    s.vertexLightCount = std::min(startLight, gGraphicsCaps.maxVertexLights);
    if (s.vertexLightCount > 3)
        return;
    for (int i = s.vertexLightCount; i <= 3; ++i)
    {
        builtins.SetVectorParam(kShaderVecLightColor0 + i, Vector4f(0, 0, 0, 0));
        // An unused light is black, and its position is a unit direction along z rather than a
        // zero vector.
        builtins.SetVectorParam(kShaderVecLightPosition0 + i, Vector4f(0, 0, 1, 0));
    }
}

void SetAmbient(RenderStateShadowGLES& s, BuiltinShaderParamValues& builtins, const float* ambient)
{
    // The shadow takes the colour even if the built-in parameter does not exist.
    std::memcpy(s.ambient, ambient, 4 * sizeof(float));
    const int index = ShadowVectorBuiltin("glstate_lightmodel_ambient");
    if (index >= 0)
        builtins.SetVectorParam(index, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

// The shadow uses impossible values such as -1 to force the next update, but a shader may read
// these parameters before any setter has run, so they receive ordinary ones and zeros. Names that
// are not built-ins are skipped.
void InvalidateBuiltins(BuiltinShaderParamValues& builtins)
{
    static const char* const kOnes[] = {"_glesFrontMaterial.emission", "_glesFrontMaterial.ambient",
                                        "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular",
                                        "_glesFrontMaterial.shininess", "_glesFFColor"};
    static const char* const kZeros[] = {"_glesFogParams", "_glesFogColor", "_glesAlphaTestReference",
                                         "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2",
                                         "_glesTextureEnvColor3", "_glesTextureEnvColor4", "_glesTextureEnvColor5",
                                         "_glesTextureEnvColor6", "_glesTextureEnvColor7"};
    for (const char* name : kOnes)
    {
        const int index = ShadowVectorBuiltin(name);
        if (index >= 0)
            builtins.SetVectorParam(index, Vector4f(1, 1, 1, 1));
    }
    for (const char* name : kZeros)
    {
        const int index = ShadowVectorBuiltin(name);
        if (index >= 0)
            builtins.SetVectorParam(index, Vector4f(0, 0, 0, 0));
    }
}

// The masks hold one bit per unit, so unit 2 is bit value 4, and let the overload without a unit
// answer with no loop. The unit is not checked here; it must be a valid index into textures.
void UpdateTexGenMasks(RenderStateShadowGLES& s, int unit)
{
    const uint32_t bit = 1u << unit;
    const TextureUnitStateGLES& u = s.textures[unit];
    s.positionTexGen = u.needsPosition ? (s.positionTexGen | bit) : (s.positionTexGen & ~bit);
    s.normalTexGen = u.needsNormal ? (s.normalTexGen | bit) : (s.normalTexGen & ~bit);
}

void SetTextureTransform(RenderStateShadowGLES& s, int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                         const float* matrix)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    TextureUnitStateGLES& record = s.textures[unit];
    gles::SetTexGen(record, texGen);
    std::memcpy(record.textureMatrix.GetPtr(), matrix, 16 * sizeof(float));
    // The identity flag overrides the matrix passed in, but that matrix has already been read, so
    // it must point to 16 floats in either case.
    if (identity)
        record.textureMatrix.SetIdentity();
    record.identityMatrix = identity;
    const float* m = record.textureMatrix.GetPtr();
    // In GL's column order, elements 3, 7, 11 and 15 form the bottom row. Anything but 0, 0, 0, 1
    // there changes q and calls for a projective lookup; a plain translation in elements 12 to 14
    // does not.
    record.projected = dim == kTexDim2D && !identity && (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1);
    // This comes last because the masks are derived from the finished unit record.
    UpdateTexGenMasks(s, unit);
}

// A current GLSL program makes the answer no, as does a unit at or beyond textureCount, whatever
// its record says.
bool IsTexGenInputRequired(const RenderStateShadowGLES& s, int unit, bool normal)
{
    if (unit >= s.textureCount || s.activeProgram != nullptr)
        return false;
    return normal ? s.textures[unit].needsNormal : s.textures[unit].needsPosition;
}

// This reads the masks only, so unlike the overload for one unit it does not consider
// textureCount.
bool IsTexGenInputRequired(const RenderStateShadowGLES& s, bool normal)
{
    return (normal ? s.normalTexGen : s.positionTexGen) != 0 && s.activeProgram == nullptr;
}

// The values are copied, so the caller may reuse its buffer, but the params pointer is kept as it
// is and must stay valid while the program is current. values must hold GetValuesSize() bytes and
// is not touched when that size is 0.
void SetShaders(RenderStateShadowGLES& s, GpuProgram* vertex, const GpuProgramParameters* params,
                const unsigned char* values)
{
    // The kind is tested first because the static_cast below checks nothing at run time.
    if (vertex && vertex->GetKind() == kGpuProgramKindGlslGLES)
    {
        s.activeProgram = static_cast<GlslGpuProgramGLES*>(vertex);
        s.activeProgramParams = params;
        const int size = params ? params->GetValuesSize() : 0;
        s.activeProgramParamsBuffer.resize_uninitialized(size_t(size));
        if (size > 0)
            std::memcpy(s.activeProgramParamsBuffer.data(), values, size_t(size));
    }
    else
    {
        s.activeProgram = nullptr;
        s.activeProgramParams = nullptr;
        s.activeProgramParamsBuffer.resize_uninitialized(0);
    }
}

void CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode)
{
    GpuProgram* program = subProgram->GetGpuProgram();
    if (program == nullptr || program->GetKind() != kGpuProgramKindGlslGLES)
        return;
    ChannelAssigns channels = subProgram->GetChannels();
    // GetGLProgram is called for its effect, and its result is dropped. A negative fog mode, the
    // unknown value, takes the parameters of mode 0, while GetGLProgram itself still receives the
    // negative mode.
    static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram(
        fogMode, subProgram->GetParams(FogMode(std::max(int(fogMode), 0))), channels);
}
} // namespace gles
