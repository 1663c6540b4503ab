// Transform-feedback skinning on a real 3.0 context: the skinned vertices read back from the
// destination buffer against a CPU reference, for each bone transport, and the sharing of shaders,
// the rebuilds on bone-count changes, the queue and a shader that does not compile.
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/TransformFeedbackSkinning.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
using QuarnTest::GLCallRecorder;

// Skins six fixed vertices on the GPU and compares the captured output with the same blend
// computed in C++. MakeSkin configures an object and uploads its source, UpdateSkinBonePoses then
// chooses the bone transport and prepares shader and vertex array, and SkinOnGPU captures at once
// or queues until Flush. The transport depends on the capabilities in gGraphicsCaps, so a test has
// to change them before it updates the poses. ExpectSkinned rebuilds the influences from the bone
// count recorded for the object, reads the destination buffer back and compares float by float.
// Shader count and pending queue are static, shared by the objects of a test.
const uint32_t kAllChannels = kGPUSkinChannelPosition | kGPUSkinChannelNormal | kGPUSkinChannelTangent;
const int kVertexCount = 6;
const int kStride = 40; // position, normal, tangent

// The layout has to match kStride and the offsets 0, 12 and 24 given to the destination buffer: 12
// + 12 + 16 = 40 bytes. The array is uploaded as raw memory and the result is copied straight back
// into this type.
struct SkinVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

// The mesh's influence records: four or two weights, then as many bone indices.
struct Influence4
{
    float weight[4];
    int32_t boneIndex[4];
};
// A record here is 16 bytes against 32 for the four-influence form, so the record type must agree
// with the bones per vertex set on the object.
struct Influence2
{
    float weight[2];
    int32_t boneIndex[2];
};

// Normals and tangents have unit length, and the tangents' w is 1 or -1 so that a lost sign shows.
// The last vertex sits at the origin, where rotation and scale have no effect and just the blended
// translation is tested.
const SkinVertex kVertices[kVertexCount] = {
    {{0.1f, 0.2f, 0.3f}, {0, 0, 1}, {1, 0, 0, 1}},
    {{-0.5f, 0.25f, 0.0f}, {0, 1, 0}, {0, 0, 1, -1}},
    {{0.7f, -0.3f, 0.2f}, {0.6f, 0.8f, 0}, {0.8f, -0.6f, 0, 1}},
    {{1.0f, 1.0f, -1.0f}, {0, 0.6f, 0.8f}, {1, 0, 0, -1}},
    {{-0.2f, -0.9f, 0.4f}, {1, 0, 0}, {0, 1, 0, 1}},
    {{0.0f, 0.0f, 0.0f}, {0, -1, 0}, {0, 0, -1, 1}},
};

// Rotation about a tilted axis, a non-uniform scale and a translation, different per bone.
Matrix4x4f BoneMatrix(int bone, float phase)
{
    const float a = 0.3f * float(bone) + phase, c = std::cos(a), s = std::sin(a);
    // The scale differs per axis, so skinned normals and tangents generally lose their unit
    // length. A shader that forgot to normalize them would not match the reference.
    const float scale[3] = {1.0f + 0.1f * float(bone), 0.8f, 1.2f - 0.05f * float(bone)};
    const float rotation[3][3] = {{c, -s, 0}, {s * 0.8f, c * 0.8f, 0.6f}, {-s * 0.6f, -c * 0.6f, 0.8f}};
    Matrix4x4f m;
    // The bottom row is 0, 0, 0, 1 and the last column is the translation. For bone 2 at phase 0
    // that is 0.5 - 0.5 * row, giving (0.5, 0, -0.5). The phase changes both angle and
    // translation, so two frames cannot be mistaken for each other.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.Get(row, column) = row == 3 ? (column == 3 ? 1.0f : 0.0f)
                               : column == 3 ? 0.25f * float(bone) - 0.5f * float(row) + phase
                                             : rotation[row][column] * scale[column];
    return m;
}

std::vector<Matrix4x4f> Bones(int count, float phase = 0.0f)
{
    std::vector<Matrix4x4f> bones;
    for (int b = 0; b < count; ++b)
        bones.push_back(BoneMatrix(b, phase));
    return bones;
}

