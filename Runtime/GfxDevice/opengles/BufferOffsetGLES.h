#pragma once

#include <cstddef>
#include <cstdint>

// Where GL reads a vertex attribute or an index list: in client memory at base + offset, or, with
// a buffer bound (base null), at that byte offset into the buffer. Added on the integer: null plus
// an offset is no pointer C++ may form.
inline const uint8_t* AtOffsetGLES(const uint8_t* base, size_t offset)
{
    return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(base) + offset);
}
