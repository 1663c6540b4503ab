// The forward loop itself: pass suitability, the storage kept between frames and the entry that
// runs its steps (collection, key order, shadows and draws live in the sibling Forward*.cpp units).
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardObjectState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"

// For a subshader that is not vertex-lit: additive passes are kept only when there are additional
// lights to draw, and the vertex pass types are refused. A vertex-lit one goes by the overload
// below, where hasAddLights plays no part.
bool IsPassSuitable(uint32_t options, uint32_t requiredOptions, int passType, bool lightmapped, bool useRGBM,
                    bool vertexLitSubshader, bool hasAddLights)
{
    if (vertexLitSubshader)
        return IsPassSuitable(options, requiredOptions, passType, lightmapped, useRGBM);
    // Every required bit must be set: required 0b110 with options 0b010 fails, while required 0
    // passes with any options.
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
    // The three vertex types exclude each other, so one combination of lightmapped and useRGBM
    // admits exactly one of them. Without a lightmap, useRGBM makes no difference.
    switch (passType)
    {
    case Lumaform::kPassAlways: return true;
    case Lumaform::kPassVertex: return !lightmapped;
    case Lumaform::kPassVertexLM: return lightmapped && !useRGBM;
    case Lumaform::kPassVertexLMRGBM: return lightmapped && useRGBM;
    default: return false;
    }
}

// Gives null for a null shader, one without a Lumaform shader, or an index outside its subshaders,
// so callers can pass an unchecked index but must test the result.
const Lumaform::SubShader* GetSubShaderOrNull(const Shader* shader, int index)
{
    const Lumaform::IntShader* own = shader != nullptr ? shader->GetLumaformShader() : nullptr;
    if (own == nullptr || index < 0 || size_t(index) >= own->GetSubShaders().size())
        return nullptr;
    return own->GetSubShaders()[size_t(index)];
}

// Batched geometry is flushed first so that it is submitted before the renderables drawn here. The
// bound is exclusive, hence queue + 1: with m_DrawnBelow at 2000 and queue 2450, renderables of
// queues 2000 to 2450 are drawn and the mark becomes 2451.
bool RenderableDrawer::RiseToQueue(int queue, BatchRenderer& batch)
{
    m_LastQueue = queue;
    batch.Flush();
    DrawBelow(queue + 1);
    return true;
}

void RenderableDrawer::DrawRest()
{
    DrawBelow(m_Context.m_RenderQueueEnd);
}

// Draws the half-open queue range from m_DrawnBelow to end. The mark only moves up, so a repeated
// or lower end draws nothing and no queue is drawn twice by the same drawer.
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

// The arrays start out on the temporary allocator and are then exchanged for those the owning
// RenderLoop keeps between loops, created on first use. Without an owner the loop stays with its
// temporary arrays.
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
    // Cleared even when it was meant for another object container, so a stale collection can't
    // reach a later loop.
    m_Storage->handover = ForwardCollectHandover();
    // With a handover the exchanged arrays already hold the collected entries and must not be
    // emptied. Otherwise they still hold an earlier loop's contents, which are dropped below.
    if (m_Handover.objects != nullptr)
        return;
    m_ObjectsCold.resize_uninitialized(0);
    m_LightData.resize_uninitialized(0);
    m_RenderPasses.resize_uninitialized(0);
}

// A swap undoes itself: the constructor's call borrows the arrays and the destructor's call gives
// them back, grown or not. An array added to the storage needs its swap here, or it won't be kept
// between loops.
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

// The order of steps matters: Collect fills the pass entries, Sort rearranges them, and
// PerformRendering draws the result. m_MainShadowLight is read only after collection. The arrays
// return to the storage when loop goes out of scope.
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
    // Linear colour alone isn't enough: a target texture must also have sRGB read-write on, while
    // a camera without a target texture needs no further condition.
    const bool sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(loop.m_MainShadowLight, mainLightShadowTexture, context.m_ShadowCullData, flushEachObject,
                          sRGBWrite, clearCamera);
}
