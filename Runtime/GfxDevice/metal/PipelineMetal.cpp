/*
 * Turns the state recorded on the device into what the Metal encoder needs for a draw. The setters
 * store state pointers and raise dirty flags. SetupMetalPipeline then picks shader or
 * fixed-function programs, builds a key from programs, formats and blend state, takes the pipeline
 * from the cache, has BeforeDrawCall fill the constant buffers, and sends the state that changed.
 * DrawEncoder is the gate to the encoder: when the current one differs from the remembered one,
 * the remembered bindings are dropped so they are sent again. Constant space has to be allocated
 * before programs apply their values to it.
 */
#include "Runtime/GfxDevice/metal/PipelineMetal.h"

#include <cmath>
#include <limits>

#include "External/lumaform/Library/Program.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/DrawProgramMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/GfxDevice/metal/VBOMetal.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// These tables are indexed by the engine's enum values, so their order must follow those enums.
// Entry 0 doubles as the fallback for a value out of range.
const uint32_t kTopologyMetal[6] = {3, 4, 3, 1, 2, 0};
// The order differs from the engine's, so a plain cast would be wrong: value 2 becomes 6 and value
// 10 becomes 5.
const uint32_t kBlendModeMetal[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
const uint32_t kCompareFunctionsMetal[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
const uint32_t kCullModesMetal[3] = {0, 1, 2};

// Values 0 to 4 pass through unchanged, so both enums must agree there. Anything else, such as 5
// or -1, becomes 0, which is Metal's add.
uint32_t BlendFuncMetal(int op)
{
    // The logical operations have no Metal counterpart.
    return op >= 0 && op <= 4 ? uint32_t(op) : 0u;
}

template <size_t N>
uint32_t Lookup(const uint32_t (&table)[N], int value)
{
    // The sign is tested before the cast, since a negative int turned into size_t would be huge.
    // With the 9-entry compare table, 9 and -1 both give entry 0, which is 7.
    return value >= 0 && size_t(value) < N ? table[value] : table[0];
}

// While this is null, SetupFixedFunctionPrograms fails and draws without a full shader pair are
// skipped.
MetalFixedFunctionProgramSource s_FixedFunctionSource = nullptr;

MetalDrawProgram* AsMetalProgram(GpuProgram* program)
{
    // The kind check is what makes the static_cast valid. A program of another kind gives null,
    // like no program at all, and SetupMetalPipeline then refuses the draw.
    return program != nullptr && program->GetKind() == kGpuProgramKindMetal ? static_cast<MetalDrawProgram*>(program)
                                                                             : nullptr;
}

// Gives the pixel format for a pipeline key, with 0 meaning no attachment. The second texture of a
// depth surface carries the stencil format.
uint32_t SurfaceFormat(const RenderSurfaceMetal* surface, bool second = false)
{
    if (surface == nullptr || metal::IsDummySurface(surface))
        return 0;
    const MTLTexture* texture = second ? surface->secondTexture : surface->texture;
    return texture != nullptr ? texture->descriptor.pixelFormat : 0u;
}

// Scales the upper 3x3 part only; the translation column and the bottom row keep their values.
Matrix4x4f ScaledRotation(const Matrix4x4f& m, float s)
{
    Matrix4x4f out = m;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out.Get(row, col) *= s;
    return out;
}

// Both uses in BeforeDrawCall sit behind a gpuIndex test, so a draw whose programs read no inverse
// does not pay for one.
Matrix4x4f Inverse3D(const Matrix4x4f& m)
{
    Matrix4x4f out;
    InvertMatrix4x4_General3D(m.GetPtr(), out.GetPtr());
    return out;
}

// Packs values tightly in the parameter's own type. The count is in values, not bytes: 16 floats
// fill 64 bytes, 16 halves fill 32.
void WriteValues(uint8_t* dest, ShaderParamType type, const float* values, int count)
{
    switch (type)
    {
    case kShaderParamFloat: std::memcpy(dest, values, size_t(count) * 4); break;
    case kShaderParamHalf:
        for (int i = 0; i < count; ++i)
        {
            // Going through a local and memcpy keeps the write valid for a destination of any
            // alignment.
            uint16_t half;
            g_FloatToHalf.Convert(values[i], half);
            std::memcpy(dest + 2 * i, &half, 2);
        }
        break;
    case kShaderParamShort:
        for (int i = 0; i < count; ++i)
        {
            // The cast drops the fraction, so 2.7 becomes 2 and -2.7 becomes -2.
            const int16_t v = int16_t(values[i]);
            std::memcpy(dest + 2 * i, &v, 2);
        }
        break;
    // Every type other than float, half and short is stored as a 32-bit integer.
    default:
        for (int i = 0; i < count; ++i)
        {
            const int32_t v = int32_t(values[i]);
            std::memcpy(dest + 4 * i, &v, 4);
        }
        break;
    }
}

} // namespace

void SetMetalFixedFunctionProgramSource(MetalFixedFunctionProgramSource source)
{
    s_FixedFunctionSource = source;
}

MetalFixedFunctionProgramSource GetMetalFixedFunctionProgramSource()
{
    return s_FixedFunctionSource;
}

void PipelineCacheMetal::Forget(const MetalDrawProgram* program)
{
    for (auto it = pipelines.begin(); it != pipelines.end();)
    {
        // The map is ordered by raw bytes of the whole key, so a program used as the fragment
        // stage cannot be searched for directly and the whole map is walked.
        if (it->first.vertex == program || it->first.fragment == program)
        {
            MTLRelease(it->second);
            // The erase returns the next entry, which is why the loop header has no increment and
            // only the other branch steps forward.
            it = pipelines.erase(it);
        }
        else
            ++it;
    }
}

// The maps hold plain pointers, so each state has to be released before the entries go. The
// destructor calls this too; after an earlier call it finds both maps empty.
void PipelineCacheMetal::Clear()
{
    for (auto& entry : pipelines)
        MTLRelease(entry.second);
    for (auto& entry : depthStencils)
        MTLRelease(entry.second);
    pipelines.clear();
    depthStencils.clear();
}

// Drops only what was told to an encoder. The chosen blend, raster, depth and stencil states stay,
// and the dirty flags make the next draw send them again.
void DrawStateMetal::ForgetEncoder()
{
    pipeline = nullptr;
    for (int i = 0; i < kStreams; ++i)
    {
        streams[i] = nullptr;
        // An offset of all ones matches no ordinary request, so even a null buffer at offset 0 is
        // not mistaken for one already bound.
        streamOffsets[i] = ~0u;
    }
    rasterDirty = depthStencilDirty = true;
}

MTLRenderCommandEncoder* GfxDeviceMetal::DrawEncoder()
{
    // This may change the current encoder, so the comparison has to come after it. Callers should
    // fetch the encoder here rather than keep an older pointer, and must expect null.
    metal::PrepareRenderTargetIfNeeded();
    if (metal::g_CurrentEncoder != m_Draw.encoder)
    {
        m_Draw.ForgetEncoder();
        m_Draw.encoder = metal::g_CurrentEncoder;
    }
    return m_Draw.encoder;
}

// Puts the tracked state back to unknown, so that the setters' comparisons against old values do
// not swallow the next real change.
void GfxDeviceMetal::InvalidateDrawState()
{
    m_Draw.blend = nullptr;
    m_Draw.raster = nullptr;
    m_Draw.depth = nullptr;
    m_Draw.stencil = nullptr;
    m_Draw.stencilRef = -1;
    m_Draw.ForgetEncoder();
    // Cleared after ForgetEncoder so that the next DrawEncoder call sees a difference even if the
    // same encoder is still current.
    m_Draw.encoder = nullptr;
    for (int stage = 0; stage < DrawStateMetal::kStages; ++stage)
    {
        m_Draw.programs[stage] = nullptr;
        m_Draw.params[stage] = nullptr;
        m_Draw.shaderPrograms[stage] = nullptr;
    }
    m_ActiveTextureUnits = 0;
    for (TextureUnitFFStateMetal& unit : m_TextureUnits)
        unit.Invalidate();
    m_Applied = GfxAppliedStates();
    m_AppliedStates = &m_Applied;
}

// Raises no dirty flag because the blend pointer is part of the pipeline key, which is built anew
// for each draw.
void GfxDeviceMetal::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_Draw.blend = state;
    m_Applied.blend = state;
    m_Applied.alphaRef = alphaRef;
    // The name is looked up once, on the first call. A negative index skips the write below.
    static const int kAlphaReference = GetBuiltinVectorParamIndex("_glesAlphaTestReference");
    if (kAlphaReference >= 0)
        GetBuiltinParamValues().SetVectorParam(kAlphaReference, Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));
}

