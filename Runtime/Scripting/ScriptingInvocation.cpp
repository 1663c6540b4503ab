/*
 * Calls script methods from native code and looks those methods up. Arguments are gathered in
 * parallel lists in which each entry has a pointer and a kind, and plain values also have a slot
 * that their pointer designates. An invocation combines a method, a target and such arguments; its
 * calls end in Finish, which records and optionally logs a raised exception and turns the result
 * into null. The lookup part finds methods by name or lists them, climbing the parent classes
 * under a set of filter bits.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Utilities/LogAssert.h"

// ---- Arguments --------------------------------------------------------------------------------------

ScriptingArguments::ScriptingArguments()
{
    // Entries from m_Count upward are not in use, but copies take the lists whole, so they are
    // given a defined content here.
    std::memset(m_Values, 0, sizeof(m_Values));
    std::memset(m_Pointers, 0, sizeof(m_Pointers));
    std::memset(m_Kinds, 0, sizeof(m_Kinds));
    m_Count = 0;
}

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other)
{
    *this = other;
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    // The lists are copied whole, which for the moment leaves value entries pointing into the
    // other object's slots. Pointers to strings, objects, structs and arrays are meant to stay
    // shared.
    std::memcpy(m_Values, other.m_Values, sizeof(m_Values));
    std::memcpy(m_Pointers, other.m_Pointers, sizeof(m_Pointers));
    std::memcpy(m_Kinds, other.m_Kinds, sizeof(m_Kinds));
    m_Count = other.m_Count;
    // Has to come last, because it reads the kinds and the count just copied.
    RepointValueSlots();
    return *this;
}

// A copy's value arguments must designate its own slots, not the original's.
void ScriptingArguments::RepointValueSlots()
{
    // With an int 7 and an object as arguments, entry 0 is redirected to this object's
    // m_Values[0], while entry 1 keeps its pointer.
    for (int i = 0; i < m_Count; ++i)
        if (m_Kinds[i] == kBoolean || m_Kinds[i] == kInt || m_Kinds[i] == kFloat)
            m_Pointers[i] = &m_Values[i];
}

// An argument beyond the capacity is dropped (after the assertion) instead of written past the lists.
void ScriptingArguments::AddValue(uint32_t bits, int kind)
{
    if (m_Count >= int(kMaxArguments))
    {
        AssertMsg(false, "ScriptingArguments: more than %d arguments", int(kMaxArguments));
        return;
    }
    // The pointer leads into this very object, which is why a bytewise copy would not be enough
    // and assignment has to redirect it.
    m_Values[m_Count] = bits;
    m_Pointers[m_Count] = &m_Values[m_Count];
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

void ScriptingArguments::AddPointer(void* pointer, int kind)
{
    if (m_Count >= int(kMaxArguments))
    {
        AssertMsg(false, "ScriptingArguments: more than %d arguments", int(kMaxArguments));
        return;
    }
    // The value slot at this index stays unused, so that the same index serves all three lists.
    m_Pointers[m_Count] = pointer;
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value) { AddValue(value ? 1u : 0u, kBoolean); }
void ScriptingArguments::AddInt(int value) { AddValue(uint32_t(value), kInt); }

void ScriptingArguments::AddFloat(float value)
{
    // The bits are copied, not converted: 1.0 is stored as 0x3F800000, whereas a cast to uint32_t
    // would store 1.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    AddValue(bits, kFloat);
}

// The script string is made at once, so the characters are not needed after this call as far as
// the argument list goes.
void ScriptingArguments::AddString(const char* utf8) { AddPointer(scripting_string_new(utf8), kString); }
void ScriptingArguments::AddObject(ScriptingObject* object) { AddPointer(object, kObject); }
// Only the address is kept, so the data must stay in place until the invocation has run. This also
// holds for copies of the list.
void ScriptingArguments::AddStruct(void* data) { AddPointer(data, kStruct); }
void ScriptingArguments::AddArray(ScriptingArray* array) { AddPointer(array, kArray); }

// Drops surplus arguments from the end: with three added and a method that takes one, the first
// remains. A method that takes more than were added leaves the count alone, and
// CheckArgumentsAgainstMethod then fails.
void ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodOxbind method)
{
    const int count = scripting_method_get_argument_count(method);
    if (count < m_Count)
        m_Count = count;
}

// Compares the number of arguments only; their kinds are not checked against the parameter types.
bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodOxbind method) const
{
    return scripting_method_get_argument_count(method) == m_Count;
}

// ---- Invocations ------------------------------------------------------------------------------------

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs()
    : method(ScriptingMethodOxbind::Null), target(nullptr), logContextInstanceID(0), logExceptions(true), exception(nullptr)
{
}

// Delegating to the default constructor first gives the other fields their defaults: no target, no
// log context and logging switched on.
ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethodOxbind m) : ScriptingInvocationNoArgs()
{
    method = m;
}

bool ScriptingInvocationNoArgs::Check()
{
    // There are no arguments to compare here, so the answer is a plain yes; ScriptingInvocation
    // adds the comparison.
    return true;
}

// Common end of the calls. An exception is kept in the exception field and logged if wanted, and
// the result is replaced by null, so null alone does not tell a failed call from a method that
// returned null.
ScriptingObject* ScriptingInvocationNoArgs::Finish(ScriptingObject* result, ScriptingException* raised)
{
    if (raised == nullptr)
        return result;
    exception = raised;
    if (logExceptions)
        Scripting::LogException(raised, logContextInstanceID, std::string());
    return nullptr;
}

ScriptingObject* ScriptingInvocationNoArgs::Invoke(ScriptingException** slot)
{
    *slot = nullptr;
    // The slot was cleared beforehand because Finish takes any non-null value in it for a raised
    // exception.
    ScriptingObject* result = scripting_method_invoke_without_arguments(method, target, slot);
    return Finish(result, *slot);
}

ScriptingObject* ScriptingInvocationNoArgs::Invoke()
{
    // The slot lives only for this call; afterwards a caller finds a raised exception in the
    // exception field.
    ScriptingException* slot = nullptr;
    return Invoke(&slot);
}

ScriptingObject* ScriptingInvocationNoArgs::InvokeChecked()
{
    // A failed check returns null without calling the method and without recording an exception.
    if (!Check())
        return nullptr;
    ScriptingException* slot = nullptr;
    return Invoke(&slot);
}

ScriptingInvocation::ScriptingInvocation() {}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodOxbind m) : ScriptingInvocationNoArgs(m) {}

// If the class is not found the method is Null, and nothing is reported here.
ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(assembly, nameSpace, className, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs(scripting_class_get_method_from_name(klass, methodName, -1))
{
}

ScriptingObject* ScriptingInvocation::Invoke(ScriptingException** slot)
{
    // Argument conversion is off unless a caller asks for it through the longer overload.
    return Invoke(slot, false);
}

ScriptingObject* ScriptingInvocation::Invoke(ScriptingException** slot, bool convertArguments)
{
    *slot = nullptr;
    ScriptingObject* result = oxbind_invoke_method(method, target, &arguments, slot, convertArguments);
    return Finish(result, *slot);
}

bool ScriptingInvocation::Check()
{
    // Passes only if the argument count equals the method's exactly; AdjustArgumentsToMatchMethod
    // can trim a surplus beforehand.
    return ScriptingInvocationNoArgs::Check() && arguments.CheckArgumentsAgainstMethod(method);
}

void ScriptingInvocation::AdjustArgumentsToMatchMethod()
{
    arguments.AdjustArgumentsToMatchMethod(method);
}

template<> ScriptingObject* ScriptingInvocation::Invoke<ScriptingObject*>()
{
    return ScriptingInvocationNoArgs::Invoke();
}

namespace
{
// True only for a boxed System.Boolean holding a non-zero byte. Null gives false, and so does a
// boxed value of another type, such as the int 1.
bool IsBoxedTrue(ScriptingObject* result)
{
    if (result == nullptr)
        return false;
    TypeInfo* boolean = oxbind_class_from_name(oxbind_get_corlib(), "System", "Boolean");
    if (oxbind_object_get_class(result) != boolean)
        return false;
    return *static_cast<const unsigned char*>(oxbind_object_unbox(result)) != 0;
}
}

// A raised exception gives false as well, so a caller who must tell it from a returned false has
// to look at the slot.
template<> bool ScriptingInvocation::Invoke<bool>(ScriptingException** slot)
{
    ScriptingObject* result = Invoke(slot);
    return *slot == nullptr && IsBoxedTrue(result);
}

template<> bool ScriptingInvocation::Invoke<bool>()
{
    ScriptingException* slot = nullptr;
    return Invoke<bool>(&slot);
}

// ---- Method lookup ----------------------------------------------------------------------------------

bool ScriptingMethodFiltering::MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int parameterCount)
{
    // Each set bit can only reject, so filter 0 accepts every method. With kFilterNoArguments and
    // kFilterStaticOnly together, a static method with no parameters passes, while one with a
    // single parameter does not.
    if ((filter & kFilterStaticOnly) && isInstance)
        return false;
    if ((filter & kFilterInstanceOnly) && !isInstance)
        return false;
    if ((filter & kFilterNoArguments) && parameterCount > 0)
        return false;
    return true;
}

bool ScriptingMethodFiltering::FilterOnSignature(int filter)
{
    // kFilterDeclaredOnly is left out on purpose of this test: it limits how far the parent
    // classes are searched and says nothing about a method's signature.
    return (filter & (kFilterInstanceOnly | kFilterStaticOnly | kFilterNoArguments)) != 0;
}

ScriptingMethodOxbind ScriptingMethodRegistry::GetMethod(const char* assembly, const char* nameSpace,
                                                         const char* className, const char* methodName, int filter)
{
    return Scripting::GetMethodWithSearchOptions(assembly, nameSpace, className, methodName, filter);
}

// Appends to the result without clearing it, the class's own methods before those of its parents.
// Nothing is merged, so a method name declared at two levels can appear twice.
void ScriptingMethodRegistry::AllMethodsIn(ScriptingClass* klass, std::vector<ScriptingMethodOxbind>& result, int filter)
{
    for (; klass != nullptr; klass = scripting_class_get_parent(klass))
    {
        std::vector<ScriptingMethodOxbind> declared;
        scripting_class_get_methods(klass, declared);
        for (const ScriptingMethodOxbind& method : declared)
            if (ScriptingMethodFiltering::MethodDescriptionMatchesSearchFilter(
                    filter, scripting_method_is_instance(method),
                    scripting_method_get_argument_count(method, GetScriptingTypeRegistry())))
                result.push_back(method);
        // Tested after the first class has been handled, so the class itself is always searched
        // and only its parents are left out.
        if (filter & ScriptingMethodFiltering::kFilterDeclaredOnly)
            break;
    }
}

// An unknown class gives ScriptingMethodOxbind::Null, so callers can test a single value for both
// a missing class and a missing method.
ScriptingMethodOxbind Scripting::GetMethod(const char* assembly, const char* nameSpace, const char* className,
                                           const char* methodName)
{
    ScriptingClass* klass = scripting_class_from_fullname(assembly, nameSpace, className);
    if (klass == nullptr)
        return ScriptingMethodOxbind::Null;
    return scripting_class_get_method_from_name(klass, methodName, -1);
}

ScriptingMethodOxbind Scripting::GetMethodWithSearchOptions(const char* assembly, const char* nameSpace,
                                                            const char* className, const char* methodName, int filter)
{
    ScriptingClass* klass = scripting_class_from_fullname(assembly, nameSpace, className);
    if (klass == nullptr)
        return ScriptingMethodOxbind::Null;
    return GetMethodWithSearchOptions(klass, methodName, filter);
}

// The nearest class with a method that passes the filter wins, so a derived class's method hides
// its parent's. One that the filter rejects does not stop the climb.
ScriptingMethodOxbind Scripting::GetMethodWithSearchOptions(ScriptingClass* klass, const char* methodName, int filter)
{
    for (; klass != nullptr; klass = scripting_class_get_parent(klass))
    {
        ScriptingMethodOxbind found = scripting_class_get_method_from_name_filter(klass, methodName, -1, filter);
        // With kFilterDeclaredOnly the first class's answer is final, even when it is Null.
        if (!found.IsNull() || (filter & ScriptingMethodFiltering::kFilterDeclaredOnly))
            return found;
    }
    return ScriptingMethodOxbind::Null;
}

void Scripting::LogException(ScriptingException* exception, int instanceID, const std::string& context)
{
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    // The context goes directly in front of the message with no separator, so it has to bring its
    // own: "Load: " and "Missing file" give "Load: Missing file".
    std::string condition = context.empty() ? info.condition : context + info.condition;
    // The instance id travels with the log entry to link it to an object; Finish passes the
    // invocation's logContextInstanceID, which is 0 unless set.
    DebugStringToFilePostprocessedStacktrace(condition.c_str(), info.strippedStacktrace.c_str(), info.stacktrace.c_str(),
                                             info.errorNum, info.file.c_str(), info.line, kScriptingException,
                                             instanceID, 0);
}
