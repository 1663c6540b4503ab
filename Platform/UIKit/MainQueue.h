#pragma once
// The main run loop's queue: blocks queued from any thread run on the main thread, in order,
// when the run loop drains the queue (after the current pass, never inside the call that queues).
//
// Implements: asynchronous dispatch to the main queue, draining it, perform-after-zero-delay.
// Does not implement: timers with real delays (the display link comes with the application object).

#include <functional>

void DispatchAsyncMain(std::function<void()> block);
// Runs the blocks queued before the call; blocks they queue run on the next drain. Returns how many ran.
int RunMainQueueOnce();
int PendingMainQueueBlocks();
// Blocks the calling (main) thread until at least one block is queued.
void WaitForMainQueueBlocks();