// Four influences per vertex; the first `bones` of each are used. Includes zero weights.
Influence4 Influence(int vertex, int boneCount)
{
    // Each row sums to 1 over four weights, but an object with two influences uses the first two
    // as they are, without rescaling. Vertex 3 then has a total weight of 0.7, in the shader's
    // input and in the CPU reference alike.
    const float weights[kVertexCount][4] = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.25f, 0.75f, 0, 0},
                                            {0.4f, 0.3f, 0.2f, 0.1f}, {0.7f, 0, 0.3f, 0}, {0.1f, 0.2f, 0.3f, 0.4f}};
    Influence4 influence;
    for (int i = 0; i < 4; ++i)
    {
        influence.weight[i] = weights[vertex][i];
        // The modulo keeps the index inside the skeleton. With 5 bones, vertex 4 refers to bones
        // 2, 4, 1 and 3. Before the modulo the value is at most 5 * 3 + 3 * 2 = 21, so larger
        // skeletons are referenced only up to bone 21.
        influence.boneIndex[i] = (vertex * 3 + i * 2) % boneCount;
    }
    return influence;
}

void Normalize(float* v)
{
    // The vector must not have zero length, since it is divided by that length without a check.
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

// The blended matrix applied as the skinning shader applies it: positions as points, normal and
// tangent as directions, normalized.
std::vector<SkinVertex> SkinOnCPU(const std::vector<Matrix4x4f>& bones, int bonesPerVertex, int influenceBones)
{
    std::vector<SkinVertex> out;
    for (int v = 0; v < kVertexCount; ++v)
    {
        const Influence4 influence = Influence(v, influenceBones);
        float blended[16] = {};
        for (int i = 0; i < bonesPerVertex; ++i)
        {
            // The first influence is applied whatever its weight, and a later one is skipped when
            // its weight is not positive, which follows the shader's own test. Skipping does not
            // end the loop: vertex 4 has weights 0.7, 0, 0.3, 0 and still takes its third bone.
            if (i > 0 && influence.weight[i] <= 0.0f)
                continue;
            for (int k = 0; k < 16; ++k)
                blended[k] += bones[size_t(influence.boneIndex[i])][k] * influence.weight[i];
        }
        // The blended matrix is stored column by column, so row r of column c is at r + 4 * c and
        // the translation is in elements 12 to 14. A w of 1 adds that translation to a position,
        // and a w of 0 leaves it out for a direction.
        auto apply = [&](const float* in, float w, float* result) {
            for (int row = 0; row < 3; ++row)
                result[row] = blended[row] * in[0] + blended[row + 4] * in[1] + blended[row + 8] * in[2] + blended[row + 12] * w;
        };
        // Starting from a copy of the source vertex keeps the tangent's w, because apply writes
        // three components and the shader also passes w through unchanged.
        SkinVertex s = kVertices[v];
        apply(kVertices[v].position, 1.0f, s.position);
        apply(kVertices[v].normal, 0.0f, s.normal);
        apply(kVertices[v].tangent, 0.0f, s.tangent);
        Normalize(s.normal);
        Normalize(s.tangent);
        out.push_back(s);
    }
    return out;
}

class TransformFeedbackSkinningTests : public QuarnTest::GfxDeviceGLES30Fixture
{
protected:
    void TearDown() override
    {
        // The skinning objects go first because they refer to the destination buffers, and both go
        // before the base class ends the fixture that their deletion still needs.
        for (GPUSkinningInfo* info : m_Infos)
            Device().DeleteGPUSkinningInfo(info);
        for (VBO* vbo : m_VBOs)
            Device().DeleteVBO(vbo);
        GfxDeviceGLES30Fixture::TearDown();
    }

    // A destination buffer whose stream 0 is position, normal and tangent, filled with 9s.
    VBO* MakeDestination()
    {
        VBO* vbo = Device().CreateVBO();
        // No expected result consists of 9s, so a destination that the capture did not write fails
        // the comparison. The buffer takes 6 * 40 / 4 = 60 floats.
        std::vector<float> filler(kVertexCount * kStride / 4, 9.0f);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTangent] = {0, 24, kChannelFormatFloat, 4};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
        data.streams[0].stride = kStride;
        data.buffer = reinterpret_cast<uint8_t*>(filler.data());
        data.vertexCount = kVertexCount;
        vbo->UpdateVertexData(data);
        m_VBOs.push_back(vbo);
        return vbo;
    }

    // A skinning object over kVertices with its source uploaded.
    TransformFeedbackSkinningInfo* MakeSkin(int bonesPerVertex, int boneCountForInfluences)
    {
        GPUSkinningInfo* info = Device().CreateGPUSkinningInfo();
        // The object is registered for TearDown straight away, so it is released even when a later
        // assertion ends the test early.
        m_Infos.push_back(info);
        info->SetVertexCount(kVertexCount);
        info->SetChannelMap(kAllChannels);
        info->SetStride(kStride);
        info->SetBonesPerVertex(uint32_t(bonesPerVertex));
        info->SetDestVBO(MakeDestination());
        std::vector<Influence4> four;
        std::vector<Influence2> two;
        // Both record forms are built from the same influences, and the two-bone form is simply
        // the first two weights and indices of the four-bone one.
        for (int v = 0; v < kVertexCount; ++v)
        {
            four.push_back(Influence(v, boneCountForInfluences));
            two.push_back({{four.back().weight[0], four.back().weight[1]}, {four.back().boneIndex[0], four.back().boneIndex[1]}});
        }
        // Exactly 2 selects the compact records. Other counts, including the 3 used by the
        // compile-failure test, are given the four-influence form.
        const void* influences = bonesPerVertex == 2 ? static_cast<const void*>(two.data()) : four.data();
        Device().UpdateSkinSourceData(info, kVertices, static_cast<const BoneInfluence*>(influences), true);
        // The CPU reference needs the bone count the indices were generated with. It cannot take
        // it from the object, whose own count is rounded up and can change with a later pose
        // update.
        m_InfluenceBones[info] = boneCountForInfluences;
        return static_cast<TransformFeedbackSkinningInfo*>(info);
    }

    std::vector<SkinVertex> ReadDestination(VBO* vbo)
    {
        GLES3VBO* dest = static_cast<GLES3VBO*>(vbo);
        // The stream can have more than one GL buffer behind it, so the one that is current now is
        // asked for. A buffer remembered from before the skinning could hold an older frame.
        const GLuint buffer = dest->GetStreamBuffer(0, dest->GetCurrentBufferIndex(0))->GetBuffer();
        std::vector<SkinVertex> out(kVertexCount);
        // The copy-read target is used because it is separate from the vertex array and transform
        // feedback bindings, which the readback therefore leaves alone.
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, sizeof(SkinVertex) * kVertexCount, GL_MAP_READ_BIT);
        EXPECT_NE(mapped, nullptr);
        // If mapping fails, the vertices stay zero and the comparison reports the difference,
        // instead of the copy reading through a null pointer.
        if (mapped != nullptr)
            std::memcpy(out.data(), mapped, sizeof(SkinVertex) * kVertexCount);
        glUnmapBuffer(GL_COPY_READ_BUFFER);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return out;
    }

    void ExpectSkinned(TransformFeedbackSkinningInfo* info, const std::vector<Matrix4x4f>& bones, const char* what)
    {
        const std::vector<SkinVertex> expected = SkinOnCPU(bones, int(info->GetBonesPerVertex()), m_InfluenceBones[info]);
        const std::vector<SkinVertex> actual = ReadDestination(info->GetDestVBO());
        for (int v = 0; v < kVertexCount; ++v)
        {
            // The ten floats of a vertex are walked from the start of position: 0 to 2 are
            // position, 3 to 5 normal and 6 to 9 tangent. A failure at float 7 is therefore the
            // tangent's y. The small tolerance allows for GPU and CPU rounding differently.
            const float* e = &expected[size_t(v)].position[0];
            const float* a = &actual[size_t(v)].position[0];
            for (int k = 0; k < kStride / 4; ++k)
                EXPECT_NEAR(a[k], e[k], 1e-5f) << what << ", " << info->GetBonesPerVertex() << " bones, vertex " << v
                                               << " float " << k;
        }
    }

    // TearDown deletes what is listed here, so a test that deletes an object itself must also take
    // it off the list, or it would be deleted twice.
    std::vector<GPUSkinningInfo*> m_Infos;
    std::vector<VBO*> m_VBOs;
    std::map<const GPUSkinningInfo*, int> m_InfluenceBones;
};

