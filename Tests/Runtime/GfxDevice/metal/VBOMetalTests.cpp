/*
 * Draws through mesh VBOs, the dynamic VBO and immediate mode on a Metal device whose command
 * buffers and encoders record what reaches them, then compares the recorded calls, offsets, buffer
 * bytes and statistics with worked-out values. The tests set the programs first, issue draws into
 * the open frame, and take the finished command buffer from EndFrame or EndShellFrame to look at
 * its errors. Ring offsets are noted before the data is committed, since that moves them on, and
 * triangle counts add up over the draws of a test.
 */
#include <cstring>

#include "Platform/Metal/Metal.h"
#include "Tests/Runtime/GfxDevice/metal/MetalDrawFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The offset counts bytes while the count is in 16-bit indices, so offset + count * 2 must stay
// within the buffer's bytes.
std::vector<uint16_t> Indices(const MTLBuffer* buffer, uint32_t offset, size_t count)
{
    std::vector<uint16_t> out(count);
    std::memcpy(out.data(), buffer->bytes.data() + offset, count * 2);
    return out;
}
} // namespace

// Every kind of geometry, frames in flight never completed: each ring replaces what the GPU may
// still read, so no draw's bytes change before its buffer completes.
TEST_F(MetalDrawTest, SixFramesInFlightOfEveryKindOfDrawNeverTripTheHazardCheck)
{
    MTLCommandBuffer::SetHeld(true);
    VBO* cube = NewCube();
    VBO* quads = NewQuads(6);
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    uint16_t custom[36];
    // 7 and 24 share no factor, so the first 24 entries visit each cube vertex once in a scattered
    // order, and the modulo keeps all 36 below the vertex count of 24.
    for (int i = 0; i < 36; ++i)
        custom[i] = uint16_t((i * 7) % 24);
    std::vector<MTLCommandBuffer*> frames;
    for (int frame = 1; frame <= 6; ++frame)
    {
        // The first round draws into the frame that is already open when the test body starts.
        if (frame > 1)
            StartShellFrame(uint32_t(frame));
        UsePrograms();
        for (int draw = 0; draw < 200; ++draw)
        {
            Matrix4x4f world;
            world.SetIdentity();
            world.m_Data[12] = float(draw);
            m_Device->SetWorldMatrix(world.GetPtr());
            // Fog changes at draws 0, 50, 100 and 150. Frame 1 gets densities 0.04 to 0.07 and
            // frame 6 gets 0.24 to 0.27, so none of the 24 settings repeats an earlier one.
            if (draw % 50 == 0)
            {
                GfxFogParams fog;
                fog.mode = kFogExp2;
                fog.density = 0.01f * float(frame * 4 + draw / 50);
                m_Device->EnableFog(fog);
            }
            switch (draw % 4)
            {
            case 0: cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24); break;
            case 1: quads->DrawVBO(m_Channels, 0, 24, kPrimitiveQuads, 0, 24); break;
            case 2: cube->DrawCustomIndexed(m_Channels, custom, 36, kPrimitiveTriangles, 0, 24, 24); break;
            default:
            {
                void* vertices = nullptr;
                void* indices = nullptr;
                dynamic.GetChunk(3, 4, 6, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices);
                // The fill byte is the draw number (3, 7, up to 199), so no two chunks of a frame
                // hold the same vertex bytes and an overwritten chunk would show.
                std::memset(vertices, draw, 4 * 24);
                const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
                std::memcpy(indices, quad, sizeof(quad));
                dynamic.ReleaseChunk(4, 6);
                dynamic.DrawChunk(m_Channels);
                break;
            }
            }
        }
        m_Device->DisableFog();
        m_Device->PresentFrame();
        frames.push_back(EndShellFrame(uint32_t(frame)));
        ASSERT_NE(frames.back(), nullptr);
    }
    for (MTLCommandBuffer* buffer : frames)
    {
        buffer->WaitUntilCompleted();
        EXPECT_EQ(buffer->errors, std::vector<std::string>());
        EXPECT_EQ(buffer->hazards, 0);
        const auto* encoder = static_cast<const MTLRenderCommandEncoder*>(buffer->Encoders().at(0));
        // Each of the 200 rounds must end in exactly one encoded draw, whichever of the four kinds
        // it was.
        EXPECT_EQ(encoder->draws, 200);
    }
    // A hazard is caught: rewriting a static mesh in place would trip it.
    StartShellFrame(7);
    UsePrograms();
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    MTLBuffer* stream = static_cast<MetalVBO*>(cube)->GetVertexBuffer(0);
    m_Device->PresentFrame();
    MTLCommandBuffer* last = EndShellFrame(7);
    // XOR changes the byte whatever it held. The write falls after the frame was ended and before
    // it completes, which proves that the zero counts above come from a check that can fail.
    stream->bytes[0] ^= 1;
    last->WaitUntilCompleted();
    EXPECT_EQ(last->hazards, 1);

    // Mapping the mesh while a frame reads it writes into a new buffer instead.
    StartShellFrame(8);
    UsePrograms();
    cube->DrawVBO(m_Channels, 0, 36, kPrimitiveTriangles, 0, 24);
    m_Device->PresentFrame();
    MTLCommandBuffer* mapped = EndShellFrame(8);
    VertexStreamData data;
    ASSERT_TRUE(cube->MapVertexStream(data, 0));
    EXPECT_NE(data.buffer, stream->bytes.data());
    // The mapped copy must start with the old contents (24 vertices of 24 bytes), because a caller
    // may rewrite only part of the stream.
    EXPECT_EQ(std::memcmp(data.buffer, stream->bytes.data(), 24 * 24), 0);
    // The zeroes are written before the frame completes, so they would count as a hazard if they
    // landed in the buffer it reads.
    std::memset(data.buffer, 0, 24 * 24);
    cube->UnmapVertexStream(0);
    mapped->WaitUntilCompleted();
    EXPECT_EQ(mapped->hazards, 0);
}

