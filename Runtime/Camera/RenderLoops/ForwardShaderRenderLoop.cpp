#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderLoops/ForwardKeySort.h"
#include "Runtime/Camera/RenderLoops/ForwardObjectState.h"
#include "Runtime/Camera/RenderLoops/ForwardSortKeys.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

using namespace ForwardKeys;

namespace
{
void SetupLightmaps(int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix)
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        SetupObjectLightmaps(*settings, unsigned(lightmapIndex), scaleOffset, setMatrix);
}

// Receiver bounds grown by 0.01 on every side.
MinMaxAABB GrownBounds(const MinMaxAABB& box)
{
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    return MinMaxAABB(box.m_Min - margin, box.m_Max + margin);
}

struct ForwardShaderRenderState : ForwardObjectState
{
    const ForwardLightsBlock* lights;
    int passType;
    int withinShadowRange;

    bool operator==(const ForwardShaderRenderState& o) const
    {
        if (!SameRendererAndPassSet(o))
            return false;
        if (lights == nullptr || o.lights == nullptr)
            return false;
        const ForwardLightsBlock& a = *lights;
        const ForwardLightsBlock& b = *o.lights;
        // Objects that share one record (no light reaches them) need only the blends compared.
        if (lights != o.lights)
        {
            if (a.mainLight != b.mainLight || a.vertexLightCount != b.vertexLightCount ||
                a.addLightCount != b.addLightCount)
                return false;
            const int count = a.addLightCount + a.vertexLightCount;
            for (int i = 0; i < count; ++i)
                if (a.GetLights()[i] != b.GetLights()[i])
                    return false;
            if (std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
                return false;
        }
        if (!(std::fabs(a.lastAddLightBlend - b.lastAddLightBlend) < 0.000001f) ||
            !(std::fabs(a.lastVertexLightBlend - b.lastVertexLightBlend) < 0.000001f))
            return false;
        return passType == o.passType && withinShadowRange == o.withinShadowRange && SamePassAndBinding(o);
    }
};
} // namespace

bool IsPassSuitable(uint32_t options, uint32_t requiredOptions, int passType, bool lightmapped, bool useRGBM,
                    bool vertexLitSubshader, bool hasAddLights)
{
    if (vertexLitSubshader)
        return IsPassSuitable(options, requiredOptions, passType, lightmapped, useRGBM);
    if ((options & requiredOptions) != requiredOptions)
        return false;
    if (passType == Lumaform::kPassForwardAdd)
        return hasAddLights;
    return passType == Lumaform::kPassAlways || passType == Lumaform::kPassForwardBase;
}

bool IsPassSuitable(uint32_t options, uint32_t requiredOptions, int passType, bool lightmapped, bool useRGBM)
{
    if ((options & requiredOptions) != requiredOptions)
        return false;
    switch (passType)
    {
    case Lumaform::kPassAlways: return true;
    case Lumaform::kPassVertex: return !lightmapped;
    case Lumaform::kPassVertexLM: return lightmapped && !useRGBM;
    case Lumaform::kPassVertexLMRGBM: return lightmapped && useRGBM;
    default: return false;
    }
}

const Lumaform::SubShader* GetSubShaderOrNull(const Shader* shader, int index)
{
    const Lumaform::IntShader* own = shader != nullptr ? shader->GetLumaformShader() : nullptr;
    if (own == nullptr || index < 0 || size_t(index) >= own->GetSubShaders().size())
        return nullptr;
    return own->GetSubShaders()[size_t(index)];
}

int GetObjectLightIndices(const CullResults* cullResults, const RenderObjectData& ro, const uint32_t*& indices)
{
    indices = nullptr;
    if (cullResults == nullptr || cullResults->forwardLightOffsets.empty())
        return 0;
    const size_t nodeIndex = size_t(ro.visibleNode - cullResults->visibleNodes.data());
    const uint32_t start = cullResults->forwardLightOffsets[nodeIndex];
    indices = cullResults->forwardLightIndices.data() + start;
    return int(cullResults->forwardLightOffsets[nodeIndex + 1] - start);
}

bool RenderableDrawer::ReachQueue(int queue, BatchRenderer& batch)
{
    if (queue <= m_LastQueue)
        return false;
    m_LastQueue = queue;
    batch.Flush();
    DrawBelow(queue + 1);
    return true;
}

void RenderableDrawer::DrawRest()
{
    DrawBelow(m_Context.m_RenderQueueEnd);
}

void RenderableDrawer::DrawBelow(int end)
{
    if (m_Context.m_DontRenderRenderables || end <= m_DrawnBelow)
        return;
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    for (auto it = renderables.lower_bound(m_DrawnBelow); it != renderables.end() && it->first < end; ++it)
        it->second->RenderRenderable(*m_Context.m_CullResults);
    m_DrawnBelow = end;
}

ForwardLoopStorage::ForwardLoopStorage()
    : cold(kMemRenderer), lightData(kMemRenderer), passes(kMemRenderer), keys(kMemRenderer), sortScratch(kMemRenderer),
      sorted(kMemRenderer), passSets(kMemRenderer), passSetSlots(kMemRenderer),
      passWords(kMemRenderer)
{
}

ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects)
    : m_Context(&context), m_Objects(&objects), m_ObjectsCold(kMemTempAlloc), m_LightData(kMemTempAlloc),
      m_RenderPasses(kMemTempAlloc), m_MainShadowReceiverBounds(EmptyBounds()), m_ShadowMaps(kMemTempAlloc),
      m_ReceiverObjects(kMemTempAlloc), m_SortKeys(kMemTempAlloc), m_SortScratch(kMemTempAlloc),
      m_Sorted(kMemTempAlloc),
      m_PassSets(kMemTempAlloc), m_PassSetSlots(kMemTempAlloc), m_PassWords(kMemTempAlloc)
{
    RenderLoop* owner = context.m_RenderLoop;
    if (owner == nullptr)
        return;
    if (owner->m_ForwardStorage == nullptr)
        owner->m_ForwardStorage = new ForwardLoopStorage();
    m_Storage = owner->m_ForwardStorage;
    ExchangeStorage();
    // A collection handed over lasts only until the next loop: this one.
    if (m_Storage->handover.objects == &objects)
        m_Handover = m_Storage->handover;
    m_Storage->handover = ForwardCollectHandover();
    if (m_Handover.objects != nullptr)
        return;
    m_ObjectsCold.resize_uninitialized(0);
    m_LightData.resize_uninitialized(0);
    m_RenderPasses.resize_uninitialized(0);
}

void ForwardShaderRenderLoop::ExchangeStorage()
{
    m_ObjectsCold.swap(m_Storage->cold);
    m_LightData.swap(m_Storage->lightData);
    m_RenderPasses.swap(m_Storage->passes);
    m_SortKeys.swap(m_Storage->keys);
    m_SortScratch.swap(m_Storage->sortScratch);
    m_PassSets.swap(m_Storage->passSets);
    m_PassSetSlots.swap(m_Storage->passSetSlots);
    m_PassWords.swap(m_Storage->passWords);
    m_Sorted.swap(m_Storage->sorted);
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    if (m_Storage == nullptr)
        return;
    ExchangeStorage();
}

const ForwardLightsBlock& ForwardShaderRenderLoop::GetLights(int roIndex) const
{
    return *reinterpret_cast<const ForwardLightsBlock*>(m_LightData.data() + m_ObjectsCold[size_t(roIndex)].lightDataOffset);
}

