/*
 * Threads the registered lights into a doubly linked list through nodes the lights themselves own,
 * and decides per object which active lights shade it and in what role. The per-object choice
 * ranks candidates by importance at the object's centre, then walks that order handing out main,
 * additive, vertex and spherical-harmonics roles. The result is appended to a byte array as a
 * record with trailing pointers into the active light array, so that array must stay put while
 * records are in use. The setup functions later read such a record and write its lights, blends
 * and SH terms into the device's built-in shader parameters and keywords. A chooser kept across
 * objects also reuses its last light table, order and walk.
 */
#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
const float kSqrtPi = std::sqrt(3.14159265358979323846f);
// Indexed by the light's render mode. The offset of 1000 moves a mode's lights ahead of or behind
// the unbiased ones, however near those are, as long as real importances stay well below it. The
// fade tests in Choose use the same 1000 to recognise neighbours from different modes.
const float kRenderModeSortBias[3] = {0.0f, 1000.0f, -1000.0f};
// Objects with more candidate lights than this sort them in a temporary array.
enum { kStackSortLights = 64, kInsertionSortLights = 16 };

LightManager gLightManager;
// Negative means the keyword has not been created yet; CleanupClass returns it to that state.
int gVertexLightKeyword = -1;

// Gives -1 when the lookup reports no index, which callers test before writing. Callers keep the
// result in function statics, so the search by name happens once per call site and not once per
// object.
int VectorIndex(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    return index;
}

int MatrixIndex(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    IsMatrixBuiltinParam(name, &index);
    return index;
}

// Creates the keyword on first use, so setup code also works when it runs before InitializeClass
// or after CleanupClass.
int VertexLightKeyword()
{
    if (gVertexLightKeyword < 0)
        gVertexLightKeyword = keywords::Create("VERTEXLIGHT_ON");
    return gVertexLightKeyword;
}

float RenderModeBias(int mode)
{
    // The unsigned cast turns a negative mode into a huge number, so one comparison rejects both
    // ends and an unknown mode sorts without bias.
    return unsigned(mode) < 3u ? kRenderModeSortBias[mode] : 0.0f;
}

ColorRGBAf LightColorForShaders(const Light& light)
{
    ColorRGBAf color = light.GetColor();
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        // Alpha is put back after the conversion, so that only red, green and blue change with the
        // colour space.
        const float alpha = color.a;
        color = GammaToLinearSpace(color);
        color.a = alpha;
    }
    return color;
}

// (0, 0, -1) through the light's rotation: the inverse of world-to-light's rotation is its transpose.
Vector3f TowardsDirectionalLight(const Light& light)
{
    const Matrix4x4f& m = light.GetWorldToLocalMatrix();
    return Vector3f(-m.Get(2, 0), -m.Get(2, 1), -m.Get(2, 2));
}

// How far a light stands above its next neighbour, as a share of the gap between its two
// neighbours. For importances 5, 4, 1 the middle light gives 3 / 4.001, about 0.75; one level with
// the light below it gives 0 and so vanishes without a jump when the two swap. The position needs
// a neighbour on both sides, which the callers check.
float FadeBlend(const CulledLight* sorted, int position)
{
    const float span = sorted[position - 1].importance - sorted[position + 1].importance;
    // The small addend keeps the division defined when all three importances are equal.
    const float blend = (sorted[position].importance - sorted[position + 1].importance) / (span + 0.001f);
    return std::clamp(blend, 0.0f, 1.0f);
}

// The sort buffer: on the stack for the usual few lights, from the temporary allocator beyond.
class CulledLightBuffer
{
public:
    explicit CulledLightBuffer(int count)
    {
        // The stack array serves up to 64 lights, a count of zero included. The entries hold
        // nothing useful until the caller writes them.
        m_Data = m_Stack;
        if (count > kStackSortLights)
            m_Data = m_Heap = static_cast<CulledLight*>(QUARN_MALLOC(kMemTempAlloc, sizeof(CulledLight) * size_t(count)));
    }
    ~CulledLightBuffer()
    {
        if (m_Heap != nullptr)
            QUARN_FREE(kMemTempAlloc, m_Heap);
    }
    // A copy would free the heap block twice, or point into the stack array of another buffer.
    CulledLightBuffer(const CulledLightBuffer&) = delete;
    CulledLightBuffer& operator=(const CulledLightBuffer&) = delete;
    CulledLight* data() { return m_Data; }

private:
    CulledLight m_Stack[kStackSortLights];
    CulledLight* m_Heap = nullptr;
    CulledLight* m_Data;
};

// The importance the sort orders by: a NaN (a light of NaN intensity or position) ranks below every
// number, so the order stays strict and weak; with a NaN among them std::sort may run past the ends.
float SortImportance(const CulledLight& light)
{
    return light.importance == light.importance ? light.importance : -std::numeric_limits<float>::infinity();
}

// Most important first. Objects see a handful of lights: insertion sort beats the general sort there.
void SortByImportance(CulledLight* lights, int count)
{
    if (count > kInsertionSortLights)
    {
        std::sort(lights, lights + count,
                  [](const CulledLight& a, const CulledLight& b) { return SortImportance(a) > SortImportance(b); });
        return;
    }
    for (int i = 1; i < count; ++i)
    {
        const CulledLight moving = lights[i];
        int j = i;
        // The strict comparison leaves lights of equal importance in list order, so this branch is
        // a stable sort. The general sort above makes no such promise for ties.
        for (; j > 0 && SortImportance(lights[j - 1]) < SortImportance(moving); --j)
            lights[j] = lights[j - 1];
        lights[j] = moving;
    }
}

