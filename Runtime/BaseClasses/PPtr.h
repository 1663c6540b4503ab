#pragma once

// References between objects, by instance id. Dereferencing finds the object in the instance-id
// table, or loads it through the persistent manager. A typed reference hands out only an object of
// its class (one bit of the derived-from bitmap): ids come from files, and an id of an object of
// another class reads as null.

#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* obj) : m_InstanceID(obj != nullptr ? obj->GetInstanceID() : 0) {}
    template<class U> PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID()) {}

    PPtr& operator=(const T* obj)
    {
        m_InstanceID = obj != nullptr ? obj->GetInstanceID() : 0;
        return *this;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    operator T*() const
    {
        if (m_InstanceID == 0)
            return nullptr;
        return Resolve();
    }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    // The stored form; the serialization module defines it.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    T* Resolve() const
    {
        Object* obj = Object::IDToPointerNoThreadCheck(m_InstanceID);
        if (obj == nullptr)
            obj = ReadObjectFromPersistentManager(m_InstanceID);
        if constexpr (std::is_same_v<T, Object>)
            return obj;
        else
            return dynamic_pptr_cast<T>(obj);
    }

    int m_InstanceID;
};

// A reference that turns into the object's address on first use. Until then the word holds the
// instance id with the low bit set (object addresses are even). The id is kept sign-extended so a
// negative run-time id comes back intact from a 64-bit word.
template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() : m_Target(0) {}
    ImmediatePtr(T* obj) : m_Target(reinterpret_cast<intptr_t>(obj)) {}

    ImmediatePtr& operator=(T* obj)
    {
        m_Target = reinterpret_cast<intptr_t>(obj);
        return *this;
    }

    // The reader stores the id; the object is looked up on first use.
    void AssignInstanceID(int instanceID) { m_Target = intptr_t(instanceID) | 1; }

    bool IsResolved() const { return (m_Target & 1) == 0; }
    intptr_t GetRawWord() const { return m_Target; }

    int GetInstanceID() const
    {
        if (!IsResolved())
            return int(m_Target & ~intptr_t(1));
        T* obj = reinterpret_cast<T*>(m_Target);
        return obj != nullptr ? obj->GetInstanceID() : 0;
    }

    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    // The stored form; the serialization module defines it.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // A missing object turns the field into null for good.
    T* Resolve() const
    {
        if (!IsResolved())
        {
            T* obj = PPtr<T>(int(m_Target & ~intptr_t(1)));
            m_Target = reinterpret_cast<intptr_t>(obj);
        }
        return reinterpret_cast<T*>(m_Target);
    }

    mutable intptr_t m_Target;
};