void GfxDeviceMetal::ApplyDepthState(const DeviceDepthState* state)
{
    // Recorded before the early return, so the applied states stay right even when nothing has to
    // be sent.
    m_Applied.depth = state;
    // States are compared by address, here and in the other setters. Changing the contents of a
    // state already set would go unnoticed.
    if (state == m_Draw.depth)
        return;
    m_Draw.depth = state;
    m_Draw.depthStencilDirty = true;
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state == m_Draw.raster)
        return;
    m_Draw.raster = state;
    // The flag stays up while the raster state is null; SetupMetalPipeline waits for a real one
    // before sending and clearing it.
    m_Draw.rasterDirty = true;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value counts as well as the state, since both are sent together under the same
    // flag.
    if (state == m_Draw.stencil && stencilRef == m_Draw.stencilRef)
        return;
    m_Draw.stencil = state;
    m_Draw.stencilRef = stencilRef;
    m_Draw.depthStencilDirty = true;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (m_UserBackface != enable)
        m_Draw.rasterDirty = true;
    m_UserBackface = enable;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (m_Wireframe != wire)
        m_Draw.rasterDirty = true;
    m_Wireframe = wire;
}

void GfxDeviceMetal::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    // The mode needs no flag because BeforeDrawCall reads it for each draw; only the backface flip
    // affects encoder state.
    m_NormalizationMode = mode;
    if (m_BackfaceFlip != backface)
        m_Draw.rasterDirty = true;
    m_BackfaceFlip = backface;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert)
{
    if (invert == GetInvertProjectionMatrix())
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    // This bit lies outside the mask of 3 that BeforeDrawCall tests, so it does not cause the
    // model-view matrix to be rebuilt.
    m_MatrixDirty |= 4u;
    // The inversion feeds both the winding and the flip byte of the depth-stencil key, so both
    // have to be worked out again.
    m_Draw.rasterDirty = m_Draw.depthStencilDirty = true;
}

