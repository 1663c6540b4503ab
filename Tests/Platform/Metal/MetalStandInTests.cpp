/*
 * Drives the in-process Metal objects the way a renderer would and checks what they compute,
 * refuse and record. Work is encoded into a command buffer, ended, committed and then completed;
 * results are read back from texture bytes, and misuse is read from the command buffer's list of
 * error strings. Some tests hold completion back to control when handlers run. That switch is
 * static and so shared by all command buffers, which is why each test that sets it also clears it.
 * Live-object counts check ownership.
 */
#include "Platform/Metal/Metal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The caller owns the returned texture and must release it. Asking for more than one sample also
// switches the type to multisample, so the two settings cannot disagree.
MTLTexture* MakeTexture(MTLDevice& device, uint32_t width, uint32_t height, MTLPixelFormat format,
                        uint32_t samples = 1, uint32_t levels = 1)
{
    MTLTextureDescriptor descriptor;
    descriptor.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.pixelFormat = format;
    descriptor.sampleCount = samples;
    descriptor.mipmapLevelCount = levels;
    return device.NewTexture(descriptor);
}

// Reads a single pixel as raw bytes in the texture's own channel order. Only one row is read, so
// the pixel size also serves as the row pitch. A refused read fails the test but still returns the
// zero-filled bytes.
std::vector<uint8_t> Pixel(MTLTexture* texture, uint32_t x, uint32_t y, uint32_t level = 0)
{
    std::vector<uint8_t> bytes(MTLPixelFormatBytes(texture->descriptor.pixelFormat));
    EXPECT_TRUE(texture->GetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), MTLRegionMake2D(x, y, 1, 1), level));
    return bytes;
}
} // namespace