TEST_F(TransformFeedbackSkinningTests, EveryTransportMatchesTheCPUReference)
{
    // A limit of 0 uniform components rules out the plain uniform transport, and forbidding
    // uniform buffers as well leaves the texture. The row with mapping turned off keeps the
    // uniform buffer but fills it by another route.
    struct Case
    {
        const char* name;
        int maxVertexUniformComponents; // -1: the driver's
        bool allowUniformBufferBones;
        bool mapDynamicVertexStreams;
        int expectedKind;
    };
    const Case cases[] = {
        {"uniforms", -1, true, true, kTFMethodUniforms},
        {"mapped uniform buffer", 0, true, true, kTFMethodUniformBuffer},
        {"uniform buffer from staging", 0, true, false, kTFMethodUniformBuffer},
        {"RGBA32F texture", 0, false, true, kTFMethodTexture},
    };
    const GraphicsCapsGLES driver = gGraphicsCaps.gles;
    ASSERT_TRUE(driver.hasTransformFeedbackSkinning);
    for (const Case& c : cases)
    {
        // Each case starts from the driver's own capabilities, so the zero limit or a disabled
        // flag of one row does not carry over into the next.
        gGraphicsCaps.gles = driver;
        if (c.maxVertexUniformComponents >= 0)
            gGraphicsCaps.gles.maxVertexUniformComponents = c.maxVertexUniformComponents;
        gGraphicsCaps.gles.allowUniformBufferBones = c.allowUniformBufferBones;
        gGraphicsCaps.gles.mapDynamicVertexStreams = c.mapDynamicVertexStreams;
        for (int bonesPerVertex : {2, 4})
        {
            TransformFeedbackSkinningInfo* info = MakeSkin(bonesPerVertex, 5);
            // Two frames: the texture transport writes its next texture, the buffer a fresh one.
            for (float phase : {0.0f, 0.7f})
            {
                const std::vector<Matrix4x4f> bones = Bones(5, phase);
                Device().UpdateSkinBonePoses(info, int(bones.size()), bones.data());
                ASSERT_NE(info->GetMethod(), nullptr);
                EXPECT_EQ(info->GetMethod()->GetKind(), c.expectedKind) << c.name;
                // Passing true skins immediately, which the readback on the next line depends on.
                // With false the object would wait in the queue and the buffer would still hold
                // its earlier contents.
                Device().SkinOnGPU(info, true);
                ExpectSkinned(info, bones, c.name);
            }
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
        }
    }
}

