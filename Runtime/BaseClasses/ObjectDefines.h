#pragma once

// Boilerplate of every engine class: its class id, its registration with the class registry and
// its factory.
//
// In the class body:    REGISTER_DERIVED_CLASS(Transform, Component)
//                       (or REGISTER_DERIVED_ABSTRACT_CLASS for classes that are never instantiated)
// In the source file:   IMPLEMENT_CLASS(Transform), or IMPLEMENT_CLASS_HAS_INIT (InitializeClass and
//                       CleanupClass) or IMPLEMENT_CLASS_HAS_POSTINIT (also PostInitializeClass).
// Each IMPLEMENT_ form defines the entry RegisterClass_<Name>(), which leaves the class's callbacks
// with the registry; nothing registers itself from a static constructor.

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"

#define QUARN_DECLARE_CLASS_COMMON(NAME, PARENT, ABSTRACT)                                 \
public:                                                                                    \
    typedef PARENT Super;                                                                  \
    static int GetClassIDStatic() { return ClassID_##NAME; }                               \
    static const char* GetClassStringStatic() { return #NAME; }                            \
    static constexpr bool IsAbstract() { return ABSTRACT; }                                \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);                     \
    static void RegisterClass();                                                           \
    virtual int GetClassIDVirtualInternal() const override { return ClassID_##NAME; }     \
                                                                                           \
public:

#define REGISTER_DERIVED_CLASS(NAME, PARENT) QUARN_DECLARE_CLASS_COMMON(NAME, PARENT, false)
#define REGISTER_DERIVED_ABSTRACT_CLASS(NAME, PARENT) QUARN_DECLARE_CLASS_COMMON(NAME, PARENT, true)

// Allocates the instance under the label (alignment 16) and constructs it; abstract classes
// produce nothing.
template<class T, bool kAbstract = T::IsAbstract()>
struct ObjectProducer
{
    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = QUARN_MALLOC_ALIGNED(label, sizeof(T), 16);
        return new (memory) T(label, mode);
    }
};

template<class T>
struct ObjectProducer<T, true>
{
    static Object* Produce(MemLabelId, ObjectCreationMode) { return nullptr; }
};

#define IMPLEMENT_CLASS_FULL(NAME, INIT, POSTINIT, CLEANUP)                                              \
    void RegisterClass_##NAME();                                                                      \
    void RegisterClass_##NAME()                                                                       \
    {                                                                                                 \
        RegisterInitializeClassCallback(ClassID_##NAME, &NAME::RegisterClass, INIT, POSTINIT, CLEANUP); \
    }                                                                                                 \
    void NAME::RegisterClass()                                                                        \
    {                                                                                                 \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)                              \
            Super::RegisterClass();                                                                   \
        Object::RegisterClass(ClassID_##NAME, Super::GetClassIDStatic(), #NAME, int(sizeof(NAME)),   \
                              &NAME::PRODUCE, NAME::IsAbstract());                                   \
    }                                                                                                 \
    Object* NAME::PRODUCE(MemLabelId label, ObjectCreationMode mode)                                  \
    {                                                                                                 \
        return ObjectProducer<NAME>::Produce(label, mode);                                            \
    }

#define IMPLEMENT_CLASS(NAME) IMPLEMENT_CLASS_FULL(NAME, nullptr, nullptr, nullptr)
#define IMPLEMENT_CLASS_HAS_INIT(NAME) IMPLEMENT_CLASS_FULL(NAME, &NAME::InitializeClass, nullptr, &NAME::CleanupClass)
#define IMPLEMENT_CLASS_HAS_POSTINIT(NAME) \
    IMPLEMENT_CLASS_FULL(NAME, &NAME::InitializeClass, &NAME::PostInitializeClass, &NAME::CleanupClass)