TEST(MetalStandIn, PassesClearPoisonAndResolveInTheAttachmentsFormats)
{
    const int before = MTLStandInLiveObjects();
    MTLDevice device;
    MTLCommandQueue* queue = device.NewCommandQueue();
    MTLTexture* rgba = MakeTexture(device, 4, 2, MTLPixelFormatRGBA8Unorm);
    MTLTexture* bgra = MakeTexture(device, 4, 2, MTLPixelFormatBGRA8Unorm);
    MTLTexture* multi = MakeTexture(device, 2, 2, MTLPixelFormatRGBA8Unorm, 4);
    MTLTexture* resolved = MakeTexture(device, 2, 2, MTLPixelFormatRGBA8Unorm);
    MTLTexture* kept = MakeTexture(device, 1, 1, MTLPixelFormatRGBA8Unorm);
    const uint8_t keptBytes[4] = {1, 2, 3, 4};
    // Seeds known bytes, so that the load action on attachment 3 has something to preserve.
    kept->ReplaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, keptBytes, 4);

    MTLCommandBuffer* buffer = queue->CommandBuffer();
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0] = {rgba, nullptr, 0, 0, MTLLoadActionClear, MTLStoreActionStore, {1.0, 0.5, 0.0, 1.0}};
    pass.colorAttachments[1] = {bgra, nullptr, 0, 0, MTLLoadActionClear, MTLStoreActionStore, {1.0, 0.5, 0.0, 1.0}};
    // The samples are resolved into the second texture but not stored, so afterwards resolved
    // holds the clear colour while multi holds poison.
    pass.colorAttachments[2] = {multi, resolved, 0, 0, MTLLoadActionClear, MTLStoreActionMultisampleResolve,
                                {0.0, 1.0, 0.0, 1.0}};
    pass.colorAttachments[3] = {kept, nullptr, 0, 0, MTLLoadActionLoad, MTLStoreActionStore};
    // The test never releases an encoder, yet the live count balances at the end; only command
    // buffers, textures, queues and the like are the caller's to release.
    buffer->RenderCommandEncoder(pass)->EndEncoding();
    // Loads what the first pass left in bgra and then declines to store it. This buffer is encoded
    // only after the first has been checked, because it destroys bgra's contents.
    MTLRenderPassDescriptor dontCare;
    dontCare.colorAttachments[0].texture = bgra;
    dontCare.colorAttachments[0].loadAction = MTLLoadActionLoad;
    dontCare.colorAttachments[0].storeAction = MTLStoreActionDontCare;
    // Nothing runs before the commit.
    EXPECT_EQ(Pixel(rgba, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    buffer->Commit();
    buffer->WaitUntilCompleted();

    // The clear value 0.5 becomes 0.5 * 255 = 127.5, stored as 128. The bgra texture got the same
    // clear colour, but its bytes run blue, green, red, alpha, hence 0, 128, 255, 255 on the next
    // line. Reading the far corner (3, 1) shows that the clear reached the last pixel.
    EXPECT_EQ(Pixel(rgba, 3, 1), (std::vector<uint8_t>{255, 128, 0, 255}));
    EXPECT_EQ(Pixel(bgra, 3, 1), (std::vector<uint8_t>{0, 128, 255, 255}));
    EXPECT_EQ(Pixel(resolved, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(kept, 0, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
    // The multisample texture itself was not stored.
    EXPECT_EQ(multi->Storage(0)[0], kMTLStandInPoison);

    MTLCommandBuffer* second = queue->CommandBuffer();
    second->RenderCommandEncoder(dontCare)->EndEncoding();
    second->Commit();
    // A store action of DontCare overwrites the loaded pixels with poison, so code that relies on
    // undefined contents fails visibly. The read follows Commit without a wait: when buffers are
    // not held, the work is expected to be done once Commit returns.
    EXPECT_EQ(Pixel(bgra, 0, 0), (std::vector<uint8_t>(4, kMTLStandInPoison)));
    EXPECT_TRUE(buffer->errors.empty());
    EXPECT_TRUE(second->errors.empty());

    for (MTLObject* object : std::initializer_list<MTLObject*>{second, buffer, kept, resolved, multi, bgra, rgba, queue})
        MTLRelease(object);
    EXPECT_EQ(MTLStandInLiveObjects(), before + 1); // the device
}

TEST(MetalStandIn, ResolveAveragesTheSamples)
{
    MTLDevice device;
    MTLTexture* multi = MakeTexture(device, 1, 1, MTLPixelFormatR8Unorm, 4);
    MTLTexture* resolved = MakeTexture(device, 1, 1, MTLPixelFormatR8Unorm);
    // A 1x1 one-byte texture with four samples stores them as four consecutive bytes, so they can
    // be set directly to different values, which a clear could not do.
    multi->Storage(0) = {0, 100, 200, 255};
    MTLCommandQueue* queue = device.NewCommandQueue();
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0] = {multi, resolved, 0, 0, MTLLoadActionLoad, MTLStoreActionMultisampleResolve};
    buffer->RenderCommandEncoder(pass)->EndEncoding();
    buffer->Commit();
    // The sum is 555; adding 2 before dividing by 4 rounds to nearest and gives 139, where plain
    // integer division would give 138.
    EXPECT_EQ(Pixel(resolved, 0, 0)[0], (0 + 100 + 200 + 255 + 2) / 4);
    for (MTLObject* object : std::initializer_list<MTLObject*>{buffer, queue, resolved, multi})
        MTLRelease(object);
}

TEST(MetalStandIn, BlitsBoxFilterMipsAndCopyRegionsInOrder)
{
    MTLDevice device;
    // Three levels make the full chain for a 4x2 texture: 4x2, 2x1 and 1x1.
    MTLTexture* texture = MakeTexture(device, 4, 2, MTLPixelFormatR8Unorm, 1, 3);
    // With a row pitch of 4, the upper row is 0, 4, 8, 12 and the lower row is 16, 20, 24, 28.
    const uint8_t level0[8] = {0, 4, 8, 12, 16, 20, 24, 28};
    texture->ReplaceRegion(MTLRegionMake2D(0, 0, 4, 2), 0, level0, 4);
    MTLTexture* copy = MakeTexture(device, 2, 2, MTLPixelFormatR8Unorm);
    MTLTexture* other = MakeTexture(device, 2, 2, MTLPixelFormatRGBA8Unorm);

    MTLCommandQueue* queue = device.NewCommandQueue();
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    MTLBlitCommandEncoder* blit = buffer->BlitCommandEncoder();
    // A command buffer allows one open encoder at a time; asking for another returns null and logs
    // "encoder open".
    EXPECT_EQ(buffer->BlitCommandEncoder(), nullptr);
    blit->GenerateMipmaps(texture);
    // Takes the right half of level 0, which is 8, 12 over 24, 28, so the copy's corners read 8
    // and 28.
    blit->CopyFromTexture(texture, 0, 0, {2, 0, 0}, {2, 2, 1}, copy, 0, 0, {0, 0, 0});
    // One-byte and four-byte pixels cannot be copied into each other; the copy is refused and
    // logged, and the rest of the buffer still runs.
    blit->CopyFromTexture(texture, 0, 0, {0, 0, 0}, {1, 1, 1}, other, 0, 0, {0, 0, 0});
    blit->EndEncoding();
    // The encoder is already closed, so this call only adds an error. The pointer itself stays
    // usable after EndEncoding.
    blit->GenerateMipmaps(texture);
    buffer->Commit();

    EXPECT_EQ(Pixel(texture, 0, 0, 1)[0], 10); // (0 + 4 + 16 + 20) / 4
    // (8 + 12 + 24 + 28) / 4 = 18.
    EXPECT_EQ(Pixel(texture, 1, 0, 1)[0], 18);
    // Level 1 is only one row high, so the last level averages just two texels: (10 + 18) / 2 =
    // 14. It is built from level 1, which must therefore be filled first.
    EXPECT_EQ(Pixel(texture, 0, 0, 2)[0], 14);
    EXPECT_EQ(Pixel(copy, 0, 0)[0], 8);
    EXPECT_EQ(Pixel(copy, 1, 1)[0], 28);
    EXPECT_EQ(buffer->errors, (std::vector<std::string>{"encoder open", "copy between pixel formats",
                                                        "used after EndEncoding: GenerateMipmaps"}));
    for (MTLObject* object : std::initializer_list<MTLObject*>{buffer, queue, other, copy, texture})
        MTLRelease(object);
}

TEST(MetalStandIn, WritesAndReadsOutsideATextureAreRefused)
{
    MTLDevice device;
    MTLTexture* texture = MakeTexture(device, 4, 4, MTLPixelFormatRGBA8Unorm, 1, 2);
    std::vector<uint8_t> bytes(64);
    // Columns 3 and 4 are asked for, but the last column is 3. The whole write is refused, not
    // clipped.
    texture->ReplaceRegion(MTLRegionMake2D(3, 0, 2, 1), 0, bytes.data(), 8);
    // The texture has levels 0 and 1 only, so level 2 does not exist.
    texture->ReplaceRegion(MTLRegionMake2D(0, 0, 2, 2), 2, bytes.data(), 8);
    EXPECT_EQ(texture->rejectedWrites, 2);
    // Level 1 is 2x2, so row 2 is already outside although level 0 has four rows; the next call
    // reads row 1, the last valid one. Bounds have to be taken from the level, not from the base
    // size.
    EXPECT_FALSE(texture->GetBytes(bytes.data(), 16, MTLRegionMake2D(0, 2, 2, 1), 1));
    EXPECT_TRUE(texture->GetBytes(bytes.data(), 16, MTLRegionMake2D(0, 1, 2, 1), 1));
    // Refused writes are counted in rejectedWrites only, never as writes to a level.
    EXPECT_EQ(texture->writesPerLevel, (std::vector<int>{0, 0}));
    MTLRelease(texture);
}

TEST(MetalStandIn, HeldBuffersCompleteWhenTheTestSaysOnTheirOwnThread)
{
    MTLDevice device;
    MTLCommandQueue* queue = device.NewCommandQueue();
    // While this static switch is on, Commit does not complete a buffer; the test does that with
    // Complete. It has to be switched off again before the test ends, or buffers in later tests
    // would be held too.
    MTLCommandBuffer::SetHeld(true);
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    std::atomic<int> completed{0};
    std::thread::id handlerThread;
    buffer->AddCompletedHandler([&](MTLCommandBuffer*) {
        // Plain data, written before the atomic increment and read only after WaitUntilCompleted
        // has returned.
        handlerThread = std::this_thread::get_id();
        completed.fetch_add(1);
    });
    buffer->Commit();
    EXPECT_EQ(completed.load(), 0);
    buffer->Complete();
    // Waiting has to cover the handlers as well as the work, because the handler writes to locals
    // of this test through references.
    buffer->WaitUntilCompleted();
    EXPECT_EQ(completed.load(), 1);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    MTLCommandBuffer::SetHeld(false);
    MTLRelease(buffer);
    MTLRelease(queue);
}

TEST(MetalStandIn, BuffersCompleteInTheOrderTheyStartedCompleting)
{
    // The first buffer's handler is held until the second buffer has started completing: the
    // second's handler must still come after it, as the engine's safe frame relies on.
    MTLDevice device;
    MTLCommandQueue* queue = device.NewCommandQueue();
    MTLCommandBuffer::SetHeld(true);
    // Guards seen and both flags, which the handlers and the test thread share.
    std::mutex lock;
    std::condition_variable changed;
    // A wrong order would be a race that shows only now and then, so the scenario is repeated.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<std::string> seen;
        bool firstStarted = false;
        bool release = false;
        MTLCommandBuffer* first = queue->CommandBuffer();
        MTLCommandBuffer* second = queue->CommandBuffer();
        first->AddCompletedHandler([&](MTLCommandBuffer*) {
            std::unique_lock<std::mutex> held(lock);
            firstStarted = true;
            changed.notify_all();
            // The wait gives up the lock while it blocks. Without that, the test thread could
            // neither see firstStarted nor set release, and the round would deadlock.
            changed.wait(held, [&] { return release; });
            seen.push_back("first");
        });
        second->AddCompletedHandler([&](MTLCommandBuffer*) {
            std::lock_guard<std::mutex> held(lock);
            seen.push_back("second");
        });
        first->Commit();
        second->Commit();
        first->Complete();
        {
            std::unique_lock<std::mutex> held(lock);
            // Makes sure the first handler is running and blocked before the second buffer starts
            // to complete; otherwise the order might come out right by luck.
            changed.wait(held, [&] { return firstStarted; });
        }
        second->Complete();
        {
            // The flag is set under the lock, so the handler cannot test it, find it false and
            // then miss the notification.
            std::lock_guard<std::mutex> held(lock);
            release = true;
        }
        changed.notify_all();
        // Both waits must return before the round ends, because the handlers refer to seen and the
        // flags, which are local to the round.
        second->WaitUntilCompleted();
        first->WaitUntilCompleted();
        EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
        MTLRelease(first);
        MTLRelease(second);
    }
    MTLCommandBuffer::SetHeld(false);
    MTLRelease(queue);
}

TEST(MetalStandIn, ABufferKeepsReleasedAttachmentsAliveUntilItIsGone)
{
    MTLDevice device;
    // Taken after the device is made, unlike in other tests, so the device is already included in
    // the count.
    const int before = MTLStandInLiveObjects();
    MTLTexture* texture = MakeTexture(device, 2, 2, MTLPixelFormatRGBA8Unorm);
    MTLCommandQueue* queue = device.NewCommandQueue();
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0] = {texture, nullptr, 0, 0, MTLLoadActionClear, MTLStoreActionStore, {1, 1, 1, 1}};
    buffer->RenderCommandEncoder(pass)->EndEncoding();
    // Drops the test's only reference while the pass is still pending. From here on the command
    // buffer alone keeps the texture alive, and releasing the buffer must free it.
    MTLRelease(texture);
    buffer->Commit(); // writes into the texture the buffer still holds
    buffer->WaitUntilCompleted();
    MTLRelease(buffer);
    EXPECT_EQ(MTLStandInLiveObjects(), before + 1); // the queue
    MTLRelease(queue);
}

TEST(MetalStandIn, TheBundleAnswersTheDescriptorClassesUnlessWithheld)
{
    MTLBundle bundle;
    bundle.withheld.insert("MTLVertexDescriptor");
    MTLClass* sampler = bundle.ClassNamed("MTLSamplerDescriptor");
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->name, "MTLSamplerDescriptor");
    // Asking twice gives the same object, so class pointers can be compared or cached.
    EXPECT_EQ(bundle.ClassNamed("MTLSamplerDescriptor"), sampler);
    EXPECT_EQ(bundle.ClassNamed("MTLVertexDescriptor"), nullptr);
    EXPECT_EQ(bundle.ClassNamed("NSObject"), nullptr);
}

