#pragma once

#include <cstddef>

// Buckets of the instance-id table (0 before run-time initialisation); for tests and diagnostics.
size_t GetInstanceIDTableBucketCount();
