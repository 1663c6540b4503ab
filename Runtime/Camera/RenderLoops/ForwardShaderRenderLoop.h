#pragma once

// The forward path over one render-object list: per object it chooses the sub-shader, its light
// record and the passes that run, sorts the (object, pass) entries with the opaque or transparent
// order and draws them, setting state up only when it changes and batching equal states.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Math/Color.h"

struct ActiveLight;
struct ActiveLights;
struct ForwardLightsBlock;
struct CompactShadowCollectorSortData;
struct ShadowCameraData;
struct VisibleNode;
class Camera;
class Light;
class RenderTexture;
class Texture;
struct Vector4f;
namespace Lumaform
{
class SubShader;
}

struct RenderObjectDataCold
{
    float invScale;
    float lodFade;
    uint32_t lightDataOffset;
    int32_t subShaderIndex;
    // The object's entry in the collection's pass sets.
    int32_t passSet;
};

// What the objects of one material, shader, requested sub-shader and lightmap state share, resolved
// once per collection: the sub-shader the forward path uses and the passes that run.
struct ForwardPassSet
{
    Quarn::Material* material;
    Shader* shader;
    const Lumaform::SubShader* subShader;
    int32_t requestedSubShader;
    // -1 when nothing draws.
    int32_t subShaderIndex;
    bool lightmapped;
    bool vertexLit;
    bool disableAddLights;
    bool fullForwardShadows;
    // The shader and material ids as the sort keys hold them.
    uint64_t ids;
    // The suitable passes' entry words (index, type, multi-pass flag) in the loop's pass words, for
    // objects without [0] and with [1] additive lights; a count of -1 until first needed.
    uint32_t passStart[2];
    int32_t passCount[2];
    // For objects that share the record of those no light reaches: its offset and their entry
    // words; a count of -1 until the first such object.
    uint32_t sharedLightOffset;
    uint32_t sharedPassStart;
    int32_t sharedPassCount;
};

struct RenderPassData
{
    int32_t roIndex;
    // Bits 0-7 the pass index, 8-15 the pass type, 24 the object's first pass, 25 a multi-pass object.
    uint32_t data;
};

enum
{
    kPassIndexMask = 0xFF,
    kPassTypeShift = 8,
    kFirstPassFlag = 1u << 24,
    kMultiPassFlag = 1u << 25,
};

struct ForwardShadowMap
{
    const ActiveLight* light = nullptr;
    RenderTexture* texture = nullptr;
    Matrix4x4f shadowMatrix;
    MinMaxAABB receiverBounds;
};

// One pass entry's sort keys packed so that comparing the words in order, as unsigned numbers,
// gives the opaque or the transparent order (RenderObjectSorter); ties keep the entries' object order.
struct ForwardSortKey
{
    uint64_t words[5];
};

// The key sort's working arrays (ForwardKeySort.h), kept between frames.
struct ForwardKeySortScratch
{
    explicit ForwardKeySortScratch(MemLabelId label)
        : packed(label), packedOther(label), counts(label), order(label), orderOther(label), columns(label)
    {
    }
    void swap(ForwardKeySortScratch& other)
    {
        packed.swap(other.packed);
        packedOther.swap(other.packedOther);
        counts.swap(other.counts);
        order.swap(other.order);
        orderOther.swap(other.orderOther);
        columns.swap(other.columns);
    }
    dynamic_array<uint64_t> packed;
    dynamic_array<uint64_t> packedOther;
    dynamic_array<uint32_t> counts;
    dynamic_array<uint32_t> order;
    dynamic_array<uint32_t> orderOther;
    dynamic_array<uint8_t> columns;
};

// Collection's arrays and running totals, for the lean loops that append to them in place.
struct ForwardCollectRange
{
    const RenderObjectData* objects;
    size_t objectCount;
    RenderObjectDataCold* cold;
    // The cold records' room.
    size_t coldRoom;
    const int32_t* slots;
    size_t slotMask;
    ForwardPassSet* sets;
    const uint32_t* passWords;
    RenderPassData* entries;
    ForwardSortKey* keys;
    size_t entryCount;
    size_t room;
    uint64_t differs[5];
};

