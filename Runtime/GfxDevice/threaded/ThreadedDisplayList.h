#pragma once
// A recorded sequence of device commands that can be played again: through the worker's stream
// when the client writes commands, else at once on the calling thread. Values the recording read
// from patchable places (global and built-in properties) are written anew before every play.

#include <cstdint>

#include "External/lumaform/Library/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;
class Matrix4x4f;
class ThreadedStreamBuffer;

class ThreadedDisplayList : public ThreadSharedObject
{
public:
    // Recorded bytes with the places of the values to refresh in them.
    class PatchableData
    {
    public:
        PatchableData() = default;
        PatchableData(const void* data, unsigned size, const GfxPatchInfo& patches);

        // The current values, in patch order, each at the stream's next aligned place.
        void WriteParameters(ThreadedStreamBuffer& stream) const;
        // Reads what WriteParameters wrote into the bytes.
        void Patch(ThreadedStreamBuffer& stream);
        // Writes the current values straight into the bytes.
        void PatchImmediate();
        // Appends bytes and answers where they start.
        int AppendData(const void* data, int size);
        static void PatchMatrix(const GfxPatch& patch, Matrix4x4f* destination);

        const uint8_t* GetBytes() const { return m_Bytes.data(); }
        unsigned GetSize() const { return unsigned(m_Bytes.size()); }
        dynamic_array<GfxPatch>& GetPatches(GfxPatchInfo::PatchType type) { return m_Patches[type]; }
        const dynamic_array<GfxPatch>& GetPatches(GfxPatchInfo::PatchType type) const { return m_Patches[type]; }
        bool HasPatches() const;

    private:
        dynamic_array<uint8_t> m_Bytes;
        dynamic_array<GfxPatch> m_Patches[GfxPatchInfo::kTypeCount];
        dynamic_array<GfxTexEnvPatch> m_TexEnvPatches;
    };

    // What the recording context held at its end.
    struct Recording
    {
        const GfxPatchInfo* patches = nullptr;
        // -1 fog untouched, -2 disabled, else the position of the last fog parameters written.
        int fogMarker = -1;
        bool shadersSet = false;
        bool shadersActive[6] = {};
    };

    ThreadedDisplayList(GfxDeviceClient& client, const void* data, unsigned size, const Recording& recording);
    ~ThreadedDisplayList() override;

    void Call();
    // Behind the call command: the values of this moment.
    void WriteParameters(ThreadedStreamBuffer& stream) const { m_ListData.WriteParameters(stream); }
    // Worker side: the values behind the call command go into the recorded bytes.
    void Patch(ThreadedStreamBuffer& stream) { m_ListData.Patch(stream); }
    // Brings the client's mirrors of what the list changed (fog, shader activity) up to date.
    void UpdateClientDevice(GfxDeviceClient& client);
    // The lists this one calls: it holds a reference to each while it lives.
    void TakeCalledLists(dynamic_array<ThreadedDisplayList*>& lists);
    // -1 nothing, -2 fog disabled, else the position of the fog parameters in the client data.
    int GetFogMarker() const { return m_FogMarker; }
    // Levels of lists a play enters: 1 plus the deepest called list's.
    int GetNestingDepth() const { return m_NestingDepth; }
    const uint8_t* GetData() const { return m_ListData.GetBytes(); }
    unsigned GetSize() const { return m_ListData.GetSize(); }

private:
    // Copies recorded bytes the client mirrors, with the patches inside them; answers where they
    // start in the client data.
    int CopyClientData(int position, int size);

    GfxDeviceClient& m_Client;
    PatchableData m_ListData;
    PatchableData m_ClientData;
    bool m_ShadersSet;
    bool m_ShadersActive[6];
    int m_FogMarker;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
    int m_NestingDepth = 1;
};
