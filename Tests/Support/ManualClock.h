#pragma once
// A manual clock in place of the monotonic clock (GetTimeSinceStartup), and helpers that drive the
// real time manager to a chosen time and frame.

// Installs the manual clock at `seconds` while it lives; restores the monotonic clock afterwards.
class ManualClock
{
public:
    explicit ManualClock(double seconds = 0.0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(double seconds);
    void Advance(double seconds);
    double Now() const;
};

// Makes a manager of the class from code and puts it in the context slot when the slot is empty.
void EnsureTestManager(int slot, int classID);
// The TimeManager's.
void EnsureTestTimeManager();
// Brings the time manager to that game time and frame count: frames run through Update (after a
// reset when the count must go back), then the time is set, so the delta is the step from the
// last set time whatever the real clock did meanwhile.
void SetTestClock(double curTime, int frameCount);