[[gnu::noinline]] void InterpolateLightProbe(const LightProbes& probes, Renderer& renderer, const AABB& worldBounds,
                                             float coefficients[kLightProbeCoefficientCount])
{
    // Only the coefficients leave this function. The cell, weights and t are outputs the call
    // demands and are dropped, so no search state carries over from one object to the next.
    int cell = -1;
    Vector4f weights;
    float t = 0.0f;
    probes.GetInterpolatedLightProbe(renderer.GetLightProbeInterpolationPosition(worldBounds), &renderer, coefficients,
                                     cell, weights, t);
}
} // namespace

LightManager& GetLightManager()
{
    return gLightManager;
}

void LightManager::InitializeClass()
{
    gVertexLightKeyword = keywords::Create("VERTEXLIGHT_ON");
}

// Unlinks the lights without destroying them. It writes into their nodes, so it has to run while
// they still exist; a later RemoveLight on one of them finds it unlinked and returns.
void LightManager::CleanupClass()
{
    Light* light = gLightManager.m_First;
    while (light != nullptr)
    {
        LightListNode& node = light->GetListNode();
        // Read before the node is reset, since the reset clears the link to the rest of the list.
        Light* next = node.next;
        node = LightListNode();
        light = next;
    }
    gLightManager.m_First = gLightManager.m_Last = nullptr;
    gVertexLightKeyword = -1;
}

// Appends at the tail. Adding a light that is already linked moves it: with A, B, C in the list,
// adding A again gives B, C, A and no duplicate.
void LightManager::AddLight(Light& light)
{
    LightListNode& node = light.GetListNode();
    if (node.linked)
        RemoveLight(light);
    node.prev = m_Last;
    node.next = nullptr;
    node.linked = true;
    if (m_Last != nullptr)
        m_Last->GetListNode().next = &light;
    else
        m_First = &light;
    m_Last = &light;
}

// Joins the neighbours around the light, with the list's own ends standing in for a missing
// neighbour. Removing an unlinked light does nothing, so callers need not track its state.
void LightManager::RemoveLight(Light& light)
{
    LightListNode& node = light.GetListNode();
    if (!node.linked)
        return;
    if (node.prev != nullptr)
        node.prev->GetListNode().next = node.next;
    else
        m_First = node.next;
    if (node.next != nullptr)
        node.next->GetListNode().prev = node.prev;
    else
        m_Last = node.prev;
    // Comes last because the steps above still read the node's links. It also clears the linked
    // flag that AddLight and this method test.
    node = LightListNode();
}

// Counts by walking the list, so the cost grows with the number of lights.
int LightManager::GetLightCount() const
{
    int count = 0;
    for (Light* light = m_First; light != nullptr; light = light->GetListNode().next)
        ++count;
    return count;
}

std::vector<Light*> LightManager::GetLights(int type, int layer) const
{
    std::vector<Light*> result;
    // A layer outside 0 to 31 yields an empty mask, which matches no light and gives an empty
    // result; shifting by such an amount would be undefined.
    const unsigned bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    for (Light* light = m_First; light != nullptr; light = light->GetListNode().next)
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            result.push_back(light);
    return result;
}

namespace
{
// Each light's importance for an object at `center`, in list order, with its list position in
// lightIndex; with `stopAtOffscreen` only the lights before the first off-screen one. Returns how
// many were written.
int ComputeImportances(CulledLight* out, const uint32_t* lightIndices, int lightCount, const ActiveLight* records,
                       const Vector3f& center, bool stopAtOffscreen)
{
    // A local copy cannot alias the floats written through out, so it need not be read again on
    // each pass.
    const Vector3f objectCenter = center;
    for (int i = 0; i < lightCount; ++i)
    {
        const ActiveLight& active = records[lightIndices[i]];
        // The index equals the number of lights already written, so it doubles as the count to
        // return.
        if (stopAtOffscreen && active.isOffscreen)
            return i;
        float importance = active.baseImportance;
        // Directional lights keep their base value wherever the object is. Others fall with
        // squared distance: base 2, factor 0.25 and squared distance 4 give 2 / (1 + 1) = 1, and a
        // render mode bias of 1000 then makes it 1001.
        if (active.lightType != kLightDirectional)
            importance *= 1.0f / (1.0f + active.quadFac * SqrMagnitude(objectCenter - active.worldPosition));
        importance += RenderModeBias(active.lightRenderMode);
        out[i].lightIndex = uint32_t(i);
        out[i].importance = importance;
    }
    return lightCount;
}

// At most four: one jump rather than a library call or a test per slot.
void CopyVertexLights(const ActiveLight** out, const ActiveLight* const* in, int count)
{
    static_assert(kMaxForwardVertexLights == 4, "one case per slot");
    // Falls through from the highest slot down to slot 0, so a count of 3 copies slots 2, 1 and 0.
    // A count of zero copies nothing.
    switch (count)
    {
    case 4: out[3] = in[3]; [[fallthrough]];
    case 3: out[2] = in[2]; [[fallthrough]];
    case 2: out[1] = in[1]; [[fallthrough]];
    case 1: out[0] = in[0]; break;
    default: break;
    }
}

// Turns list positions into indices of the active light array: with lightIndices 7, 2, 9, position
// 2 becomes 9. It must run once per sort, as a second run would take the finished indices for
// positions.
void PositionsToLightIndices(CulledLight* lights, int count, const uint32_t* lightIndices)
{
    for (int i = 0; i < count; ++i)
        lights[i].lightIndex = lightIndices[lights[i].lightIndex];
}
} // namespace

