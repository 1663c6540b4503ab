#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardSortKeys.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

RenderLoop::RenderLoop(Camera& camera) : m_VisibleNodeStorage(kMemRenderer), m_ImageFilters(new ImageFilters())
{
    m_Context.m_Camera = &camera;
    m_Context.m_RenderLoop = this;
    for (RenderTexture*& texture : m_TempBuffers)
        texture = nullptr;
}

void RenderLoop::PrepareFrame(bool dontRenderRenderables, bool hasReplacementShader)
{
    Camera& camera = *m_Context.m_Camera;
    m_Context.m_CurCameraMatrix = camera.GetWorldToCameraMatrix();
    m_Context.m_CameraViewport = camera.GetRenderRectangle();
    m_Context.m_CurCameraPos = camera.GetPosition();
    const int sortMode = camera.GetSortMode();
    m_Context.m_SortOrthographic = sortMode == 2 ? true : sortMode == 1 ? false : camera.GetOrthographic();
    m_Context.m_DontRenderRenderables = dontRenderRenderables;
    m_Context.m_HasReplacementShader = hasReplacementShader;
    m_Objects[0].resize_uninitialized(0);
    m_Objects[1].resize_uninitialized(0);
    m_TempBufferCount = 0;
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop != nullptr)
    {
        delete loop->m_ForwardStorage;
        delete loop->m_ImageFilters;
    }
    delete loop;
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return *loop.m_ImageFilters;
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque)
{
    Camera& camera = *loop.m_Context.m_Camera;
    ImageFilters& filters = *loop.m_ImageFilters;
    const bool needsRT = camera.CalculateNeedsToRenderIntoRT();
    const bool usingScreen = !filters.IsEmpty() && camera.GetUsesScreenForCompositing(needsRT);
    if (usingScreen)
    {
        RenderTexture* grab = afterOpaque ? filters.GetTargetBeforeOpaque() : filters.GetTargetAfterOpaque(needsRT, true);
        if (grab != nullptr)
        {
            GetGfxDevice().IgnoreNextUnresolveOnCurrentRenderTarget();
            int viewport[4];
            RectfToViewport(camera.GetCameraRect(false), viewport);
            grab->GrabPixels(viewport[0], viewport[1], std::min(viewport[2], grab->GetDataWidth()),
                             std::min(viewport[3], grab->GetDataHeight()));
            grab->CorrectVerticalTexelSize(false);
        }
    }
    filters.DoRender(targetTexture, needsRT, afterOpaque, usingScreen, camera.GetUsingHDR());
    if (afterOpaque && !usingScreen)
        camera.SetCurrentTargetTexture(filters.GetTargetAfterOpaque(needsRT, false));
}

namespace
{
// A few recent materials by instance id, with their shader and render queue.
struct MaterialQueueCache
{
    struct Entry
    {
        // 0 when the default material stands in.
        int id;
        Quarn::Material* material;
        // The material's own.
        Shader* shader;
        int subShaderIndex;
        int queue;
        // While the forward loop collects in the same visit: its pass set for objects without [0]
        // and with [1] lightmaps once later objects of the set need nothing new (a set and a count
        // of -1 before), with the first pass's index as the fourth key word holds it; and the
        // queue's bits in the first key word.
        struct Lean
        {
            ForwardLeanSet set;
            uint64_t passKey;
        };
        Lean forward[2];
        uint64_t queueKey;
        // The render object's queue and sub-shader in the word that also holds the subset and the
        // source material slot (0).
        uint64_t renderObjectWord;
    };
    enum { kSize = 64 };
    Entry entries[kSize] = {};

