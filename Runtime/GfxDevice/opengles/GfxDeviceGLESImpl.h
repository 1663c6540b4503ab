/*
 * Implements the shared device members around one record of the GL state, the shadow m_State. Fog,
 * lighting flags and the current colour are only recorded here, and PrepareDrawProgram hands them
 * to the program when something is drawn. Members that call GL themselves do so through GLES_CHK
 * and bring the shadow along, because later calls compare against it to skip redundant changes. GL
 * state changed behind the shadow's back therefore calls for InvalidateState, as the context
 * recovery does. Texture binding and the end of an immediate-mode batch belong to the device
 * class, which the members here call back into.
 */
#pragma once
// The members of GfxDeviceGLES. Only the devices' own source files include this, each followed by
// the explicit instantiation for its state shadow.

#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureCombinersGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUtilsGLES.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace gles
{
// The GL values of the engine's enumerations, the same on both versions (GL_MIN_EXT and GL_MAX_EXT
// are 3.0's GL_MIN and GL_MAX). Comparison 0 means "disabled, acts as always": GL_ALWAYS, so a
// stencil test with it passes.
const unsigned kCmpFuncs[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                              GL_ALWAYS};
// The position in each of these tables is the engine's enumeration value, so the order of the
// entries must not change.
const unsigned kStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendModes[] = {GL_ZERO,
                              GL_ONE,
                              GL_DST_COLOR,
                              GL_SRC_COLOR,
                              GL_ONE_MINUS_DST_COLOR,
                              GL_SRC_ALPHA,
                              GL_ONE_MINUS_SRC_COLOR,
                              GL_DST_ALPHA,
                              GL_ONE_MINUS_DST_ALPHA,
                              GL_SRC_ALPHA_SATURATE,
                              GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
// Indexed by the filter setting of a texture with mip levels: 0 point, 1 bilinear, 2 trilinear.
const GLenum kMinFilters[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
// Wrap setting 0 repeats and 1 clamps; ApplyTextureParams clamps for any other value.
const GLenum kWrapModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};

// Indices outside the table answer the fallback.
template<class T, size_t N>
T TableAt(const T (&table)[N], int index, T fallback)
{
    // With the two wrap modes, index 1 reads the table, while 2 and -1 both give the fallback.
    return index >= 0 && size_t(index) < N ? table[index] : fallback;
}
} // namespace gles

// Creation

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::InitializeDevice(GfxDeviceRenderer renderer)
{
    // The names come first because the draw preparation looks them up a single time.
    InitializeBuiltinShaderParamNames();
    OnCreate();
    InvalidateState();
    // The invalidation above runs before the device names its renderer.
    m_Renderer = renderer;
    m_IsThreadable = m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_State.applied.blend = nullptr;
    // The base gets a pointer into this object's own shadow, so both work on the same record of
    // applied states. It holds only while the device stays at its address.
    m_AppliedStates = &m_State.applied;
    m_State.currentRasterState = nullptr;
    m_State.currentStencilState = nullptr;
}

// Render state

template<class DeviceState>
DeviceBlendState* GfxDeviceGLES<DeviceState>::CreateBlendState(const GfxBlendState& state)
{
    return gles::InternBlendState(m_State, state);
}

template<class DeviceState>
DeviceDepthState* GfxDeviceGLES<DeviceState>::CreateDepthState(const GfxDepthState& state)
{
    // The comparison table is handed in from here, so the interning code can work with GL's values
    // instead of the engine's.
    return gles::InternDepthState(m_State, state, gles::kCmpFuncs);
}

template<class DeviceState>
DeviceStencilState* GfxDeviceGLES<DeviceState>::CreateStencilState(const GfxStencilState& state)
{
    return gles::InternStencilState(m_State, state, gles::kCmpFuncs, gles::kStencilOps);
}

template<class DeviceState>
DeviceRasterState* GfxDeviceGLES<DeviceState>::CreateRasterState(const GfxRasterState& state)
{
    return gles::InternRasterState(m_State, state);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ApplyDepthState(const DeviceDepthState* state)
{
    // The gles:: is needed here and in the members like it: inside the class the plain name finds
    // the member itself, not the free function.
    gles::ApplyDepthState(m_State, state);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    gles::ApplyStencilState(m_State, state, stencilRef);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetUserBackfaceMode(bool enable)
{
    gles::SetUserBackfaceMode(m_State, enable);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    gles::SetNormalizationBackface(m_State, mode, backface);
}

// The calls keep their literal arguments: tests and the error log see the call text.
template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ResetDepthState(bool depthWrite)
{
    // The shadow gets the interned state that matches what is sent to GL below, so the next depth
    // state is compared against the truth. No comparison takes place while GL_DEPTH_TEST is off;
    // the write mask still matters, because glClear obeys it.
    GfxDepthState depth;
    depth.depthWrite = depthWrite;
    depth.depthFunc = kFuncDisabled;
    m_State.applied.depth = CreateDepthState(depth);
    GLES_CHK(glDepthFunc(GL_NEVER));
    GLES_CHK(glDisable(GL_DEPTH_TEST));
    // GLES_CHK expands to a single do-while statement, which is why it can stand in an if and else
    // without braces.
    if (depthWrite)
        GLES_CHK(glDepthMask(GL_TRUE));
    else
        GLES_CHK(glDepthMask(GL_FALSE));
}

// glClear obeys the write masks and the scissor rectangle. The masks are opened here for the
// buffers being cleared, while the scissor stays as the caller left it. Flags 3, for example,
// clear colour and depth and leave the stencil state alone; color is read only when flag 1 is set,
// so it may be null otherwise.
template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ClearBuffers(uint32_t clearFlags, const float* color, float depth, int stencil,
                                              int stencilRefAfter)
{
    GLbitfield mask = 0;
    if (clearFlags & 1)
    {
        // 15 is all four channel bits. A narrower mask left by a blend state would keep the clear
        // out of the missing channels.
        if (m_State.colorWriteMask != 15)
        {
            GLES_CHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
            m_State.colorWriteMask = 15;
            // The colour mask belongs to the blend state, so the one on record no longer describes
            // GL. Forgetting it makes the next blend state be applied in full, even if it is the
            // same one.
            m_State.applied.blend = nullptr;
        }
        GLES_CHK(glClearColor(color[0], color[1], color[2], color[3]));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & 2)
    {
        // Depth writes must be on for the clear to reach the depth buffer. The depth test is off
        // afterwards, and the shadow says so.
        ResetDepthState(true);
        GLES_CHK(glClearDepthf(depth));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & 4)
    {
        // The test is switched off and the write mask opened to 8 bits directly in GL, so no
        // stencil state counts as current any more and the next one has to be sent again.
        m_State.currentStencilState = nullptr;
        m_State.stencilRef = stencilRefAfter;
        GLES_CHK(glDisable(GL_STENCIL_TEST));
        GLES_CHK(glStencilMask(255));
        GLES_CHK(glClearStencil(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    GLES_CHK(glClear(mask));
}

// Transforms and lights

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetWorldMatrix(const float* matrix)
{
    gles::SetWorldMatrix(m_State, matrix);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetViewMatrix(const float* matrix)
{
    // The view matrix lives among the built-in parameter values and the world matrix in the
    // shadow, which is why both are passed on.
    gles::SetViewMatrix(m_State, m_BuiltinParamValues, matrix);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::GetMatrix(float* outMatrix) const
{
    gles::GetWorldViewMatrix(m_State, m_BuiltinParamValues, outMatrix);
}

template<class DeviceState>
const float* GfxDeviceGLES<DeviceState>::GetWorldMatrix() const
{
    // This and the two getters below return pointers into the device, not copies.
    return m_State.transform.worldMatrix.GetPtr();
}

template<class DeviceState>
const float* GfxDeviceGLES<DeviceState>::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
}

template<class DeviceState>
const float* GfxDeviceGLES<DeviceState>::GetProjectionMatrix() const
{
    return m_State.transform.projectionMatrix.GetPtr();
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    // No GL call is made: OpenGL ES 2.0 and 3.0 have no fixed-function lighting, so the flags wait
    // in the shadow.
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = uint8_t(colorMaterial);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                             const float* emissive, float shininess)
{
    gles::SetMaterial(m_State, ambient, diffuse, specular, emissive, shininess);
}

// The colour is kept twice: as floats in the shadow, which PrepareDrawProgram passes to the
// program, and as bytes in the current immediate-mode vertex. Setting only one would let the two
// ways of drawing differ.
template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetColor(const float* color)
{
    std::memcpy(m_State.color, color, 4 * sizeof(float));
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::GetViewport(int* outPort) const
{
    // outPort needs room for four ints: x, y, width and height.
    std::copy(m_State.viewport, m_State.viewport + 4, outPort);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::DisableScissor()
{
    gles::DisableScissor(m_State);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::GetScissorRect(int* outScissor) const
{
    // The rectangle is copied whether or not scissoring is on; IsScissorEnabled tells that.
    std::copy(m_State.scissorRect, m_State.scissorRect + 4, outScissor);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::DisableLights(int startLight)
{
    gles::DisableLights(m_State, m_BuiltinParamValues, startLight);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetLight(int light, const GfxVertexLight& data)
{
    // There are four light slots, 0 to 3. A light outside them is dropped without a message.
    if (light < 0 || light > 3)
        return;
    m_State.lightTypes[light] = data.type;
    SetupVertexLightParams(light, data);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetAmbient(const float* ambient)
{
    gles::SetAmbient(m_State, m_BuiltinParamValues, ambient);
}

// The parameters are copied whole and take effect at the next draw, when PrepareDrawProgram reads
// m_FogParams.
template<class DeviceState>
void GfxDeviceGLES<DeviceState>::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::DisableFog()
{
    gles::DisableFog(m_FogParams);
}

// Textures

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ActivateTextureUnit(int unit)
{
    // This relies on the shadow matching GL. A glActiveTexture made elsewhere must also update
    // activeTextureUnit, or a later switch could be skipped and the wrong unit edited.
    if (unit != m_State.activeTextureUnit)
    {
        GLES_CHK(glActiveTexture(GL_TEXTURE0 + unit));
        m_State.activeTextureUnit = unit;
    }
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::NoteBoundTexture(int unit, unsigned name, TextureDimension dim)
{
    TextureUnitStateGLES& record = m_State.textures[unit];
    // The count is the highest unit noted plus one, so units in between are included: noting unit
    // 3 when the count is 1 makes it 4. It does not shrink here. The unit must be a valid index
    // into textures, as it is not checked.
    if (m_State.textureCount <= unit)
        m_State.textureCount = unit + 1;
    record.texture = name;
    record.textureDimension = dim;
    // -1 marks a unit whose texture generation has not been set yet; from the first bind on it
    // counts as disabled. A mode that is already set stays.
    if (record.texGen == -1)
        record.texGen = kTexGenDisabled;
    // The masks are brought up to date last, once the unit's record is complete.
    gles::UpdateTexGenMasks(m_State, unit);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::BindTextureForEditing(TextureID texture, TextureDimension dim)
{
    SetTexture(kShaderFragment, 0, 0, texture, dim, std::numeric_limits<float>::infinity());
    ActivateTextureUnit(0);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ApplyTextureParams(TextureID texture, TextureDimension dim, int glTarget, int filter,
                                                    int wrap, int anisoLevel, bool hasMipMap)
{
    // The name has to exist before the bind below can use it.
    gles::EnsureTextureName(texture);
    BindTextureForEditing(texture, dim);
    // Without a target the texture still ends up named and bound, but its sampling stays as it
    // was.
    if (glTarget <= 0)
        return;
    const GLenum target = GLenum(glTarget);
    // The parameter comes from an extension, so it is sent only where the driver has it. The level
    // is capped at the driver's maximum: with a maximum of 8, level 16 gives 8 and level 4 stays
    // 4.
    if (gGraphicsCaps.hasAnisoFilter)
        GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(gGraphicsCaps.maxAnisotropy, anisoLevel)));
    const GLenum wrapMode = gles::TableAt(gles::kWrapModes, wrap, GLenum(GL_CLAMP_TO_EDGE));
    GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode));
    GLES_CHK(glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode));
    if (filter == 2 && !hasMipMap)
        filter = 1;
    const GLenum mag = filter != 0 ? GL_LINEAR : GL_NEAREST;
    GLES_CHK(glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag));
    // A minifying filter that reads mip levels would make a texture without them incomplete, so
    // such a texture uses the magnifying filter for both. Filter 2 with mip levels gives GL_LINEAR
    // and GL_LINEAR_MIPMAP_LINEAR; without them it gives GL_LINEAR twice.
    GLES_CHK(glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                             hasMipMap ? gles::TableAt(gles::kMinFilters, filter, GLenum(GL_NEAREST_MIPMAP_NEAREST)) : mag));
}

template<class DeviceState>
TextureCombinersHandle GfxDeviceGLES<DeviceState>::CreateTextureCombiners(int count,
                                                                          const Lumaform::TextureBinding* bindings,
                                                                          const Lumaform::PropertySheet*, bool, bool)
{
    return gles::CreateTextureCombiners(count, bindings);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    gles::DeleteTextureCombiners(combiners);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetTextureCombiners(TextureCombinersHandle combiners,
                                                     const Lumaform::PropertySheet* props)
{
    gles::SetTextureCombiners(*this, combiners, props);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                                     const float* matrix)
{
    gles::SetTextureTransform(m_State, unit, dim, texGen, identity, matrix);
}

template<class DeviceState>
void* GfxDeviceGLES<DeviceState>::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<void*>(TextureIdMap::QueryNativeTexture(texture));
}

// Programs and buffers

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::SetShadersThreadable(const ChannelAssigns*, GpuProgram** programs,
                                                      const GpuProgramParameters** params,
                                                      const unsigned char* const* paramBuffers)
{
    // A linked GL program holds both stages, so the vertex entry stands for the whole program and
    // the other entries are not read. PrepareDrawProgram likewise fills only the vertex slot of
    // the built-in indices.
    gles::SetShaders(m_State, programs[kShaderVertex], params[kShaderVertex], paramBuffers[kShaderVertex]);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode)
{
    gles::CreateShaderParameters(subProgram, fogMode);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::DestroySubProgram(Lumaform::SubProgram* subProgram)
{
    // The device takes ownership: the caller's pointer is dangling after this.
    delete subProgram;
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::DeleteVBO(VBO* vbo)
{
    // The base is told first, while the pointer still refers to a live buffer.
    OnDeleteVBO(vbo);
    delete vbo;
}

// The device's dynamic buffer type, made on first use.
template<class DeviceState>
DynamicVBO& GfxDeviceGLES<DeviceState>::GetDynamicVBO()
{
    // The type is taken from the shadow's own pointer member, so each device gets the buffer class
    // its shadow declares without naming it here. Later calls return the same object.
    if (m_State.dynamicVBO == nullptr)
        m_State.dynamicVBO = new std::remove_pointer_t<decltype(m_State.dynamicVBO)>();
    return *m_State.dynamicVBO;
}

template<class DeviceState>
bool GfxDeviceGLES<DeviceState>::IsPositionRequiredForTexGen(int unit) const
{
    // The flag picks the input asked about: false is the position, true the normal.
    return gles::IsTexGenInputRequired(m_State, unit, false);
}

template<class DeviceState>
bool GfxDeviceGLES<DeviceState>::IsNormalRequiredForTexGen(int unit) const
{
    return gles::IsTexGenInputRequired(m_State, unit, true);
}

template<class DeviceState>
bool GfxDeviceGLES<DeviceState>::IsPositionRequiredForTexGen() const
{
    // This overload takes the flag where the other takes the unit. Both would accept a bool or an
    // int there, so watch the number of arguments when changing a call.
    return gles::IsTexGenInputRequired(m_State, false);
}

template<class DeviceState>
bool GfxDeviceGLES<DeviceState>::IsNormalRequiredForTexGen() const
{
    return gles::IsTexGenInputRequired(m_State, true);
}

// Frames and context

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::PresentFrame()
{
    PresentContextGLES();
}

template<class DeviceState>
bool GfxDeviceGLES<DeviceState>::IsValidState()
{
    // m_ContextHooks is a function that returns the hooks. It is called at each use, so the device
    // keeps no reference to them.
    return m_ContextHooks().isValid();
}

template<class DeviceState>
bool GfxDeviceGLES<DeviceState>::HandleInvalidState()
{
    // The hook sets this when the GL resources must be made again; it starts false so that a hook
    // leaving it alone means no reload.
    bool reload = false;
    if (!m_ContextHooks().handleInvalidState(&reload))
        return false;
    if (reload)
    {
        ReloadResources();
        // The hooks hear of the reload only once the resources are back.
        m_ContextHooks().reloaded();
    }
    // This comes last because reloading may itself bind and change GL state. Whatever the shadow
    // held before, the next calls then send their state afresh.
    InvalidateState();
    return true;
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::FinishRendering()
{
    // glFinish blocks until GL has completed all earlier commands, so calling it often stalls the
    // CPU.
    GLES_CHK(glFinish());
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::AcquireThreadOwnership()
{
    // A GL context is current on one thread at a time, so the owning thread has to release it
    // before another acquires it.
    m_ContextHooks().acquire();
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ReleaseThreadOwnership()
{
    m_ContextHooks().release();
}

// Immediate mode: collecting vertices

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ImmediateBegin(GfxPrimitiveType type)
{
    m_State.imm.mode = type;
    // Only the collected vertices are dropped. The current colour, normal and texture coordinates
    // stay, so values set before the begin apply to the first vertex.
    m_State.imm.vertices.clear();
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ImmediateVertex(float x, float y, float z)
{
    auto& imm = m_State.imm;
    const size_t count = imm.vertices.size();
    // A long batch is drawn in parts, cut only between whole primitives. Triangles are cut at 2046
    // vertices, the first multiple of 3 from 2044 on; other modes at 2044, which is 4 * 511. The
    // check runs before the new vertex is added, so that vertex opens the next part.
    if (count >= 2044 && count % (imm.mode == kPrimitiveTriangles ? 3 : 4) == 0)
    {
        // The mode is copied first, so that restarting does not depend on what ImmediateEnd leaves
        // in the state.
        const GfxPrimitiveType mode = imm.mode;
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    imm.current.position[0] = x;
    imm.current.position[1] = y;
    imm.current.position[2] = z;
    // The vertex is stored as a copy of all current attributes, so later changes to them do not
    // touch it.
    imm.vertices.push_back(imm.current);
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ImmediateNormal(float x, float y, float z)
{
    // The normal is stored as given, without normalising, and goes into every vertex added until
    // the next call.
    float* n = m_State.imm.current.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ImmediateColor(float r, float g, float b, float a)
{
    // std::clamp keeps a NaN, whose conversion to a byte is undefined: it gives 0.
    const float c[4] = {r, g, b, a};
    // The conversion cuts off the fraction: 1.0 gives 255, 0.5 gives 127 (from 127.5), and 2.0 is
    // clamped to 255.
    for (int i = 0; i < 4; ++i)
        m_State.imm.current.color[i] = c[i] == c[i] ? uint8_t(std::clamp(c[i], 0.0f, 1.0f) * 255.0f) : 0;
}

template<class DeviceState>
void GfxDeviceGLES<DeviceState>::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // A vertex holds eight sets of coordinates. Any other unit is logged and leaves the current
    // vertex unchanged.
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    float* t = m_State.imm.current.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
}