TEST_F(TransformFeedbackSkinningTests, TheBoneCountPicksTheTransportAtTheLimits)
{
    // 1,024 vertex uniform components hold counts below (256 - 10) / 3 = 82; a block of 4,224
    // bytes holds 88 bones of 48 bytes.
    gGraphicsCaps.gles.maxVertexUniformComponents = 1024;
    struct Case
    {
        int bones;
        bool allowUniformBuffer;
        int maxUniformBlockSize;
        int expectedKind;
    };
    // Counts are rounded up to a multiple of 8 before they meet the limits. 80 stays 80 and is
    // below 82, while 81 becomes 88 and needs 88 * 48 = 4224 bytes, exactly one full block. With a
    // block of 4223 bytes, or with uniform buffers forbidden, the texture is what remains.
    const Case cases[] = {
        {80, true, 4224, kTFMethodUniforms},
        {81, true, 4224, kTFMethodUniformBuffer}, // rounds to 88
        {88, true, 4223, kTFMethodTexture},
        {88, false, 4224, kTFMethodTexture},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.gles.allowUniformBufferBones = c.allowUniformBuffer;
        gGraphicsCaps.gles.maxUniformBlockSize = c.maxUniformBlockSize;
        TransformFeedbackSkinningInfo* info = MakeSkin(2, c.bones);
        const std::vector<Matrix4x4f> bones = Bones(c.bones);
        Device().UpdateSkinBonePoses(info, c.bones, bones.data());
        EXPECT_EQ(info->GetMethod()->GetKind(), c.expectedKind) << c.bones << " bones, block " << c.maxUniformBlockSize;
    }

    // A transport that cannot hold the new count is replaced; the skin still matches.
    gGraphicsCaps.gles.allowUniformBufferBones = true;
    gGraphicsCaps.gles.maxUniformBlockSize = 4224;
    TransformFeedbackSkinningInfo* info = MakeSkin(4, 80);
    // The temporary vector lives until the end of this statement, so its data is valid for the
    // duration of the call but not afterwards. The next poses are kept in a named vector because
    // the comparison needs them again.
    Device().UpdateSkinBonePoses(info, 80, Bones(80).data());
    EXPECT_EQ(info->GetMethod()->GetKind(), kTFMethodUniforms);
    const std::vector<Matrix4x4f> more = Bones(88, 0.3f);
    Device().UpdateSkinBonePoses(info, 88, more.data());
    EXPECT_EQ(info->GetMethod()->GetKind(), kTFMethodUniformBuffer);
    Device().SkinOnGPU(info, true);
    // The object's influences were generated for 80 bones and are not uploaded again, so the
    // reference still uses 80 for the indices while the matrices come from the new set of 88.
    ExpectSkinned(info, more, "80 then 88 bones");
}

