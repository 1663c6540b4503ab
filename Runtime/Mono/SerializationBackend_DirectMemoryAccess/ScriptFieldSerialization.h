// Entry of the script-field passes: the serialized fields of a script object through a transfer.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class MonoScriptCache;

// `cache` may be null: the queue is then built for this call and released after it.
void TransferScriptingObject(StreamedBinaryWrite<false>& transfer, ScriptingObject* instance, ScriptingClass* klass,
                             const MonoScriptCache* cache);
