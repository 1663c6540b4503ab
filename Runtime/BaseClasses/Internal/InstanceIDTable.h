#pragma once

#include <cstddef>
#include <cstdint>

// Robert Jenkins' 32-bit integer hash of an instance id; the table masks it with its bucket count
// minus one.
inline uint32_t HashInstanceID(int instanceID)
{
    uint32_t a = uint32_t(instanceID);
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Buckets of the instance-id table (0 before run-time initialisation); for tests and diagnostics.
size_t GetInstanceIDTableBucketCount();

// Room in the table for that many more objects, for registering a batch (under the object-creation
// lock).
void ReserveInstanceIDsNoLock(size_t count);