// Ranks the whole list, off-screen lights included, because it passes false for the early stop.
// The output needs room for lightCount entries and ends up holding active light indices, most
// important first.
void LightManager::SortLights(CulledLight* out, const uint32_t* lightIndices, int lightCount,
                              const ActiveLights& activeLights, const Vector3f& center)
{
    const int count = ComputeImportances(out, lightIndices, lightCount, activeLights.lights.data(), center, false);
    SortByImportance(out, count);
    PositionsToLightIndices(out, count, lightIndices);
}

// Uses a chooser for a single object, so nothing is carried to the next call. A loop over many
// objects gains from keeping one chooser, whose table, order and walk can then be reused.
void LightManager::FindForwardLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices, int lightCount,
                                              const ActiveLights* activeLights, const VisibleNode& node,
                                              bool lightmappedObject, bool dualLightmapsMode, bool vertexLightsOnly,
                                              int pixelLightCount, bool disableAddLights, const ColorRGBAf& ambient)
{
    ForwardLightChooser chooser(activeLights, dualLightmapsMode, pixelLightCount, ambient);
    chooser.Choose(dest, lightIndices, lightCount, node, lightmappedObject, vertexLightsOnly, disableAddLights);
}

ForwardLightChooser::ForwardLightChooser(const ActiveLights* activeLights, bool dualLightmapsMode, int pixelLightCount,
                                         const ColorRGBAf& ambient)
    : m_Records(activeLights != nullptr ? activeLights->lights.data() : nullptr), m_MainCandidate(nullptr),
      m_Probes(nullptr), m_PixelLightCount(pixelLightCount), m_MainForEveryLayer(false), m_ProbesDropMain(false)
{
    // Fetched once here and used for every object, so the chooser must not outlive these probes or
    // the active light array it points into.
    m_Probes = GetSceneLightProbes();
    if (activeLights != nullptr && activeLights->hasMainLight)
    {
        const ActiveLight& first = activeLights->lights[0];
        // A main light with a cookie is not offered as the candidate; it goes through the walk in
        // Choose like the other lights.
        if (!first.hasCookie)
            m_MainCandidate = &first;
        // With all 32 mask bits set no layer can fail the test, so Choose skips asking the
        // renderer for its layer.
        m_MainForEveryLayer = uint32_t(first.cullingMask) == ~0u;
        // Settled here because it depends on the light and the lightmap mode alone; Choose adds
        // the per-object half, whether the renderer uses light probes.
        m_ProbesDropMain = !dualLightmapsMode && first.lightmappingForRender == 1;
    }
    // Cancels the 1 / (2√π) that SetSHConstants applies to the constant term. An ambient of 0.2 is
    // stored as about 0.709 and reaches the shader as 0.2 again.
    const float scale = 2.0f * kSqrtPi;
    m_AmbientSH[0] = ambient.r * scale;
    m_AmbientSH[1] = ambient.g * scale;
    m_AmbientSH[2] = ambient.b * scale;
}

// The table is reused only for the same indices in the same order. The vertex-only flag is
// compared as well because it decides whether the considered count stops at the first off-screen
// light.
bool ForwardLightChooser::TableHolds(const uint32_t* lightIndices, int lightCount, bool vertexLightsOnly) const
{
    if (m_Table.count != lightCount || m_Table.vertexLightsOnly != vertexLightsOnly)
        return false;
    // An empty list matches on its count alone, which keeps a possibly null pointer away from
    // memcmp.
    return lightCount == 0 || std::memcmp(m_Table.indices, lightIndices, size_t(lightCount) * sizeof(uint32_t)) == 0;
}

void ForwardLightChooser::FillTable(const uint32_t* lightIndices, int lightCount, bool vertexLightsOnly)
{
    LightTable& t = m_Table;
    t.count = lightCount;
    t.vertexLightsOnly = vertexLightsOnly;
    // Forward objects consider the lights up to the first off-screen one.
    t.considered = lightCount;
    for (int i = 0; i < lightCount; ++i)
    {
        const ActiveLight& active = m_Records[lightIndices[i]];
        t.indices[i] = lightIndices[i];
        // A considered count still equal to lightCount means no off-screen light has been met yet,
        // so the first one wins: with five lights and off-screen ones at positions 2 and 4, the
        // count becomes 2.
        if (!vertexLightsOnly && active.isOffscreen && t.considered == lightCount)
            t.considered = i;
    }
    // Slots past the considered lights are zeroed, so that the four-wide loop reads defined
    // numbers there. Their importances come out as 0 and are not looked at.
    for (int i = 0; i < kTableLights; ++i)
    {
        const ActiveLight* active = i < t.considered ? &m_Records[lightIndices[i]] : nullptr;
        t.x[i] = active != nullptr ? active->worldPosition.x : 0.0f;
        t.y[i] = active != nullptr ? active->worldPosition.y : 0.0f;
        t.z[i] = active != nullptr ? active->worldPosition.z : 0.0f;
        t.quadFac[i] = active != nullptr ? active->quadFac : 0.0f;
        t.baseImportance[i] = active != nullptr ? active->baseImportance : 0.0f;
        t.renderModeBias[i] = active != nullptr ? RenderModeBias(active->lightRenderMode) : 0.0f;
        // All bits set or none, so the vector code can use the value directly as a select mask.
        t.directional[i] = active != nullptr && active->lightType == kLightDirectional ? ~0u : 0u;
    }
    // Starts from list order. Choose rewrites only the first considered entries and only permutes
    // them, so they stay a permutation of the considered positions.
    for (int i = 0; i < kTableLights; ++i)
        m_Order[i] = uint8_t(i);
    // The remembered walk belongs to the previous list's lights and order.
    m_Walk.valid = false;
}

