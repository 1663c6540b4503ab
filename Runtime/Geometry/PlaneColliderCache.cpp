/*
 * Stores and looks up plane query results in a hash map keyed by a quantised position and a
 * dominant normal axis. Find and Replace both go through ComputeKey, so they meet at the same
 * entry only when called with the same cellSize. The map holds the hash itself as key and does not
 * store the cell.
 */
#include "Runtime/Geometry/PlaneColliderCache.h"

#include <cmath>
#include "Runtime/Utilities/MurmurHash.h"

namespace
{
const uint64_t kCellHashSeed = 0xDEADBEEF186726FEull;

// Saturating, as the hardware the cell layout comes from converts: NaN gives 0.
int32_t FloorToCell(float v)
{
    const float f = std::floor(v);
    if (!(f == f))
        return 0;
    // INT32_MAX has no exact float, so the limit is 2^31, the first value the cast could not hold.
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f < -2147483648.0f)
        return INT32_MIN;
    return int32_t(f);
}
} // namespace

PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap()
{
    // dense_hash_map needs its empty key before the first insertion, and its deleted key before
    // any erase.
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

int PlaneColliderCache_dense_hashmap::DirectionCode(const Vector3f& n)
{
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax >= ay && ax >= az)
        return n.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return n.y > 0.0f ? 2 : 3;
    return n.z > 0.0f ? 4 : 5;
}

uint64_t PlaneColliderCache_dense_hashmap::ComputeKey(const Vector3f& position, const Vector3f& normal, float cellSize)
{
    // With cellSize 2, position (5, 9, -1) falls in cell (2, 1, -1); y is divided by 8.
    const int32_t cell[3] = {FloorToCell(position.x / cellSize), FloorToCell(position.y / (4.0f * cellSize)),
                             FloorToCell(position.z / cellSize)};
    uint64_t key = MurmurHash64A(cell, sizeof(cell), kCellHashSeed) ^ uint64_t(DirectionCode(normal));
    // The table cannot hold its reserved keys; the neighbour value is as good a hash as any.
    if (key == kEmptyKey || key == kDeletedKey)
        key -= 2;
    return key;
}

bool PlaneColliderCache_dense_hashmap::Find(const Vector3f& position, const Vector3f& normal, Plane& plane, int& first,
                                            int& second, float cellSize) const
{
    Map::const_iterator it = m_Map.find(ComputeKey(position, normal, cellSize));
    if (it == m_Map.end())
        return false;
    plane = it->second.plane;
    first = it->second.colliderInstanceID;
    second = it->second.rigidBodyOrColliderInstanceID;
    return true;
}

bool PlaneColliderCache_dense_hashmap::Replace(const Vector3f& position, const Vector3f& normal, const Plane& plane,
                                               int first, int second, float cellSize)
{
    const PlaneData data = {plane, first, second};
    // insert leaves an existing entry alone but returns its position, so overwriting needs no
    // second lookup.
    std::pair<Map::iterator, bool> result = m_Map.insert(Map::value_type(ComputeKey(position, normal, cellSize), data));
    if (!result.second)
        result.first->second = data;
    return true;
}
