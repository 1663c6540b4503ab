#pragma once

// The per-camera render loop: turns the cull results into render objects (one per visible renderer
// material), splits them by render queue into opaque and transparent, and runs the camera's path
// over each list. Also keeps the temporary render textures the path loops take for one render.

#include <cstdint>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class RenderTexture;
class Shader;
struct CullResults;
struct ForwardCollectParameters;
struct ForwardLoopStorage;
class ImageFilters;
struct ShadowCullData;
namespace Quarn
{
class Material;
}

enum { kQueueIndexMin = 0, kGeometryQueueIndexMax = 2500, kQueueIndexMax = 5000, kMaxRenderLoopTempBuffers = 8 };

enum RenderingPath
{
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

struct RenderLoopContext
{
    Camera* m_Camera = nullptr;
    CullResults* m_CullResults = nullptr;
    ShadowCullData* m_ShadowCullData = nullptr;
    Matrix4x4f m_CurCameraMatrix;
    Rectf m_CameraViewport;
    Vector3f m_CurCameraPos;
    bool m_SortOrthographic = false;
    bool m_DontRenderRenderables = false;
    bool m_HasReplacementShader = false;
    int m_RenderQueueStart = 0;
    int m_RenderQueueEnd = 0;
    struct RenderLoop* m_RenderLoop = nullptr;
};

struct RenderObjectData
{
    Quarn::Material* material;
    int16_t queueIndex;
    int16_t subsetIndex;
    int16_t subShaderIndex;
    uint16_t sourceMaterialIndex;
    int16_t lightmapIndex;
    int16_t distanceSortPriority;
    int32_t staticBatchIndex;
    float distance;
    float distanceAlongView;
    VisibleNode* visibleNode;
    Shader* shader;
    uint32_t globalLayeringData;
};

typedef dynamic_array<RenderObjectData> RenderObjectDataContainer;

struct RenderLoop
{
    explicit RenderLoop(Camera& camera);

    void PrepareFrame(bool dontRenderRenderables, bool hasReplacementShader);

    RenderLoopContext m_Context;
    RenderObjectDataContainer m_Objects[2];
    RenderTexture* m_TempBuffers[kMaxRenderLoopTempBuffers];
    int m_TempBufferCount = 0;
    // The camera's visible nodes between frames (lent to its cull results).
    dynamic_array<VisibleNode> m_VisibleNodeStorage;
    // The forward loop's arrays between calls; made on first use.
    ForwardLoopStorage* m_ForwardStorage = nullptr;
    // The camera's image filters.
    ImageFilters* m_ImageFilters = nullptr;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);
// One image-filter stage into the target: after the opaque objects (afterOpaque) or the final one.
void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque);

// Fills the loop's opaque (0) and transparent (1) lists from the cull results.
void CollectRenderLoopObjects(RenderLoop& loop, CullResults& cullResults);
// The same, and where the forward collection of the opaque list with these parameters is lean (no
// replacement shader, object lights, main light, light probes or shadows), that collection too:
// made in the same visit, and left for the loop's next forward loop over the list.
void CollectRenderLoopObjects(RenderLoop& loop, CullResults& cullResults, const ForwardCollectParameters& forward);
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cullResults);

// Records a temporary texture to return after the render. When all slots are taken the texture is
// returned at once and false comes back: the caller must not keep using it.
bool AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture);
void CleanupAfterRenderLoop(RenderLoop& loop);
