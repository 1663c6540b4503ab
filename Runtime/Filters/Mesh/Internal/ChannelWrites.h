#pragma once
// The per-frame loops of mesh editing: values copied into one channel of an interleaved stream,
// and the range of a run of 16-bit indices. Where the processor has AVX-512 they go sixteen
// vertices (or sixty-four indices) a step; the bytes written and the range found are the same.

#include <cstddef>
#include <cstdint>

namespace MeshChannelWrites
{
// Copies count packed values of elementSize bytes to out, stride bytes apart, when the wide path
// takes them: AVX-512 present, at least 16 values, elementSize a multiple of 4 up to 16, stride a
// multiple of 4 above elementSize up to 64, and the values outside the bytes written. Returns
// false, having written nothing, otherwise.
bool CopyStridedWide(void* out, size_t stride, const void* values, size_t elementSize, size_t count);

// Smallest and largest of count indices (count > 0).
void IndexRange(const uint16_t* indices, uint32_t count, uint32_t& lowest, uint32_t& highest);

// False keeps both on the SSE2 paths, so that tests can check both; true uses AVX-512 where the
// processor has it.
void UseAVX512(bool use);
} // namespace MeshChannelWrites