    static unsigned Slot(int id) { return unsigned(id ^ id >> 6) % kSize; }
    Entry& Find(int id) { return entries[Slot(id)]; }
};

// The material (the default one for a missing reference), its shader, the replacement's sub-shader
// and the queue; false when the object draws nothing with it.
bool ResolveMaterial(const PPtr<Quarn::Material>& reference, const ShaderReplaceData& replace,
                     MaterialQueueCache::Entry& out)
{
    Quarn::Material* material = reference;
    out.id = material != nullptr ? reference.GetInstanceID() : 0;
    if (material == nullptr)
        material = Quarn::Material::GetDefault();
    if (material == nullptr)
        return false;
    Shader* replacement = replace.replacementShader;
    Shader* shader = material->GetShader();
    int subShaderIndex = -1;
    if (replacement != nullptr)
    {
        subShaderIndex = 0;
        if (replace.replacementTagSet)
        {
            Lumaform::IntShader* own = shader != nullptr ? shader->GetLumaformShader() : nullptr;
            const int value = own != nullptr ? own->GetTag(replace.replacementTagID, true) : -1;
            if (value < 0)
                return false;
            subShaderIndex = replacement->GetSubShaderWithTagValue(replace.replacementTagID, value);
            if (subShaderIndex < 0)
                return false;
        }
    }
    int queue = material->GetCustomRenderQueue();
    if (queue < 0)
    {
        if (replacement != nullptr && replacement->GetLumaformShader() != nullptr)
            queue = replacement->GetLumaformShader()->GetRenderQueue(subShaderIndex);
        else
            queue = shader != nullptr && shader->GetLumaformShader() != nullptr ? shader->GetLumaformShader()->GetRenderQueue()
                                                                                : int(Lumaform::kGeometryQueue);
    }
    out.material = material;
    out.shader = shader;
    out.subShaderIndex = subShaderIndex;
    out.queue = queue;
    out.forward[0].set.passSet = out.forward[1].set.passSet = -1;
    out.forward[0].set.passCount = out.forward[1].set.passCount = -1;
    out.queueKey = ForwardKeys::Signed16(int16_t(queue)) << 16;
    out.renderObjectWord = uint64_t(uint16_t(queue)) | uint64_t(uint16_t(subShaderIndex)) << 32;
    return true;
}

// Appends records with the count and storage held in locals: stores into a record cannot then make
// the compiler reload them.
struct RenderObjectAppender
{
    explicit RenderObjectAppender(RenderObjectDataContainer& target)
        : array(target), data(target.data()), size(target.size()), capacity(target.capacity())
    {
    }
    RenderObjectData& Next()
    {
        if (size == capacity)
        {
            array.resize_uninitialized(size);
            array.reserve(capacity == 0 ? 16 : capacity * 2);
            data = array.data();
            capacity = array.capacity();
        }
        return data[size++];
    }
    // Also while appending goes on, for readers of the array.
    void Finish() { array.resize_uninitialized(size); }