// A pass set as the objects of a lean collection take it: the tail of their cold record (the
// shared light record's offset, 0 when the set draws nothing; the sub-shader; the set) and their
// entries (none when the set draws nothing).
struct ForwardLeanSet
{
    uint32_t lightDataOffset;
    int32_t subShaderIndex;
    int32_t passSet;
    int32_t passCount;
    // The first entry's data (its pass word with the first-pass flag) and the words' start.
    uint32_t firstEntryData;
    uint32_t passStart;
    uint64_t ids;
};

// What a collection depends on besides its objects.
struct ForwardCollectParameters
{
    bool opaque = false;
    bool shadows = false;
    bool useRGBM = false;
    uint32_t renderOptions = 0;
    const ActiveLights* activeLights = nullptr;

    bool operator==(const ForwardCollectParameters&) const = default;
};

// A collection left in the kept arrays for the next loop over the same list (see
// ForwardShaderRenderLoop::HandOverCollection).
struct ForwardCollectHandover
{
    const RenderObjectDataContainer* objects = nullptr;
    size_t objectCount = 0;
    ForwardCollectParameters parameters;
    uint64_t keyDiffers[5] = {};
};

// The forward loop's arrays, kept by the render loop between calls (emptied, not freed) so that a
// steady frame allocates nothing.
struct ForwardLoopStorage
{
    ForwardLoopStorage();
    ForwardCollectHandover handover;
    dynamic_array<RenderObjectDataCold> cold;
    dynamic_array<uint8_t> lightData;
    dynamic_array<RenderPassData> passes;
    dynamic_array<ForwardSortKey> keys;
    ForwardKeySortScratch sortScratch;
    dynamic_array<RenderPassData> sorted;
    dynamic_array<ForwardPassSet> passSets;
    dynamic_array<int32_t> passSetSlots;
    dynamic_array<uint32_t> passWords;
};

bool IsPassSuitable(uint32_t options, uint32_t requiredOptions, int passType, bool lightmapped, bool useRGBM,
                    bool vertexLitSubshader, bool hasAddLights);
// The vertex-lit rule: "VERTEX" only without lightmaps, "VERTEXLM" with them and without RGBM,
// "VERTEXLMRGBM" with both, "ALWAYS" always, nothing else.
bool IsPassSuitable(uint32_t options, uint32_t requiredOptions, int passType, bool lightmapped, bool useRGBM);

// Pieces the path loops share.
// The shader's sub-shader at the index, or null when the shader or the index has none.
const Lumaform::SubShader* GetSubShaderOrNull(const Shader* shader, int index);
// The positions in the active lights of the lights culling found for the object; returns their count.
int GetObjectLightIndices(const CullResults* cullResults, const RenderObjectData& ro, const uint32_t*& indices);
// Draws the render manager's camera renderables between a path loop's entries, in key order, each
// once: those below the loop's queue range belong to an earlier loop of the camera's render.
class RenderableDrawer
{
public:
    explicit RenderableDrawer(const RenderLoopContext& context)
        : m_Context(context), m_LastQueue(context.m_RenderQueueStart), m_DrawnBelow(context.m_RenderQueueStart)
    {
    }
    // Before an entry of the queue: when the queue rises, flushes the batch and draws those not
    // yet drawn whose key is at most the queue, and answers true.
    bool ReachQueue(int queue, BatchRenderer& batch)
    {
        // Inline: every entry asks, and the queue rarely rises.
        return queue > m_LastQueue && RiseToQueue(queue, batch);
    }
    // Those not yet drawn within the loop's queue range.
    void DrawRest();
    // The highest queue reached: entries up to it draw no renderables first.
    int GetLastQueue() const { return m_LastQueue; }

private:
    bool RiseToQueue(int queue, BatchRenderer& batch);
    void DrawBelow(int end);

