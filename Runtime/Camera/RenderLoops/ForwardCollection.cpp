// The forward loop's collection: per object its pass set, cold record, light record and entries
// with their sort keys.

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cstring>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderLoops/ForwardObjectState.h"
#include "Runtime/Camera/RenderLoops/ForwardSortKeys.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

using namespace ForwardKeys;

namespace
{
// FindPassSet, its table growth in MakePassSet and CollectSharedRecordObjects all hash the same
// four values and must stay in step. Equal hashes do no harm, since the look-ups compare all four
// values and a collision costs a further probe. The unsigned cast keeps a requested index of -1
// well defined: doubled it wraps to 0xFFFFFFFE, leaving the lowest bit for the lightmapped flag.
size_t PassSetHash(const Quarn::Material* material, const Shader* shader, int requested, bool lightmapped)
{
    // One multiply: the high bits mix every input bit, and the table is small.
    const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(material)) ^
                        uint64_t(reinterpret_cast<uintptr_t>(shader)) << 7 ^
                        uint64_t(uint32_t(requested) * 2u + (lightmapped ? 1u : 0u)) << 1) *
                       0x9E3779B97F4A7C15ull;
    // Leaves the top 24 bits of the product, of which callers keep as many as their slot mask
    // covers.
    return size_t(h >> 40);
}
} // namespace

// The offsets hold one element more than there are nodes, and a node's lights lie between its
// offset and the next. With offsets 0, 2, 2, 5, node 0 has two lights, node 1 none and node 2
// three. Without light data the result is 0 and `indices` stays null.
int GetObjectLightIndices(const CullResults* cullResults, const RenderObjectData& ro, const uint32_t*& indices)
{
    indices = nullptr;
    if (cullResults == nullptr || cullResults->forwardLightOffsets.empty())
        return 0;
    // The index comes from the pointer's distance to the array's start, so ro.visibleNode must
    // point into this cull result's visibleNodes.
    const size_t nodeIndex = size_t(ro.visibleNode - cullResults->visibleNodes.data());
    const uint32_t start = cullResults->forwardLightOffsets[nodeIndex];
    indices = cullResults->forwardLightIndices.data() + start;
    return int(cullResults->forwardLightOffsets[nodeIndex + 1] - start);
}

// Open addressing with linear probing. The search ends because MakePassSet keeps the table at most
// half full, so there is an empty slot to stop at. The mask works because the slot count starts at
// 64 and doubles.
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
        // Compares the sub-shader that was requested, possibly -1, not the one MakePassSet
        // resolved it to.
        if (set.material == ro.material && set.shader == ro.shader && set.requestedSubShader == ro.subShaderIndex &&
            set.lightmapped == lightmapped)
            return index;
    }
    // The empty slot that ended the probe is where the new set belongs. Making it may move
    // m_PassSets, so the result is an index rather than a pointer.
    return MakePassSet(ro, lightmapped, slot);
}

