/*
 * Welds in one pass over the vertices, compacting the kept ones to the front of the same array.
 * Kept vertices hang in a chained hash table: a bucket holds the newest one and `next` leads to
 * older ones. The pass fills `remap`, which is applied to the indices only when something merged.
 * Both public forms share this pass; the one without influences hands it null.
 */
#include "Runtime/Misc/VertexWelding.h"

#include <cmath>
#include <cstring>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

static_assert(alignof(BoneInfluence) == 4, "BoneInfluenceArray names the influences' alignment");

namespace
{
// The float's bits with -0 read as +0: the two compare equal, so they must hash alike to weld (the
// final mask happens to drop a lone sign bit too; this does not rely on it).
uint32_t HashBits(float value)
{
    if (value == 0.0f)
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t HashPosition(const Vector3f& p)
{
    // The table uses only the low bits, yet floats such as 1 and 2 differ only in their high ones;
    // the shifts fold those down.
    uint32_t h = (HashBits(p.x) + 11u * HashBits(p.y) - 17u * HashBits(p.z)) & 0x7FFFFFFFu;
    return h ^ (h >> 12) ^ (h >> 22);
}

bool SameInfluence(const BoneInfluence& a, const BoneInfluence& b)
{
    // The weight is compared with a tolerance, the bone indices exactly and slot by slot: the same
    // bones in another order do not match.
    return std::fabs(a.weight[0] - b.weight[0]) < 0.000001f && a.boneIndex[0] == b.boneIndex[0] &&
           a.boneIndex[1] == b.boneIndex[1] && a.boneIndex[2] == b.boneIndex[2] && a.boneIndex[3] == b.boneIndex[3];
}

bool Weld(dynamic_array<Vector3f>& vertices, BoneInfluenceArray* influences, dynamic_array<uint16_t>& indices,
          dynamic_array<uint16_t>& remap)
{
    const size_t n = vertices.size();
    if (influences && influences->size() != n)
    {
        ErrorString(Format("WeldVertexArray: %zu influences for %zu vertices", influences->size(), n).c_str());
        return false;
    }
    // A power of two lets a mask pick the bucket: 5 vertices give 8 buckets and mask 7, none or
    // one give a single bucket and mask 0.
    size_t tableSize = 1;
    while (tableSize < n)
        tableSize <<= 1;
    const uint32_t mask = uint32_t(tableSize - 1);
    dynamic_array<int> buckets(kMemTempAlloc);
    buckets.resize_uninitialized(tableSize);
    for (int& head : buckets)
        head = -1;
    dynamic_array<int> next(kMemTempAlloc);
    next.resize_uninitialized(n);
    remap.resize_uninitialized(n);

    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f position = vertices[i];
        const uint32_t bucket = HashPosition(position) & mask;
        int match = -1;
        for (int l = buckets[bucket]; l != -1; l = next[size_t(l)])
        {
            // Positions must be exactly equal. A NaN equals nothing, so a vertex with one is
            // always kept.
            const Vector3f& other = vertices[size_t(l)];
            if (other.x == position.x && other.y == position.y && other.z == position.z &&
                (!influences || SameInfluence((*influences)[size_t(l)], (*influences)[i])))
            {
                match = l;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = uint16_t(match);
            continue;
        }
        remap[i] = uint16_t(kept);
        // `kept` never passes `i`, so this overwrites no vertex still to be read.
        vertices[kept] = position;
        if (influences)
            (*influences)[kept] = (*influences)[i];
        next[kept] = buckets[bucket];
        buckets[bucket] = int(kept);
        ++kept;
    }
    // Nothing merged means each vertex was written back onto itself. Otherwise positions A B A C
    // give remap 0 1 0 2 with three kept, and index 3 becomes 2.
    if (kept == n)
        return false;
    vertices.resize_uninitialized(kept);
    if (influences)
        influences->resize_uninitialized(kept);
    for (uint16_t& index : indices)
    {
        // An index past the vertices has no kept vertex: it is left as it was.
        if (index < n)
            index = remap[index];
    }
    return true;
}
} // namespace

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, BoneInfluenceArray& influences,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    return Weld(vertices, &influences, indices, remap);
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    return Weld(vertices, nullptr, indices, remap);
}
