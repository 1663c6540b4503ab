#include "Runtime/Animation/AvatarPlayback.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MemorySnapshot.h"

AvatarPlayback::AvatarPlayback(MemLabelId label, int frameCapacity)
    : m_FrameCapacity(frameCapacity), m_Allocator(label)
{
    if (m_FrameCapacity >= 1)
        m_Frames.resize(static_cast<size_t>(m_FrameCapacity));
}

AvatarPlayback::~AvatarPlayback()
{
    for (AvatarFrame& frame : m_Frames)
        m_Allocator.Deallocate(frame.m_AvatarMemory);
}

int AvatarPlayback::NextIndex(int index) const
{
    const int next = index + 1;
    return m_FrameCapacity >= 1 ? next % m_FrameCapacity : next;
}

void AvatarPlayback::RecordFrame(float deltaTime, const kinetra::animation::AvatarMemory& memory)
{
    if (m_FrameCapacity == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    const bool first = m_StartIndex == -1;
    AvatarFrame frame;
    frame.m_Time = first ? 0.0f : m_Frames[static_cast<size_t>(m_CursorIndex)].m_Time + deltaTime;
    size_t size = 0;
    frame.m_AvatarMemory = kinetra::animation::CopyBlob(memory, m_Allocator, size);

    m_CursorIndex = NextIndex(m_CursorIndex);
    if (first || m_CursorIndex == m_StartIndex)
        m_StartIndex = NextIndex(m_StartIndex);
    m_StopIndex = m_CursorIndex;

    // The cursor's slot: in a ring always there; in a list past its end unless playback moved the
    // cursor back, in which case recording goes on from there as in a ring (the frame at the slot
    // is replaced, the later ones lie beyond the stop index).
    const size_t slot = static_cast<size_t>(m_CursorIndex);
    if (slot < m_Frames.size())
    {
        m_Allocator.Deallocate(m_Frames[slot].m_AvatarMemory);
        m_Frames[slot] = frame;
    }
    else
        m_Frames.push_back(frame);
}

kinetra::animation::AvatarMemory* AvatarPlayback::PlayFrame(float time, float& frameTime)
{
    if (m_StartIndex == -1)
        return nullptr;
    int result = m_StartIndex;
    for (int index = m_StartIndex;; index = NextIndex(index))
    {
        if (m_Frames[static_cast<size_t>(index)].m_Time > time)
            break;
        result = index;
        if (index == m_StopIndex)
            break;
    }
    m_CursorIndex = result;
    const AvatarFrame& frame = m_Frames[static_cast<size_t>(result)];
    frameTime = frame.m_Time;
    return frame.m_AvatarMemory;
}

float AvatarPlayback::CursorTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_CursorIndex)].m_Time;
}

float AvatarPlayback::StopTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_StopIndex)].m_Time;
}

void AvatarPlayback::Clear()
{
    for (AvatarFrame& frame : m_Frames)
        m_Allocator.Deallocate(frame.m_AvatarMemory);
    m_Frames.clear();
    // Indexes into the emptied list would be read by the next call: start over, with a ring's
    // empty slots in place again.
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
    if (m_FrameCapacity >= 1)
        m_Frames.resize(static_cast<size_t>(m_FrameCapacity));
}
