/*
 * Checks how buffer memory is handed out while the GPU may still be reading it: single buffers,
 * growing slots, the index ring, the constant buffers and the fog ring. The ring tests start
 * frames with rising numbers and report completed ones through FrameFinishedRendering; comparing
 * the two decides between reuse and replacement. Buffers are told apart by address, so one that is
 * expected to be replaced is retained first and released later in the same test.
 */
#include <cstring>
#include <numeric>

#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

// The expected values follow length + (length & 64): 100 has the bit set and becomes 164, 130 has
// it clear and stays 130, and neither result is a multiple of 64. The slot tests below take their
// capacities from the same rule.
TEST(BuffersMetal, TheRingPaddingClearsTheBitOf64RatherThanAligning)
{
    const struct
    {
        uint32_t length, padded;
    } kCases[] = {{0, 0}, {1, 1}, {63, 63}, {64, 128}, {100, 164}, {130, 130}, {200, 264}, {1000, 1064}};
    for (const auto& c : kCases)
        EXPECT_EQ(metal::PaddedLength(c.length), c.padded) << c.length;
}

TEST_F(MetalDeviceTest, UpdateBufferRewritesInPlaceOnlyForTheSameLengthWhenNotForcedNew)
{
    CreateDevice();
    const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t second[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    size_t length = 0;
    // UpdateBuffer takes over the caller's reference to the buffer passed in and returns the one
    // to use from then on; null means a first creation. That is why forced is not released below,
    // while shorter and the extra reference on buffer are.
    MTLBuffer* buffer = metal::UpdateBuffer(nullptr, false, first, 8, &length);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(buffer->bytes, std::vector<uint8_t>(first, first + 8));

    EXPECT_EQ(metal::UpdateBuffer(buffer, false, second, 8, &length), buffer);
    EXPECT_EQ(buffer->bytes, std::vector<uint8_t>(second, second + 8));

    // Held, so a replacement cannot land at the freed address.
    MTLRetain(buffer);
    MTLBuffer* forced = metal::UpdateBuffer(buffer, true, first, 8, &length);
    EXPECT_NE(forced, buffer);
    EXPECT_EQ(buffer->bytes, std::vector<uint8_t>(second, second + 8));
    MTLBuffer* shorter = metal::UpdateBuffer(forced, false, first, 4, &length);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(shorter->bytes, std::vector<uint8_t>(first, first + 4));
    MTLRelease(shorter);
    MTLRelease(buffer);
}

TEST_F(MetalDeviceTest, ADynamicSlotGrowsByReplacementAndRestartsAtItsStart)
{
    CreateDevice();
    metal::DynamicBuffer slot;
    metal::EnsureDynamicBufferLength(slot, 100);
    ASSERT_NE(slot.buffer, nullptr);
    EXPECT_EQ(slot.capacity, 164u);
    EXPECT_EQ(slot.buffer->Length(), 164u);
    metal::AdvanceDynamicBuffer(slot, 100);
    EXPECT_EQ(slot.used, 164u);

    // Fits: the buffer stays and writing goes on after the first write.
    slot.capacity = 1000;
    MTLBuffer* kept = slot.buffer;
    // The fit test counts 164 used + 128 padded = 292 against the capacity of 1000 set by hand.
    // The real buffer still has 164 bytes, so the write pointer may be compared here but not
    // written through.
    metal::EnsureDynamicBufferLength(slot, 64);
    EXPECT_EQ(slot.buffer, kept);
    EXPECT_EQ(metal::DynamicBufferWritePointer(slot), static_cast<uint8_t*>(kept->Contents()) + 164);

    // Does not fit: a buffer of used + padded bytes, written from 0.
    MTLRetain(kept);
    // 164 + 2064 = 2228 exceeds 1000. The new size counts the bytes already used as well as the
    // request, so a slot that overflowed gains spare room.
    metal::EnsureDynamicBufferLength(slot, 2000);
    EXPECT_NE(slot.buffer, kept);
    EXPECT_EQ(slot.capacity, 164u + 2064u);
    EXPECT_EQ(slot.used, 0u);
    MTLRelease(kept);
    MTLRelease(slot.buffer);
}

TEST_F(MetalDeviceTest, CustomIndexRingReplacesInFlightSlotsAndReusesCompletedOnes)
{
    CreateDevice();
    GfxDeviceMetal::FrameFinishedRendering(0);
    m_Device->StartFrameRendering(1);
    uint32_t bytes = 0;
    // Ten indices of 2 bytes make 20, while the slot's first buffer has 131072 bytes, room for
    // 65536 of them. Mapping does not move used; AdvanceDynamicBuffer does that afterwards.
    uint8_t* write = metal::MapDynamicIndexBuffer(10, &bytes);
    EXPECT_EQ(bytes, 20u);
    metal::DynamicBuffer& slot = metal::g_CustomIndexRing.slots[1];
    EXPECT_EQ(&metal::g_CustomIndexRing.Current(), &slot);
    EXPECT_EQ(slot.capacity, 131072u);
    EXPECT_EQ(write, static_cast<uint8_t*>(slot.buffer->Contents()));
    metal::AdvanceDynamicBuffer(slot, bytes);
    MTLBuffer* inFlight = slot.buffer;
    MTLRetain(inFlight);

    // Frame 4 takes slot 1 again while frame 1 is still on the GPU: a new buffer for this request.
    m_Device->StartFrameRendering(2);
    m_Device->StartFrameRendering(3);
    m_Device->StartFrameRendering(4);
    // Frames 1, 4 and 7 share slot 1. Rewinding used to 0 inside a buffer whose frame is still on
    // the GPU would overwrite indices being read, hence the replacement.
    EXPECT_EQ(slot.frame, 4);
    EXPECT_EQ(slot.used, 0u);
    metal::MapDynamicIndexBuffer(10, &bytes);
    EXPECT_NE(slot.buffer, inFlight);
    EXPECT_EQ(slot.capacity, metal::PaddedLength(20));
    MTLRelease(inFlight);

    // Once frame 4 completes, frame 7 writes into the same buffer from its start.
    MTLBuffer* completed = slot.buffer;
    GfxDeviceMetal::FrameFinishedRendering(4);
    m_Device->StartFrameRendering(5);
    m_Device->StartFrameRendering(6);
    m_Device->StartFrameRendering(7);
    EXPECT_EQ(metal::MapDynamicIndexBuffer(10, &bytes), static_cast<uint8_t*>(completed->Contents()));
    EXPECT_EQ(slot.buffer, completed);

    // Above 64,000 indices there is still room for all of them.
    metal::MapDynamicIndexBuffer(64001, &bytes);
    EXPECT_EQ(bytes, 128002u);
    EXPECT_GE(slot.capacity - slot.used, 128002u);
}

TEST_F(MetalDeviceTest, ConstantBuffersRotateFourAndReplaceOnlyThoseStillInFlight)
{
    CreateDevice();
    GfxDeviceMetal::FrameFinishedRendering(0);
    ConstantBuffersMetal& constants = m_Device->GetConstantBuffers();
    MTLBuffer* held[ConstantBuffersMetal::kBuffers] = {};
    for (int frame = 1; frame <= 4; ++frame)
    {
        m_Device->StartFrameRendering(frame);
        MTLBuffer* buffer = constants.GetCurrentBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->Length(), size_t(ConstantBuffersMetal::kBufferSize));
        EXPECT_EQ(buffer->label, "ConstBuffer_" + std::to_string(constants.GetCurrentIndex()));
        held[constants.GetCurrentIndex()] = buffer;
        MTLRetain(buffer);
    }
    // Frames 1-4 in flight: frames 5-8 get new buffers.
    for (int frame = 5; frame <= 8; ++frame)
    {
        // With four buffers, frame 5 returns to the index of frame 1. No frame after 0 has been
        // reported complete, so its contents must stay untouched.
        m_Device->StartFrameRendering(frame);
        EXPECT_NE(constants.GetCurrentBuffer(), held[constants.GetCurrentIndex()]) << frame;
        EXPECT_EQ(constants.GetCurrentBuffer()->label, "ConstBuffer_" + std::to_string(constants.GetCurrentIndex()));
    }
    for (MTLBuffer*& buffer : held)
    {
        MTLRelease(buffer);
        buffer = nullptr;
    }
    for (int i = 0; i < ConstantBuffersMetal::kBuffers; ++i)
    {
        held[i] = constants.GetBuffer(i);
        MTLRetain(held[i]);
    }
    // Everything up to frame 8 completed: frames 9-12 reuse the same four.
    GfxDeviceMetal::FrameFinishedRendering(8);
    for (int frame = 9; frame <= 12; ++frame)
    {
        m_Device->StartFrameRendering(frame);
        EXPECT_EQ(constants.GetCurrentBuffer(), held[constants.GetCurrentIndex()]) << frame;
        EXPECT_EQ(constants.GetDrawOffset(), 0);
    }
    for (MTLBuffer* buffer : held)
        MTLRelease(buffer);
}