    RenderObjectDataContainer& array;
    RenderObjectData* data;
    size_t size;
    size_t capacity;
};

// Inlined into both collection paths: the call would cost as much as the stores.
[[gnu::always_inline]] inline void AddRenderObject(RenderObjectData& ro, const RendererSortInputs& inputs,
                                                   int materialIndex, Quarn::Material* material, Shader* shader,
                                                   int subShaderIndex, int queue, float distance, float alongView,
                                                   VisibleNode& node)
{
    ro.material = material;
    ro.queueIndex = int16_t(queue);
    ro.subsetIndex = inputs.subsetIndex;
    ro.subShaderIndex = int16_t(subShaderIndex);
    ro.sourceMaterialIndex = uint16_t(materialIndex);
    ro.lightmapIndex = inputs.lightmapIndex;
    ro.distanceSortPriority = inputs.distanceSortPriority;
    ro.staticBatchIndex = inputs.staticBatchIndex;
    ro.distance = distance;
    ro.distanceAlongView = alongView;
    ro.visibleNode = &node;
    ro.shader = shader;
    ro.globalLayeringData = inputs.sortingKey;
}

// One output list's nodes with listed sort inputs, for the lean loop below.
struct ListedRange
{
    const int* indices;
    int count;
    const RendererSortInputs* inputs;
    VisibleNode* nodes;
    const MaterialQueueCache* cache;
    float v20, v21, v22, v23;
    Vector3f cameraPosition;
    bool sortOrthographic;
};

// Adds the list's nodes from `i` on while each has listed inputs whose material the cache holds and
// its target list has room: the general loop's records, without its calls. Answers the first node
// it leaves to that loop. Apart so that its few live values stay in registers.
[[gnu::noinline]] int CollectListedCached(const ListedRange& range, int i, RenderObjectAppender* lists)
{
    // Everything in locals: record stores could otherwise alias the range and force reloads, and
    // per-list counts in an array would go through memory on every object.
    RenderObjectData* const data0 = lists[0].data;
    RenderObjectData* const data1 = lists[1].data;
    size_t size0 = lists[0].size, size1 = lists[1].size;
    const size_t capacity0 = lists[0].capacity, capacity1 = lists[1].capacity;
    const int* const indices = range.indices;
    const RendererSortInputs* const allInputs = range.inputs;
    VisibleNode* const nodes = range.nodes;
    const MaterialQueueCache::Entry* const cache = range.cache->entries;
    const float v20 = range.v20, v21 = range.v21, v22 = range.v22, v23 = range.v23;
    const float px = range.cameraPosition.x, py = range.cameraPosition.y, pz = range.cameraPosition.z;
    const bool sortOrthographic = range.sortOrthographic;
    const int count = range.count;
    for (; i < count; ++i)
    {
        const RendererSortInputs& inputs = allInputs[indices[i]];
        const int id = inputs.material.GetInstanceID();
        const MaterialQueueCache::Entry& cached = cache[MaterialQueueCache::Slot(id)];
        if (id == 0 || cached.id != id)
            break;
        VisibleNode& node = nodes[i];
        // A zero-scaled object draws nothing.
        if (!std::isfinite(node.invScale))
            continue;
        RenderObjectData* ro;
        if (cached.queue > kGeometryQueueIndexMax)
        {
            if (size1 == capacity1)
                break;
            ro = data1 + size1++;
        }
        else
        {
            if (size0 == capacity0)
                break;
            ro = data0 + size0++;
        }
        const Vector3f& center = node.worldAABB.GetCenter();
        const float cx = center.x, cy = center.y, cz = center.z;
        const float t = v20 * cx + v21 * cy + v22 * cz + v23;
        const float distance = sortOrthographic ? t : -SqrMagnitude(Vector3f(cx - px, cy - py, cz - pz));
        AddRenderObject(*ro, inputs, 0, cached.material, cached.shader, cached.subShaderIndex, cached.queue,
                        distance - inputs.sortingFudge, -t, node);
    }
    lists[0].size = size0;
    lists[1].size = size1;
    return i;
}

// The render object's words that come from the listed inputs and the material. Built in registers
// and stored whole: field by field, most of them would take a load and a store of their own.
static_assert(offsetof(RenderObjectData, queueIndex) == 8 && offsetof(RenderObjectData, subsetIndex) == 10 &&
                  offsetof(RenderObjectData, subShaderIndex) == 12 && offsetof(RenderObjectData, sourceMaterialIndex) == 14 &&
                  offsetof(RenderObjectData, lightmapIndex) == 16 &&
                  offsetof(RenderObjectData, distanceSortPriority) == 18 &&
                  offsetof(RenderObjectData, staticBatchIndex) == 20 && offsetof(RenderObjectData, distance) == 24 &&
                  offsetof(RenderObjectData, distanceAlongView) == 28,
              "the render object's words as the one-visit loop stores them");
static_assert(offsetof(RendererSortInputs, staticBatchIndex) + 4 == offsetof(RendererSortInputs, sortingKey) &&
                  offsetof(RendererSortInputs, subsetIndex) == 16 && offsetof(RendererSortInputs, lightmapIndex) == 18 &&
                  offsetof(RendererSortInputs, distanceSortPriority) == 20 && sizeof(RendererSortInputs) >= 24,
              "the listed inputs' words as the one-visit loop loads them");

inline uint64_t LoadWord(const void* at)
{
    uint64_t word;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

inline uint32_t LoadHalf(const void* at)
{
    uint32_t half;
    std::memcpy(&half, at, sizeof(half));
    return half;
}

// The part of an object's render object after its material: queue and sub-shader from the cache,
// the rest from its listed inputs (source material slot 0).
[[gnu::always_inline]] inline void StoreListedRenderObject(RenderObjectData& ro, const RendererSortInputs& inputs,
                                                           uint64_t materialWord, float distance, float alongView,
                                                           VisibleNode* node, Shader* shader)
{
    const char* in = reinterpret_cast<const char*>(&inputs);
    const uint64_t tail = LoadWord(in + offsetof(RendererSortInputs, subsetIndex));
    const uint64_t word8 = materialWord | (tail & 0xFFFFu) << 16;
    const uint64_t word16 = uint64_t(uint32_t(tail >> 16)) |
                            uint64_t(LoadHalf(in + offsetof(RendererSortInputs, staticBatchIndex))) << 32;
    char* out = reinterpret_cast<char*>(&ro);
    std::memcpy(out + 8, &word8, 8);
    std::memcpy(out + 16, &word16, 8);
    ro.distance = distance;
    ro.distanceAlongView = alongView;
    ro.visibleNode = node;
    ro.shader = shader;
    ro.globalLayeringData = inputs.sortingKey;
}

// AppendEntries for an object of several passes of a set whose words an earlier key had; the new
// keys' words are folded into the or-ed and and-ed words of the caller.
[[gnu::noinline]] size_t AppendMultiPassForward(const ForwardSortKey& key, size_t objectIndex,
                                                const ForwardCollectRange& forward, const ForwardLeanSet& set,
                                                size_t entryCount, uint64_t ors[4], uint64_t ands[4])
{
    uint64_t unused[5] = {};
    const size_t newCount = ForwardKeys::AppendEntries<false>(
        key, objectIndex, true, forward.passWords + set.passStart, set.passCount, forward.entries, forward.keys,
        entryCount, unused[0], unused[1], unused[2], unused[3], unused[4]);
    for (size_t e = entryCount; e < newCount; ++e)
        for (int w : {0, 1, 3})
        {
            ors[w] |= forward.keys[e].words[w];
            ands[w] &= forward.keys[e].words[w];
        }
    return newCount;
}

// CollectListedCached that also does the forward loop's lean collection of the opaque list in the
// same visit: each opaque object gets its cold record, entries and keys as that loop would make
// them, while its material's pass set for its lightmap state needs nothing new (see
// MaterialQueueCache::Entry::forward) and all fits. Stops before writing anything for an object it
// leaves to the general loops; the forward collection must have caught up with the opaque list.
// Cursors instead of indices, and the projection as a parameter: fewer live values.
template<bool sortOrthographic>
[[gnu::noinline]] int CollectListedForward(const ListedRange& range, int first, RenderObjectAppender* lists,
                                           ForwardCollectRange& forward)
{
    RenderObjectData* const data0 = lists[0].data;
    size_t size0 = lists[0].size;
    // The opaque list's room is also the cold records'.
    const size_t capacity0 = std::min(lists[0].capacity, forward.coldRoom);
    const int* index = range.indices + first;
    const int* const indexEnd = range.indices + range.count;
    // Renderers lie apart in memory: each object fetches the one of the node 8 further on.
    const int* const prefetchEnd = indexEnd - std::min<ptrdiff_t>(8, indexEnd - index);
    const RendererSortInputs* const allInputs = range.inputs;
    VisibleNode* node = range.nodes + first;
    const MaterialQueueCache::Entry* const cache = range.cache->entries;
    const float v20 = range.v20, v21 = range.v21, v22 = range.v22, v23 = range.v23;
    const float px = range.cameraPosition.x, py = range.cameraPosition.y, pz = range.cameraPosition.z;
    RenderObjectDataCold* const colds = forward.cold;
    RenderPassData* entry = forward.entries + forward.entryCount;
    ForwardSortKey* key = forward.keys + forward.entryCount;
    const RenderPassData* const entryEnd = forward.entries + forward.room;
    // Every object takes at most one record and, but for those of several passes (which check
    // their room and move this bound), one entry: up to here nothing needs a room check. An object
    // past it goes to the general loops, which make the same records.
    const auto roomEnd = [&](const int* from) {
        const size_t room = std::min(capacity0 - size0, size_t(entryEnd - entry));
        return size_t(indexEnd - from) > room ? from + room : indexEnd;
    };
    const int* stop = roomEnd(index);
    // The bits in which the opaque keys of sets met before differ lie only in words 0, 1 and 3
    // (TrackKeyDifference): those of the new keys are where their or-ed and and-ed words part,
    // the first key (made already or the first made here) among them.
    uint64_t ors[4], ands[4];
    for (int w : {0, 1, 3})
    {
        ors[w] = forward.entryCount != 0 ? forward.keys[0].words[w] : 0u;
        ands[w] = forward.entryCount != 0 ? forward.keys[0].words[w] : ~uint64_t(0);
    }
    // In vector registers: the general ones are all taken.
    typedef uint64_t WordPair __attribute__((vector_size(16)));
    WordPair or01 = {ors[0], ors[1]}, and01 = {ands[0], ands[1]}, or3 = {ors[3], 0}, and3 = {ands[3], 0};
    for (; index != stop; ++index, ++node)
    {
        const RendererSortInputs& inputs = allInputs[*index];
        const int id = inputs.material.GetInstanceID();
        const MaterialQueueCache::Entry& cached = cache[MaterialQueueCache::Slot(id)];
        if (id == 0 || cached.id != id)
            break;
        if (index < prefetchEnd)
            __builtin_prefetch(node[8].renderer);
        // A zero-scaled object draws nothing.
        if (!std::isfinite(node->invScale))
            continue;
        const Vector3f& center = node->worldAABB.GetCenter();
        const float cx = center.x, cy = center.y, cz = center.z;
        const float t = v20 * cx + v21 * cy + v22 * cz + v23;
        const float distance =
            (sortOrthographic ? t : -SqrMagnitude(Vector3f(cx - px, cy - py, cz - pz))) - inputs.sortingFudge;
        const int lightmapped = node->renderer->IsLightmappedForRendering() ? 1 : 0;
        const MaterialQueueCache::Entry::Lean& lean = cached.forward[lightmapped];
        const ForwardLeanSet& set = lean.set;
        // The render object and the cold record; answers the object's index.
        const auto addObject = [&]() [[gnu::always_inline]] {
            const size_t objectIndex = size0++;
            RenderObjectData& ro = data0[objectIndex];
            ro.material = cached.material;
            StoreListedRenderObject(ro, inputs, cached.renderObjectWord, distance, -t, node, cached.shader);
            RenderObjectDataCold& cold = colds[objectIndex];
            cold.invScale = node->invScale;
            cold.lodFade = node->lodFade;
            static_assert(offsetof(RenderObjectDataCold, passSet) - offsetof(RenderObjectDataCold, lightDataOffset) ==
                              offsetof(ForwardLeanSet, passSet) - offsetof(ForwardLeanSet, lightDataOffset),
                          "the cold record's tail as the set holds it");
            std::memcpy(&cold.lightDataOffset, &set.lightDataOffset,
                        offsetof(ForwardLeanSet, passSet) + sizeof(int32_t) - offsetof(ForwardLeanSet, lightDataOffset));
            return objectIndex;
        };
        const int passCount = set.passCount;
        if (passCount != 1)
        {
            // Apart from the usual single pass: the few objects of the transparent list (whose sets
            // stay unready), unready sets (a count of -1 then), no pass or several.
            if (cached.queue > kGeometryQueueIndexMax)
            {
                RenderObjectAppender& list = lists[1];
                if (list.size == list.capacity)
                    break;
                AddRenderObject(list.data[list.size++], inputs, 0, cached.material, cached.shader,
                                cached.subShaderIndex, cached.queue, distance, -t, *node);
                continue;
            }
            if (set.passSet < 0 || entryEnd - entry < passCount)
                break;
            const size_t objectIndex = addObject();
            if (passCount == 0)
                continue;
            ForwardSortKey objectKey;
            ForwardKeys::MakeObjectSortKey(objectKey, inputs.sortingKey, int16_t(cached.queue),
                                           ForwardKeys::BatchWord(inputs.lightmapIndex, inputs.staticBatchIndex, 0),
                                           distance, inputs.distanceSortPriority, true, 0u, set.ids);
            ors[0] = or01[0], ors[1] = or01[1], ors[3] = or3[0], ands[0] = and01[0], ands[1] = and01[1], ands[3] = and3[0];
            const size_t entryCount = size_t(entry - forward.entries);
            const size_t newCount = AppendMultiPassForward(objectKey, objectIndex, forward, set, entryCount, ors, ands);
            or01 = WordPair{ors[0], ors[1]}, and01 = WordPair{ands[0], ands[1]}, or3[0] = ors[3], and3[0] = ands[3];
            entry += newCount - entryCount;
            key += newCount - entryCount;
            stop = roomEnd(index + 1);
            continue;
        }
        const size_t objectIndex = addObject();
        // MakeObjectSortKey and SetSortKeyPass for a first pass, from the values just stored.
        const uint32_t flipped = inputs.sortingKey ^ 0x80008000u;
        const uint64_t w0 = uint64_t(flipped << 16 | flipped >> 16) << 32 | cached.queueKey;
        const uint64_t w1 = ForwardKeys::BatchWord(inputs.lightmapIndex, inputs.staticBatchIndex, 0);
        const uint64_t w3 = uint64_t(~uint32_t(ForwardKeys::FloatKey(distance))) << 24 |
                            (0xFFFFu - uint64_t(uint16_t(inputs.distanceSortPriority))) << 8 | lean.passKey;
        // Both words of the entry in one store.
        static_assert(offsetof(RenderPassData, roIndex) == 0 && offsetof(RenderPassData, data) == 4,
                      "the entry's words as stored together");
        const uint64_t entryWords = uint64_t(uint32_t(objectIndex)) | uint64_t(set.firstEntryData) << 32;
        std::memcpy(entry, &entryWords, sizeof(entryWords));
        ++entry;
        const WordPair w01 = {w0, w1}, w23 = {set.ids, w3}, w3x = {w3, 0};
        std::memcpy(&key->words[0], &w01, sizeof(w01));
        std::memcpy(&key->words[2], &w23, sizeof(w23));
        key->words[4] = 0;
        ++key;
        or01 |= w01;
        and01 &= w01;
        or3 |= w3x;
        and3 &= w3x;
    }
    lists[0].size = size0;
    forward.entryCount = size_t(entry - forward.entries);
    forward.differs[0] |= or01[0] & ~and01[0];
    forward.differs[1] |= or01[1] & ~and01[1];
    forward.differs[3] |= or3[0] & ~and3[0];
    return int(index - range.indices);
}

// The visible nodes in the order culling listed them, when they were made from the output lists.
bool NodesFollowTheLists(const CullResults& results)
{
    size_t listed = 0;
    for (const IndexList& list : results.output.visible)
        listed += size_t(list.size);
    return listed == results.visibleNodes.size();
}
} // namespace

namespace
{
// Collects the render objects; with `forwardParameters`, also the forward loop's collection of the
// opaque list where it is lean, in the same visit, handed over to that loop.
void CollectObjects(RenderLoop& loop, CullResults& cullResults, const ForwardCollectParameters* forwardParameters)
{
    RenderLoopContext& context = loop.m_Context;
    const ShaderReplaceData& replace = cullResults.shaderReplaceData;
    Shader* replacement = replace.replacementShader;
    loop.PrepareFrame(false, replacement != nullptr);
    dynamic_array<VisibleNode>& nodes = cullResults.visibleNodes;
    std::optional<ForwardShaderRenderLoop> forwardLoop;
    ForwardShaderRenderLoop* forward = nullptr;
    if (forwardParameters != nullptr && replacement == nullptr)
    {
        forwardLoop.emplace(context, loop.m_Objects[0]);
        if (forwardLoop->BeginCollect(*forwardParameters, nodes.size()))
            forward = &*forwardLoop;
    }

    // Copied: record stores would otherwise make the compiler reload them for every object.
    const Matrix4x4f& view = context.m_CurCameraMatrix;
    const float v20 = view.Get(2, 0), v21 = view.Get(2, 1), v22 = view.Get(2, 2), v23 = view.Get(2, 3);
    const Vector3f cameraPosition = context.m_CurCameraPos;
    const bool sortOrthographic = context.m_SortOrthographic;
    RenderObjectAppender lists[2] = {RenderObjectAppender(loop.m_Objects[0]), RenderObjectAppender(loop.m_Objects[1])};
    MaterialQueueCache materialCache;
    // Materials repeat across objects: without replacement, each is resolved and its shader and
    // queue looked up once.
    const auto resolve = [&](const PPtr<Quarn::Material>& reference, MaterialQueueCache::Entry& resolved) {
        const int id = reference.GetInstanceID();
        MaterialQueueCache::Entry* cached = replacement == nullptr && id != 0 ? &materialCache.Find(id) : nullptr;
        if (cached != nullptr && cached->id == id)
        {
            resolved = *cached;
            return true;
        }
        if (!ResolveMaterial(reference, replace, resolved))
            return false;
        if (cached != nullptr && resolved.id == id)
            *cached = resolved;
        return true;
    };
    // The sort distance and the distance along the view; false for a zero-scaled object (nothing to draw).
    const auto distances = [&](const VisibleNode& node, float& distance, float& alongView) {
        if (!std::isfinite(node.invScale))
            return false;
        const Vector3f center = node.worldAABB.GetCenter();
        const float t = v20 * center.x + v21 * center.y + v22 * center.z + v23;
        distance = sortOrthographic ? t : -SqrMagnitude(center - cameraPosition);
        alongView = -t;
        return true;
    };
    // A renderer answering its own calls, one record per material.
    const auto collectCalling = [&](VisibleNode& node) {
        float distance, alongView;
        if (!distances(node, distance, alongView))
            return;
        BaseRenderer* renderer = node.renderer;
        RendererSortInputs inputs;
        inputs.sortingFudge = renderer->GetSortingFudge();
        inputs.staticBatchIndex = renderer->GetStaticBatchIndex();
        inputs.sortingKey = uint32_t(renderer->GetSortingKey());
        inputs.lightmapIndex = int16_t(renderer->GetLightmapIndex());
        inputs.distanceSortPriority = int16_t(renderer->GetDistanceSortPriority());
        distance -= inputs.sortingFudge;
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            MaterialQueueCache::Entry resolved;
            if (!resolve(renderer->GetMaterial(i), resolved))
                continue;
            inputs.subsetIndex = int16_t(renderer->GetSubsetIndex(i));
            RenderObjectData& ro = lists[resolved.queue > kGeometryQueueIndexMax ? 1 : 0].Next();
            AddRenderObject(ro, inputs, i, resolved.material, replacement != nullptr ? replacement : resolved.shader,
                            resolved.subShaderIndex, resolved.queue, distance, alongView, node);
        }
    };

