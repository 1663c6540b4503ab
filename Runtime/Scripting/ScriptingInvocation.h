#pragma once

// A call of a script method with object arguments (the call itself is made by the scripting back end).

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingArguments
{
public:
    enum { kMaxArguments = 8 };

    void AddObject(ScriptingObject* object)
    {
        if (m_Count < int(kMaxArguments))
            m_Objects[m_Count++] = object;
    }
    int GetCount() const { return m_Count; }
    ScriptingObject* GetObjectAt(int index) const { return m_Objects[index]; }

private:
    ScriptingObject* m_Objects[kMaxArguments] = {};
    int m_Count = 0;
};

class ScriptingInvocation : public ScriptingArguments
{
public:
    explicit ScriptingInvocation(ScriptingMethod* method) : m_Method(method) {}

    ScriptingMethod* GetMethod() const { return m_Method; }
    // Runs the method with the added arguments; its result object (null for none).
    ScriptingObject* Invoke();

private:
    ScriptingMethod* m_Method;
};
