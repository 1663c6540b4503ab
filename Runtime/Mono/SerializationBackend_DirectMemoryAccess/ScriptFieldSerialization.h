// Entry of the script-field passes: the serialized fields of a script object through a transfer.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class MonoScriptCache;
struct DataToCreateNullWrapper;

// `cache` may be null: the queue is then built for this call and released after it.
void TransferScriptingObject(StreamedBinaryWrite<false>& transfer, ScriptingObject* instance, ScriptingClass* klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(StreamedBinaryRead<false>& transfer, ScriptingObject* instance, ScriptingClass* klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(RemapPPtrTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass,
                             const MonoScriptCache* cache);
void TransferScriptingObject(ProxyTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass,
                             const MonoScriptCache* cache);

// The script object of the engine object a stored reference denotes (null for 0 or an object that
// cannot be found). With kThreadedSerialization the object is looked up under the object-creation
// lock and, when missing, read on this thread. The class and null-wrapper data do not change it.
ScriptingObject* TransferPPtrToMonoObject(int instanceID, ScriptingClass* klass, DataToCreateNullWrapper* nullWrapperData,
                                          int transferInstructionFlags);
ScriptingObject* TransferPPtrToMonoObjectUnChecked(int instanceID, int transferInstructionFlags);
