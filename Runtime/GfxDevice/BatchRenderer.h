#pragma once
// Groups consecutive renderers of one kind drawn with the same channel assigns and hands each group
// to that kind's multi-draw; a single item, or one that cannot be batched, draws through its own
// Render.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class ChannelAssigns;

struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer;
    int subsetIndex;
    int xformType; // TransformType
};

// The multi-draw of one renderer kind: draws the items together.
typedef void BatchRenderMultipleFunction(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
// The particle renderer's render mode (mode 4 is never batched).
typedef int BatchParticleRenderModeFunction(const BaseRenderer& renderer);

// The kinds' multi-draws register here: the mesh and sprite renderers, and later the particle
// renderer. A kind without one draws its items one by one.
void SetBatchRenderMultiple(int rendererKind, BatchRenderMultipleFunction* function);
void SetBatchParticleRenderMode(BatchParticleRenderModeFunction* function);

class BatchRenderer
{
public:
    BatchRenderer();

    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform,
             int transformType);
    void Flush();

    size_t GetPendingCount() const { return m_BatchInstances.size(); }

    // Whether Add draws an item of this kind at once: a kind without a multi-draw, nothing pending.
    // A draw loop may then make Add's calls itself: NoteDrawnAtOnce, the object's matrix, Render.
    bool DrawsAtOnce(int kind) const;
    void NoteDrawnAtOnce(const ChannelAssigns* channels, uint8_t kind)
    {
        m_ActiveChannels = channels;
        m_ActiveType = kind;
    }

private:
    void AddWithBatching(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels,
                         const Matrix4x4f& xform, int transformType, uint8_t kind);

    dynamic_array<BatchInstanceData> m_BatchInstances;
    const ChannelAssigns* m_ActiveChannels = nullptr;
    uint8_t m_ActiveType = 0;
};

// Loads the object's world matrix and transform type into the current device.
void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType);