TEST_F(TransformFeedbackSkinningTests, ObjectsWithOneKeyShareOneProgram)
{
    const std::vector<Matrix4x4f> bones = Bones(6);
    TransformFeedbackSkinningInfo* first = MakeSkin(2, 6);
    TransformFeedbackSkinningInfo* second = MakeSkin(2, 6);
    TransformFeedbackSkinningInfo* fourBones = MakeSkin(4, 6);
    // Shaders are built while the bone poses are updated, so the keys and programs can be compared
    // only after this loop.
    for (TransformFeedbackSkinningInfo* info : {first, second, fourBones})
        Device().UpdateSkinBonePoses(info, int(bones.size()), bones.data());
    EXPECT_EQ(first->GetShaderKey(), second->GetShaderKey());
    EXPECT_EQ(first->GetShader()->program, second->GetShader()->program);
    EXPECT_NE(first->GetShader()->program, fourBones->GetShader()->program);
    // Three objects lead to two programs, as bones per vertex is the one setting in which they
    // differ. The count is static, so it relies on no shaders being left from an earlier test.
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetShaderCount(), 2u);
    // Vertex arrays stay per object.
    EXPECT_NE(first->GetVertexArray(), second->GetVertexArray());
}

// A new object from the device skins four influences per vertex until told otherwise; without the
// capability the device has none to give.
TEST_F(TransformFeedbackSkinningTests, TheDevicesObjectsStartWithFourBonesPerVertex)
{
    GPUSkinningInfo* info = Device().CreateGPUSkinningInfo();
    ASSERT_NE(info, nullptr);
    m_Infos.push_back(info);
    EXPECT_EQ(info->GetBonesPerVertex(), 4u);
    EXPECT_EQ(info->GetVertexCount(), 0u);
    EXPECT_EQ(info->GetChannelMap(), 0u);
    EXPECT_EQ(info->GetStride(), 0);
    EXPECT_EQ(info->GetDestVBO(), nullptr);

    // SetBonesPerVertex is left out here, unlike in MakeSkin, so the default of four has to govern
    // both the record layout and the shader. That is why four-influence records are uploaded.
    info->SetVertexCount(kVertexCount);
    info->SetChannelMap(kAllChannels);
    info->SetStride(kStride);
    info->SetDestVBO(MakeDestination());
    std::vector<Influence4> four;
    for (int v = 0; v < kVertexCount; ++v)
        four.push_back(Influence(v, 5));
    Device().UpdateSkinSourceData(info, kVertices, reinterpret_cast<const BoneInfluence*>(four.data()), true);
    // This entry is made by hand because the object did not come from MakeSkin. Without it the map
    // would supply 0 and the reference would take an index modulo zero.
    m_InfluenceBones[info] = 5;
    const std::vector<Matrix4x4f> bones = Bones(5, 0.3f);
    Device().UpdateSkinBonePoses(info, int(bones.size()), bones.data());
    Device().SkinOnGPU(info, true);
    ExpectSkinned(static_cast<TransformFeedbackSkinningInfo*>(info), bones, "four bones by default");

    gGraphicsCaps.gles.hasTransformFeedbackSkinning = false;
    EXPECT_EQ(Device().CreateGPUSkinningInfo(), nullptr);
}

