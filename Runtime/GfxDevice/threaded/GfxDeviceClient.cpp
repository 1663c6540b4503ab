/*
 * The code is the calling thread's side of the graphics device: most state changes, uploads and
 * draws either run on the real device at once or are written, as a command id and its values, into
 * a stream that a worker replays. m_Serialize makes that choice; it is on in threaded mode, off
 * while this thread owns the device, and forced on during a display-list recording, when
 * m_CurrentStream points at the recording. State the engine reads back is mirrored before the
 * choice, so getters need no wait. Created objects are client records whose real counterpart the
 * worker fills in later. Calls that need an answer submit and then wait.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/threaded/GfxCommandBlocks.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The clear flags' bits.
enum
{
    kGfxClearColor = 0x1,
    kGfxClearDepth = 0x2,
    kGfxClearStencil = 0x4,
};

// The entries of a counted group, one value of each array per entry, in the order of the arrays.
template<class... T>
void WriteEntries(ThreadedStreamBuffer& stream, unsigned count, const T*... arrays)
{
    // The fold writes entry i of each array before entry i + 1 of any, so the arrays end up
    // interleaved. With two textures t0, t1 and bind points b0, b1 the stream holds t0 b0 t1 b1.
    // The reader has to take the values in this order and with these types. A count of 0 writes
    // nothing, and the arrays are then not touched.
    for (unsigned i = 0; i < count; ++i)
        (stream.WriteValue<T>(arrays[i]), ...);
}
} // namespace

// Waiting for the worker inside a recording would wait for a command that only runs when the list
// is played.
#define GFX_CLIENT_REFUSE_WHILE_RECORDING(name, result)                              \
    if (m_IsRecording)                                                             \
    {                                                                              \
        ErrorString(name " cannot wait for the render thread while recording a display list"); \
        return result;                                                             \
    }

// Ends in one of four ways: the bare real device when kGfxCreateRealDevice is set, a client with
// neither worker nor real device, a client whose worker has started a real device, or null when
// that start fails. The threading mode is set before the client is constructed, and on failure it
// goes back to direct.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags, uint32_t bufferSize, void* memory)
{
    const bool forceRef = (flags & kGfxCreateForceRef) != 0;
    if (flags & kGfxCreateRealDevice)
        return CreateRealGfxDevice(renderer, forceRef);

    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", int(threaded));
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    GfxDeviceClient* client = new GfxDeviceClient(threaded, (flags & kGfxCreateWithoutWorker) != 0,
                                                  bufferSize ? bufferSize : uint32_t(kGfxDefaultCommandQueueSize), memory);
    if (flags & kGfxCreateWithoutWorker)
    {
        // With no real device the client answers from the fixed defaults set for null. The
        // capabilities then have to come through the stream: in threaded mode the query blocks
        // until whatever reads the command queue has replied, and otherwise it returns at once.
        client->SetRealGfxDevice(nullptr);
        client->QueryGraphicsCaps();
        return client;
    }
    // For this renderer the client is registered before the worker starts, so that the global
    // device is already set during startup. The failure path below has to undo it for that reason.
    if (renderer == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    // Masking with both bits and comparing with the first tests two things at once:
    // kGfxCreateThreaded must be set and kGfxCreateWorkerWithoutThread must not be. With both bits
    // set the client still writes commands, but the worker gets no thread of its own.
    const bool runThread = (flags & (kGfxCreateThreaded | kGfxCreateWorkerWithoutThread)) == kGfxCreateThreaded;
    GfxDevice* device = client->GetGfxDeviceWorker()->Startup(renderer, runThread, forceRef);
    if (!device)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        // The registration goes before the client does, or the global device would point at freed
        // memory. IsGfxDevice is asked first because GetGfxDevice hands out a reference, which
        // cannot stand for no device.
        if (IsGfxDevice() && &GetGfxDevice() == client)
            SetGfxDevice(nullptr);
        delete client;
        return nullptr;
    }
    // The real device must be known before ownership is taken below, because
    // AcquireThreadOwnership hands the device itself to this thread when m_RealDevice is set.
    client->SetRealGfxDevice(static_cast<GfxThreadableDevice*>(device));
    // A worker without thread leaves the device with this thread, and nothing would answer the
    // hand-over commands.
    const bool handOver = client->GetGfxDeviceWorker()->HasThread();
    if (handOver)
        client->AcquireThreadOwnership();
    // Runs on this thread, so with a render thread it stands between acquire and release. Without
    // one the device already belongs to this thread and the call needs no bracket.
    static_cast<GfxThreadableDevice*>(device)->OnDeviceCreated(false);
    if (handOver)
        client->ReleaseThreadOwnership();
    return client;
}

// A client starts with the two back-buffer records bound and its matrices at identity. m_Serialize
// starts equal to threaded: without threading there is no command queue, m_CurrentStream is null,
// and no command may be written until a recording supplies a stream. The queue is made before the
// worker, which is constructed with it.
GfxDeviceClient::GfxDeviceClient(bool threaded, bool withoutWorker, uint32_t bufferSize, void* memory)
    : m_Worker(nullptr)
    , m_RealDevice(nullptr)
    , m_Threaded(threaded)
    , m_Serialize(threaded)
    , m_CommandQueue(nullptr)
    , m_CurrentStream(nullptr)
    , m_Viewport{0, 0, 0, 0}
    , m_ScissorRect{0, 0, 0, 0}
    , m_ScissorEnabled(-1)
    , m_ThreadOwnershipCount(0)
    , m_CurrentCPUFence(0)
    , m_PresentCount(0)
    , m_PresentPending(false)
    , m_Wireframe(false)
    , m_SRGBWrite(false)
    , m_ActiveRenderColorSurfaces{}
    , m_ActiveRenderDepthSurface(nullptr)
    , m_DynamicVBO(nullptr)
    , m_RecordingStream(nullptr)
    , m_RecordingFailed(false)
    , m_RecordingShadersSet(false)
    , m_FogMarker(-1)
    , m_ShadersActiveOutsideRecording{}
    , m_SerializeBeforeRecording(false)
    , m_ShadersActive{}
    , m_TexGenPositionMask(0)
    , m_TexGenNormalMask(0)
    , m_WorldViewDirty(true)
{
    m_BackBufferColorRecord.colorSurface = true;
    m_BackBufferColorRecord.backBuffer = true;
    m_BackBufferDepthRecord.backBuffer = true;
    m_BackBufferColor = RenderSurfaceHandle(&m_BackBufferColorRecord);
    m_BackBufferDepth = RenderSurfaceHandle(&m_BackBufferDepthRecord);
    m_ActiveRenderColorSurfaces[0] = &m_BackBufferColorRecord;
    m_ActiveRenderDepthSurface = &m_BackBufferDepthRecord;
    if (threaded)
    {
        m_CommandQueue = new ThreadedStreamBuffer();
        // Memory passed by the caller becomes the queue's storage, with bufferSize as its length,
        // in a mode of its own. Without it the queue makes its own storage of that size.
        if (memory)
            m_CommandQueue->CreateFromMemory(ThreadedStreamBuffer::kModeExternalMemory, bufferSize, memory);
        else
            m_CommandQueue->Create(ThreadedStreamBuffer::kModeThreaded, bufferSize);
    }
    m_CurrentStream = m_CommandQueue;
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjectionMatrix.SetIdentity();
    if (threaded)
        m_DynamicVBO = new ThreadedDynamicVBO(*this);
    if (!withoutWorker)
        m_Worker = new GfxDeviceWorker(4, m_CommandQueue);
    OnCreate();
}

// Ends the render thread before anything it reads goes away. The quit command is written while
// m_CurrentStream still points at the queue, and its signal is waited for. After that the dynamic
// buffer proxy and the worker are deleted, then the recording stream, and the command queue last,
// since the worker was built on it.
GfxDeviceClient::~GfxDeviceClient()
{
    // Only a render thread reads the quit command; a worker without one has nothing to end.
    if (m_Threaded && m_RealDevice && m_Worker && m_Worker->HasThread())
    {
        WriteCommand(kGfxCmd_Quit);
        Submit();
        m_Worker->WaitForSignal();
    }
    m_CurrentStream = nullptr;
    delete m_DynamicVBO;
    delete m_Worker;
    if (m_RecordingStream)
    {
        m_RecordingStream->Destroy();
        delete m_RecordingStream;
    }
    // What is still in the map was created but not passed to DestroyComputeConstantBuffers, which
    // erases the entries it takes. So no cell handed to the worker for destruction is deleted a
    // second time here.
    for (auto& entry : m_ConstantBufferCells)
        delete entry.second;
    m_Worker = nullptr;
    if (m_CommandQueue)
    {
        m_CommandQueue->Destroy();
        delete m_CommandQueue;
    }
    OnDelete();
}

// Copies the properties that callers ask for often, so that the answers come from the client and
// do not cross threads. A null device gives fixed defaults: renderer 0, OpenGL texture
// coordinates, no half-texel offset and one buffered frame. The copies are taken here, so a
// property that changed on the device later would not show in them.
void GfxDeviceClient::SetRealGfxDevice(GfxThreadableDevice* device)
{
    m_RealDevice = device;
    if (device)
    {
        m_Renderer = device->GetRenderer();
        m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
        m_UsesHalfTexelOffset = device->UsesHalfTexelOffset();
        m_MaxBufferedFrames = device->GetMaxBufferedFrames();
        m_FramebufferDepthFormat = device->GetFramebufferDepthFormat();
    }
    else
    {
        m_Renderer = GfxDeviceRenderer(0);
        m_UsesOpenGLTextureCoords = true;
        m_UsesHalfTexelOffset = false;
        m_MaxBufferedFrames = 1;
    }
}

// ---- Writing commands

void GfxDeviceClient::WriteCommand(int id)
{
    m_CurrentStream->WriteValue<int32_t>(id);
}

// The id goes first as a 32-bit integer, then the value as one block at the alignment of T. The
// reader has no type information in the stream, so it must read exactly the same T after this id.
// Further values of a command follow through m_CurrentStream, in an order that is part of the
// command's format.
template<class T>
void GfxDeviceClient::WriteCommand(int id, const T& value)
{
    m_CurrentStream->WriteValue<int32_t>(id);
    m_CurrentStream->WriteValue<T>(value);
}

// Hands over what has been written to the current stream. A method that waits for the worker has
// to submit first, or it would wait for a command the worker has not been given.
void GfxDeviceClient::Submit()
{
    m_CurrentStream->WriteSubmitData();
}

// Writes a payload in one of two forms. Up to half the stream's size it is one inline block; above
// that it goes out in pieces of kGfxStreamingChunkSize. For a stream of 1000 bytes, 500 bytes are
// copied inline and 501 are streamed. No marker for the form is written, so the reader has to
// derive it from the size sent in the command. A change to the rule here needs the same change
// there.
void GfxDeviceClient::WriteBufferData(const void* data, int size)
{
    // A recording keeps everything inline: its stream grows, and a list is read from memory.
    const int half = int(m_CurrentStream->GetCurrentSize() / 2);
    if (size > half && !m_IsRecording)
    {
        m_CurrentStream->WriteStreamingData(data, unsigned(size), 4, kGfxStreamingChunkSize);
        return;
    }
    // What is queued so far is handed over before the block is reserved. The block may take up to
    // half the stream, and waiting for that much room would not end if the commands occupying it
    // had not been given to the reader.
    Submit();
    void* slot = m_CurrentStream->WriteBytes(unsigned(size), 4);
    // An empty payload still reserves its block of 0 bytes, but the copy is skipped: data may be
    // null then, and memcpy does not accept null even for 0 bytes.
    if (size > 0)
        std::memcpy(slot, data, size_t(size));
    Submit();
}

// Runs an operation on the real device: at once when not threaded, else taken over for the call.
template<class F>
auto GfxDeviceClient::CallReal(F call) const
{
    using Result = decltype(call(*m_RealDevice));
    // CallReal is const so that getters can use it, while taking ownership changes the count and
    // m_Serialize of the client; hence the cast. Without a real device the result is a
    // value-initialised one, such as false, 0 or a null pointer, and the operation is not run.
    GfxDeviceClient& self = const_cast<GfxDeviceClient&>(*this);
    if (!m_RealDevice)
        return Result();
    if (!m_Threaded)
        return call(*m_RealDevice);
    // The guard gives the device back when the scope ends, after the operation's result has been
    // produced and on every way out. Inside a section that already owns the device the count goes
    // from 1 to 2 and back to 1, and no hand-over command is written. Outside one, each call costs
    // a full hand-over there and back.
    struct Ownership
    {
        GfxDeviceClient& client;
        explicit Ownership(GfxDeviceClient& c) : client(c) { client.AcquireThreadOwnership(); }
        ~Ownership() { client.ReleaseThreadOwnership(); }
    } ownership(self);
    return call(*m_RealDevice);
}

// Gets a reply through the stream itself. The chunk size is sent, then a slot is reserved in which
// the worker writes a length word and that many bytes. A reply that fills the chunk makes the loop
// reserve another slot, and a length below chunkSize ends it, 0 included. With a chunk size of
// 256, lengths of 256 and then 40 give 296 bytes in data.
void GfxDeviceClient::ReadbackData(dynamic_array<uint8_t>& data, int chunkSize)
{
    // The reply must stay shorter than a chunk: a full one would make us ask for another.
    data.clear();
    m_CurrentStream->WriteValue<int32_t>(chunkSize);
    int32_t length;
    do
    {
        // The slot holds the 4-byte length word plus the chunk, rounded up to a multiple of 4. For
        // a chunk of 10 bytes this is (10 + 7) & ~3 = 16, which covers the 14 bytes needed.
        uint8_t* slot = static_cast<uint8_t*>(m_CurrentStream->WriteBytes(unsigned(chunkSize + 7) & ~3u, 4));
        std::atomic<int32_t>* lengthWord = reinterpret_cast<std::atomic<int32_t>*>(slot);
        // -1 means not answered yet. It must be stored before Submit: afterwards the worker may
        // already have put its length there, and the store would wipe it out and leave the loop
        // below spinning. The acquire load in that loop makes the reply bytes visible once the
        // length is seen.
        lengthWord->store(-1, std::memory_order_relaxed);
        Submit();
        // The worker answers by storing the length; it posts no signal for a reply.
        while ((length = lengthWord->load(std::memory_order_acquire)) == -1)
            std::this_thread::yield();
        // A length of 0 adds nothing, and one above the chunk size is not copied, since the slot
        // holds no more than chunkSize bytes behind the length word.
        if (length > 0 && length <= chunkSize)
        {
            const size_t old = data.size();
            data.resize_uninitialized(old + size_t(length));
            std::memcpy(data.data() + old, slot + 4, size_t(length));
        }
    } while (length >= chunkSize);
}

// Asks the reader of the stream for the graphics capabilities and copies the reply into this
// side's record. Without threading there is no command queue to ask through, so the call does
// nothing. The reply is collected in m_ReadbackData, which is kept between calls.
void GfxDeviceClient::QueryGraphicsCaps()
{
    if (!m_Threaded)
        return;
    WriteCommand(kGfxCmd_QueryGraphicsCaps);
    ReadbackData(m_ReadbackData, kGfxCapsChunkSize);
    CopyGraphicsCapsReply(m_ReadbackData.data(), int(m_ReadbackData.size()));
}

// ---- Thread ownership, frames, fences

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Ownership nests, and the hand-over happens when the count leaves 0. A second acquire inside
    // the first just raises the count to 2, so an owning section can call methods that take
    // ownership themselves.
    if (m_ThreadOwnershipCount++ > 0)
        return;
    // The hand-over is answered by the worker at once: written into an open recording it would wait
    // for a play that cannot come first.
    OnMainQueue([&] { WriteCommand(kGfxCmd_AcquireThreadOwnership); });
    // OnMainQueue has waited for the worker's answer by now, so the device is free to be taken by
    // this thread. Doing it before the command would have two threads claim the device at the same
    // time.
    if (m_RealDevice)
    {
        m_RealDevice->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
    }
    // From here on calls go straight to the device. It is switched off after the hand-over, so
    // that what was queued earlier has been replayed before the first direct call.
    m_Serialize = false;
}

// The reverse of acquiring, and to be called once for each acquire. The device is released by this
// thread first, then writing commands is switched on again, and last the worker is told to take
// the device back; it could not take what this thread still holds.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // previous is the count before the decrement: going from 2 to 1 leaves an outer section that
    // still owns the device, so nothing is handed back. The hand-back happens on the step from 1
    // to 0.
    const int previous = m_ThreadOwnershipCount--;
    if (previous > 1)
        return;
    if (m_RealDevice)
        m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    OnMainQueue([&] { WriteCommand(kGfxCmd_ReleaseThreadOwnership); });
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_Serialize)
    {
        CallReal([](GfxThreadableDevice& d) { d.BeginFrame(); });
        return;
    }
    // Waits for the present event of an earlier frame before the next one is written. This keeps
    // the client from filling the queue with frame after frame while the worker falls behind. The
    // flag is cleared so that a second BeginFrame does not wait for an event that was already used
    // up.
    if (m_PresentPending)
    {
        if (m_Worker)
            m_Worker->WaitForEvent(GfxDeviceWorker::kEventTypePresent);
        m_PresentPending = false;
    }
    WriteCommand(kGfxCmd_BeginFrame);
}

// An EndFrame without a matching BeginFrame is ignored, so the worker and the real device see
// balanced pairs. The flag is cleared first, and HandleInvalidState depends on it to know whether
// a frame has to be reopened.
void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serialize)
        CallReal([](GfxThreadableDevice& d) { d.EndFrame(); });
    else
        WriteCommand(kGfxCmd_EndFrame);
}

void GfxDeviceClient::PresentFrame(const ChannelAssigns* channels)
{
    // Once presented, the back buffers' contents no longer count as something to keep, so binding
    // another target later does not mark these two records as unbound with contents.
    m_BackBufferColorRecord.state = ClientDeviceRenderSurface::kNothingToKeep;
    m_BackBufferDepthRecord.state = ClientDeviceRenderSurface::kNothingToKeep;
    if (!m_Serialize)
    {
        CallReal([](GfxThreadableDevice& d) { d.PresentFrame(); });
        return;
    }
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    GfxCmdPresentFrame present = {};
    // Just one event is asked for until BeginFrame has waited. Two presents in a row send 1 and
    // then 0, and the single wait in BeginFrame matches the single event. Were both to signal, an
    // event would be left over and a later wait would return too early.
    present.signalEvent = wasPending ? 0 : 1;
    present.hasChannels = channels ? 1 : 0;
    present.presentCount = m_PresentCount;
    WriteCommand(kGfxCmd_PresentFrame, present);
    if (channels)
        m_CurrentStream->WriteValue<ChannelAssigns>(*channels);
    Submit();
}

// In threaded mode the answer is 1 without asking the device, which saves a hand-over; otherwise
// the real device answers.
int GfxDeviceClient::GetPresentMode()
{
    if (m_Threaded)
        return 1;
    return CallReal([](GfxThreadableDevice& d) { return d.GetPresentMode(); });
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice ? m_RealDevice->IsValidState() : true;
}

// Recovers a device that reports an invalid state. On the ES 2.0 renderers the vertex buffers are
// marked lost first, then the shared resources are reloaded. An open frame is closed before the
// device is taken over and reopened afterwards, but only when the recovery succeeded, so after a
// failure m_InsideFrame stays false and a later EndFrame does nothing.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    if (m_Renderer == kGfxRendererOpenGLES20 || m_Renderer == kGfxRendererOpenGLES20Mobile)
        MarkAllVBOsLost();
    CommonReloadResources(1);
    const bool insideFrame = m_InsideFrame;
    if (insideFrame)
        EndFrame();
    AcquireThreadOwnership();
    // m_RealDevice cannot be null here: without a device IsValidState answers true and the method
    // has returned at its top.
    const bool answer = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (answer && insideFrame)
        BeginFrame();
    return answer;
}

void GfxDeviceClient::ResetDynamicResources()
{
    GetRealGfxDevice().ResetDynamicResources();
}

// Returns once the worker has signalled that the command was carried out. The order is fixed:
// write, submit, wait. While this thread owns the device it makes the call itself, since the
// worker could not.
void GfxDeviceClient::FinishRendering()
{
    GFX_CLIENT_REFUSE_WHILE_RECORDING("FinishRendering", );
    if (!m_Serialize)
    {
        CallReal([](GfxThreadableDevice& d) { d.FinishRendering(); });
        return;
    }
    WriteCommand(kGfxCmd_FinishRendering);
    Submit();
    if (m_Worker)
        m_Worker->WaitForSignal();
}

// Numbers the fence on this side without waiting. The count starts at 0, so the first fence is 1,
// and 0 is what a client without threading returns. The number goes up by one for each command
// written, so the worker can keep the same numbering by counting the commands it reads; a fence
// command written elsewhere would put the two out of step.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    WriteCommand(kGfxCmd_InsertCPUFence);
    Submit();
    return ++m_CurrentCPUFence;
}

// The number the next InsertCPUFence will return, which lets a caller tag data before the fence
// that covers it has been written. After fence 7 was inserted this gives 8. Nothing is inserted by
// asking.
uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? m_CurrentCPUFence + 1 : 0u;
}

// Waits until the worker has passed the given fence. The fence is first checked against the last
// one inserted here: waiting for one that was not written yet would have nothing to end it, so
// this logs an error and returns.
void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    if (CPUFenceReached(fence, m_CurrentCPUFence))
    {
        if (m_Worker)
            m_Worker->WaitOnCPUFence(fence);
    }
    else
        ErrorString("CPU fence is invalid or very old!");
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    GFX_CLIENT_REFUSE_WHILE_RECORDING("SetActiveContext", );
    if (!m_Serialize)
    {
        CallReal([&](GfxThreadableDevice& d) { d.SetActiveContext(context); });
        return;
    }
    // The context pointer travels by value. The wait makes sure that the worker has handled the
    // switch by the time the caller goes on.
    WriteCommand(kGfxCmd_SetActiveContext, context);
    Submit();
    if (m_Worker)
        m_Worker->WaitForSignal();
}

// ---- Statistics

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    if (!m_Serialize)
        CallReal([](GfxThreadableDevice& d) { d.ResetFrameStats(); });
    else
        WriteCommand(kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColorRecord.state = ClientDeviceRenderSurface::kNothingToKeep;
    m_BackBufferDepthRecord.state = ClientDeviceRenderSurface::kNothingToKeep;
    m_Stats.BeginFrameStats();
    if (!m_Serialize)
        CallReal([](GfxThreadableDevice& d) { d.BeginFrameStats(); });
    else
    {
        // The stream adds up the time this thread spends blocked on a full queue. It is set to
        // zero here so that EndFrameStats can take off just this frame's share.
        m_CurrentStream->ResetWriteWaitTime();
        WriteCommand(kGfxCmd_BeginFrameStats);
    }
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
    if (!m_Serialize)
        CallReal([](GfxThreadableDevice& d) { d.EndFrameStats(); });
    else
    {
        // Time spent waiting for room in the queue belongs to the worker being behind, not to the
        // client's work, so it is subtracted. A frame measured as 16 with 5 of waiting is stored
        // as 11. The client's measurement must have been ended first, as above.
        m_Stats.SetClientFrameTime(float(double(m_Stats.GetClientFrameTime()) - m_CurrentStream->GetWriteWaitTime()));
        WriteCommand(kGfxCmd_EndFrameStats);
    }
}

void GfxDeviceClient::SaveDrawStats()
{
    if (!m_Serialize)
        CallReal([](GfxThreadableDevice& d) { d.SaveDrawStats(); });
    else
        WriteCommand(kGfxCmd_SaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    if (!m_Serialize)
        CallReal([](GfxThreadableDevice& d) { d.RestoreDrawStats(); });
    else
        WriteCommand(kGfxCmd_RestoreDrawStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice)
            m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
        return;
    }
    // The figures are taken over before the new request is written, so they stem from an earlier
    // synchronisation and this call does not wait for the current one. Without threading all draw
    // statistics are copied from the real device at once.
    if (m_Worker)
        m_Worker->GetLastFrameStats(m_Stats);
    WriteCommand(kGfxCmd_SynchronizeStats);
}

// ---- Operations written as commands

// Not writing commands (not threaded, or the main thread owns the device): the real device at once.

#define GFX_CLIENT_DIRECT(call)                                        \
    if (!m_Serialize)                                                  \
    {                                                                  \
        CallReal([&](GfxThreadableDevice& d) { return d.call; });      \
        return;                                                        \
    }

// The batching counterpart of GFX_CLIENT_DIRECT, with BatchesAtOnce as its condition. Both macros
// return from the method that uses them, so whatever has to happen in either mode, such as
// updating a mirror or clamping a count, must stand before them. The call is expanded inside a
// lambda that captures by reference, so its arguments are evaluated there.
#define GFX_CLIENT_DIRECT_UNLESS_THREADED(call)                        \
    if (BatchesAtOnce())                                               \
    {                                                                  \
        CallReal([&](GfxThreadableDevice& d) { return d.call; });      \
        return;                                                        \
    }

// Resets the mirrors together with the device. The fog values become -1, which marks them as
// unknown rather than as a fog that was set; SetShadersMainThread treats a mode of -1 like 0 when
// it picks a parameter table. The cached world-view product is marked stale as well.
void GfxDeviceClient::InvalidateState()
{
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_DeviceProjectionMatrix.SetIdentity();
    m_WorldViewDirty = true;
    m_FogParams.mode = -1;
    for (float& c : m_FogParams.color)
        c = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    GFX_CLIENT_DIRECT(InvalidateState());
    WriteCommand(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    m_MaxBufferedFrames = frames;
    GFX_CLIENT_DIRECT(SetMaxBufferedFrames(frames));
    WriteCommand(kGfxCmd_SetMaxBufferedFrames, int32_t(frames));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    // Records for the statistics that the bound surfaces now hold cleared contents. Clearing depth
    // or stencil alone is enough to mark the depth record, since one surface holds both. With
    // flags of 0x6 the colour records keep their state and the depth record becomes kCleared.
    if (IsTrackingSurfaces())
    {
        if (clearFlags & kGfxClearColor)
            for (ClientDeviceRenderSurface* surface : m_ActiveRenderColorSurfaces)
                if (surface)
                    surface->state = ClientDeviceRenderSurface::kCleared;
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) && m_ActiveRenderDepthSurface)
            m_ActiveRenderDepthSurface->state = ClientDeviceRenderSurface::kCleared;
    }
    GFX_CLIENT_DIRECT(Clear(clearFlags, color, depth, stencil));
    // All four colour values are copied whatever the flags say, so color must point to four floats
    // even when just depth or stencil is cleared. Copying also lets the caller reuse its array as
    // soon as the call returns.
    GfxCmdClear clear = {clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil};
    WriteCommand(kGfxCmd_Clear, clear);
    Submit();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    // An unchanged value is dropped before anything is sent. The base class keeps the flag that is
    // compared here, so it has to be updated before the macro below can return.
    if (invert == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    GFX_CLIENT_DIRECT(SetInvertProjectionMatrix(invert));
    WriteCommand(kGfxCmd_SetInvertProjectionMatrix, uint32_t(invert));
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    GFX_CLIENT_DIRECT(SetSRGBWrite(enable));
    WriteCommand(kGfxCmd_SetSRGBWrite, uint32_t(enable));
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    GFX_CLIENT_DIRECT(SetUserBackfaceMode(enable));
    WriteCommand(kGfxCmd_SetUserBackfaceMode, uint32_t(enable));
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    GFX_CLIENT_DIRECT(SetWireframe(wire));
    WriteCommand(kGfxCmd_SetWireframe, uint32_t(wire));
}

// The mirror takes a copy of 16 floats, and the command carries that mirror, not the caller's
// pointer. Marking the product stale is enough here; GetMatrix multiplies when somebody asks.
void GfxDeviceClient::SetWorldMatrix(const float* matrix)
{
    std::memcpy(m_WorldMatrix.GetPtr(), matrix, sizeof(float) * 16);
    m_WorldViewDirty = true;
    GFX_CLIENT_DIRECT(SetWorldMatrix(matrix));
    WriteCommand(kGfxCmd_SetWorldMatrix, m_WorldMatrix);
}

void GfxDeviceClient::SetViewMatrix(const float* matrix)
{
    std::memcpy(m_ViewMatrix.GetPtr(), matrix, sizeof(float) * 16);
    // Setting the view starts a new world, as on the real devices.
    m_WorldMatrix.SetIdentity();
    m_WorldViewDirty = true;
    GFX_CLIENT_DIRECT(SetViewMatrix(matrix));
    WriteCommand(kGfxCmd_SetViewMatrix, m_ViewMatrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Two forms are kept: the matrix as given and the one adapted to the device's conventions and
    // the invert flag. What is sent is the matrix as given, so the adaptation on this side is not
    // applied a second time by the real device.
    m_ProjectionMatrix = matrix;
    m_DeviceProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjectionMatrix, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    GFX_CLIENT_DIRECT(SetProjectionMatrix(matrix));
    WriteCommand(kGfxCmd_SetProjectionMatrix, matrix);
}

// Returns view times world and computes it when it is asked for after a change. Ten calls of
// SetWorldMatrix followed by one GetMatrix cost a single multiplication. The product and its flag
// are updated although the method is const, so two threads must not call it at the same time.
void GfxDeviceClient::GetMatrix(float* outMatrix) const
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(&m_ViewMatrix, &m_WorldMatrix, &m_WorldViewMatrix);
        m_WorldViewDirty = false;
    }
    std::memcpy(outMatrix, m_WorldViewMatrix.GetPtr(), sizeof(float) * 16);
}

// Keeps one bit per texture unit for the generated coordinates that need positions and one for
// those that need normals. Modes 2 and 3 need positions, modes 1, 4 and 5 need normals, and any
// other mode clears both bits. Unit 2 with mode 3 sets bit 0x4 in the position mask and clears it
// in the normal mask. Units outside 0 to 31 are ignored, as the shift would be undefined for them.
void GfxDeviceClient::SetTexGen(int unit, TexGenMode mode)
{
    if (unit < 0 || unit > 31)
        return;
    const uint32_t bit = 1u << unit;
    const int m = int(mode);
    m_TexGenPositionMask = (m == 2 || m == 3) ? (m_TexGenPositionMask | bit) : (m_TexGenPositionMask & ~bit);
    m_TexGenNormalMask = (m == 1 || m == 4 || m == 5) ? (m_TexGenNormalMask | bit) : (m_TexGenNormalMask & ~bit);
}

// An active vertex program, index 1 of m_ShadersActive, takes the place of fixed-function
// coordinate generation, so the masks do not count then. Comparing the unit as unsigned covers
// negative numbers too: -1 turns into a huge value and fails the test before the shift.
bool GfxDeviceClient::IsPositionRequiredForTexGen(int unit) const
{
    return !m_ShadersActive[1] && unsigned(unit) < 32 && (m_TexGenPositionMask >> unit & 1u) != 0;
}

bool GfxDeviceClient::IsNormalRequiredForTexGen(int unit) const
{
    return !m_ShadersActive[1] && unsigned(unit) < 32 && (m_TexGenNormalMask >> unit & 1u) != 0;
}

// The same question for all units together: one set bit is enough. SetTextureCombiners drops the
// bits of units beyond its count, so units left over from an earlier, larger setup do not make the
// answer true.
bool GfxDeviceClient::IsPositionRequiredForTexGen() const
{
    return !m_ShadersActive[1] && m_TexGenPositionMask != 0;
}

bool GfxDeviceClient::IsNormalRequiredForTexGen() const
{
    return !m_ShadersActive[1] && m_TexGenNormalMask != 0;
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    GFX_CLIENT_DIRECT(SetInverseScale(invScale));
    WriteCommand(kGfxCmd_SetInverseScale, invScale);
}

void GfxDeviceClient::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    GFX_CLIENT_DIRECT(SetNormalizationBackface(mode, backface));
    WriteCommand(kGfxCmd_SetNormalizationBackface, GfxCmdNormalizationBackface{int32_t(mode), uint32_t(backface)});
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    GFX_CLIENT_DIRECT(SetFFLighting(on, separateSpecular, colorMaterial));
    GfxCmdFFLighting value = {};
    value.on = on;
    value.separateSpecular = separateSpecular;
    value.colorMaterial = int32_t(colorMaterial);
    WriteCommand(kGfxCmd_SetFFLighting, value);
}

void GfxDeviceClient::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                  const float* emissive, float shininess)
{
    GFX_CLIENT_DIRECT(SetMaterial(ambient, diffuse, specular, emissive, shininess));
    GfxCmdMaterial value;
    std::memcpy(value.ambient, ambient, 16);
    std::memcpy(value.diffuse, diffuse, 16);
    std::memcpy(value.specular, specular, 16);
    std::memcpy(value.emissive, emissive, 16);
    value.shininess = shininess;
    WriteCommand(kGfxCmd_SetMaterial, value);
}

void GfxDeviceClient::SetColor(const float* color)
{
    GFX_CLIENT_DIRECT(SetColor(color));
    WriteCommand(kGfxCmd_SetColor);
    std::memcpy(m_CurrentStream->WriteBytes(16, 4), color, 16);
}

// ---- Recording forms: the plain commands with the values that came from patchable properties
// registered for refreshing at each play. Called only while recording.

void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const Lumaform::FloatVal& alphaRef,
                                          const Lumaform::PropertySheet* props)
{
    // Writes the same layout as ApplyBlendState, a record pointer and then one float, so the
    // reader needs no second format. The float's slot is registered together with the start of the
    // buffer, because a growing stream may move and a bare pointer into it would not stay valid.
    WriteCommand(kGfxCmd_SetBlendState, static_cast<const ClientDeviceBlendState*>(state));
    float& slot = *static_cast<float*>(m_CurrentStream->WriteBytes(sizeof(float), 4));
    m_PatchInfo.AddPatchableFloat(alphaRef, slot, m_CurrentStream->GetBuffer(), props);
}

void GfxDeviceClient::RecordSetMaterial(const Lumaform::VectorVal& ambient, const Lumaform::VectorVal& diffuse,
                                        const Lumaform::VectorVal& specular, const Lumaform::VectorVal& emissive,
                                        const Lumaform::FloatVal& shininess, const Lumaform::PropertySheet* props)
{
    WriteCommand(kGfxCmd_SetMaterial);
    // The block is reserved and constructed in place so that the patch calls can fill its fields
    // directly inside the stream. The colours are plain arrays of four floats and are viewed as
    // Vector4f for that purpose.
    GfxCmdMaterial& value = *new (m_CurrentStream->WriteBytes(sizeof(GfxCmdMaterial), 4)) GfxCmdMaterial();
    // Asked for after the block was reserved. Reserving may make the growing stream move its
    // memory, and a start address taken earlier would not belong to the slots registered below.
    const void* base = m_CurrentStream->GetBuffer();
    m_PatchInfo.AddPatchableVector(ambient, *reinterpret_cast<Vector4f*>(value.ambient), base, props);
    m_PatchInfo.AddPatchableVector(diffuse, *reinterpret_cast<Vector4f*>(value.diffuse), base, props);
    m_PatchInfo.AddPatchableVector(specular, *reinterpret_cast<Vector4f*>(value.specular), base, props);
    m_PatchInfo.AddPatchableVector(emissive, *reinterpret_cast<Vector4f*>(value.emissive), base, props);
    m_PatchInfo.AddPatchableFloat(shininess, value.shininess, base, props);
}

void GfxDeviceClient::RecordSetColor(const Lumaform::VectorVal& color, const Lumaform::PropertySheet* props)
{
    WriteCommand(kGfxCmd_SetColor);
    Vector4f& slot = *new (m_CurrentStream->WriteBytes(16, 4)) Vector4f();
    m_PatchInfo.AddPatchableVector(color, slot, m_CurrentStream->GetBuffer(), props);
}

void GfxDeviceClient::RecordEnableFog(FogMode fogMode, const Lumaform::FloatVal& fogStart,
                                      const Lumaform::FloatVal& fogEnd, const Lumaform::FloatVal& fogDensity,
                                      const Lumaform::VectorVal& fogColor, const Lumaform::PropertySheet* props)
{
    // The recording form of EnableFog, with the same layout: the id and then one GfxFogParams
    // block. The mode is fixed at recording time, while the colour and the three distances or
    // densities are registered so that a play can refresh them.
    WriteCommand(kGfxCmd_EnableFog);
    // Remembers where the fog block starts in the recording, right behind the command id.
    // EndRecording passes this position to the list. A later fog command overwrites it, so it
    // names the last fog that the recording sets.
    m_FogMarker = int(m_CurrentStream->GetCurrentSize());
    GfxFogParams& fog = *new (m_CurrentStream->WriteBytes(sizeof(GfxFogParams), 4)) GfxFogParams();
    const void* base = m_CurrentStream->GetBuffer();
    fog.mode = fogMode;
    m_PatchInfo.AddPatchableVector(fogColor, *reinterpret_cast<Vector4f*>(fog.color), base, props);
    m_PatchInfo.AddPatchableFloat(fogStart, fog.start, base, props);
    m_PatchInfo.AddPatchableFloat(fogEnd, fog.end, base, props);
    m_PatchInfo.AddPatchableFloat(fogDensity, fog.density, base, props);
    // Copied after the patch calls have been given their slots, so that the mirror holds what they
    // left in the block. The mirrored mode matters for the rest of the recording, as it picks the
    // parameter tables in SetShadersMainThread.
    m_FogParams = fog;
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    GFX_CLIENT_DIRECT(SetViewport(x, y, width, height));
    WriteCommand(kGfxCmd_SetViewport, GfxCmdRect{x, y, width, height});
}

// Answers from the mirror, so it shows the last viewport set by this thread even when the worker
// has not replayed that command yet. Four integers are written to outPort.
void GfxDeviceClient::GetViewport(int* outPort) const
{
    std::memcpy(outPort, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    // Starts at -1, neither on nor off, until SetScissorRect or DisableScissor sets it to 1 or 0.
    // DisableScissor leaves the rectangle itself in place, so GetScissorRect still returns the
    // last one set.
    m_ScissorEnabled = 1;
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    GFX_CLIENT_DIRECT(SetScissorRect(x, y, width, height));
    WriteCommand(kGfxCmd_SetScissorRect, GfxCmdRect{x, y, width, height});
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    GFX_CLIENT_DIRECT(DisableScissor());
    WriteCommand(kGfxCmd_DisableScissor);
}

void GfxDeviceClient::GetScissorRect(int* outScissor) const
{
    std::memcpy(outScissor, m_ScissorRect, sizeof(m_ScissorRect));
}

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                                 TextureDimension dim, float bias)
{
    GFX_CLIENT_DIRECT(SetTexture(shaderType, unit, samplerUnit, texture, dim, bias));
    WriteCommand(kGfxCmd_SetTexture, GfxCmdSetTexture{int32_t(shaderType), unit, samplerUnit, texture, int32_t(dim), bias});
}

void GfxDeviceClient::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                          const float* matrix)
{
    // Stands before the macro so that the masks are right in both modes; code on this thread asks
    // them which vertex data the generated coordinates need.
    SetTexGen(unit, texGen);
    GFX_CLIENT_DIRECT(SetTextureTransform(unit, dim, texGen, identity, matrix));
    GfxCmdTextureTransform value;
    value.unit = unit;
    value.dimension = int32_t(dim);
    value.texGen = int32_t(texGen);
    value.identity = identity;
    // The 16 floats are copied even when identity is true, so matrix must point to a full matrix
    // in that case as well.
    std::memcpy(value.matrix, matrix, sizeof(value.matrix));
    WriteCommand(kGfxCmd_SetTextureTransform, value);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    GFX_CLIENT_DIRECT(SetTextureName(texture, name));
    // Counts the terminating zero: the name "abc" sends a length of 4 and the bytes a, b, c, 0.
    // The characters are copied into the stream because the caller's string need not outlive this
    // call.
    const int length = int(std::strlen(name)) + 1;
    WriteCommand(kGfxCmd_SetTextureName, GfxCmdTextureName{texture, length});
    std::memcpy(m_CurrentStream->WriteBytes(unsigned(length), 1), name, size_t(length));
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    GFX_CLIENT_DIRECT(SetConstantBufferInfo(id, size));
    WriteCommand(kGfxCmd_SetConstantBufferInfo, int32_t(id));
    m_CurrentStream->WriteValue<int32_t>(size);
}

void GfxDeviceClient::DisableLights(int startLight)
{
    // Zeroes the light colours in this thread's built-in values, so that programs prepared here
    // see the lights as black without waiting for the worker. A negative start counts as 0 for
    // this loop, and a start at or beyond the light limit changes no colour.
    for (int light = startLight < 0 ? 0 : startLight; light < kMaxSupportedVertexLights; ++light)
        m_BuiltinParamValues.GetWritableVectorParam(kShaderVecLightColor0 + light) = Vector4f(0, 0, 0, 0);
    GFX_CLIENT_DIRECT(DisableLights(startLight));
    WriteCommand(kGfxCmd_DisableLights, int32_t(startLight));
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxSupportedVertexLights)
        return;
    // Fills the built-in shader values on this side before the command is sent. Shader values are
    // prepared on this thread in SetShadersMainThread, which would otherwise use the previous
    // light.
    SetupVertexLightParams(light, data);
    GFX_CLIENT_DIRECT(SetLight(light, data));
    WriteCommand(kGfxCmd_SetLight, int32_t(light));
    m_CurrentStream->WriteValue<GfxVertexLight>(data);
}

void GfxDeviceClient::SetAmbient(const float* ambient)
{
    // Programs prepared on this thread read the built-in from the client.
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
    GFX_CLIENT_DIRECT(SetAmbient(ambient));
    WriteCommand(kGfxCmd_SetAmbient);
    std::memcpy(m_CurrentStream->WriteBytes(16, 4), ambient, 16);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    GFX_CLIENT_DIRECT(EnableFog(fog));
    WriteCommand(kGfxCmd_EnableFog);
    // The position is taken after the id and before the block, so it points at the fog parameters
    // themselves, as in RecordEnableFog.
    if (m_IsRecording)
        m_FogMarker = int(m_CurrentStream->GetCurrentSize());
    m_CurrentStream->WriteValue<GfxFogParams>(fog);
}

// Turns fog off in the mirror first, so that shader parameters picked next are those without fog.
// A recording notes the marker -2 for this, while -1 means that it did not touch fog and any other
// value is the position of a fog block. The last fog call in a recording decides which of these
// the list gets.
void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    GFX_CLIENT_DIRECT(DisableFog());
    WriteCommand(kGfxCmd_DisableFog);
    if (m_IsRecording)
        m_FogMarker = -2;
}

// Sends the description, the pixel bytes and a submit. During a recording the upload is still
// written and carried out once when the recording ends, but the failure flag keeps the list from
// being handed out, so the pixels are not uploaded again with each play.
void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width,
                                      int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, int colorSpace)
{
    if (m_IsRecording)
        m_RecordingFailed = true;
    GFX_CLIENT_DIRECT(UploadTexture2D(texture, dim, data, width, height, format, mipCount, uploadFlags, skipMipLevels,
                                      colorSpace));
    // The offset at which level mipCount would begin is the total size of the levels 0 to mipCount
    // - 1, which is what data must hold. The sub-data upload passes 1 and so gets the size of a
    // single level.
    const int dataSize = int(CalculateMipMapOffset(width, height, format, mipCount));
    GfxCmdUploadTexture2D value = {texture, int32_t(dim), dataSize, width, height, int32_t(format), mipCount,
                                   uploadFlags, skipMipLevels, 0, colorSpace};
    WriteCommand(kGfxCmd_UploadTexture2D, value);
    WriteBufferData(data, dataSize);
    Submit();
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    GFX_CLIENT_DIRECT(DeleteTexture(texture));
    WriteCommand(kGfxCmd_DeleteTexture, texture);
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    GFX_CLIENT_DIRECT(ImmediateVertex(x, y, z));
    WriteCommand(kGfxCmd_ImmediateVertex, Vector3f(x, y, z));
    Submit();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    GFX_CLIENT_DIRECT(ImmediateNormal(x, y, z));
    WriteCommand(kGfxCmd_ImmediateNormal, Vector3f(x, y, z));
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    GFX_CLIENT_DIRECT(ImmediateColor(r, g, b, a));
    const float v[4] = {r, g, b, a};
    WriteCommand(kGfxCmd_ImmediateColor);
    std::memcpy(m_CurrentStream->WriteBytes(16, 4), v, 16);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    GFX_CLIENT_DIRECT(ImmediateTexCoordAll(x, y, z));
    WriteCommand(kGfxCmd_ImmediateTexCoordAll, Vector3f(x, y, z));
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    GFX_CLIENT_DIRECT(ImmediateTexCoord(unit, x, y, z));
    const float v[3] = {x, y, z};
    const int32_t u = unit;
    WriteCommand(kGfxCmd_ImmediateTexCoord);
    // One 16-byte block: the unit in the first 4 bytes and the three coordinates from byte 4 on.
    // memcpy is used because the block is raw stream memory, with no object of these types in it
    // yet.
    uint8_t* block = static_cast<uint8_t*>(m_CurrentStream->WriteBytes(16, 4));
    std::memcpy(block, &u, 4);
    std::memcpy(block + 4, v, 12);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    GFX_CLIENT_DIRECT(ImmediateBegin(type));
    WriteCommand(kGfxCmd_ImmediateBegin, int32_t(type));
    Submit();
}

// Ending the primitive is what draws, so the bound surfaces are marked as drawn into here, ahead
// of the macro and therefore in both modes.
void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall(true);
    GFX_CLIENT_DIRECT(ImmediateEnd());
    WriteCommand(kGfxCmd_ImmediateEnd);
    Submit();
}

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    GFX_CLIENT_REFUSE_WHILE_RECORDING("CaptureScreenshot", false);
    if (!m_Serialize)
        return CallReal([&](GfxThreadableDevice& d) { return d.CaptureScreenshot(left, bottom, width, height, rgba32); });
    // The command carries pointers to this local and to the caller's pixel memory. Both stay valid
    // only because the method does not return before the worker has signalled. With no worker
    // nothing waits here and the answer is false.
    bool result = false;
    WriteCommand(kGfxCmd_CaptureScreenshot, GfxCmdCaptureScreenshot{left, bottom, width, height, rgba32, &result});
    Submit();
    if (m_Worker)
        m_Worker->WaitForSignal();
    return result;
}

void GfxDeviceClient::InsertCustomMarker(int marker)
{
    GFX_CLIENT_DIRECT(InsertCustomMarker(marker));
    WriteCommand(kGfxCmd_InsertCustomMarker, int32_t(marker));
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    GFX_CLIENT_DIRECT(CopyComputeBufferCount(source, destination, offset));
    WriteCommand(kGfxCmd_CopyComputeBufferCount, source);
    m_CurrentStream->WriteValue<ComputeBufferID>(destination);
    m_CurrentStream->WriteValue<uint32_t>(offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    GFX_CLIENT_DIRECT(SetRandomWriteTargetTexture(index, texture));
    WriteCommand(kGfxCmd_SetRandomWriteTargetTexture, int32_t(index));
    m_CurrentStream->WriteValue<TextureID>(texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    GFX_CLIENT_DIRECT(SetRandomWriteTargetBuffer(index, buffer));
    WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer, int32_t(index));
    m_CurrentStream->WriteValue<ComputeBufferID>(buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    GFX_CLIENT_DIRECT(ClearRandomWriteTargets());
    WriteCommand(kGfxCmd_ClearRandomWriteTargets);
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    GFX_CLIENT_DIRECT(CreateComputeBuffer(buffer, count, stride, flags));
    WriteCommand(kGfxCmd_CreateComputeBuffer, buffer);
    m_CurrentStream->WriteValue<uint32_t>(uint32_t(count));
    m_CurrentStream->WriteValue<uint32_t>(uint32_t(stride));
    m_CurrentStream->WriteValue<uint32_t>(flags);
}

// An id of 0 stands for no buffer and sends nothing, so callers may pass an id that was not set.
void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    if (buffer == 0)
        return;
    GFX_CLIENT_DIRECT(DestroyComputeBuffer(buffer));
    WriteCommand(kGfxCmd_DestroyComputeBuffer, buffer);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    GFX_CLIENT_DIRECT(DrawNullGeometry(topology, vertexCount, instanceCount));
    WriteCommand(kGfxCmd_DrawNullGeometry, GfxCmdDrawNullGeometry{int32_t(topology), vertexCount, instanceCount});
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t offset)
{
    GFX_CLIENT_DIRECT(DrawNullGeometryIndirect(topology, buffer, offset));
    WriteCommand(kGfxCmd_DrawNullGeometryIndirect, int32_t(topology));
    m_CurrentStream->WriteValue<ComputeBufferID>(buffer);
    m_CurrentStream->WriteValue<uint32_t>(offset);
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    GFX_CLIENT_DIRECT(SetStereoTarget(eye));
    WriteCommand(kGfxCmd_SetStereoTarget, int32_t(eye));
}

int GfxDeviceClient::SetDisplayTarget(uint32_t display)
{
    if (!m_Serialize)
    {
        CallReal([&](GfxThreadableDevice& d) { return d.SetDisplayTarget(display); });
        return 1;
    }
    WriteCommand(kGfxCmd_SetDisplayTarget, display);
    Submit();
    return 1;
}

// ---- Straight to the real device

bool GfxDeviceClient::IsRenderTargetConfigValid(unsigned width, unsigned height, int format, int depthFormat)
{
    return m_RealDevice ? m_RealDevice->IsRenderTargetConfigValid(width, height, format, depthFormat)
                        : GfxDevice::IsRenderTargetConfigValid(width, height, format, depthFormat);
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    if (!m_RealDevice || GetRenderer() != kGfxRendererOpenGLES20)
        return 0;
    // The bound record's real surface is filled by the render thread: read it owning the device.
    const ClientDeviceRenderSurface* record = m_ActiveRenderColorSurfaces[0];
    // The device argument goes unused: the call is made for the ownership it takes. The hand-over
    // command is queued behind the command that creates the surface, so the creation has been
    // replayed by the time realSurface is read here. A null record passes a null surface on.
    return CallReal([record](GfxThreadableDevice&) {
        return GetColorFormatGLES20(record ? record->realSurface.object : nullptr);
    });
}

// Answers 2, except on ES 2.0 when the capabilities say that this format is not supported as a
// render texture; then the format of the bound colour surface is used.
int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    if (GetRenderer() != kGfxRendererOpenGLES20 || gGraphicsCaps.supportsRenderTextureFormat[2])
        return 2;
    return GetDefaultRTFormat();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    // Native handles are read while owning the device. In threaded mode the hand-over comes behind
    // the commands already queued, so a texture whose upload was written before this call has been
    // processed. The price is a complete hand-over for each query, which holds for the three
    // native-texture methods below too.
    return CallReal([](GfxThreadableDevice& d) { return d.GetNativeGfxDevice(); });
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return CallReal([&](GfxThreadableDevice& d) { return d.GetNativeTexturePointer(texture); });
}

intptr_t GfxDeviceClient::GetNativeTextureID(TextureID texture)
{
    return CallReal([&](GfxThreadableDevice& d) { return d.GetNativeTextureID(texture); });
}

TextureID GfxDeviceClient::CreateExternalTextureFromNative(intptr_t nativeTexture)
{
    return CallReal([&](GfxThreadableDevice& d) { return d.CreateExternalTextureFromNative(nativeTexture); });
}

void GfxDeviceClient::UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture)
{
    CallReal([&](GfxThreadableDevice& d) { d.UpdateExternalTextureFromNative(texture, nativeTexture); });
}

// Wraps the real device's info object in a client one, so that the client can carry its own
// destination buffer, a proxy, beside the real info. Null is returned when the device makes none,
// and callers have to expect that.
GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    GPUSkinningInfo* real = m_RealDevice ? m_RealDevice->CreateGPUSkinningInfo() : nullptr;
    return real ? new ClientGPUSkinningInfo(real) : nullptr;
}

// ---- Material properties




void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    GFX_CLIENT_DIRECT(SetMaterialProperties(block));
    const dynamic_array<MaterialPropertyBlock::Property>& properties = block.GetProperties();
    const dynamic_array<float>& values = block.GetBuffer();
    // The format is two counts, the property records and then the float values the records refer
    // to. Both arrays are copied into the stream, so the caller may change or reuse the block
    // right after the call.
    WriteCommand(kGfxCmd_SetMaterialProperties, uint32_t(properties.size()));
    m_CurrentStream->WriteValue<uint32_t>(uint32_t(values.size()));
    const unsigned propertyBytes = unsigned(properties.size() * sizeof(MaterialPropertyBlock::Property));
    // Property records are copied as raw bytes and get 8-byte alignment when their type needs more
    // than 4, so that the reader can use them in place. It has to apply the same rule to find the
    // start of the block.
    void* propertySlot = m_CurrentStream->WriteBytes(propertyBytes, alignof(MaterialPropertyBlock::Property) > 4 ? 8 : 4);
    if (propertyBytes)
        std::memcpy(propertySlot, properties.data(), propertyBytes);
    const unsigned valueBytes = unsigned(values.size() * sizeof(float));
    void* valueSlot = m_CurrentStream->WriteBytes(valueBytes, 4);
    if (valueBytes)
        std::memcpy(valueSlot, values.data(), valueBytes);
}

// Creates a proxy, not a GL object: the real buffer lives behind an atomic holder that the worker
// side fills. The proxy is registered with the base class, and DeleteVBO has to take it out again
// before deleting it, or the register would keep a dead pointer.
VBO* GfxDeviceClient::CreateVBO()
{
    VBO* vbo = new ThreadedVBO(*this);
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    OnDeleteVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    // The proxy exists in threaded mode alone. Otherwise the real device's own dynamic buffer is
    // handed out, and a real device must be set for that.
    if (m_DynamicVBO)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

// ---- State objects

template<class Record, class Map, class Desc, class Create>
Record* GfxDeviceClient::CreateState(Map& map, const Desc& description, int command, Create create)
{
    // Equal descriptions share one record, so asking twice for the same state returns the same
    // pointer and sends one creation. The record's address is handed out and written into the
    // stream, so the map must keep its entries in place while it grows, as the standard node-based
    // maps do.
    auto inserted = map.emplace(description, Record());
    Record& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = description;
    if (!m_Serialize)
    {
        record.realState = CallReal(create);
        return &record;
    }
    // The worker reads the description from the record and puts the real state into it. On this
    // thread realState may still be null afterwards; later commands name the record, and in stream
    // order they are replayed after the creation.
    WriteCommand(command, &record);
    Submit();
    return &record;
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return CreateState<ClientDeviceBlendState>(m_BlendStates, state, kGfxCmd_CreateBlendState,
                                               [&](GfxThreadableDevice& d) { return d.CreateBlendState(state); });
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return CreateState<ClientDeviceDepthState>(m_DepthStates, state, kGfxCmd_CreateDepthState,
                                               [&](GfxThreadableDevice& d) { return d.CreateDepthState(state); });
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return CreateState<ClientDeviceStencilState>(m_StencilStates, state, kGfxCmd_CreateStencilState,
                                                 [&](GfxThreadableDevice& d) { return d.CreateStencilState(state); });
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return CreateState<ClientDeviceRasterState>(m_RasterStates, state, kGfxCmd_CreateRasterState,
                                                [&](GfxThreadableDevice& d) { return d.CreateRasterState(state); });
}

void GfxDeviceClient::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientDeviceBlendState* record = static_cast<const ClientDeviceBlendState*>(state);
    GFX_CLIENT_DIRECT(SetBlendState(record ? record->realState : nullptr, alphaRef));
    // The record is sent and not its real state, which this thread may not have yet. The direct
    // path above can read realState because it runs while this thread has the device. A null state
    // is passed through as null in both paths. The other three state setters work alike.
    WriteCommand(kGfxCmd_SetBlendState, record);
    m_CurrentStream->WriteValue<float>(alphaRef);
}

void GfxDeviceClient::ApplyDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* record = static_cast<const ClientDeviceDepthState*>(state);
    GFX_CLIENT_DIRECT(SetDepthState(record ? record->realState : nullptr));
    WriteCommand(kGfxCmd_SetDepthState, record);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientDeviceStencilState* record = static_cast<const ClientDeviceStencilState*>(state);
    GFX_CLIENT_DIRECT(SetStencilState(record ? record->realState : nullptr, stencilRef));
    WriteCommand(kGfxCmd_SetStencilState, record);
    m_CurrentStream->WriteValue<int32_t>(stencilRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* record = static_cast<const ClientDeviceRasterState*>(state);
    GFX_CLIENT_DIRECT(SetRasterState(record ? record->realState : nullptr));
    WriteCommand(kGfxCmd_SetRasterState, record);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int colorSpace)
{
    GFX_CLIENT_DIRECT(SetTextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMap, colorSpace));
    GfxCmdTextureParams value = {};
    value.texture = texture;
    value.dimension = int32_t(dim);
    value.filter = filter;
    value.wrap = wrap;
    value.anisoLevel = anisoLevel;
    value.hasMipMap = hasMipMap;
    value.colorSpace = colorSpace;
    WriteCommand(kGfxCmd_SetTextureParams, value);
    Submit();
}

void GfxDeviceClient::AddBatchingStats(int tris, int verts, int calls)
{
    GFX_CLIENT_DIRECT_UNLESS_THREADED(AddBatchingStats(tris, verts, calls));
    WriteCommand(kGfxCmd_AddBatchingStats, GfxCmdBatchingStats{tris, verts, calls});
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                             int width, int height, TextureFormat format, int colorSpace)
{
    if (m_IsRecording)
        m_RecordingFailed = true;
    GFX_CLIENT_DIRECT(UploadTextureSubData2D(texture, data, mipLevel, x, y, width, height, format, colorSpace));
    const int dataSize = int(CalculateMipMapOffset(width, height, format, 1));
    WriteCommand(kGfxCmd_UploadTextureSubData2D,
                 GfxCmdUploadTextureSubData2D{texture, dataSize, mipLevel, x, y, width, height, int32_t(format), colorSpace});
    WriteBufferData(data, dataSize);
    Submit();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (m_IsRecording)
        m_RecordingFailed = true;
    GFX_CLIENT_DIRECT(UploadTextureCube(texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace));
    // The six faces lie one after the other in data, each with all of its mip levels in
    // faceDataSize bytes. A face size of 100 makes 600 bytes.
    const int dataSize = faceDataSize * 6;
    WriteCommand(kGfxCmd_UploadTextureCube, GfxCmdUploadTextureCube{texture, dataSize, faceDataSize, size, int32_t(format),
                                                                     mipCount, uploadFlags, colorSpace});
    WriteBufferData(data, dataSize);
    Submit();
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    GFX_CLIENT_REFUSE_WHILE_RECORDING("ReadbackImage", false);
    if (!m_Serialize)
        return CallReal([&](GfxThreadableDevice& d) { return d.ReadbackImage(image, left, bottom, width, height, destX, destY); });
    // As in CaptureScreenshot, the worker writes through the pointer to this local, and the image
    // is referenced, not copied. Waiting for the signal keeps both alive for as long as they are
    // needed.
    bool result = false;
    WriteCommand(kGfxCmd_ReadbackImage, GfxCmdReadbackImage{&image, left, bottom, width, height, destX, destY, &result});
    Submit();
    if (m_Worker)
        m_Worker->WaitForSignal();
    return result;
}

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    if (m_IsRecording)
        m_RecordingFailed = true;
    GFX_CLIENT_DIRECT(SetComputeBufferData(buffer, data, size));
    WriteCommand(kGfxCmd_SetComputeBufferData, buffer);
    m_CurrentStream->WriteValue<uint32_t>(uint32_t(size));
    // Streamed in chunks whatever the size, unlike the texture uploads, so the reader has one form
    // to expect and needs no rule based on the size. The byte count is sent first.
    m_CurrentStream->WriteStreamingData(data, unsigned(size), 4, kGfxStreamingChunkSize);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size)
{
    GFX_CLIENT_REFUSE_WHILE_RECORDING("GetComputeBufferData", );
    GFX_CLIENT_DIRECT(GetComputeBufferData(buffer, dest, size));
    WriteCommand(kGfxCmd_GetComputeBufferData, buffer);
    m_CurrentStream->WriteValue<uint32_t>(uint32_t(size));
    // The destination pointer itself goes into the stream, and the result is written straight into
    // the caller's memory. The memory must stay valid until the signal has arrived, which is why
    // the method waits.
    m_CurrentStream->WriteValue<void*>(dest);
    Submit();
    if (m_Worker)
        m_Worker->WaitForSignal();
}

// ---- GPU skinning: client info objects around the real device's

static GPUSkinningInfo* RealSkinningInfo(GPUSkinningInfo* info)
{
    // Each GPUSkinningInfo that comes in here is one made by CreateGPUSkinningInfo, so the cast is
    // a matter of convention and not checked. Null gives null.
    return info ? static_cast<ClientGPUSkinningInfo*>(info)->GetRealInfo() : nullptr;
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (!info)
        return;
    GPUSkinningInfo* real = RealSkinningInfo(info);
    if (!m_Threaded)
        CallReal([&](GfxThreadableDevice& d) { d.DeleteGPUSkinningInfo(real); });
    else
    {
        WriteCommand(kGfxCmd_DeleteGPUSkinningInfo, real);
        Submit();
    }
    // The wrapper can go at once, because the command names only the real info and the worker has
    // no use for the wrapper.
    delete info;
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    GPUSkinningInfo* real = RealSkinningInfo(info);
    ThreadedVBO* destination = static_cast<ThreadedVBO*>(info->GetDestVBO());
    if (!m_Serialize)
    {
        // The real destination buffer is known by now and can be loaded from the holder. The
        // acquire order makes the buffer's contents, written by the thread that stored it, visible
        // here.
        real->SetDestVBO(destination ? destination->GetHolder()->load(std::memory_order_acquire) : nullptr);
        CallReal([&](GfxThreadableDevice& d) { d.SkinOnGPU(real, lastThisFrame); });
        return;
    }
    WriteCommand(kGfxCmd_SkinOnGPU, real);
    // The holder is sent and not the buffer in it: the worker reads it on replay, when the
    // commands that create or replace the buffer have run. The info, the holder and the flag byte
    // have to be read in this order.
    m_CurrentStream->WriteValue<ThreadedVBOHolder*>(destination ? destination->GetHolder() : nullptr);
    *static_cast<uint8_t*>(m_CurrentStream->WriteBytes(1, 1)) = lastThisFrame ? 1 : 0;
    Submit();
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices,
                                           const BoneInfluence* influences, bool dirty)
{
    GPUSkinningInfo* real = RealSkinningInfo(info);
    if (!m_Threaded)
    {
        CallReal([&](GfxThreadableDevice& d) { d.UpdateSkinSourceData(real, vertices, influences, dirty); });
        return;
    }
    WriteCommand(kGfxCmd_UpdateSkinSourceData, real);
    m_CurrentStream->WriteValue<const void*>(vertices);
    m_CurrentStream->WriteValue<const BoneInfluence*>(influences);
    *static_cast<uint8_t*>(m_CurrentStream->WriteBytes(1, 1)) = dirty ? 1 : 0;
    Submit();
    // The caller's vertex and bone data must stay unchanged until the worker has read them.
    WaitOnCPUFence(InsertCPUFence());
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    GPUSkinningInfo* real = RealSkinningInfo(info);
    if (!m_Threaded)
    {
        CallReal([&](GfxThreadableDevice& d) { d.UpdateSkinBonePoses(real, boneCount, poses); });
        return;
    }
    WriteCommand(kGfxCmd_UpdateSkinBonePoses, real);
    m_CurrentStream->WriteValue<int32_t>(boneCount);
    // The matrices are copied into the stream, so no fence is needed here, unlike
    // UpdateSkinSourceData, which sends pointers. The caller may go on to change its poses at
    // once.
    std::memcpy(m_CurrentStream->WriteBytes(unsigned(boneCount) * sizeof(Matrix4x4f), 4), poses,
                size_t(boneCount) * sizeof(Matrix4x4f));
    Submit();
}

SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format,
                                                       int mipCount, int colorSpace)
{
    GFX_CLIENT_REFUSE_WHILE_RECORDING("CreateSparseTexture", SparseTextureInfo());
    if (m_IsRecording)
        m_RecordingFailed = true;
    if (!m_Serialize)
        return CallReal([&](GfxThreadableDevice& d) { return d.CreateSparseTexture(texture, width, height, format, mipCount, colorSpace); });
    SparseTextureInfo result;
    WriteCommand(kGfxCmd_CreateSparseTexture,
                 GfxCmdCreateSparseTexture{texture, width, height, int32_t(format), mipCount, colorSpace, &result});
    Submit();
    if (m_Worker)
        m_Worker->WaitForSignal();
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              int dataSize, int dataPitch)
{
    if (m_IsRecording)
        m_RecordingFailed = true;
    GFX_CLIENT_DIRECT(UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataPitch));
    // Without data the size goes as 0: the reader tells from the size alone whether bytes follow.
    const int sentSize = data ? dataSize : 0;
    WriteCommand(kGfxCmd_UploadSparseTextureTile,
                 GfxCmdUploadSparseTextureTile{texture, tileX, tileY, mip, sentSize, dataPitch});
    if (sentSize != 0)
    {
        WriteBufferData(data, dataSize);
        Submit();
    }
}

// ---- Render surfaces and targets

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int depth, TextureDimension dim, int format,
                                                              uint32_t createFlags)
{
    // The record stands for the surface from now on and is returned without waiting. Its size and
    // texture are filled in here, so the engine can read them at once; realSurface is set right
    // away in direct mode and otherwise by the worker on replay.
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->textureID = texture;
    record->width = width;
    record->height = height;
    if (!m_Serialize)
    {
        record->realSurface = CallReal([&](GfxThreadableDevice& d) {
            return d.CreateRenderColorSurface(texture, width, height, samples, depth, dim, format, createFlags);
        });
        return RenderSurfaceHandle(record);
    }
    WriteCommand(kGfxCmd_CreateRenderColorSurface,
                 GfxCmdCreateRenderSurface{record, texture, width, height, samples, depth, int32_t(dim), format, createFlags});
    Submit();
    return RenderSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dim, int depthFormat,
                                                              uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->textureID = texture;
    record->width = width;
    record->height = height;
    // Depth surfaces also keep their format in the record. In the command the format field carries
    // this depth format, and the depth field, which has a meaning for colour surfaces, is sent as
    // 0.
    record->depthFormat = depthFormat;
    if (!m_Serialize)
    {
        record->realSurface = CallReal([&](GfxThreadableDevice& d) {
            return d.CreateRenderDepthSurface(texture, width, height, samples, dim, depthFormat, createFlags);
        });
        return RenderSurfaceHandle(record);
    }
    WriteCommand(kGfxCmd_CreateRenderDepthSurface,
                 GfxCmdCreateRenderSurface{record, texture, width, height, samples, 0, int32_t(dim), depthFormat, createFlags});
    Submit();
    return RenderSurfaceHandle(record);
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientDeviceRenderSurface* record = static_cast<ClientDeviceRenderSurface*>(surface.object);
    if (!record)
        return;
    // The caller's handle is emptied first, so that destroying it again is a no-op. Copies of the
    // handle held elsewhere are not reached by this.
    surface.Reset();
    // A bound record must not be touched once deleted.
    for (ClientDeviceRenderSurface*& active : m_ActiveRenderColorSurfaces)
        if (active == record)
            active = nullptr;
    if (m_ActiveRenderDepthSurface == record)
        m_ActiveRenderDepthSurface = nullptr;
    if (!m_Serialize)
    {
        if (record->realSurface.IsValid())
            CallReal([&](GfxThreadableDevice& d) { d.DestroyRenderSurface(record->realSurface); });
        delete record;
        return;
    }
    // The record is not deleted on this path: commands written earlier, and this one, still point
    // at it. In direct mode nothing refers to it any more, and it is deleted above after its real
    // surface.
    WriteCommand(kGfxCmd_DestroyRenderSurface, record);
    Submit();
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    ClientDeviceRenderSurface* record = static_cast<ClientDeviceRenderSurface*>(surface.object);
    if (!record)
        return;
    record->state = ClientDeviceRenderSurface::kNothingToKeep;
    if (!m_Serialize)
    {
        // The colour flag matters for the two back-buffer records alone, where it picks between
        // the device's colour and depth surface. A record with a real surface of its own gets that
        // one whatever the flag says.
        RenderSurfaceHandle real = RealSurface(surface, record->colorSurface || !record->backBuffer);
        CallReal([&](GfxThreadableDevice& d) { d.DiscardContents(real); });
        return;
    }
    WriteCommand(kGfxCmd_DiscardContents, record);
}

// Changes the client's tracking and sends no command. With the state at kNothingToKeep, the next
// change of targets leaves the records alone and does not mark them as unbound with contents.
// IgnoreNextUnresolveOnRS does the same for one surface, bound or not.
void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget()
{
    for (ClientDeviceRenderSurface* surface : m_ActiveRenderColorSurfaces)
        if (surface)
            surface->state = ClientDeviceRenderSurface::kNothingToKeep;
    if (m_ActiveRenderDepthSurface)
        m_ActiveRenderDepthSurface->state = ClientDeviceRenderSurface::kNothingToKeep;
}

void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceHandle surface)
{
    if (surface.IsValid())
        static_cast<ClientDeviceRenderSurface*>(surface.object)->state = ClientDeviceRenderSurface::kNothingToKeep;
}

// Translates a client handle for the direct path. A back-buffer record without a surface of its
// own becomes the device's colour or depth back buffer; other records give the real surface they
// hold, which can be an empty handle. The worker has to apply the same translation to the records
// it finds in commands.
RenderSurfaceHandle GfxDeviceClient::RealSurface(RenderSurfaceHandle surface, bool color) const
{
    // No record is no surface, as in the worker; only target binding takes it for the back buffer.
    const ClientDeviceRenderSurface* record = static_cast<const ClientDeviceRenderSurface*>(surface.object);
    if (!record)
        return RenderSurfaceHandle();
    if (record->realSurface.IsValid() || !record->backBuffer || !m_RealDevice)
        return record->realSurface;
    return color ? m_RealDevice->GetBackBufferColorSurface() : m_RealDevice->GetBackBufferDepthSurface();
}

// Must run while the mirrors still show the old targets. Surfaces are compared slot by slot: one
// that stays in its slot keeps its state, and any other one with contents becomes
// kUnboundWithContents. With A and B drawn into in slots 0 and 1, binding A alone leaves A at
// kDrawnInto and moves B to kUnboundWithContents. A surface that moves to another slot counts as
// unbound too.
void GfxDeviceClient::BeforeRenderTargetChange(int count, RenderSurfaceHandle* colorSurfaces,
                                               RenderSurfaceHandle depthSurface)
{
    if (!IsTrackingSurfaces())
        return;
    for (int i = 0; i < 4; ++i)
    {
        ClientDeviceRenderSurface* bound = m_ActiveRenderColorSurfaces[i];
        if (i < count && colorSurfaces[i].object == bound)
            continue;
        if (bound && bound->state != ClientDeviceRenderSurface::kNothingToKeep)
            bound->state = ClientDeviceRenderSurface::kUnboundWithContents;
    }
    ClientDeviceRenderSurface* boundDepth = m_ActiveRenderDepthSurface;
    if (boundDepth && depthSurface.object != boundDepth && boundDepth->state != ClientDeviceRenderSurface::kNothingToKeep)
        boundDepth->state = ClientDeviceRenderSurface::kUnboundWithContents;
}

// Looks at the new targets, so it runs after the mirrors were updated. A size mismatch is reported
// and the binding still goes ahead. The first colour slot is compared, and not when it is the back
// buffer.
void GfxDeviceClient::AfterRenderTargetChange()
{
    const ClientDeviceRenderSurface* color = m_ActiveRenderColorSurfaces[0];
    const ClientDeviceRenderSurface* depth = m_ActiveRenderDepthSurface;
    if (color && !color->backBuffer && depth && (depth->width != color->width || depth->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

// The shared body of the two SetRenderTargets overloads; a null flags pointer stands for the
// overload without flags. The order is: clamp the count to the four slots, update the old
// surfaces' states, replace the mirrors, check the sizes, then bind directly or send the command.
// The clamp comes first because the count indexes arrays of four.
void GfxDeviceClient::SetRenderTargetsImpl(int count, RenderSurfaceHandle* colorSurfaces,
                                           RenderSurfaceHandle depthSurface, int mipLevel, CubemapFace face,
                                           const uint32_t* flags)
{
    if (count < 0)
        count = 0;
    if (count > 4)
        count = 4;
    BeforeRenderTargetChange(count, colorSurfaces, depthSurface);
    for (int i = 0; i < 4; ++i)
        m_ActiveRenderColorSurfaces[i] = i < count ? static_cast<ClientDeviceRenderSurface*>(colorSurfaces[i].object) : nullptr;
    m_ActiveRenderDepthSurface = static_cast<ClientDeviceRenderSurface*>(depthSurface.object);
    AfterRenderTargetChange();
    if (!m_Serialize)
    {
        RenderSurfaceHandle colors[4];
        for (int i = 0; i < count; ++i)
        {
            // A handle without a record, or a record without a real surface, is bound as the back
            // buffer. This replacement belongs to binding alone, which is why it stands here and
            // not in RealSurface: elsewhere an empty handle has to stay empty.
            colors[i] = RealSurface(colorSurfaces[i], true);
            if (!colors[i].IsValid() && m_RealDevice)
                colors[i] = m_RealDevice->GetBackBufferColorSurface();
        }
        RenderSurfaceHandle depth = RealSurface(depthSurface, false);
        if (!depth.IsValid() && m_RealDevice)
            depth = m_RealDevice->GetBackBufferDepthSurface();
        CallReal([&](GfxThreadableDevice& d) {
            if (flags)
                d.SetRenderTargets(count, colors, depth, mipLevel, face, *flags);
            else
                d.SetRenderTargets(count, colors, depth, mipLevel, face);
        });
        return;
    }
    // The command takes the records from the mirrors just set, so slots at and beyond count are
    // null. With flags a different command id is used and one more value follows; the reader knows
    // from the id whether to read it.
    GfxCmdSetRenderTargets value = {};
    for (int i = 0; i < 4; ++i)
        value.colors[i] = m_ActiveRenderColorSurfaces[i];
    value.depth = m_ActiveRenderDepthSurface;
    value.count = count;
    value.mipLevel = mipLevel;
    value.face = int32_t(face);
    WriteCommand(flags ? kGfxCmd_SetRenderTargetWithFlags : kGfxCmd_SetRenderTarget, value);
    if (flags)
        m_CurrentStream->WriteValue<uint32_t>(*flags);
    Submit();
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                       int mipLevel, CubemapFace face)
{
    SetRenderTargetsImpl(count, colorSurfaces, depthSurface, mipLevel, face, nullptr);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                       int mipLevel, CubemapFace face, uint32_t flags)
{
    SetRenderTargetsImpl(count, colorSurfaces, depthSurface, mipLevel, face, &flags);
}

// An index outside 0 to 3 gives an empty handle. The mirrors are answered, so the result is what
// this thread bound last, and it may be empty for a slot that is unused or whose surface was
// destroyed.
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < 4 ? RenderSurfaceHandle(m_ActiveRenderColorSurfaces[index]) : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle(m_ActiveRenderDepthSurface);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    GFX_CLIENT_DIRECT(ResolveColorSurface(RealSurface(source, true), RealSurface(destination, true)));
    WriteCommand(kGfxCmd_ResolveColorSurface, static_cast<ClientDeviceRenderSurface*>(source.object));
    m_CurrentStream->WriteValue<ClientDeviceRenderSurface*>(static_cast<ClientDeviceRenderSurface*>(destination.object));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    GFX_CLIENT_DIRECT(ResolveDepthIntoTexture(RealSurface(color, true), RealSurface(depth, false)));
    WriteCommand(kGfxCmd_ResolveDepthIntoTexture, static_cast<ClientDeviceRenderSurface*>(color.object));
    m_CurrentStream->WriteValue<ClientDeviceRenderSurface*>(static_cast<ClientDeviceRenderSurface*>(depth.object));
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags)
{
    ClientDeviceRenderSurface* record = static_cast<ClientDeviceRenderSurface*>(surface.object);
    // A null record is tested first so that its flags are not read. The result matters for
    // back-buffer records: their colour record asks for the colour surface and their depth record
    // for the depth surface.
    GFX_CLIENT_DIRECT(SetSurfaceFlags(RealSurface(surface, !record || record->colorSurface || !record->backBuffer),
                                      flags, keepFlags));
    WriteCommand(kGfxCmd_SetSurfaceFlags, GfxCmdSetSurfaceFlags{record, flags, keepFlags});
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    GFX_CLIENT_DIRECT(GrabIntoRenderTexture(RealSurface(color, true), RealSurface(depth, false), x, y, width, height));
    WriteCommand(kGfxCmd_GrabIntoRenderTexture,
                 GfxCmdGrabIntoRenderTexture{static_cast<ClientDeviceRenderSurface*>(color.object),
                                             static_cast<ClientDeviceRenderSurface*>(depth.object), x, y, width, height});
    Submit();
}

void GfxDeviceClient::BeforeDrawCall(bool immediateMode)
{
    // The real device's part of a draw happens when the worker replays the draw itself.
    (void)immediateMode;
    if (!IsTrackingSurfaces())
        return;
    // A draw overrides an earlier clear, so kCleared becomes kDrawnInto. Each bound colour slot is
    // marked, whether or not the current shader writes to it.
    for (ClientDeviceRenderSurface* surface : m_ActiveRenderColorSurfaces)
        if (surface)
            surface->state = ClientDeviceRenderSurface::kDrawnInto;
    if (m_ActiveRenderDepthSurface)
        m_ActiveRenderDepthSurface->state = ClientDeviceRenderSurface::kDrawnInto;
}

// Adds up the bytes of the levels, halving each side per level but not going below 1. For 4 x 2 x
// 2 with three levels and 4 bytes a pixel the levels have 16, 2 and 1 pixels, which makes 76
// bytes. The products and the sum are 64-bit, but the result is an int, so the total has to fit
// into one.
static int TextureData3DSize(int width, int height, int depth, TextureFormat format, int mipCount)
{
    int64_t total = 0;
    const int64_t bpp = GetBytesFromTextureFormat(format);
    for (int i = 0; i < mipCount; ++i)
        total += int64_t(std::max(width >> i, 1)) * std::max(height >> i, 1) * std::max(depth >> i, 1) * bpp;
    return int(total);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth,
                                      TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    if (m_IsRecording)
        m_RecordingFailed = true;
    GFX_CLIENT_DIRECT(UploadTexture3D(texture, data, width, height, depth, format, mipCount, uploadFlags));
    const int dataSize = TextureData3DSize(width, height, depth, format, mipCount);
    WriteCommand(kGfxCmd_UploadTexture3D,
                 GfxCmdUploadTexture3D{texture, dataSize, width, height, depth, int32_t(format), mipCount, uploadFlags});
    WriteBufferData(data, dataSize);
    Submit();
}

// The vertex buffer proxies write these.
template void GfxDeviceClient::WriteCommand<ThreadedVBOHolder*>(int, ThreadedVBOHolder* const&);
// The body of the WriteCommand template is in this source file, so code elsewhere can link only to
// the types instantiated here. A proxy that writes a new block type needs a line of its own in
// this group.
template void GfxDeviceClient::WriteCommand<GfxCmdVBODraw>(int, const GfxCmdVBODraw&);
template void GfxDeviceClient::WriteCommand<GfxCmdVBODrawCustomIndexed>(int, const GfxCmdVBODrawCustomIndexed&);
template void GfxDeviceClient::WriteCommand<GfxCmdDynVBOChunk>(int, const GfxCmdDynVBOChunk&);
template void GfxDeviceClient::WriteCommand<ChannelAssigns>(int, const ChannelAssigns&);

// ---- Shaders and GPU programs

GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // Owning the device, this thread makes it itself: the worker no longer holds the context.
    if (!WritesMainQueue())
        return CallReal([&](GfxThreadableDevice& d) { return d.CreateGpuProgram(source, output); });
    // The command holds pointers to the caller's source and output and to this local. OnMainQueue
    // returns after the worker has signalled, so all three outlive their use. While this thread
    // owns the device the program is made directly, because the worker could not answer.
    GpuProgram* result = nullptr;
    OnMainQueue([&] { WriteCommand(kGfxCmd_CreateGpuProgram, GfxCmdCreateGpuProgram{&source, &output, &result}); });
    return result;
}

void GfxDeviceClient::DestroyGpuProgram(const GpuProgram* program)
{
    GfxDevice::DestroyGpuProgram(program);
}

void GfxDeviceClient::DestroySubProgram(Lumaform::SubProgram* subProgram)
{
    GFX_CLIENT_DIRECT(DestroySubProgram(subProgram));
    WriteCommand(kGfxCmd_DestroySubProgram, subProgram);
}

void GfxDeviceClient::CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode)
{
    if (!WritesMainQueue())
    {
        CallReal([&](GfxThreadableDevice& d) { d.CreateShaderParameters(subProgram, fogMode); });
        return;
    }
    // Goes to the main queue and waits even during a recording: SetShadersMainThread goes on to
    // read the parameters' size and values right after this call.
    OnMainQueue([&] {
        WriteCommand(kGfxCmd_CreateShaderParameters, GfxCmdCreateShaderParameters{subProgram, int32_t(fogMode)});
    });
}

bool GfxDeviceClient::WritesMainQueue() const
{
    // BeginRecording forces m_Serialize to true, so during a recording it no longer tells who
    // holds the device. The value saved before does, and the creations that need an answer decide
    // by it between the worker and a direct call.
    return m_IsRecording ? m_SerializeBeforeRecording : m_Serialize;
}

// Creations the caller waits for go to the main queue even while a recording is open: written into
// the recording they would wait for a play that cannot come first.
template<class Write> void GfxDeviceClient::OnMainQueue(Write write)
{
    // Points the current stream at the main queue while the commands are written, then puts back
    // what was there, which may be an open recording. Submit acts on the current stream and so
    // must come before the restore. What write puts into the queue must be a command that the
    // worker signals for, since the wait below would otherwise have nothing to end it.
    ThreadedStreamBuffer* current = m_CurrentStream;
    m_CurrentStream = m_CommandQueue;
    write();
    Submit();
    m_CurrentStream = current;
    // The worker's signal orders its writes of the results before the caller's reads.
    if (m_Worker)
        m_Worker->WaitForSignal();
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    // The unsigned comparison turns a negative type into a large number, so it is rejected before
    // the array is indexed.
    return unsigned(type) < 6 && m_ShadersActive[type];
}

void GfxDeviceClient::UpdateShadersActive(const bool active[6])
{
    std::memcpy(m_ShadersActive, active, sizeof(m_ShadersActive));
}

namespace
{
// A GPU program's kind is the shader type it serves; kind 6 serves the vertex and fragment stages.
enum { kGpuProgramVertexAndFragment = 6 };

// The renderers whose parameters come in one table per fog mode.
bool HasPerFogModeParams(GfxDeviceRenderer renderer)
{
    return renderer == 0 || renderer == 8 || renderer == 10 || renderer == 11;
}
} // namespace

// Prepares the shaders' values on this thread and then either writes them behind one command or
// hands them to the real device. Both ways begin with the same pass over the six slots, which
// collects programs, parameter tables and sizes and rebuilds m_ShadersActive. An empty slot leaves
// null, null and 0 in the block.
void GfxDeviceClient::SetShadersMainThread(Lumaform::SubProgram** subPrograms, const Lumaform::PropertySheet* props)
{
    for (bool& active : m_ShadersActive)
        active = false;
    // A mode of 0 or less, such as the -1 left by InvalidateState, selects table 0. The mirrored
    // mode is used and not the device's, which may lag behind by the commands still queued.
    const int fogIndex = m_FogParams.mode > 0 ? m_FogParams.mode : 0;
    GfxCmdSetShaders value = {};
    for (int i = 0; i < kGfxShaderTypeCount; ++i)
    {
        Lumaform::SubProgram* sub = subPrograms[i];
        if (!sub)
            continue;
        GpuProgramParameters* params = &sub->GetParams(FogMode(fogIndex));
        // The sizes read below are valid once the parameters exist, so tables not made yet are
        // created now, with a wait for the worker in threaded mode. If the creation did not mark
        // them as ready, that is done here, and the next use skips both steps.
        if (!params->IsReady())
        {
            CreateShaderParameters(sub, FogMode(fogIndex));
            if (!params->IsReady())
                params->MakeReady();
        }
        value.programs[i] = sub->GetGpuProgram();
        value.params[i] = params;
        value.sizes[i] = params->GetValuesSize();
        // A slot counts as active when its program's kind equals the slot number. A program of
        // kind 6 serves two stages and marks slots 1 and 2 active, whichever slot it was found in.
        // A slot without a program gets -1, which matches neither case.
        const int kind = value.programs[i] ? value.programs[i]->GetKind() : -1;
        if (kind == i)
            m_ShadersActive[i] = true;
        if (kind == kGpuProgramVertexAndFragment)
            m_ShadersActive[1] = m_ShadersActive[2] = true;
    }
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetShaders, value);
        // The value blocks follow the command in slot order, and slots with a size below 1 have
        // none. Sizes of 0, 64, 32, 0, 0, 0 lead to two blocks, 64 bytes for slot 1 and then 32
        // for slot 2. The reader finds them from the sizes array in the command.
        for (int i = 0; i < kGfxShaderTypeCount; ++i)
        {
            if (value.sizes[i] < 1)
                continue;
            // Aligned for the loads the real device makes from the values in place.
            unsigned char* slot = static_cast<unsigned char*>(m_CurrentStream->WriteBytes(unsigned(value.sizes[i]), 16));
            // Values are written straight into the stream. A recording also passes the buffer's
            // start and the patch list, so that values taken from properties can be found again
            // and refreshed at each play, and a flag that is raised when this is not possible.
            // Otherwise the slot serves as its own base and nothing is registered.
            if (m_IsRecording)
                value.params[i]->PrepareValues(props, slot, reinterpret_cast<unsigned char*>(m_CurrentStream->GetBuffer()),
                                               &m_PatchInfo, &m_RecordingFailed);
            else
                value.params[i]->PrepareValues(props, slot, slot, nullptr, nullptr);
        }
        if (m_IsRecording)
            m_RecordingShadersSet = true;
        return;
    }
    if (!m_RealDevice)
        return;
    // Direct: the real device's parameter tables are chosen by its own fog mode.
    const int realFogMode = m_RealDevice->GetFogParams().mode;
    // Renderers without a table per fog mode use table 0, as does a fog mode of 0 or less. The
    // table chosen here can differ from the one picked in the first loop, so sizes and parameters
    // are looked up again below.
    const FogMode realFog =
        HasPerFogModeParams(m_RealDevice->GetRenderer()) && realFogMode > 0 ? FogMode(realFogMode) : FogMode(0);
    const GpuProgramParameters* params[kGfxShaderTypeCount] = {};
    unsigned char* buffers[kGfxShaderTypeCount] = {};
    // The whole preparation runs in one call on the real device, so ownership is taken once for
    // creating parameters, filling values and setting the shaders, and not once for each step.
    CallReal([&](GfxThreadableDevice& d) {
        for (int i = 0; i < kGfxShaderTypeCount; ++i)
        {
            Lumaform::SubProgram* sub = subPrograms[i];
            if (!sub)
                continue;
            GpuProgramParameters& p = sub->GetParams(realFog);
            if (!p.IsReady())
                d.CreateShaderParameters(sub, realFog);
            params[i] = &p;
            if (p.GetValuesSize() >= 1)
            {
                // Temporary storage with the same 16-byte alignment as the stream blocks. It is
                // freed after CallReal has returned, so SetShadersThreadable has to be finished
                // with the values by the time it returns.
                buffers[i] = static_cast<unsigned char*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, size_t(p.GetValuesSize()), 16));
                p.PrepareValues(props, buffers[i], buffers[i], nullptr, nullptr);
            }
        }
        d.SetShadersThreadable(subPrograms[1] ? &subPrograms[1]->GetChannels() : nullptr, value.programs, params,
                               buffers);
    });
    for (unsigned char* buffer : buffers)
        if (buffer)
            QUARN_FREE(kMemTempAlloc, buffer);
}

// ---- Batching: the meshes' data stay the caller's; the descriptions travel by value.

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    GFX_CLIENT_DIRECT_UNLESS_THREADED(BeginStaticBatching(channels, topology));
    WriteCommand(kGfxCmd_BeginStaticBatching, GfxCmdBeginStaticBatching{channels, int32_t(topology)});
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                      uint32_t firstIndexByte, uint32_t indexCount)
{
    GFX_CLIENT_DIRECT_UNLESS_THREADED(StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount));
    WriteCommand(kGfxCmd_StaticBatchMesh, GfxCmdStaticBatchMesh{firstVertex, vertexCount, indices, firstIndexByte, indexCount});
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int unused)
{
    ThreadedVBO& proxy = static_cast<ThreadedVBO&>(vbo);
    if (BatchesAtOnce())
    {
        VBO* real = proxy.GetHolder()->load(std::memory_order_acquire);
        if (real)
            CallReal([&](GfxThreadableDevice& d) { d.EndStaticBatching(*real, matrix, type, unused); });
        return;
    }
    // The proxy's holder is sent, and the worker looks up the real buffer on replay, when earlier
    // commands have had their chance to create it. The matrix is copied into the block.
    WriteCommand(kGfxCmd_EndStaticBatching, GfxCmdEndStaticBatching{proxy.GetHolder(), matrix, int32_t(type), unused});
    Submit();
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                                           size_t maxIndices, GfxPrimitiveType topology)
{
    if (BatchesAtOnce())
        return CallReal([&](GfxThreadableDevice& d) {
            return d.BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
        });
    WriteCommand(kGfxCmd_BeginDynamicBatching,
                 GfxCmdBeginDynamicBatching{channels, channelMask, uint32_t(maxVertices), uint32_t(maxIndices),
                                            int32_t(topology)});
    // The worker's batch may still refuse; its later batch calls then do nothing.
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                       uint32_t indexCount)
{
    GFX_CLIENT_DIRECT_UNLESS_THREADED(DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount));
    WriteCommand(kGfxCmd_DynamicBatchMesh, GfxCmdDynamicBatchMesh{matrix, vertices, firstVertex, vertexCount, indices,
                                                                  firstIndexByte, indexCount});
    Submit();
}

void GfxDeviceClient::EndDynamicBatching(TransformType type)
{
    GFX_CLIENT_DIRECT_UNLESS_THREADED(EndDynamicBatching(type));
    WriteCommand(kGfxCmd_EndDynamicBatching, int32_t(type));
    Submit();
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                         const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color)
{
    GFX_CLIENT_DIRECT_UNLESS_THREADED(DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color));
    GfxCmdDynamicBatchSprite value;
    // Without a matrix the field is left as constructed and hasMatrix is 0, so the reader has to
    // test the flag before it uses the matrix. The vertex and index pointers are sent as they are,
    // and their data must stay unchanged until the worker has read it.
    if (matrix)
        value.matrix = *matrix;
    value.hasMatrix = matrix ? 1 : 0;
    value.vertices = vertices;
    value.vertexCount = vertexCount;
    value.indices = indices;
    value.indexCount = indexCount;
    value.color = color;
    WriteCommand(kGfxCmd_DynamicBatchSprite, value);
    Submit();
}

void GfxDeviceClient::DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count)
{
    // The batch lives with the real device: one sprite command each.
    for (size_t i = 0; i < count; ++i)
        DynamicBatchSprite(sprites[i].matrix, sprites[i].vertices, sprites[i].vertexCount, sprites[i].indices,
                           sprites[i].indexCount, sprites[i].color);
}

// ---- Compute objects

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (m_IsRecording)
        m_RecordingFailed = true;
    // The cell is what callers hold as the program. It is returned before the worker has made the
    // real program, and dispatch and destroy commands name the cell, so in stream order they find
    // it filled.
    ClientComputeProgram* cell = new ClientComputeProgram();
    if (!m_Serialize)
    {
        cell->realProgram = CallReal([&](GfxThreadableDevice& d) { return d.CreateComputeProgram(code, size); });
        return ComputeProgramHandle(cell);
    }
    WriteCommand(kGfxCmd_CreateComputeProgram, cell);
    m_CurrentStream->WriteValue<uint32_t>(uint32_t(size));
    m_CurrentStream->WriteStreamingData(code, unsigned(size), 4, kGfxStreamingChunkSize);
    return ComputeProgramHandle(cell);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ClientComputeProgram* cell = static_cast<ClientComputeProgram*>(program.object);
    if (!cell)
        return;
    // Emptying the caller's handle makes a second destroy with it return early. On the command
    // path the cell itself is left alone here, because queued dispatches still point at it.
    program.Reset();
    if (!m_Serialize)
    {
        CallReal([&](GfxThreadableDevice& d) { d.DestroyComputeProgram(cell->realProgram); });
        delete cell;
        return;
    }
    WriteCommand(kGfxCmd_DestroyComputeProgram, cell);
}

// Maps the id the engine holds to the client's cell. An unknown id, 0 included, gives null, and
// the callers go on with null or a real id of 0.
ClientComputeConstantBuffer* GfxDeviceClient::FindConstantBufferCell(ComputeBufferID id) const
{
    const auto found = m_ConstantBufferCells.find(id);
    return found != m_ConstantBufferCells.end() ? found->second : nullptr;
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeBufferID* outBuffers)
{
    // The count is limited to the size of the local arrays. Ids are filled in for the entries that
    // are taken, and those of outBuffers beyond the limit keep their old values.
    if (count > kGfxMaxComputeConstantBuffers)
        count = kGfxMaxComputeConstantBuffers;
    ClientComputeConstantBuffer* cells[kGfxMaxComputeConstantBuffers] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        cells[i] = new ClientComputeConstantBuffer();
        cells[i]->size = sizes[i];
        // The engine gets an id made on this side, so it can be returned at once. The device's own
        // id is a different number, held in the cell, and it is looked up or sent through the cell
        // each time the buffer is used.
        outBuffers[i] = CreateComputeBufferID();
        m_ConstantBufferCells[outBuffers[i]] = cells[i];
    }
    if (!m_Serialize)
    {
        ComputeBufferID real[kGfxMaxComputeConstantBuffers] = {};
        CallReal([&](GfxThreadableDevice& d) { d.CreateComputeConstantBuffers(count, sizes, real); });
        for (unsigned i = 0; i < count; ++i)
            cells[i]->realBuffer = real[i];
        return;
    }
    WriteCommand(kGfxCmd_CreateComputeConstantBuffers, uint32_t(count));
    for (unsigned i = 0; i < count; ++i)
        m_CurrentStream->WriteValue<ClientComputeConstantBuffer*>(cells[i]);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ComputeBufferID* buffers)
{
    if (count > kGfxMaxComputeConstantBuffers)
        count = kGfxMaxComputeConstantBuffers;
    ClientComputeConstantBuffer* cells[kGfxMaxComputeConstantBuffers] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        // The cell is looked up before the entry is erased, and the caller's id is set to 0
        // afterwards, so that destroying the same array again finds nothing. An unknown id leaves
        // a null cell in its place, which keeps the number of entries equal to the count sent.
        cells[i] = FindConstantBufferCell(buffers[i]);
        m_ConstantBufferCells.erase(buffers[i]);
        buffers[i] = 0;
    }
    if (!m_Serialize)
    {
        ComputeBufferID real[kGfxMaxComputeConstantBuffers] = {};
        for (unsigned i = 0; i < count; ++i)
        {
            // The real id is read before its cell is deleted. The device then gets plain ids, with
            // 0 for entries that had no cell. On the command path below the cells are not deleted
            // here, since earlier commands in the stream still name them.
            real[i] = cells[i] ? cells[i]->realBuffer : 0;
            delete cells[i];
        }
        CallReal([&](GfxThreadableDevice& d) { d.DestroyComputeConstantBuffers(count, real); });
        return;
    }
    WriteCommand(kGfxCmd_DestroyComputeConstantBuffers, uint32_t(count));
    for (unsigned i = 0; i < count; ++i)
        m_CurrentStream->WriteValue<ClientComputeConstantBuffer*>(cells[i]);
}

// Updates up to sixteen constant buffers from one block of data. Directly, the ids are first
// translated to the device's. As a command the order is count, dirty mask, four values for each
// buffer, the data size and then the data in chunks. A count of 0 returns before a command is
// written.
void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, const ComputeBufferID* cells, uint32_t dirtyMask,
                                                   size_t dataSize, const void* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int* bindPoints)
{
    if (count == 0)
        return;
    if (count > kGfxMaxComputeConstantBuffers)
        count = kGfxMaxComputeConstantBuffers;
    if (!m_Serialize)
    {
        ComputeBufferID real[kGfxMaxComputeConstantBuffers] = {};
        for (unsigned i = 0; i < count; ++i)
        {
            const ClientComputeConstantBuffer* cell = FindConstantBufferCell(cells[i]);
            real[i] = cell ? cell->realBuffer : 0;
        }
        CallReal([&](GfxThreadableDevice& d) {
            d.UpdateComputeConstantBuffers(count, real, dirtyMask, dataSize, data, sizes, offsets, bindPoints);
        });
        return;
    }
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers, uint32_t(count));
    m_CurrentStream->WriteValue<uint32_t>(dirtyMask);
    for (unsigned i = 0; i < count; ++i)
    {
        // The cell goes into the stream and not the real id, which the worker may not have
        // received from the device yet. An unknown id is sent as null, so that the following three
        // values still belong to the right entry.
        m_CurrentStream->WriteValue<ClientComputeConstantBuffer*>(FindConstantBufferCell(cells[i]));
        m_CurrentStream->WriteValue<uint32_t>(sizes[i]);
        m_CurrentStream->WriteValue<uint32_t>(offsets[i]);
        m_CurrentStream->WriteValue<int32_t>(bindPoints[i]);
    }
    m_CurrentStream->WriteValue<uint32_t>(uint32_t(dataSize));
    m_CurrentStream->WriteStreamingData(data, unsigned(dataSize), 4, kGfxStreamingChunkSize);
}

void GfxDeviceClient::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                             const int* textureBindPoints, unsigned samplerCount,
                                             const uint32_t* samplers, unsigned inputBufferCount,
                                             const ComputeBufferID* inputBuffers, const int* inputBufferBindPoints,
                                             unsigned outputBufferCount, const ComputeBufferID* outputBuffers,
                                             const TextureID* outputTextures, const uint32_t* outputBufferBindPoints)
{
    // The counts are limited before the macro, so the direct call and the command work on the same
    // entries. The reader can rely on no group having more than kGfxMaxComputeResources entries.
    textureCount = std::min<unsigned>(textureCount, kGfxMaxComputeResources);
    samplerCount = std::min<unsigned>(samplerCount, kGfxMaxComputeResources);
    inputBufferCount = std::min<unsigned>(inputBufferCount, kGfxMaxComputeResources);
    outputBufferCount = std::min<unsigned>(outputBufferCount, kGfxMaxComputeResources);
    GFX_CLIENT_DIRECT(UpdateComputeResources(textureCount, textures, textureBindPoints, samplerCount, samplers,
                                             inputBufferCount, inputBuffers, inputBufferBindPoints, outputBufferCount,
                                             outputBuffers, outputTextures, outputBufferBindPoints));
    // Four groups follow each other, each a count and then its entries: textures, samplers, input
    // buffers, output buffers. For two textures and no samplers the stream has 2, two pairs of
    // texture and bind point, 0, and then the input count. The first count is written as the
    // command's own value.
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    WriteCommand(kGfxCmd_UpdateComputeResources, uint32_t(textureCount));
    WriteEntries(stream, textureCount, textures, textureBindPoints);
    stream.WriteValue<uint32_t>(samplerCount);
    WriteEntries(stream, samplerCount, samplers);
    stream.WriteValue<uint32_t>(inputBufferCount);
    WriteEntries(stream, inputBufferCount, inputBuffers, inputBufferBindPoints);
    stream.WriteValue<uint32_t>(outputBufferCount);
    WriteEntries(stream, outputBufferCount, outputBuffers, outputTextures, outputBufferBindPoints);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z)
{
    // An empty handle sends nothing. In the command the cell is named, so a program created just
    // before is dispatched correctly even though its real handle is not known here yet.
    ClientComputeProgram* cell = static_cast<ClientComputeProgram*>(program.object);
    if (!cell)
        return;
    GFX_CLIENT_DIRECT(DispatchComputeProgram(cell->realProgram, x, y, z));
    WriteCommand(kGfxCmd_DispatchComputeProgram, GfxCmdDispatchComputeProgram{cell, x, y, z});
}

// ---- CPU skinning: the worker skins on its own jobs into the real buffers; descriptions that
// name their output memory are skinned here, on the client's.

void GfxDeviceClient::BeginSkinning(int maxCount)
{
    // Both the worker and the base class are told, because SkinMesh decides mesh by mesh which of
    // them skins. EndSkinning closes both in the same way, so the pairs stay balanced even when
    // one side got no mesh.
    if (!BatchesAtOnce())
        WriteCommand(kGfxCmd_BeginSkinning, int32_t(maxCount));
    GfxDevice::BeginSkinning(maxCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& info, VBO* vbo)
{
    // Three cases are skinned on this thread: batching works at once, the description names its
    // own output memory, or there is no buffer to skin into. The rest is sent with the buffer's
    // holder. The description is copied by value, so whatever it points to has to stay unchanged
    // until the worker has used it.
    if (BatchesAtOnce() || info.destinationVertices || !vbo)
        return GfxDevice::SkinMesh(info, vbo);
    WriteCommand(kGfxCmd_SkinMesh, info);
    m_CurrentStream->WriteValue<ThreadedVBOHolder*>(static_cast<ThreadedVBO*>(vbo)->GetHolder());
    Submit();
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (!BatchesAtOnce())
        WriteCommand(kGfxCmd_EndSkinning);
    GfxDevice::EndSkinning();
}

// ---- Texture combiners

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                               const Lumaform::PropertySheet* props,
                                                               bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    // The checks come before anything is allocated, so a refusal returns an empty handle and
    // leaves nothing to clean up. Refused are counts outside 0 to the number of texture units,
    // unsupported combine modes and unsupported texture environments; a binding without an
    // environment passes.
    if (count > gGraphicsCaps.maxTexUnits || count < 0 || !m_RealDevice)
        return TextureCombinersHandle();
    // Capabilities only: asked from this thread in every mode.
    for (int i = 0; i < count; ++i)
        if (!m_RealDevice->IsCombineModeSupported(bindings[i].m_ColorCombine))
            return TextureCombinersHandle();
    for (int i = 0; i < count; ++i)
    {
        const Lumaform::TexEnv* env = Lumaform::GetTexEnvForBinding(bindings[i], props);
        if (env && !Lumaform::IsTexEnvSupported(bindings[i].m_TextureProperty, env->GetTexDim(), TexGenMode(env->GetTexGen())))
            return TextureCombinersHandle();
    }
    ClientTextureCombiners* record = new ClientTextureCombiners();
    record->count = count;
    // The record keeps its own copy of the bindings, since SetTextureCombiners reads them on each
    // later call, when the caller's array may be gone. At least one element is allocated, so the
    // pointer is a real array for a count of 0 as well.
    record->bindings = new Lumaform::TextureBinding[size_t(count > 0 ? count : 1)];
    std::copy(bindings, bindings + count, record->bindings);
    if (!m_Serialize)
    {
        record->realCombiners = CallReal([&](GfxThreadableDevice& d) {
            return d.CreateTextureCombiners(count, record->bindings, props, hasVertexColorOrLighting, usesAddSpecular);
        });
        return TextureCombinersHandle(record);
    }
    // A list cannot make combiners again when it is played.
    if (m_IsRecording)
        m_RecordingFailed = true;
    GfxCmdCreateTextureCombiners value = {};
    value.record = record;
    value.count = count;
    value.hasVertexColorOrLighting = hasVertexColorOrLighting;
    value.usesAddSpecular = usesAddSpecular;
    WriteCommand(kGfxCmd_CreateTextureCombiners, value);
    return TextureCombinersHandle(record);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    ClientTextureCombiners* record = static_cast<ClientTextureCombiners*>(combiners.object);
    if (!record)
        return;
    // The handle is emptied so that deleting it again returns early. In direct mode the real
    // combiners go first and then the bindings and the record; on the command path the record
    // stays, because queued commands still name it.
    combiners.Reset();
    if (!m_Serialize)
    {
        CallReal([&](GfxThreadableDevice& d) { d.DeleteTextureCombiners(record->realCombiners); });
        delete[] record->bindings;
        delete record;
        return;
    }
    WriteCommand(kGfxCmd_DeleteTextureCombiners, record);
}

// Updates the masks of generated coordinates, then sets the combiners directly or sends the record
// with what was resolved from the properties. The environments and constant colours are evaluated
// on this thread at the time of the call, so the property sheet itself does not go into the
// stream.
void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props)
{
    ClientTextureCombiners* record = static_cast<ClientTextureCombiners*>(combiners.object);
    if (!record)
        return;
    const int count = record->count;
    for (int i = 0; i < count; ++i)
    {
        const Lumaform::TexEnv* env = Lumaform::GetTexEnvForBinding(record->bindings[i], props);
        SetTexGen(i, TexGenMode(env ? env->GetTexGen() : 0));
    }
    // Units from count on are no longer in use, so their bits are dropped: a count of 3 keeps the
    // mask 0x7. For 32 units or more every bit may be in use, and shifting by 32 would be
    // undefined, so the masks are left as they are.
    if (count <= 31)
    {
        const uint32_t keep = count > 0 ? (1u << count) - 1u : 0u;
        m_TexGenPositionMask &= keep;
        m_TexGenNormalMask &= keep;
    }
    GFX_CLIENT_DIRECT(SetTextureCombiners(record->realCombiners, props));
    WriteCommand(kGfxCmd_SetTextureCombiners, record);
    // Two arrays follow the command, count environments and then count colours, both aligned to 16
    // bytes. The reader takes the count from the record, so it is not written separately.
    TexEnvData* envs = static_cast<TexEnvData*>(m_CurrentStream->WriteBytes(unsigned(count) * sizeof(TexEnvData), 16));
    for (int i = 0; i < count; ++i)
    {
        const Lumaform::TextureBinding& binding = record->bindings[i];
        const Lumaform::TexEnv* env = Lumaform::GetTexEnvForBinding(binding, props);
        // Each element is constructed in the raw stream memory first. When a binding has no
        // environment outside a recording, this default is what the worker gets for the unit.
        new (&envs[i]) TexEnvData();
        if (m_IsRecording)
        {
            // A unit whose texture cannot be found again cannot be refreshed when the list plays.
            if (!m_PatchInfo.AddPatchableTexEnv(binding.m_TextureProperty, binding.m_MatrixProperty, kTexDimAny,
                                                &envs[i], m_CurrentStream->GetBuffer(), props))
                m_RecordingFailed = true;
        }
        else if (env)
            env->PrepareData(binding.m_TextureProperty.index, binding.m_MatrixProperty.index, props, &envs[i]);
    }
    // The environments are complete before this second block is reserved. In a recording the
    // stream may move when it grows, so envs must not be used from here on.
    Vector4f* colors = static_cast<Vector4f*>(m_CurrentStream->WriteBytes(unsigned(count) * sizeof(Vector4f), 16));
    for (int i = 0; i < count; ++i)
        Lumaform::ResolveVector(record->bindings[i].m_ConstantColor, props, colors[i].GetPtr());
    Submit();
}

// ---- Display-list recording

enum { kMaxDisplayListNesting = 4 };


// Opens a recording and redirects all commands into it. There can be one at a time; a second call
// is refused. The growable stream is made at the first recording and used again by later ones. The
// patch list and the failure flags start empty.
bool GfxDeviceClient::BeginRecording()
{
    if (m_IsRecording)
    {
        ErrorString("A display list is already being recorded");
        return false;
    }
    if (!m_RecordingStream)
    {
        m_RecordingStream = new ThreadedStreamBuffer();
        m_RecordingStream->Create(ThreadedStreamBuffer::kModeGrowable, 0x1000);
    }
    m_IsRecording = true;
    m_RecordingFailed = false;
    m_RecordingShadersSet = false;
    m_PatchInfo.Reset();
    // The old value is saved and writing commands is forced on, so calls are recorded even in a
    // client without threading or while this thread owns the device. WritesMainQueue and
    // EndRecording rely on the saved value.
    m_SerializeBeforeRecording = m_Serialize;
    m_Serialize = true;
    // The recording starts with the activity it was opened from and keeps its own.
    std::memcpy(m_ShadersActiveOutsideRecording, m_ShadersActive, sizeof(m_ShadersActive));
    m_CurrentStream = m_RecordingStream;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList)
{
    if (!m_IsRecording)
    {
        *outList = nullptr;
        return false;
    }
    // The end command closes the list, so that a reader of its memory knows where to stop. It is
    // written while the recording is still the current stream.
    WriteCommand(kGfxCmd_DisplayList_End);
    Submit();
    ThreadedDisplayList::Recording recording;
    recording.patches = &m_PatchInfo;
    recording.fogMarker = m_FogMarker;
    recording.shadersSet = m_RecordingShadersSet;
    std::memcpy(recording.shadersActive, m_ShadersActive, sizeof(m_ShadersActive));
    // The list is made from the stream's bytes and from the patches, the fog marker and the shader
    // activity gathered on the way. It has to be built before the patch list is reset and the
    // stream is emptied below.
    ThreadedDisplayList* list = new ThreadedDisplayList(*this, m_RecordingStream->GetBuffer(),
                                                        m_RecordingStream->GetCurrentSize(), recording);
    list->TakeCalledLists(m_RecordedCalls);
    m_FogMarker = -1;
    m_PatchInfo.Reset();
    m_RecordingShadersSet = false;
    // The worker enters at most this many levels: a deeper list could not be played whole.
    const bool failed = m_RecordingFailed || list->GetNestingDepth() > kMaxDisplayListNesting;
    // The failure has been read into a local by now, so the recording state can be cleared.
    // Stream, mode and shader activity go back to what they were before BeginRecording, and all of
    // this must happen before the call below: otherwise the list would be recorded into itself
    // instead of being played.
    m_RecordingStream->ResetGrowable();
    m_RecordingFailed = false;
    m_IsRecording = false;
    m_Serialize = m_SerializeBeforeRecording;
    std::memcpy(m_ShadersActive, m_ShadersActiveOutsideRecording, sizeof(m_ShadersActive));
    m_CurrentStream = m_CommandQueue;
    // The recorded work takes effect now; the play leaves the mirrors as the list does.
    list->Call();
    // A list that failed has been played once by now, so the recorded work is not lost. It is
    // released and null is returned, which tells the caller to issue the commands again the next
    // time and not to play a list.
    if (failed)
    {
        list->Release();
        *outList = nullptr;
        return false;
    }
    *outList = list;
    return true;
}

void GfxDeviceClient::WriteDisplayListCall(ThreadedDisplayList* list)
{
    // The command names the list by pointer, and its current parameter values follow behind it.
    // The recorded commands are not copied into the stream, so the list has to stay alive until
    // the worker has replayed this call.
    WriteCommand(kGfxCmd_DisplayList_Call, list);
    // Values of this moment: registering nothing, so an outer recording replays them as they are.
    list->WriteParameters(*m_CurrentStream);
    Submit();
}
