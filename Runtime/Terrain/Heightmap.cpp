/*
 * Stores a terrain's 16-bit height samples and serves heights, normals, patch meshes and a physics
 * height field from them. The samples lie in one array with z running fastest, at x * m_Height +
 * z. Over them sits a pyramid of patches of 17 x 17 samples, where each level doubles the sample
 * step; the error and height range tables share the order given by GetPatchIndex. SetData marks
 * every patch invalid, and RecomputeInvalidPatches must run before errors and bounds are
 * meaningful. The physics field is built on load or on first request and released when the heights
 * are replaced.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    // The samples are two bytes each and their count is odd, so the bytes need padding before the
    // next field: 33 x 33 samples take 2178 bytes, which is not a multiple of four.
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
    if constexpr (TransferFunction::kIsReading)
        ValidateOrClear();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Heightmap)

Heightmap::Heightmap(NamedObject* owner) : m_Owner(owner) {}

Heightmap::~Heightmap()
{
    CleanupNx();
}

// The physics field is released along with the heights it was built from. m_Scale is kept, so
// ValidateOrClear has to replace a non-finite scale itself.
void Heightmap::Clear()
{
    CleanupNx();
    m_Heights.clear();
    m_PrecomputedError.clear();
    m_MinMaxPatchHeights.clear();
    m_Width = m_Height = m_Levels = 0;
}

// Returns false when the data was rejected and emptied. The accessors index the arrays with little
// checking of their own and rely on the sizes proved here.
bool Heightmap::ValidateOrClear()
{
    // An asset without heights is a valid empty map.
    if (m_Heights.empty() && m_PrecomputedError.empty() && m_MinMaxPatchHeights.empty() && m_Width == 0 && m_Height == 0
        && m_Levels == 0)
        return true;

    // The order of the tests matters: the depth is bounded before it is used as a shift, here and
    // in GetPatchCount, and the sample counts are compared with it before they are multiplied. A
    // depth of 2 asks for 65 x 65 samples and 21 patches, hence 21 errors and 42 range values.
    const char* problem = nullptr;
    if (m_Levels < 0 || m_Levels > kMaxLevels)
        problem = "its patch pyramid depth is out of range";
    else if (m_Width != (16 << m_Levels) + 1 || m_Height != m_Width)
        problem = "its sample counts do not match the patch pyramid";
    else if (m_Heights.size() != size_t(m_Width) * size_t(m_Height))
        problem = "the number of height samples does not match its size";
    else if (m_PrecomputedError.size() != size_t(GetPatchCount()) || m_MinMaxPatchHeights.size() != 2 * size_t(GetPatchCount()))
        problem = "the patch error or height range tables do not match its patch pyramid";
    // Every height, bound and the collider's height field scale by it: NaN or infinity reaches
    // culling and the physics kit.
    else if (!std::isfinite(m_Scale.x) || !std::isfinite(m_Scale.y) || !std::isfinite(m_Scale.z))
        problem = "its scale is not finite";
    if (problem == nullptr)
        return true;

    // The report comes before Clear because it prints the counts that Clear resets.
    const char* name = m_Owner != nullptr ? m_Owner->GetName() : "";
    ErrorStringObject(Format("Terrain data '%s' has a corrupt height map (%s: %d x %d samples, %d levels, %zu heights); it is left empty.",
                             name, problem, m_Width, m_Height, m_Levels, m_Heights.size()),
                      m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
    Clear();
    if (!std::isfinite(m_Scale.x) || !std::isfinite(m_Scale.y) || !std::isfinite(m_Scale.z))
        m_Scale = Vector3f(1, 1, 1);
    return false;
}

float Heightmap::GetHeight(int x, int z) const
{
    // Checked before clamping: an empty map has an upper bound of -1, which is no valid range for
    // std::clamp.
    if (m_Heights.empty())
        return 0.0f;
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return HeightScale() * float(m_Heights[size_t(x) * size_t(m_Height) + size_t(z)]);
}

namespace
{
// A normalised coordinate in samples, clamped to the map first: queries come from anywhere in the
// world (a script's position, a stored tree), and only a value inside the map converts to int
// defined and keeps the neighbour indices from overflowing. NaN reads as the near edge.
float SampleCoordinate(float normalized, int samples)
{
    const float f = normalized * float(samples - 1);
    // The inner max covers an empty map: with 0 samples a coordinate of -2 gives f = 2, and the
    // bound of 0 brings it back to 0.
    return f > 0.0f ? std::min(f, float(std::max(samples - 1, 0))) : 0.0f;
}
} // namespace

// Each cell is two triangles split along the diagonal from its (0, 0) to its (1, 1) corner, and dx
// > dz picks the one holding the (1, 0) corner. With h00 = 0, h10 = 4, h11 = 6, dx = 0.75 and dz =
// 0.5 the height is 0 + 0.75 * 4 + 0.5 * 2 = 4.
float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float fx = SampleCoordinate(u, m_Width);
    const float fz = SampleCoordinate(v, m_Height);
    const int ix = int(fx);
    const int iz = int(fz);
    const float dx = fx - float(ix);
    const float dz = fz - float(iz);
    // Inside the map the cell's four samples need no clamping; the edges take the clamped reads.
    if (ix >= 0 && iz >= 0 && ix < m_Width - 1 && iz < m_Height - 1)
    {
        const float scale = HeightScale();
        // From here cell[1] is the next sample in z and cell[m_Height] the next in x.
        const int16_t* cell = m_Heights.data() + size_t(ix) * size_t(m_Height) + size_t(iz);
        const float h00 = scale * float(cell[0]);
        const float h11 = scale * float(cell[m_Height + 1]);
        if (dx > dz)
        {
            const float h10 = scale * float(cell[m_Height]);
            return h00 + dx * (h10 - h00) + dz * (h11 - h10);
        }
        const float h01 = scale * float(cell[1]);
        return h00 + dz * (h01 - h00) + dx * (h11 - h01);
    }
    // At u = 1 the index is the last sample and dx is 0, so the clamped read beyond it carries no
    // weight. An empty map also ends up here and reads 0 throughout.
    const float h00 = GetHeight(ix, iz);
    const float h11 = GetHeight(ix + 1, iz + 1);
    if (dx > dz)
    {
        const float h10 = GetHeight(ix + 1, iz);
        return h00 + dx * (h10 - h00) + dz * (h11 - h10);
    }
    const float h01 = GetHeight(ix, iz + 1);
    return h00 + dz * (h01 - h00) + dx * (h11 - h01);
}

namespace
{
// Takes the height lookup as a parameter, so the same filter works within one map or across
// neighbours. Dividing by the sample spacing turns height differences into slopes.
template<class Height>
Vector3f SobelNormal(const Height& h, int x, int z, const Vector3f& scale)
{
    float gx = (h(x + 1, z - 1) + 2.0f * h(x + 1, z) + h(x + 1, z + 1)) - (h(x - 1, z - 1) + 2.0f * h(x - 1, z) + h(x - 1, z + 1));
    float gz = (h(x - 1, z + 1) + 2.0f * h(x, z + 1) + h(x + 1, z + 1)) - (h(x - 1, z - 1) + 2.0f * h(x, z - 1) + h(x + 1, z - 1));
    gx /= scale.x;
    gz /= scale.z;
    // The weights 1, 2, 1 sum to 4 and the two sides lie 2 samples apart, so a gradient is 8 times
    // the slope and the upward part is 8, with 64 as its square. Heights rising 1 per unit in x
    // give gx = 8 and the normal (-0.707, 0.707, 0).
    const float inv = 1.0f / std::sqrt(gx * gx + 64.0f + gz * gz);
    return Vector3f(-gx * inv, 8.0f * inv, -gz * inv);
}

// The height map of a neighbouring terrain whose data still exists.
const Heightmap* NeighborMap(const TerrainRenderer* neighbor)
{
    if (neighbor == nullptr)
        return nullptr;
    TerrainData* data = neighbor->GetTerrainData();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}
} // namespace

// At the border the lookups outside the map repeat the edge samples.
// CalculateNormalSobelRespectingNeighbors reads the adjoining terrain instead, for shading that
// continues across the seam.
Vector3f Heightmap::CalculateNormalSobel(int x, int z) const
{
    return SobelNormal([this](int a, int b) { return GetHeight(a, b); }, x, z, m_Scale);
}

Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const
{
    return SobelNormal([this, renderer](int a, int b) { return GetHeightRespectingNeighbors(a, b, renderer); }, x, z, m_Scale);
}

float Heightmap::GetHeightRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const
{
    if (renderer == nullptr)
        return GetHeight(x, z);
    // Adjacent terrains share their border row of samples: a step across a border is one sample less.
    const Heightmap* map = this;
    // With 33 samples in each map, x = -1 becomes 31 on the left neighbour, whose sample 32 is the
    // shared border. In the same way x = 33 becomes 1 on the right neighbour.
    if (x < 0)
        if (const Heightmap* left = NeighborMap(renderer->GetLeftNeighbor()))
        {
            renderer = renderer->GetLeftNeighbor();
            map = left;
            x += left->m_Width - 1;
        }
    if (x >= map->m_Width)
        if (const Heightmap* right = NeighborMap(renderer->GetRightNeighbor()))
        {
            x -= map->m_Width - 1;
            renderer = renderer->GetRightNeighbor();
            map = right;
        }
    // The z step starts from the terrain reached in x, so a sample past a corner is found in two
    // steps through that terrain's own neighbours.
    if (z < 0)
        if (const Heightmap* bottom = NeighborMap(renderer->GetBottomNeighbor()))
        {
            renderer = renderer->GetBottomNeighbor();
            map = bottom;
            z += bottom->m_Height - 1;
        }
    if (z >= map->m_Height)
        if (const Heightmap* top = NeighborMap(renderer->GetTopNeighbor()))
        {
            z -= map->m_Height - 1;
            map = top;
        }
    // Where a neighbour is missing the coordinate is still outside the map, and GetHeight clamps
    // it to the edge.
    return map->GetHeight(x, z);
}

// Blends the normals of the cell's four corners, first along x and then along z. The blend of unit
// vectors is shorter than one unless they agree, so it is normalised again.
Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = SampleCoordinate(u, m_Width);
    const float fz = SampleCoordinate(v, m_Height);
    const int ix = int(fx);
    const int iz = int(fz);
    const float dx = fx - float(ix);
    const float dz = fz - float(iz);
    const Vector3f a = (1.0f - dx) * CalculateNormalSobel(ix, iz) + dx * CalculateNormalSobel(ix + 1, iz);
    const Vector3f b = (1.0f - dx) * CalculateNormalSobel(ix, iz + 1) + dx * CalculateNormalSobel(ix + 1, iz + 1);
    const Vector3f n = (1.0f - dz) * a + dz * b;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0.0f ? n / length : n;
}

// m_Scale.x and m_Scale.z are the spacing between samples, while m_Scale.y is the full height. The
// samples bound the intervals: 33 of them at spacing 2 span 64 units.
Vector3f Heightmap::GetSize() const
{
    return Vector3f(float(m_Width - 1) * m_Scale.x, m_Scale.y, float(m_Height - 1) * m_Scale.z);
}

// Patches are numbered level by level from the finest, and by rows of x within a level. With
// m_Levels = 2, level 0 takes indices 0 to 15, level 1 takes 16 to 19 and the single patch of
// level 2 is 20.
int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    int index = 0;
    for (int k = 0; k < level; ++k)
        index += 1 << (2 * (m_Levels - k));
    return index + x + y * (1 << (m_Levels - level));
}

int Heightmap::GetPatchCount() const
{
    // The sum of the powers of four from 1 to 4^m_Levels: a depth of 2 gives (64 - 1) / 3 = 21 =
    // 16 + 4 + 1.
    return ((1 << (2 * (m_Levels + 1))) - 1) / 3;
}

// Infinite while the patch is waiting for RecomputeInvalidPatches. The coordinates are not
// checked, so they must name an existing patch.
float Heightmap::GetMaximumHeightError(int x, int y, int level) const
{
    return m_PrecomputedError[size_t(GetPatchIndex(x, y, level))];
}

// The box is in the terrain's own space. A patch of level 1 spans 32 samples, so x = 2 runs from
// sample 64 to 96; the stored heights are fractions of m_Scale.y.
AABB Heightmap::GetBounds(int x, int y, int level) const
{
    const size_t p = size_t(GetPatchIndex(x, y, level));
    const float span = float(16 << level);
    const float x0 = float(x) * span * m_Scale.x, x1 = float(x + 1) * span * m_Scale.x;
    const float z0 = float(y) * span * m_Scale.z, z1 = float(y + 1) * span * m_Scale.z;
    const float y0 = m_MinMaxPatchHeights[2 * p] * m_Scale.y, y1 = m_MinMaxPatchHeights[2 * p + 1] * m_Scale.y;
    return AABB(Vector3f((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f),
                Vector3f((x1 - x0) * 0.5f, (y1 - y0) * 0.5f, (z1 - z0) * 0.5f));
}

// Reads every (1 << level)-th sample, with x as the row of the output. Patch 1 of level 1 takes
// samples 32, 34 and so on up to 64, and 64 is also the first row of patch 2, so neighbouring
// patches meet without a gap.
void Heightmap::GetPatchData(int x, int y, int level, float* out) const
{
    const float scale = HeightScale();
    for (int i = 0; i < kPatchSize; ++i)
    {
        const size_t sx = size_t((16 * x + i) << level);
        for (int j = 0; j < kPatchSize; ++j)
        {
            const size_t sz = size_t((16 * y + j) << level);
            out[i * kPatchSize + j] = scale * float(m_Heights[sx * size_t(m_Height) + sz]);
        }
    }
}

// The parameters count in units of 17 samples: s = i / 17 lands on row i, and the last row is at
// 16 / 17. Callers must not go beyond that, because only the second row and column are clamped; at
// row 16 that clamp keeps the zero-weight read inside the array.
float Heightmap::InterpolatePatchHeight(const float* data, float s, float t)
{
    const float fu = 17.0f * s, fv = 17.0f * t;
    const int iu = int(fu), iv = int(fv);
    const float du = fu - float(iu), dv = fv - float(iv);
    const int row1 = std::min(iu + 1, 16), col1 = std::min(iv + 1, 16);
    auto d = [data](int a, int b) { return data[a * kPatchSize + b]; };
    return (1.0f - dv) * ((1.0f - du) * d(iu, iv) + du * d(row1, iv)) + dv * ((1.0f - du) * d(iu, col1) + du * d(row1, col1));
}

// Compares every full-resolution sample under the patch with the surface the coarser patch would
// show there. Level 0 uses every sample and so has no error.
float Heightmap::ComputeMaximumHeightError(int x, int y, int level) const
{
    if (level == 0)
        return 0.0f;
    float data[kPatchVertices];
    GetPatchData(x, y, level, data);
    const int n = (16 << level) + 1;
    // On level 1 this is 1 / 34, so sample 3 gives 17 * 3 / 34 = 1.5, halfway between the patch's
    // rows 1 and 2.
    const float step = 1.0f / float(17 << level);
    const int baseX = (16 * x) << level, baseZ = (16 * y) << level;
    float error = 0.0f;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const float predicted = InterpolatePatchHeight(data, float(i) * step, float(j) * step);
            error = std::max(error, std::fabs(GetHeight(baseX + i, baseZ + j) - predicted));
        }
    return error;
}

// Takes the range from the same 17 x 17 samples that the patch mesh is made of.
void Heightmap::RecalculateMinMaxHeight(int x, int y, int level)
{
    float data[kPatchVertices];
    GetPatchData(x, y, level, data);
    float low = std::numeric_limits<float>::infinity(), high = -std::numeric_limits<float>::infinity();
    for (float h : data)
    {
        low = std::min(low, h);
        high = std::max(high, h);
    }
    const size_t p = size_t(GetPatchIndex(x, y, level));
    // Kept as a fraction of m_Scale.y, which GetBounds multiplies back in.
    m_MinMaxPatchHeights[2 * p] = low / m_Scale.y;
    m_MinMaxPatchHeights[2 * p + 1] = high / m_Scale.y;
}

// Rebuilds only the patches marked with an infinite error and lists their indices in ascending
// order. Finite entries are left as they are, so a caller that changes heights must set the error
// of each affected patch to infinity first.
void Heightmap::RecomputeInvalidPatches(std::vector<int>& recomputed)
{
    recomputed.clear();
    if (m_Heights.empty())
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = 1 << (m_Levels - level);
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < count; ++x)
            {
                const int p = GetPatchIndex(x, y, level);
                if (m_PrecomputedError[size_t(p)] != std::numeric_limits<float>::infinity())
                    continue;
                m_PrecomputedError[size_t(p)] = ComputeMaximumHeightError(x, y, level);
                RecalculateMinMaxHeight(x, y, level);
                recomputed.push_back(p);
            }
    }
}

// Each level halves the patches per side: with m_Levels = 3, level 1 has 4, so x and y run from 0
// to 3.
bool Heightmap::HasPatch(int x, int y, int level) const
{
    if (m_Heights.empty() || level < 0 || level > m_Levels)
        return false;
    const int count = 1 << (m_Levels - level);
    return x >= 0 && y >= 0 && x < count && y < count;
}

// Fills the buffer with the patch's 289 vertices in the row order of GetPatchData. A patch that
// does not exist leaves both the buffer and the submesh untouched.
void Heightmap::UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int y, int level, int, const TerrainRenderer* renderer) const
{
    if (!HasPatch(x, y, level))
        return;
    struct PatchVertex
    {
        Vector3f position;
        Vector3f normal;
        Vector2f uv;
    };
    static_assert(sizeof(PatchVertex) == 32, "one interleaved vertex of 32 bytes");
    // 9 KiB: small enough for the stack.
    PatchVertex vertices[kPatchVertices];
    const float heightScale = HeightScale();
    for (int i = 0; i < kPatchSize; ++i)
    {
        const int sx = (16 * x + i) << level;
        for (int j = 0; j < kPatchSize; ++j)
        {
            const int sz = (16 * y + j) << level;
            PatchVertex& vertex = vertices[i * kPatchSize + j];
            const float height = heightScale * float(m_Heights[size_t(sx) * size_t(m_Height) + size_t(sz)]);
            vertex.position = Vector3f(float(sx) * m_Scale.x, height, float(sz) * m_Scale.z);
            vertex.normal = CalculateNormalSobelRespectingNeighbors(sx, sz, renderer);
            // Runs from 0 to 1 over the whole terrain, not over the patch, so textures continue
            // across patch borders.
            vertex.uv = Vector2f(float(sx) / float(m_Width - 1), float(sz) / float(m_Height - 1));
        }
    }

    VertexBufferData data;
    auto declare = [&data](int channel, size_t offset) {
        data.channels[channel].stream = 0;
        data.channels[channel].offset = uint8_t(offset);
        data.channels[channel].format = kVertexChannelsDefault.channels[channel].format;
        data.channels[channel].dimension = kVertexChannelsDefault.channels[channel].dimension;
    };
    declare(kShaderChannelVertex, offsetof(PatchVertex, position));
    declare(kShaderChannelNormal, offsetof(PatchVertex, normal));
    // The lightmap coordinates are the splat coordinates: both channels read the same two floats.
    declare(kShaderChannelTexCoord0, offsetof(PatchVertex, uv));
    declare(kShaderChannelTexCoord1, offsetof(PatchVertex, uv));
    data.streams[0].channelMask =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    data.streams[0].stride = uint8_t(sizeof(PatchVertex));
    // This points at the stack array, so UpdateVertexData must be done with it when it returns.
    data.buffer = reinterpret_cast<uint8_t*>(vertices);
    data.bufferSize = sizeof(vertices);
    data.vertexCount = kPatchVertices;
    vbo.UpdateVertexData(data);
    subMesh.vertexCount = kPatchVertices;
    subMesh.localAABB = GetBounds(x, y, level);
}

// Every patch has the same vertex grid, so the strip depends on the edge mask alone and the
// position and level go unused.
void Heightmap::UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int, int, int, int edgeMask) const
{
    unsigned count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask, count);
    IndexBufferData data;
    data.indices = strip;
    data.count = int(count);
    data.hasTopologies = 1u << kPrimitiveTriangleStripDeprecated;
    vbo.UpdateIndexData(data);
    subMesh.indexCount = count;
    subMesh.topology = kPrimitiveTriangleStripDeprecated;
}

// Replaces the whole map. The old physics field is released first and not rebuilt here;
// GetNxHeightField makes a new one when asked. Data that fails validation leaves the map empty.
void Heightmap::SetData(int levels, const Vector3f& scale, const std::vector<int16_t>& heights)
{
    CleanupNx();
    m_Levels = levels;
    m_Width = m_Height = (16 << levels) + 1;
    m_Scale = scale;
    m_Heights = heights;
    // Infinity marks a patch as not yet computed, and RecomputeInvalidPatches looks for exactly
    // this value. The zero ranges below are placeholders until then.
    m_PrecomputedError.assign(size_t(GetPatchCount()), std::numeric_limits<float>::infinity());
    m_MinMaxPatchHeights.assign(2 * size_t(GetPatchCount()), 0.0f);
    ValidateOrClear();
}

int Heightmap::GetMaterialIndex() const
{
    // Resolved by the physics module: the terrain links no physics code.
    IPhysics* physics = GetIPhysics();
    return physics != nullptr ? physics->GetPhysicMaterialIndex(m_DefaultPhysicMaterial.GetInstanceID()) : 0;
}

// Allocates the sample array and leaves it to the caller to free, as CreateNx does. Needs a map
// with heights.
void Heightmap::BuildDesc(PhysicsKit::HeightFieldDesc& desc) const
{
    const size_t count = size_t(m_Width) * size_t(m_Height);
    auto* samples = static_cast<PhysicsKit::HeightFieldSample*>(
        QUARN_MALLOC_ALIGNED(kMemTerrain, count * sizeof(PhysicsKit::HeightFieldSample), 16));
    // Both triangles of a cell carry the material; bit 7 of the first byte is the tessellation flag.
    const uint8_t material = uint8_t(GetMaterialIndex() & 0x7F);
    for (size_t i = 0; i < count; ++i)
    {
        samples[i].height = m_Heights[i];
        samples[i].materialIndex0 = uint8_t(material | 0x80);
        samples[i].materialIndex1 = material;
    }
    // A row of the field is one x, matching the array where z runs fastest; swapping rows and
    // columns would transpose the collider.
    desc.nbRows = uint32_t(m_Width);
    desc.nbColumns = uint32_t(m_Height);
    desc.sampleStride = sizeof(PhysicsKit::HeightFieldSample);
    desc.samples = samples;
    desc.convexEdgeThreshold = 4.0f;
}

// Does nothing without a physics module or heights, so m_NxHeightField can still be null
// afterwards. An existing field is replaced through UpdateNx.
void Heightmap::CreateNx()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Heights.empty())
        return;
    if (m_NxHeightField != nullptr)
    {
        UpdateNx();
        return;
    }
    PhysicsKit::HeightFieldDesc desc;
    BuildDesc(desc);
    m_NxHeightField = physics->CreateNxHeightField(desc);
    // The samples are freed at once, so the created field must not go on using them.
    QUARN_FREE(kMemTerrain, const_cast<void*>(desc.samples));
}

void Heightmap::UpdateNx()
{
    // The kit's height field cannot be reloaded in place: a fresh field replaces it (colliders
    // rebuild their shapes on wake-up).
    if (m_NxHeightField == nullptr)
        return;
    // This has to come first: it nulls the pointer, and CreateNx would otherwise call back into
    // UpdateNx without end.
    CleanupNx();
    CreateNx();
}

void Heightmap::CleanupNx()
{
    if (m_NxHeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(*m_NxHeightField);
    m_NxHeightField = nullptr;
}

// Builds the field on first use. Callers must expect null when there is no physics module or the
// map is empty.
PhysicsKit::HeightField* Heightmap::GetNxHeightField()
{
    if (m_NxHeightField == nullptr)
        CreateNx();
    return m_NxHeightField;
}

namespace
{
// Shared by all height maps. Until it is set, AwakeFromLoad builds the field but leaves the
// colliders alone.
Heightmap::RecreateColliderHook s_RecreateCollider = nullptr;
}

void Heightmap::SetRecreateColliderHook(RecreateColliderHook hook)
{
    s_RecreateCollider = hook;
}

void Heightmap::AwakeFromLoad()
{
    // Comes before the colliders are recreated, because a field that already existed is released
    // and replaced here.
    CreateNx();
    if (s_RecreateCollider == nullptr)
        return;
    // Each rebuild moves its collider to the front of the list: walk a copy, by instance id in case
    // one rebuild takes another collider with it.
    std::vector<int> colliders;
    for (const ListNode<Object>* node = m_Colliders.begin(); node != m_Colliders.end(); node = node->GetNext())
        colliders.push_back(node->GetData()->GetInstanceID());
    for (int id : colliders)
        if (Object* collider = Object::IDToPointerNoThreadCheck(id))
            s_RecreateCollider(*collider);
}
