#pragma once

// The time manager: the global manager of context slot 7 that keeps the game time and the frame
// count. It belongs to the platform services, input and time; declared here with the operations
// the object model reads (the clock of delayed calls). Programs that use them link its implementation.

#include "Runtime/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    // The game time of the current frame; while the fixed steps run, the time of the current step.
    double GetCurTime() const;
    // Incremented once per frame.
    int GetFrameCount() const;

protected:
    ~TimeManager() override;
};

void RegisterClass_TimeManager();

TimeManager& GetTimeManager();
