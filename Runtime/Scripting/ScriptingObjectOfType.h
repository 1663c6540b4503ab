#pragma once

// How an internal call receives a script object: an engine object's proxy (ReadOnlyScriptingObjectOfType,
// ScriptingObjectOfType) or a script object that stands for a native record in its first field
// (ScriptingObjectWithIntPtrField). Each is one pointer passed by value, in the register the script
// passes its object in.
//
// GetPtr() gives the engine object: null for a null proxy or an id of 0 (the read-only form), the
// cached pointer when the proxy has one, else the object its instance id resolves to (loaded from
// its file when needed) when that object derives from T. GetReference() raises the empty
// NullReferenceException where GetPtr() gives null.

#include <type_traits>

#include "Platform/Oxbind/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;

namespace Scripting
{
// The proxy's id resolved and tested against the class (the slow path of GetPtr).
Object* ResolveScriptingWrapperInstanceID(int instanceID, int classID);
[[noreturn]] void RaiseNullExceptionObject(ScriptingObject* object);
// The slow path of GetReference: the object the proxy's id resolves to, else the exception.
Object& ResolveScriptingWrapperReference(ScriptingObject* proxy, int classID);

// The two words the engine keeps in a proxy, right after the object header.
struct ProxyWords
{
    int instanceID;
    void* cachedPtr;
};
inline const ProxyWords& ProxyWordsOf(const ScriptingObject* proxy)
{
    return *reinterpret_cast<const ProxyWords*>(reinterpret_cast<const char*>(proxy) + Oxbind::kObjectHeaderSize);
}
} // namespace Scripting

template<class T>
class ScriptingObjectOfType
{
public:
    explicit ScriptingObjectOfType(ScriptingObject* object) : m_Object(object) {}

    ScriptingObject* GetScriptingObject() const { return m_Object; }

    // False for a null wrapper or one whose engine object is gone.
    bool IsValidObjectReference() const;

    T* GetPtr() const
    {
        if (m_Object == nullptr)
            return nullptr;
        const Scripting::ProxyWords& words = Scripting::ProxyWordsOf(m_Object);
        if (words.cachedPtr != nullptr) [[likely]]
            return static_cast<T*>(words.cachedPtr);
        return static_cast<T*>(Scripting::ResolveScriptingWrapperInstanceID(words.instanceID, T::GetClassIDStatic()));
    }
    // The slow path is one call out of line, so that a binding's common path saves no register.
    T& GetReference() const
    {
        if (m_Object != nullptr) [[likely]]
            if (void* cached = Scripting::ProxyWordsOf(m_Object).cachedPtr; cached != nullptr) [[likely]]
                return *static_cast<T*>(cached);
        return static_cast<T&>(Scripting::ResolveScriptingWrapperReference(m_Object, T::GetClassIDStatic()));
    }
    // The id without resolving it (0 for a null proxy).
    operator PPtr<T>() const { return PPtr<T>(m_Object != nullptr ? Scripting::ProxyWordsOf(m_Object).instanceID : 0); }
    bool IsNull() const { return m_Object == nullptr; }

private:
    ScriptingObject* m_Object;
};

class Object;
template<> bool ScriptingObjectOfType<Object>::IsValidObjectReference() const;

template<class T>
class ReadOnlyScriptingObjectOfType
{
public:
    explicit ReadOnlyScriptingObjectOfType(ScriptingObject* object) : m_Object(object) {}

    ScriptingObject* GetScriptingObject() const { return m_Object; }

    T* GetPtr() const
    {
        if (m_Object == nullptr)
            return nullptr;
        const Scripting::ProxyWords& words = Scripting::ProxyWordsOf(m_Object);
        if (words.instanceID == 0)
            return nullptr;
        if (words.cachedPtr != nullptr) [[likely]]
            return static_cast<T*>(words.cachedPtr);
        return static_cast<T*>(Scripting::ResolveScriptingWrapperInstanceID(words.instanceID, T::GetClassIDStatic()));
    }
    T& GetReference() const
    {
        if (m_Object != nullptr) [[likely]]
        {
            const Scripting::ProxyWords& words = Scripting::ProxyWordsOf(m_Object);
            if (words.instanceID != 0 && words.cachedPtr != nullptr) [[likely]]
                return *static_cast<T*>(words.cachedPtr);
        }
        return static_cast<T&>(Scripting::ResolveScriptingWrapperReference(m_Object, T::GetClassIDStatic()));
    }
    operator PPtr<T>() const { return PPtr<T>(m_Object != nullptr ? Scripting::ProxyWordsOf(m_Object).instanceID : 0); }
    bool IsNull() const { return m_Object == nullptr; }

private:
    ScriptingObject* m_Object;
};

// A script object whose first field `m_Ptr` holds the native T it stands for.
template<class T>
class ScriptingObjectWithIntPtrField
{
public:
    explicit ScriptingObjectWithIntPtrField(ScriptingObject* object) : m_Object(object) {}

    ScriptingObject* GetScriptingObject() const { return m_Object; }
    // Null for a null object or field.
    T* GetPtr() const { return m_Object != nullptr ? static_cast<T*>(FieldSlot()) : nullptr; }
    void SetPtr(T* pointer) const { FieldSlot() = pointer; }
    bool IsNull() const { return m_Object == nullptr; }

private:
    void*& FieldSlot() const
    {
        return *reinterpret_cast<void**>(reinterpret_cast<char*>(m_Object) + Oxbind::kObjectHeaderSize);
    }
    ScriptingObject* m_Object;
};

// The forms pass as the pointer they hold.
static_assert(std::is_trivially_copyable_v<ScriptingObjectOfType<Object>> && sizeof(ScriptingObjectOfType<Object>) == sizeof(void*));
static_assert(std::is_trivially_copyable_v<ReadOnlyScriptingObjectOfType<Object>> &&
              sizeof(ReadOnlyScriptingObjectOfType<Object>) == sizeof(void*));
static_assert(std::is_trivially_copyable_v<ScriptingObjectWithIntPtrField<void>> &&
              sizeof(ScriptingObjectWithIntPtrField<void>) == sizeof(void*));
