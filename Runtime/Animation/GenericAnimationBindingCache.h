#pragma once

// Animation bindings: animation curves address object properties by path; a binding turns a path
// into a generic binding, binds it to a concrete object (a bound curve) and reads and writes values
// through it every frame. Classes with properties the generic machinery cannot reach register their
// own bindings with the process-wide cache under a custom binding type.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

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
class Transform;
class TypeTree;
// The scripting back end's class and object records (ScriptingClass, ScriptingObject).
struct TypeInfo;
struct OxbindObject;

// What a bound curve writes to. A custom binding's kind is its registered custom type number.
enum BoundCurveType : int32_t
{
    kBoundNone = 0,
    kBoundLocalPosition = 1,
    kBoundLocalRotation = 2,
    kBoundLocalScale = 3,
    kBoundFloatField = 5,
    kBoundBoolField = 6,
    kBoundGameObjectActive = 7,
    kBoundObjectReferenceField = 9,
};

// The value types bind operations return (as message arguments number booleans and floats); an
// object-reference binding returns the class id its field accepts; −1 when nothing was bound.
constexpr int kBoundValueBool = 100001;
constexpr int kBoundValueFloat = 100002;

// One curve resolved to its target. valuePtr is the field's storage (a float, a byte or a script
// object reference); custom bindings keep a word of their own there (IAnimationBinding's choice).
struct BoundCurve
{
    void* valuePtr = nullptr;
    int32_t bindType = kBoundNone;
    IAnimationBinding* customInterface = nullptr;
    Object* target = nullptr;
};

// A custom binding's own word in valuePtr.
inline void SetBoundCurveWord(BoundCurve& bound, uint32_t word) { bound.valuePtr = reinterpret_cast<void*>(uintptr_t(word)); }
inline uint32_t GetBoundCurveWord(const BoundCurve& bound) { return uint32_t(reinterpret_cast<uintptr_t>(bound.valuePtr)); }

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

// One bindable field of a class: the CRC-32 of its path, its byte offset in the native object or
// the script instance, its kind (5, 6 or 9) and, for object references, the class id it accepts.
struct CachedBinding
{
    uint32_t attributeHash;
    int32_t offset;
    int32_t bindType;
    int32_t referenceClassID;
};

// The fields of one class sorted by hash; one allocation with its entries.
struct CachedComponentBindings
{
    TypeInfo* scriptClass; // null for native classes
    int32_t classID;
    uint32_t bindingCount;
    CachedBinding* bindings; // null when there are none
};

// Turns generic bindings into bound curves: fields found through the type tree of the class (one
// table per native class and per script class, kept until shutdown or a script-domain reload), the
// game object's active flag, and properties other subsystems register under a custom type.
// Main thread only.
class GenericAnimationBindingCache
{
public:
    struct CustomBinding
    {
        int32_t classID;
        int32_t customType;
    };
    static constexpr int kCustomTypeCount = 25;
    static constexpr int kClassIDCount = 236;

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // Curves of the custom type (0 to 24; others are refused) on objects of the class are handled by
    // the binding; a later registration of the type replaces the interface. Inline, like the cache's
    // getter: the renderer and scripting modules below this one register with the header alone.
    void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding)
    {
        if (customBindingType < 0 || customBindingType >= kCustomTypeCount)
            return;
        m_CustomBindingList.push_back(CustomBinding{classID, customBindingType});
        m_CustomInterfaces[size_t(customBindingType)] = binding;
    }
    // Null when nothing is registered under the type.
    IAnimationBinding* GetCustomBinding(int customType) const;

    // The bound value type, or −1 (bound left at type 0 or untouched).
    int BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindPPtrGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindScript(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int BindGenericComponent(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // Frees every table of the array and empties it.
    static void Clear(dynamic_array<CachedComponentBindings*>& tables);
    // Script classes may have changed: their tables go.
    static void DidReloadDomain();

    size_t GetScriptBindingCount() const { return m_ScriptBindings.size(); }
    // The class id the script class's object-reference field at the instance offset accepts; −1 when
    // no table of the class has one there.
    int FindReferenceClass(TypeInfo* scriptClass, intptr_t offset) const;

private:
    dynamic_array<CustomBinding> m_CustomBindingList;
    dynamic_array<IAnimationBinding*> m_CustomInterfaces;
    dynamic_array<CachedComponentBindings*> m_ClassBindings;
    dynamic_array<CachedComponentBindings*> m_ScriptBindings;
    uint32_t m_ActiveAttributeHash;
};

// Made by the engine's run-time initialisation, gone after its clean-up (null outside). The pointer
// lives in an inline function so that registering needs no link to this module.
void InitializeGenericAnimationBindingCache();
void CleanupGenericAnimationBindingCache();
inline GenericAnimationBindingCache*& GenericAnimationBindingCacheInstance()
{
    static GenericAnimationBindingCache* cache = nullptr;
    return cache;
}
inline GenericAnimationBindingCache* GetGenericAnimationBindingCache()
{
    return GenericAnimationBindingCacheInstance();
}

// Reading and writing through bound curves; the set functions say whether the stored value changed
// (the caller then wakes the target). Floats beyond ±0.001 are true for booleans.
float GetBoundCurveFloatValue(const BoundCurve& bound);
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value);
int GetBoundCurveIntValue(const BoundCurve& bound);
bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID);
// AwakeFromLoad with the mode that says animation rewrote the object's fields.
void BoundCurveValueAwakeGeneric(Object& target);

// The table of the object's class (instance and script class null for native classes).
CachedComponentBindings* GenerateComponentBinding(int classID, OxbindObject* instance, TypeInfo* scriptClass, Object& object);
int BindCurve(const CachedComponentBindings& table, const GenericBinding& binding, Object& target, void* base, BoundCurve& bound);
// 0, 5 or 6.
int GetTypeTreeBindType(const TypeTree& node);
