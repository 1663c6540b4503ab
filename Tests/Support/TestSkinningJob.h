#pragma once
// A CPU skinning job for tests of the device's skinning jobs, which cannot link the meshes' own job:
// blends 1, 2 or 4 bone matrices per vertex and writes positions (and, when asked, normals and
// tangents, not renormalised) at the record's strides and offsets. Counts its runs.
#include <atomic>

namespace QuarnTest
{
void* TestSkinningJob(void* skinMeshInfo);
extern std::atomic<int> g_TestSkinningJobRuns;
} // namespace QuarnTest