    const RenderLoopContext& m_Context;
    int m_LastQueue;
    int m_DrawnBelow;
};

class ForwardShaderRenderLoop
{
public:
    // Borrows the arrays the context's render loop keeps, when it has one.
    ForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects);
    ~ForwardShaderRenderLoop();
    ForwardShaderRenderLoop(const ForwardShaderRenderLoop&) = delete;
    ForwardShaderRenderLoop& operator=(const ForwardShaderRenderLoop&) = delete;

    // Cold records, light records and pass entries for every object, in list order.
    void Collect(bool opaque, bool shadows, bool useRGBM, uint32_t renderOptions, const ActiveLights* activeLights);
    // The same a few objects at a time, for a list still growing: BeginCollect, then CollectPending
    // whenever objects were appended (or the lean loop's range, which appends in place), then
    // EndCollect, which collects the rest. BeginCollect answers whether the collection is lean:
    // without object lights and shadows, where objects whose pass set met the shared light record
    // need nothing new.
    bool BeginCollect(const ForwardCollectParameters& parameters, size_t expectedObjects);
    void CollectPending();
    void EndCollect();
    // The lean collection's arrays and totals in place: objects [0, CollectedCount()) are collected;
    // whoever appends through it sets the count after (SetCollectedCount).
    ForwardCollectRange& GetLeanRange();
    size_t CollectedCount() const { return m_ObjectsCold.size(); }
    void SetCollectedCount(size_t count) { m_ObjectsCold.resize_uninitialized(count); }
    // What later objects of the collected object's pass set take in a lean collection, and the
    // set's lightmap state; false until they need nothing new (the set draws nothing or met the
    // shared light record).
    bool GetLeanPassSet(size_t objectIndex, ForwardLeanSet& set, bool& lightmapped) const;
    // After EndCollect: the next forward loop of the render loop over the same list, with the same
    // parameters, takes this collection instead of making it again.
    void HandOverCollection();
    void Sort(bool opaque);
    void PerformRendering(const ActiveLight* mainShadowLight, RenderTexture* mainLightShadowTexture,
                          const ShadowCullData* shadowCullData, bool flushEachObject, bool sRGBWrite, bool clearCamera);

    // Renders the entry's shadow map (collected on screen for a directional light where the device
    // collects); the entry's texture and matrix are updated in place.
    void RenderLightShadowMaps(ForwardShadowMap& shadowMap, ShadowCameraData& cameraData, bool softShadows,
                               bool dualLightmapsInForward, bool clearCamera);

    template<bool opaque> struct RenderObjectSorter
    {
        bool operator()(const RenderPassData& a, const RenderPassData& b) const;
        const ForwardShaderRenderLoop* queue;
    };

    // Inline: collection and the draws ask once per object.
    const ForwardLightsBlock& GetLights(int roIndex) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(m_LightData.data() +
                                                           m_ObjectsCold[size_t(roIndex)].lightDataOffset);
    }

    // Screen-space shadow collection (ScreenSpaceShadows.cpp): one sorted collector record per
    // receiver whose shader has a collector pass; the receivers drawn into a screen-sized texture,
    // which comes back (blurred for soft shadows) while the shadow map is released.
    int SortShadowCollectorsCompact(CompactShadowCollectorSortData* out);
    RenderTexture* CollectShadows(RenderTexture* shadowMap, const Light& light, const Matrix4x4f* shadowMatrices,
                                  const float* splitDistances, const Vector4f* splitSpheres, bool enableSoftShadows,
                                  bool useDualInForward, bool clearCamera);

    RenderLoopContext* m_Context;
    RenderObjectDataContainer* m_Objects;
    dynamic_array<RenderObjectDataCold> m_ObjectsCold;
    dynamic_array<uint8_t> m_LightData;
    dynamic_array<RenderPassData> m_RenderPasses;
    MinMaxAABB m_MainShadowReceiverBounds;
    // The first shadowed main light met while collecting.
    const ActiveLight* m_MainShadowLight = nullptr;
    dynamic_array<ForwardShadowMap> m_ShadowMaps;
    dynamic_array<int> m_ReceiverObjects;
    BatchRenderer m_BatchRenderer;

