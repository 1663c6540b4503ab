#include "Tests/Support/ManualClock.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/SystemInfo.h"

#include <atomic>

namespace
{
// Any thread may read the clock (a render thread times its waits on it).
std::atomic<double> gSeconds{0.0};

double ManualSeconds()
{
    return gSeconds.load(std::memory_order_relaxed);
}
} // namespace

ManualClock::ManualClock(double seconds)
{
    gSeconds.store(seconds, std::memory_order_relaxed);
    SetTimeSinceStartupSource(&ManualSeconds);
}

ManualClock::~ManualClock()
{
    SetTimeSinceStartupSource(nullptr);
}

void ManualClock::Set(double seconds)
{
    gSeconds.store(seconds, std::memory_order_relaxed);
}

void ManualClock::Advance(double seconds)
{
    // Only the test's thread moves the clock.
    gSeconds.store(gSeconds.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
}

double ManualClock::Now() const
{
    return gSeconds.load(std::memory_order_relaxed);
}

void EnsureTestManager(int slot, int classID)
{
    if (GetManagerPtrFromContext(slot) != nullptr)
        return;
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerPtrInContext(slot, manager);
}

void EnsureTestTimeManager()
{
    EnsureTestManager(kTimeManager, ClassID_TimeManager);
}

void SetTestClock(double curTime, int frameCount)
{
    TimeManager& time = GetTimeManager();
    if (frameCount < time.GetFrameCount())
        time.ResetTime();
    // Update reads the real clock; going back to the last set time keeps that out of the delta,
    // which would otherwise shrink by however long the machine took since the last call.
    const double previous = time.GetCurTime();
    while (time.GetFrameCount() < frameCount)
        time.Update();
    time.SetTime(previous);
    time.SetTime(curTime);
}