// The scalar importance's operations in its order, four lights at once.
inline void ForwardLightChooser::TableImportances(const Vector3f& center, float* importances) const
{
    const LightTable& t = m_Table;
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(center.x), cy = _mm_set1_ps(center.y), cz = _mm_set1_ps(center.z);
    const __m128 one = _mm_set1_ps(1.0f);
    // Works in whole groups of four: with 5 considered lights it writes 8 results, so the output
    // array needs room for the count rounded up to a multiple of four.
    for (int i = 0; i < t.considered; i += 4)
    {
        // The aligned loads require the table's arrays to start on 16-byte boundaries. The output
        // carries no such demand, as it is stored unaligned.
        const __m128 dx = _mm_sub_ps(cx, _mm_load_ps(t.x + i));
        const __m128 dy = _mm_sub_ps(cy, _mm_load_ps(t.y + i));
        const __m128 dz = _mm_sub_ps(cz, _mm_load_ps(t.z + i));
        const __m128 sqrDistance =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        const __m128 attenuation = _mm_div_ps(one, _mm_add_ps(one, _mm_mul_ps(_mm_load_ps(t.quadFac + i), sqrDistance)));
        const __m128 base = _mm_load_ps(t.baseImportance + i);
        const __m128 directional = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(t.directional + i)));
        // Where the mask is set the base importance passes unchanged, elsewhere the attenuated one
        // does; this replaces the scalar code's branch on the light type.
        const __m128 importance =
            _mm_or_ps(_mm_and_ps(directional, base), _mm_andnot_ps(directional, _mm_mul_ps(base, attenuation)));
        _mm_storeu_ps(importances + i, _mm_add_ps(importance, _mm_load_ps(t.renderModeBias + i)));
    }
#else
    for (int i = 0; i < t.considered; ++i)
    {
        float importance = t.baseImportance[i];
        if (t.directional[i] == 0)
            importance *= 1.0f / (1.0f + t.quadFac[i] * SqrMagnitude(center - Vector3f(t.x[i], t.y[i], t.z[i])));
        importances[i] = importance + t.renderModeBias[i];
    }
#endif
}

