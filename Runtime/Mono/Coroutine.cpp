/*
 * Runs script enumerators as coroutines. Each step calls MoveNext, and the value it yields decides
 * what brings the coroutine back: a delayed call, a download, an asynchronous operation or the end
 * of another coroutine. The running step holds one reference on the record and so does whatever
 * will resume it; when the last is dropped the coroutine is over, though a script wrapper can keep
 * its record in memory. Stopping clears the owner, which every later step checks. The counts are
 * plain fields, so all of this belongs to the main thread.
 */
#include "Runtime/Mono/Coroutine.h"

#include <cstring>

#include "Platform/Oxbind/IteratorStep.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Delayed-call modes of the continuations.
const int kResumeNextFrame = kDelayedCallAfterUpdate | kDelayedCallNextFrame; // 10
const int kResumeFixedStep = kDelayedCallFixedStep;                            // 1
const int kResumeEndOfFrame = kDelayedCallEndOfFrame;                          // 32

// Counts records, not running coroutines: one that has ended but is still held by its wrapper is
// included.
int gLiveCoroutines = 0;

const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

// The address of a field of a script object, or null when the class has no such field.
void* FieldAddress(ScriptingObject* object, const char* name)
{
    ScriptingField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<char*>(object) + scripting_field_get_offset(field);
}

void* NativePointerOf(ScriptingObject* object)
{
    // Null both for a class without the field and for an empty field; callers treat the two alike.
    void** slot = static_cast<void**>(FieldAddress(object, "m_Ptr"));
    return slot != nullptr ? *slot : nullptr;
}

bool IsA(ScriptingClass* klass, ScriptingClass* base)
{
    // A null `base` matches nothing, so the caller simply goes on to its next test.
    return base != nullptr && scripting_class_is_subclass_of(klass, base);
}

// A continuation that holds a reference the caller hands over.
void AddContinuation(Coroutine* coroutine, float delay, int mode)
{
    // The owner is named by instance ID rather than by pointer. CleanupCoroutine is what gives the
    // handed-over reference back.
    CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(coroutine->m_OwnerInstanceID), delay, coroutine, 0.0F,
                &Coroutine::CleanupCoroutine, mode);
}

// AddContinuation(coroutine, 0, kResumeNextFrame), the continuation of most steps.
void AddNextFrameContinuation(Coroutine* coroutine)
{
    CallDelayedNextFrame(&Coroutine::ContinueCoroutine, PPtr<Object>(coroutine->m_OwnerInstanceID), coroutine, &Coroutine::CleanupCoroutine);
}

void ScheduleContinuation(Coroutine* coroutine, float delay, int mode)
{
    // This reference belongs to the continuation, apart from the one the running step holds.
    ++coroutine->m_RefCount;
    AddContinuation(coroutine, delay, mode);
}

int OwnerInstanceID(const Coroutine& coroutine)
{
    return coroutine.m_OwnerInstanceID;
}

// The pass adds the next-frame continuation of a step itself, sparing the step the call.
const bool gStepSet =
    (SetDelayedCallStep(&Coroutine::ContinueCoroutine, &Coroutine::CleanupCoroutine, &Coroutine::StepContinuation), true);

// A step's MoveNext once an iterator's common outcome is ruled out; for an iterator also its Current
// into *current (another enumerator's is read later, by invoking get_Current). An exception is
// logged and answers false.
inline bool FinishMoveNext(Coroutine& coroutine, ScriptingException** exception, ScriptingObject** current)
{
    bool moved;
    if (coroutine.m_IsIterator)
        moved = oxbind_iterator_finish_move_next(coroutine.m_Enumerator, current, exception);
    else
    {
        ScriptingObject* result = scripting_method_invoke_without_arguments(coroutine.m_MoveNextMethod, coroutine.m_Enumerator, exception);
        // MoveNext answers with a boxed bool, whose first byte is read. No result at all counts as
        // the end.
        moved = result != nullptr && *static_cast<const unsigned char*>(oxbind_object_unbox(result)) != 0;
    }
    // A throw and a normal end both answer false, so the caller looks at `*exception` as well:
    // only a normal end resumes a waiting coroutine.
    if (*exception != nullptr)
    {
        Scripting::LogException(*exception, OwnerInstanceID(coroutine), std::string());
        return false;
    }
    return moved;
}

} // namespace

