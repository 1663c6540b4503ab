#pragma once
// GPU skinning on the OpenGL ES 3.0 device by transform feedback: a vertex shader blends bone
// matrices per vertex and captures position, normal and tangent into the destination buffer,
// with rasterization off. Bone matrices travel as plain uniforms, a uniform buffer or an RGBA32F
// texture, the first that holds the bone count. Shaders are shared by key; skins queue up and
// run together, grouped by program, in Flush.

#include "Runtime/GfxDevice/GPUSkinningInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DataBufferGLES30;

enum TFMethodKind
{
    kTFMethodUniforms = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

// How the bone matrices reach the shader: 12 floats a bone (three matrix rows).
class TFMethod
{
public:
    explicit TFMethod(int kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    virtual float* MapBoneBuffer(unsigned long floatCount) = 0;
    virtual void UnmapBoneBuffer() = 0;
    virtual void BindForRendering(unsigned location) = 0;
    virtual void DoneRendering() = 0;
    virtual bool IsBoneCountSupported(int count) const = 0;
    int GetKind() const { return m_Kind; }

private:
    int m_Kind;
};

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kTFMethodUniforms) {}
    float* MapBoneBuffer(unsigned long floatCount) override;
    void UnmapBoneBuffer() override {}
    void BindForRendering(unsigned location) override;
    void DoneRendering() override {}
    bool IsBoneCountSupported(int count) const override;
    const std::vector<float>& GetFloats() const { return m_Floats; }

private:
    std::vector<float> m_Floats;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kTFMethodUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* MapBoneBuffer(unsigned long floatCount) override;
    void UnmapBoneBuffer() override;
    void BindForRendering(unsigned location) override;
    void DoneRendering() override;
    bool IsBoneCountSupported(int count) const override;

private:
    DataBufferGLES30* m_Buffer = nullptr;
    size_t m_Size = 0;
    bool m_Mapped = false;
};

class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod();
    ~TextureTFMethod() override;
    float* MapBoneBuffer(unsigned long floatCount) override;
    void UnmapBoneBuffer() override;
    void BindForRendering(unsigned location) override;
    void DoneRendering() override;
    bool IsBoneCountSupported(int count) const override;
    int GetCurrentTexture() const { return m_Current; }

private:
    unsigned m_Textures[3] = {};
    int m_Current = 0;
    int m_BoneCount = 0;
    int m_AllocatedBoneCount[3] = {};
};

struct TFShader
{
    unsigned program = 0;
    unsigned vertexShader = 0;
    int bonesLocation = -1; // uniform location, or the block index for the uniform buffer
    int vertexLocation = -1;
    int normalLocation = -1;
    int tangentLocation = -1;
    int boneIndicesLocation = -1;
    int boneWeightsLocation = -1;
};

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    TransformFeedbackSkinningInfo() = default;
    ~TransformFeedbackSkinningInfo() override;

    void UpdateSourceData(const void* vertices, const BoneInfluence* influences, bool dirty) override;
    void UpdateSourceBones(int boneCount, const Matrix4x4f* matrices) override;
    // Queues this object; with flush, runs the whole queue now. An object whose shader failed to
    // build is not queued.
    void SkinMesh(bool flush) override;

    static void Flush();
    // The ES 3.0 device's destructor: releases every shared shader and the fragment shader.
    static void CleanupTransformFeedbackShaders();

    // Inspection.
    const TFMethod* GetMethod() const { return m_Method; }
    int GetBoneCount() const { return m_BoneCount; }
    const TFShader* GetShader() const { return m_Shader; }
    unsigned GetVertexArray() const { return m_VertexArray; }
    unsigned GetSourceBuffer() const { return m_SourceBuffer; }
    uint64_t GetShaderKey() const;
    static size_t GetShaderCount();
    static size_t GetPendingCount();

private:
    bool EnsureBuffer();
    int GetVertexSizeWords() const;
    void DoBoneMatrixUpload(int boneCount, const Matrix4x4f* matrices);
    void PrepareVAOAndShader();
    void Skin();

    unsigned m_SourceBuffer = 0;
    int m_SourceBufferCapacity = 0;
    TFMethod* m_Method = nullptr;
    int m_BoneCount = 0;
    unsigned m_VertexArray = 0;
    unsigned m_TransformFeedback = 0;
    TFShader* m_Shader = nullptr;
};

// The capturing vertex shader for a channel map (kGPUSkinChannel* bits), bones per vertex,
// transport and rounded bone count.
std::string BuildTransformFeedbackVertexShader(uint32_t channelMap, int bonesPerVertex, int methodKind, int boneCount);