// Appends one forward record for the object to dest: the block, then pointers to the additive
// lights, then pointers to the vertex lights. It first ranks the lights, then either replays the
// remembered walk or walks the order afresh, and last adds the fades and light probes. The array
// may move while it grows, so callers should keep offsets into it and not addresses.
void ForwardLightChooser::Choose(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices, int lightCount,
                                 const VisibleNode& node, bool lightmappedObject, bool vertexLightsOnly,
                                 bool disableAddLights)
{
    const ActiveLight* records = m_Records;
    // Without active lights the list is ignored, so no index is looked up in a null array; the
    // record then carries ambient and probe light at most.
    if (records == nullptr)
        lightCount = 0;
    const Vector3f center = node.worldAABB.GetCenter();
    const bool useTable = lightCount <= kTableLights;
    // Forward objects consider the lights up to the first off-screen one. Only a sort buffer beyond
    // the stack's needs that count up front; otherwise the table or the importances stop there.
    int considered = lightCount;
    if (!vertexLightsOnly && lightCount > kStackSortLights)
    {
        considered = 0;
        while (considered < lightCount && !records[lightIndices[considered]].isOffscreen)
            ++considered;
    }
    // Whether the previous walk holds for these lights in this order.
    bool walkHolds = false;
    CulledLight tableSorted[kTableLights];
    CulledLightBuffer buffer(useTable ? 0 : considered);
    CulledLight* sorted = useTable ? tableSorted : buffer.data();
    // Table lights' importances in list order. A kept order leaves the light indices in `sorted`
    // to be written where read.
    float importances[kTableLights];
    bool indicesFilled = true;
    // Captures by reference, so it uses the considered count as the table sets it further down. It
    // is valid only while the order in m_Order matches the importances already in sorted.
    auto fillIndices = [&]() {
        for (int k = 0; k < considered; ++k)
            sorted[k].lightIndex = m_Table.indices[m_Order[k]];
    };
    if (useTable)
    {
        if (!TableHolds(lightIndices, lightCount, vertexLightsOnly))
            FillTable(lightIndices, lightCount, vertexLightsOnly);
        considered = m_Table.considered;
        TableImportances(center, importances);
        // The previous object's order holds when the importances fall strictly along it: that is
        // the stable sort's order (no ties, no NaN).
        bool holds = true;
        if (considered > 0)
        {
            float previous = importances[m_Order[0]];
            sorted[0].importance = previous;
            for (int k = 1; k < considered; ++k)
            {
                const float importance = importances[m_Order[k]];
                // Written as a negated greater-than so that a NaN fails it too. Importances 3, 2,
                // 2 stop at the tie, and the order is then worked out again below.
                if (!(previous > importance))
                {
                    holds = false;
                    break;
                }
                sorted[k].importance = importance;
                previous = importance;
            }
        }
        // Also true for an empty list, and for one light whatever its importance. The importances
        // are in place by now, but the light indices are not.
        if (holds)
        {
            indicesFilled = false;
            walkHolds = m_Walk.valid;
        }
        else
        {
            // Insert in the previous order: neighbours differ by a swap or two. A strictly falling
            // result is what the stable sort gives; a tie or a NaN sorts again from list order, as
            // that sort does.
            for (int k = 0; k < considered; ++k)
            {
                const uint32_t position = m_Order[k];
                const float importance = importances[position];
                int j = k;
                // With a previous order of positions 2, 0, 1 and importances now 4, 5, 1 along it,
                // position 0 moves ahead of 2 in a single step and the result is 0, 2, 1.
                for (; j > 0 && sorted[j - 1].importance < importance; --j)
                    sorted[j] = sorted[j - 1];
                sorted[j].lightIndex = position;
                sorted[j].importance = importance;
            }
            bool strict = true;
            for (int k = 1; k < considered; ++k)
                strict &= sorted[k - 1].importance > sorted[k].importance;
            // Strictly falling after the check failed, a light has moved.
            bool same = false;
            if (!strict)
            {
                // Starts over from list order, because the insertion above leaves tied lights in
                // the previous object's order, and the choice would then depend on which object
                // came before.
                for (int i = 0; i < considered; ++i)
                {
                    sorted[i].lightIndex = uint32_t(i);
                    sorted[i].importance = importances[i];
                }
                SortByImportance(sorted, considered);
                // A tie or a NaN fails the quick check even when nothing has moved, so the orders
                // are compared here and the remembered walk can survive.
                same = true;
                for (int k = 0; k < considered; ++k)
                    same &= m_Order[k] == sorted[k].lightIndex;
            }
            for (int k = 0; k < considered; ++k)
            {
                // The position has to be saved before the next statement replaces it with the
                // light index.
                m_Order[k] = uint8_t(sorted[k].lightIndex);
                sorted[k].lightIndex = m_Table.indices[m_Order[k]];
            }
            if (!same)
                m_Walk.valid = false;
            walkHolds = m_Walk.valid;
        }
    }
    else if (considered > 0)
    {
        // For forward objects the returned count may be smaller than the one passed in, as the
        // function stops at the first off-screen light.
        considered = ComputeImportances(sorted, lightIndices, considered, records, center, !vertexLightsOnly);
        SortByImportance(sorted, considered);
        PositionsToLightIndices(sorted, considered, lightIndices);
    }
    Walk& walk = m_Walk;

    // Room for every considered light; the record shrinks to what it holds at the end. The array
    // grows geometrically: records of objects with many lights must not copy it each time.
    const size_t offset = dest.size();
    const size_t room = offset + sizeof(ForwardLightsBlock) + size_t(considered) * sizeof(const ActiveLight*);
    if (room > dest.capacity())
        dest.reserve(std::max(room, dest.capacity() * 2));
    dest.resize_uninitialized(room);
    // Built where it goes when aligned there, as records in a render pass are; a record behind an
    // odd offset is built here and copied. Its fields other than the coefficients are stored last.
    ForwardLightsBlock local;
    // Taken after the resize, which can move the array.
    uint8_t* const place = dest.data() + offset;
    const bool inPlace = reinterpret_cast<uintptr_t>(place) % alignof(ForwardLightsBlock) == 0;
    ForwardLightsBlock& block = inPlace ? *reinterpret_cast<ForwardLightsBlock*>(place) : local;
    // Copied from zeros: a memset of this size becomes a slow string store.
    static const float kZeroSH[9][3] = {};
    std::memcpy(block.sh, kZeroSH, sizeof(block.sh));
    const ActiveLight** lights = reinterpret_cast<const ActiveLight**>(dest.data() + offset + sizeof(ForwardLightsBlock));
    const ActiveLight* mainLight = nullptr;
    int addCount = 0;
    int vertexCount = 0;
    float addBlend = 1.0f;
    float vertexBlend = 1.0f;

    if (vertexLightsOnly)
    {
        if (!indicesFilled)
            fillIndices();
        // Bounded by the device, by the engine's own limit and by the lights there are. This path
        // adds neither ambient nor probes, so the SH terms stay zero and there is no main light.
        vertexCount = std::min(std::min(gGraphicsCaps.maxVertexLights, int(kMaxSupportedVertexLights)), considered);
        for (int i = 0; i < vertexCount; ++i)
            lights[i] = &records[sorted[i].lightIndex];
    }
    else
    {
        // Decided per object, since the same scene can hold renderers with and without light
        // probes.
        const bool useProbes = m_Probes != nullptr && RendererUsesLightProbes(node.renderer);
        if (m_MainCandidate != nullptr &&
            (m_MainForEveryLayer || (uint32_t(m_MainCandidate->cullingMask) & (1u << node.renderer->GetLayer())) != 0) &&
            !(useProbes && m_ProbesDropMain))
            mainLight = m_MainCandidate;
        // Ambient light has no direction, so it goes into the constant term alone.
        block.sh[0][0] = m_AmbientSH[0];
        block.sh[0][1] = m_AmbientSH[1];
        block.sh[0][2] = m_AmbientSH[2];

        // Vertex lights wait here until the additive ones are known; the spare slot in front takes
        // the light a fade puts before them.
        const ActiveLight* vertexSlots[kMaxForwardVertexLights + 1];
        const ActiveLight** vertexLights = vertexSlots + 1;
        int fadePosition = -1;
        // Beyond the light order, the walk depends on these two object flags and on the main light
        // it starts with, so they are compared too.
        if (walkHolds && walk.lightmappedObject == lightmappedObject && walk.disableAddLights == disableAddLights &&
            walk.mainBefore == mainLight)
        {
            // The same lights in the same order: the walk below would choose exactly this again.
            mainLight = walk.mainAfter;
            addCount = walk.addCount;
            for (int k = 0; k < addCount; ++k)
                lights[k] = walk.addLights[k];
            vertexCount = walk.vertexCount;
            CopyVertexLights(vertexLights, walk.vertexLights, vertexCount);
            fadePosition = walk.fadePosition;
            // The fade below reads the fading light.
            if (!indicesFilled && fadePosition >= 0)
                sorted[fadePosition].lightIndex = m_Table.indices[m_Order[fadePosition]];
            // Only the choice of lights can be reused. What they add depends on the object's
            // centre and size, so it is computed anew for this object.
            for (int k = 0; k < walk.shCount; ++k)
                LightManager::AddLightToSH(node, *walk.shLights[k]->light, block, 1.0f);
        }
        else
        {
            const bool remember = useTable;
            if (!indicesFilled)
                fillIndices();
            walk.mainBefore = mainLight;
            int shCount = 0;
            for (int i = 0; i < considered; ++i)
            {
                const ActiveLight& active = records[sorted[i].lightIndex];
                const bool flag = lightmappedObject && active.lightmappingForRender == 0;
                if (sorted[i].lightIndex == 0 && mainLight != nullptr && !flag)
                    continue;
                const int mode = active.lightRenderMode;
                // While no main light is set, the most important directional light that qualifies
                // takes the role. It leaves the walk here and so uses up no pixel light slot.
                if (mainLight == nullptr && active.lightType == kLightDirectional &&
                    mode != kLightRenderModeForceVertex && !active.hasCookie && !flag)
                {
                    mainLight = &active;
                    continue;
                }
                // Forced pixel lights ignore the limit but still count towards it. With a limit of
                // 2 and one forced light already placed, one automatic light fits and the next
                // goes on to the vertex or SH lights.
                const bool additive = !disableAddLights && (mode == kLightRenderModeForcePixel ||
                                                            (mode == kLightRenderModeAuto && addCount < m_PixelLightCount));
                if (additive)
                {
                    lights[addCount++] = &active;
                    // Marks the automatic light that takes the last pixel slot, the one that would
                    // pop as objects or lights move. A forced light there keeps its slot
                    // regardless and needs no fade.
                    if (addCount == m_PixelLightCount && mode != kLightRenderModeForcePixel)
                        fadePosition = i;
                    continue;
                }
                // A lightmapped object takes main and additive lights only; what remains is
                // dropped and not added as vertex or SH light.
                if (lightmappedObject)
                    continue;
                // The four vertex slots go to the most important remaining spot and point lights.
                // Directional lights and the overflow are folded into the SH terms at full weight.
                if (active.lightType != kLightDirectional && vertexCount < kMaxForwardVertexLights)
                    vertexLights[vertexCount++] = &active;
                else
                {
                    if (remember)
                        walk.shLights[shCount++] = &active;
                    LightManager::AddLightToSH(node, *active.light, block, 1.0f);
                }
            }
            // Pointers are stored, not copies, so the active light array must stay in place for as
            // long as the walk is reused.
            if (remember)
            {
                walk.valid = true;
                walk.lightmappedObject = lightmappedObject;
                walk.disableAddLights = disableAddLights;
                walk.mainAfter = mainLight;
                walk.addCount = addCount;
                for (int k = 0; k < addCount; ++k)
                    walk.addLights[k] = lights[k];
                walk.vertexCount = vertexCount;
                CopyVertexLights(walk.vertexLights, vertexLights, vertexCount);
                walk.shCount = shCount;
                walk.fadePosition = fadePosition;
            }
        }

        const int vertexCountBeforeFade = vertexCount;
        bool fadeHitCap = false;
        // A fade needs neighbours on both sides. A gap of 1000 or more means the neighbours come
        // from different render modes: between 1002 and 0.2 the blend would measure the bias and
        // not the lights.
        if (fadePosition >= 1 && fadePosition < considered - 1 &&
            sorted[fadePosition - 1].importance - sorted[fadePosition + 1].importance < 1000.0f)
        {
            addBlend = FadeBlend(sorted, fadePosition);
            if (!lightmappedObject)
            {
                const ActiveLight& faded = records[sorted[fadePosition].lightIndex];
                // Vertex slots hold no directional lights, so the share lost as a pixel light goes
                // into the SH terms instead. At a blend of 0.75 that is the remaining 0.25.
                if (faded.lightType == kLightDirectional)
                    LightManager::AddLightToSH(node, *faded.light, block, 1.0f - addBlend);
                else
                {
                    // Into the spare slot; of five, the last falls off.
                    vertexSlots[0] = &faded;
                    vertexLights = vertexSlots;
                    fadeHitCap = vertexCount == kMaxForwardVertexLights;
                    vertexCount = std::min(vertexCount + 1, int(kMaxForwardVertexLights));
                }
            }
        }
        if (vertexCount >= 1)
        {
            // Counts along the sorted order and leaves out the faded light, which is already among
            // the additive ones. Two additive and three vertex lights give 4. If the fade pushed
            // the last of four vertex lights out, 2 + 4 - 1 - 1 also gives 4, the last one kept.
            const int q = addCount + vertexCountBeforeFade - 1 - (fadeHitCap ? 1 : 0);
            if (q >= 1 && q < considered - 1 && sorted[q - 1].importance - sorted[q + 1].importance < 1000.0f)
                vertexBlend = FadeBlend(sorted, q);
        }
        CopyVertexLights(lights + addCount, vertexLights, vertexCount);
        if (useProbes)
        {
            // Into a local: handing out the record's address would keep it out of registers.
            float coefficients[kLightProbeCoefficientCount];
            InterpolateLightProbe(*m_Probes, static_cast<Renderer&>(*node.renderer), node.worldAABB, coefficients);
            // The coefficients are packed three channels per term, so coefficient 7 lands in term
            // 2, green. They add to the ambient and lights already gathered.
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
                block.sh[i / 3][i % 3] += coefficients[i];
        }
    }
    block.mainLight = mainLight;
    block.addLightCount = addCount;
    block.vertexLightCount = vertexCount;
    block.lastAddLightBlend = addBlend;
    block.lastVertexLightBlend = vertexBlend;
    // Only the block needs copying; the light pointers were written straight behind its place in
    // the array.
    if (!inPlace)
        std::memcpy(place, &local, sizeof(local));
    dest.resize_uninitialized(offset + block.GetRecordSize());
}

