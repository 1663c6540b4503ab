/*
 * Serves TimeManager's clock queries from the single global gClock, so a time set through
 * SetTestClock shows at once in GetCurTime and GetFrameCount. GetTimeManager reads the context
 * slot, so EnsureTestTimeManager has to fill it first.
 */
#include "Tests/Support/TimeManagerSeam.h"

#include "Runtime/Input/TimeManager.h"

IMPLEMENT_CLASS(TimeManager)

namespace
{
TimeManagerSeam gClock;
}

TimeManagerSeam& GetTimeManagerSeam()
{
    return gClock;
}

void ResetTimeManagerSeam()
{
    gClock = TimeManagerSeam();
}

void SetTestClock(double curTime, int frameCount)
{
    gClock.curTime = curTime;
    gClock.frameCount = frameCount;
}

void EnsureTestTimeManager()
{
    // A slot that is already filled is kept, so repeated calls make no second manager.
    if (GetManagerPtrFromContext(kTimeManager) != nullptr)
        return;
    Object* manager = Object::Produce(ClassID_TimeManager, 0, kMemBaseObject, kObjectCreateLocked);
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerPtrInContext(kTimeManager, manager);
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

TimeManager::~TimeManager() {}

double TimeManager::GetCurTime() const
{
    return gClock.curTime;
}

int TimeManager::GetFrameCount() const
{
    return gClock.frameCount;
}

TimeManager& GetTimeManager()
{
    return *static_cast<TimeManager*>(GetManagerFromContext(kTimeManager));
}