namespace
{
uint64_t Signed32(int32_t value)
{
    return uint64_t(uint32_t(value) ^ 0x80000000u);
}

uint64_t SortIDs(const Shader* shader, const Quarn::Material* material)
{
    return Signed32(InstanceID(shader)) << 32 | Signed32(InstanceID(material));
}

size_t PassSetHash(const Quarn::Material* material, const Shader* shader, int requested, bool lightmapped)
{
    // One multiply: the high bits mix every input bit, and the table is small.
    const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(material)) ^
                        uint64_t(reinterpret_cast<uintptr_t>(shader)) << 7 ^
                        uint64_t(uint32_t(requested) * 2u + (lightmapped ? 1u : 0u)) << 1) *
                       0x9E3779B97F4A7C15ull;
    return size_t(h >> 40);
}
} // namespace

int ForwardShaderRenderLoop::FindPassSet(const RenderObjectData& ro, bool lightmapped)
{
    size_t mask = m_PassSetSlots.size() - 1;
    size_t slot = PassSetHash(ro.material, ro.shader, ro.subShaderIndex, lightmapped) & mask;
    for (;; slot = (slot + 1) & mask)
    {
        const int32_t index = m_PassSetSlots[slot];
        if (index < 0)
            break;
        const ForwardPassSet& set = m_PassSets[size_t(index)];
        if (set.material == ro.material && set.shader == ro.shader && set.requestedSubShader == ro.subShaderIndex &&
            set.lightmapped == lightmapped)
            return index;
    }
    return MakePassSet(ro, lightmapped, slot);
}

int ForwardShaderRenderLoop::MakePassSet(const RenderObjectData& ro, bool lightmapped, size_t slot)
{
    // The sub-shader as the per-object choice made it: the forward one, else the vertex-lit one.
    const Lumaform::IntShader* own = ro.shader != nullptr ? ro.shader->GetLumaformShader() : nullptr;
    bool vertexLit = false;
    int subShaderIndex = ro.subShaderIndex;
    if (subShaderIndex == -1 && own != nullptr)
    {
        subShaderIndex = own->GetRenderPathSubShader(2);
        if (subShaderIndex < 0)
        {
            subShaderIndex = own->GetRenderPathSubShader(lightmapped ? 1 : 0);
            vertexLit = subShaderIndex >= 0;
        }
    }
    const Lumaform::SubShader* subShader = GetSubShaderOrNull(ro.shader, subShaderIndex);
    const int index = int(m_PassSets.size());
    ForwardPassSet& set = m_PassSets.push_back();
    set.material = ro.material;
    set.shader = ro.shader;
    set.subShader = subShader;
    set.requestedSubShader = ro.subShaderIndex;
    set.subShaderIndex = subShader != nullptr ? subShaderIndex : -1;
    set.lightmapped = lightmapped;
    set.vertexLit = vertexLit;
    set.disableAddLights = subShader != nullptr && !vertexLit && !subShader->m_HasForwardAddPass;
    set.fullForwardShadows = subShader != nullptr && subShader->m_SupportsFullForwardShadows;
    set.ids = SortIDs(ro.shader, ro.material);
    set.passStart[0] = set.passStart[1] = 0;
    set.passCount[0] = set.passCount[1] = -1;
    set.sharedLightOffset = 0;
    set.sharedPassStart = 0;
    set.sharedPassCount = -1;

    if (m_PassSets.size() * 2 > m_PassSetSlots.size())
    {
        // Kept at most half full; the sets go back into slots twice as many.
        m_PassSetSlots.resize_uninitialized(m_PassSetSlots.size() * 2);
        std::fill(m_PassSetSlots.begin(), m_PassSetSlots.end(), -1);
        const size_t mask = m_PassSetSlots.size() - 1;
        for (size_t i = 0; i < m_PassSets.size(); ++i)
        {
            const ForwardPassSet& placed = m_PassSets[i];
            size_t free = PassSetHash(placed.material, placed.shader, placed.requestedSubShader, placed.lightmapped) & mask;
            while (m_PassSetSlots[free] >= 0)
                free = (free + 1) & mask;
            m_PassSetSlots[free] = int32_t(i);
        }
    }
    else
        m_PassSetSlots[slot] = index;
    return index;
}

inline const uint32_t* ForwardShaderRenderLoop::GetPassWords(ForwardPassSet& set, bool hasAddLights, int& count,
                                                             uint32_t renderOptions, bool useRGBM)
{
    const int variant = hasAddLights ? 1 : 0;
    if (set.passCount[variant] < 0)
        MakePassWords(set, variant, renderOptions, useRGBM);
    count = set.passCount[variant];
    return m_PassWords.data() + set.passStart[variant];
}

void ForwardShaderRenderLoop::MakePassWords(ForwardPassSet& set, int variant, uint32_t renderOptions, bool useRGBM)
{
    const bool hasAddLights = variant == 1;
    const Lumaform::SubShader& subShader = *set.subShader;
    int suitable = 0;
    for (int p = 0; p < subShader.m_ValidPassCount && suitable < 2; ++p)
    {
        const uint32_t passOptions = subShader.m_Passes[size_t(p)]->m_Options;
        if (IsPassSuitable(renderOptions, passOptions & 0xFFFF, int(passOptions >> Lumaform::Pass::kLightModeShift),
                           set.lightmapped, useRGBM, set.vertexLit, hasAddLights))
            ++suitable;
    }
    set.passStart[variant] = uint32_t(m_PassWords.size());
    int made = 0;
    for (int p = 0; p < subShader.m_ValidPassCount; ++p)
    {
        const uint32_t passOptions = subShader.m_Passes[size_t(p)]->m_Options;
        const int type = int(passOptions >> Lumaform::Pass::kLightModeShift);
        if (!IsPassSuitable(renderOptions, passOptions & 0xFFFF, type, set.lightmapped, useRGBM, set.vertexLit,
                            hasAddLights))
            continue;
        m_PassWords.push_back(uint32_t(p) | (uint32_t(type) << kPassTypeShift) |
                              (suitable >= 2 ? uint32_t(kMultiPassFlag) : 0u));
        ++made;
    }
    set.passCount[variant] = made;
}