TEST_F(MetalDeviceTest, ConstantDrawAreasAlignTo64AndCarryTheirValuesForward)
{
    CreateDevice();
    ConstantBuffersMetal& constants = m_Device->GetConstantBuffers();
    m_Device->StartFrameRendering(1);
    constants.BeginAllocConstants();
    // 64 and 36 bytes put the stages at 0 and 64 and end at 100, rounded up to 128 for the draw.
    // The stages lie back to back, so the 100 values written from stage 1 fill both.
    constants.AllocConstantSpace(1, 64);
    constants.AllocConstantSpace(2, 36);
    constants.EndAllocConstants();
    EXPECT_EQ(constants.GetDrawSize(), 128);
    EXPECT_EQ(constants.GetStageOffset(1), 0);
    EXPECT_EQ(constants.GetStageOffset(2), 64);
    uint8_t* values = constants.StageData(1);
    std::iota(values, values + 100, uint8_t(1));

    constants.CopyPreviousBlockForNewDrawCall();
    EXPECT_EQ(constants.GetDrawOffset(), 128);
    EXPECT_EQ(std::memcmp(constants.StageData(1), values, 100), 0);

    // The bindings point at this draw's stages, vertex at buffer 0, fragment at buffer 0.
    MTLRenderPassDescriptor pass;
    MTLCommandBuffer* commands = m_Shell.queue->CommandBuffer();
    MTLRenderCommandEncoder* encoder = commands->RenderCommandEncoder(pass);
    constants.BindBuffer(1, encoder);
    constants.BindBuffer(2, encoder);
    EXPECT_EQ(encoder->calls, (std::vector<std::string>{"vertexBuffer 0 128", "fragmentBuffer 0 192"}));
    EXPECT_EQ(encoder->vertexBuffers[0], constants.GetCurrentBuffer());
    EXPECT_EQ(encoder->fragmentBuffers[0], constants.GetCurrentBuffer());
    encoder->EndEncoding();
    MTLRelease(commands);

    // A copy that would run past the end starts the next buffer with the same values.
    while (constants.GetDrawOffset() + 2 * constants.GetDrawSize() <= ConstantBuffersMetal::kBufferSize)
        constants.CopyPreviousBlockForNewDrawCall();
    // The next block would span offset + size to offset + 2 * size, and the loop stopped because
    // that end passed the buffer's. The following copy must therefore change buffers and still
    // read the old block to carry 1-100 over.
    const int index = constants.GetCurrentIndex();
    constants.CopyPreviousBlockForNewDrawCall();
    EXPECT_NE(constants.GetCurrentIndex(), index);
    EXPECT_EQ(constants.GetDrawOffset(), 0);
    std::vector<uint8_t> expected(100);
    std::iota(expected.begin(), expected.end(), uint8_t(1));
    EXPECT_EQ(std::vector<uint8_t>(constants.StageData(1), constants.StageData(1) + 100), expected);

    // A draw area that does not fit in what is left opens the next buffer.
    constants.BeginAllocConstants();
    constants.AllocConstantSpace(1, ConstantBuffersMetal::kBufferSize - 64);
    constants.AllocConstantSpace(2, 1);
    constants.EndAllocConstants();
    // kBufferSize - 64 plus 1 byte rounds up to exactly kBufferSize. The previous draw occupies
    // the start of the current buffer, so the area needs another one, from offset 0.
    EXPECT_EQ(constants.GetDrawSize(), ConstantBuffersMetal::kBufferSize);
    EXPECT_EQ(constants.GetDrawOffset(), 0);
}