Coroutine::Coroutine()
    : m_Enumerator(nullptr), m_Owner(nullptr), m_OwnerInstanceID(0), m_RefCount(0),
      m_WrapperHolds(0), m_Done(false), m_IsIterator(false), m_Waiter(nullptr), m_ListNode(this), m_EnumeratorHandle(0),
      m_WaitingFor(nullptr), m_AsyncOperation(nullptr), m_WrapperNode(this)
{
    ++gLiveCoroutines;
}

Coroutine::~Coroutine()
{
    --gLiveCoroutines;
}

int Coroutine::GetLiveCount()
{
    return gLiveCoroutines;
}

void Coroutine::Free(Coroutine* coroutine)
{
    // The label has to match the one CreateCoroutine allocates with.
    QUARN_DELETE(coroutine, kMemMono);
}

// Answers true only when kPassAddsNextFrame is set and the step yielded null: the caller then adds
// the next-frame continuation. In all other cases whatever had to be scheduled has been, and the
// answer is false.
template<bool kPassAddsNextFrame>
bool Coroutine::Step()
{
    // Keeps the record alive while the script runs, since MoveNext may stop this very coroutine.
    ++m_RefCount;
    // An iterator's Current is read along with the step: only MoveNext changes it.
    if (m_IsIterator && oxbind_iterator_move_next_to_null(m_Enumerator))
    {
        // The common step, an iterator yielding null with other references left: the step's own
        // reference passes to the next frame's continuation instead of being dropped and taken again.
        if (m_RefCount > 1 && m_Owner != nullptr)
        {
            // The running continuation holds 1 and the step makes it 2. Here the count drops back
            // to 1, the reference that lives on in the continuation the pass adds.
            if constexpr (kPassAddsNextFrame)
            {
                // The running continuation's reference passes to the one the pass adds instead.
                --m_RefCount;
                return true;
            }
            // The count stays at 2 for now: one for the new continuation, one for the running one,
            // which drops its own when it is cleaned up.
            AddNextFrameContinuation(this);
            return false;
        }
        // The coroutine was stopped during the step or nothing else refers to it, so the step's
        // reference has to be dropped the ordinary way.
        FinishStep(true);
        return false;
    }
    FinishStep(false);
    return false;
}

void Coroutine::FinishStep(bool movedToNull)
{
    bool moved = true;
    ScriptingException* exception = nullptr;
    ScriptingObject* current = nullptr;
    if (!movedToNull)
        moved = FinishMoveNext(*this, &exception, &current);
    // Read before Release, which may free the record. In the first step the count is 2, the
    // creator's and the step's, so the record outlives the release.
    const int count = m_RefCount;
    Release();
    // A count of 1 means the step's own reference was the last: the record is gone.
    if (count == 1 || exception != nullptr)
        return;
    if (moved)
    {
        // The script stopped this coroutine from inside MoveNext: nothing is scheduled, and the
        // record goes with its last reference.
        if (m_Owner == nullptr)
            return;
        // After a step that moved to null, `current` is still null, which means waiting for the
        // next frame.
        if (m_IsIterator)
            ProcessCurrentValue(current);
        else
            ProcessCoroutineCurrent();
        return;
    }
    // The enumerator has finished, so the coroutine waiting for it takes its next step at once,
    // inside this call.
    if (Coroutine* waiter = m_Waiter)
    {
        // Both links are cut before the waiter runs, because its step may start waiting for
        // another coroutine and set m_WaitingFor anew.
        waiter->m_WaitingFor = nullptr;
        m_Waiter = nullptr;
        if (waiter->m_Owner != nullptr)
            waiter->Run();
        // Returns the reference the waiter took when it began to wait. Dropping it before Run
        // could free the record about to be stepped.
        waiter->Release();
    }
}