int ForwardShaderRenderLoop::MakePassSet(const RenderObjectData& ro, bool lightmapped, size_t slot)
{
    // The sub-shader as the per-object choice made it: the forward one, else the vertex-lit one.
    const Lumaform::IntShader* own = ro.shader != nullptr ? ro.shader->GetLumaformShader() : nullptr;
    bool vertexLit = false;
    int subShaderIndex = ro.subShaderIndex;
    // With -1 the choice is made here, once per set instead of once per object. Any other index is
    // taken as requested and leaves vertexLit false.
    if (subShaderIndex == -1 && own != nullptr)
    {
        subShaderIndex = own->GetRenderPathSubShader(2);
        if (subShaderIndex < 0)
        {
            // Without a forward sub-shader a vertex-lit one is tried, path 1 for lightmapped
            // objects and path 0 for others. This is one reason why the lightmapped flag is part
            // of the key.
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
    // An index that leads to no sub-shader becomes -1, the mark by which the collection loops give
    // an object its cold record but no entries.
    set.subShaderIndex = subShader != nullptr ? subShaderIndex : -1;
    set.lightmapped = lightmapped;
    set.vertexLit = vertexLit;
    // Set only for a forward sub-shader that has no add pass; a vertex-lit one leaves it false.
    set.disableAddLights = subShader != nullptr && !vertexLit && !subShader->m_HasForwardAddPass;
    set.fullForwardShadows = subShader != nullptr && subShader->m_SupportsFullForwardShadows;
    set.ids = SortIDs(InstanceID(ro.shader), InstanceID(ro.material));
    set.passStart[0] = set.passStart[1] = 0;
    // -1 means that the words have not been made yet. Zero is a real answer, for a sub-shader with
    // no suitable pass, and must not cause another scan.
    set.passCount[0] = set.passCount[1] = -1;
    set.sharedLightOffset = 0;
    set.sharedPassStart = 0;
    // -1 until an object of this set has used the shared light record; the lean loop leaves
    // objects of such a set to the general one.
    set.sharedPassCount = -1;

    // The new set is already counted: with 64 slots the 33rd set gives 66 > 64 and the table grows
    // to 128.
    if (m_PassSets.size() * 2 > m_PassSetSlots.size())
    {
        // Kept at most half full; the sets go back into slots twice as many.
        m_PassSetSlots.resize_uninitialized(m_PassSetSlots.size() * 2);
        std::fill(m_PassSetSlots.begin(), m_PassSetSlots.end(), -1);
        const size_t mask = m_PassSetSlots.size() - 1;
        // Every set is placed again, the new one included, as its index is below the size. The
        // `slot` argument belongs to the old mask and is not used in this branch.
        for (size_t i = 0; i < m_PassSets.size(); ++i)
        {
            const ForwardPassSet& placed = m_PassSets[i];
            size_t free = PassSetHash(placed.material, placed.shader, placed.requestedSubShader, placed.lightmapped) & mask;
            // No comparison is needed, as the sets are distinct; the first free slot will do.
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
    // Suitability depends on whether the object has additional lights, so a set keeps two lists of
    // words, each made when first asked for.
    const int variant = hasAddLights ? 1 : 0;
    if (set.passCount[variant] < 0)
        MakePassWords(set, variant, renderOptions, useRGBM);
    count = set.passCount[variant];
    // Valid until MakePassWords next grows the array, which is why the shared words are remembered
    // as an offset instead.
    return m_PassWords.data() + set.passStart[variant];
}

// Scans the passes twice, because every word carries a flag that depends on how many passes are
// suitable in total. The set must have a sub-shader; CollectPending skips the others before it
// gets here.
void ForwardShaderRenderLoop::MakePassWords(ForwardPassSet& set, int variant, uint32_t renderOptions, bool useRGBM)
{
    const bool hasAddLights = variant == 1;
    const Lumaform::SubShader& subShader = *set.subShader;
    int suitable = 0;
    // Stops at the second suitable pass, since it matters only whether there is more than one.
    for (int p = 0; p < subShader.m_ValidPassCount && suitable < 2; ++p)
    {
        const uint32_t passOptions = subShader.m_Passes[size_t(p)]->m_Options;
        if (IsPassSuitable(renderOptions, passOptions & 0xFFFF, int(passOptions >> Lumaform::Pass::kLightModeShift),
                           set.lightmapped, useRGBM, set.vertexLit, hasAddLights))
            ++suitable;
    }
    // Words are appended, so those of one set and variant lie in a row and a start with a count
    // describes them.
    set.passStart[variant] = uint32_t(m_PassWords.size());
    int made = 0;
    for (int p = 0; p < subShader.m_ValidPassCount; ++p)
    {
        const uint32_t passOptions = subShader.m_Passes[size_t(p)]->m_Options;
        const int type = int(passOptions >> Lumaform::Pass::kLightModeShift);
        if (!IsPassSuitable(renderOptions, passOptions & 0xFFFF, type, set.lightmapped, useRGBM, set.vertexLit,
                            hasAddLights))
            continue;
        // The pass index sits in the low bits with the pass type above it. When two or more passes
        // are suitable, all their words carry the multi-pass flag, the first one included.
        m_PassWords.push_back(uint32_t(p) | (uint32_t(type) << kPassTypeShift) |
                              (suitable >= 2 ? uint32_t(kMultiPassFlag) : 0u));
        ++made;
    }
    // Stored even when zero, which marks this variant as made.
    set.passCount[variant] = made;
}

namespace
{
// The object's cold record from its node and pass set; its light record comes later.
inline void WriteColdRecord(RenderObjectDataCold& cold, const VisibleNode& node, const ForwardPassSet& set, int setIndex)
{
    cold.invScale = node.invScale;
    cold.lodFade = node.lodFade;
    // Stays 0 for an object that draws nothing, the same value the lean loop writes for it.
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
    // The running key differences continue from where the last call or the general loop left them
    // and are written back at the end.
    uint64_t d0 = range.differs[0], d1 = range.differs[1], d2 = range.differs[2], d3 = range.differs[3],
             d4 = range.differs[4];
    for (; i < count; ++i)
    {
        // Eight objects ahead gives the fetch time to finish, and the bound keeps the read of
        // objects[i + 8] inside the array.
        if (i + 8 < count)
            __builtin_prefetch(objects[i + 8].visibleNode->renderer);
        const RenderObjectData& ro = objects[i];
        const VisibleNode& node = *ro.visibleNode;
        const bool lightmapped = node.renderer->IsLightmappedForRendering();
        // The pass-set look-up without making one.
        size_t slot = PassSetHash(ro.material, ro.shader, ro.subShaderIndex, lightmapped) & slotMask;
        int32_t setIndex;
        // Ends either at a match or at an empty slot, which leaves setIndex negative.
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
        // An unknown set is left to the general loop, whose FindPassSet makes it; making it here
        // could move the arrays these locals point into.
        if (setIndex < 0)
            break;
        const ForwardPassSet& set = sets[setIndex];
        const int32_t subShaderIndex = set.subShaderIndex;
        const int passCount = set.sharedPassCount;
        const bool draws = subShaderIndex >= 0;
        // Checked before anything is written for this object, so the general loop can start it
        // afresh. With room for 100 entries, 99 used and 2 passes needed, 101 > 100 hands it over,
        // and the general loop enlarges the arrays.
        if (draws && (passCount < 0 || entryCount + size_t(passCount) > room))
            break;
        RenderObjectDataCold& cold = colds[i];
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        cold.lightDataOffset = draws ? set.sharedLightOffset : 0u;
        cold.subShaderIndex = subShaderIndex;
        cold.passSet = setIndex;
        // The cold record is complete by now; an object without entries needs nothing more.
        if (!draws || passCount == 0)
            continue;
        // The object that gave the set its shared words appended keys with them.
        const uint32_t* words = passWords + set.sharedPassStart;
        if (passCount != 1)
        {
            // Apart: its loop would otherwise take registers from the usual single pass.
            uint64_t differs[5] = {d0, d1, d2, d3, d4};
            // The call updates the differences through the array, so they are copied in before it
            // and read back after it.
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
    // The arrays' own sizes are not changed here: until CollectPending sets them, this count alone
    // tells how much has been written.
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
    // Settled before the comparison below, in the same way as BeginCollect does it, so that asking
    // for shadows without cull data does not refuse a matching handover.
    parameters.shadows = shadows && m_Context->m_ShadowCullData != nullptr;
    parameters.useRGBM = useRGBM;
    parameters.renderOptions = renderOptions;
    parameters.activeLights = activeLights;
    // A non-null object list marks a collection made in advance, whose results are already in the
    // arrays.
    if (m_Handover.objects != nullptr)
    {
        // Taken only when the object count and all parameters still agree. If objects were added
        // since, their records and entries would be missing.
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
            // A refused collection is dropped whole. BeginCollect does not empty m_LightData
            // itself, so its records have to go here.
            m_ObjectsCold.resize_uninitialized(0);
            m_LightData.resize_uninitialized(0);
            m_RenderPasses.resize_uninitialized(0);
        }
        // Cleared in both cases, so a handover is used at most once.
        m_Handover = ForwardCollectHandover();
        if (taken)
            return;
    }
    // Nothing has been collected yet, so the CollectPending inside EndCollect covers all objects
    // in one go.
    BeginCollect(parameters, m_Objects->size());
    EndCollect();
}

// Empties the per-collection arrays and settles what is the same for all objects: ambient light,
// pixel light count and whether the lean loop applies, which is also the result. CollectPending
// may then run any number of times before EndCollect.
bool ForwardShaderRenderLoop::BeginCollect(const ForwardCollectParameters& parameters, size_t expectedObjects)
{
    m_CollectParameters = parameters;
    if (m_Context->m_ShadowCullData == nullptr)
        m_CollectParameters.shadows = false;
    m_ObjectsCold.reserve(expectedObjects);
    // An estimate of one block and four light pointers an object. It only saves reallocations and
    // is no limit.
    m_LightData.reserve(expectedObjects * (sizeof(ForwardLightsBlock) + 4 * sizeof(const ActiveLight*)));
    m_RenderPasses.reserve(expectedObjects);
    m_SortKeys.reserve(expectedObjects);
    m_ObjectsCold.resize_uninitialized(0);
    m_SortKeys.resize_uninitialized(0);
    m_RenderPasses.resize_uninitialized(0);
    // Pass sets last for one collection, so the material and shader pointers in their keys are not
    // compared with those of an earlier one.
    m_PassSets.resize_uninitialized(0);
    m_PassWords.resize_uninitialized(0);
    // 64 is the smallest table and a power of two, as the masks need. A table that grew keeps its
    // size for later collections.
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
    // ~0u stands for a record not made yet, since 0 is a valid offset. Element 1 is for vertex-lit
    // sets and element 0 for the others.
    m_LightlessOffsets[0] = m_LightlessOffsets[1] = ~0u;
    m_AnyObjectLights = cullResults != nullptr && !cullResults->forwardLightIndices.empty();
    // All three are needed, as the lean loop neither looks up an object's lights nor adds shadow
    // receivers, and it reuses the shared record for everything that draws.
    m_LeanCollect = m_LightlessShared && !m_AnyObjectLights && !m_CollectParameters.shadows;
    m_CollectRange = ForwardCollectRange();
    return m_LeanCollect;
}

// Refreshes the pointers and limits but leaves entryCount and the key differences alone, so a
// collection carries on across several calls.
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
    // An entry and its key are written at the same index, so the smaller capacity decides.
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

    // The cold records count the objects already done. If 100 were collected and the list has
    // since grown to 150, this call handles 100 to 149.
    const size_t first = m_ObjectsCold.size();
    const size_t objectCount = objects.size();
    // Growing to at least twice the capacity keeps repeated calls with a few new objects from
    // copying the records each time.
    if (m_ObjectsCold.capacity() < objectCount)
        m_ObjectsCold.reserve(std::max(objectCount, m_ObjectsCold.capacity() * 2));
    m_ObjectsCold.resize_uninitialized(objectCount);
    // Taken after the resize and valid for the whole loop, which does not resize this array again.
    RenderObjectDataCold* const coldData = m_ObjectsCold.data();
    // The entries and their keys are written through pointers and sized at the end.
    ForwardCollectRange& range = GetLeanRange();
    const bool leanLoop = m_LeanCollect;
    for (size_t i = first; i < objectCount; ++i)
    {
        // The lean loop runs as far as it can and returns the first object that needs something
        // new. The general code below handles that one, and the next turn goes back to the lean
        // loop, so a set usually passes through here just once.
        if (leanLoop)
        {
            // What the general loop may have grown.
            range.slots = m_PassSetSlots.data();
            range.slotMask = m_PassSetSlots.size() - 1;
            range.sets = m_PassSets.data();
            range.passWords = m_PassWords.data();
            i = opaque ? CollectSharedRecordObjects<true>(range, i) : CollectSharedRecordObjects<false>(range, i);
            // Everything was taken, so there is no object at i to read.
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
        // Fetched after FindPassSet, which may move m_PassSets; no set is made in the rest of this
        // turn, so the reference holds.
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
            // Light records are shared across pass sets, with one for vertex-lit and one for other
            // sets. The first lightless object of a kind makes the record and later ones take its
            // offset.
            uint32_t* shared = sharesRecord ? &lightlessOffsets[set.vertexLit ? 1 : 0] : nullptr;
            if (shared != nullptr && *shared != kNoRecord)
                cold.lightDataOffset = *shared;
            else
            {
                // The offset is the size before Choose appends the record, so it has to be read
                // first.
                cold.lightDataOffset = uint32_t(m_LightData.size());
                if (shared != nullptr)
                    *shared = cold.lightDataOffset;
                lightChooser.Choose(m_LightData, lightIndices, lightCount, node, lightmapped, set.vertexLit,
                                    set.disableAddLights);
            }
            // GetLights is given only the object's index, so the cold record must have its light
            // offset by now.
            const bool hasAddLights = GetLights(int(i)).addLightCount != 0;
            words = GetPassWords(set, hasAddLights, passCount, renderOptions, useRGBM);
            // Remembered on the set, so that its next lightless object skips both the light choice
            // and the pass look-up. This is also what lets the lean loop take the objects that
            // follow.
            if (sharesRecord)
            {
                set.sharedLightOffset = cold.lightDataOffset;
                set.sharedPassStart = uint32_t(words - m_PassWords.data());
                set.sharedPassCount = passCount;
            }
        }
        if (shadows && IsObjectWithinShadowRange(*shadowCullData, node.worldAABB))
            AddShadowReceiver(int(i), node, GetLights(int(i)), set.fullForwardShadows);

        // Placed after the shadow step, so an object with no suitable pass can still be added as a
        // shadow receiver.
        if (passCount == 0)
            continue;
        if (range.entryCount + size_t(passCount) > range.room)
        {
            // Twice what is needed: 99 entries and 2 more passes give room for 202.
            range.room = (range.entryCount + size_t(passCount)) * 2;
            // The entries were written through pointers and the arrays do not know of them.
            // Setting the sizes first makes reserve carry them over to the new memory.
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

// Collects what earlier CollectPending calls have not covered, then publishes the key differences
// and marks the keys as ready, together with the opaque setting they were made for.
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

// Answers for an object already collected what the lean loop would use for others of its set. The
// result is false while a drawing set has not met the shared record; `lean` is then untouched,
// though `lightmapped` has been written.
bool ForwardShaderRenderLoop::GetLeanPassSet(size_t objectIndex, ForwardLeanSet& lean, bool& lightmapped) const
{
    const int32_t index = m_ObjectsCold[objectIndex].passSet;
    const ForwardPassSet& set = m_PassSets[size_t(index)];
    lightmapped = set.lightmapped;
    const bool draws = set.subShaderIndex >= 0;
    if (draws && set.sharedPassCount < 0)
        return false;
    // A set that draws nothing is complete without a shared record and gets zeros.
    lean.lightDataOffset = draws ? set.sharedLightOffset : 0u;
    lean.subShaderIndex = set.subShaderIndex;
    lean.passSet = index;
    lean.passCount = draws ? set.sharedPassCount : 0;
    lean.passStart = draws ? set.sharedPassStart : 0u;
    // The word is read only when there is at least one, as passStart would otherwise point at
    // another set's words or past the end.
    lean.firstEntryData = lean.passCount > 0 ? m_PassWords[lean.passStart] | uint32_t(kFirstPassFlag) : 0u;
    lean.ids = set.ids;
    return true;
}

// Notes what Collect needs to recognise and accept this collection. The key differences are those
// EndCollect stored, so it has to run first.
void ForwardShaderRenderLoop::HandOverCollection()
{
    if (m_Storage == nullptr)
        return;
    ForwardCollectHandover& handover = m_Storage->handover;
    // A non-null list is what Collect tests to see that there is a handover.
    handover.objects = m_Objects;
    handover.objectCount = m_Objects->size();
    handover.parameters = m_CollectParameters;
    std::memcpy(handover.keyDiffers, m_KeyDiffers, sizeof(handover.keyDiffers));
}
