/*
 * Runs a script's own method by name after a delay, through the delayed-call manager. Each queued
 * entry carries a heap copy of the name, which ForwardInvokeDelayed reads when the call is due and
 * ForwardInvokeDelayedCleanup frees. Cancelling matches entries by object, by callback and then by
 * comparing names.
 */
#include "Runtime/Mono/DelayedInvoke.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Both delayed-call passes: after each fixed step and after the updates.
const int kInvokeMode = kDelayedCallFixedStep | kDelayedCallAfterUpdate;

// Raised by CopyName and lowered by FreeName, so a name freed in another way would leave the count
// too high.
int gNameCopies = 0;

char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemMono, length + 1));
    // The extra byte is the terminator: "Fire" takes 5 bytes.
    std::memcpy(copy, name, length + 1);
    ++gNameCopies;
    return copy;
}

void FreeName(char* name)
{
    --gNameCopies;
    QUARN_FREE(kMemMono, name);
}
} // namespace

void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float time, float repeatRate)
{
    // Also refuses NaN and negative rates.
    if (!(repeatRate > 0.00001F || repeatRate == 0.0F))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    CallDelayed(&ForwardInvokeDelayed, PPtr<Object>(&behaviour), time, CopyName(methodName), repeatRate,
                &ForwardInvokeDelayedCleanup, kInvokeMode);
}

void InvokeDelayed(MonoBehaviour& behaviour, ICallString& methodName, float time, float repeatRate)
{
    // The temporary UTF-8 string lives until the call returns, which is enough because the entry
    // gets its own copy.
    InvokeDelayed(behaviour, methodName.AsUTF8().c_str(), time, repeatRate);
}

void CancelInvoke(MonoBehaviour& behaviour, const char* methodName)
{
    char* name = CopyName(methodName);
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke, name);
    // The request's copy serves only the comparison and is freed here even when there is no
    // manager.
    FreeName(name);
}

void CancelInvoke(MonoBehaviour& behaviour, ICallString& methodName)
{
    CancelInvoke(behaviour, methodName.AsUTF8().c_str());
}

void ForwardInvokeDelayed(Object* object, void* name)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    if (behaviour.GetInstance() != nullptr)
        behaviour.CallMethodInactive(static_cast<const char*>(name));
}

void ForwardInvokeDelayedCleanup(void* name)
{
    FreeName(static_cast<char*>(name));
}

bool ShouldCancelInvoke(void* entryName, void* requestedName)
{
    return std::strcmp(static_cast<const char*>(entryName), static_cast<const char*>(requestedName)) == 0;
}

int GetPendingInvokeNameCount()
{
    return gNameCopies;
}
