#pragma once

// Delayed calls: a callback on an object at a later time, once, repeatedly or every frame until
// cancelled. Pending calls run in order of due time (on the time manager's clock), equal times in
// the order they were added; the player loop runs a pass over the due calls at several points of
// every frame, and each call says in which of those passes it may run. A call whose object has
// been destroyed is dropped without running (its clean-up still runs).

#include <bit>
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

// Passes a call may run in (the player loop runs passes with one of the first five bits as mask).
enum DelayedCallMode
{
    kDelayedCallFixedStep = 0x1,    // inside each fixed step, after the fixed-step behaviour updates
    kDelayedCallAfterUpdate = 0x2,  // after the behaviour updates and after the late behaviour updates
    kDelayedCallStartOfFrame = 0x4, // early in the frame, after input processing
    kDelayedCallNextFrame = 0x8,    // not in the frame in which it is added or re-armed
    kDelayedCallAfterLoad = 0x10,   // after a loaded scene or the main data has been awakened
    kDelayedCallEndOfFrame = 0x20,  // after rendering
};

typedef void DelayedCall(Object* o, void* userData);
typedef void CleanupUserData(void* userData);
// Cancels only the calls whose user data it accepts.
typedef bool ShouldCancelCall(void* callUserData, void* matchData);

class DelayedCallManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)

    // Laid out to fill one cache line (the ring of calls due at once is aligned to lines).
    struct Callback
    {
        float time;
        int frame;
        float repeatRate;
        int mode;
        void* userData;
        DelayedCall* call;
        CleanupUserData* cleanup;
        PPtr<Object> object;
        int timeStamp;
        // The object of the call run last when that call was on the same object, else null. Used
        // instead of a look-up while the id table has had no erasure since (CallDelayed.cpp).
        Object* target;
        // Adding order: breaks ties between equal due times.
        unsigned long long sequence;

        // repeatRate != 0 (true for a rate that is not a number) on the bits: neither zero has others.
        bool Repeats() const { return (std::bit_cast<uint32_t>(repeatRate) & 0x7FFFFFFFU) != 0; }
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);

    // Runs the due calls of the pass whose mask is given.
    virtual void Update(int modeMask);

    void CancelCallDelayed(PPtr<Object> o, DelayedCall* callback, ShouldCancelCall* match, void* matchData);
    void CancelCallDelayed2(PPtr<Object> o, DelayedCall* callback1, DelayedCall* callback2);
    // Runs every clean-up and empties the list.
    void ClearAll();

    size_t GetCallCount() const;

protected:
    ~DelayedCallManager() override;

private:
    template<bool kAny> friend bool AddCall(DelayedCall*, PPtr<Object>, float, void*, float, CleanupUserData*, int);

    template<class Matches> void CancelMatching(PPtr<Object> o, Matches matches);

    // The calls ordered by due time and the walk position of the running pass (CallDelayed.cpp).
    struct CallList;
    CallList* m_Calls;
    int m_TimeStamp;
    unsigned long long m_Sequence;
};

void RegisterClass_DelayedCallManager();

DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();

// Adds a call due after `time` (a time of exactly 0 makes it due at once), repeating every
// `repeatRate` when that is not 0.
void CallDelayed(DelayedCall* func, PPtr<Object> o, float time = -1.0F, void* userData = nullptr, float repeatRate = 0.0F,
                 CleanupUserData* cleanup = nullptr, int mode = kDelayedCallFixedStep | kDelayedCallAfterUpdate);
// The same as CallDelayed(func, o, 0, userData, 0, cleanup, kDelayedCallAfterUpdate | kDelayedCallNextFrame)
// (a coroutine resuming next frame), without the general path's argument handling.
void CallDelayedNextFrame(DelayedCall* func, PPtr<Object> o, void* userData, CleanupUserData* cleanup);

// A call's step that mostly goes on next frame: true asks to be added again as
// CallDelayedNextFrame(func, its object, its user data, cleanup) would add it at that moment, its
// clean-up not run (the new call takes over what the clean-up would release). Returning true must be
// the step's last act.
typedef bool DelayedStep(Object* o, void* userData);
// Passes may run the pending calls of `func` whose clean-up is `cleanup` through `step` instead (one
// such callback; the last one set wins).
void SetDelayedCallStep(DelayedCall* func, CleanupUserData* cleanup, DelayedStep* step);

// Destroys the object (high-level destroy) in the first fixed-step or after-update pass at least
// `time` later; a time of zero or less destroys it in the next such pass.
void DestroyObjectDelayed(Object* o, float time = -1.0F);