private:
    void AddShadowReceiver(int roIndex, const VisibleNode& node, const ForwardLightsBlock& lights, bool fullForwardShadows);
    // Renders the shadow maps the collection met receivers for, the main light's into `mainShadowMap`
    // unless the camera gave its texture; answers the main light whose shadows the draws receive, or
    // null. Leaves the camera's target active again.
    const ActiveLight* RenderShadowMapsBeforeDraws(const ActiveLight* mainShadowLight, RenderTexture* mainLightShadowTexture,
                                                   ShadowCameraData& cameraData, bool softShadows, bool clearCamera,
                                                   ForwardShadowMap& mainShadowMap);
    // Gives the maps' textures back after the draws (the camera's own stays).
    void ReleaseShadowMaps(const ForwardShadowMap& mainShadowMap, RenderTexture* mainLightShadowTexture);
    void SortByKeys(bool opaque);
    // The pass set of the object's material, shader, requested sub-shader and lightmap state, made
    // on first use.
    inline int FindPassSet(const RenderObjectData& ro, bool lightmapped);
    int MakePassSet(const RenderObjectData& ro, bool lightmapped, size_t slot);
    // The pass set's entry words for objects without or with additive lights.
    const uint32_t* GetPassWords(ForwardPassSet& set, bool hasAddLights, int& count, uint32_t renderOptions,
                                 bool useRGBM);
    void MakePassWords(ForwardPassSet& set, int variant, uint32_t renderOptions, bool useRGBM);
    // Trades the loop's arrays with the kept ones (borrowing and giving back are the same swap).
    void ExchangeStorage();

    ForwardLoopStorage* m_Storage = nullptr;
    // A collection handed over for this loop's list, until Collect takes or drops it.
    ForwardCollectHandover m_Handover;
    // The collection under way (BeginCollect to EndCollect).
    ForwardCollectParameters m_CollectParameters;
    ColorRGBAf m_CollectAmbient;
    bool m_CollectDualLightmaps = false;
    int m_CollectPixelLights = 0;
    bool m_LightlessShared = false;
    bool m_AnyObjectLights = false;
    bool m_LeanCollect = false;
    uint32_t m_LightlessOffsets[2] = {};
    ForwardCollectRange m_CollectRange = {};
    dynamic_array<ForwardSortKey> m_SortKeys;
    ForwardKeySortScratch m_SortScratch;
    dynamic_array<RenderPassData> m_Sorted;
    dynamic_array<ForwardPassSet> m_PassSets;
    // Open-addressed: indices into the pass sets, -1 when free.
    dynamic_array<int32_t> m_PassSetSlots;
    dynamic_array<uint32_t> m_PassWords;
    // Collect made the keys, in entry order, for this order, and the bits in which they differ.
    bool m_KeysCollected = false;
    uint64_t m_KeyDiffers[5] = {};
    bool m_KeysOpaque = false;
};

// Shader values of a light's shadow for receivers: the map, its matrix, fade and texel offsets.
void SetLightShadowProps(const Camera& camera, const Light& light, Texture* shadowMap,
                         const Matrix4x4f& worldToShadow, bool dualLightmapsInForward);

// Whether the forward path renders shadows for the list.
bool ForwardShadowsWanted(bool opaque);

// The forward path's entry: collects, sorts and draws `objects` for the context's queue range.
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool flushEachObject, RenderTexture* mainLightShadowTexture,
                               const ActiveLights* activeLights, bool linearColorSpace, bool clearCamera);