// Works in two passes: space for all stages is allocated first, then the programs apply their
// values. The arrays are indexed by stage and need entries 1 to 5; entry 0 is not read.
void GfxDeviceMetal::SetShadersThreadable(const ChannelAssigns* channels, GpuProgram** programs,
                                          const GpuProgramParameters** params, const unsigned char* const* paramBuffers)
{
    m_Draw.immediateChannels = channels != nullptr ? *channels : ChannelAssigns();
    metal::PrepareRenderTargetIfNeeded();
    m_ConstantBuffers.BeginAllocConstants();
    for (int stage = 1; stage < DrawStateMetal::kStages; ++stage)
    {
        m_Draw.programs[stage] = programs[stage];
        m_Draw.params[stage] = params[stage];
        // This copy decides between shader and fixed-function drawing. Fixed-function setup
        // overwrites the programs array but leaves this one alone, so the choice lasts across
        // draws.
        m_Draw.shaderPrograms[stage] = programs[stage];
        if (programs[stage] != nullptr && params[stage] != nullptr && !params[stage]->GetConstantBuffers().empty())
            m_ConstantBuffers.AllocConstantSpace(stage, params[stage]->GetConstantBuffers()[0].m_Size);
    }
    m_ConstantBuffers.EndAllocConstants();
    for (int stage = 1; stage < DrawStateMetal::kStages; ++stage)
        if (programs[stage] != nullptr && params[stage] != nullptr)
            programs[stage]->ApplyGpuProgram(*params[stage], paramBuffers != nullptr ? paramBuffers[stage] : nullptr);
}

// Also true for the vertex and fragment stages after a fixed-function draw, since that setup fills
// the same array.
bool GfxDeviceMetal::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < DrawStateMetal::kStages && m_Draw.programs[type] != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(Lumaform::SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    if (MetalDrawProgram* program = AsMetalProgram(subProgram->GetGpuProgram()))
    {
        // The cache keys and the draw state hold the program's bare address, so they must let go
        // of it before the sub-program is deleted below.
        m_PipelineCache.Forget(program);
        for (int stage = 0; stage < DrawStateMetal::kStages; ++stage)
            if (m_Draw.programs[stage] == program)
            {
                m_Draw.programs[stage] = m_Draw.shaderPrograms[stage] = nullptr;
                m_Draw.params[stage] = nullptr;
            }
        if (m_Draw.pipeline != nullptr)
            m_Draw.pipeline = nullptr; // it may have been one of the dropped states
    }
    delete subProgram;
}

void GfxDeviceMetal::SetupVertexStream(MTLBuffer* buffer, uint32_t offset, int stream)
{
    // Has to run before the comparison, because a new encoder wipes the remembered streams and the
    // buffer must then be bound again.
    MTLRenderCommandEncoder* encoder = DrawEncoder();
    if (encoder == nullptr || (m_Draw.streams[stream] == buffer && m_Draw.streamOffsets[stream] == offset))
        return;
    m_Draw.streams[stream] = buffer;
    m_Draw.streamOffsets[stream] = offset;
    // Vertex buffer indices are shifted by one, so streams 0 to 3 land on 1 to 4. A stream outside
    // 0 to 3 would overrun the arrays above.
    encoder->SetVertexBuffer(buffer, offset, uint32_t(stream + 1));
}