// Appends a vertex-light record to dest and returns where it starts. That can lie beyond the old
// end, because the start is rounded up to the block's alignment: from size 20 with alignment 8 it
// is 24.
size_t LightManager::FindVertexLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices,
                                               int lightCount, const ActiveLights* activeLights, const VisibleNode& node)
{
    if (activeLights == nullptr)
        lightCount = 0;
    CulledLightBuffer buffer(lightCount);
    CulledLight* sorted = buffer.data();
    // Ranks the full list before the cut to the device limit, so the lights that are dropped are
    // the least important ones.
    if (lightCount > 0)
        SortLights(sorted, lightIndices, lightCount, *activeLights, node.worldAABB.GetCenter());
    const int count = std::min(std::min(gGraphicsCaps.maxVertexLights, int(kMaxSupportedVertexLights)), lightCount);

    const size_t align = alignof(VertexLightsBlock);
    const size_t offset = (dest.size() + align - 1) / align * align;
    VertexLightsBlock block;
    block.lightCount = std::max(count, 0);
    const size_t end = offset + block.GetRecordSize();
    // Geometric growth: one record per object must not copy the whole array each time.
    if (end > dest.capacity())
        dest.reserve(std::max(end, dest.capacity() * 2));
    dest.resize_uninitialized(end);
    // The count is set in a local block first because the record's size is computed from it,
    // before the array has room for the record.
    std::memcpy(dest.data() + offset, &block, sizeof(block));
    const ActiveLight** lights = reinterpret_cast<const ActiveLight**>(dest.data() + offset + sizeof(block));
    for (int i = 0; i < block.lightCount; ++i)
        lights[i] = &activeLights->lights[sorted[i].lightIndex];
    // An offset stays valid when later records make the array grow and move; a pointer would not.
    return offset;
}