TEST_F(MetalDrawTest, QuadsDrawAsTwoTrianglesEachFromTheRingOrTheSharedIndexBuffer)
{
    UsePrograms();
    VBO* quads = NewQuads(6);
    // This is a reference, so ring.used below shows the value after the draw, while the copy in
    // `before` keeps the place where the draw's indices start.
    const metal::DynamicBuffer& ring = metal::g_CustomIndexRing.Current();
    const uint32_t before = ring.used;
    quads->DrawVBO(m_Channels, 0, 24, kPrimitiveQuads, 0, 24);
    EXPECT_EQ(Calls("drawIndexed"), std::vector<std::string>{"drawIndexed 3 36"});
    const std::vector<uint16_t> expanded = Indices(ring.buffer, before, 12);
    EXPECT_EQ(expanded, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // 6 quads * 6 indices * 2 bytes = 72.
    EXPECT_EQ(ring.used, before + 72);
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().tris, 12);

    DynamicMetalVBO& dynamic = static_cast<DynamicMetalVBO&>(m_Device->GetDynamicVBO());
    void* vertices = nullptr;
    void* indices = nullptr;
    dynamic.GetChunk(1, 8, 0, DynamicVBO::kChunkQuads, &vertices, &indices);
    dynamic.ReleaseChunk(8, 0);
    dynamic.DrawChunk(m_Channels);
    EXPECT_EQ(Encoder()->calls.back(), "drawIndexed 3 12");
    // These are the same two triangles per quad as in the ring, each started from another corner:
    // 1, 2, 0 is 0, 1, 2 rotated, so the winding is unchanged.
    EXPECT_EQ(Indices(dynamic.GetQuadsIB(), 0, 12), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    // 16380 quads * 6 indices * 2 bytes = 196560.
    EXPECT_EQ(dynamic.GetQuadsIB()->Length(), 196560u);
    // The 12 triangles of the mesh draw plus 4 for the two dynamic quads.
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().tris, 16);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, AChunkWithNothingToDrawNeitherDrawsNorAdvancesTheRings)
{
    UsePrograms();
    DynamicMetalVBO& dynamic = static_cast<DynamicMetalVBO&>(m_Device->GetDynamicVBO());
    struct Case
    {
        DynamicVBO::RenderMode mode;
        uint32_t vertices, indices;
    };
    // Indexed modes are empty when either count is zero. Quads pass no indices even when they
    // draw, so for them only the vertex count decides.
    for (const Case& c : {Case{DynamicVBO::kChunkIndexedTriangles, 0, 6}, Case{DynamicVBO::kChunkIndexedTriangles, 4, 0},
                          Case{DynamicVBO::kChunkIndexedLines, 4, 0}, Case{DynamicVBO::kChunkQuads, 0, 0}})
    {
        // Noted before GetChunk, so that space asked for and then released empty must not show up
        // in the rings either.
        const uint32_t vertexUsed = dynamic.VertexRing().Current().used;
        const uint32_t indexUsed = dynamic.IndexRing().Current().used;
        void* vertices = nullptr;
        void* indices = nullptr;
        dynamic.GetChunk(1, 4, 6, c.mode, &vertices, &indices);
        dynamic.ReleaseChunk(c.vertices, c.indices);
        dynamic.DrawChunk(m_Channels);
        EXPECT_EQ(dynamic.VertexRing().Current().used, vertexUsed) << c.mode << " " << c.vertices;
        EXPECT_EQ(dynamic.IndexRing().Current().used, indexUsed);
    }
    // The "draw" filter also takes in "drawIndexed" calls.
    EXPECT_EQ(Calls("draw").size(), 0u);
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 0);
}