    // The forward collection of the opaque objects appended since it last ran.
    const auto catchUp = [&] {
        if (forward->CollectedCount() == lists[0].size)
            return;
        lists[0].Finish();
        forward->CollectPending();
    };
    const auto collectCallingAt = [&](size_t n) {
        // Renderers lie apart in memory: fetch the one a later node reads.
        if (n + 8 < nodes.size())
        {
            const char* ahead = reinterpret_cast<const char*>(nodes[n + 8].renderer);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
            __builtin_prefetch(ahead + 192);
        }
        collectCalling(nodes[n]);
    };
    size_t n = 0;
    if (NodesFollowTheLists(cullResults))
    {
        for (int l = 0; l < kRendererListCount; ++l)
        {
            const IndexList& list = cullResults.output.visible[l];
            const RendererSortInputs* listed = cullResults.sceneCullParameters.renderers[l].sortInputs;
            ListedRange range;
            range.indices = list.indices;
            range.count = list.size;
            range.inputs = listed;
            range.cache = &materialCache;
            range.v20 = v20;
            range.v21 = v21;
            range.v22 = v22;
            range.v23 = v23;
            range.cameraPosition = cameraPosition;
            range.sortOrthographic = sortOrthographic;
            for (int i = 0; i < list.size; ++i, ++n)
            {
                // Without replacement, nodes whose material is cached take the lean loop.
                if (listed != nullptr && replacement == nullptr)
                {
                    range.nodes = nodes.data() + (n - size_t(i));
                    int stop;
                    if (forward != nullptr)
                    {
                        catchUp();
                        stop = sortOrthographic ? CollectListedForward<true>(range, i, lists, forward->GetLeanRange())
                                                : CollectListedForward<false>(range, i, lists, forward->GetLeanRange());
                        forward->SetCollectedCount(lists[0].size);
                    }
                    else
                        stop = CollectListedCached(range, i, lists);
                    n += size_t(stop - i);
                    i = stop;
                    if (i == list.size)
                        break;
                }
                // Only one-material renderers have their inputs listed.
                const RendererSortInputs* inputs = listed != nullptr ? &listed[list.indices[i]] : nullptr;
                if (inputs == nullptr || inputs->material.GetInstanceID() == 0)
                {
                    collectCallingAt(n);
                    continue;
                }
                VisibleNode& node = nodes[n];
                float distance, alongView;
                MaterialQueueCache::Entry resolved;
                if (!distances(node, distance, alongView) || !resolve(inputs->material, resolved))
                    continue;
                const bool opaqueList = resolved.queue <= kGeometryQueueIndexMax;
                RenderObjectData& ro = lists[opaqueList ? 0 : 1].Next();
                AddRenderObject(ro, *inputs, 0, resolved.material,
                                replacement != nullptr ? replacement : resolved.shader, resolved.subShaderIndex,
                                resolved.queue, distance - inputs->sortingFudge, alongView, node);
                if (forward != nullptr && opaqueList)
                {
                    // Collected at once, so that the material's later objects can take the lean loop.
                    catchUp();
                    MaterialQueueCache::Entry& cached = materialCache.Find(resolved.id);
                    ForwardLeanSet set;
                    bool lightmapped;
                    if (cached.id == resolved.id && resolved.id != 0 &&
                        forward->GetLeanPassSet(lists[0].size - 1, set, lightmapped))
                        cached.forward[lightmapped ? 1 : 0] = {set, uint64_t(set.firstEntryData & kPassIndexMask) << 56};
                }
            }
        }
    }
    for (; n < nodes.size(); ++n)
        collectCallingAt(n);
    lists[0].Finish();
    lists[1].Finish();
    if (forward != nullptr)
    {
        forward->EndCollect();
        forward->HandOverCollection();
    }
}
} // namespace

