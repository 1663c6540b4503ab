/*
 * Replays a stream of graphics commands on the real device, on a thread of its own or on the
 * caller's. RunCommand reads one command id and its values from a ThreadedStreamBuffer and makes
 * the matching device call; the thread loop and CallImmediate both drive it. Display lists are
 * played by switching the current stream to the list's bytes and back again, with a stack of lists
 * and streams indexed by call depth. Results reach the client through pointers and records carried
 * in the stream, followed where the client must wait by a semaphore signal, a fence count or a
 * write into the stream itself. Device ownership has to be handed between threads in a fixed order
 * at startup, on request and at shutdown.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommandBlocks.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Written by the thread that executes commands; atomic so that a reader on another thread is sound.
std::atomic<int> s_LastCommand{0};

// A wait that returns without its signal would let the client read results not yet written.
void WaitOrDie(Semaphore& semaphore)
{
    // Aborting ends the process on the spot, so no caller of this helper has to handle a failed
    // wait: when it returns, the signal has been received.
    if (!semaphore.WaitForSignal())
    {
        std::fprintf(stderr, "Fatal: a graphics device worker semaphore wait failed\n");
        std::abort();
    }
}

// How many of a counted group of entries fit the local arrays. The writer never sends more; should a
// count be larger, its entries are still all read, so the stream stays in step, and the rest left out.
uint32_t KeptEntries(uint32_t count, uint32_t limit, const char* command)
{
    // With a limit of 16, a count of 16 is returned unchanged and logs nothing, while 20 logs an
    // error and returns 16. The caller must still read 20 entries from the stream.
    if (count <= limit)
        return count;
    ErrorString(Format("%s: %u entries where a call takes at most %u; the rest are left out", command, unsigned(count),
                       unsigned(limit)));
    return limit;
}

// Reads the entries of a counted group, one value of each array per entry, in the order of the
// arrays; only the first `kept` go into the arrays.
template<class... T>
void ReadEntries(ThreadedStreamBuffer& stream, uint32_t count, uint32_t kept, T*... arrays)
{
    // The loop runs to `count`, not to `kept`. With count 3, kept 2 and arrays a and b, the stream
    // is read as a0 b0 a1 b1 a2 b2 and the last pair is dropped.
    for (uint32_t i = 0; i < count; ++i)
        ([&] {
            // The read stands outside the test, so a surplus entry is consumed too. The fold over
            // the comma operator runs the arrays strictly from left to right, which is what ties
            // the argument order to the stream order.
            const T value = stream.ReadValue<T>();
            if (i < kept)
                arrays[i] = value;
        }(), ...);
}

// A counted group as the resource update writes it: the count, then the entries.
template<class... T>
uint32_t ReadEntryGroup(ThreadedStreamBuffer& stream, const char* command, uint32_t limit, T*... arrays)
{
    // The count must come directly before its entries for this helper to fit. The constant buffer
    // update has a mask between the two and therefore calls KeptEntries and ReadEntries itself.
    const uint32_t count = stream.ReadValue<uint32_t>();
    const uint32_t kept = KeptEntries(count, limit, command);
    ReadEntries(stream, count, kept, arrays...);
    return kept;
}
} // namespace

// The bytes of the capability record behind its string members: what the reply carries.
static const uint8_t* GraphicsCapsReplyBytes(const GraphicsCaps& caps, int& size)
{
    // The reply is a raw byte copy, so it must start behind the last string: copying a string's
    // bytes would copy its internal pointers. A new string member therefore has to be declared
    // before vendorId, and plain values that should travel go behind it.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&caps);
    const uint8_t* first = reinterpret_cast<const uint8_t*>(&caps.vendorId);
    // The size is the whole record less the offset of vendorId. If the record had 400 bytes and
    // vendorId lay at offset 96, 304 bytes would be carried.
    size = int(sizeof(GraphicsCaps) - size_t(first - base));
    return first;
}

// Takes the size from the same helper that the reply and the copy use, so the three agree on where
// the carried part begins and how long it is.
int GetGraphicsCapsReplySize()
{
    int size = 0;
    GraphicsCapsReplyBytes(gGraphicsCaps, size);
    return size;
}

// Overwrites the part of gGraphicsCaps from vendorId onwards and leaves the strings before it as
// they are.
void CopyGraphicsCapsReply(const void* data, int size)
{
    int capacity = 0;
    uint8_t* first = const_cast<uint8_t*>(GraphicsCapsReplyBytes(gGraphicsCaps, capacity));
    // The smaller of the two sizes is copied. A longer reply can't write past the record, and a
    // shorter one leaves the remaining members with the values they had.
    std::memcpy(first, data, size_t(size < capacity ? size : capacity));
}

// The command queue is borrowed: it serves as the current stream while no list is playing, and the
// destructor doesn't delete it. The streams that play display lists are created and owned here.
// The device and the thread stay null until Startup.
GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue)
    : m_CallDepth(0)
    , m_MaxCallDepth(maxCallDepth)
    , m_Thread(nullptr)
    , m_CurrentStream(commandQueue)
    , m_CommandQueue(commandQueue)
    , m_CPUFence(0)
    , m_Device(nullptr)
    , m_Quit(false)
    , m_SkinGroup(-1)
    , m_CalledLists{}
    , m_ListStreams{}
{
    // A depth that is negative or too large is replaced by kMaxCallDepth, since the depth indexes
    // the fixed arrays of lists and streams. Zero is kept, and then EnterDisplayList refuses every
    // list.
    if (m_MaxCallDepth > kMaxCallDepth || m_MaxCallDepth < 0)
        m_MaxCallDepth = kMaxCallDepth;
    // One stream for each nesting level, made once and reopened over a new list's bytes at each
    // call, so that an outer list keeps its read position while an inner one plays.
    for (ThreadedStreamBuffer*& stream : m_ListStreams)
        stream = new ThreadedStreamBuffer();
    m_LastFrameStats.ResetFrame();
    // Raises this event once in advance, so the first wait for it returns without any command
    // having run.
    SignalEvent(kEventTypeTimerQueries);
}

// With a thread, a quit command must have been executed or be on its way in the queue, because the
// join below returns only after the worker loop has ended.
GfxDeviceWorker::~GfxDeviceWorker()
{
    for (ThreadedStreamBuffer* stream : m_ListStreams)
    {
        stream->Destroy();
        delete stream;
    }
    // Remembered before the pointer is cleared, because the device teardown below depends on
    // whether another thread had owned the device.
    const bool hadThread = m_Thread != nullptr;
    if (m_Thread)
    {
        // The join comes before the device is touched: the worker uses the device up to its last
        // step, where it gives up ownership.
        m_Thread->WaitForExit();
        delete m_Thread;
        m_Thread = nullptr;
    }
    if (m_Device)
    {
        // The worker released the device when its loop ended, so this thread has to take it before
        // destroying it. Without a worker thread the ownership was never given away by Startup,
        // and nothing is taken here.
        if (hadThread)
            m_Device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        DestroyRealGfxDevice();
        m_Device = nullptr;
    }
}

// Creates the real device and, if asked, the thread that replays commands on it. Null is returned
// when creation fails or the device isn't threadable, and in both cases m_Device stays null and no
// thread is started. Without a thread, commands are run by whoever calls RunCommand or
// CallImmediate.
GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded, bool forceRef)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, forceRef);
    if (!device)
        return nullptr;
    // Replay needs the threadable operations; a device without them cannot stand behind a client.
    if (!device->IsThreadable())
    {
        ErrorString("The real graphics device is not threadable");
        delete device;
        return nullptr;
    }
    // The downcast is unchecked and relies on the IsThreadable test above.
    m_Device = static_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(m_Device);
    if (threaded)
    {
        m_Thread = new Thread();
        m_Thread->SetName(kGfxDeviceWorkerThreadName);
        // Ownership must be given up before the thread runs, because acquiring it is the first
        // thing the worker does with the device.
        m_Device->ReleaseThreadOwnership();
        m_Thread->Run(RunGfxDeviceWorker, this, 0, -1);
        m_Thread->SetPriority(kNormalPriority);
    }
    return m_Device;
}

// Null tells the caller that no worker thread exists, either because Startup was called without
// threading or because it hasn't been called.
const char* GfxDeviceWorker::GetThreadName() const
{
    return m_Thread ? m_Thread->GetName() : nullptr;
}

// Body of the worker thread. It takes the device over, tells it that it was created, runs commands
// until one sets m_Quit, and hands the device back for the destructor.
void* GfxDeviceWorker::RunGfxDeviceWorker(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    // Both forms of ownership are taken before OnDeviceCreated, so the device's own setup already
    // runs on the thread that will issue its calls.
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    worker->m_Device->OnDeviceCreated(true);
    // The current stream is looked up again for each command, because a display list call or end
    // replaces it. m_Quit is tested between commands, so the quit command itself is completed,
    // including its signal.
    while (!worker->m_Quit)
        worker->RunCommand(*worker->m_CurrentStream);
    // The destructor destroys the device on the client's thread: a context left current here
    // could not be made current there.
    worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

int GfxDeviceWorker::GetLastCommand()
{
    // Relaxed order is enough for a number used in diagnostics: no other data is published through
    // it.
    return s_LastCommand.load(std::memory_order_relaxed);
}

void GfxDeviceWorker::ResetLastCommand()
{
    s_LastCommand.store(0, std::memory_order_relaxed);
}

// Each signal should be met by exactly one wait. A signal nobody waits for would remain in the
// semaphore and let a later wait return before its own result is written.
void GfxDeviceWorker::Signal()
{
    m_SignalSemaphore.Signal();
}

// Waits for one command that ends in Signal. The commands share this one semaphore, so waits are
// matched to signals by order alone, not by command.
void GfxDeviceWorker::WaitForSignal()
{
    WaitOrDie(m_SignalSemaphore);
}

// Events have a semaphore for each type, apart from the one for results, so a pending present
// signal can't be mistaken for the reply to a readback.
void GfxDeviceWorker::SignalEvent(EventType type)
{
    m_EventSemaphores[type].Signal();
}

void GfxDeviceWorker::WaitForEvent(EventType type)
{
    WaitOrDie(m_EventSemaphores[type]);
}

// Polls the count with short sleeps instead of blocking on a semaphore. The acquire load pairs
// with the release increment of the fence command: once the fence is seen as reached, what the
// worker wrote before it is visible here too.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (!CPUFenceReached(fence, m_CPUFence.load(std::memory_order_acquire)))
        Thread::Sleep(0.001);
}

// Hands out the draw statistics of the last SynchronizeStats command. The lock is the one held
// there during the copy, so a reader never gets a half-updated set.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    Mutex::AutoLock lock(m_StatsLock);
    stats.CopyAllDrawStats(m_LastFrameStats);
}

// Returns the payload of a command either in place or gathered in m_Staging. The pointer holds
// until the stream's bytes are released or the staging buffer is next used, so the device call
// must come before either. Callers copy their command values first, as the bytes read so far may
// be given back here.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, int size)
{
    // A payload over half the buffer on the main queue is fetched in chunks. With a buffer of 1000
    // bytes, 501 go through staging and 500 are read in place. Inside a list the bytes already lie
    // in the list's own memory, so they are read in place at any size.
    const int half = int(stream.GetCurrentSize() / 2);
    if (size > half && m_CallDepth < 1)
    {
        m_Staging.resize_uninitialized(size_t(size));
        stream.ReadStreamingData(m_Staging.data(), unsigned(size), 4, kGfxStreamingChunkSize);
        return m_Staging.data();
    }
    // Gives back what this command has read so far, which makes room for the writer before a wait
    // for a large block.
    stream.ReadReleaseData();
    return stream.ReadBytes(unsigned(size), 4);
}

// Sends a reply back through the stream itself: the writer reserved a slot made of a 32-bit count
// and room for a chunk, and this fills both.
void GfxDeviceWorker::WritebackData(ThreadedStreamBuffer& stream, const void* data, int dataSize)
{
    const int chunkSize = stream.ReadValue<int32_t>();
    // The slot is four bytes for the count plus the chunk rounded up to a multiple of four. For a
    // chunk of 10, (10 + 7) & ~3 is 16, that is 4 + 12; for a chunk of 8 it is 12, that is 4 + 8.
    uint8_t* slot = static_cast<uint8_t*>(stream.ReadBytes(unsigned(chunkSize + 7) & ~3u, 4));
    // At most one chunk is answered: data longer than the chunk is cut, and shorter data is
    // announced with its real length.
    const int n = chunkSize < dataSize ? chunkSize : dataSize;
    if (n >= 1)
        std::memcpy(slot + 4, data, size_t(n));
    // The count is stored last, with release order. A client that polls it with an acquire load
    // and sees the new value also sees the bytes copied above; storing it first would announce
    // data not yet there.
    reinterpret_cast<std::atomic<int32_t>*>(slot)->store(n, std::memory_order_release);
    // The slot is given back after it is filled, since releasing it earlier would allow the writer
    // to reuse it during the copy.
    stream.ReadReleaseData();
}

// Turns a client's surface record into the device's handle at replay time. A null record gives an
// invalid handle, and a record with a real surface gives that one. A back buffer record without
// one is resolved by asking the device now, with `color` choosing between its two surfaces.
// Callers that need a valid target must test the result.
RenderSurfaceHandle GfxDeviceWorker::RealSurface(const ClientDeviceRenderSurface* record, bool color) const
{
    if (!record)
        return RenderSurfaceHandle();
    if (record->realSurface.IsValid() || !record->backBuffer)
        return record->realSurface;
    return color ? m_Device->GetBackBufferColorSurface() : m_Device->GetBackBufferDepthSurface();
}

// Pushes a list on the call stack and makes its bytes the current stream; the list's end command
// pops it. On refusal the current stream and the depth are unchanged, so replay goes on behind the
// call.
bool GfxDeviceWorker::EnterDisplayList(ThreadedDisplayList* list)
{
    // From the main queue the call brings its reference; a call inside a list, played as often as
    // that list is, takes one here.
    const bool ownsReference = m_CallDepth == 0;
    if (m_CallDepth >= m_MaxCallDepth)
    {
        ErrorString(Format("Display lists nest deeper than %d: the list is not played", m_MaxCallDepth));
        // The reference that came with the call would otherwise have no one to drop it, because a
        // refused list never reaches its end command. A nested call has taken none yet.
        if (ownsReference)
            list->Release();
        return false;
    }
    if (!ownsReference)
        list->AddRef();
    // The list is kept at its level so that the end command can find and release it. From depth 0
    // it takes slot 0 and the depth becomes 1; a list called from within it takes slot 1.
    m_CalledLists[m_CallDepth] = list;
    ThreadedStreamBuffer& stream = *m_ListStreams[m_CallDepth];
    // The level's stream may still be set up over the last list played at this depth, so it is
    // torn down before it is opened on the new bytes. Those bytes aren't copied, which is why the
    // list needs a reference while it plays.
    stream.Destroy();
    stream.CreateReadOnly(list->GetData(), list->GetSize());
    m_CurrentStream = &stream;
    ++m_CallDepth;
    return true;
}

// Plays a list to its end on the calling thread, without the command queue. Called at depth 0 it
// uses up one reference of the caller, whether the list is played or refused.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    const int depth = m_CallDepth;
    if (!EnterDisplayList(list))
        return;
    // Lists called from this one raise the depth further and lower it again at their end, so the
    // loop stops just when this list's own end command restores the starting depth. A list must
    // therefore close with that command.
    while (m_CallDepth > depth)
        RunCommand(*m_CurrentStream);
}

// Reports the id with the one executed before it, which helps to find the command whose values
// were read wrongly, and ends the process.
void GfxDeviceWorker::HandleUnknownCommand(int id)
{
    const int last = s_LastCommand.load(std::memory_order_relaxed);
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", id, last));
    // The format has no lengths: what follows would be read as commands.
    std::fprintf(stderr, "Fatal: Gfx command not handled: %d (Last command: %d)\n", id, last);
    std::abort();
}

// Executes one command from the given stream, the main queue or a display list. A command may
// change m_CurrentStream, so the caller must fetch the stream again for the next one.
void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    // Values are read in place and dead once their command is done: a wait for the rest of this
    // command may hand the earlier ones back to the writer.
    stream.ReadSetReleasePoint();
    const int id = stream.ReadValue<int32_t>();
    GfxThreadableDevice& device = *m_Device;

    // Each case must read exactly the values its writer put in, in the same order and with the
    // same alignment. A value left unread would be taken for the next command's id. Bytes used in
    // place must be finished with before ReadReleaseData, after which the writer may overwrite
    // them.
    switch (id)
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        break;
    case kGfxCmd_SetMaxBufferedFrames:
        device.SetMaxBufferedFrames(stream.ReadValue<int32_t>());
        break;
    case kGfxCmd_Clear:
    {
        const GfxCmdClear& clear = stream.ReadValue<GfxCmdClear>();
        device.Clear(clear.clearFlags, clear.color, clear.depth, clear.stencil);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetUserBackfaceMode:
        device.SetUserBackfaceMode(stream.ReadValue<uint32_t>() != 0);
        break;
    case kGfxCmd_SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(stream.ReadValue<uint32_t>() != 0);
        break;
    case kGfxCmd_CreateBlendState:
    {
        // The record belongs to both sides: the client names the state by it at once, and the real
        // state is filled in here when the command is replayed. Later commands in the stream find
        // it filled because they run afterwards.
        ClientDeviceBlendState* record = stream.ReadValue<ClientDeviceBlendState*>();
        record->realState = device.CreateBlendState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDeviceDepthState* record = stream.ReadValue<ClientDeviceDepthState*>();
        record->realState = device.CreateDepthState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientDeviceStencilState* record = stream.ReadValue<ClientDeviceStencilState*>();
        record->realState = device.CreateStencilState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientDeviceRasterState* record = stream.ReadValue<ClientDeviceRasterState*>();
        record->realState = device.CreateRasterState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetBlendState:
    {
        // The pointer is read in a statement of its own because C++ leaves the order of argument
        // evaluation open. The real state is looked up now rather than when the command was
        // written, as it may not have existed then. A null record selects a null state.
        const ClientDeviceBlendState* record = stream.ReadValue<const ClientDeviceBlendState*>();
        device.SetBlendState(record ? record->realState : nullptr, stream.ReadValue<float>());
        break;
    }
    case kGfxCmd_SetDepthState:
    {
        const ClientDeviceDepthState* record = stream.ReadValue<const ClientDeviceDepthState*>();
        device.SetDepthState(record ? record->realState : nullptr);
        break;
    }
    case kGfxCmd_SetStencilState:
    {
        const ClientDeviceStencilState* record = stream.ReadValue<const ClientDeviceStencilState*>();
        device.SetStencilState(record ? record->realState : nullptr, stream.ReadValue<int32_t>());
        break;
    }
    case kGfxCmd_SetRasterState:
    {
        const ClientDeviceRasterState* record = stream.ReadValue<const ClientDeviceRasterState*>();
        device.SetRasterState(record ? record->realState : nullptr);
        break;
    }
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(stream.ReadValue<uint32_t>() != 0);
        break;
    case kGfxCmd_SetWorldMatrix:
        device.SetWorldMatrix(stream.ReadValue<Matrix4x4f>().GetPtr());
        break;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(stream.ReadValue<Matrix4x4f>().GetPtr());
        break;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(stream.ReadValue<Matrix4x4f>());
        break;
    case kGfxCmd_SetInverseScale:
        device.SetInverseScale(stream.ReadValue<float>());
        break;
    case kGfxCmd_SetNormalizationBackface:
    {
        const GfxCmdNormalizationBackface& value = stream.ReadValue<GfxCmdNormalizationBackface>();
        // The backface flag is taken from the low byte alone, so 1 means true and 0x100 means
        // false.
        device.SetNormalizationBackface(NormalizationMode(value.mode), (value.backface & 0xFF) != 0);
        break;
    }
    case kGfxCmd_SetFFLighting:
    {
        const GfxCmdFFLighting& value = stream.ReadValue<GfxCmdFFLighting>();
        device.SetFFLighting(value.on != 0, value.separateSpecular != 0, ColorMaterialMode(value.colorMaterial));
        break;
    }
    case kGfxCmd_SetMaterial:
    {
        const GfxCmdMaterial& value = stream.ReadValue<GfxCmdMaterial>();
        device.SetMaterial(value.ambient, value.diffuse, value.specular, value.emissive, value.shininess);
        break;
    }
    case kGfxCmd_SetColor:
        // Four floats, 16 bytes, passed on in place.
        device.SetColor(static_cast<const float*>(stream.ReadBytes(16, 4)));
        break;
    case kGfxCmd_SetViewport:
    {
        const GfxCmdRect& rect = stream.ReadValue<GfxCmdRect>();
        device.SetViewport(rect.x, rect.y, rect.width, rect.height);
        break;
    }
    case kGfxCmd_SetScissorRect:
    {
        const GfxCmdRect& rect = stream.ReadValue<GfxCmdRect>();
        device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
        break;
    }
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        break;
    case kGfxCmd_SetTexture:
    {
        const GfxCmdSetTexture& value = stream.ReadValue<GfxCmdSetTexture>();
        device.SetTexture(ShaderType(value.shaderType), value.unit, value.samplerUnit, value.texture,
                          TextureDimension(value.dimension), value.bias);
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        const GfxCmdTextureParams& value = stream.ReadValue<GfxCmdTextureParams>();
        device.SetTextureParams(value.texture, TextureDimension(value.dimension), value.filter, value.wrap,
                                value.anisoLevel, value.hasMipMap != 0, value.colorSpace);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_AddBatchingStats:
    {
        const GfxCmdBatchingStats& value = stream.ReadValue<GfxCmdBatchingStats>();
        device.AddBatchingStats(value.tris, value.verts, value.calls);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetTextureTransform:
    {
        const GfxCmdTextureTransform& value = stream.ReadValue<GfxCmdTextureTransform>();
        device.SetTextureTransform(value.unit, TextureDimension(value.dimension), TexGenMode(value.texGen),
                                   value.identity != 0, value.matrix);
        break;
    }
    case kGfxCmd_SetTextureName:
    {
        const GfxCmdTextureName& value = stream.ReadValue<GfxCmdTextureName>();
        // The device receives the pointer without the length, so the bytes sent have to include
        // the terminating zero.
        const char* name = static_cast<const char*>(stream.ReadBytes(unsigned(value.length), 1));
        device.SetTextureName(value.texture, name);
        break;
    }
    case kGfxCmd_SetConstantBufferInfo:
    {
        // Read ahead of the call for the sake of order: two reads within one argument list could
        // be evaluated either way round and swap the values.
        const int32_t first = stream.ReadValue<int32_t>();
        device.SetConstantBufferInfo(first, stream.ReadValue<int32_t>());
        break;
    }
    case kGfxCmd_DisableLights:
        device.DisableLights(stream.ReadValue<int32_t>());
        break;
    case kGfxCmd_SetLight:
    {
        const int32_t light = stream.ReadValue<int32_t>();
        device.SetLight(light, stream.ReadValue<GfxVertexLight>());
        break;
    }
    case kGfxCmd_SetAmbient:
        device.SetAmbient(static_cast<const float*>(stream.ReadBytes(16, 4)));
        break;
    case kGfxCmd_EnableFog:
        device.EnableFog(stream.ReadValue<GfxFogParams>());
        break;
    case kGfxCmd_DisableFog:
        device.DisableFog();
        break;
    case kGfxCmd_UploadTexture2D:
    {
        // Copied, not referenced: ReadBufferData may give the command's bytes back to the writer,
        // and a reference would then show whatever was written over them. The other uploads copy
        // their values for the same reason.
        const GfxCmdUploadTexture2D value = stream.ReadValue<GfxCmdUploadTexture2D>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadBufferData(stream, value.dataSize));
        device.UploadTexture2D(value.texture, TextureDimension(value.dimension), data, value.width, value.height,
                               TextureFormat(value.format), value.mipCount, value.uploadFlags, value.skipMipLevels,
                               value.colorSpace);
        // Comes after the upload because the pixel data may still lie in the stream's buffer until
        // the device call returns.
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const GfxCmdUploadTextureSubData2D value = stream.ReadValue<GfxCmdUploadTextureSubData2D>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadBufferData(stream, value.dataSize));
        device.UploadTextureSubData2D(value.texture, data, value.mipLevel, value.x, value.y, value.width, value.height,
                                      TextureFormat(value.format), value.colorSpace);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const GfxCmdUploadTextureCube value = stream.ReadValue<GfxCmdUploadTextureCube>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadBufferData(stream, value.dataSize));
        device.UploadTextureCube(value.texture, data, value.faceDataSize, value.size, TextureFormat(value.format),
                                 value.mipCount, value.uploadFlags, value.colorSpace);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateSparseTexture:
    {
        // The result goes straight to an address in the client's memory, so that memory must stay
        // alive until the signal. The write comes before Signal, which is what lets the client
        // read it after its wait.
        const GfxCmdCreateSparseTexture value = stream.ReadValue<GfxCmdCreateSparseTexture>();
        *value.result = device.CreateSparseTexture(value.texture, value.width, value.height, TextureFormat(value.format),
                                                   value.mipCount, value.colorSpace);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        const GfxCmdUploadSparseTextureTile value = stream.ReadValue<GfxCmdUploadSparseTextureTile>();
        // Bytes follow exactly when the size is not 0 (the writer sends 0 without data).
        const uint8_t* data =
            value.dataSize != 0 ? static_cast<const uint8_t*>(ReadBufferData(stream, value.dataSize)) : nullptr;
        device.UploadSparseTextureTile(value.texture, value.tileX, value.tileY, value.mip, data, value.dataSize,
                                       value.dataPitch);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(stream.ReadValue<TextureID>());
        stream.ReadReleaseData();
        break;
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        break;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        break;
    case kGfxCmd_PresentFrame:
    {
        const GfxCmdPresentFrame& value = stream.ReadValue<GfxCmdPresentFrame>();
        // The channels are in the stream only when the flag is set, so they must not be read
        // otherwise.
        if (value.hasChannels)
            device.PresentFrame(&stream.ReadValue<ChannelAssigns>());
        else
            device.PresentFrame();
        // Raised after the present call has returned, and only if the sender asked for it; an
        // unasked signal would let a later wait for this event pass too early.
        if (value.signalEvent)
            SignalEvent(kEventTypePresent);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_HandleInvalidState:
    {
        // The client waits on the signal for this bool, so its address may be a local variable of
        // the waiting caller.
        bool* result = stream.ReadValue<bool*>();
        *result = device.HandleInvalidState();
        Signal();
        break;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        Signal();
        break;
    case kGfxCmd_InsertCPUFence:
        // The space is given back before the count goes up, so a client that has seen the fence
        // finds the release already made.
        stream.ReadReleaseData();
        // Release order makes the effects of the earlier commands visible to whoever sees the new
        // count in WaitOnCPUFence.
        m_CPUFence.fetch_add(1, std::memory_order_release);
        break;
    case kGfxCmd_ImmediateVertex:
    {
        const Vector3f& v = stream.ReadValue<Vector3f>();
        device.ImmediateVertex(v.x, v.y, v.z);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateNormal:
    {
        const Vector3f& v = stream.ReadValue<Vector3f>();
        device.ImmediateNormal(v.x, v.y, v.z);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        const float* v = static_cast<const float*>(stream.ReadBytes(16, 4));
        device.ImmediateColor(v[0], v[1], v[2], v[3]);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateTexCoordAll:
    {
        const Vector3f& v = stream.ReadValue<Vector3f>();
        device.ImmediateTexCoordAll(v.x, v.y, v.z);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        // The block holds the unit as a 32-bit integer and then three floats: 4 + 12 = 16 bytes.
        // They are copied out with memcpy because the block mixes two types.
        const uint8_t* block = static_cast<const uint8_t*>(stream.ReadBytes(16, 4));
        int32_t unit;
        float v[3];
        std::memcpy(&unit, block, 4);
        std::memcpy(v, block + 4, 12);
        device.ImmediateTexCoord(unit, v[0], v[1], v[2]);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateBegin:
        device.ImmediateBegin(GfxPrimitiveType(stream.ReadValue<int32_t>()));
        break;
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        stream.ReadReleaseData();
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        // The pixels and the result are both written into the client's memory, so the client has
        // to keep both alive until the signal.
        const GfxCmdCaptureScreenshot value = stream.ReadValue<GfxCmdCaptureScreenshot>();
        *value.result = device.CaptureScreenshot(value.left, value.bottom, value.width, value.height, value.rgba32);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        const GfxCmdReadbackImage value = stream.ReadValue<GfxCmdReadbackImage>();
        *value.result = device.ReadbackImage(*value.image, value.left, value.bottom, value.width, value.height,
                                             value.destX, value.destY);
        Signal();
        break;
    }
    case kGfxCmd_SetActiveContext:
        device.SetActiveContext(stream.ReadValue<void*>());
        Signal();
        break;
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        break;
    case kGfxCmd_BeginFrameStats:
        device.GetFrameStats().BeginFrameStats();
        // Waiting for the client isn't rendering work. The counter starts at zero with the frame
        // so that the end command can subtract just this frame's waits.
        stream.ResetReadWaitTime();
        break;
    case kGfxCmd_EndFrameStats:
    {
        GfxDeviceStats& stats = device.GetFrameStats();
        stats.EndRenderFrameStats();
        // Leaves the time spent executing: 0.016 measured with 0.006 spent waiting for commands
        // gives 0.010.
        stats.SetRenderFrameTime(float(double(stats.GetRenderFrameTime()) - stream.GetReadWaitTime()));
        break;
    }
    case kGfxCmd_SaveDrawStats:
        device.SaveDrawStats();
        break;
    case kGfxCmd_RestoreDrawStats:
        device.RestoreDrawStats();
        break;
    case kGfxCmd_SynchronizeStats:
    {
        // Held to the end of the case, over both copies, against a client that calls
        // GetLastFrameStats meanwhile. The device's own statistics are touched on this thread;
        // m_LastFrameStats is the copy shared with others.
        Mutex::AutoLock lock(m_StatsLock);
        device.GetFrameStats().AccumulateUsedTextureUsage();
        m_LastFrameStats.CopyAllDrawStats(device.GetFrameStats());
        m_LastFrameStats.CopyClientStats(device.GetFrameStats());
        break;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(stream.ReadValue<uint32_t>() != 0);
        break;
    case kGfxCmd_Quit:
        // The worker loop sees this before it would read another command. The signal tells the
        // sender that the command was reached, not that the thread has ended; the destructor waits
        // for that.
        m_Quit = true;
        Signal();
        break;
    case kGfxCmd_ReleaseThreadOwnership:
        // The command is named from the sender's side: the client has released the device, so this
        // thread acquires it. The signal follows when the takeover is complete.
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        Signal();
        break;
    case kGfxCmd_AcquireThreadOwnership:
        // The reverse handover: this thread lets go first and signals afterwards, so the client
        // can acquire the device once its wait returns. Signalling first would have both threads
        // claim it.
        device.ReleaseThreadOwnership();
        Signal();
        break;
    case kGfxCmd_InsertCustomMarker:
        device.InsertCustomMarker(stream.ReadValue<int32_t>());
        break;
    case kGfxCmd_SetComputeBufferData:
    {
        const ComputeBufferID buffer = stream.ReadValue<ComputeBufferID>();
        const uint32_t size = stream.ReadValue<uint32_t>();
        // The data is gathered in one piece whatever its size, since the device call takes a
        // single pointer while the stream delivers it in chunks.
        m_Staging.resize_uninitialized(size);
        stream.ReadStreamingData(m_Staging.data(), size, 4, kGfxStreamingChunkSize);
        device.SetComputeBufferData(buffer, m_Staging.data(), size);
        break;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        const ComputeBufferID buffer = stream.ReadValue<ComputeBufferID>();
        const uint32_t size = stream.ReadValue<uint32_t>();
        // Points into the client's memory, which the device fills directly. It has to remain valid
        // until the signal below.
        void* dest = stream.ReadValue<void*>();
        device.GetComputeBufferData(buffer, dest, size);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        const ComputeBufferID source = stream.ReadValue<ComputeBufferID>();
        const ComputeBufferID destination = stream.ReadValue<ComputeBufferID>();
        device.CopyComputeBufferCount(source, destination, stream.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int32_t index = stream.ReadValue<int32_t>();
        device.SetRandomWriteTargetTexture(index, stream.ReadValue<TextureID>());
        break;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int32_t index = stream.ReadValue<int32_t>();
        device.SetRandomWriteTargetBuffer(index, stream.ReadValue<ComputeBufferID>());
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        break;
    case kGfxCmd_CreateComputeBuffer:
    {
        const ComputeBufferID buffer = stream.ReadValue<ComputeBufferID>();
        const uint32_t count = stream.ReadValue<uint32_t>();
        const uint32_t stride = stream.ReadValue<uint32_t>();
        device.CreateComputeBuffer(buffer, count, stride, stream.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_DestroyComputeBuffer:
        device.DestroyComputeBuffer(stream.ReadValue<ComputeBufferID>());
        break;
    case kGfxCmd_DrawNullGeometry:
    {
        const GfxCmdDrawNullGeometry& value = stream.ReadValue<GfxCmdDrawNullGeometry>();
        device.DrawNullGeometry(GfxPrimitiveType(value.topology), value.vertexCount, value.instanceCount);
        break;
    }
    case kGfxCmd_DrawNullGeometryIndirect:
    {
        const GfxPrimitiveType topology = GfxPrimitiveType(stream.ReadValue<int32_t>());
        const ComputeBufferID buffer = stream.ReadValue<ComputeBufferID>();
        device.DrawNullGeometryIndirect(topology, buffer, stream.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_QueryGraphicsCaps:
    {
        int size = 0;
        // The reply travels in the stream instead of through a pointer, starting behind the
        // record's strings. CopyGraphicsCapsReply puts such bytes back at the same place in the
        // record.
        const uint8_t* bytes = GraphicsCapsReplyBytes(gGraphicsCaps, size);
        WritebackData(stream, bytes, size);
        break;
    }
    case kGfxCmd_DeleteGPUSkinningInfo:
        device.DeleteGPUSkinningInfo(stream.ReadValue<GPUSkinningInfo*>());
        break;
    case kGfxCmd_UpdateSkinSourceData:
    {
        GPUSkinningInfo* info = stream.ReadValue<GPUSkinningInfo*>();
        // The vertices and influences come as pointers, not as bytes in the stream, so the memory
        // they name must outlive the replay of this command.
        const void* vertices = stream.ReadValue<const void*>();
        const BoneInfluence* influences = stream.ReadValue<const BoneInfluence*>();
        const bool dirty = *static_cast<const uint8_t*>(stream.ReadBytes(1, 1)) != 0;
        device.UpdateSkinSourceData(info, vertices, influences, dirty);
        break;
    }
    case kGfxCmd_UpdateSkinBonePoses:
    {
        GPUSkinningInfo* info = stream.ReadValue<GPUSkinningInfo*>();
        const int32_t count = stream.ReadValue<int32_t>();
        // The matrices are used where they lie in the stream, 64 bytes each: a count of 30 takes
        // 1920 bytes.
        const Matrix4x4f* poses = static_cast<const Matrix4x4f*>(stream.ReadBytes(unsigned(count) * sizeof(Matrix4x4f), 4));
        device.UpdateSkinBonePoses(info, count, poses);
        break;
    }
    case kGfxCmd_SetStereoTarget:
        device.SetStereoTarget(stream.ReadValue<int32_t>());
        break;
    case kGfxCmd_SetDisplayTarget:
        device.SetDisplayTarget(stream.ReadValue<uint32_t>());
        break;
    case kGfxCmd_CreateRenderColorSurface:
    {
        const GfxCmdCreateRenderSurface& value = stream.ReadValue<GfxCmdCreateRenderSurface>();
        // The handle is stored in the client's record, where RealSurface finds it for later
        // commands. The client itself gets no signal here and goes on using the record as the
        // surface's name.
        value.record->realSurface =
            device.CreateRenderColorSurface(value.texture, value.width, value.height, value.samples, value.depth,
                                            TextureDimension(value.dimension), value.format, value.createFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRenderDepthSurface:
    {
        const GfxCmdCreateRenderSurface& value = stream.ReadValue<GfxCmdCreateRenderSurface>();
        value.record->realSurface = device.CreateRenderDepthSurface(value.texture, value.width, value.height,
                                                                    value.samples, TextureDimension(value.dimension),
                                                                    value.format, value.createFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyRenderSurface:
    {
        ClientDeviceRenderSurface* record = stream.ReadValue<ClientDeviceRenderSurface*>();
        // A record without a real surface, such as one for the back buffer, has nothing to destroy
        // on the device and is only deleted.
        if (record->realSurface.IsValid())
            device.DestroyRenderSurface(record->realSurface);
        // The record is deleted here rather than by the client, because commands queued earlier
        // still read it. Once this command is queued, no later one may name the record.
        delete record;
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        const ClientDeviceRenderSurface* record = stream.ReadValue<ClientDeviceRenderSurface*>();
        // The second argument matters just for a back buffer record: one that isn't marked as a
        // color surface gives the depth surface. For other records RealSurface returns their own
        // handle whatever the flag says.
        RenderSurfaceHandle real = RealSurface(record, record->colorSurface || !record->backBuffer);
        device.DiscardContents(real);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetRenderTarget:
    case kGfxCmd_SetRenderTargetWithFlags:
    {
        // Copied because the variant with flags reads another value from the stream further down.
        const GfxCmdSetRenderTargets value = stream.ReadValue<GfxCmdSetRenderTargets>();
        RenderSurfaceHandle colors[4];
        for (int i = 0; i < value.count && i < 4; ++i)
        {
            colors[i] = RealSurface(value.colors[i], true);
            // A target that is null or was never created falls back to the back buffer. With two
            // targets of which the second is null, colors[1] becomes the back buffer's color
            // surface, while entries beyond the count stay invalid.
            if (!colors[i].IsValid())
                colors[i] = device.GetBackBufferColorSurface();
        }
        RenderSurfaceHandle depth = RealSurface(value.depth, false);
        if (!depth.IsValid())
            depth = device.GetBackBufferDepthSurface();
        // The flags are in the stream only for this variant. Reading them for the plain one would
        // swallow the next command's id.
        if (id == kGfxCmd_SetRenderTargetWithFlags)
            device.SetRenderTargets(value.count, colors, depth, value.mipLevel, CubemapFace(value.face),
                                    stream.ReadValue<uint32_t>());
        else
            device.SetRenderTargets(value.count, colors, depth, value.mipLevel, CubemapFace(value.face));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        const ClientDeviceRenderSurface* source = stream.ReadValue<ClientDeviceRenderSurface*>();
        const ClientDeviceRenderSurface* destination = stream.ReadValue<ClientDeviceRenderSurface*>();
        device.ResolveColorSurface(RealSurface(source, true), RealSurface(destination, true));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        const ClientDeviceRenderSurface* color = stream.ReadValue<ClientDeviceRenderSurface*>();
        const ClientDeviceRenderSurface* depth = stream.ReadValue<ClientDeviceRenderSurface*>();
        device.ResolveDepthIntoTexture(RealSurface(color, true), RealSurface(depth, false));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetSurfaceFlags:
    {
        const GfxCmdSetSurfaceFlags& value = stream.ReadValue<GfxCmdSetSurfaceFlags>();
        const ClientDeviceRenderSurface* record = value.surface;
        // A null record is tested first, so its members aren't read; the device then gets an
        // invalid handle. For the rest the choice between color and depth is the one
        // DiscardContents makes.
        device.SetSurfaceFlags(RealSurface(record, !record || record->colorSurface || !record->backBuffer), value.flags,
                               value.keepFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        const GfxCmdGrabIntoRenderTexture& value = stream.ReadValue<GfxCmdGrabIntoRenderTexture>();
        device.GrabIntoRenderTexture(RealSurface(value.color, true), RealSurface(value.depth, false), value.x, value.y,
                                     value.width, value.height);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const GfxCmdUploadTexture3D value = stream.ReadValue<GfxCmdUploadTexture3D>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadBufferData(stream, value.dataSize));
        device.UploadTexture3D(value.texture, data, value.width, value.height, value.depth, TextureFormat(value.format),
                               value.mipCount, value.uploadFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_Constructor:
    {
        ThreadedVBOHolder* holder = stream.ReadValue<ThreadedVBOHolder*>();
        // The client already holds the holder and uses it as the buffer's name. Release order lets
        // another thread that loads the pointer with acquire order see a finished object. The
        // commands below load it relaxed, as stream order already puts them behind this store.
        holder->store(device.CreateVBO(), std::memory_order_release);
        break;
    }
    case kGfxCmd_VBO_Destructor:
    {
        ThreadedVBOHolder* holder = stream.ReadValue<ThreadedVBOHolder*>();
        // The pointer is null if no buffer was created, and then just the holder goes away.
        if (VBO* vbo = holder->load(std::memory_order_relaxed))
            device.DeleteVBO(vbo);
        // The holder lives in memory from the engine's allocator, so its destructor is called by
        // hand and the memory is freed with the matching macro. This must be the last command that
        // names the holder.
        holder->~ThreadedVBOHolder();
        QUARN_FREE(kMemGfxThread, holder);
        break;
    }
    case kGfxCmd_VBO_UpdateVertexData:
    {
        VBO* vbo = stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed);
        // The client's buffer pointer serves here only as a sign that vertex bytes follow. It is
        // replaced by the address where they lie on this side, in the stream or in staging. A null
        // buffer has no bytes behind it, and the device gets the null.
        VertexBufferData data = stream.ReadValue<VertexBufferData>();
        if (data.buffer)
            data.buffer = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, int(data.bufferSize))));
        vbo->UpdateVertexData(data);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_UpdateIndexData:
    {
        VBO* vbo = stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed);
        IndexBufferData data;
        data.count = stream.ReadValue<int32_t>();
        data.hasTopologies = stream.ReadValue<uint32_t>();
        // Indices take two bytes each, so 300 of them are read as 600 bytes.
        data.indices = static_cast<const uint16_t*>(ReadBufferData(stream, data.count * 2));
        vbo->UpdateIndexData(data);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_Draw:
    {
        const GfxCmdVBODraw& value = stream.ReadValue<GfxCmdVBODraw>();
        value.holder->load(std::memory_order_relaxed)
            ->DrawVBO(value.channels, value.firstIndexByte, value.indexCount, GfxPrimitiveType(value.topology),
                      value.firstVertex, value.vertexCount);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_DrawCustomIndexed:
    {
        const GfxCmdVBODrawCustomIndexed value = stream.ReadValue<GfxCmdVBODrawCustomIndexed>();
        // The indices are gathered in staging before the draw, and the command's values were
        // copied first because streaming may reuse the bytes they came from.
        m_Staging.resize_uninitialized(size_t(value.indexCount) * 2);
        stream.ReadStreamingData(m_Staging.data(), value.indexCount * 2, 4, kGfxStreamingChunkSize);
        value.holder->load(std::memory_order_relaxed)
            ->DrawCustomIndexed(value.channels, m_Staging.data(), value.indexCount, GfxPrimitiveType(value.topology),
                                value.vertexRangeBegin, value.vertexRangeEnd, value.drawVertexCount);
        break;
    }
    case kGfxCmd_VBO_Recreate:
        stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed)->Recreate();
        break;
    case kGfxCmd_VBO_UnmapVertexStream:
    {
        // The earlier bytes are released before the values are read, which gives the writer room
        // for the vertex data that follows.
        stream.ReadReleaseData();
        VBO* vbo = stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed);
        const uint32_t streamIndex = stream.ReadValue<uint32_t>();
        const uint32_t size = stream.ReadValue<uint32_t>();
        void* destination = nullptr;
        VertexStreamData mapped;
        bool wasMapped = false;
        // Mapping is tried only while the device is in a valid state. Otherwise the destination
        // stays null, and so it does when mapping fails.
        if (device.IsValidState())
        {
            wasMapped = vbo->MapVertexStream(mapped, streamIndex);
            if (wasMapped)
                destination = mapped.buffer;
            else
                ErrorString("Failed to map vertex stream!");
        }
        // Read in every case, so that the stream stays in step.
        stream.ReadStreamingData(destination, size, 4, kGfxStreamingChunkSize);
        // Unmapped only after the stream has been read to the end, since the bytes are streamed
        // straight into the mapped memory.
        if (wasMapped && destination)
            vbo->UnmapVertexStream(streamIndex);
        break;
    }
    case kGfxCmd_VBO_SetVertexStreamMode:
    {
        VBO* vbo = stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed);
        const uint32_t streamIndex = stream.ReadValue<uint32_t>();
        vbo->SetVertexStreamMode(streamIndex, StreamMode(stream.ReadValue<int32_t>()));
        break;
    }
    case kGfxCmd_VBO_SetIndicesDynamic:
    {
        VBO* vbo = stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed);
        vbo->SetIndicesDynamic(stream.ReadValue<uint32_t>() != 0);
        break;
    }
    case kGfxCmd_VBO_UseAsStreamOutput:
        stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed)->UseAsStreamOutput();
        break;
    case kGfxCmd_DynVBO_Chunk:
    {
        const GfxCmdDynVBOChunk value = stream.ReadValue<GfxCmdDynVBOChunk>();
        DynamicVBO& dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // Asks the device's dynamic buffer for room so that the stream can be read directly into
        // it, without staging. The index pointer is passed only if there are indices.
        const bool got = dynamic.GetChunk(value.channelMask, value.vertexCount, value.indexCount,
                                          DynamicVBO::RenderMode(value.renderMode), &vertices,
                                          value.indexCount != 0 ? &indices : nullptr);
        // After a failed request both pointers are null, and the reads below still consume the
        // data to keep the stream in step.
        if (!got)
            vertices = indices = nullptr;
        // With 4 vertices of 24 bytes and 6 indices, 96 bytes are read here and 12 below. Both
        // parts must be in place before the chunk is released.
        stream.ReadStreamingData(vertices, value.vertexCount * value.stride, 4, kGfxStreamingChunkSize);
        if (value.indexCount != 0)
            stream.ReadStreamingData(indices, value.indexCount * 2, 4, kGfxStreamingChunkSize);
        // Only a chunk that was obtained is released.
        if (got)
            dynamic.ReleaseChunk(value.vertexCount, value.indexCount);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DynVBO_DrawChunk:
        device.GetDynamicVBO().DrawChunk(stream.ReadValue<ChannelAssigns>());
        stream.ReadReleaseData();
        break;
    case kGfxCmd_CreateGpuProgram:
    {
        const GfxCmdCreateGpuProgram value = stream.ReadValue<GfxCmdCreateGpuProgram>();
        // The source is read through a pointer into the client's memory, which the waiting client
        // keeps alive. The device works from a copy.
        const std::string source(*value.source);
        *value.result = device.CreateGpuProgram(source, *value.output);
        // Once this is raised, the client may drop the source, the output and the result, so
        // nothing behind those pointers is touched afterwards. The release that follows concerns
        // the stream alone.
        Signal();
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetShaders:
    {
        const GfxCmdSetShaders value = stream.ReadValue<GfxCmdSetShaders>();
        // A shader type whose size is below 1 has no bytes in the stream and keeps a null buffer.
        // With sizes 64, 0 and 32 for the first three types, the second read belongs to the third
        // type.
        const unsigned char* buffers[kGfxShaderTypeCount] = {};
        for (int i = 0; i < kGfxShaderTypeCount; ++i)
            if (value.sizes[i] >= 1)
                buffers[i] = static_cast<const unsigned char*>(stream.ReadBytes(unsigned(value.sizes[i]), 16));
        GpuProgram* programs[kGfxShaderTypeCount];
        const GpuProgramParameters* params[kGfxShaderTypeCount];
        // Copies the pointers into arrays of exactly the types the device call takes. The
        // parameter buffers, by contrast, stay in the stream and are used there during the call.
        std::memcpy(programs, value.programs, sizeof(programs));
        std::memcpy(params, value.params, sizeof(params));
        device.SetShadersThreadable(nullptr, programs, params, buffers);
        break;
    }
    case kGfxCmd_CreateShaderParameters:
    {
        const GfxCmdCreateShaderParameters value = stream.ReadValue<GfxCmdCreateShaderParameters>();
        device.CreateShaderParameters(value.subProgram, FogMode(value.fogMode));
        // The client's wait ends once the device has finished with the subprogram, which is handed
        // over as a pointer.
        Signal();
        break;
    }
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(stream.ReadValue<Lumaform::SubProgram*>());
        break;
    case kGfxCmd_BeginStaticBatching:
    {
        const GfxCmdBeginStaticBatching& value = stream.ReadValue<GfxCmdBeginStaticBatching>();
        device.BeginStaticBatching(value.channels, GfxPrimitiveType(value.topology));
        break;
    }
    case kGfxCmd_StaticBatchMesh:
    {
        const GfxCmdStaticBatchMesh& value = stream.ReadValue<GfxCmdStaticBatchMesh>();
        // The indices come as a pointer to memory outside the stream, which must still be valid
        // when the command is replayed.
        device.StaticBatchMesh(value.firstVertex, value.vertexCount, value.indices, value.firstIndexByte, value.indexCount);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_EndStaticBatching:
    {
        const GfxCmdEndStaticBatching& value = stream.ReadValue<GfxCmdEndStaticBatching>();
        // A holder without a buffer skips the call to the device, but the command has been read in
        // full all the same.
        if (VBO* vbo = value.holder->load(std::memory_order_relaxed))
            device.EndStaticBatching(*vbo, value.matrix, TransformType(value.type), value.unused);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_BeginDynamicBatching:
    {
        const GfxCmdBeginDynamicBatching& value = stream.ReadValue<GfxCmdBeginDynamicBatching>();
        device.BeginDynamicBatching(value.channels, value.channelMask, value.maxVertices, value.maxIndices,
                                    GfxPrimitiveType(value.topology));
        break;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        const GfxCmdDynamicBatchMesh& value = stream.ReadValue<GfxCmdDynamicBatchMesh>();
        device.DynamicBatchMesh(value.matrix, value.vertices, value.firstVertex, value.vertexCount, value.indices,
                                value.firstIndexByte, value.indexCount);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DynamicBatchSprite:
    {
        const GfxCmdDynamicBatchSprite& value = stream.ReadValue<GfxCmdDynamicBatchSprite>();
        // A sprite without a matrix is marked by a null pointer, because the matrix field is part
        // of the command whether it is used or not.
        device.DynamicBatchSprite(value.hasMatrix ? &value.matrix : nullptr, value.vertices, value.vertexCount,
                                  value.indices, value.indexCount, value.color);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_EndDynamicBatching:
        device.EndDynamicBatching(TransformType(stream.ReadValue<int32_t>()));
        stream.ReadReleaseData();
        break;
    case kGfxCmd_CreateComputeProgram:
    {
        ClientComputeProgram* cell = stream.ReadValue<ClientComputeProgram*>();
        const uint32_t size = stream.ReadValue<uint32_t>();
        m_Staging.resize_uninitialized(size);
        stream.ReadStreamingData(m_Staging.data(), size, 4, kGfxStreamingChunkSize);
        // The real program is stored in the client's cell, where the dispatch command finds it.
        // Both rely on stream order: a dispatch has to be queued after the creation.
        cell->realProgram = device.CreateComputeProgram(m_Staging.data(), size);
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        ClientComputeProgram* cell = stream.ReadValue<ClientComputeProgram*>();
        device.DestroyComputeProgram(cell->realProgram);
        // The cell is freed here, behind the dispatches queued before it that still read it. The
        // client must not name it in any later command.
        delete cell;
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    {
        const uint32_t count = stream.ReadValue<uint32_t>();
        const uint32_t kept = KeptEntries(count, kGfxMaxComputeConstantBuffers, "CreateComputeConstantBuffers");
        ClientComputeConstantBuffer* cells[kGfxMaxComputeConstantBuffers] = {};
        ReadEntries(stream, count, kept, cells);
        uint32_t sizes[kGfxMaxComputeConstantBuffers] = {};
        // The device call wants plain arrays, so the sizes are gathered from the cells first and
        // the new ids are handed back to the same cells afterwards, entry by entry.
        for (uint32_t i = 0; i < kept; ++i)
            sizes[i] = cells[i]->size;
        ComputeBufferID real[kGfxMaxComputeConstantBuffers] = {};
        device.CreateComputeConstantBuffers(kept, sizes, real);
        for (uint32_t i = 0; i < kept; ++i)
            cells[i]->realBuffer = real[i];
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        const uint32_t count = stream.ReadValue<uint32_t>();
        const uint32_t kept = KeptEntries(count, kGfxMaxComputeConstantBuffers, "DestroyComputeConstantBuffers");
        ComputeBufferID real[kGfxMaxComputeConstantBuffers] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            // Each entry is read and its cell deleted in the same pass; deleting null does
            // nothing. A null cell reaches the device as buffer 0.
            ClientComputeConstantBuffer* cell = stream.ReadValue<ClientComputeConstantBuffer*>();
            if (i < kept)
                real[i] = cell ? cell->realBuffer : 0;
            delete cell;
        }
        device.DestroyComputeConstantBuffers(kept, real);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UpdateComputeConstantBuffers:
    {
        const uint32_t count = stream.ReadValue<uint32_t>();
        const uint32_t kept = KeptEntries(count, kGfxMaxComputeConstantBuffers, "UpdateComputeConstantBuffers");
        // The mask stands between the count and the entries in the stream, so it must be read
        // here, before ReadEntries.
        const uint32_t dirtyMask = stream.ReadValue<uint32_t>();
        ClientComputeConstantBuffer* cells[kGfxMaxComputeConstantBuffers] = {};
        uint32_t sizes[kGfxMaxComputeConstantBuffers] = {};
        uint32_t offsets[kGfxMaxComputeConstantBuffers] = {};
        int32_t bindPoints[kGfxMaxComputeConstantBuffers] = {};
        // Each entry is a cell, a size, an offset and a bind point, in that order. The arrays must
        // be listed in the same order, as nothing in the stream would reveal a swap.
        ReadEntries(stream, count, kept, cells, sizes, offsets, bindPoints);
        ComputeBufferID buffers[kGfxMaxComputeConstantBuffers] = {};
        for (uint32_t i = 0; i < kept; ++i)
            buffers[i] = cells[i] ? cells[i]->realBuffer : 0;
        // One block holds the data of the buffers together. It is read whole, and the sizes and
        // offsets tell the device which part belongs to which buffer.
        const uint32_t dataSize = stream.ReadValue<uint32_t>();
        m_Staging.resize_uninitialized(dataSize);
        stream.ReadStreamingData(m_Staging.data(), dataSize, 4, kGfxStreamingChunkSize);
        device.UpdateComputeConstantBuffers(kept, buffers, dirtyMask, dataSize, m_Staging.data(), sizes, offsets,
                                            bindPoints);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UpdateComputeResources:
    {
        const char* const name = "UpdateComputeResources";
        const uint32_t limit = kGfxMaxComputeResources;
        TextureID textures[kGfxMaxComputeResources] = {};
        int32_t textureBindPoints[kGfxMaxComputeResources] = {};
        // Four groups follow one another, each with its own count: textures, samplers, input
        // buffers and outputs. An empty group is just a count of 0. The initializers above leave
        // entries beyond a count at zero.
        const uint32_t keptTextures = ReadEntryGroup(stream, name, limit, textures, textureBindPoints);
        uint32_t samplers[kGfxMaxComputeResources] = {};
        const uint32_t keptSamplers = ReadEntryGroup(stream, name, limit, samplers);
        ComputeBufferID inputs[kGfxMaxComputeResources] = {};
        int32_t inputBindPoints[kGfxMaxComputeResources] = {};
        const uint32_t keptInputs = ReadEntryGroup(stream, name, limit, inputs, inputBindPoints);
        ComputeBufferID outputs[kGfxMaxComputeResources] = {};
        TextureID outputTextures[kGfxMaxComputeResources] = {};
        uint32_t outputBindPoints[kGfxMaxComputeResources] = {};
        const uint32_t keptOutputs = ReadEntryGroup(stream, name, limit, outputs, outputTextures, outputBindPoints);
        device.UpdateComputeResources(keptTextures, textures, textureBindPoints, keptSamplers, samplers, keptInputs,
                                      inputs, inputBindPoints, keptOutputs, outputs, outputTextures, outputBindPoints);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DispatchComputeProgram:
    {
        const GfxCmdDispatchComputeProgram& value = stream.ReadValue<GfxCmdDispatchComputeProgram>();
        device.DispatchComputeProgram(value.program->realProgram, value.x, value.y, value.z);
        break;
    }
    case kGfxCmd_BeginSkinning:
    {
        const int32_t count = stream.ReadValue<int32_t>();
        JobScheduler* scheduler = GetJobScheduler();
        // The value -1 stands for no group. Without a scheduler the jobs run directly in the
        // SkinMesh command, and EndSkinning has nothing to wait for.
        m_SkinGroup = scheduler ? scheduler->BeginGroup(count) : -1;
        m_SkinJobs.clear();
        // Reserves the full number at once because jobs hold pointers to the records while more
        // are added. A negative count reserves nothing.
        m_SkinJobs.reserve(count > 0 ? size_t(count) : 0);
        break;
    }
    case kGfxCmd_SkinMesh:
    {
        // The mesh info is copied and the buffer pointer loaded before the stream's bytes are
        // released two lines below.
        const SkinMeshInfo info = stream.ReadValue<SkinMeshInfo>();
        VBO* vbo = stream.ReadValue<ThreadedVBOHolder*>()->load(std::memory_order_relaxed);
        stream.ReadReleaseData();
        // Growing the records would move what running jobs write.
        if (m_SkinJobs.size() >= m_SkinJobs.capacity())
        {
            ErrorString(Format("SkinMesh: more meshes than the %d BeginSkinning reserved", int(m_SkinJobs.capacity())));
            // The surplus mesh isn't skinned, but what its info holds must still be released, as
            // no record will carry it to EndSkinning.
            SkinMeshInfo copy = info;
            copy.Release();
            break;
        }
        SkinMeshInfo& record = m_SkinJobs.push_back();
        // The record is stored even if mapping fails below and no job starts, so that EndSkinning
        // releases its contents in every case.
        record = info;
        VertexStreamData mapped;
        SkinMeshJobFunction* job = GetSkinMeshJob();
        if (vbo && job && vbo->MapVertexStream(mapped, 0))
        {
            // Set before the job is submitted, because the job may start at once on another
            // thread. The buffer stays mapped until EndSkinning.
            record.destinationVertices = mapped.buffer;
            m_MappedSkinBuffers.push_back(vbo);
            JobScheduler* scheduler = GetJobScheduler();
            if (scheduler)
                scheduler->SubmitJob(m_SkinGroup, job, &record, nullptr);
            else
                job(&record);
        }
        break;
    }
    case kGfxCmd_EndSkinning:
    {
        JobScheduler* scheduler = GetJobScheduler();
        // Jobs read the records and write to the mapped buffers, so the wait must come before both
        // are given up. Releasing or unmapping earlier would pull memory away from a running job.
        if (scheduler && m_SkinGroup != -1)
            scheduler->WaitForGroup(m_SkinGroup);
        m_SkinGroup = -1;
        for (SkinMeshInfo& record : m_SkinJobs)
            record.Release();
        m_SkinJobs.clear();
        for (VBO* vbo : m_MappedSkinBuffers)
            vbo->UnmapVertexStream(0);
        m_MappedSkinBuffers.clear();
        break;
    }
    case kGfxCmd_SkinOnGPU:
    {
        GPUSkinningInfo* info = stream.ReadValue<GPUSkinningInfo*>();
        ThreadedVBOHolder* holder = stream.ReadValue<ThreadedVBOHolder*>();
        const bool last = *static_cast<const uint8_t*>(stream.ReadBytes(1, 1)) != 0;
        // The destination has to be set before the device is asked to skin. It is resolved from
        // the holder now, and a null holder clears it.
        info->SetDestVBO(holder ? holder->load(std::memory_order_relaxed) : nullptr);
        device.SkinOnGPU(info, last);
        break;
    }
    case kGfxCmd_CreateTextureCombiners:
    {
        const GfxCmdCreateTextureCombiners& value = stream.ReadValue<GfxCmdCreateTextureCombiners>();
        // The bindings belong to the record and are lent to the device by pointer. The result goes
        // into the same record.
        value.record->realCombiners = device.CreateTextureCombiners(value.count, value.record->bindings, nullptr,
                                                                    value.hasVertexColorOrLighting != 0,
                                                                    value.usesAddSpecular != 0);
        break;
    }
    case kGfxCmd_DeleteTextureCombiners:
    {
        ClientTextureCombiners* record = stream.ReadValue<ClientTextureCombiners*>();
        if (record->realCombiners.IsValid())
            device.DeleteTextureCombiners(record->realCombiners);
        // The record owns its array of bindings, so both are freed here, after the commands before
        // this one that may still use them.
        delete[] record->bindings;
        delete record;
        break;
    }
    case kGfxCmd_SetTextureCombiners:
    {
        const ClientTextureCombiners* record = stream.ReadValue<ClientTextureCombiners*>();
        // The count comes from the record, not from the stream, so it must still be what it was
        // when the command was written. With a count of 2, two environment entries are read and
        // then two colors, each array aligned to 16 bytes.
        const unsigned count = unsigned(record->count);
        const TexEnvData* envs = static_cast<const TexEnvData*>(stream.ReadBytes(count * sizeof(TexEnvData), 16));
        const Vector4f* colors = static_cast<const Vector4f*>(stream.ReadBytes(count * sizeof(Vector4f), 16));
        // Read in either case: a record whose creation failed sets nothing.
        if (record->realCombiners.IsValid())
            device.SetTextureCombinersThreadable(record->realCombiners, envs, colors);
        break;
    }
    case kGfxCmd_SetMaterialProperties:
    {
        const uint32_t propertyCount = stream.ReadValue<uint32_t>();
        const uint32_t valueCount = stream.ReadValue<uint32_t>();
        // The alignment has to be the one the writer used, or the properties would be read from
        // the wrong offset. It is 8 if the type needs more than 4, for instance because it holds a
        // pointer on a 64-bit platform, and 4 otherwise.
        auto* properties = static_cast<MaterialPropertyBlock::Property*>(
            stream.ReadBytes(unsigned(propertyCount * sizeof(MaterialPropertyBlock::Property)),
                             alignof(MaterialPropertyBlock::Property) > 4 ? 8 : 4));
        float* values = static_cast<float*>(stream.ReadBytes(unsigned(valueCount * sizeof(float)), 4));
        // Over the stream's bytes in place; the device copies what it keeps.
        const MaterialPropertyBlock block(properties, propertyCount, values, valueCount);
        device.SetMaterialProperties(block);
        break;
    }
    case kGfxCmd_DisplayList_Call:
    {
        // The values travel behind the call: read even when the list is refused.
        ThreadedDisplayList* list = stream.ReadValue<ThreadedDisplayList*>();
        // Patch takes the values from the calling stream, so it must run before the list's own
        // stream becomes current. The next command then comes from the list, or from behind these
        // values if the list was refused.
        list->Patch(stream);
        EnterDisplayList(list);
        break;
    }
    case kGfxCmd_DisplayList_End:
    {
        // Lowered first, so that the depth is now the index of the list that ends. From depth 2,
        // slot 1 is cleared and stream 0 continues; from depth 1, slot 0 is cleared and the main
        // queue continues.
        --m_CallDepth;
        ThreadedDisplayList* list = m_CalledLists[m_CallDepth];
        m_CalledLists[m_CallDepth] = nullptr;
        m_CurrentStream = m_CallDepth >= 1 ? m_ListStreams[m_CallDepth - 1] : m_CommandQueue;
        // Released last, once the current stream no longer points at this list's bytes. This may
        // drop the final reference and free them.
        list->Release();
        break;
    }
    default:
        // Reserved ids and ids outside the format: no writer produces them.
        HandleUnknownCommand(id);
        break;
    }
    // Stored after the command has run, so during a command it still names the one before. If id 7
    // ran and an unknown 900 follows, the report shows 900 with 7 as the last command.
    s_LastCommand.store(id, std::memory_order_relaxed);
}