TEST_F(MetalDrawTest, ACustomIndexedDrawCopiesAndDrawsEveryIndex)
{
    UsePrograms();
    VBO* cube = NewCube();
    // The count itself exceeds 65535, so it would be cut short if it passed through 16 bits. It is
    // a multiple of 3: 70002 / 3 = 23334 triangles.
    std::vector<uint16_t> indices(70002);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i % 24);
    cube->DrawCustomIndexed(m_Channels, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles, 0, 24, 24);
    EXPECT_EQ(Calls("drawIndexed"), std::vector<std::string>{"drawIndexed 3 70002"});
    const MTLBuffer* ring = metal::g_CustomIndexRing.Current().buffer;
    EXPECT_EQ(Indices(ring, 0, indices.size()), indices);
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().tris, 23334);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, MoreQuadsThanTheSharedIndexBufferHoldsAreDrawnInParts)
{
    UsePrograms();
    DynamicMetalVBO& dynamic = static_cast<DynamicMetalVBO&>(m_Device->GetDynamicVBO());
    const uint32_t quads = DynamicMetalVBO::kQuadCount + 10;
    void* vertices = nullptr;
    void* indices = nullptr;
    dynamic.GetChunk(1, quads * 4, 0, DynamicVBO::kChunkQuads, &vertices, &indices);
    // Read between GetChunk and ReleaseChunk, when the ring's end is still the start of this
    // chunk.
    const uint32_t offset = dynamic.VertexRing().Current().used;
    dynamic.ReleaseChunk(quads * 4, 0);
    dynamic.DrawChunk(m_Channels);
    // 16380 * 6 = 98280 indices fill the shared buffer, and the 10 quads left over take 60. The
    // second draw reuses the same indices, so the vertex offset moves on by 16380 * 4 vertices of
    // 12 bytes instead.
    EXPECT_EQ(Calls("drawIndexed"), (std::vector<std::string>{"drawIndexed 3 98280", "drawIndexed 3 60"}));
    EXPECT_EQ(Calls("vertexBuffer 1"),
              (std::vector<std::string>{"vertexBuffer 1 " + std::to_string(offset),
                                        "vertexBuffer 1 " + std::to_string(offset + 16380 * 4 * 12)}));
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().tris, int(quads) * 2);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, ImmediateModeFlushesLongPrimitivesKeepingStripsWhole)
{
    UsePrograms();
    struct Case
    {
        GfxPrimitiveType type;
        std::vector<std::string> draws;
        int primitives;
    };
    // Each primitive type splits 2100 vertices where no primitive is cut. Triangles stop at 2046 =
    // 682 * 3. The strip stops at 2044 and repeats two vertices, so 56 + 2 = 58 follow and 2042 +
    // 56 = 2098 triangles remain. Quads stop at 2044 vertices = 511 quads = 3066 indices, leaving
    // 14 quads.
    const Case cases[] = {
        {kPrimitiveTriangles, {"draw 3 0 2046", "draw 3 0 54"}, 700},
        {kPrimitiveTriangleStripDeprecated, {"draw 4 0 2044", "draw 4 0 58"}, 2098},
        {kPrimitiveQuads, {"drawIndexed 3 3066", "drawIndexed 3 84"}, 1050},
    };
    for (const Case& c : cases)
    {
        const size_t mark = Encoder()->calls.size();
        const int trisBefore = m_Device->GetFrameStats().GetDrawStats().tris;
        m_Device->ImmediateBegin(c.type);
        for (int i = 0; i < 2100; ++i)
            m_Device->ImmediateVertex(float(i), 0.0f, 0.0f);
        m_Device->ImmediateEnd();
        EXPECT_EQ(Calls("draw", mark), c.draws) << c.type;
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().tris - trisBefore, c.primitives) << c.type;
        // The second chunk of the strip starts with the last two vertices of the first.
        float x = 0.0f;
        // Position comes first in a vertex and x is the vertex's number, so the last bound offset
        // tells which vertex opens the second chunk.
        std::memcpy(&x, Encoder()->vertexBuffers[1]->bytes.data() + Encoder()->vertexOffsets[1], 4);
        EXPECT_EQ(x, c.type == kPrimitiveTriangleStripDeprecated ? 2042.0f : c.type == kPrimitiveQuads ? 2044.0f : 2046.0f);
    }
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}

TEST_F(MetalDrawTest, ImmediateTexCoordOnAUnitAbove3IsRefused)
{
    UsePrograms();
    LogCapture log;
    m_Device->ImmediateBegin(kPrimitiveTriangles);
    m_Device->ImmediateTexCoord(4, 1.0f, 2.0f, 3.0f);
    m_Device->ImmediateTexCoord(1, 1.0f, 2.0f, 3.0f);
    for (int i = 0; i < 3; ++i)
        m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device->ImmediateEnd();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Invalid unit for GL texcoord (got 4 but only 0..3 valid)"});
    const MTLRenderCommandEncoder* encoder = Encoder();
    const uint8_t* vertex = encoder->vertexBuffers[1]->bytes.data() + encoder->vertexOffsets[1];
    float uv[4][3];
    // The four texture coordinates of three floats start at byte 28. Units 0 and 3 must stay zero,
    // which shows that unit 4 was neither wrapped round nor clamped to the last unit.
    std::memcpy(uv, vertex + 28, sizeof(uv));
    EXPECT_EQ(uv[1][2], 3.0f);
    EXPECT_EQ(uv[0][0], 0.0f);
    EXPECT_EQ(uv[3][0], 0.0f);
    EXPECT_EQ(EndFrame()->errors, std::vector<std::string>());
}