void CollectRenderLoopObjects(RenderLoop& loop, CullResults& cullResults)
{
    CollectObjects(loop, cullResults, nullptr);
}

void CollectRenderLoopObjects(RenderLoop& loop, CullResults& cullResults, const ForwardCollectParameters& forward)
{
    CollectObjects(loop, cullResults, &forward);
}

namespace
{
struct PrePassTextures
{
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthWasCopied = false;
};

// The pre-pass draws what it can; objects without a pre-pass sub-shader go through the forward loop
// with the main light's collected shadows, and into the pre-pass's depth textures.
void DoPrePassOpaque(RenderLoop& loop, CullResults& cullResults, bool linear, PrePassTextures& textures)
{
    RenderLoopContext& context = loop.m_Context;
    RenderObjectDataContainer leftovers(kMemTempAlloc);
    RenderTexture* mainShadowMap = nullptr;
    DoPrePassRenderLoop(context, loop.m_Objects[0], leftovers, textures.depth, textures.depthNormals, mainShadowMap,
                        cullResults.activeLights, linear, &textures.depthWasCopied);
    if (leftovers.empty())
        return;
    DoForwardShaderRenderLoop(context, leftovers, true, true, mainShadowMap, &cullResults.activeLights, linear, false);
    UpdateCameraDepthTextures(*context.m_Camera, textures.depth, textures.depthNormals, leftovers,
                              textures.depthWasCopied, true, true);
}
} // namespace

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cullResults)
{
    RenderLoopContext& context = loop.m_Context;
    context.m_CullResults = &cullResults;
    context.m_ShadowCullData = cullResults.shadowCullData;
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    if (renderingPath == kRenderPathForward)
    {
        // The opaque forward loop's parameters, as DoForwardShaderRenderLoop gives them.
        ForwardCollectParameters forward;
        forward.opaque = true;
        forward.shadows = ForwardShadowsWanted(true) && context.m_ShadowCullData != nullptr;
        forward.useRGBM = false;
        forward.renderOptions = GetCurrentRenderOptions();
        forward.activeLights = &cullResults.activeLights;
        CollectRenderLoopObjects(loop, cullResults, forward);
    }
    else
        CollectRenderLoopObjects(loop, cullResults);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    const bool vertexLit = renderingPath == kRenderPathVertex;
    context.m_RenderQueueStart = kQueueIndexMin;
    context.m_RenderQueueEnd = kGeometryQueueIndexMax + 1;
    PrePassTextures prePass;
    if (renderingPath == kRenderPathPrePass)
        DoPrePassOpaque(loop, cullResults, linear, prePass);
    else if (vertexLit)
        DoForwardVertexRenderLoop(context, loop.m_Objects[0], true, &cullResults.activeLights, linear, true);
    else
        DoForwardShaderRenderLoop(context, loop.m_Objects[0], true, false, nullptr, &cullResults.activeLights, linear, true);

    device.SetSRGBWrite(linear);
    context.m_Camera->RenderSkybox();
    device.SetSRGBWrite(false);
    RenderImageFilters(loop, context.m_Camera->GetTargetTexture(), true);

    context.m_RenderQueueStart = kGeometryQueueIndexMax + 1;
    context.m_RenderQueueEnd = kQueueIndexMax;
    if (vertexLit)
        DoForwardVertexRenderLoop(context, loop.m_Objects[1], false, &cullResults.activeLights, linear, false);
    else
        DoForwardShaderRenderLoop(context, loop.m_Objects[1], false, false, nullptr, &cullResults.activeLights, linear, false);
    UpdateCameraDepthTextures(*context.m_Camera, prePass.depth, prePass.depthNormals, loop.m_Objects[1],
                              prePass.depthWasCopied, false, false);

    context.m_CullResults = nullptr;
    context.m_ShadowCullData = nullptr;
    device.SetWireframe(wireframe);
}

bool AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture)
{
    if (loop->m_TempBufferCount >= kMaxRenderLoopTempBuffers)
    {
        ErrorString("Render loop: more than 8 temporary render textures in one camera render.");
        if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
            manager->ReleaseTempBuffer(texture);
        return false;
    }
    loop->m_TempBuffers[loop->m_TempBufferCount++] = texture;
    return true;
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    for (int i = 0; i < loop.m_TempBufferCount; ++i)
    {
        if (manager != nullptr)
            manager->ReleaseTempBuffer(loop.m_TempBuffers[i]);
        loop.m_TempBuffers[i] = nullptr;
    }
    loop.m_TempBufferCount = 0;
    Lumaform::ClearGrabPassFrameState();
}