// Adds one light to the object's nine SH terms per colour channel, treating it as a single
// direction seen from the object's centre. The terms accumulate, so the block must be initialised
// before the first call. The weight lets a fading pixel light hand over just its remaining share.
void LightManager::AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight)
{
    const Vector3f center = node.worldAABB.GetCenter();
    Vector3f n;
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        n = TowardsDirectionalLight(light);
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - center;
        const float distance = Magnitude(toLight);
        // A light practically at the object's centre has no usable direction; a zero vector avoids
        // dividing by almost nothing.
        n = distance > Vector3f::epsilon ? toLight / distance : Vector3f(0.0f, 0.0f, 0.0f);
        // Dividing by the inverse scale turns the local extent into a world-space size.
        const Vector3f size = node.localAABB.GetExtent() / node.invScale;
        const float sizeSqr = SqrMagnitude(size);
        const float rangeSqr = light.GetRange() * light.GetRange();
        // A light smaller than the object cannot light all of it, so its strength is spread out:
        // size 4 and range 2 give 4 / 16, a quarter.
        if (sizeSqr > rangeSqr)
            intensity *= rangeSqr / sizeSqr;
        // The distance is not taken below the object's own size. An object of size 3 with a light
        // 1 away from its centre is attenuated at squared distance 9, which keeps a light inside
        // the object from flooding it.
        intensity *= light.AttenuateApprox(std::max(distance * distance, sizeSqr));
    }
    const ColorRGBAf color = LightColorForShaders(light);
    const float k = intensity * 2.0f * weight * 2.9567930f;
    const float r = color.r * k, g = color.g * k, b = color.b * k;
    const float x = n.x, y = n.y, z = n.z;
    // The signs and the term order pair with SetSHConstants, which negates terms 1, 3, 5 and 7
    // again. The two must change together, or light would arrive from the wrong side.
    const float basis[9] = {
        0.2820948f,
        -0.4886025f * y,
        0.4886025f * z,
        -0.4886025f * x,
        1.0925484f * x * y,
        -1.0925484f * y * z,
        0.9461747f * (z * z - 1.0f / 3.0f),
        -1.0925484f * x * z,
        0.5462742f * (x * x - y * y),
    };
    for (int i = 0; i < 9; ++i)
    {
        block.sh[i][0] += r * basis[i];
        block.sh[i][1] += g * basis[i];
        block.sh[i][2] += b * basis[i];
    }
}

