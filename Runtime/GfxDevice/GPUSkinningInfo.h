#pragma once
// A device's GPU skinning object for one skinned mesh: the source vertices and influences it
// keeps on the GPU, the bone matrices of the frame, and the destination buffer it skins into.

#include <cstdint>

class Matrix4x4f;
class VBO;
struct BoneInfluence;

enum
{
    kGPUSkinChannelPosition = 1 << 0,
    kGPUSkinChannelNormal = 1 << 1,
    kGPUSkinChannelTangent = 1 << 5,
};

class GPUSkinningInfo
{
public:
    GPUSkinningInfo() = default;
    virtual ~GPUSkinningInfo() = default;
    GPUSkinningInfo(const GPUSkinningInfo&) = delete;
    GPUSkinningInfo& operator=(const GPUSkinningInfo&) = delete;

    virtual uint32_t GetVertexCount() const { return m_VertexCount; }
    virtual uint32_t GetChannelMap() const { return m_ChannelMap; }
    virtual int GetStride() const { return m_Stride; }
    virtual VBO* GetDestVBO() const { return m_DestVBO; }
    virtual uint32_t GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(uint32_t count) { m_VertexCount = count; }
    virtual void SetChannelMap(uint32_t map) { m_ChannelMap = map; }
    virtual void SetStride(int stride) { m_Stride = stride; }
    virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    virtual void SetBonesPerVertex(uint32_t bones) { m_BonesPerVertex = bones; }

    // influences points at the records for the bones per vertex: int32 indices for 1, 16-byte
    // two-bone records for 2, BoneInfluence for 4.
    virtual void UpdateSourceData(const void* vertices, const BoneInfluence* influences, bool dirty) = 0;
    virtual void UpdateSourceBones(int boneCount, const Matrix4x4f* matrices) = 0;
    virtual void SkinMesh(bool flush) = 0;

protected:
    uint32_t m_VertexCount = 0;
    uint32_t m_ChannelMap = 0; // kGPUSkinChannel* bits
    int m_Stride = 0;          // bytes of one source vertex's channel data
    VBO* m_DestVBO = nullptr;
    uint32_t m_BonesPerVertex = 0;
};
