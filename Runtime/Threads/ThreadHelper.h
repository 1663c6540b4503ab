#pragma once
class Thread;

class ThreadHelper
{
public:
    // One nanosleep of the duration at microsecond resolution; an interrupted sleep is not
    // resumed and a negative duration returns at once.
    static void Sleep(double seconds);
    // Names and processor choices stay inside Thread on this platform.
    static void SetThreadName(const Thread* thread);
    static void SetThreadProcessor(const Thread* thread, int processor);
};
