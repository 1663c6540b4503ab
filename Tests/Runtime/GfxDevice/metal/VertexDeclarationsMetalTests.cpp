/*
 * Builds Metal vertex declarations from channel bindings, channel layouts and packed strides, and
 * checks the attribute formats, offsets, buffer indices and step functions in the descriptors.
 * Lookups go through the device's declaration cache together with its current tex-gen masks, so
 * changing a texture unit between two lookups can change the result. Vertex stream n is read from
 * buffer index n + 1, and a channel the mesh lacks is read from a constant stream at index 5.
 */
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"

class MetalVertexDecls : public MetalDeviceTest
{
protected:
    // The base set-up runs first, and the device must exist before a test body calls Decl.
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        CreateDevice();
    }
    // The masks are read from the device at each call, so tex-gen set earlier in a test takes part
    // in the lookup. The result refers to the cached entry, not to a copy.
    const MetalVertexDecl& Decl(const ChannelAssigns& channels, const ChannelInfo* infos, uint32_t strides)
    {
        return m_Device->GetVertexDecls().GetVertexDecl(channels, infos, strides, m_Device->TexGenMasks());
    }
};

namespace
{
// Position float3 at 0, normal float3 at 12, first UV float2 at 24 of stream 0; no second UV set.
void MeshInfos(ChannelInfo* infos)
{
    // The values are stream, byte offset, format and dimension. Channels not set here keep the
    // caller's zeroes, and a dimension of 0 is what makes them missing.
    infos[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    infos[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    infos[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
}
} // namespace

TEST_F(MetalVertexDecls, AMissingChannelReadsTheDummyStream)
{
    ChannelInfo infos[6] = {};
    MeshInfos(infos);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // MeshInfos leaves this channel empty. Its attribute still gets index 1, the next one after
    // position, just as the first UV set does in the caching test.
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    const MetalVertexDecl& decl = Decl(channels, infos, 32);
    ASSERT_NE(decl.descriptor, nullptr);
    EXPECT_TRUE(decl.needsDummy);
    const MTLVertexAttributeDescriptor& position = decl.descriptor->attributes[0];
    EXPECT_EQ(position.format, MTLVertexFormatFloat3);
    EXPECT_EQ(position.bufferIndex, 1u);
    const MTLVertexAttributeDescriptor& uv1 = decl.descriptor->attributes[1];
    EXPECT_EQ(uv1.format, MTLVertexFormatFloat4);
    EXPECT_EQ(uv1.bufferIndex, 5u);
    EXPECT_EQ(decl.descriptor->layouts[1].stride, 32u);
    EXPECT_EQ(decl.descriptor->layouts[1].stepFunction, MTLVertexStepFunctionPerVertex);
    EXPECT_EQ(decl.descriptor->layouts[5].stride, 16u);
    // A constant step function with rate 0 makes each vertex read the same 16 bytes, so the stream
    // needs one float4 however many vertices are drawn.
    EXPECT_EQ(decl.descriptor->layouts[5].stepFunction, MTLVertexStepFunctionConstant);
    EXPECT_EQ(decl.descriptor->layouts[5].stepRate, 0u);
    // The white buffer holds the four ones such an attribute reads.
    EXPECT_EQ(m_Device->GetWhiteBuffer()->Length(), 16u);
}

TEST_F(MetalVertexDecls, DeclarationsAreCachedPerLayoutStrideAndTexGen)
{
    ChannelInfo infos[6] = {};
    MeshInfos(infos);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    const MetalVertexDecl& a = Decl(channels, infos, 32);
    // The addresses are compared, so an equal but newly built declaration would fail. The
    // reference `a` is also used after more lookups, which needs entries to stay in place as the
    // cache grows.
    EXPECT_EQ(&Decl(channels, infos, 32), &a);
    const MetalVertexDecl& b = Decl(channels, infos, 36);
    EXPECT_NE(b.descriptor, a.descriptor);
    EXPECT_EQ(b.descriptor->layouts[1].stride, 36u);
    EXPECT_FALSE(a.needsDummy);
    EXPECT_EQ(a.descriptor->attributes[1].offset, 24u);

    // Sphere-map texgen on unit 0 reads the normal instead of the first UV set.
    m_Device->GetTextureUnit(0).SetTexGen(1);
    EXPECT_FALSE(m_Device->IsNormalRequiredForTexGen(0)); // not an active unit yet
    m_Device->SetActiveTextureUnitCount(1);
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen(0));
    const MetalVertexDecl& sphere = Decl(channels, infos, 32);
    EXPECT_NE(sphere.descriptor, a.descriptor);
    // The shader's texture coordinate attribute keeps its index 1 and only its source moves, from
    // the UV at 24 to the normal at 12.
    EXPECT_EQ(sphere.descriptor->attributes[1].offset, 12u);
    EXPECT_EQ(sphere.descriptor->attributes[1].format, MTLVertexFormatFloat3);
    EXPECT_EQ(sphere.descriptor->attributes[1].bufferIndex, 1u);
    // Strides 32 and 36 and the sphere-map variant make three, and the repeated lookup added none.
    EXPECT_EQ(m_Device->GetVertexDecls().Count(), 3u);
}

TEST_F(MetalVertexDecls, GenericAttributesKeepTheirIndicesAndFormatsFollowTheTable)
{
    ChannelInfo infos[6] = {};
    infos[kShaderChannelVertex] = {0, 0, kChannelFormatFloat16, 1};
    infos[kShaderChannelColor] = {1, 0, kChannelFormatColor, 4};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, VertexComponent(kVertexCompAttrib0 + 3));
    channels.Bind(kShaderChannelColor, VertexComponent(kVertexCompAttrib0 + 7));
    // Strides are packed one byte per stream with stream 0 lowest: 0x0408 gives 8 for stream 0 and
    // 4 for stream 1, whose layout is at index 2.
    const MetalVertexDecl& decl = Decl(channels, infos, 0x0408);
    EXPECT_EQ(decl.descriptor->attributes[3].format, MTLVertexFormatInvalid); // half of dimension 1
    EXPECT_EQ(decl.descriptor->attributes[7].format, MTLVertexFormatUChar4Normalized);
    EXPECT_EQ(decl.descriptor->attributes[7].bufferIndex, 2u);
    EXPECT_EQ(decl.descriptor->layouts[2].stride, 4u);

    // Rows float, half, colour bytes, bytes; columns dimensions 1 to 4.
    const uint32_t table[4][4] = {{28, 29, 30, 31}, {0, 25, 26, 27}, {9, 9, 9, 9}, {0, 1, 2, 3}};
    // Dimensions start at 1, hence the column dimension - 1. Zero is MTLVertexFormatInvalid, and
    // the colour row ignores the dimension because a colour is always four bytes.
    for (int format = 0; format < 4; ++format)
        for (int dimension = 1; dimension <= 4; ++dimension)
            EXPECT_EQ(MetalVertexFormat(format, dimension), table[format][dimension - 1]) << format << " " << dimension;
    struct Case
    {
        int format, dimension;
        uint32_t metal;
    };
    // One format past the last row, dimensions on both sides of 1 to 4 and a negative format must
    // give the invalid format instead of indexing outside the table.
    for (const Case& c : {Case{4, 2, 0}, Case{0, 0, 0}, Case{0, 5, 0}, Case{-1, 1, 0}})
        EXPECT_EQ(MetalVertexFormat(c.format, c.dimension), c.metal) << c.format << " " << c.dimension;
}

TEST_F(MetalVertexDecls, ImmediateVerticesUseTheFixedLayout)
{
    VertexDeclarationsMetal& decls = m_Device->GetVertexDecls();
    // Mask bit 0 selects the position and bit 2 the colour. Their offsets stay fixed whatever else
    // is selected, so colour is at 24 although nothing from bytes 12 to 23 is read.
    const MetalVertexDecl& decl = decls.GetImmediateVertexDecl(0, 1 | 4, m_Device->TexGenMasks());
    const MTLVertexAttributeDescriptor* attributes = decl.descriptor->attributes;
    EXPECT_EQ(attributes[0].format, MTLVertexFormatFloat3);
    EXPECT_EQ(attributes[0].offset, 0u);
    EXPECT_EQ(attributes[1].format, MTLVertexFormatUChar4Normalized);
    EXPECT_EQ(attributes[1].offset, 24u);
    EXPECT_EQ(attributes[2].format, MTLVertexFormatInvalid);
    EXPECT_EQ(decl.descriptor->layouts[1].stride, 76u);
    EXPECT_FALSE(decl.needsDummy);

    // Two explicit units, the second at its own offset; mask bit 5 adds the dummy stream.
    const MetalVertexDecl& uv = decls.GetImmediateVertexDecl(2, 1 | 32, m_Device->TexGenMasks());
    EXPECT_EQ(uv.descriptor->attributes[1].offset, 28u);
    EXPECT_EQ(uv.descriptor->attributes[2].offset, 40u);
    EXPECT_EQ(uv.descriptor->attributes[3].format, MTLVertexFormatFloat4);
    EXPECT_EQ(uv.descriptor->attributes[3].bufferIndex, 5u);
    EXPECT_TRUE(uv.needsDummy);
}
