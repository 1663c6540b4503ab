#pragma once

// Animation bindings: animation curves address object properties by path; a binding turns a path
// into a generic binding, binds it to a concrete object (a bound curve) and reads and writes values
// through it every frame. Classes with properties the generic machinery cannot reach register their
// own bindings with the process-wide cache under a custom binding type. Part of the animation core;
// declared here with the operations the object model uses. Programs that use the cache link its
// implementation.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"

// What one curve of a clip animates, all in numbers: the path hash of the transform, the property,
// the script class of a script field, the class of the component, a custom binding kind and whether
// the curve switches object references. Stored in 20 bytes, with no padding of its own. It stays in the
// global namespace: a namespace QuarnEngine::Animation would clash with the script class of that name.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

// A muscle binding feeds the humanoid's muscle values through the clip's muscle slots and never
// reaches a scene object: the animator's class with this custom type, under which nothing registers.
constexpr uint16_t kMuscleBindingClassID = 95;
constexpr uint8_t kMuscleBindingCustomType = 8;
inline bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == kMuscleBindingClassID && binding.customType == kMuscleBindingCustomType;
}

class IAnimationBinding;

struct BoundCurve
{
    void* targetPtr = nullptr;
    uint32_t targetType = 0;
    IAnimationBinding* customBinding = nullptr;
    uint32_t attribute = 0;
    Object* targetObject = nullptr;
};

class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bind, int instanceID) const = 0;
    virtual int GetPPtrValue(const BoundCurve& bind) const = 0;
    virtual bool GenerateBinding(const QuarnStr& attribute, bool pptrCurve, GenericBinding& outputBinding) const = 0;
    // The bound value type (a class id, or 100002 for float).
    virtual int BindValue(Object& target, const GenericBinding& inputBinding, BoundCurve& bound) const = 0;
    virtual std::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const { return std::string(); }
    virtual std::string CurveAttributeToSerializedPath(const GenericBinding&) const { return std::string(); }
    virtual ~IAnimationBinding() {}
};

class GenericAnimationBindingCache
{
public:
    // Curves of the custom type on objects of the class are handled by the binding.
    void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding);
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();
