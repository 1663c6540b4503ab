#pragma once

// Calls from engine code into script methods: a typed argument list, an invocation that binds
// method, target and arguments, catches a script exception, keeps it and (unless told not to)
// logs it against a context object; method lookup by names with search filters.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

class ScriptingArguments
{
public:
    enum { kMaxArguments = 10 };
    enum ArgumentKind
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6
    };

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    // Makes a script string from the UTF-8 text now.
    void AddString(const char* utf8);
    void AddObject(ScriptingObject* object);
    void AddStruct(void* data);
    void AddArray(ScriptingArray* array);

    int GetCount() const { return m_Count; }
    int GetKindAt(int index) const { return m_Kinds[index]; }
    // What the run time receives for each argument.
    void** GetArgumentPointers() { return m_Pointers; }

    // Drops trailing arguments the method does not take; adds none.
    void AdjustArgumentsToMatchMethod(ScriptingMethodOxbind method);
    bool CheckArgumentsAgainstMethod(ScriptingMethodOxbind method) const;

private:
    void AddValue(uint32_t bits, int kind);
    void AddPointer(void* pointer, int kind);
    void RepointValueSlots();

    uint32_t m_Values[kMaxArguments];
    void* m_Pointers[kMaxArguments];
    int m_Kinds[kMaxArguments];
    int m_Count;
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethodOxbind method);
    virtual ~ScriptingInvocationNoArgs() {}

    // The result object, or null when the method raised (or returns nothing).
    virtual ScriptingObject* Invoke(ScriptingException** exception);
    virtual bool Check();
    ScriptingObject* Invoke();
    // Null without calling when Check() fails.
    ScriptingObject* InvokeChecked();

    ScriptingMethodOxbind method;
    ScriptingObject* target;
    int logContextInstanceID;
    bool logExceptions;
    // The exception of the last call that raised one; a later successful call leaves it.
    ScriptingException* exception;

protected:
    ScriptingObject* Finish(ScriptingObject* result, ScriptingException* raised);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(ScriptingMethodOxbind method);
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClass* klass, const char* methodName);

    using ScriptingInvocationNoArgs::Invoke;
    ScriptingObject* Invoke(ScriptingException** exception) override;
    ScriptingObject* Invoke(ScriptingException** exception, bool convertArguments);
    bool Check() override;
    void AdjustArgumentsToMatchMethod();

    // True exactly when no exception was raised and the result is a boxed true.
    template<class T> T Invoke();
    template<class T> T Invoke(ScriptingException** exception);

    void AddBoolean(bool value) { arguments.AddBoolean(value); }
    void AddInt(int value) { arguments.AddInt(value); }
    void AddFloat(float value) { arguments.AddFloat(value); }
    void AddString(const char* utf8) { arguments.AddString(utf8); }
    void AddObject(ScriptingObject* object) { arguments.AddObject(object); }
    void AddStruct(void* data) { arguments.AddStruct(data); }
    void AddArray(ScriptingArray* array) { arguments.AddArray(array); }

    ScriptingArguments arguments;
};

template<> ScriptingObject* ScriptingInvocation::Invoke<ScriptingObject*>();
template<> bool ScriptingInvocation::Invoke<bool>();
template<> bool ScriptingInvocation::Invoke<bool>(ScriptingException** exception);

namespace ScriptingMethodFiltering
{
bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int parameterCount);
// True when any of the instance, static and no-arguments bits is set.
bool FilterOnSignature(int filter);
}

class ScriptingMethodRegistry
{
public:
    ScriptingMethodOxbind GetMethod(const char* assembly, const char* nameSpace, const char* className,
                                    const char* methodName, int filter);
    // The matching methods of the class, then of its bases unless kFilterDeclaredOnly.
    void AllMethodsIn(ScriptingClass* klass, std::vector<ScriptingMethodOxbind>& result, int filter);
};

class ScriptingTypeRegistry
{
};

namespace Scripting
{
ScriptingMethodOxbind GetMethod(const char* assembly, const char* nameSpace, const char* className,
                                const char* methodName);
ScriptingMethodOxbind GetMethodWithSearchOptions(const char* assembly, const char* nameSpace, const char* className,
                                                 const char* methodName, int filter);
ScriptingMethodOxbind GetMethodWithSearchOptions(ScriptingClass* klass, const char* methodName, int filter);
// One Exception entry (mode 0x20104) for the instance id; a non-empty context text is put
// directly in front of the condition.
void LogException(ScriptingException* exception, int instanceID, const std::string& context);
}