void Coroutine::Run()
{
    Step<false>();
}

void Coroutine::ProcessCoroutineCurrent()
{
    ScriptingException* exception = nullptr;
    ScriptingObject* value = scripting_method_invoke_without_arguments(m_CurrentMethod, m_Enumerator, &exception);
    if (exception != nullptr)
    {
        // With nothing scheduled after a throw, the coroutine ends once the references still held
        // are dropped.
        Scripting::LogException(exception, OwnerInstanceID(*this), std::string());
        return;
    }
    ProcessCurrentValue(value);
}

void Coroutine::ProcessCurrentValue(ScriptingObject* value)
{
    if (value != nullptr)
        HandleIEnumerableCurrentReturnValue(value);
    else
        ScheduleContinuation(this, 0.0F, kResumeNextFrame);
}

void Coroutine::HandleIEnumerableCurrentReturnValue(ScriptingObject* value)
{
    // The yield classes are tried in turn, and a value of none of them waits one frame, as null
    // does. Each branch that waits takes exactly one reference for whatever will resume the
    // coroutine.
    const CommonScriptingClasses& common = Common();
    ScriptingClass* klass = scripting_object_get_class(value);
    if (IsA(klass, common.waitForSeconds))
    {
        const float* seconds = static_cast<const float*>(FieldAddress(value, "m_Seconds"));
        ScheduleContinuation(this, seconds != nullptr ? *seconds : 0.0F, kResumeNextFrame);
        return;
    }
    if (IsA(klass, common.waitForFixedUpdate))
    {
        ScheduleContinuation(this, 0.0F, kResumeFixedStep);
        return;
    }
    if (IsA(klass, common.waitForEndOfFrame))
    {
        ScheduleContinuation(this, -1.0F, kResumeEndOfFrame);
        return;
    }
    if (IsA(klass, common.coroutine))
    {
        // An ended child can still be yielded, because its wrapper keeps the record and m_Done
        // marks it. There is nothing to wait for then, so the next step follows immediately; it
        // takes its own reference.
        Coroutine* child = CoroutineFromManagedWrapper(value);
        if (child == nullptr || child->m_Done)
        {
            ContinueCoroutine(m_Owner, this);
            return;
        }
        // A record has room for one waiter. The second one gets neither a reference nor a
        // continuation, so it does not go past this yield.
        if (child->m_Waiter != nullptr)
        {
            DebugStringToFile("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait "
                              "for another coroutine!",
                              0, "", __LINE__, kLog, OwnerInstanceID(*this));
            return;
        }
        // Given back when the child finishes or ends, or when this coroutine is stopped while
        // waiting.
        ++m_RefCount;
        child->m_Waiter = this;
        m_WaitingFor = child;
        return;
    }
    if (IsA(klass, common.www))
    {
        if (WWW* download = static_cast<WWW*>(NativePointerOf(value)))
        {
            ++m_RefCount;
            download->CallWhenDone(&ContinueCoroutine, m_Owner, this, &CleanupCoroutine);
            return;
        }
        // A disposed download will never complete: go on next frame rather than never.
        ScheduleContinuation(this, 0.0F, kResumeNextFrame);
        return;
    }
    if (IsA(klass, common.asyncOperation))
    {
        AsyncOperation* operation = static_cast<AsyncOperation*>(NativePointerOf(value));
        if (operation != nullptr)
        {
            // Taken once for all three outcomes below. That is why they use CallDelayed directly:
            // ScheduleContinuation would take a second reference.
            ++m_RefCount;
            if (operation->IsDone())
            {
                CallDelayed(&ContinueCoroutine, PPtr<Object>(m_OwnerInstanceID), 0.0F, this, 0.0F, &CleanupCoroutine, kResumeNextFrame);
            }
            else if (operation->HasCoroutineCallback())
            {
                ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                            "operation can only be yielded once.");
                CallDelayed(&ContinueCoroutine, PPtr<Object>(m_OwnerInstanceID), 0.0F, this, 0.0F, &CleanupCoroutine, kResumeNextFrame);
            }
            else
            {
                operation->SetCoroutineCallback(&ContinueCoroutine, m_Owner, this, &CleanupCoroutine);
                // The operation is retained so that End can still reach it to clear the callback,
                // even if the script has let go of it.
                m_AsyncOperation = operation;
                m_AsyncOperation->Retain();
            }
            return;
        }
    }
    ScheduleContinuation(this, 0.0F, kResumeNextFrame);
}

