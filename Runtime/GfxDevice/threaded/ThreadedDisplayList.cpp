/*
 * Plays recorded command bytes again with fresh values: each patch pairs an offset in the bytes
 * with the place its value comes from, and the values are fetched anew for a play. When commands
 * are written, WriteParameters puts them into the stream and Patch takes them out on the worker's
 * side; otherwise PatchImmediate writes them straight into the bytes. A second, smaller byte store
 * holds the fog parameters the client mirrors, so UpdateClientDevice can refresh the client
 * without reading the bytes being played. Call picks the way of playing and adds the reference
 * that keeps the list alive meanwhile.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
namespace props = Lumaform::shaderprops;
using Lumaform::FastPropertyName;

enum
{
    kTexEnvPropertyBytes = 16, // texture id, name, mip bias, flags (and the padding after them)
    kTexEnvMatrixOffset = 16,
};

// A direct source pointer wins over the global property sheet. It is read again for each play, so
// whatever it points at has to live as long as the list can be played.
const float& CurrentFloat(const GfxPatch& patch)
{
    if (patch.source)
        return *static_cast<const float*>(patch.source);
    props::PropertyLocation location = props::kPropNotFound;
    return props::GetFloat(Lumaform::g_GlobalProperties, FastPropertyName(patch.nameIndex), location);
}

const Vector4f& CurrentVector(const GfxPatch& patch)
{
    if (patch.source)
        return *static_cast<const Vector4f*>(patch.source);
    props::PropertyLocation location = props::kPropNotFound;
    return props::GetVector(Lumaform::g_GlobalProperties, FastPropertyName(patch.nameIndex), location);
}

uint32_t CurrentBuffer(const GfxPatch& patch)
{
    if (patch.source)
        return *static_cast<const uint32_t*>(patch.source);
    props::PropertyLocation location = props::kPropNotFound;
    return props::GetComputeBuffer(Lumaform::g_GlobalProperties, FastPropertyName(patch.nameIndex), location);
}

// The texture unit's current settings (the first 16 bytes of its TexEnvData).
void CurrentTexEnvProperties(const GfxTexEnvPatch& patch, TexEnvData& out)
{
    patch.texEnv->PrepareData(patch.nameIndex, patch.matrixName, Lumaform::g_GlobalProperties, &out);
}

void CurrentTexEnvMatrix(const GfxTexEnvPatch& patch, Matrix4x4f& out)
{
    // A negative name in the patch means the texture unit's own matrix name is used, asked for at
    // this moment and not at recording time.
    const int matrixName = patch.matrixName >= 0 ? patch.matrixName : patch.texEnv->GetMatrixName();
    patch.texEnv->PrepareMatrix(matrixName, Lumaform::g_GlobalProperties, out);
}

// Unit settings over the stored ones: bit 0x100 of the flags word (identity matrix) stays what the
// recording found, since only a matrix patch knows whether the matrix changed.
void StoreTexEnvProperties(uint8_t* texEnv, const uint8_t* block)
{
    // Twelve bytes are taken as they are and the 16-bit flags at offset 12 are merged; the last
    // two of the 16 bytes stay untouched. With stored flags 0x100 and patched flags 0x003 the
    // result is 0x103; with stored 0x000 and patched 0x103 it is 0x003.
    std::memcpy(texEnv, block, 12);
    uint16_t stored;
    uint16_t patched;
    std::memcpy(&stored, texEnv + 12, 2);
    std::memcpy(&patched, block + 12, 2);
    const uint16_t keep = TexEnvData::kFlagIdentityMatrix;
    const uint16_t flags = uint16_t((patched & ~keep) | (stored & keep));
    std::memcpy(texEnv + 12, &flags, 2);
}
} // namespace

// Patch offsets count from the first byte of data. They hold here because the bytes are appended
// to a store that is still empty.
ThreadedDisplayList::PatchableData::PatchableData(const void* data, unsigned size, const GfxPatchInfo& patches)
{
    for (int type = 0; type < GfxPatchInfo::kTypeCount; ++type)
        m_Patches[type] = patches.GetPatches(GfxPatchInfo::PatchType(type));
    m_TexEnvPatches = patches.GetTexEnvPatches();
    AppendData(data, int(size));
}

bool ThreadedDisplayList::PatchableData::HasPatches() const
{
    for (const dynamic_array<GfxPatch>& patches : m_Patches)
        if (!patches.empty())
            return true;
    return !m_TexEnvPatches.empty();
}

// Growing the store may move it, so callers get an offset and no pointer. An empty or negative
// size adds nothing and answers the current end.
int ThreadedDisplayList::PatchableData::AppendData(const void* data, int size)
{
    const size_t start = m_Bytes.size();
    if (size <= 0)
        return int(start);
    m_Bytes.resize_uninitialized(start + size_t(size));
    std::memcpy(m_Bytes.data() + start, data, size_t(size));
    return int(start);
}

// Always fills all 16 floats: from the source pointer, else from the global property, else with
// the identity matrix.
void ThreadedDisplayList::PatchableData::PatchMatrix(const GfxPatch& patch, Matrix4x4f* destination)
{
    const float* values = nullptr;
    if (patch.source)
        values = static_cast<const float*>(patch.source);
    else
    {
        props::PropertyLocation location = props::kPropNotFound;
        int count = 0;
        const float* global =
            props::GetValueProp(Lumaform::g_GlobalProperties, FastPropertyName(patch.nameIndex), 16, &count, location);
        // A global with fewer than 16 floats counts as missing, since copying 64 bytes from it
        // would read past its end.
        if (global && count >= 16)
            values = global;
    }
    std::memcpy(destination->GetPtr(), values ? values : Matrix4x4f::identity.GetPtr(), sizeof(float) * 16);
}

// The stream carries no types or counts, only values, so this order is a contract with Patch:
// floats, vectors, matrices, texture units, buffers. A change on one side alone makes the reader
// take one value's bytes for another's.
void ThreadedDisplayList::PatchableData::WriteParameters(ThreadedStreamBuffer& stream) const
{
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeFloat])
        stream.WriteValue<float>(CurrentFloat(patch));
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeVector])
        std::memcpy(stream.WriteBytes(16, 4), CurrentVector(patch).GetPtr(), 16);
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeValue])
    {
        Matrix4x4f matrix;
        PatchMatrix(patch, &matrix);
        std::memcpy(stream.WriteBytes(64, 4), matrix.GetPtr(), 64);
    }
    for (const GfxTexEnvPatch& patch : m_TexEnvPatches)
    {
        if (patch.patchFlags & GfxTexEnvPatch::kPatchTexture)
        {
            // For one unit the property block comes before the matrix, and each is present only if
            // its flag is set. A unit with both flags takes 16 + 64 = 80 bytes, one with the
            // matrix flag alone 64.
            TexEnvData data;
            CurrentTexEnvProperties(patch, data);
            std::memcpy(stream.WriteBytes(kTexEnvPropertyBytes, 4), &data, kTexEnvPropertyBytes);
        }
        if (patch.patchFlags & GfxTexEnvPatch::kPatchMatrix)
        {
            Matrix4x4f matrix;
            CurrentTexEnvMatrix(patch, matrix);
            std::memcpy(stream.WriteBytes(64, 4), matrix.GetPtr(), 64);
        }
    }
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeBuffer])
        stream.WriteValue<uint32_t>(CurrentBuffer(patch));
}

// Overwrites the recorded bytes in place. The offsets stay valid because sizes never change, so a
// later play simply replaces these values. The reads must use the same sizes and alignments as the
// writes.
void ThreadedDisplayList::PatchableData::Patch(ThreadedStreamBuffer& stream)
{
    uint8_t* bytes = m_Bytes.data();
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeFloat])
        std::memcpy(bytes + patch.patchOffset, stream.ReadBytes(4, 4), 4);
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeVector])
        std::memcpy(bytes + patch.patchOffset, stream.ReadBytes(16, 4), 16);
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeValue])
        std::memcpy(bytes + patch.patchOffset, stream.ReadBytes(64, 4), 64);
    for (const GfxTexEnvPatch& patch : m_TexEnvPatches)
    {
        if (patch.patchFlags & GfxTexEnvPatch::kPatchTexture)
            StoreTexEnvProperties(bytes + patch.patchOffset,
                                  static_cast<const uint8_t*>(stream.ReadBytes(kTexEnvPropertyBytes, 4)));
        // The matrix lies 16 bytes behind the start of the unit's data: for a patch at offset 100
        // the properties go to 100 and the matrix to 116.
        if (patch.patchFlags & GfxTexEnvPatch::kPatchMatrix)
            std::memcpy(bytes + patch.patchOffset + kTexEnvMatrixOffset, stream.ReadBytes(64, 4), 64);
    }
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeBuffer])
        std::memcpy(bytes + patch.patchOffset, stream.ReadBytes(4, 4), 4);
}

// Does the work of WriteParameters and Patch in one step, with no stream between them. Each value
// must land at the same offset as it would there, or a list would play differently with and
// without written commands.
void ThreadedDisplayList::PatchableData::PatchImmediate()
{
    uint8_t* bytes = m_Bytes.data();
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeFloat])
        std::memcpy(bytes + patch.patchOffset, &CurrentFloat(patch), 4);
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeVector])
        std::memcpy(bytes + patch.patchOffset, CurrentVector(patch).GetPtr(), 16);
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeValue])
    {
        Matrix4x4f matrix;
        PatchMatrix(patch, &matrix);
        std::memcpy(bytes + patch.patchOffset, matrix.GetPtr(), 64);
    }
    for (const GfxTexEnvPatch& patch : m_TexEnvPatches)
    {
        if (patch.patchFlags & GfxTexEnvPatch::kPatchTexture)
        {
            TexEnvData data;
            CurrentTexEnvProperties(patch, data);
            // Goes through the same merge as the streamed way, so the identity bit of the
            // recording survives here too.
            StoreTexEnvProperties(bytes + patch.patchOffset, reinterpret_cast<const uint8_t*>(&data));
        }
        if (patch.patchFlags & GfxTexEnvPatch::kPatchMatrix)
        {
            Matrix4x4f matrix;
            CurrentTexEnvMatrix(patch, matrix);
            std::memcpy(bytes + patch.patchOffset + kTexEnvMatrixOffset, matrix.GetPtr(), 64);
        }
    }
    for (const GfxPatch& patch : m_Patches[GfxPatchInfo::kTypeBuffer])
    {
        const uint32_t id = CurrentBuffer(patch);
        std::memcpy(bytes + patch.patchOffset, &id, 4);
    }
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* data, unsigned size,
                                         const Recording& recording)
    : m_Client(client)
    , m_ListData(data, size, recording.patches ? *recording.patches : GfxPatchInfo())
    , m_ShadersSet(recording.shadersSet)
    , m_ShadersActive{}
    , m_FogMarker(recording.fogMarker)
{
    std::memcpy(m_ShadersActive, recording.shadersActive, sizeof(m_ShadersActive));
    // The marker changes its meaning here: it came in as a position in the recorded bytes and from
    // now on is a position in the client data. The negative markers carry no position and stay as
    // they are.
    if (m_FogMarker >= 0)
        m_FogMarker = CopyClientData(m_FogMarker, int(sizeof(GfxFogParams)));
}

// Gives back the references received through TakeCalledLists, which may in turn end lists that
// nothing else holds.
ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

// Patches whose offset lies in the copied range are copied too, moved to the new place. With
// position 200 and start 0, a patch at 216 becomes one at 16, while a patch at position + size is
// already outside. Texture unit patches are not carried over.
int ThreadedDisplayList::CopyClientData(int position, int size)
{
    const int start = m_ClientData.AppendData(m_ListData.GetBytes() + position, size);
    for (int type = 0; type < GfxPatchInfo::kTypeCount; ++type)
        for (const GfxPatch& patch : m_ListData.GetPatches(GfxPatchInfo::PatchType(type)))
            if (patch.patchOffset >= position && patch.patchOffset < position + size)
                m_ClientData.GetPatches(GfxPatchInfo::PatchType(type))
                    .push_back(GfxPatch{patch.nameIndex, patch.source, start + (patch.patchOffset - position)});
    return start;
}

// The references move with the pointers: the caller's array comes back empty and must not release
// them. Calling lists of depth 1 and 2 gives this one a depth of 3; without called lists it stays
// at 1.
void ThreadedDisplayList::TakeCalledLists(dynamic_array<ThreadedDisplayList*>& lists)
{
    m_CalledLists.swap(lists);
    lists.clear();
    for (const ThreadedDisplayList* list : m_CalledLists)
        if (list->m_NestingDepth + 1 > m_NestingDepth)
            m_NestingDepth = list->m_NestingDepth + 1;
}

// The client's own copy is refreshed first, so the mirrored fog has the values of this moment and
// not those of the recording.
void ThreadedDisplayList::UpdateClientDevice(GfxDeviceClient& client)
{
    if (m_ClientData.GetSize() > 0)
        m_ClientData.PatchImmediate();
    if (m_FogMarker == -2)
        client.UpdateFogDisabled();
    else if (m_FogMarker >= 0)
    {
        // Copied out bytewise, because a position in the byte store need not be aligned for the
        // struct.
        GfxFogParams fog;
        std::memcpy(&fog, m_ClientData.GetBytes() + m_FogMarker, sizeof(fog));
        client.UpdateFogEnabled(fog);
    }
    // Replaces the activity of all six shader entries at once, but only if the recording set
    // shaders at all; otherwise the client keeps what it had.
    if (m_ShadersSet)
        client.UpdateShadersActive(m_ShadersActive);
}

void ThreadedDisplayList::Call()
{
    // A call recorded into another list is played with it, as often as it is: that list keeps this
    // one alive. Otherwise the reference travels with the command and the worker drops it when it
    // leaves the list.
    AddRef();
    // Recording is asked first, because only then must the list under construction be told of the
    // call, so that it takes over the reference just added.
    if (m_Client.IsRecording())
    {
        m_Client.AddRecordedCall(this);
        m_Client.WriteDisplayListCall(this);
    }
    else if (m_Client.IsSerializing())
        m_Client.WriteDisplayListCall(this);
    else
    {
        // Nothing is streamed in this case, so the recorded bytes must hold the current values
        // before the worker starts to read them.
        m_ListData.PatchImmediate();
        // CallImmediate takes over the added reference. Without a worker nothing is played, and
        // the reference is dropped here to keep the count even.
        if (GfxDeviceWorker* worker = m_Client.GetGfxDeviceWorker())
            worker->CallImmediate(this);
        else
            Release();
    }
    // Needed in all three cases, since the client can't see what the played commands change. The
    // list is still used here after the added reference may be gone, so the caller must hold one
    // of its own.
    UpdateClientDevice(m_Client);
}