TEST(MetalStandIn, DrawsAreRecordedOnlyWhenPipelineAttachmentsAndRangesAgree)
{
    const int before = MTLStandInLiveObjects();
    MTLDevice device;
    MTLTexture* color = MakeTexture(device, 4, 4, MTLPixelFormatBGRA8Unorm);
    MTLVertexDescriptor* vertices = new MTLVertexDescriptor;
    // Attribute 0 reads three floats at offset 0 from buffer 1, whose stride is 16 bytes per
    // vertex.
    vertices->attributes[0] = {MTLVertexFormatFloat3, 0, 1};
    vertices->layouts[1] = {16, MTLVertexStepFunctionPerVertex, 1};
    MTLRenderPipelineDescriptor descriptor;
    descriptor.vertexDescriptor = vertices;
    descriptor.colorPixelFormats[0] = MTLPixelFormatBGRA8Unorm;
    descriptor.label = "good";
    std::string error;
    MTLRenderPipelineState* good = device.NewRenderPipelineState(descriptor, &error);
    ASSERT_NE(good, nullptr);
    // The descriptor is changed and used again. The pipeline built before keeps its own BGRA
    // format, as its accepted draws below show.
    descriptor.colorPixelFormats[0] = MTLPixelFormatRGBA8Unorm;
    MTLRenderPipelineState* otherFormat = device.NewRenderPipelineState(descriptor, &error);
    // Format 0 is the invalid one and makes pipeline creation fail with a message naming the
    // attribute. This edits the vertex descriptor that the two finished pipelines were built from,
    // and good still draws correctly afterwards.
    vertices->attributes[1] = {MTLVertexFormatInvalid, 0, 1};
    EXPECT_EQ(device.NewRenderPipelineState(descriptor, &error), nullptr);
    EXPECT_EQ(error, "vertex attribute 1 has format 0");
    MTLRelease(vertices);

    MTLBuffer* vertexData = device.NewBuffer(nullptr, 16 * 3); // three vertices
    // Index 3 names a fourth vertex, one past the three that vertexData holds.
    const uint16_t indices[3] = {0, 1, 3};
    MTLBuffer* indexData = device.NewBuffer(indices, sizeof(indices));
    MTLCommandQueue* queue = device.NewCommandQueue();
    MTLCommandBuffer* buffer = queue->CommandBuffer();
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0] = {color, nullptr, 0, 0, MTLLoadActionClear, MTLStoreActionStore};
    MTLRenderCommandEncoder* encoder = buffer->RenderCommandEncoder(pass);
    // The calls from here on add one missing piece at a time: no pipeline, then a pipeline of the
    // wrong colour format, then the right pipeline without its vertex buffer. Each is refused for
    // its own reason, and the encoder stays usable.
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->SetRenderPipelineState(otherFormat);
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->SetRenderPipelineState(good);
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->SetVertexBuffer(vertexData, 0, 1);
    // The first accepted draw: vertices 0 to 2 cover bytes 0 to 47, exactly the buffer.
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    // Starting at vertex 1 reaches vertex 3, which begins at byte 48, just past the end.
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 1, 3);
    // The three indices lie inside the index buffer, but the value 3 points beyond the vertex
    // data. The range check must therefore read the indices and not just count them.
    encoder->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indexData, 0);
    // The second accepted draw: the first two indices are 0 and 1, both within the data.
    encoder->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 2, MTLIndexTypeUInt16, indexData, 0);
    // Two 32-bit indices need 8 bytes, but the index buffer holds 6.
    encoder->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 2, MTLIndexTypeUInt32, indexData, 0);
    encoder->EndEncoding();
    encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    // Only the draws of vertices 0 to 2 and of two 16-bit indices count. The errors are compared
    // before the commit, so each draw is checked while it is being encoded.
    EXPECT_EQ(encoder->draws, 2);
    EXPECT_EQ(buffer->errors,
              (std::vector<std::string>{"draw without a pipeline", "pipeline colour format 0 does not match the pass",
                                        "vertex buffer 1 not bound", "vertex buffer 1 read out of range",
                                        "vertex buffer 1 read out of range", "index buffer read out of range",
                                        "used after EndEncoding: DrawPrimitives"}));
    buffer->Commit();
    for (MTLObject* object :
         std::initializer_list<MTLObject*>{buffer, queue, indexData, vertexData, otherFormat, good, color})
        MTLRelease(object);
    EXPECT_EQ(MTLStandInLiveObjects(), before + 1);
}

