#pragma once

// MonoBehaviour.Invoke and CancelInvoke: a script component's own parameterless method called by
// name after a delay, optionally repeating, as an entry of the delayed-call manager that owns a copy
// of the name.

class MonoBehaviour;
class ICallString;
class Object;

// Raises "Invoke repeat rate has to be larger than 0.00001F)" into the calling script for a repeat
// rate that is neither 0 nor above 0.00001.
void InvokeDelayed(MonoBehaviour& behaviour, ICallString& methodName, float time, float repeatRate);
// The same for a UTF-8 name.
void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float time, float repeatRate);
void CancelInvoke(MonoBehaviour& behaviour, ICallString& methodName);
void CancelInvoke(MonoBehaviour& behaviour, const char* methodName);

void ForwardInvokeDelayed(Object* object, void* name);
void ForwardInvokeDelayedCleanup(void* name);
// Byte-for-byte equality of the whole names.
bool ShouldCancelInvoke(void* entryName, void* requestedName);

// Name copies owned by pending entries (for leak checks).
int GetPendingInvokeNameCount();