void Coroutine::ContinueCoroutine(Object* object, void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    // A stopped coroutine has no owner, so a call that still reaches it is turned away here
    // instead of running the script again.
    if (object != nullptr && object == coroutine->m_Owner)
        coroutine->Step<false>();
    else
        ErrorString("Coroutine continue failure");
}

bool Coroutine::StepContinuation(Object* object, void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    // The same test as in ContinueCoroutine, but the answer goes back to the pass, which adds the
    // next continuation when it is true.
    if (object != nullptr && object == coroutine->m_Owner)
        return coroutine->Step<true>();
    ErrorString("Coroutine continue failure");
    return false;
}

void Coroutine::CleanupCoroutine(void* record)
{
    static_cast<Coroutine*>(record)->Release();
}

void Coroutine::End()
{
    // Cuts the record's links to other coroutines, the owner's list, the operation and the
    // enumerator, then frees it, unless a wrapper holds it; in that case CleanupCoroutineGC does
    // so later.
    m_Done = true;
    if (Coroutine* waiter = m_Waiter)
    {
        // The waiter's wait ends with this coroutine: it is dropped, not resumed.
        m_Waiter = nullptr;
        waiter->m_WaitingFor = nullptr;
        // This may end the waiter in turn. Both links are already cut, so that does not lead back
        // to this record.
        waiter->Release();
    }
    if (Coroutine* waitingFor = m_WaitingFor)
    {
        waitingFor->m_Waiter = nullptr;
        m_WaitingFor = nullptr;
    }
    RemoveFromList();
    if (AsyncOperation* operation = m_AsyncOperation)
    {
        m_AsyncOperation = nullptr;
        // The callback carries a bare pointer to this record, so it is cleared before the record
        // can go.
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (m_EnumeratorHandle != 0)
    {
        // The handle is what kept the enumerator from being collected; m_Enumerator is a plain
        // pointer, cleared along with it.
        scripting_gchandle_free(m_EnumeratorHandle);
        m_EnumeratorHandle = 0;
    }
    m_Enumerator = nullptr;
    if (m_WrapperHolds == 0)
        Free(this);
}

void Coroutine::CleanupCoroutineGC(void* record)
{
    // The counts are plain fields of the main thread: the run time runs finalisers only there.
    AssertMsg(CurrentThreadIsMainThread(), "A coroutine's wrapper was finalised off the main thread");
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (coroutine->m_WrapperHolds == 0)
        return;
    // The coroutine is still running and only the wrapper's hold ends. With m_WrapperHolds at 0,
    // End will free the record itself.
    if (coroutine->m_RefCount != 0)
    {
        coroutine->m_WrapperHolds = 0;
        coroutine->m_WrapperNode.RemoveFromList();
        return;
    }
    // With no references left, End should already have taken the record off its owner's list; if
    // not, the node is unlinked before its memory goes.
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->RemoveFromList();
    }
    Free(coroutine);
}

bool Coroutine::CompareCoroutineMethodName(void* record, void* name)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    // A coroutine started from an enumerator has no method, so it cannot be found by name.
    if (coroutine->m_Method.IsNull())
        return false;
    return std::strcmp(scripting_method_get_name(coroutine->m_Method), static_cast<const char*>(name)) == 0;
}

