#pragma once
// The arena an avatar constant is read into. It also keeps the first fault the read found that the
// records cannot show once read (node and id counts that differ, a fixed array stored longer than
// its capacity), for the avatar to refuse the constant.
#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"

namespace kinetra
{
namespace animation
{
class AvatarReadArena : public memory::ChainedAllocator
{
public:
    explicit AvatarReadArena(size_t blockSize) : ChainedAllocator(blockSize) {}

    ValidationError m_ReadFault;
};
} // namespace animation
} // namespace kinetra
