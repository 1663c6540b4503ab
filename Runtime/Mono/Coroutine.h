#pragma once

// A running coroutine: the enumerator a script method returned, stepped by the engine. Every pending
// continuation (a delayed call, an operation's callback, a wait for another coroutine) holds one
// reference, and a managed QuarnEngine.Coroutine handed to scripts keeps the record until the
// wrapper is finalised. Main thread only; the counts are plain fields.

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;
class AsyncOperation;
class Object;

class Coroutine
{
public:
    Coroutine();

    void SetMoveNextMethod(ScriptingMethodOxbind method) { m_MoveNextMethod = method; }
    void SetCurrentMethod(ScriptingMethodOxbind method) { m_CurrentMethod = method; }

    // One step: MoveNext, then the scheduling of what Current yields.
    void Run();
    void ProcessCoroutineCurrent();
    void ProcessCurrentValue(ScriptingObject* value);
    void HandleIEnumerableCurrentReturnValue(ScriptingObject* value);

    bool IsInList() const { return m_ListNode.IsInList(); }
    void RemoveFromList() { m_ListNode.RemoveFromList(); }

    // The continuation and clean-up callbacks of the delayed-call manager and of operations.
    static void ContinueCoroutine(Object* object, void* record);
    // ContinueCoroutine for the delayed-call pass: true where the step would add its next-frame
    // continuation, for the pass to add it (SetDelayedCallStep).
    static bool StepContinuation(Object* object, void* record);
    static void CleanupCoroutine(void* record);
    // The managed wrapper was finalised (main thread, at the run time's finaliser point).
    static void CleanupCoroutineGC(void* record);
    static bool CompareCoroutineMethodName(void* record, void* name);
    static bool CompareCoroutineEnumerator(void* record, void* enumerator);
    static bool CompareCoroutineDirect(void* record, void* other);

    // Records alive now (created and not yet freed): for leak checks.
    static int GetLiveCount();

    // What every step reads comes first, within one cache line of the record.
    ScriptingObject* m_Enumerator;
    MonoBehaviour* m_Owner;
    // The owner's instance id (0 without owner), kept here so scheduling a step never reads the
    // owner object itself.
    int m_OwnerInstanceID;
    int32_t m_RefCount;
    int32_t m_WrapperHolds;
    bool m_Done;
    // The enumerator is an iterator coroutine's: its steps skip the method records (and the boxed
    // answer of MoveNext).
    bool m_IsIterator;
    Coroutine* m_Waiter;

    ListNode<Coroutine> m_ListNode;
    uint32_t m_EnumeratorHandle;
    ScriptingMethodOxbind m_Method;
    ScriptingMethodOxbind m_MoveNextMethod;
    ScriptingMethodOxbind m_CurrentMethod;
    Coroutine* m_WaitingFor;
    AsyncOperation* m_AsyncOperation;
    // Links the record into the list of records that script wrappers hold (CreateManagedWrapperForCoroutine).
    ListNode<Coroutine> m_WrapperNode;

    // Only the release paths above free a record.
    ~Coroutine();

private:
    // Run's body, inlined into the delayed-call continuation (the path of almost every step). With
    // `kPassAddsNextFrame`, the next-frame continuation of a step yielding null is left to the caller
    // (the delayed-call pass), which true asks for.
    template<bool kPassAddsNextFrame>
    [[gnu::always_inline]] inline bool Step();
    // A step other than the common one, from its MoveNext on (`movedToNull`: an iterator's MoveNext
    // has already stopped at a yield of null), the step's reference held.
    [[gnu::noinline]] void FinishStep(bool movedToNull);
    // Drops one reference; the last one ends the coroutine.
    void Release()
    {
        if (--m_RefCount <= 0)
            End();
    }
    void End();
    static void Free(Coroutine* coroutine);
};

// A QuarnEngine.Coroutine whose m_Ptr is the record (the wrapper flag is set); null for null.
ScriptingObject* CreateManagedWrapperForCoroutine(Coroutine* coroutine);
void DoStopCoroutine(Coroutine* coroutine);
// The record a QuarnEngine.Coroutine stands for (its m_Ptr), or null.
Coroutine* CoroutineFromManagedWrapper(ScriptingObject* wrapper);
