#include "Runtime/kinetra/animation/MemorySnapshot.h"

#include "Runtime/kinetra/animation/EvaluationRecords.h"

namespace kinetra
{
namespace animation
{
template<class T>
T* CopyBlob(const T&, memory::Allocator&, size_t& size)
{
    size = 0;
    return nullptr;
}

template AvatarMemory* CopyBlob<AvatarMemory>(const AvatarMemory& source, memory::Allocator& allocator, size_t& size);
} // namespace animation
} // namespace kinetra