void GfxDeviceMetal::SetupDummyVertexStream()
{
    if (MTLRenderCommandEncoder* encoder = DrawEncoder())
        encoder->SetVertexBuffer(m_WhiteBuffer, 0, VertexDeclarationsMetal::kDummyBuffer);
}

// Asks the registered source for a program pair and fills its constants. If the source or any of
// the four pointers is missing, it returns false before touching the draw state.
bool GfxDeviceMetal::SetupFixedFunctionPrograms()
{
    MetalFixedFunctionPrograms ff;
    if (s_FixedFunctionSource == nullptr)
        return false;
    s_FixedFunctionSource(*this, ff);
    if (ff.vertex == nullptr || ff.fragment == nullptr || ff.vertexParams == nullptr || ff.fragmentParams == nullptr)
        return false;
    m_Draw.programs[kShaderVertex] = ff.vertex;
    m_Draw.programs[kShaderFragment] = ff.fragment;
    m_Draw.params[kShaderVertex] = ff.vertexParams;
    m_Draw.params[kShaderFragment] = ff.fragmentParams;
    m_ConstantBuffers.BeginAllocConstants();
    for (int stage : {int(kShaderVertex), int(kShaderFragment)})
        if (!m_Draw.params[stage]->GetConstantBuffers().empty())
            m_ConstantBuffers.AllocConstantSpace(stage, m_Draw.params[stage]->GetConstantBuffers()[0].m_Size);
    m_ConstantBuffers.EndAllocConstants();

    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    static const int kEnvColor0 = GetBuiltinVectorParamIndex("_glesTextureEnvColor0");
    static const int kEmission = GetBuiltinVectorParamIndex("_glesFrontMaterial.emission");
    // The environment colours must have consecutive parameter indices: unit 2 is written to
    // kEnvColor0 + 2.
    for (int unit = 0; unit < m_ActiveTextureUnits && unit < kFFUnits && kEnvColor0 >= 0; ++unit)
    {
        const float* c = m_TextureUnits[unit].constantColor;
        values.SetVectorParam(kEnvColor0 + unit, Vector4f(c[0], c[1], c[2], c[3]));
    }
    if (m_FFLighting && kEmission >= 0)
    {
        // Emission, ambient, diffuse, specular, then the shininess in all four lanes.
        const int order[4] = {3, 0, 1, 2};
        // So i = 0 writes m_Material[3] to kEmission, and i = 1 writes m_Material[0] to kEmission
        // + 1. The five parameters must be consecutive.
        for (int i = 0; i < 4; ++i)
        {
            const float* c = m_Material[order[i]];
            values.SetVectorParam(kEmission + i, Vector4f(c[0], c[1], c[2], c[3]));
        }
        values.SetVectorParam(kEmission + 4, Vector4f(m_Shininess, m_Shininess, m_Shininess, m_Shininess));
    }
    // Comes after the values above are set, because the programs are handed those values here.
    ff.vertex->ApplyFFPGpuProgram(*ff.vertexParams, values);
    ff.fragment->ApplyFFPGpuProgram(*ff.fragmentParams, values);
    return true;
}

