#pragma once
// The animator's recorder: snapshots of its avatar memory (one contiguous copy each, with the
// controller memory) and their times, for playing the animator back or rewinding it.
//
// The frame capacity is the owner's choice: -1 (the default) refuses every recording, 0 or less
// keeps a list that grows without limit, n >= 1 keeps a ring of n frames.
#include <vector>

#include "Runtime/kinetra/memory/KinetraAllocator.h"

namespace kinetra { namespace animation { struct AvatarMemory; } }

struct AvatarFrame
{
    kinetra::animation::AvatarMemory* m_AvatarMemory = nullptr; // owned by the recorder; null when the copy failed
    float m_Time = 0.0f;
};

class AvatarPlayback
{
public:
    explicit AvatarPlayback(MemLabelId label, int frameCapacity = -1);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Appends a snapshot of memory, deltaTime after the cursor frame (the first frame at 0).
    void RecordFrame(float deltaTime, const kinetra::animation::AvatarMemory& memory);
    // The snapshot of the last frame not later than time (the first frame when all are later); the
    // cursor moves there. Null when nothing was recorded or that frame's copy failed.
    kinetra::animation::AvatarMemory* PlayFrame(float time, float& frameTime);
    // -1 before anything was recorded.
    float CursorTime() const;
    float StopTime() const;
    // Destroys every snapshot; the recorder is then as new with its capacity.
    void Clear();

    int GetFrameCapacity() const { return m_FrameCapacity; }
    int GetStartIndex() const { return m_StartIndex; }
    int GetStopIndex() const { return m_StopIndex; }
    int GetCursorIndex() const { return m_CursorIndex; }
    const std::vector<AvatarFrame>& GetFrames() const { return m_Frames; }

private:
    int NextIndex(int index) const;

    std::vector<AvatarFrame> m_Frames;
    int m_FrameCapacity = -1;
    int m_StartIndex = -1;
    int m_StopIndex = -1;
    int m_CursorIndex = -1;
    kinetra::memory::KinetraAllocator m_Allocator;
};
