#pragma once

// Test stand-in for the persistent manager until the serialization module provides the real one.
// It defines the PersistentManager operations the object model calls, counts every call and answers
// through hooks a test may set (no hook: nothing is loadable).

#include <atomic>
#include <functional>
#include <vector>

class Object;

struct PersistentManagerSeam
{
    std::atomic<int> readObjectCalls{0};
    std::atomic<int> readObjectThreadedCalls{0};
    std::atomic<int> isObjectAvailableCalls{0};
    std::atomic<int> makeObjectUnpersistentCalls{0};
    // (instance id, mode) of each MakeObjectUnpersistent call.
    std::vector<std::pair<int, int> > unpersisted;

    std::function<Object*(int)> readObject;
    std::function<Object*(int)> readObjectThreaded;
    std::function<bool(int)> isObjectAvailable;
};

PersistentManagerSeam& GetPersistentManagerSeam();
// Clears the counters and hooks.
void ResetPersistentManagerSeam();
