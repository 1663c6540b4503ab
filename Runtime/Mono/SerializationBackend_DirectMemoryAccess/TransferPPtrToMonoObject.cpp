/*
 * Turns an instance ID into the script wrapper of its object, with one path for ordinary transfers
 * and another for threaded ones, which may have to read the object first.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"

ScriptingObject* TransferPPtrToMonoObjectUnChecked(int instanceID, int transferInstructionFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferInstructionFlags & kThreadedSerialization) == 0)
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    // The lock covers the lookup alone and is released before the object is read. An ID that still
    // yields no object gives null.
    LockObjectCreation();
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    UnlockObjectCreation();
    if (object == nullptr)
        object = GetPersistentManager().ReadObjectThreaded(instanceID);
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

// The class and the null-wrapper data are ignored, so nothing here checks the wrapper's type.
ScriptingObject* TransferPPtrToMonoObject(int instanceID, ScriptingClass*, DataToCreateNullWrapper*, int transferInstructionFlags)
{
    return TransferPPtrToMonoObjectUnChecked(instanceID, transferInstructionFlags);
}
