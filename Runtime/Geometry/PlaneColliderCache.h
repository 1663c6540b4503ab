#pragma once
// Remembers, per region of space and facing direction, the collision plane an earlier (more
// expensive) query found there, with two integers describing what was hit. Cells are four
// times taller than wide; each cell keeps up to six planes, one per dominant axis direction.

#include <cstdint>
#include <sparsehash/dense_hash_map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/Plane.h"

struct PlaneData
{
    Plane plane;
    int colliderInstanceID;
    int rigidBodyOrColliderInstanceID;
};

// Buckets come from the upper half of the key, so keys that differ only in the direction code
// (the low bits) start probing at the same bucket.
struct UInt64HashFunctor
{
    size_t operator()(uint64_t key) const { return size_t(key >> 32); }
};

class PlaneColliderCache_dense_hashmap
{
public:
    // Reserved by the table; a real key that hashes to one of them is moved next to it.
    static constexpr uint64_t kEmptyKey = 0xFFFFFFFFFFFFFFFFull;
    static constexpr uint64_t kDeletedKey = 0xFFFFFFFFFFFFFFFEull;

    PlaneColliderCache_dense_hashmap();

    // Copies out the entry for the cell of position and the direction of normal; false (outputs
    // untouched) when there is none.
    bool Find(const Vector3f& position, const Vector3f& normal, Plane& plane, int& first, int& second,
              float cellSize) const;
    // Stores or overwrites the entry for the cell of position and the direction of normal.
    bool Replace(const Vector3f& position, const Vector3f& normal, const Plane& plane, int first, int second,
                 float cellSize);

    size_t size() const { return m_Map.size(); }
    void Clear() { m_Map.clear(); }

    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& normal, float cellSize);
    // 0/1: +x/−x, 2/3: +y/−y, 4/5: +z/−z, by the largest absolute component (ties: x, then y).
    static int DirectionCode(const Vector3f& normal);

private:
    typedef google::dense_hash_map<uint64_t, PlaneData, UInt64HashFunctor, std::equal_to<uint64_t>,
                                   stl_allocator<std::pair<const uint64_t, PlaneData>, kMemSTLId> >
        Map;
    Map m_Map;
};
