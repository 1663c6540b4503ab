/*
 * Holds back draws that share a channel assigns pointer and a renderer kind, and draws them when
 * that pair changes or Flush is called. Add either draws at once or goes through AddWithBatching,
 * which flushes on a change of pair and then queues the item or draws it directly. Pending items
 * keep raw pointers to their renderers and channel assigns, so both must stay alive until the
 * Flush that draws them. The multi-draw table and the particle mode callback are file-wide state,
 * shared by all BatchRenderer objects and filled by the two setters.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
BatchRenderMultipleFunction* s_RenderMultiple[kRendererTypeCount] = {};
BatchParticleRenderModeFunction* s_ParticleRenderMode = nullptr;

const int kParticleModeNeverBatched = 4;

bool KindMayBatch(uint8_t kind)
{
    return kind == kRendererParticleSystem || kind == kRendererMesh || kind == kRendererSprite;
}

void RenderOne(const BatchInstanceData& item, const ChannelAssigns& channels)
{
    SetupObjectMatrix(item.xform, item.xformType);
    item.renderer->Render(item.subsetIndex, channels);
}
} // namespace

void SetBatchRenderMultiple(int rendererKind, BatchRenderMultipleFunction* function)
{
    // Kind 0 is ignored like any value outside the table, so its entry stays null.
    if (rendererKind > 0 && rendererKind < kRendererTypeCount)
        s_RenderMultiple[rendererKind] = function;
}

void SetBatchParticleRenderMode(BatchParticleRenderModeFunction* function)
{
    s_ParticleRenderMode = function;
}

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), TransformType(transformType));
}

BatchRenderer::BatchRenderer() : m_BatchInstances(kMemTempAlloc)
{
    m_BatchInstances.reserve(128);
}

bool BatchRenderer::DrawsAtOnce(int kind) const
{
    return !KindMayBatch(uint8_t(kind)) && m_BatchInstances.empty();
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform,
                        int transformType)
{
    const uint8_t kind = uint8_t(renderer->GetRendererType());
    // Kinds without a multi-draw, with nothing pending: drawn at once, without the flush.
    if (!KindMayBatch(kind) && m_BatchInstances.empty())
    {
        NoteDrawnAtOnce(channels, kind);
        SetupObjectMatrix(xform, transformType);
        renderer->Render(subsetIndex, *channels);
        return;
    }
    AddWithBatching(renderer, subsetIndex, channels, xform, transformType, kind);
}

void BatchRenderer::AddWithBatching(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels,
                                    const Matrix4x4f& xform, int transformType, uint8_t kind)
{
    // Channels are compared by address, so two equal ChannelAssigns objects still split a batch.
    // After a Flush the stored pointer is null, so the next item enters here and flushes an empty
    // list, which draws nothing.
    if (channels != m_ActiveChannels || kind != m_ActiveType)
    {
        Flush();
        m_ActiveChannels = channels;
        m_ActiveType = kind;
    }
    // Kinds without a multi-draw skip the device queries.
    bool batchable = KindMayBatch(kind);
    if (batchable)
    {
        const GfxDevice& device = GetGfxDevice();
        batchable = (channels->GetSourceMap() & (1u << kShaderChannelVertex)) != 0 &&
                    !device.IsPositionRequiredForTexGen() && !device.IsNormalRequiredForTexGen();
    }
    // While no mode callback is registered, a particle item is judged by the conditions above
    // alone.
    if (kind == kRendererParticleSystem)
        batchable = batchable && !(s_ParticleRenderMode && s_ParticleRenderMode(*renderer) == kParticleModeNeverBatched);
    if (batchable)
    {
        m_BatchInstances.push_back(BatchInstanceData{xform, renderer, subsetIndex, transformType});
        return;
    }
    SetupObjectMatrix(xform, transformType);
    renderer->Render(subsetIndex, *channels);
}

void BatchRenderer::Flush()
{
    const size_t count = m_BatchInstances.size();
    if (count == 1)
    {
        RenderOne(m_BatchInstances[0], *m_ActiveChannels);
    }
    else if (count > 1)
    {
        if (BatchRenderMultipleFunction* multiple = s_RenderMultiple[m_ActiveType])
            multiple(m_BatchInstances.data(), count, *m_ActiveChannels);
        else
            for (const BatchInstanceData& item : m_BatchInstances)
                RenderOne(item, *m_ActiveChannels);
    }
    m_BatchInstances.resize_uninitialized(0);
    // Forgetting the pair makes the next queued item start a new batch and leaves no pointer to
    // channel assigns that may be gone by then.
    m_ActiveChannels = nullptr;
    m_ActiveType = 0;
}