TEST_F(MetalDeviceTest, FogChangesLandInTheFogRingOnceEachAsFloatsAndHalves)
{
    CreateDevice();
    MTLBuffer* ring = m_Device->GetFogBuffer();
    GfxFogParams fog;
    fog.mode = kFogExp2;
    fog.density = 0.5f;
    const float color[4] = {1.0f, 0.5f, 0.25f, 0.0f};
    std::memcpy(fog.color, color, sizeof(color));
    m_Device->EnableFog(fog);
    EXPECT_EQ(m_Device->GetFogBufferOffset(), 32);
    ring->bytes[32] = 0xEE; // the same fog must not write again
    m_Device->EnableFog(fog);
    EXPECT_EQ(m_Device->GetFogBufferOffset(), 32);
    EXPECT_EQ(ring->bytes[32], 0xEE);

    fog.mode = kFogLinear;
    fog.start = 10.0f;
    fog.end = 30.0f;
    m_Device->EnableFog(fog);
    ASSERT_EQ(m_Device->GetFogBufferOffset(), 64);
    const float scale = 1.0f / 20.0f;
    // The comparison is exact, so these repeat the arithmetic in the same order; 30 * (1 / 20) may
    // round differently from 30 / 20. The range 10 to 30 gives about -0.05 and 1.5, and the
    // density is still 0.5.
    const float expected[4] = {0.5f * 1.2011224f, 0.5f * 1.442695f, -scale, 30.0f * scale};
    float params[4];
    std::memcpy(params, &ring->bytes[64], sizeof(params));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(params[i], expected[i]) << i;
    uint16_t halves[4];
    std::memcpy(halves, &ring->bytes[80], sizeof(halves));
    EXPECT_EQ((std::vector<uint16_t>(halves, halves + 4)), (std::vector<uint16_t>{0x3C00, 0x3800, 0x3400, 0x0000}));
    const Vector4f& built = m_Device->GetBuiltinParamValues().GetVectorParam(117);
    EXPECT_EQ(built.z, -scale);
    EXPECT_EQ(m_Device->GetBuiltinParamValues().GetVectorParam(116).y, 0.5f);

    // The ring wraps to its start instead of running past the 32 KiB buffer.
    for (int change = 1; change <= 1022; ++change)
    {
        // 32 KiB holds 1024 records of 32 bytes. Offset 64 is record 2, and 1022 more changes
        // reach 1024, which wraps to 0. Each density differs from the one before, as an equal fog
        // would not advance the ring.
        fog.density = float(change);
        m_Device->EnableFog(fog);
    }
    EXPECT_EQ(m_Device->GetFogBufferOffset(), 0);
}