namespace
{
// The object's cold record from its node and pass set; its light record comes later.
inline void WriteColdRecord(RenderObjectDataCold& cold, const VisibleNode& node, const ForwardPassSet& set, int setIndex)
{
    cold.invScale = node.invScale;
    cold.lodFade = node.lodFade;
    cold.lightDataOffset = 0;
    cold.subShaderIndex = set.subShaderIndex;
    cold.passSet = setIndex;
}

// AppendObjectEntries for an object of several passes of a set whose words an earlier key had.
template<bool opaque>
[[gnu::noinline]] size_t AppendMultiPassEntries(const RenderObjectData& ro, size_t objectIndex, uint64_t ids,
                                                const uint32_t* words, int passCount, RenderPassData* entries,
                                                ForwardSortKey* keys, size_t entryCount, uint64_t differs[5])
{
    return AppendObjectEntries<false>(ro, objectIndex, opaque, ids, words, passCount, entries, keys, entryCount,
                                      differs[0], differs[1], differs[2], differs[3], differs[4]);
}

// Collects objects from `i` on while each needs nothing but what earlier objects made: its pass set
// exists and has met the shared light record, and its entries fit. Only for collections without
// object lights and shadows, where every object no light reaches shares that record. Answers the
// first object it leaves to the general loop. Apart so that its few live values stay in registers.
template<bool opaque>
[[gnu::noinline]] size_t CollectSharedRecordObjects(ForwardCollectRange& range, size_t i)
{
    // In locals: the record and key stores could otherwise make the compiler reload them.
    const RenderObjectData* const objects = range.objects;
    const size_t count = range.objectCount;
    RenderObjectDataCold* const colds = range.cold;
    const int32_t* const slots = range.slots;
    const size_t slotMask = range.slotMask;
    const ForwardPassSet* const sets = range.sets;
    const uint32_t* const passWords = range.passWords;
    const size_t room = range.room;
    RenderPassData* const entries = range.entries;
    ForwardSortKey* const keys = range.keys;
    size_t entryCount = range.entryCount;
    uint64_t d0 = range.differs[0], d1 = range.differs[1], d2 = range.differs[2], d3 = range.differs[3],
             d4 = range.differs[4];
    for (; i < count; ++i)
    {
        if (i + 8 < count)
            __builtin_prefetch(objects[i + 8].visibleNode->renderer);
        const RenderObjectData& ro = objects[i];
        const VisibleNode& node = *ro.visibleNode;
        const bool lightmapped = node.renderer->IsLightmappedForRendering();
        // The pass-set look-up without making one.
        size_t slot = PassSetHash(ro.material, ro.shader, ro.subShaderIndex, lightmapped) & slotMask;
        int32_t setIndex;
        for (;; slot = (slot + 1) & slotMask)
        {
            setIndex = slots[slot];
            if (setIndex < 0)
                break;
            const ForwardPassSet& candidate = sets[setIndex];
            if (candidate.material == ro.material && candidate.shader == ro.shader &&
                candidate.requestedSubShader == ro.subShaderIndex && candidate.lightmapped == lightmapped)
                break;
        }
        if (setIndex < 0)
            break;
        const ForwardPassSet& set = sets[setIndex];
        const int32_t subShaderIndex = set.subShaderIndex;
        const int passCount = set.sharedPassCount;
        const bool draws = subShaderIndex >= 0;
        if (draws && (passCount < 0 || entryCount + size_t(passCount) > room))
            break;
        RenderObjectDataCold& cold = colds[i];
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        cold.lightDataOffset = draws ? set.sharedLightOffset : 0u;
        cold.subShaderIndex = subShaderIndex;
        cold.passSet = setIndex;
        if (!draws || passCount == 0)
            continue;
        // The object that gave the set its shared words appended keys with them.
        const uint32_t* words = passWords + set.sharedPassStart;
        if (passCount != 1)
        {
            // Apart: its loop would otherwise take registers from the usual single pass.
            uint64_t differs[5] = {d0, d1, d2, d3, d4};
            entryCount = AppendMultiPassEntries<opaque>(ro, i, set.ids, words, passCount, entries, keys, entryCount,
                                                        differs);
            d0 = differs[0];
            d1 = differs[1];
            d2 = differs[2];
            d3 = differs[3];
            d4 = differs[4];
            continue;
        }
        entryCount = AppendObjectEntries<false>(ro, i, opaque, set.ids, words, passCount, entries, keys, entryCount,
                                                d0, d1, d2, d3, d4);
    }
    range.entryCount = entryCount;
    range.differs[0] = d0;
    range.differs[1] = d1;
    range.differs[2] = d2;
    range.differs[3] = d3;
    range.differs[4] = d4;
    return i;
}
} // namespace

void ForwardShaderRenderLoop::Collect(bool opaque, bool shadows, bool useRGBM, uint32_t renderOptions,
                                      const ActiveLights* activeLights)
{
    ForwardCollectParameters parameters;
    parameters.opaque = opaque;
    parameters.shadows = shadows && m_Context->m_ShadowCullData != nullptr;
    parameters.useRGBM = useRGBM;
    parameters.renderOptions = renderOptions;
    parameters.activeLights = activeLights;
    if (m_Handover.objects != nullptr)
    {
        const bool taken = m_Handover.objectCount == m_Objects->size() && m_Handover.parameters == parameters;
        if (taken)
        {
            m_CollectParameters = parameters;
            std::memcpy(m_KeyDiffers, m_Handover.keyDiffers, sizeof(m_KeyDiffers));
            m_KeysCollected = true;
            m_KeysOpaque = opaque;
        }
        else
        {
            m_ObjectsCold.resize_uninitialized(0);
            m_LightData.resize_uninitialized(0);
            m_RenderPasses.resize_uninitialized(0);
        }
        m_Handover = ForwardCollectHandover();
        if (taken)
            return;
    }
    BeginCollect(parameters, m_Objects->size());
    EndCollect();
}

bool ForwardShaderRenderLoop::BeginCollect(const ForwardCollectParameters& parameters, size_t expectedObjects)
{
    m_CollectParameters = parameters;
    if (m_Context->m_ShadowCullData == nullptr)
        m_CollectParameters.shadows = false;
    m_ObjectsCold.reserve(expectedObjects);
    m_LightData.reserve(expectedObjects * (sizeof(ForwardLightsBlock) + 4 * sizeof(const ActiveLight*)));
    m_RenderPasses.reserve(expectedObjects);
    m_SortKeys.reserve(expectedObjects);
    m_ObjectsCold.resize_uninitialized(0);
    m_SortKeys.resize_uninitialized(0);
    m_RenderPasses.resize_uninitialized(0);
    m_PassSets.resize_uninitialized(0);
    m_PassWords.resize_uninitialized(0);
    if (m_PassSetSlots.size() < 64)
        m_PassSetSlots.resize_uninitialized(64);
    std::fill(m_PassSetSlots.begin(), m_PassSetSlots.end(), -1);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    m_CollectAmbient = AmbientForLights(linear);
    const CullResults* cullResults = m_Context->m_CullResults;
    LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    m_CollectDualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetLightmapsMode() == 1;
    // Without quality settings (tests that make none) four pixel lights, the usual level's count.
    const QualitySettings* quality = GetQualitySettingsPtr();
    m_CollectPixelLights = quality != nullptr ? quality->GetCurrent().pixelLightCount : 4;
    // Without a main light or light probes, the record of an object no light reaches depends only
    // on whether it is vertex-lit: made once per kind and shared.
    const LightProbes* probes = lightmapSettings != nullptr ? lightmapSettings->GetLightProbes() : nullptr;
    const ActiveLights* activeLights = parameters.activeLights;
    m_LightlessShared = (activeLights == nullptr || !activeLights->hasMainLight) &&
                        (probes == nullptr || probes->GetTetrahedraCount() == 0);
    m_LightlessOffsets[0] = m_LightlessOffsets[1] = ~0u;
    m_AnyObjectLights = cullResults != nullptr && !cullResults->forwardLightIndices.empty();
    m_LeanCollect = m_LightlessShared && !m_AnyObjectLights && !m_CollectParameters.shadows;
    m_CollectRange = ForwardCollectRange();
    return m_LeanCollect;
}

ForwardCollectRange& ForwardShaderRenderLoop::GetLeanRange()
{
    // What the general loop may have grown.
    ForwardCollectRange& range = m_CollectRange;
    range.objects = m_Objects->data();
    range.objectCount = m_Objects->size();
    range.cold = m_ObjectsCold.data();
    range.coldRoom = m_ObjectsCold.capacity();
    range.slots = m_PassSetSlots.data();
    range.slotMask = m_PassSetSlots.size() - 1;
    range.sets = m_PassSets.data();
    range.passWords = m_PassWords.data();
    range.entries = m_RenderPasses.data();
    range.keys = m_SortKeys.data();
    range.room = std::min(m_RenderPasses.capacity(), m_SortKeys.capacity());
    return range;
}

