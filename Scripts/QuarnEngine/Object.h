// QuarnEngine.Object: the script-side proxy of one engine object, and the record of the two words
// the engine keeps in it. Equality, the alive test and everything but identity cross to the engine.
//
// C# operators on engine objects are written as calls: `a == b` is `Object::op_Equality(a, b)`,
// `if (obj)` is `Object::op_Implicit(obj)`; Ref's own `==` compares references only.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Object.h"
#include "Platform/Oxbind/String.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/HideFlags.h"

namespace QuarnEngine
{
using Oxbind::Ref;
struct Vector3;
struct Quaternion;

// The first field of every proxy, right after the object header: the engine reads and writes it
// in place. No initialisers: constructors leave it as the engine connected it (zero until then).
struct ReferenceData
{
    int32_t instanceID;
    void* cachedPtr;
    OXBIND_STRUCT(ReferenceData)
};

class Object : public System::Object
{
    OXBIND_CLASS(Object, System::Object)
public:
    ReferenceData m_QuarnRuntimeReferenceData;

    int32_t GetInstanceID() { return m_QuarnRuntimeReferenceData.instanceID; }
    int32_t GetHashCode() override;
    bool Equals(Ref<System::Object> o) override;
    Ref<System::String> ToString() override;

    static bool op_Equality(Ref<Object> x, Ref<Object> y);
    static bool op_Inequality(Ref<Object> x, Ref<Object> y);
    // True exactly for a live object.
    static bool op_Implicit(Ref<Object> exists);

    static Ref<Object> Instantiate(Ref<Object> original, Vector3 position, Quaternion rotation);
    static Ref<Object> Instantiate(Ref<Object> original);
    static void Destroy(Ref<Object> obj, float t);
    static void Destroy(Ref<Object> obj);
    static void DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets);
    static void DestroyImmediate(Ref<Object> obj);
    static Ref<Oxbind::Array<Object>> FindObjectsOfType(Ref<System::Type> type);
    static Ref<Object> FindObjectOfType(Ref<System::Type> type);
    static Ref<Oxbind::Array<Object>> FindSceneObjectsOfType(Ref<System::Type> type);
    static void DontDestroyOnLoad(Ref<Object> target);

    Ref<System::String> get_name();
    void set_name(Ref<System::String> value);
    void set_hideFlags(HideFlags value);

    // The engine object (null while unconnected or once destroyed); for native code in tests.
    void* GetCachedPtr() const { return m_QuarnRuntimeReferenceData.cachedPtr; }

private:
    static bool CompareBaseObjects(Ref<Object> lhs, Ref<Object> rhs);
    static bool CompareBaseObjectsInternal(Ref<Object> lhs, Ref<Object> rhs);
    static void CheckNullArgument(Ref<System::Object> arg, Ref<System::String> message);
    static Ref<Object> Internal_CloneSingle(Ref<Object> data);
    static Ref<Object> Internal_InstantiateSingle(Ref<Object> data, Vector3 pos, Quaternion rot);
    static Ref<Object> INTERNAL_CALL_Internal_InstantiateSingle(Ref<Object> data, Vector3& pos, Quaternion& rot);
};
} // namespace QuarnEngine
