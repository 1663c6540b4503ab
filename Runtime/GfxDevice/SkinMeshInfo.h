#pragma once
// One renderer's CPU skinning work for one frame, as the device copies it into a skinning task,
// and the job that skins it. The record owns `allocation` (bone matrices, then blend-shape
// weights) until Release.

class Matrix4x4f;
class GPUSkinningInfo;
struct BlendShapeData;

struct SkinMeshInfo
{
    int bonesPerVertex = 0; // 1, 2 or 4
    // 1 bone: one int32 index per vertex; 2: BoneInfluence2; 4: BoneInfluence.
    const void* influences = nullptr;
    int boneCount = 0;
    const void* sourceVertices = nullptr;
    void* destinationVertices = nullptr;
    int sourceStride = 0;
    int destinationStride = 0;
    int normalOffset = 0;
    int tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int vertexCount = 0;
    void* allocation = nullptr;
    Matrix4x4f* boneMatrices = nullptr;
    float* blendShapeWeights = nullptr;
    int blendShapeCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    bool useGPU = false;
    GPUSkinningInfo* gpuSkinningInfo = nullptr;

    // boneCount matrices then blendShapeCount weights in one 64-byte aligned block (skinning label).
    void Allocate();
    void Release();
};

// The job the device submits for each SkinMeshInfo (a JobFunc: takes the record, returns null).
// The meshes register theirs (DeformSkinnedMeshJob) when the skinned mesh renderer's class
// starts; with none registered the device refuses records.
typedef void* SkinMeshJobFunction(void* skinMeshInfo);
void SetSkinMeshJob(SkinMeshJobFunction* job);
SkinMeshJobFunction* GetSkinMeshJob();
