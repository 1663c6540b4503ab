#pragma once
// A recorded sequence of device commands that can be played again: through the worker's stream
// when the client writes commands, else at once on the calling thread.

#include <cstdint>

#include "External/lumaform/Library/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;

class ThreadedDisplayList : public ThreadSharedObject
{
public:
    ThreadedDisplayList(GfxDeviceClient& client, const void* data, unsigned size);
    ~ThreadedDisplayList() override;

    void Call();
    // The lists this one calls: it holds a reference to each while it lives.
    void TakeCalledLists(dynamic_array<ThreadedDisplayList*>& lists);
    // What the recording did to fog: -1 nothing, -2 disabled, else the stream position of the
    // parameters it enabled (kept in `fog`). A play leaves the client's fog mirror so.
    void SetFogMarker(int marker, const GfxFogParams& fog)
    {
        m_FogMarker = marker;
        m_Fog = fog;
    }
    int GetFogMarker() const { return m_FogMarker; }
    // Levels of lists a play enters: 1 plus the deepest called list's.
    int GetNestingDepth() const { return m_NestingDepth; }
    const uint8_t* GetData() const { return m_Data.data(); }
    unsigned GetSize() const { return unsigned(m_Data.size()); }

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Data;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
    int m_NestingDepth = 1;
    int m_FogMarker = -1;
    GfxFogParams m_Fog;
};
