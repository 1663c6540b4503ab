#pragma once

// Test stand-in for the time manager until the platform services provide it: a TimeManager class
// (class id 5) whose clock is a settable process-wide value, so that tests of delayed calls control
// time and frames exactly.

struct TimeManagerSeam
{
    double curTime = 0.0;
    int frameCount = 0;
};

TimeManagerSeam& GetTimeManagerSeam();
// Time 0, frame 0.
void ResetTimeManagerSeam();
void SetTestClock(double curTime, int frameCount);

// Makes a TimeManager from code and puts it in its context slot when the slot is empty.
void EnsureTestTimeManager();
