#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* data, unsigned size)
    : m_Client(client)
{
    m_Data.resize_uninitialized(size);
    if (size)
        std::memcpy(m_Data.data(), data, size);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

void ThreadedDisplayList::TakeCalledLists(dynamic_array<ThreadedDisplayList*>& lists)
{
    m_CalledLists.swap(lists);
    lists.clear();
    for (const ThreadedDisplayList* list : m_CalledLists)
        if (list->m_NestingDepth + 1 > m_NestingDepth)
            m_NestingDepth = list->m_NestingDepth + 1;
}

void ThreadedDisplayList::Call()
{
    if (m_FogMarker == -2)
        m_Client.UpdateFogDisabled();
    else if (m_FogMarker >= 0)
        m_Client.UpdateFogEnabled(m_Fog);
    // A call recorded into another list is played with it, as often as it is: that list keeps this
    // one alive. Otherwise the reference travels with the command and the worker drops it when it
    // leaves the list.
    AddRef();
    if (m_Client.IsRecording())
    {
        m_Client.AddRecordedCall(this);
        m_Client.WriteDisplayListCall(this);
        return;
    }
    if (m_Client.IsSerializing())
    {
        m_Client.WriteDisplayListCall(this);
        return;
    }
    if (GfxDeviceWorker* worker = m_Client.GetGfxDeviceWorker())
        worker->CallImmediate(this);
    else
        Release();
}