// Bytes a draw reads (streams over the drawn vertex range, indices, the functions' declared
// buffers) must be what they were at encoding until the buffer completes.
TEST(MetalStandIn, HazardCheckComparesEachDrawsBytesAtRunAndCompletion)
{
    const int before = MTLStandInLiveObjects();
    MTLDevice device;
    MTLTexture* color = MakeTexture(device, 4, 4, MTLPixelFormatBGRA8Unorm);
    MTLVertexDescriptor* vertices = new MTLVertexDescriptor;
    vertices->attributes[0] = {MTLVertexFormatFloat2, 0, 1};
    vertices->layouts[1] = {8, MTLVertexStepFunctionPerVertex, 1};
    MTLFunction* vertexFunction = new MTLFunction("xlatMtlMain");
    // Declares by hand that the function reads 16 bytes from buffer 0. Only those bytes of the
    // 64-byte constants buffer are watched.
    vertexFunction->bufferReads = {{0, 16}};
    MTLRenderPipelineDescriptor descriptor;
    descriptor.vertexDescriptor = vertices;
    descriptor.vertexFunction = vertexFunction;
    descriptor.colorPixelFormats[0] = MTLPixelFormatBGRA8Unorm;
    std::string error;
    MTLRenderPipelineState* pipeline = device.NewRenderPipelineState(descriptor, &error);
    MTLFunction* fragmentOnly = new MTLFunction("f");
    descriptor.vertexFunction = nullptr;
    // A fragment function alone is not enough: without a vertex function no pipeline is made.
    descriptor.fragmentFunction = fragmentOnly;
    EXPECT_EQ(device.NewRenderPipelineState(descriptor, &error), nullptr);
    EXPECT_EQ(error, "no vertex function");
    // The pipeline is used long after these releases, so it must not depend on the test's own
    // references.
    MTLRelease(vertices);
    MTLRelease(vertexFunction);
    MTLRelease(fragmentOnly);

    MTLBuffer* constants = device.NewBuffer(nullptr, 64);
    MTLBuffer* stream = device.NewBuffer(nullptr, 8 * 8);
    // The draw covers vertices 0 to 2, which is bytes 0 to 23 of the stream, although the stream
    // has room for eight vertices.
    const uint16_t indices[3] = {0, 1, 2};
    MTLBuffer* indexData = device.NewBuffer(indices, sizeof(indices));
    MTLCommandQueue* queue = device.NewCommandQueue();
    struct Case
    {
        const char* name;
        int buffer; // 0 constants, 1 stream, 2 indices
        size_t byte;
        bool atRun; // changed before commit, else between commit and completion
        std::vector<std::string> errors;
    };
    // Offsets sit on either side of what the draw reads. Constants byte 16 is the first one past
    // the declared 16, and stream byte 24 is the first of vertex 3, so changing either is allowed.
    // Constants byte 4, stream byte 20 (inside vertex 2) and index byte 0 are read, so changing
    // them is a hazard.
    const Case cases[] = {
        {"unread bytes", 0, 16, true, {}},
        {"unread vertex", 1, 3 * 8, true, {}},
        {"constants", 0, 4, true, {"hazard: vertex function buffer 0 of draw 0 changed after encoding"}},
        {"stream", 1, 2 * 8 + 4, false, {"hazard: vertex buffer 1 of draw 0 changed after encoding"}},
        {"indices", 2, 0, false, {"hazard: index buffer of draw 0 changed after encoding"}},
    };
    // Held buffers leave a gap between Commit and completion, which the cases with atRun false
    // need in order to change a byte there.
    MTLCommandBuffer::SetHeld(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLCommandBuffer* buffer = queue->CommandBuffer();
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0] = {color, nullptr, 0, 0, MTLLoadActionDontCare, MTLStoreActionStore};
        MTLRenderCommandEncoder* encoder = buffer->RenderCommandEncoder(pass);
        encoder->SetRenderPipelineState(pipeline);
        encoder->SetVertexBuffer(constants, 0, 0);
        encoder->SetVertexBuffer(stream, 0, 1);
        encoder->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indexData, 0);
        encoder->EndEncoding();
        MTLBuffer* changed = c.buffer == 0 ? constants : c.buffer == 1 ? stream : indexData;
        if (c.atRun)
            changed->bytes[c.byte] ^= 1;
        buffer->Commit();
        if (!c.atRun)
            changed->bytes[c.byte] ^= 1;
        // There is no call to Complete in this loop: waiting on a held buffer is enough to
        // complete it.
        buffer->WaitUntilCompleted();
        EXPECT_EQ(buffer->errors, c.errors);
        EXPECT_EQ(buffer->hazards, int(c.errors.size()));
        // Flips the same bit back, because all cases share these buffers and the next one must
        // start from the original data.
        changed->bytes[c.byte] ^= 1;
        MTLRelease(buffer);
    }
    MTLCommandBuffer::SetHeld(false);
    for (MTLObject* object : std::initializer_list<MTLObject*>{queue, indexData, stream, constants, pipeline, color})
        MTLRelease(object);
    EXPECT_EQ(MTLStandInLiveObjects(), before + 1);
}