// Returns 1 when the encoder is ready for the draw and 0 when the draw must be skipped. The checks
// that can fail come before any constants or encoder state are written for it.
int GfxDeviceMetal::SetupMetalPipeline(const MetalVertexDecl* decl, const ChannelAssigns& channels)
{
    if (decl == nullptr)
        return 0;
    SetFixedFunctionChannels(channels);
    MTLRenderCommandEncoder* encoder = DrawEncoder();
    if (encoder == nullptr)
        return 0;

    // Both stages are needed. With only one shader program set, the draw falls back to the
    // fixed-function pair, which replaces both entries.
    const bool shaderPrograms =
        m_Draw.shaderPrograms[kShaderVertex] != nullptr && m_Draw.shaderPrograms[kShaderFragment] != nullptr;
    if (!shaderPrograms && !SetupFixedFunctionPrograms())
        return 0;

    PipeKeyMetal key;
    // Unused colour slots and filler bytes take part in the comparison. Left unset, they would
    // make equal keys differ and build the same pipeline repeatedly.
    std::memset(&key, 0, sizeof(key));
    key.vertex = AsMetalProgram(m_Draw.programs[kShaderVertex]);
    key.fragment = AsMetalProgram(m_Draw.programs[kShaderFragment]);
    key.decl = decl;
    key.blend = m_Draw.blend;
    const FramebufferAttachmentsMetal& fbo = metal::g_QuarnFBO;
    for (int i = 0; i < fbo.colorCount && i < FramebufferAttachmentsMetal::kMaxColors; ++i)
        key.colorFormats[i] = SurfaceFormat(fbo.color[i]);
    key.depthFormat = SurfaceFormat(fbo.depth);
    key.stencilFormat = SurfaceFormat(fbo.depth, true);
    const int fogMode = int(m_FogParams.mode);
    // Fixed-function draws keep 0 whatever the fog setting, so they share one pipeline across fog
    // modes and skip the fog buffers below.
    key.fogMode = shaderPrograms && fogMode > 0 ? uint32_t(fogMode) : 0u;
    const RenderSurfaceMetal* color0 = fbo.color[0];
    // Without a colour texture, as in a depth-only pass, the count is 1.
    key.sampleCount = color0 != nullptr && color0->texture != nullptr ? color0->texture->descriptor.sampleCount : 1u;
    // GetPipeline reads neither this nor hasStencil when building. They only separate keys, so two
    // draws differing just in depth write get two cache entries.
    key.depthWrite = m_Draw.depth != nullptr ? uint8_t(m_Draw.depth->sourceState.depthWrite) : 0;
    key.hasStencil = fbo.depth != nullptr && fbo.depth->secondTexture != nullptr ? 1 : 0;

    MTLRenderPipelineState* pipeline = GetPipeline(key);
    // A pipeline that could not be built draws nothing, rather than drawing with none.
    if (pipeline == nullptr || key.vertex == nullptr || key.fragment == nullptr)
        return 0;

    BeforeDrawCall(false);

    if (pipeline != m_Draw.pipeline)
    {
        m_Draw.pipeline = pipeline;
        encoder->SetRenderPipelineState(pipeline);
    }
    if (m_Draw.depthStencilDirty)
    {
        m_Draw.depthStencilDirty = false;
        DepthStencilKeyMetal dsKey;
        std::memset(&dsKey, 0, sizeof(dsKey));
        dsKey.depth = m_Draw.depth;
        dsKey.stencil = m_Draw.stencil;
        dsKey.flip = GetInvertProjectionMatrix() ? 1 : 0;
        encoder->SetDepthStencilState(GetDepthStencil(dsKey));
        encoder->SetStencilReferenceValue(uint32_t(m_Draw.stencilRef));
    }
    if (m_Draw.rasterDirty && m_Draw.raster != nullptr)
    {
        m_Draw.rasterDirty = false;
        const GfxRasterState& raster = m_Draw.raster->sourceState;
        encoder->SetCullMode(MTLCullMode(Lookup(kCullModesMetal, raster.cullMode)));
        // Each of the three switches reverses the winding. With both flips equal and no inversion
        // the test is true == false, giving clockwise; inverting the projection, or setting just
        // one flip, gives counter-clockwise. With culling off it is clockwise regardless.
        const bool counterClockwise =
            raster.cullMode != kCullOff && ((m_BackfaceFlip == m_UserBackface) == GetInvertProjectionMatrix());
        encoder->SetFrontFacingWinding(counterClockwise ? MTLWindingCounterClockwise : MTLWindingClockwise);
        encoder->SetDepthBias(float(raster.depthBias), raster.slopeScaledDepthBias, 0.0f);
        encoder->SetTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    if (key.fogMode > 0)
    {
        // Bound for each fogged draw without remembering it. The fragment stage reads from 16
        // bytes into the block the vertex stage gets.
        encoder->SetVertexBuffer(m_FogBuffer, uint32_t(m_FogBufferOffset), 6);
        encoder->SetFragmentBuffer(m_FogBuffer, uint32_t(m_FogBufferOffset + 16), 1);
    }
    return 1;
}

// A null result may come from the cache as well as from a new failure, so callers must test it
// either way.
MTLRenderPipelineState* GfxDeviceMetal::GetPipeline(const PipeKeyMetal& key)
{
    auto found = m_PipelineCache.pipelines.find(key);
    if (found != m_PipelineCache.pipelines.end())
        return found->second;

    MTLRenderPipelineDescriptor descriptor;
    descriptor.depthAttachmentPixelFormat = MTLPixelFormat(key.depthFormat);
    descriptor.stencilAttachmentPixelFormat = MTLPixelFormat(key.stencilFormat);
    descriptor.sampleCount = key.sampleCount;
    // The attachment count comes from the current framebuffer while the formats come from the key,
    // so the key must describe the framebuffer that is set now.
    for (int i = 0; i < metal::g_QuarnFBO.colorCount && i < FramebufferAttachmentsMetal::kMaxColors; ++i)
    {
        descriptor.colorPixelFormats[i] = MTLPixelFormat(key.colorFormats[i]);
        MTLRenderPipelineColorAttachmentDescriptor& attachment = descriptor.colorAttachments[i];
        if (key.blend == nullptr || key.colorFormats[i] == 0)
            continue;
        const GfxBlendState& b = key.blend->sourceState;
        // An opaque state leaves the attachment at its defaults. The write mask is part of the
        // test: one/zero factors with mask 7 still go on, because the mask has to be set.
        const bool opaque = b.srcBlend == kBlendOne && b.dstBlend == kBlendZero && b.srcBlendAlpha == kBlendOne &&
                            b.dstBlendAlpha == kBlendZero && b.blendOp == kBlendOpAdd && b.blendOpAlpha == kBlendOpAdd &&
                            b.renderTargetWriteMask == 15;
        if (opaque)
            continue;
        attachment.blendingEnabled = true;
        attachment.rgbBlendOperation = BlendFuncMetal(b.blendOp);
        attachment.alphaBlendOperation = BlendFuncMetal(b.blendOpAlpha);
        attachment.sourceRGBBlendFactor = Lookup(kBlendModeMetal, b.srcBlend);
        attachment.destinationRGBBlendFactor = Lookup(kBlendModeMetal, b.dstBlend);
        attachment.sourceAlphaBlendFactor = Lookup(kBlendModeMetal, b.srcBlendAlpha);
        attachment.destinationAlphaBlendFactor = Lookup(kBlendModeMetal, b.dstBlendAlpha);
        attachment.writeMask = uint32_t(b.renderTargetWriteMask);
    }
    const int fogMode = int(key.fogMode);
    // Functions are fetched per fog mode, which is why the mode belongs in the key.
    descriptor.vertexFunction = key.vertex != nullptr ? key.vertex->GetShader(fogMode) : nullptr;
    descriptor.fragmentFunction = key.fragment != nullptr ? key.fragment->GetShader(fogMode) : nullptr;
    if (key.fragment != nullptr && !key.fragment->GetLabel().empty())
        descriptor.label = key.fragment->GetLabel();
    // The declaration is not tested here; SetupMetalPipeline has already turned a null one away.
    descriptor.vertexDescriptor = key.decl->descriptor;

    std::string error;
    MTLRenderPipelineState* state = nullptr;
    if (descriptor.vertexFunction == nullptr)
        error = "no vertex function";
    else
        state = metal::g_Device != nullptr ? metal::g_Device->NewRenderPipelineState(descriptor, &error) : nullptr;
    if (state == nullptr)
        printf_console("Metal: Error creating pipeline state: %s\n%s\n", error.c_str(), "");
    // A failure is kept too, so the key does not retry (nor log again).
    m_PipelineCache.pipelines.emplace(key, state);
    return state;
}

MTLDepthStencilState* GfxDeviceMetal::GetDepthStencil(const DepthStencilKeyMetal& key)
{
    auto found = m_PipelineCache.depthStencils.find(key);
    if (found != m_PipelineCache.depthStencils.end())
        return found->second;

    MTLDepthStencilDescriptor descriptor;
    MTLStencilDescriptor front, back;
    bool hasFront = false, hasBack = false;
    if (key.stencil != nullptr)
    {
        const GfxStencilState& s = key.stencil->sourceState;
        // Both faces share the read and write masks. The operations are cast straight through, so
        // their engine values must equal Metal's; only the compare function goes through a table.
        auto fill = [&](MTLStencilDescriptor& d, int func, int fail, int zfail, int pass) {
            d.stencilCompareFunction = Lookup(kCompareFunctionsMetal, func);
            d.stencilFailureOperation = uint32_t(fail);
            d.depthFailureOperation = uint32_t(zfail);
            d.depthStencilPassOperation = uint32_t(pass);
            d.readMask = s.readMask;
            d.writeMask = s.writeMask;
        };
        // A compare function of 0 means the face has no stencil test, and its descriptor is then
        // left unfilled.
        hasFront = s.stencilFuncFront != 0;
        hasBack = s.stencilFuncBack != 0;
        if (hasFront)
            fill(front, s.stencilFuncFront, s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpFront);
        if (hasBack)
            fill(back, s.stencilFuncBack, s.stencilFailOpBack, s.stencilZFailOpBack, s.stencilPassOpBack);
    }
    if (key.depth != nullptr)
    {
        descriptor.depthCompareFunction = Lookup(kCompareFunctionsMetal, key.depth->sourceState.depthFunc);
        descriptor.depthWriteEnabled = key.depth->sourceState.depthWrite;
    }
    const MetalShellHooks& hooks = GetMetalShellHooks();
    // With no hook installed the system counts as new, so the faces are not swapped.
    const bool newSystem = hooks.ios81OrNewer == nullptr || hooks.ios81OrNewer();
    // Older systems swapped the faces when the projection is flipped.
    const bool swap = !newSystem && key.flip != 0;
    // With a swap and only a front test set, the front descriptor is marked absent and the back
    // one receives the front settings.
    descriptor.hasFrontFaceStencil = swap ? hasBack : hasFront;
    descriptor.frontFaceStencil = swap ? back : front;
    descriptor.hasBackFaceStencil = swap ? hasFront : hasBack;
    descriptor.backFaceStencil = swap ? front : back;
    char label[32];
    // The number is the cache size before this entry is added, so the first state is #0.
    std::snprintf(label, sizeof(label), "DepthState_#%i", int(m_PipelineCache.depthStencils.size()));
    descriptor.label = label;
    MTLDepthStencilState* state = metal::g_Device != nullptr ? metal::g_Device->NewDepthStencilState(descriptor) : nullptr;
    m_PipelineCache.depthStencils.emplace(key, state);
    return state;
}

void GfxDeviceMetal::BeforeDrawCall(bool)
{
    // Either of the two low bits makes the product stale. It is rebuilt before the stage loop,
    // where several matrices are derived from it.
    if (m_MatrixDirty & 3u)
    {
        MultiplyMatrices4x4(&m_ViewMatrix, &m_WorldMatrix, &m_ModelViewMatrix);
        m_MatrixDirty &= ~3u;
    }
    MTLRenderCommandEncoder* encoder = DrawEncoder();
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    const float invScale = values.GetInstanceVectorParam(kShaderInstanceVecScale).w;
    const bool scaleNormals = m_NormalizationMode == kNormalizationScale;
    for (int stage = 1; stage < DrawStateMetal::kStages; ++stage)
    {
        if (m_Draw.programs[stage] == nullptr || m_Draw.params[stage] == nullptr)
            continue;
        const BuiltinShaderParamIndices& indices = m_Draw.params[stage]->GetBuiltinParams();
        m_BuiltinParamIndices[stage] = &indices;
        uint8_t* data = m_ConstantBuffers.StageData(stage);
        // A stage without constant space has nowhere to write, so it is passed over and not bound.
        if (data == nullptr)
            continue;
        const BuiltinShaderParamIndices::MatrixParamData* mat = indices.mat;
        auto put = [&](int which, const Matrix4x4f& m) {
            // The index is a byte offset into the stage's constants, negative when the program
            // does not use the matrix. A 4x4 float matrix takes 64 bytes.
            if (mat[which].gpuIndex >= 0)
                std::memcpy(data + mat[which].gpuIndex, m.GetPtr(), 64);
        };
        if (mat[kShaderInstanceMatMVP].gpuIndex >= 0)
        {
            Matrix4x4f mvp;
            MultiplyMatrices4x4(&m_DeviceProjectionMatrix, &m_ModelViewMatrix, &mvp);
            put(kShaderInstanceMatMVP, mvp);
        }
        put(kShaderInstanceMatModelView, m_ModelViewMatrix);
        put(kShaderInstanceMatObject2World, m_WorldMatrix);
        // Scaling first takes a uniform scale out of the matrix: with a scale of 2 and a w of 0.5
        // the inverse is that of an unscaled transform.
        if (mat[kShaderInstanceMatWorld2Object].gpuIndex >= 0)
            put(kShaderInstanceMatWorld2Object, Inverse3D(scaleNormals ? ScaledRotation(m_WorldMatrix, invScale) : m_WorldMatrix));
        if (mat[kShaderInstanceMatTransposeModelView].gpuIndex >= 0)
        {
            Matrix4x4f t = m_ModelViewMatrix;
            put(kShaderInstanceMatTransposeModelView, t.Transpose());
        }
        if (mat[kShaderInstanceMatInvTransModelView].gpuIndex >= 0)
        {
            Matrix4x4f inverse =
                Inverse3D(scaleNormals ? ScaledRotation(m_ModelViewMatrix, invScale) : m_ModelViewMatrix);
            put(kShaderInstanceMatInvTransModelView, inverse.Transpose());
        }
        for (int unit = 0; unit < kFFUnits; ++unit)
        {
            if (mat[kShaderInstanceMatTexture0 + unit].gpuIndex < 0)
                continue;
            Matrix4x4f m;
            // Identity is what remains for a unit beyond the active ones, for one flagged as
            // identity, and for an unknown mode.
            m.SetIdentity();
            if (unit < m_ActiveTextureUnits)
            {
                const TextureUnitFFStateMetal& u = m_TextureUnits[unit];
                Matrix4x4f unitMatrix;
                std::memcpy(unitMatrix.GetPtr(), u.matrix, 64);
                switch (u.texGen)
                {
                case 3: MultiplyMatrices4x4(&unitMatrix, &m_ModelViewMatrix, &m); break;
                case 4:
                case 5:
                {
                    const float* w = m_WorldMatrix.GetPtr();
                    // Divides by the length of the world matrix's first column, which suits
                    // uniform scale only. A column of (0, 2, 0) gives s = 0.5. The unit's own
                    // matrix is not used in these two modes.
                    const float s = 1.0f / std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                    m = m_ModelViewMatrix;
                    float* p = m.GetPtr();
                    // Translation is removed because these modes turn directions, not points.
                    p[12] = p[13] = p[14] = 0.0f;
                    for (int i = 0; i < 12; ++i)
                        p[i] *= s;
                    break;
                }
                case 0:
                case 1:
                case 2:
                    if (!u.identity)
                        m = unitMatrix;
                    break;
                default: ErrorString(Format("Unknown TexGen mode %d", u.texGen)); break;
                }
            }
            put(kShaderInstanceMatTexture0 + unit, m);
        }
        if (mat[kShaderInstanceMatNormal].gpuIndex >= 0)
        {
            Matrix4x4f normal = scaleNormals ? ScaledRotation(m_ModelViewMatrix, invScale) : m_ModelViewMatrix;
            normal.GetPtr()[12] = normal.GetPtr()[13] = normal.GetPtr()[14] = 0.0f;
            put(kShaderInstanceMatNormal, normal);
        }
        const BuiltinShaderParamIndices::VectorParamData& scale = indices.vec[kShaderInstanceVecScale];
        if (scale.gpuIndex >= 0)
            std::memcpy(data + scale.gpuIndex, values.GetInstanceVectorParam(kShaderInstanceVecScale).GetPtr(),
                        scale.dim == 2 ? 8 : size_t(scale.dim) * 4);
        if (encoder != nullptr)
            m_ConstantBuffers.BindBuffer(stage, encoder);
    }
    // Runs after the built-in values are written to the same stage data, so a property sharing an
    // offset with one of them wins.
    ApplyMaterialProperties();
    m_ConstantBuffers.CopyPreviousBlockForNewDrawCall();
}

// Writes the queued properties into every active stage that declares them, then empties the queue,
// so they count for one draw only.
void GfxDeviceMetal::ApplyMaterialProperties()
{
    if (m_MaterialProperties.empty())
        return;
    const float* values = m_MaterialPropertyValues.data();
    for (int stage = 1; stage < DrawStateMetal::kStages; ++stage)
    {
        const GpuProgramParameters* params = m_Draw.params[stage];
        if (m_Draw.programs[stage] == nullptr || params == nullptr)
            continue;
        uint8_t* data = m_ConstantBuffers.StageData(stage);
        for (const MaterialPropertyBlock::Property& property : m_MaterialProperties)
        {
            // A property whose values lie outside the value array is skipped, never read.
            if (property.offset < 0 || size_t(property.offset) >= m_MaterialPropertyValues.size())
                continue;
            const float* value = values + property.offset;
            // A texture property keeps the bits of its texture ID in the float array, so they are
            // copied out as raw bytes and never converted as a number.
            if (property.texDim != 0)
            {
                const TextureParameter* texture = params->FindTextureParam(property.name, TextureDimension(property.texDim));
                if (texture != nullptr)
                {
                    TextureID id;
                    std::memcpy(&id.m_ID, value, sizeof(id.m_ID));
                    SetTexture(ShaderType(stage), texture->m_Index, texture->m_SamplerIndex, id, texture->m_Dim,
                               std::numeric_limits<float>::infinity());
                }
                continue;
            }
            const ValueParameter* param = params->FindParam(property.name);
            // The null data test sits here, not before the loop, because textures can be set on a
            // stage without constant space. A property whose row count differs from the
            // parameter's is ignored.
            if (param == nullptr || data == nullptr || param->m_RowCount != property.rows)
                continue;
            // Four rows mean a full matrix of 16 values; otherwise the column count decides. At
            // offset 10 in an array of 20, a matrix would end at 26 and is skipped below.
            const size_t count = property.rows == 4 ? 16 : size_t(param->m_ColCount);
            if (size_t(property.offset) + count > m_MaterialPropertyValues.size())
                continue;
            WriteValues(data + param->m_Index, param->m_Type, value, int(count));
        }
    }
    // Emptied only after the stage loop, since each stage goes through the same list.
    m_MaterialProperties.resize_uninitialized(0);
    m_MaterialPropertyValues.resize_uninitialized(0);
}

namespace metal
{
// A value outside the table, such as 6, is drawn like topology 0.
uint32_t TopologyMetal(int topology)
{
    return Lookup(kTopologyMetal, topology);
}
} // namespace metal