void ForwardShaderRenderLoop::CollectPending()
{
    const bool opaque = m_CollectParameters.opaque;
    const bool shadows = m_CollectParameters.shadows;
    const bool useRGBM = m_CollectParameters.useRGBM;
    const uint32_t renderOptions = m_CollectParameters.renderOptions;
    const ShadowCullData* shadowCullData = m_Context->m_ShadowCullData;
    const CullResults* cullResults = m_Context->m_CullResults;
    RenderObjectDataContainer& objects = *m_Objects;
    const bool lightlessShared = m_LightlessShared;
    constexpr uint32_t kNoRecord = ~0u;
    uint32_t* const lightlessOffsets = m_LightlessOffsets;
    const bool anyObjectLights = m_AnyObjectLights;
    ForwardLightChooser lightChooser(m_CollectParameters.activeLights, m_CollectDualLightmaps, m_CollectPixelLights,
                                     m_CollectAmbient);

    const size_t first = m_ObjectsCold.size();
    const size_t objectCount = objects.size();
    if (m_ObjectsCold.capacity() < objectCount)
        m_ObjectsCold.reserve(std::max(objectCount, m_ObjectsCold.capacity() * 2));
    m_ObjectsCold.resize_uninitialized(objectCount);
    RenderObjectDataCold* const coldData = m_ObjectsCold.data();
    // The entries and their keys are written through pointers and sized at the end.
    ForwardCollectRange& range = GetLeanRange();
    const bool leanLoop = m_LeanCollect;
    for (size_t i = first; i < objectCount; ++i)
    {
        if (leanLoop)
        {
            // What the general loop may have grown.
            range.slots = m_PassSetSlots.data();
            range.slotMask = m_PassSetSlots.size() - 1;
            range.sets = m_PassSets.data();
            range.passWords = m_PassWords.data();
            i = opaque ? CollectSharedRecordObjects<true>(range, i) : CollectSharedRecordObjects<false>(range, i);
            if (i == objectCount)
                break;
        }
        // Renderers lie apart in memory: fetch the one a later object reads.
        if (i + 8 < objectCount)
            __builtin_prefetch(objects[i + 8].visibleNode->renderer);
        RenderObjectData& ro = objects[i];
        const VisibleNode& node = *ro.visibleNode;
        const bool lightmapped = node.renderer->IsLightmappedForRendering();
        const int setIndex = FindPassSet(ro, lightmapped);
        ForwardPassSet& set = m_PassSets[size_t(setIndex)];
        RenderObjectDataCold& cold = coldData[i];
        WriteColdRecord(cold, node, set, setIndex);
        if (set.subShaderIndex < 0)
            continue;

        const uint32_t* lightIndices = nullptr;
        const int lightCount = anyObjectLights ? GetObjectLightIndices(cullResults, ro, lightIndices) : 0;
        const bool sharesRecord = lightCount == 0 && lightlessShared;
        int passCount;
        const uint32_t* words;
        if (sharesRecord && set.sharedPassCount >= 0)
        {
            // The set met the shared record before: its offset and entry words are known.
            cold.lightDataOffset = set.sharedLightOffset;
            passCount = set.sharedPassCount;
            words = m_PassWords.data() + set.sharedPassStart;
        }
        else
        {
            uint32_t* shared = sharesRecord ? &lightlessOffsets[set.vertexLit ? 1 : 0] : nullptr;
            if (shared != nullptr && *shared != kNoRecord)
                cold.lightDataOffset = *shared;
            else
            {
                cold.lightDataOffset = uint32_t(m_LightData.size());
                if (shared != nullptr)
                    *shared = cold.lightDataOffset;
                lightChooser.Choose(m_LightData, lightIndices, lightCount, node, lightmapped, set.vertexLit,
                                    set.disableAddLights);
            }
            const bool hasAddLights = GetLights(int(i)).addLightCount != 0;
            words = GetPassWords(set, hasAddLights, passCount, renderOptions, useRGBM);
            if (sharesRecord)
            {
                set.sharedLightOffset = cold.lightDataOffset;
                set.sharedPassStart = uint32_t(words - m_PassWords.data());
                set.sharedPassCount = passCount;
            }
        }
        if (shadows && IsObjectWithinShadowRange(*shadowCullData, node.worldAABB))
            AddShadowReceiver(int(i), node, GetLights(int(i)), set.fullForwardShadows);

        if (passCount == 0)
            continue;
        if (range.entryCount + size_t(passCount) > range.room)
        {
            range.room = (range.entryCount + size_t(passCount)) * 2;
            m_RenderPasses.resize_uninitialized(range.entryCount);
            m_SortKeys.resize_uninitialized(range.entryCount);
            m_RenderPasses.reserve(range.room);
            m_SortKeys.reserve(range.room);
            range.entries = m_RenderPasses.data();
            range.keys = m_SortKeys.data();
        }
        uint64_t* const d = range.differs;
        range.entryCount = AppendObjectEntries(ro, i, opaque, set.ids, words, passCount, range.entries, range.keys,
                                               range.entryCount, d[0], d[1], d[2], d[3], d[4]);
    }
    // The general loop's growth went through the arrays: their data is in place up to the count.
    m_RenderPasses.resize_uninitialized(range.entryCount);
    m_SortKeys.resize_uninitialized(range.entryCount);
}

void ForwardShaderRenderLoop::EndCollect()
{
    CollectPending();
    const ForwardCollectRange& range = m_CollectRange;
    m_RenderPasses.resize_uninitialized(range.entryCount);
    m_SortKeys.resize_uninitialized(range.entryCount);
    std::memcpy(m_KeyDiffers, range.differs, sizeof(m_KeyDiffers));
    m_KeysCollected = true;
    m_KeysOpaque = m_CollectParameters.opaque;
}

bool ForwardShaderRenderLoop::GetLeanPassSet(size_t objectIndex, ForwardLeanSet& lean, bool& lightmapped) const
{
    const int32_t index = m_ObjectsCold[objectIndex].passSet;
    const ForwardPassSet& set = m_PassSets[size_t(index)];
    lightmapped = set.lightmapped;
    const bool draws = set.subShaderIndex >= 0;
    if (draws && set.sharedPassCount < 0)
        return false;
    lean.lightDataOffset = draws ? set.sharedLightOffset : 0u;
    lean.subShaderIndex = set.subShaderIndex;
    lean.passSet = index;
    lean.passCount = draws ? set.sharedPassCount : 0;
    lean.passStart = draws ? set.sharedPassStart : 0u;
    lean.firstEntryData = lean.passCount > 0 ? m_PassWords[lean.passStart] | uint32_t(kFirstPassFlag) : 0u;
    lean.ids = set.ids;
    return true;
}

void ForwardShaderRenderLoop::HandOverCollection()
{
    if (m_Storage == nullptr)
        return;
    ForwardCollectHandover& handover = m_Storage->handover;
    handover.objects = m_Objects;
    handover.objectCount = m_Objects->size();
    handover.parameters = m_CollectParameters;
    std::memcpy(handover.keyDiffers, m_KeyDiffers, sizeof(handover.keyDiffers));
}

void ForwardShaderRenderLoop::AddShadowReceiver(int roIndex, const VisibleNode& node, const ForwardLightsBlock& lights,
                                                bool fullForwardShadows)
{
    m_ReceiverObjects.push_back(roIndex);
    if (!node.renderer->GetReceiveShadows())
        return;
    const AABB& box = node.worldAABB;
    const ActiveLight* main = lights.mainLight;
    if (main != nullptr && main->light->GetShadows() != kShadowNone)
    {
        if (m_MainShadowLight == nullptr)
            m_MainShadowLight = main;
        if (main == m_MainShadowLight)
        {
            m_MainShadowReceiverBounds.Encapsulate(box.GetMin());
            m_MainShadowReceiverBounds.Encapsulate(box.GetMax());
        }
    }
    if (!fullForwardShadows)
        return;
    const ShadowCullData& shadowData = *m_Context->m_ShadowCullData;
    for (int k = 0; k < lights.addLightCount; ++k)
    {
        const ActiveLight* active = lights.GetLights()[k];
        const Light& light = *active->light;
        if (light.GetShadows() == kShadowNone)
            continue;
        ForwardShadowMap* found = nullptr;
        for (ForwardShadowMap& map : m_ShadowMaps)
            if (map.light == active)
            {
                found = &map;
                break;
            }
        if (found != nullptr)
        {
            found->receiverBounds.Encapsulate(box.GetMin());
            found->receiverBounds.Encapsulate(box.GetMax());
            continue;
        }
        if (light.GetType() != kLightDirectional)
        {
            const Matrix4x4f& view = m_Context->m_CurCameraMatrix;
            const Vector3f& p = light.GetWorldPosition();
            const float depth = view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
            if (-depth - light.GetRange() > shadowData.shadowDistance)
                continue;
        }
        ForwardShadowMap& map = m_ShadowMaps.push_back();
        map.light = active;
        map.texture = nullptr;
        map.shadowMatrix.SetIdentity();
        map.receiverBounds = MinMaxAABB(box.GetMin(), box.GetMax());
    }
}