// Writes a forward record's SH terms, vertex lights and main light into the device's built-in
// parameters. Each part is also set when it is absent, because parameters and keywords keep what
// the previous object left there.
void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& lights)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    SetSHConstants(lights.sh, params);

    const int vertexCount = lights.vertexLightCount;
    if (vertexCount > 0)
    {
        static const int posX = VectorIndex("quarn_4LightPosX0");
        static const int posY = VectorIndex("quarn_4LightPosY0");
        static const int posZ = VectorIndex("quarn_4LightPosZ0");
        static const int atten = VectorIndex("quarn_4LightAtten0");
        static const int color0 = VectorIndex("quarn_LightColor0");
        // Unused slots stay black, so they contribute nothing; their attenuation of 1 is merely a
        // defined value.
        float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, a[4] = {1, 1, 1, 1};
        ColorRGBAf colors[4] = {ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0)};
        // The record stores the additive lights first, so the vertex lights begin behind them.
        const ActiveLight* const* vertexLights = lights.GetLights() + lights.addLightCount;
        for (int i = 0; i < vertexCount && i < kMaxForwardVertexLights; ++i)
        {
            const Light& light = *vertexLights[i]->light;
            float factor = light.GetIntensity() * 2.0f;
            if (i == 0 && lights.lastAddLightBlend != 1.0f)
                factor *= 1.0f - lights.lastAddLightBlend;
            else if (i == vertexCount - 1)
                factor *= lights.lastVertexLightBlend;
            const ColorRGBAf c = LightColorForShaders(light);
            colors[i] = ColorRGBAf(c.r * factor, c.g * factor, c.b * factor, c.a * factor);
            const Vector3f& p = light.GetWorldPosition();
            x[i] = p.x;
            y[i] = p.y;
            z[i] = p.z;
            a[i] = Light::CalcQuadFac(light.GetRange());
        }
        if (posX >= 0)
        {
            params.SetVectorParam(posX, Vector4f(x[0], x[1], x[2], x[3]));
            params.SetVectorParam(posY, Vector4f(y[0], y[1], y[2], y[3]));
            params.SetVectorParam(posZ, Vector4f(z[0], z[1], z[2], z[3]));
            params.SetVectorParam(atten, Vector4f(a[0], a[1], a[2], a[3]));
        }
        if (color0 >= 0)
            for (int i = 0; i < 4; ++i)
                params.SetVectorParam(color0 + i, Vector4f(colors[i].r, colors[i].g, colors[i].b, colors[i].a));
        g_ShaderKeywords.Enable(VertexLightKeyword());
    }
    else
        g_ShaderKeywords.Disable(VertexLightKeyword());

    if (lights.mainLight != nullptr)
    {
        const Light& light = *lights.mainLight->light;
        static const int lightPos = VectorIndex("_WorldSpaceLightPos0");
        static const int lightMatrix = MatrixIndex("_LightMatrix0");
        const Matrix4x4f& m = light.GetWorldToLocalMatrix();
        const Vector3f d = TowardsDirectionalLight(light);
        // A w of 0 marks the vector as a direction towards the light, not a position.
        if (lightPos >= 0)
            params.SetVectorParam(lightPos, Vector4f(d.x, d.y, d.z, 0.0f));
        if (lightMatrix >= 0)
        {
            Matrix4x4f matrix;
            // Starts from identity, so the matrix is defined before GetMatrix is handed it.
            matrix.SetIdentity();
            light.GetMatrix(m, matrix);
            params.SetMatrixParam(lightMatrix, matrix);
        }
        light.SetLightKeyword();
        light.SetPropsToLumaform(1.0f);
    }
    else
    {
        static const int lightColor0 = VectorIndex("_LightColor0");
        // Black, so that the colour of the previous object's main light does not shine on this
        // one.
        if (lightColor0 >= 0)
            params.SetVectorParam(lightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

// Sets up one additive light; blend is its share, such as the last additive light's blend from the
// record. It writes the same position and matrix parameters as the main light, so the base setup
// has to run again before another base pass is drawn.
void LightManager::SetupForwardAddLight(const Light& light, float blend)
{
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    static const int lightPos = VectorIndex("_WorldSpaceLightPos0");
    static const int lightMatrix = MatrixIndex("_LightMatrix0");
    const Matrix4x4f& m = light.GetWorldToLocalMatrix();
    if (lightPos >= 0)
    {
        const Vector3f d = TowardsDirectionalLight(light);
        if (light.GetType() == kLightDirectional)
            params.SetVectorParam(lightPos, Vector4f(d.x, d.y, d.z, 0.0f));
        else
        {
            const Vector3f& p = light.GetWorldPosition();
            // A w of 1 marks a position, so the direction can be worked out per point from it.
            params.SetVectorParam(lightPos, Vector4f(p.x, p.y, p.z, 1.0f));
        }
    }
    if (lightMatrix >= 0)
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        light.GetMatrix(m, matrix);
        params.SetMatrixParam(lightMatrix, matrix);
    }
    light.SetLightKeyword();
    light.SetPropsToLumaform(blend);
}

void LightManager::SetupVertexLights(int count, const ActiveLight* const* lights)
{
    GfxDevice& device = GetGfxDevice();
    // Extra lights are cut from the end, so the list should come with the most important first, as
    // FindVertexLightsForObject leaves it.
    const int n = std::min(count, gGraphicsCaps.maxVertexLights);
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->visibilityFade);
    // Runs even when no light was set, so that slots used by an earlier object do not keep
    // shining.
    device.DisableLights(n);
}

// Repacks nine SH terms per channel into seven vectors with consecutive indices: three with the
// linear and constant parts, three with quadratic parts and one shared. The basis factors are
// multiplied in here, which leaves the shader with plain products of the normal's components.
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params)
{
    static const int first = VectorIndex("quarn_SHAr");
    if (first < 0)
        return;
    const float c0 = 1.0f / (2.0f * kSqrtPi);
    const float c1 = std::sqrt(3.0f) / (3.0f * kSqrtPi);
    const float c2 = std::sqrt(5.0f) / (16.0f * kSqrtPi);
    const float c3 = std::sqrt(15.0f) / (8.0f * kSqrtPi);
    for (int ch = 0; ch < 3; ++ch)
    {
        // The w part also takes the constant half of term 6. That term stands for z² - 1/3, so its
        // factor splits into 3·c2 on z² in the next group and -c2 here.
        params.SetVectorParam(first + ch, Vector4f(-c1 * sh[3][ch], -c1 * sh[1][ch], c1 * sh[2][ch],
                                                   c0 * sh[0][ch] - c2 * sh[6][ch]));
        params.SetVectorParam(first + 3 + ch, Vector4f(c3 * sh[4][ch], -c3 * sh[5][ch], 3.0f * c2 * sh[6][ch],
                                                       -c3 * sh[7][ch]));
    }
    // The x² - y² term needs one number per channel, so the three channels share a vector and w is
    // filled with 1.
    params.SetVectorParam(first + 6, Vector4f(0.5f * c3 * sh[8][0], 0.5f * c3 * sh[8][1], 0.5f * c3 * sh[8][2], 1.0f));
}
