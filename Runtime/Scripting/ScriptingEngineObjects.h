#pragma once

// Engine objects as scripts see them: wrapper connection, the native class id of a script class,
// messages by name to a game object's script components, destruction on a script's request,
// scriptable objects made by name, by type or by a script's own constructor, and the search for
// loaded objects of a script type. The native side of the scripting interface's object calls.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
namespace Quarn
{
class GameObject;
class Component;
}

// A native record whose first member is a collector handle of its script object.
struct TrackedReferenceBase
{
    uint32_t m_GCHandle = 0;
};

namespace Scripting
{
enum FindMode
{
    kFindAllButDontSave = 0,
    kFindActiveSceneObjects = 1,
    kFindAll = 2
};

// Connects a fresh wrapper, or answers the wrapper the object already has (the fresh one is dropped).
ScriptingObject* ConnectScriptingWrapperToObject(ScriptingObject* wrapper, Object* object);
ScriptingObject* GetComponentObjectToScriptingObject(Quarn::Component* component, Quarn::GameObject& gameObject, int classID);
ScriptingObject* GetScriptingWrapperForInstanceID(int instanceID);
// -1 for a class that is not an engine object class; script classes give the script component's id.
int GetClassIDFromScriptingClass(ScriptingClass* klass);

// Calls the method on every script component of the game object that has it.
bool SendScriptingMessage(Quarn::GameObject& gameObject, const char* methodName, ScriptingObject* argument);
bool SendScriptingMessage(Quarn::GameObject& gameObject, const std::string& methodName, ScriptingObject* argument, int);

void DestroyObjectFromScripting(PPtr<Object> object, float delay);
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets);
void DisableBehaviours(Quarn::GameObject* gameObject);

ScriptingObject* CreateScriptableObject(const std::string& className);
ScriptingObject* CreateScriptableObjectWithType(ScriptingObject* systemType);
// A script constructed a scriptable object with its own constructor.
void CreateEngineScriptableObject(ScriptingObject* instance);

ScriptingArray* CreateScriptingArrayFromScriptingObjects(ScriptingObject** objects, int count, ScriptingClass* elementClass);
ScriptingArray* FindObjectsOfType(ScriptingObject* systemType, FindMode mode);
ScriptingObject* TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* record, ScriptingClass* klass);
// The record is going away: its script object, when still alive, loses the address (its calls then
// raise instead of reading freed memory), and the handle is freed.
void ReleaseTrackedReference(TrackedReferenceBase& record);
} // namespace Scripting
