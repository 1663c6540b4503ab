#pragma once
// Matching an avatar's skeleton against the transforms under an animator. Skeleton nodes carry the
// CRC-32 of their path below the transform that plays node 0 (names joined with "/", the root's own
// name left out, so the root's path hash is 0), and the avatar keeps per node the CRC-32 of its bare
// name. FindAvatarRoot picks the transform whose subtree matches the most nodes. Main thread only.
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinetra/CRC32.h"

class Transform;
namespace kinetra { namespace skeleton { struct Skeleton; } }

// parent extended by "/" (unless parent is the initial state) and name; not finalised.
kinetra::crc32 AppendPathToHash(const kinetra::crc32& parent, const char* name);

// The first child of transform, searching from child start onwards with wrap-around, whose path hash
// (parent extended by its name) is id; out receives that state. Null, out unchanged, when none.
Transform* FindChildWithID(Transform* transform, const kinetra::crc32& parent, uint32_t id, kinetra::crc32& out, int start);

// How many skeleton nodes below node parentIndex are found below transform, by path hashes.
int HiearchyMatches(Transform* transform, const kinetra::skeleton::Skeleton* skeleton, int parentIndex, const kinetra::crc32& parent);
// Per direct child of transform, the number of nodes whose name hash is the child's.
int HiearchyMatchesOpt(Transform* transform, const kinetra::skeleton::Skeleton* skeleton, const uint32_t* nameHashes);

// transform, then everything below it, depth first.
void BuildTransformList(Transform& transform, dynamic_array<Transform*>& list);

// The transform under root (root included, earliest in depth-first order on a tie) that matches
// the most nodes: by path hashes below it (fullMatch) or by the names of its children. Null when
// none matches any node.
Transform* FindAvatarRoot(const kinetra::skeleton::Skeleton* skeleton, const uint32_t* nameHashes, Transform& root, bool fullMatch);