bool Coroutine::CompareCoroutineEnumerator(void* record, void* enumerator)
{
    // `enumerator` is the address of the caller's pointer, not the object. Ended records have a
    // null enumerator and match nothing.
    ScriptingObject* wanted = *static_cast<ScriptingObject**>(enumerator);
    ScriptingObject* own = static_cast<Coroutine*>(record)->m_Enumerator;
    return own != nullptr && wanted != nullptr && own == wanted;
}

bool Coroutine::CompareCoroutineDirect(void* record, void* other)
{
    return record == other;
}

namespace
{
// Records held by script wrappers, until the wrapper is finalised or the record freed. A wrapper's
// m_Ptr lies in the collector's heap, which the leak checker does not scan: without this list a
// record whose wrapper is still alive at exit would be reported as lost. Never destroyed, so the
// links outlive the static destructors.
List<Coroutine>& WrapperHeldRecords()
{
    static List<Coroutine>* const records = new List<Coroutine>();
    return *records;
}
} // namespace

ScriptingObject* CreateManagedWrapperForCoroutine(Coroutine* coroutine)
{
    // A coroutine that was over within its first step arrives as null, so the script gets null
    // instead of a wrapper.
    if (coroutine == nullptr)
        return nullptr;
    // From here on End leaves the record in place for the wrapper's finaliser to free.
    coroutine->m_WrapperHolds = 1;
    WrapperHeldRecords().push_back(coroutine->m_WrapperNode);
    ScriptingObject* wrapper = scripting_object_new(Common().coroutine);
    if (void** slot = static_cast<void**>(FieldAddress(wrapper, "m_Ptr")))
        *slot = coroutine;
    return wrapper;
}

Coroutine* CoroutineFromManagedWrapper(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? static_cast<Coroutine*>(NativePointerOf(wrapper)) : nullptr;
}

void DoStopCoroutine(Coroutine* coroutine)
{
    // Handles waits on another coroutine or on an operation. A pending delayed call holds its own
    // reference, and the Stop methods below cancel it before they come here.
    coroutine->RemoveFromList();
    // A step in progress sees this after MoveNext and schedules nothing more.
    coroutine->m_Owner = nullptr;
    coroutine->m_OwnerInstanceID = 0;
    if (Coroutine* waitingFor = coroutine->m_WaitingFor)
    {
        waitingFor->m_Waiter = nullptr;
        coroutine->m_WaitingFor = nullptr;
        // Drops the reference taken for the wait. It can be the last one, so the record is not
        // touched afterwards.
        Coroutine::CleanupCoroutine(coroutine);
    }
    else if (coroutine->m_AsyncOperation != nullptr)
    {
        Coroutine::CleanupCoroutine(coroutine);
    }
}