TEST_F(TransformFeedbackSkinningTests, NineBonesRoundToSixteenAndWriteNine)
{
    TransformFeedbackSkinningInfo* info = MakeSkin(4, 9);
    const std::vector<Matrix4x4f> first = Bones(16, 0.0f);
    const std::vector<Matrix4x4f> second = Bones(9, 1.5f);
    // The first upload fills all 16 slots with known values. The second rounds 9 up to the same
    // 16, so the transport is kept, and slots beyond the ninth reveal whether the smaller upload
    // touched them.
    Device().UpdateSkinBonePoses(info, 16, first.data());
    Device().UpdateSkinBonePoses(info, 9, second.data());
    EXPECT_EQ(info->GetBoneCount(), 16);
    ASSERT_EQ(info->GetMethod()->GetKind(), kTFMethodUniforms);
    const std::vector<float>& floats = static_cast<const UniformTFMethod*>(info->GetMethod())->GetFloats();
    // A bone takes 12 floats, three rows of four, and the constant fourth row is supplied by the
    // shader. Row 1, column 2 of bone 9 is at 9 * 12 + 1 * 4 + 2 = 114. The floats are compared
    // exactly because they are copied, not computed.
    ASSERT_EQ(floats.size(), 16u * 12u);
    for (int bone = 0; bone < 16; ++bone)
    {
        // Bones 9-15 keep what the earlier upload wrote there.
        const Matrix4x4f& expected = bone < 9 ? second[size_t(bone)] : first[size_t(bone)];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(floats[size_t(bone * 12 + row * 4 + column)], expected.Get(row, column)) << bone;
    }
    Device().SkinOnGPU(info, true);
    ExpectSkinned(info, second, "9 of 16 bones");
}

TEST_F(TransformFeedbackSkinningTests, EightToSixteenBonesKeepsUniformsAndRebuildsTheVertexArray)
{
    TransformFeedbackSkinningInfo* info = MakeSkin(2, 8);
    const std::vector<Matrix4x4f> eight = Bones(8);
    Device().UpdateSkinBonePoses(info, 8, eight.data());
    // Transport, key and program are noted before the count changes, so that the checks below can
    // tell what was kept and what was replaced.
    const TFMethod* method = info->GetMethod();
    const uint64_t key = info->GetShaderKey();
    const unsigned program = info->GetShader()->program;

    GLCallRecorder calls;
    // Repeating the update with the same count must reuse the vertex array, so new poses in an
    // ordinary frame do not create GL objects.
    Device().UpdateSkinBonePoses(info, 8, eight.data());
    EXPECT_EQ(calls.Count("glGenVertexArrays"), 0);

    const std::vector<Matrix4x4f> sixteen = Bones(16, 0.4f);
    calls.Clear();
    Device().UpdateSkinBonePoses(info, 16, sixteen.data());
    // Sixteen bones still fit in uniforms, so the transport object itself stays. The count is a
    // constant in the shader text, however, so a different program is needed and the vertex array
    // is replaced along with it.
    EXPECT_EQ(info->GetMethod(), method);
    EXPECT_EQ(calls.Count("glDeleteVertexArrays"), 1);
    EXPECT_EQ(calls.Count("glGenVertexArrays"), 1);
    EXPECT_NE(info->GetShaderKey(), key);
    // The rounded bone count is held in the key from bit 25 upwards, so going from 8 to 16 raises
    // the key by (16 - 8) << 25. Equal objects with different rounded counts therefore do not
    // share a program.
    EXPECT_EQ(info->GetShaderKey() - key, uint64_t(8) << 25);
    EXPECT_NE(info->GetShader()->program, program);
    Device().SkinOnGPU(info, true);
    ExpectSkinned(info, sixteen, "16 bones after 8");
}

TEST_F(TransformFeedbackSkinningTests, QueuedTwiceSkinsOnceGroupedByProgram)
{
    TransformFeedbackSkinningInfo* info = MakeSkin(2, 4);
    // Four bones per vertex instead of two gives this object a different program, so the flush has
    // two groups to deal with.
    TransformFeedbackSkinningInfo* other = MakeSkin(4, 4);
    const std::vector<Matrix4x4f> bones = Bones(4);
    Device().UpdateSkinBonePoses(info, 4, bones.data());
    Device().UpdateSkinBonePoses(other, 4, bones.data());

    GLCallRecorder calls;
    Device().SkinOnGPU(info, false);
    Device().SkinOnGPU(info, false);
    Device().SkinOnGPU(other, false);
    EXPECT_EQ(calls.Count("glDrawArrays"), 0);
    // The duplicate is still counted while queued, giving 3 entries. It is dropped during the
    // flush, which draws twice for the two distinct objects and calls glEnable once for the whole
    // batch.
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingCount(), 3u);
    TransformFeedbackSkinningInfo::Flush();
    EXPECT_EQ(calls.Count("glDrawArrays"), 2);
    EXPECT_EQ(calls.Count("glEnable"), 1);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingCount(), 0u);
    ExpectSkinned(info, bones, "queued twice");
    ExpectSkinned(other, bones, "queued once");

    // An object deleted while queued leaves the queue.
    Device().SkinOnGPU(info, false);
    Device().DeleteGPUSkinningInfo(info);
    // The object was the first one made, so it is the first in the list. It is removed because
    // TearDown would otherwise delete it a second time.
    m_Infos.erase(m_Infos.begin());
    calls.Clear();
    TransformFeedbackSkinningInfo::Flush();
    EXPECT_EQ(calls.Count("glDrawArrays"), 0);
}