namespace
{
// Compares on the first key that differs: 0 when all are equal, else whether a comes first (1) or not (-1).
#define QUARN_SORT_KEY(x, y)                                                                                          \
    if ((x) != (y))                                                                                                   \
        return (x) < (y) ? 1 : -1;

// The keys both orders share once queue (opaque) or distance (transparent) have been compared:
// first pass, lightmap, static batch, material slot, shader, material, pass.
int CompareDrawingKeys(const RenderPassData& ra, const RenderPassData& rb, const RenderObjectData& a,
                       const RenderObjectData& b)
{
    const bool firstA = (ra.data & kFirstPassFlag) != 0, firstB = (rb.data & kFirstPassFlag) != 0;
    QUARN_SORT_KEY(firstB, firstA)
    QUARN_SORT_KEY(uint16_t(a.lightmapIndex), uint16_t(b.lightmapIndex))
    QUARN_SORT_KEY(b.staticBatchIndex, a.staticBatchIndex)
    if (a.staticBatchIndex == 0 && b.staticBatchIndex == 0)
        QUARN_SORT_KEY(a.sourceMaterialIndex, b.sourceMaterialIndex)
    QUARN_SORT_KEY(InstanceID(a.shader), InstanceID(b.shader))
    QUARN_SORT_KEY(InstanceID(a.material), InstanceID(b.material))
    QUARN_SORT_KEY(ra.data & kPassIndexMask, rb.data & kPassIndexMask)
    return 0;
}
} // namespace

template<bool opaque>
bool ForwardShaderRenderLoop::RenderObjectSorter<opaque>::operator()(const RenderPassData& ra,
                                                                     const RenderPassData& rb) const
{
    const RenderObjectData& a = (*queue->m_Objects)[size_t(ra.roIndex)];
    const RenderObjectData& b = (*queue->m_Objects)[size_t(rb.roIndex)];
#define QUARN_SORT_BY(x, y)                                                                                           \
    if ((x) != (y))                                                                                                   \
        return (x) < (y);
    QUARN_SORT_BY(int16_t(a.globalLayeringData & 0xFFFF), int16_t(b.globalLayeringData & 0xFFFF))
    QUARN_SORT_BY(int16_t(a.globalLayeringData >> 16), int16_t(b.globalLayeringData >> 16))
    QUARN_SORT_BY(a.queueIndex, b.queueIndex)
    if (!opaque)
    {
        QUARN_SORT_BY(a.distance, b.distance)
        QUARN_SORT_BY(uint16_t(a.distanceSortPriority), uint16_t(b.distanceSortPriority))
    }
    if (const int order = CompareDrawingKeys(ra, rb, a, b))
        return order > 0;
    if (opaque)
    {
        QUARN_SORT_BY(b.distance, a.distance)
        QUARN_SORT_BY(uint16_t(b.distanceSortPriority), uint16_t(a.distanceSortPriority))
    }
#undef QUARN_SORT_BY
    return ra.roIndex < rb.roIndex;
}
#undef QUARN_SORT_KEY

template struct ForwardShaderRenderLoop::RenderObjectSorter<true>;
template struct ForwardShaderRenderLoop::RenderObjectSorter<false>;

void ForwardShaderRenderLoop::SortByKeys(bool opaque)
{
    const RenderObjectDataContainer& objects = *m_Objects;
    const size_t n = m_RenderPasses.size();
    uint64_t differs[5];
    if (m_KeysCollected && m_KeysOpaque == opaque && m_SortKeys.size() == n)
        std::memcpy(differs, m_KeyDiffers, sizeof(differs));
    else
    {
        m_SortKeys.resize_uninitialized(n);
        // Entries in object order need no digits for the object index.
        bool objectOrder = true;
        for (size_t i = 1; i < n && objectOrder; ++i)
            objectOrder = m_RenderPasses[i - 1].roIndex <= m_RenderPasses[i].roIndex;
        for (size_t i = 0; i < n; ++i)
        {
            const RenderPassData& pass = m_RenderPasses[i];
            const RenderObjectData& ro = objects[size_t(pass.roIndex)];
            MakeObjectSortKey(m_SortKeys[i], ro, opaque, objectOrder ? 0u : uint32_t(pass.roIndex),
                              SortIDs(ro.shader, ro.material));
            SetSortKeyPass(m_SortKeys[i], pass.data, opaque);
        }
        ForwardKeys::VaryingBits(m_SortKeys.data(), n, differs);
    }
    m_KeysCollected = false;
    m_Sorted.resize_uninitialized(n);
    ForwardKeys::SortEntriesByKeys(m_SortKeys.data(), n, differs, m_RenderPasses.data(), m_Sorted.data(), m_SortScratch);
    m_RenderPasses.swap(m_Sorted);
}

void ForwardShaderRenderLoop::Sort(bool opaque)
{
    if (m_RenderPasses.empty())
        return;
    // The comparators' order, from keys made once per entry instead of at every comparison.
    SortByKeys(opaque);
}

namespace
{
// The sorted order visits objects out of memory order: fetch what later entries read early, each
// step's pointer from a line an earlier step fetched. `checked`: whether the entries ahead may run
// past the end.
template<bool checked = true>
[[gnu::always_inline]] inline void PrefetchDrawAhead(const RenderPassData* entries, const RenderObjectData* objects,
                                                     const RenderObjectDataCold* colds, size_t index, size_t count)
{
    if (!checked || index + 16 < count)
    {
        __builtin_prefetch(&objects[entries[index + 16].roIndex]);
        __builtin_prefetch(&colds[entries[index + 16].roIndex]);
    }
    if (!checked || index + 8 < count)
    {
        const char* node = reinterpret_cast<const char*>(objects[entries[index + 8].roIndex].visibleNode);
        __builtin_prefetch(node);
        __builtin_prefetch(node + 64);
        __builtin_prefetch(node + sizeof(VisibleNode) - 1);
    }
    if (!checked || index + 4 < count)
    {
        // Its state and custom properties lie at both ends of its transform.
        const char* renderer = reinterpret_cast<const char*>(objects[entries[index + 4].roIndex].visibleNode->renderer);
        __builtin_prefetch(renderer);
        __builtin_prefetch(renderer + 64);
        __builtin_prefetch(renderer + 128);
    }
}

// Four float compares at once: the same answers as comparing each with ==.
inline bool SameTiling(const Vector4f& a, const Vector4f& b)
{
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(&a.x), _mm_loadu_ps(&b.x))) == 0xF;
#else
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
#endif
}

// The object's inverse scale and fade as bits, in one word: equal words mean the same draw.
inline uint64_t ScaleFadeBits(const RenderObjectDataCold& cold)
{
    static_assert(offsetof(RenderObjectDataCold, lodFade) == offsetof(RenderObjectDataCold, invScale) + sizeof(float),
                  "scale and fade lie side by side");
    uint64_t bits;
    std::memcpy(&bits, reinterpret_cast<const char*>(&cold) + offsetof(RenderObjectDataCold, invScale), sizeof(bits));
    return bits;
}