// ---- The script component's coroutines ------------------------------------------------------------

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObject* enumerator, ScriptingMethodOxbind method)
{
    const CommonScriptingClasses& common = Common();
    ScriptingMethodOxbind moveNext = scripting_object_get_virtual_method(enumerator, common.system_Collections_IEnumerator_MoveNext);
    ScriptingMethodOxbind current = scripting_object_get_virtual_method(enumerator, common.system_Collections_IEnumerator_get_Current);
    if (moveNext.IsNull() || current.IsNull())
    {
        if (!method.IsNull())
            DebugStringToFile(Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(method)).c_str(), 0, "",
                              __LINE__, kLog, GetInstanceID());
        else
            DebugStringToFile("Coroutine couldn't be started!", 0, "", __LINE__, kLog, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = QUARN_NEW(Coroutine, kMemMono)();
    coroutine->m_Enumerator = enumerator;
    // The native record is not something the collector looks through, so the handle keeps the
    // enumerator alive until End.
    coroutine->m_EnumeratorHandle = scripting_gchandle_new(enumerator);
    coroutine->m_Method = method;
    coroutine->SetMoveNextMethod(moveNext);
    coroutine->SetCurrentMethod(current);
    coroutine->m_IsIterator = oxbind_object_is_iterator(enumerator);
    coroutine->m_Owner = this;
    coroutine->m_OwnerInstanceID = GetInstanceID();
    // The creator's reference holds the record through the first step, so its count can still be
    // read afterwards.
    coroutine->m_RefCount = 1;
    // Linked before the first step, so that a script stopping its coroutines from within that step
    // finds this one too.
    m_RunningCoroutines.push_back(coroutine->m_ListNode);

    // The first step runs inside the starting call, up to the first yield.
    coroutine->Run();
    // Read before the creator's reference is dropped. A count of 2 means something is waiting to
    // resume the coroutine, and the record lives on with 1. A count of 1 means it finished, threw
    // or was stopped at once; the cleanup ends it, and null is returned rather than a dead
    // pointer.
    const int count = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethodOxbind method, ScriptingObject* returned)
{
    ScriptingType* type = scripting_method_get_returntype(method);
    ScriptingClass* returnClass = type != nullptr ? scripting_class_from_type(type) : nullptr;
    // The declared return type must be IEnumerator itself; a method declared to return a class
    // that implements it does not start a coroutine.
    if (returnClass == nullptr || returnClass != Common().system_Collections_IEnumerator)
        return nullptr;
    return CreateCoroutine(returned, method);
}

Coroutine* MonoBehaviour::StartCoroutine(const char* methodName, ScriptingObject* argument)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", methodName,
                                 GetName()),
                          GetInstanceID());
        return nullptr;
    }
    ScriptingMethodOxbind method = FindMethod(methodName);
    if (method.IsNull())
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", methodName), GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, argument);
}

ScriptingObject* MonoBehaviour::StartCoroutineManaged(const char* methodName, ScriptingObject* argument)
{
    return CreateManagedWrapperForCoroutine(StartCoroutine(methodName, argument));
}

ScriptingObject* MonoBehaviour::StartCoroutineManaged2(ScriptingObject* enumerator)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        ErrorStringObject(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
                          GetInstanceID());
        return nullptr;
    }
    // The empty method marks a coroutine without a name, so only the enumerator, the returned
    // wrapper or StopAllCoroutines can stop it.
    return CreateManagedWrapperForCoroutine(CreateCoroutine(enumerator, ScriptingMethodOxbind()));
}

void MonoBehaviour::StopCoroutine(const char* methodName)
{
    // Coroutines waiting for a delayed call are reached through the manager; those waiting for a
    // coroutine or an operation have no such call and are found in the list below.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &Coroutine::CompareCoroutineMethodName,
                                   const_cast<char*>(methodName));
    for (List<Coroutine>::Node* node = m_RunningCoroutines.begin(); node != m_RunningCoroutines.end(); node = node->GetNext())
    {
        Coroutine* coroutine = node->GetData();
        if (Coroutine::CompareCoroutineMethodName(coroutine, const_cast<char*>(methodName)))
        {
            // Unlinks the node and may free the record, so the walk cannot go on from it and ends
            // with the first match.
            DoStopCoroutine(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineFromEnumeratorManaged(ScriptingObject* enumerator)
{
    if (enumerator == nullptr)
        return;
    // The address of the parameter is passed because CompareCoroutineEnumerator reads the wanted
    // object through it.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &Coroutine::CompareCoroutineEnumerator,
                                   &enumerator);
    for (List<Coroutine>::Node* node = m_RunningCoroutines.begin(); node != m_RunningCoroutines.end(); node = node->GetNext())
    {
        Coroutine* coroutine = node->GetData();
        if (Coroutine::CompareCoroutineEnumerator(coroutine, &enumerator))
        {
            DoStopCoroutine(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &Coroutine::CompareCoroutineDirect, coroutine);
    DoStopCoroutine(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_RunningCoroutines.empty())
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed2(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &WWWDelayCallback);
    // Each turn takes at least one record off the list. The front is read afresh every time, as
    // ending one coroutine also ends the one waiting for it, which may be the next in the list.
    while (!m_RunningCoroutines.empty())
        DoStopCoroutine(m_RunningCoroutines.begin()->GetData());
}
