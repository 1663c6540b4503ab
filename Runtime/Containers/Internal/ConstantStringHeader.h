#pragma once

// The allocation in front of an owned ConstantString's characters. The count is a full 32 bits:
// a 16-bit count wraps at 65,536 handles and would free a copy that handles still use.

#include <cstdint>

class ConstantString;

struct ConstantStringHeader
{
    volatile int refCount;
    uint32_t label;
};

// The header of an owned copy; null for an interned text.
const ConstantStringHeader* GetConstantStringHeader(const ConstantString& string);
