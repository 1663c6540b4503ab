#pragma once

// A script-side object known to wrap an engine object of class T.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

template<class T>
class ScriptingObjectOfType
{
public:
    explicit ScriptingObjectOfType(ScriptingObject* object) : m_Object(object) {}

    ScriptingObject* GetScriptingObject() const { return m_Object; }

    // False for a null wrapper or one whose engine object is gone.
    bool IsValidObjectReference() const;

private:
    ScriptingObject* m_Object;
};

class Object;
template<> bool ScriptingObjectOfType<Object>::IsValidObjectReference() const;