// An open run and what drawing its entries touches. Its fields stand for the run start's state.
struct ForwardRun
{
    const RenderPassData* entries;
    const RenderObjectData* objects;
    const RenderObjectDataCold* cold;
    size_t entryCount;
    BatchRenderer* batch;
    GfxDevice* device;
    const ChannelAssigns* channels;
    const ShadowCullData* shadowCullData;
    const ActiveLight* activeMainShadow;
    bool shadowsRendered;
    bool flushEachObject;
    // The device keeps the base SetWorldMatrixAndType: its two calls are made here.
    bool baseWorldMatrix;
    int lastQueue;

    uint32_t passBits;
    int32_t passSet;
    uint32_t lightOffset;
    int lightmapIndex;
    int transformType;
    int rendererType;
    uint32_t customPropertiesHash;
    float invScale;
    float lodFade;
    // The two as ScaleFadeBits gives them, and whether they pass the tolerance test against
    // themselves (not NaN or infinite), so that equal bits mean the same draw.
    uint64_t scaleFadeBits;
    bool scaleSelfSame;
    Vector4f lightmapST;
    int withinShadowRange;

    // What the device holds, carried in and out.
    bool scaleSet;
    uint64_t setScaleFadeBits;
};

// Whether the entry's state equals the open run's, field by field, without building the state.
// `shadowTest`: whether shadows were rendered, else the shadow range needs no test.
template<bool shadowTest = true>
[[gnu::always_inline]] inline bool ContinuesRun(const ForwardRun& run, const RenderPassData& entry,
                                                const RenderObjectData& ro, const RenderObjectDataCold& cold,
                                                const VisibleNode& node, const BaseRenderer& renderer)
{
    static const Vector4f noTiling(1.0f, 1.0f, 0.0f, 0.0f);
    return (entry.data & 0xFFFF) == run.passBits && cold.passSet == run.passSet &&
           cold.lightDataOffset == run.lightOffset && ro.lightmapIndex == run.lightmapIndex &&
           node.transformType == run.transformType && int(renderer.GetRendererType()) == run.rendererType &&
           renderer.GetCustomPropertiesHash() == run.customPropertiesHash &&
           ((ScaleFadeBits(cold) == run.scaleFadeBits && run.scaleSelfSame) ||
            SameScaleAndFade(cold.invScale, cold.lodFade, run.invScale, run.lodFade)) &&
           SameTiling(ro.staticBatchIndex != 0 ? noTiling : renderer.GetLightmapTilingOffset(), run.lightmapST) &&
           (!shadowTest || !run.shadowsRendered ||
            int(renderer.GetReceiveShadows() && IsObjectWithinShadowRange(*run.shadowCullData, node.worldAABB)) ==
                run.withinShadowRange);
}

// Sets the object's scale and fade unless the device holds them.
[[gnu::always_inline]] inline void SetRunObjectScale(ForwardRun& run, const RenderObjectDataCold& cold)
{
    const uint64_t bits = ScaleFadeBits(cold);
    if (!run.scaleSet || bits != run.setScaleFadeBits)
    {
        SetObjectScale(*run.device, cold.lodFade, cold.invScale);
        run.scaleSet = true;
        run.setScaleFadeBits = bits;
    }
}

// Draws the entry at `index` if it continues the run in the same queue, with the same tests and
// calls as the general loop makes for such an entry; false, drawing nothing, if it does not.
// `lean`: no shadows were rendered and objects flush only for multi-pass entries. `atOnce`: the
// run's kind draws at once (see BatchRenderer::DrawsAtOnce) with channels set, so nothing is ever
// pending: the entry's draw is the batch renderer's calls, on the loop's device (the current one),
// its note left to the caller; a flush would only clear what that note sets again. The run's
// fields are read where they lie: kept in registers across the device's calls they would be saved
// and restored for every entry. `baseMatrix`: see ForwardRun::baseWorldMatrix.
template<bool lean, bool atOnce, bool baseMatrix, bool checked>
[[gnu::always_inline]] inline bool DrawRunEntry(ForwardRun& run, size_t index)
{
    const RenderPassData* const entries = run.entries;
    const RenderObjectData* const objects = run.objects;
    const RenderObjectDataCold* const colds = run.cold;
    PrefetchDrawAhead<checked>(entries, objects, colds, index, run.entryCount);
    const RenderPassData& entry = entries[index];
    const RenderObjectData& ro = objects[entry.roIndex];
    const RenderObjectDataCold& cold = colds[entry.roIndex];
    const VisibleNode& node = *ro.visibleNode;
    BaseRenderer* renderer = node.renderer;
    // A rising queue draws renderables first: the general loop does that.
    if (ro.queueIndex > run.lastQueue)
        return false;
    if (!ContinuesRun<!lean>(run, entry, ro, cold, node, *renderer))
        return false;
    if (!atOnce)
    {
        const bool staticBatched = ro.staticBatchIndex != 0;
        const bool flushNeeded = !staticBatched && ((!lean && run.flushEachObject) || (entry.data & kMultiPassFlag) != 0);
        const bool castsMainShadow =
            !lean && !staticBatched && run.activeMainShadow != nullptr && renderer->GetCastShadows();
        if (flushNeeded || castsMainShadow)
        {
            // A batched draw may reset the scale.
            if (run.batch->GetPendingCount() != 0)
                run.scaleSet = false;
            run.batch->Flush();
        }
    }
    SetRunObjectScale(run, cold);
    if (renderer->GetCustomProperties() != nullptr)
        renderer->ApplyCustomProperties(*ro.material, ro.shader, cold.subShaderIndex);
    if (atOnce)
    {
        const int subsetIndex = ro.subsetIndex;
        if (baseMatrix)
        {
            // The base's two calls with the device read from the run for each: kept in a register
            // across the first, it pushed the entry index out to the stack.
            const int type = node.transformType;
            run.device->SetWorldMatrix(node.worldMatrix.GetPtr());
            run.device->SetNormalizationBackface(GfxDevice::NormalizationOf(type), GfxDevice::BackfaceOf(type));
        }
        else
            run.device->SetWorldMatrixAndType(node.worldMatrix.GetPtr(), TransformType(node.transformType));
        renderer->Render(subsetIndex, *run.channels);
    }
    else if (run.channels != nullptr)
        run.batch->Add(renderer, ro.subsetIndex, run.channels, node.worldMatrix, node.transformType);
    return true;
}

// Draws the entries from `index` on while each continues the run (see DrawRunEntry); answers the
// first that does not. Apart so that the few values it keeps live stay in registers; the bound is
// read where it lies, leaving the registers to what an entry keeps across the device's calls.
template<bool lean, bool atOnce, bool baseMatrix = false>
[[gnu::noinline]] size_t DrawRunEntries(ForwardRun& run, size_t index)
{
    // The entries 16 ahead exist: no checks before fetching them.
    for (; index + 16 < run.entryCount; ++index)
        if (!DrawRunEntry<lean, atOnce, baseMatrix, false>(run, index))
            return index;
    for (; index < run.entryCount; ++index)
        if (!DrawRunEntry<lean, atOnce, baseMatrix, true>(run, index))
            break;
    return index;
}

