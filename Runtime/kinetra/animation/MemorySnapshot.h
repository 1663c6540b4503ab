#pragma once
// Deep copies of an animator's evaluation state: the avatar memory with its controller memory and
// everything that hangs off it, laid out by the blob writer as one block in which every offset
// pointer points inside the block. The block has the records' own layout, so it can be used as live
// memory, copied again, or overwritten in place by a later copy.
#include <cstddef>

namespace kinetra
{
namespace memory { class Allocator; }

namespace animation
{
struct AvatarMemory;

// One 16-byte aligned block from allocator holding the copy, or null when the allocator refuses;
// size receives the block's byte size either way (an in-place allocator that is too small learns the
// size it needs).
template<class T>
T* CopyBlob(const T& source, memory::Allocator& allocator, size_t& size);

extern template AvatarMemory* CopyBlob<AvatarMemory>(const AvatarMemory& source, memory::Allocator& allocator, size_t& size);
} // namespace animation
} // namespace kinetra