// Skinning binds GL objects behind the device's back: afterwards the device must bind its own
// texture on unit 0 and its own uniform buffer at index 0 again, not trust its records.
TEST_F(TransformFeedbackSkinningTests, TheDeviceBindsItsOwnTextureAndUniformBufferAgainAfterASkin)
{
    const TextureID texture = Device().CreateTextureID();
    Device().SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
    const GLuint nativeTexture = GLuint(TextureIdMap::QueryNativeTexture(texture));
    ConstantBuffersGLES& buffers = Device30().GetState().constantBuffers;
    const int bufferId = 0x7123;
    buffers.SetCBInfo(bufferId, 64);
    // Both helpers ask GL itself what is bound. The device's records would be no evidence here,
    // since whether they still agree with GL is the point of the test.
    auto boundAt = [](GLenum what, GLuint index) {
        GLint value = 0;
        glGetIntegeri_v(what, index, &value);
        return GLuint(value);
    };
    // The binding query reports on the active unit, so unit 0 is selected first. That changes GL
    // state without the device knowing, and the helper is therefore called after the device has
    // made its binding.
    auto texture0 = [] {
        GLint value = 0;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        return GLuint(value);
    };

    struct Case
    {
        const char* name;
        bool allowUniformBufferBones;
        int expectedKind;
    };
    const Case cases[] = {
        {"texture transport", false, kTFMethodTexture},
        {"uniform buffer transport", true, kTFMethodUniformBuffer},
    };
    // With no uniform components available, the flag in each case decides between the texture and
    // the uniform buffer, the two transports that take over a binding the device also uses.
    gGraphicsCaps.gles.maxVertexUniformComponents = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.gles.allowUniformBufferBones = c.allowUniformBufferBones;
        // The device's texture and buffer are bound before the skin, so that its records already
        // name them. The same requests after the skin would be dropped as redundant if those
        // records were still believed.
        Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0);
        const int position = buffers.FindAndBindCB(bufferId, 0, 64);
        ASSERT_GE(position, 0);
        buffers.UpdateBuffersForDraw();
        // This confirms the starting point: the device's buffer really is at index 0 before the
        // skin. Without it the final check could pass or fail for unrelated reasons.
        ASSERT_EQ(boundAt(GL_UNIFORM_BUFFER_BINDING, 0), buffers.GetBufferName(position));

        TransformFeedbackSkinningInfo* info = MakeSkin(4, 5);
        const std::vector<Matrix4x4f> bones = Bones(5, 0.2f);
        Device().UpdateSkinBonePoses(info, 5, bones.data());
        ASSERT_EQ(info->GetMethod()->GetKind(), c.expectedKind);
        Device().SkinOnGPU(info, true);
        ExpectSkinned(info, bones, c.name);

        Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0);
        EXPECT_EQ(texture0(), nativeTexture);
        // The request is the same as before the skin, and UpdateBuffersForDraw then has to issue
        // the bind again. The position found earlier still names the buffer, since the id and size
        // are unchanged.
        buffers.FindAndBindCB(bufferId, 0, 64);
        buffers.UpdateBuffersForDraw();
        EXPECT_EQ(boundAt(GL_UNIFORM_BUFFER_BINDING, 0), buffers.GetBufferName(position));
    }
    Device().DeleteTexture(texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A skin whose destination buffer was taken away (or never given) is not queued: there is nothing
// to capture into.
TEST_F(TransformFeedbackSkinningTests, ASkinWithoutADestinationIsSkipped)
{
    TransformFeedbackSkinningInfo* info = MakeSkin(2, 4);
    Device().UpdateSkinBonePoses(info, 4, Bones(4).data());
    // The object is fully prepared at this point, so the missing destination is the one thing that
    // can keep it out of the queue. The buffer itself stays in the fixture's list and is deleted
    // there.
    ASSERT_NE(info->GetShader(), nullptr);
    info->SetDestVBO(nullptr);
    GLCallRecorder calls;
    Device().SkinOnGPU(info, false);
    // The object is turned away when it is queued, not during the flush, so the count is already
    // zero before Flush runs.
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingCount(), 0u);
    TransformFeedbackSkinningInfo::Flush();
    EXPECT_EQ(calls.Count("glDrawArrays"), 0);
    EXPECT_EQ(calls.Count("glBeginTransformFeedback"), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TransformFeedbackSkinningTests, AShaderThatDoesNotCompileSkipsTheObject)
{
    LogCapture log;
    // Three influences per vertex have no shader form: the text uses a matrix it never declares.
    TransformFeedbackSkinningInfo* info = MakeSkin(3, 4);
    const std::vector<Matrix4x4f> bones = Bones(4);
    Device().UpdateSkinBonePoses(info, 4, bones.data());
    EXPECT_NE(log.ConsoleText().find("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n"),
              std::string::npos)
        << log.ConsoleText();
    // After a failed compile the object has neither shader nor vertex array, and the failure is
    // not stored among the shared shaders. These null values are what the later skinning call has
    // to recognise in order to skip the object.
    EXPECT_EQ(info->GetShader(), nullptr);
    EXPECT_EQ(info->GetVertexArray(), 0u);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetShaderCount(), 0u);

    GLCallRecorder calls;
    // Even an immediate request must do nothing: no draw, no started capture, no queue entry and
    // no GL error.
    Device().SkinOnGPU(info, true);
    EXPECT_EQ(calls.Count("glDrawArrays"), 0);
    EXPECT_EQ(calls.Count("glBeginTransformFeedback"), 0);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingCount(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The next preparation tries again (and fails again, logging again).
    log.Clear();
    // Twelve bones round up to 16 where 4 became 8, so the object has to be prepared anew. The log
    // was cleared just before, which means that the message found here comes from this second
    // attempt.
    Device().UpdateSkinBonePoses(info, 12, Bones(12).data());
    EXPECT_NE(log.ConsoleText().find("ERROR: Unable to compile Transform Feedback vertex shader!"), std::string::npos);
}

TEST(TransformFeedbackSkinningText, ShaderTextFollowsChannelsBonesAndTransport)
{
    // The smallest variant is compared in full, so a changed space or line break also fails. With
    // one bone per vertex the index is a plain int and there is no weight input. The matrix rows
    // are passed as columns of mat4, which is why the shader puts the vector on the left of the
    // product.
    const std::string uniforms = BuildTransformFeedbackVertexShader(kGPUSkinChannelPosition, 1, kTFMethodUniforms, 8);
    EXPECT_EQ(uniforms,
              "#version 300 es\n\nconst int max_bone_count = 8;\n"
              "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
              "const highp float half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n"
              "in int in_boneIndices;\nout vec3 out_pos;\n\n"
              "uniform vec4 bones[max_bone_count*3];\n"
              "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]"
              ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
              " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"
              "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n}\n");
    // For the largest variant, a few telling pieces are checked: the inputs, the sampler, the
    // weight test before the fourth bone is added, and the tangent's w being passed on. SkinOnCPU
    // follows the same two rules for weights and w.
    const std::string texture = BuildTransformFeedbackVertexShader(kAllChannels, 4, kTFMethodTexture, 16);
    for (const char* part : {"in vec3 in_normal;\nin vec4 in_tangent;\nin ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n",
                             "uniform highp sampler2D bones;\n",
                             "\tif(in_boneWeights[3] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ",
                             "out_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n"})
        EXPECT_NE(texture.find(part), std::string::npos) << part;
    // In the uniform buffer form the bones sit inside a named block with the same three vectors
    // per bone, which gives the 48 bytes per bone used for the block size limit.
    EXPECT_NE(BuildTransformFeedbackVertexShader(kAllChannels, 2, kTFMethodUniformBuffer, 8)
                  .find("uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"),
              std::string::npos);
}
} // namespace
