#pragma once

// The script component: a behaviour that runs a script class. Declared here with what the object
// model calls of it; the scripting runtime bridge implements it.

#include <string>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoScript.h"

class MonoBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)

    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Sets the destruction flag first, then runs the script's destruction callbacks.
    void WillDestroyComponent() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // Joins the update, fixed-update and late-update lists whose method the script defines, under
    // the script's execution order.
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The script class, or null.
    ScriptingClass* GetClass() const { return m_Class; }
    MonoScript* GetScript() const { return m_Script; }
    // Bind to a script asset or a class; a failed binding may destroy the component, so callers
    // check that it still exists.
    void SetScript(const PPtr<MonoScript>& script, ScriptingObject* instance = nullptr);
    void SetClass(ScriptingClass* klass, ScriptingObject* instance = nullptr);
    // Binds to the other component's script asset when it has one, else to its class.
    void SetScriptingDataFrom(const MonoBehaviour& other);
    std::string GetScriptClassName() const;
    // Namespace, ".", class; the class alone without a namespace.
    std::string GetScriptFullClassName() const;
    // Called just before the component is destroyed as an unused asset; true when it may go (the
    // caller ignores the answer).
    bool WillUnloadScriptableObject();
    // Set once WillDestroyComponent has begun.
    bool IsDestroying() const { return m_IsDestroying; }

protected:
    ~MonoBehaviour() override;

private:
    PPtr<MonoScript> m_Script;
    ScriptingClass* m_Class;
    bool m_IsDestroying;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

// The classes a script class declares as required: an array of type objects, or null.
ScriptingArray* RequiredComponentsOf(ScriptingClass* klass);

void RegisterClass_MonoBehaviour();
