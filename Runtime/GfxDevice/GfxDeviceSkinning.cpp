// CPU skinning on the job scheduler: one job group per BeginSkinning..EndSkinning, each job
// writing into the mapped stream 0 of its vertex buffer.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct SkinTask
{
    SkinMeshInfo info;
    VBO* vbo;
};

// Process-wide, main thread only: the open group and its tasks. The tasks never grow past what
// BeginSkinning reserved, so a running job's record never moves.
int s_SkinningGroup = -1;
dynamic_array<SkinTask> s_SkinTasks(kMemDynamicArray);
SkinMeshJobFunction* s_SkinMeshJob = nullptr;
} // namespace

void SkinMeshInfo::Allocate()
{
    const size_t size = size_t(boneCount) * sizeof(Matrix4x4f) + size_t(blendShapeCount) * sizeof(float);
    if (size == 0)
        return;
    allocation = QUARN_MALLOC_ALIGNED(kMemSkinning, size, 64);
    uint8_t* bytes = static_cast<uint8_t*>(allocation);
    if (boneCount > 0)
        boneMatrices = reinterpret_cast<Matrix4x4f*>(bytes);
    if (blendShapeCount > 0)
        blendShapeWeights = reinterpret_cast<float*>(bytes + size_t(boneCount) * sizeof(Matrix4x4f));
}

void SkinMeshInfo::Release()
{
    if (allocation != nullptr)
        QUARN_FREE(kMemSkinning, allocation);
    allocation = nullptr;
    boneMatrices = nullptr;
    blendShapeWeights = nullptr;
}

void SetSkinMeshJob(SkinMeshJobFunction* job)
{
    s_SkinMeshJob = job;
}

SkinMeshJobFunction* GetSkinMeshJob()
{
    return s_SkinMeshJob;
}

void GfxDevice::BeginSkinning(int maxCount)
{
    JobScheduler* scheduler = GetJobScheduler();
    s_SkinningGroup = scheduler != nullptr ? scheduler->BeginGroup(maxCount) : -1;
    s_SkinTasks.clear();
    s_SkinTasks.reserve(maxCount > 0 ? size_t(maxCount) : 0);
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& info, VBO* vbo)
{
    // Without a job there is nothing to skin with.
    if (s_SkinMeshJob == nullptr)
    {
        SkinMeshInfo copy = info;
        copy.Release();
        return false;
    }
    // Growing the task list would move records that running jobs read and write.
    if (s_SkinTasks.size() >= s_SkinTasks.capacity())
    {
        ErrorString(Format("SkinMesh: more meshes than the %d BeginSkinning reserved", int(s_SkinTasks.capacity())));
        SkinMeshInfo copy = info;
        copy.Release();
        return false;
    }
    void* destination = info.destinationVertices;
    if (vbo != nullptr)
    {
        VertexStreamData mapped;
        if (!vbo->MapVertexStream(mapped, 0))
        {
            SkinMeshInfo copy = info;
            copy.Release();
            return false;
        }
        destination = mapped.buffer;
    }
    SkinTask& task = s_SkinTasks.push_back();
    task.info = info;
    task.info.destinationVertices = destination;
    task.vbo = vbo;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr)
        scheduler->SubmitJob(s_SkinningGroup, s_SkinMeshJob, &task.info, nullptr);
    else
        s_SkinMeshJob(&task.info);
    return true;
}

void GfxDevice::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && s_SkinningGroup != -1)
        scheduler->WaitForGroup(s_SkinningGroup);
    s_SkinningGroup = -1;
    for (SkinTask& task : s_SkinTasks)
    {
        if (task.vbo != nullptr)
            task.vbo->UnmapVertexStream(0);
        task.info.Release();
    }
    s_SkinTasks.clear();
}
