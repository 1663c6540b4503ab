/*
 * Scores transforms against a skeleton by comparing CRC-32 hashes instead of name strings.
 * FindAvatarRoot lists the hierarchy and tries its transforms in turn as node 0, either
 * recursively by path hash or by the bare names of direct children, and keeps the best score.
 */
#include "Runtime/Animation/AvatarRootMatching.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace
{
constexpr uint32_t kInitialCRC32State = 0xFFFFFFFFu;
} // namespace

kinetra::crc32 AppendPathToHash(const kinetra::crc32& parent, const char* name)
{
    kinetra::crc32 state = parent;
    // An unfed state means that the path is still empty, so no separator is added: "Hips" then
    // "Spine" feeds "Hips/Spine", without a leading slash.
    if (state.GetState() != kInitialCRC32State)
        state.Feed("/", 1);
    state.Feed(name);
    return state;
}

Transform* FindChildWithID(Transform* transform, const kinetra::crc32& parent, uint32_t id, kinetra::crc32& out, int start)
{
    const int count = transform->GetChildrenCount();
    for (int i = 0; i < count; ++i)
    {
        // With 3 children and start 2 the order is 2, 0, 1. Without children the loop body never
        // runs, so there is no division by zero.
        Transform& child = transform->GetChild((start + i) % count);
        const kinetra::crc32 state = AppendPathToHash(parent, child.GetName());
        if (state.Checksum() == id)
        {
            out = state;
            return &child;
        }
    }
    return nullptr;
}

int HiearchyMatches(Transform* transform, const kinetra::skeleton::Skeleton* skeleton, int parentIndex, const kinetra::crc32& parent)
{
    int found = 0;
    int result = 0;
    // Starting at parentIndex relies on children standing after their parent in the node array.
    for (uint32_t j = uint32_t(parentIndex); j < skeleton->m_Count; ++j)
    {
        if (skeleton->m_Node[j].m_ParentId != parentIndex)
            continue;
        kinetra::crc32 state;
        // Children kept in skeleton order match at the first comparison.
        if (Transform* child = FindChildWithID(transform, parent, skeleton->m_ID[j], state, found))
        {
            // The 1 counts the child itself. Nodes below one that was not found are never visited
            // and add nothing.
            result += HiearchyMatches(child, skeleton, int(j), state) + 1;
            ++found;
        }
    }
    return result;
}

int HiearchyMatchesOpt(Transform* transform, const kinetra::skeleton::Skeleton* skeleton, const uint32_t* nameHashes)
{
    int result = 0;
    const int count = transform->GetChildrenCount();
    for (int c = 0; c < count; ++c)
    {
        const uint32_t hash = kinetra::CRC32(transform->GetChild(c).GetName());
        // The loop goes on after a match: if two nodes share a name, one child of that name adds
        // 2.
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            if (nameHashes[i] == hash)
                ++result;
    }
    return result;
}

void BuildTransformList(Transform& transform, dynamic_array<Transform*>& list)
{
    list.push_back(&transform);
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
        BuildTransformList(transform.GetChild(i), list);
}

Transform* FindAvatarRoot(const kinetra::skeleton::Skeleton* skeleton, const uint32_t* nameHashes, Transform& root, bool fullMatch)
{
    dynamic_array<Transform*> list(kMemTempAlloc);
    list.reserve(size_t(skeleton->m_Count) * 2);
    BuildTransformList(root, list);

    Transform* best = nullptr;
    size_t bestScore = 0;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
    {
        const int score = fullMatch ? HiearchyMatches(list[i], skeleton, 0, kinetra::crc32()) : HiearchyMatchesOpt(list[i], skeleton, nameHashes);
        if (score > 0 && size_t(score) > bestScore)
        {
            best = list[i];
            bestScore = size_t(score);
        }
        // No later candidate can score more than the candidates left.
        if (bestScore >= n - 1 - i)
            break;
    }
    return best;
}
