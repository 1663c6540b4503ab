#pragma once
// A recorded sequence of device commands that can be played again: through the worker's stream
// when the client writes commands, else at once on the calling thread.

#include <cstdint>

#include "External/lumaform/Library/ThreadSharedObject.h"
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
    // Levels of lists a play enters: 1 plus the deepest called list's.
    int GetNestingDepth() const { return m_NestingDepth; }
    const uint8_t* GetData() const { return m_Data.data(); }
    unsigned GetSize() const { return unsigned(m_Data.size()); }

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Data;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
    int m_NestingDepth = 1;
};
