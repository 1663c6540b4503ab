#pragma once

// High-level operations on game objects and components: creating a game object with components,
// adding a component together with the components it requires (with every test that may refuse it
// and the text that explains the refusal), finding game objects and components, sending one message
// to every active game object, and the text forms of objects for logs and scripts.
//
// Operations that may refuse take an optional error text: on refusal it is filled (or appended to)
// and the result is null or false; a null pointer never changes the outcome. Main thread only.

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Behaviour;
class MonoScript;
class Transform;

// One entry of a list of components to add: an engine class, or the script component class with
// its script class.
struct AddComponentData
{
    int classID;
    ScriptingClass* scriptClass;
};
typedef dynamic_array<AddComponentData> AddComponentDataList;

// ---- Creation --------------------------------------------------------------------------------------

// The component names follow the first one and end with a null pointer; the first may itself be
// null. Names that cannot be added are logged as errors and the rest are still added.
Quarn::GameObject* CreateGameObject(const std::string& name, const char* componentName, ...);
Quarn::GameObject* CreateGameObjectWithHideFlags(const std::string& name, bool active, int hideFlags,
                                                 const char* componentName, ...);
// The game object constructor of scripts: "New Game Object" for a null name, with a Transform.
Quarn::GameObject* MonoCreateGameObject(const char* name);
void AddComponentsFromVAList(Quarn::GameObject& gameObject, const char* componentName, va_list components);

// ---- Adding components --------------------------------------------------------------------------

// Adds the class (and, before it, every class it needs); returns the component of the requested
// class, or null.
Quarn::Component* AddComponent(Quarn::GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                               std::string* error = nullptr);
// By engine class name (an optional "QuarnEngine." prefix is dropped) or script class name.
Quarn::Component* AddComponent(Quarn::GameObject& gameObject, const char* name, std::string* error = nullptr);
// No requirement tests: produce, attach, bind the script, awaken.
Quarn::Component* AddComponentUnchecked(Quarn::GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                                        MonoScript* script, std::string* error);
Quarn::Component* AddComponentUnchecked(Quarn::GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                                        std::string* error);
// Decides whether the class and everything it needs can be added; on success the add list ends with
// the class, preceded by the classes it requires that the game object lacks.
bool CollectComponentsWithoutAdding(Quarn::GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                                    AddComponentDataList& addList, AddComponentDataList& collected, std::string* error);
bool CanAddComponent(Quarn::GameObject& gameObject, int classID);
// Fails when the script class forbids a second instance (`disallowingParent`) and the game object
// already has a script component of that kind (`existing`).
bool CanAddScript(Quarn::GameObject& gameObject, ScriptingClass* scriptClass, ScriptingClass*& disallowingParent,
                  ScriptingClass*& existing);
// An abstract class cannot be added; the error names the concrete classes that would satisfy it.
bool CheckForAbstractClass(Quarn::GameObject& gameObject, int classID, std::string* error);
bool IsComponentSubclassOfMonoClass(Quarn::Component& component, ScriptingClass* klass);
ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* scriptClass);
// The scripting interface's AddComponent(Type): the new component's script-side object, or null
// (the refusal is logged).
ScriptingObject* MonoAddComponentWithType(Quarn::GameObject& gameObject, ScriptingObject* systemType);

// ---- Queries and messages -------------------------------------------------------------------------

void FindGameObjectsWithTag(unsigned tag, std::vector<Quarn::GameObject*>& out);
// The first enabled camera component of a game object tagged "MainCamera"; null when none.
Behaviour* FindMainCamera();
Quarn::Component* GetComponentWithScript(Quarn::GameObject& gameObject, int classID, MonoScript* script);
void GetComponentsInChildren(const Quarn::GameObject& gameObject, bool includeInactive, int classID,
                             dynamic_array<Quarn::Component*>& out);
// Exact class ids and no activity test.
template<bool kExactType>
void GetComponentsInChildrenImpl(Quarn::GameObject& gameObject, int classID, dynamic_array<Quarn::Component*>& out);
// The first component of exactly the class on the game object or one of its ancestors.
Quarn::Component* FindAncestorComponentExactTypeImpl(Quarn::GameObject& gameObject, int classID);
// Sends to every game object active when the call starts that is still alive and active at its turn,
// in ascending instance-id order.
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);

// "Name (QuarnEngine.Class)", "Name (ScriptClass)" or "null".
std::string QuarnObjectToString(Object* object);
// The script class name with " (Script)" for a script component, else the class name.
std::string GetComponentOrScriptName(Quarn::Component& component);

// Makes every child of the transform a root that keeps its world pose, in sibling order. A child
// whose re-parenting is refused stays where it is.
void DetachChildren(Transform& transform);