size_t DrawRun(ForwardRun& run, size_t index)
{
    const bool lean = !run.shadowsRendered && !run.flushEachObject && run.activeMainShadow == nullptr;
    const bool atOnce = run.channels != nullptr && run.batch->DrawsAtOnce(run.rendererType);
    if (!atOnce)
        return lean ? DrawRunEntries<true, false>(run, index) : DrawRunEntries<false, false>(run, index);
    const size_t end = run.baseWorldMatrix ? (lean ? DrawRunEntries<true, true, true>(run, index)
                                                   : DrawRunEntries<false, true, true>(run, index))
                                           : (lean ? DrawRunEntries<true, true>(run, index)
                                                   : DrawRunEntries<false, true>(run, index));
    if (end != index)
        run.batch->NoteDrawnAtOnce(run.channels, uint8_t(run.rendererType));
    return end;
}
} // namespace

void ForwardShaderRenderLoop::PerformRendering(const ActiveLight* mainShadowLight, RenderTexture* mainLightShadowTexture,
                                               const ShadowCullData* shadowCullData, bool flushEachObject, bool sRGBWrite,
                                               bool clearCamera)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    RenderableDrawer renderables(context);

    SetNoShadowsKeywords();
    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();
    const bool softShadows = GetSoftShadowsEnabled();
    ShadowCameraData cameraData;
    if (shadowCullData != nullptr)
        static_cast<ShadowCullData&>(cameraData) = *shadowCullData;
    const bool shadowsRendered = shadowCullData != nullptr && (mainShadowLight != nullptr || !m_ShadowMaps.empty());
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetUseDualLightmapsInForward();
    if (!gGraphicsCaps.forwardShadowFlag)
        mainLightShadowTexture = nullptr;

    ForwardShadowMap mainShadowMap;
    mainShadowMap.shadowMatrix.SetIdentity();
    mainShadowMap.receiverBounds = EmptyBounds();
    const ActiveLight* activeMainShadow = nullptr;
    if (shadowsRendered && mainShadowLight != nullptr)
    {
        if (mainLightShadowTexture != nullptr)
        {
            mainShadowMap.texture = mainLightShadowTexture;
            activeMainShadow = mainShadowLight;
        }
        else
        {
            mainShadowMap.receiverBounds = GrownBounds(m_MainShadowReceiverBounds);
            mainShadowMap.light = mainShadowLight;
            RenderLightShadowMaps(mainShadowMap, cameraData, softShadows, dualLightmaps, clearCamera);
            if (mainShadowMap.texture != nullptr)
                activeMainShadow = mainShadowLight;
        }
    }
    if (shadowsRendered)
        for (ForwardShadowMap& map : m_ShadowMaps)
        {
            map.receiverBounds = GrownBounds(map.receiverBounds);
            RenderLightShadowMaps(map, cameraData, softShadows, false, clearCamera);
        }
    if (shadowsRendered)
    {
        context.m_Camera->SetupRender(kCameraRenderActivateTarget);
        SetNoShadowsKeywords();
    }

    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        context.m_Camera->ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();

    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    // A null light record: the first entry always counts as a change.
    ForwardShaderRenderState last = {};
    const ChannelAssigns* channels = nullptr;
    RenderObjectDataContainer& objects = *m_Objects;
    static const float kZeroSH[9][3] = {};

    // A run: entries after a change whose state equals the change's, `last`; its fields are kept in
    // `run`, with its pass set (material, shader, sub-shader), pass and light record standing for
    // those of `last`.
    bool runOpen = false;
    // What the loop last put on the device and nothing but drawing touched since: the ambient, the
    // object scale and fade, and shadow keywords switched off.
    bool ambientSet = false;
    bool scaleSet = false;
    uint64_t scaleFadeBits = 0;
    bool shadowKeywordsOff = false;
    const auto flushBatch = [&] {
        // A batched draw may reset the scale.
        if (m_BatchRenderer.GetPendingCount() != 0)
            scaleSet = false;
        m_BatchRenderer.Flush();
    };

    const size_t passCount = m_RenderPasses.size();
    ForwardRun run = {};
    run.entries = m_RenderPasses.data();
    run.objects = objects.data();
    run.cold = m_ObjectsCold.data();
    run.entryCount = passCount;
    run.batch = &m_BatchRenderer;
    run.device = &device;
    run.shadowCullData = shadowCullData;
    run.activeMainShadow = activeMainShadow;
    run.shadowsRendered = shadowsRendered;
    run.flushEachObject = flushEachObject;
    run.baseWorldMatrix = device.KeepsBaseWorldMatrixAndType();
    for (size_t passIndex = 0; passIndex < passCount; ++passIndex)
    {
        // Entries that continue an open run go through the lean loop; the pass and pass set are
        // checked first so that a run of one costs no call.
        if (runOpen && (m_RenderPasses[passIndex].data & 0xFFFF) == run.passBits &&
            m_ObjectsCold[size_t(m_RenderPasses[passIndex].roIndex)].passSet == run.passSet)
        {
            run.channels = channels;
            run.lastQueue = renderables.GetLastQueue();
            run.scaleSet = scaleSet;
            run.setScaleFadeBits = scaleFadeBits;
            passIndex = DrawRun(run, passIndex);
            scaleSet = run.scaleSet;
            scaleFadeBits = run.setScaleFadeBits;
            if (passIndex == passCount)
                break;
        }
        PrefetchDrawAhead(m_RenderPasses.data(), objects.data(), m_ObjectsCold.data(), passIndex, passCount);
        const RenderPassData& entry = m_RenderPasses[passIndex];
        const RenderObjectData& ro = objects[size_t(entry.roIndex)];
        const RenderObjectDataCold& cold = m_ObjectsCold[size_t(entry.roIndex)];
        const VisibleNode& node = *ro.visibleNode;
        BaseRenderer* renderer = node.renderer;

        if (renderables.ReachQueue(ro.queueIndex, m_BatchRenderer))
        {
            // Renderables ran between the queues.
            ambientSet = scaleSet = shadowKeywordsOff = false;
        }

        const bool staticBatched = ro.staticBatchIndex != 0;
        const uint32_t passBits = entry.data & 0xFFFF;
        const int passType = int((entry.data >> kPassTypeShift) & 0xFF);
        const bool continuesRun = runOpen && ContinuesRun(run, entry, ro, cold, node, *renderer);
        const bool flushNeeded = !staticBatched && (flushEachObject || (entry.data & kMultiPassFlag) != 0);
        const bool castsMainShadow = !staticBatched && activeMainShadow != nullptr && renderer->GetCastShadows();
        bool changed;
        if (continuesRun)
        {
            changed = false;
            if (flushNeeded || castsMainShadow)
                flushBatch();
        }
        else
        {
            ForwardShaderRenderState state;
            FillForwardObjectState(state, ro, node, *renderer, cold.invScale, cold.lodFade, cold.subShaderIndex,
                                   int(entry.data & kPassIndexMask));
            state.passType = passType;
            state.lights = &GetLights(entry.roIndex);
            state.withinShadowRange = shadowsRendered && renderer->GetReceiveShadows() &&
                                      IsObjectWithinShadowRange(*shadowCullData, node.worldAABB);
            if (state.passType != Lumaform::kPassForwardAdd && state == last)
            {
                changed = false;
                if (flushNeeded || castsMainShadow)
                    flushBatch();
            }
            else
            {
                flushBatch();
                last = state;
                changed = true;
                // A record whose blends do not equal themselves (NaN) never continues a run.
                const ForwardLightsBlock& lights = *state.lights;
                runOpen = state.passType != Lumaform::kPassForwardAdd &&
                          std::fabs(lights.lastAddLightBlend - lights.lastAddLightBlend) < 0.000001f &&
                          std::fabs(lights.lastVertexLightBlend - lights.lastVertexLightBlend) < 0.000001f;
                run.passBits = passBits;
                run.passSet = cold.passSet;
                run.lightOffset = cold.lightDataOffset;
                run.lightmapIndex = last.lightmapIndex;
                run.transformType = last.transformType;
                run.rendererType = last.rendererType;
                run.customPropertiesHash = last.customPropertiesHash;
                run.invScale = last.invScale;
                run.lodFade = last.lodFade;
                run.scaleFadeBits = ScaleFadeBits(cold);
                // Whether the scale and fade pass the tolerance test against themselves (not NaN or
                // infinite), so that equal bits mean the same draw.
                run.scaleSelfSame = SameScaleAndFade(last.invScale, last.lodFade, last.invScale, last.lodFade);
                run.lightmapST = last.lightmapST;
                run.withinShadowRange = last.withinShadowRange;
            }
        }

        if (renderSettings != nullptr && (changed || !ambientSet))
        {
            renderSettings->SetupAmbient();
            ambientSet = true;
        }
        const uint64_t entryScaleFadeBits = ScaleFadeBits(cold);
        if (changed || !scaleSet || entryScaleFadeBits != scaleFadeBits)
        {
            SetObjectScale(device, cold.lodFade, cold.invScale);
            scaleSet = true;
            scaleFadeBits = entryScaleFadeBits;
        }
        // Without a block there is nothing to apply.
        if (renderer->GetCustomProperties() != nullptr)
            renderer->ApplyCustomProperties(*ro.material, ro.shader, cold.subShaderIndex);

        // An additive entry always counts as a change: `last` is its state, as after every change.
        if (passType == Lumaform::kPassForwardAdd)
        {
            // One direct draw per additive light, each under its light's screen rectangle.
            const ForwardLightsBlock& lights = *last.lights;
            for (int k = 0; k < lights.addLightCount; ++k)
            {
                const ActiveLight& active = *lights.GetLights()[k];
                const float blend = k == lights.addLightCount - 1 ? lights.lastAddLightBlend : 1.0f;
                LightManager::SetupForwardAddLight(*active.light, blend);
                const bool scissor = active.lightType != kLightDirectional;
                if (scissor)
                    SetLightScissorRect(active.screenRect, context.m_CameraViewport, false, device);
                const Light& light = *active.light;
                const bool lightShadows = last.withinShadowRange && light.GetShadows() != kShadowNone;
                if (lightShadows)
                    for (const ForwardShadowMap& map : m_ShadowMaps)
                        if (map.light == &active && map.texture != nullptr)
                        {
                            SetLightShadowProps(*context.m_Camera, light, map.texture, map.shadowMatrix, false);
                            SetShadowsKeywords(light.GetType(), light.GetShadows(), light.GetType() == kLightDirectional,
                                               softShadows);
                            break;
                        }
                const ChannelAssigns* addChannels = ro.material->SetPassWithShader(last.passIndex, ro.shader, cold.subShaderIndex);
                if (addChannels != nullptr)
                {
                    SetupObjectMatrix(node.worldMatrix, node.transformType);
                    renderer->Render(ro.subsetIndex, *addChannels);
                }
                if (lightShadows)
                    SetNoShadowsKeywords();
                if (scissor)
                    ClearScissorRect(scissorWasOn, savedScissor, device);
            }
            ambientSet = scaleSet = shadowKeywordsOff = false;
            continue;
        }

        if (changed)
        {
            const Matrix4x4f identity = Matrix4x4f::identity;
            switch (last.passType)
            {
            case Lumaform::kPassVertex:
            case Lumaform::kPassVertexLM:
            case Lumaform::kPassVertexLMRGBM:
                device.SetWorldMatrix(identity.GetPtr());
                SetupLightmaps(last.lightmapIndex, last.lightmapST, true);
                LightManager::SetupVertexLights(last.lights->vertexLightCount, last.lights->GetLights());
                break;
            case Lumaform::kPassForwardBase:
                device.SetWorldMatrix(identity.GetPtr());
                LightManager::SetupForwardBaseLights(*last.lights);
                SetupLightmaps(last.lightmapIndex, last.lightmapST, false);
                if (last.withinShadowRange && activeMainShadow != nullptr && last.lights->mainLight == activeMainShadow)
                {
                    const Light& light = *activeMainShadow->light;
                    SetLightShadowProps(*context.m_Camera, light, mainShadowMap.texture, mainShadowMap.shadowMatrix, false);
                    SetShadowsKeywords(light.GetType(), light.GetShadows(), true, softShadows);
                    shadowKeywordsOff = false;
                }
                break;
            default:
                device.DisableLights(0);
                SetSHConstants(kZeroSH, device.GetBuiltinParamValues());
                SetupLightmaps(last.lightmapIndex, last.lightmapST, false);
                break;
            }
            channels = ro.material->SetPassWithShader(last.passIndex, ro.shader, cold.subShaderIndex);
        }
        if (channels != nullptr)
            m_BatchRenderer.Add(renderer, ro.subsetIndex, channels, node.worldMatrix, node.transformType);
        if (passType == Lumaform::kPassForwardBase && !shadowKeywordsOff)
        {
            SetNoShadowsKeywords();
            shadowKeywordsOff = true;
        }
    }
    m_BatchRenderer.Flush();
    SetNoShadowsKeywords();
    if (scissorWasOn)
        device.SetScissorRect(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    else
        device.DisableScissor();

    if (mainShadowMap.texture != nullptr && mainShadowMap.texture != mainLightShadowTexture)
        GetRenderBufferManager().ReleaseTempBuffer(mainShadowMap.texture);
    for (ForwardShadowMap& map : m_ShadowMaps)
        if (map.texture != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(map.texture);
            map.texture = nullptr;
        }

    renderables.DrawRest();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.m_CurCameraMatrix.GetPtr());
}

bool ForwardShadowsWanted(bool opaque)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return opaque && CheckPlatformSupportsShadows() && quality != nullptr && quality->GetCurrent().shadows != 0 &&
           quality->GetShadowDistanceForRendering() > 0.0f;
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool flushEachObject, RenderTexture* mainLightShadowTexture,
                               const ActiveLights* activeLights, bool linearColorSpace, bool clearCamera)
{
    const bool shadows = ForwardShadowsWanted(opaque);
    // The devices we run on (OpenGL ES 2.0 and 3.0) have no RGBM lightmaps.
    const bool useRGBM = false;
    ForwardShaderRenderLoop loop(context, objects);
    loop.Collect(opaque, shadows, useRGBM, GetCurrentRenderOptions(), activeLights);
    loop.Sort(opaque);

    RenderTexture* target = context.m_Camera->GetTargetTexture();
    const bool sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(loop.m_MainShadowLight, mainLightShadowTexture, context.m_ShadowCullData, flushEachObject,
                          sRGBWrite, clearCamera);
}

void ForwardShaderRenderLoop::RenderLightShadowMaps(ForwardShadowMap& shadowMap, ShadowCameraData& cameraData,
                                                   bool softShadows, bool dualLightmapsInForward, bool clearCamera)
{
    const Light& light = *shadowMap.light->light;
    SetShadowsKeywords(light.GetType(), light.GetShadows(), false, softShadows);
    GetGfxDevice().SetViewMatrix(m_Context->m_CurCameraMatrix.GetPtr());
    Matrix4x4f matrices[kMaxShadowCascades];
    shadowMap.texture = RenderShadowMaps(cameraData, *shadowMap.light, shadowMap.receiverBounds, matrices);
    shadowMap.shadowMatrix = matrices[0];
    if (gGraphicsCaps.forwardShadowFlag && shadowMap.texture != nullptr && light.GetType() == kLightDirectional)
    {
        SetShadowsKeywords(kLightDirectional, light.GetShadows(), true, softShadows);
        shadowMap.texture = CollectShadows(shadowMap.texture, light, matrices, cameraData.splitDistances,
                                           cameraData.splitSpheres, softShadows, dualLightmapsInForward, clearCamera);
    }
    else
        SetNoShadowsKeywords();
}

