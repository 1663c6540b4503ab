/*
 * Turns animation bindings, which name a field only by its hash, into BoundCurve records that hold
 * a target and usually the address of the value, then reads and writes values through them. Custom
 * bindings go to a registered interface. Components and scripts look the hash up in a sorted table
 * of field offsets, built from the type tree when a class is first bound and kept in the cache.
 * Bind functions return the kind of value, or the accepted class id for an object reference, and
 * -1 on failure. Script tables are dropped when the scripting domain reloads.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/kinetra/CRC32.h"

namespace
{
RegisterRuntimeInitializeAndCleanup gBindingCacheInitialization(&InitializeGenericAnimationBindingCache,
                                                                &CleanupGenericAnimationBindingCache, 0);

constexpr uint32_t kInitialCRC32State = 0xFFFFFFFFu;
// The type-tree meta flags that make a field animatable or not.
constexpr int kShowAsBoolFlag = 0x100;
constexpr int kNotAnimatableFlag = 0x800000;
// Script field types (their runtime's element type codes): a reference to a class instance.
constexpr int kScriptingTypeClass = 18;
// Tells an object that animation has rewritten its fields.
constexpr AwakeFromLoadMode kAnimationAwakeFromLoad = AwakeFromLoadMode(16);

// Values from -0.001 to 0.001 count as false, so rounding noise around zero does not switch
// anything on. 0.5 and -1 are true; NaN fails both comparisons and is false.
bool IsTrue(float value)
{
    return value > 0.001f || value < -0.001f;
}

// The number of bytes that a write through valuePtr touches: a float, one byte for a bool,
// otherwise a pointer. The walk uses it to check that a field ends inside its instance.
size_t ValueSize(int bindType)
{
    return bindType == kBoundFloatField ? sizeof(float) : bindType == kBoundBoolField ? 1 : sizeof(ScriptingObject*);
}

struct BindingWalk
{
    // Null for engine components. This selects how offsets are found: from the type tree's byte
    // offsets when null, else from real addresses relative to the instance.
    ScriptingObject* instance;
    ScriptingClass* scriptClass;
    size_t instanceSize;
    dynamic_array<CachedBinding>& out;
};

// Hashes the field path with dots between names, so a child "x" of a field "offset" is entered
// under the hash of "offset.x". The tree's own root is not part of the path, because the walk
// starts at its children.
void GenerateBindingRecurse(const TypeTree& node, const kinetra::crc32& parent, bool topLevel, BindingWalk& walk)
{
    kinetra::crc32 state = parent;
    if (state.GetState() != kInitialCRC32State)
        state.Feed(".", 1);
    state.Feed(node.m_Name.c_str());
    const uint32_t hash = state.Checksum();
    const int bindType = GetTypeTreeBindType(node);

    if (walk.instance == nullptr)
    {
        if (node.m_ByteOffset != -1 && bindType != 0)
            walk.out.push_back(CachedBinding{hash, node.m_ByteOffset, bindType, -1});
    }
    else if (bindType != 0)
    {
        // Only storage inside the instance: the whole value must fit.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(node.m_DirectPtr) - reinterpret_cast<uintptr_t>(walk.instance);
        // The subtraction is unsigned, so an address before the instance wraps to a huge offset
        // and fails the first comparison. Subtracting again in the second avoids an overflowing
        // sum. In an instance of 24 bytes, a float at offset 20 fits (4 <= 4), and one at 22 does
        // not (4 <= 2).
        if (node.m_DirectPtr != nullptr && offset < walk.instanceSize && ValueSize(bindType) <= walk.instanceSize - offset)
            walk.out.push_back(CachedBinding{hash, int32_t(offset), bindType, -1});
    }
    else if (topLevel)
    {
        // A reference to an engine object: a field whose type is a class (not an array, not a value).
        ScriptingField* field = scripting_class_get_field_from_name(walk.scriptClass, node.m_Name.c_str());
        ScriptingType* type = field != nullptr ? scripting_field_get_type(field) : nullptr;
        if (type != nullptr && scripting_type_get_type(type) == kScriptingTypeClass)
        {
            const int classID = Scripting::GetClassIDFromScriptingClass(scripting_type_get_class_or_element_class(type));
            const int offset = scripting_field_get_offset(field);
            // The class id stored here later becomes BindCurve's return value, where -1 means
            // failure, so -1 must not get into the table.
            if (classID != -1 && classID != 0 && classID != ClassID_MonoBehaviour && offset >= 0 &&
                size_t(offset) + sizeof(ScriptingObject*) <= walk.instanceSize)
                walk.out.push_back(CachedBinding{hash, offset, kBoundObjectReferenceField, classID});
        }
    }
    for (const TypeTree& child : node.m_Children)
        GenerateBindingRecurse(child, state, false, walk);
}

// The script component on the game object that runs the binding's script; null when the reference
// is not a script or no component runs it.
MonoBehaviour* FindScriptComponent(const GenericBinding& binding, Quarn::GameObject& gameObject)
{
    Object* script = binding.script;
    if (script == nullptr || !script->IsDerivedFrom(ClassID_MonoScript))
        return nullptr;
    return static_cast<MonoBehaviour*>(GetComponentWithScript(gameObject, ClassID_MonoBehaviour, static_cast<MonoScript*>(script)));
}

// The class id a script component's object-reference field accepts (found by the field's offset in
// the component's table); −1 when the cache has no such field.
int ReferenceClassOf(const BoundCurve& bound)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(bound.target);
    ScriptingObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (GenericAnimationBindingCacheInstance() == nullptr || instance == nullptr)
        return -1;
    // BindCurve made valuePtr by adding the field's offset to the instance, and this takes the
    // instance away again. It holds only while the component still has the instance it was bound
    // with.
    const intptr_t offset = static_cast<char*>(bound.valuePtr) - reinterpret_cast<char*>(instance);
    return GenericAnimationBindingCacheInstance()->FindReferenceClass(behaviour->GetClass(), offset);
}
} // namespace

// ---- The cache ------------------------------------------------------------------------------------

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_CustomBindingList(kMemDynamicArray),
      m_CustomInterfaces(kMemDynamicArray),
      m_ClassBindings(kMemDynamicArray),
      m_ScriptBindings(kMemDynamicArray),
      m_ActiveAttributeHash(kinetra::CRC32("m_IsActive"))
{
    // Both arrays are indexed directly, by custom type and by class id, so they need their full
    // size from the start. Null means that there is no interface or no table yet.
    m_CustomInterfaces.resize_initialized(kCustomTypeCount, nullptr);
    m_ClassBindings.resize_initialized(kClassIDCount, nullptr);
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    Clear(m_ClassBindings);
    Clear(m_ScriptBindings);
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int customType) const
{
    return customType >= 0 && customType < kCustomTypeCount ? m_CustomInterfaces[size_t(customType)] : nullptr;
}

// The custom type is tested before the class, so a custom binding on a script component goes to
// BindCustom. For ClassID_Animator bound is left as it was; a result other than -1 does not by
// itself mean that bound was filled.
int GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ClassID_MonoBehaviour)
        return BindScript(binding, transform, bound);
    // Controller parameters are driven through the animation set, not through a bound curve.
    if (binding.classID == ClassID_Animator)
        return kBoundValueFloat;
    if (binding.classID != ClassID_GameObject)
        return BindGenericComponent(binding, transform, bound);
    // An animator never switches its own game object off.
    if (binding.attribute != m_ActiveAttributeHash || binding.path == 0)
        return -1;
    // Starting from a fresh record clears what an earlier binding left. No value address is
    // needed, since the active state is read and set through the target.
    bound = BoundCurve();
    bound.bindType = kBoundGameObjectActive;
    bound.target = &transform.GetGameObject();
    return kBoundValueBool;
}

int GenericAnimationBindingCache::BindPPtrGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ClassID_MonoBehaviour)
        return BindScript(binding, transform, bound);
    // Tables of engine components hold only float and bool fields, so an object-reference curve
    // has nothing to bind to there.
    return -1;
}

int GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (custom == nullptr || binding.classID >= kClassIDCount)
        return -1;
    Quarn::GameObject& gameObject = transform.GetGameObject();
    Object* component = binding.classID == ClassID_MonoBehaviour ? static_cast<Object*>(FindScriptComponent(binding, gameObject))
                                                                   : gameObject.QueryComponentImplementation(binding.classID);
    if (component == nullptr)
        return -1;
    // The interface works on a local record, so a refused binding leaves the caller's bound
    // untouched.
    BoundCurve prepared;
    prepared.bindType = binding.customType;
    prepared.customInterface = custom;
    prepared.target = component;
    const int type = custom->BindValue(*component, binding, prepared);
    if (type == -1)
        return -1;
    bound = prepared;
    return type;
}

int GenericAnimationBindingCache::BindScript(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    MonoBehaviour* behaviour = FindScriptComponent(binding, transform.GetGameObject());
    ScriptingObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        bound.bindType = kBoundNone;
        return -1;
    }
    ScriptingClass* scriptClass = behaviour->GetClass();
    CachedComponentBindings* table = nullptr;
    for (CachedComponentBindings* candidate : m_ScriptBindings)
        if (candidate->scriptClass == scriptClass)
        {
            table = candidate;
            break;
        }
    if (table == nullptr)
    {
        // The first instance seen of a script class supplies the offsets for all later ones. They
        // can be shared because they are relative to the instance, which BindCurve adds back as
        // its base.
        table = GenerateComponentBinding(binding.classID, instance, scriptClass, *behaviour);
        m_ScriptBindings.push_back(table);
    }
    return BindCurve(*table, binding, *behaviour, instance, bound);
}

int GenericAnimationBindingCache::BindGenericComponent(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.classID >= kClassIDCount)
        return -1;
    Quarn::Component* component = transform.GetGameObject().QueryComponentImplementation(binding.classID);
    if (component == nullptr)
        return -1;
    // Keyed by the component's own class: a table made from one subclass would give the offsets of
    // its own fields to a sibling subclass.
    const int classID = component->GetClassID();
    if (classID < 0 || classID >= kClassIDCount)
        return -1;
    // A reference to the slot, so the assignment below stores the new table in the cache. Later
    // components of the same class then skip the type tree walk.
    CachedComponentBindings*& table = m_ClassBindings[size_t(classID)];
    if (table == nullptr)
        table = GenerateComponentBinding(classID, nullptr, nullptr, *component);
    return BindCurve(*table, binding, *component, component, bound);
}

int GenericAnimationBindingCache::FindReferenceClass(ScriptingClass* scriptClass, intptr_t offset) const
{
    for (const CachedComponentBindings* table : m_ScriptBindings)
    {
        if (table->scriptClass != scriptClass)
            continue;
        for (uint32_t i = 0; i < table->bindingCount; ++i)
            if (table->bindings[i].bindType == kBoundObjectReferenceField && table->bindings[i].offset == offset)
                return table->bindings[i].referenceClassID;
        // BindScript keeps one table per script class, so no later table can match.
        return -1;
    }
    return -1;
}

void GenericAnimationBindingCache::Clear(dynamic_array<CachedComponentBindings*>& tables)
{
    for (CachedComponentBindings*& table : tables)
    {
        // One free is enough, because GenerateComponentBinding places a table and its entries in a
        // single block.
        if (table != nullptr)
            QUARN_FREE(kMemAnimation, table);
        table = nullptr;
    }
    // This also removes the slots. That suits m_ScriptBindings, which grows by push_back;
    // m_ClassBindings is indexed by class id and is cleared only in the destructor.
    tables.clear();
}

// Script tables are found by ScriptingClass pointer, and a reload replaces those classes. Engine
// component tables do not depend on the scripting domain and are kept.
void GenericAnimationBindingCache::DidReloadDomain()
{
    if (GenericAnimationBindingCacheInstance() != nullptr)
        Clear(GenericAnimationBindingCacheInstance()->m_ScriptBindings);
}

void InitializeGenericAnimationBindingCache()
{
    GenericAnimationBindingCacheInstance() = QUARN_NEW(GenericAnimationBindingCache, kMemAnimation)();
    GlobalCallbacks::Get().didReloadDomain.Register(&GenericAnimationBindingCache::DidReloadDomain);
}

void CleanupGenericAnimationBindingCache()
{
    // Unregistering comes first, so that a domain reload can no longer reach the cache while it is
    // being deleted.
    GlobalCallbacks::Get().didReloadDomain.Unregister(&GenericAnimationBindingCache::DidReloadDomain);
    GenericAnimationBindingCache*& cache = GenericAnimationBindingCacheInstance();
    QUARN_DELETE(cache, kMemAnimation);
}

// ---- Tables ---------------------------------------------------------------------------------------

int GetTypeTreeBindType(const TypeTree& node)
{
    // This flag overrides the type: even a float carrying it is not bound.
    if ((node.m_MetaFlag & kNotAnimatableFlag) != 0)
        return kBoundNone;
    if (node.m_Type == "float")
        return kBoundFloatField;
    // A UInt8 counts as a bool only with the flag, since the same type also stores plain small
    // numbers. Other integer types get kBoundNone, whose value 0 is what GenerateBindingRecurse
    // tests for.
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kShowAsBoolFlag) != 0))
        return kBoundBoolField;
    return kBoundNone;
}

CachedComponentBindings* GenerateComponentBinding(int classID, ScriptingObject* instance, ScriptingClass* scriptClass, Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, &tree);
    dynamic_array<CachedBinding> entries(kMemTempAlloc);
    const int32_t instanceSize = instance != nullptr ? scripting_class_instance_size(scripting_object_get_class(instance)) : 0;
    // A negative size cast to size_t would become huge and let every offset pass the range check.
    // As 0 it lets none pass.
    BindingWalk walk{instance, scriptClass, size_t(std::max(instanceSize, 0)), entries};
    const kinetra::crc32 initial;
    for (const TypeTree& child : tree.m_Children)
        GenerateBindingRecurse(child, initial, true, walk);
    // BindCurve finds entries by binary search on the hash and depends on this order.
    std::sort(entries.begin(), entries.end(), [](const CachedBinding& a, const CachedBinding& b) { return a.attributeHash < b.attributeHash; });

    // Rounds the header up so that the entries behind it are aligned. A header of 30 bytes with an
    // alignment of 4 would give (30 + 3) / 4 * 4 = 32.
    const size_t header = (sizeof(CachedComponentBindings) + alignof(CachedBinding) - 1) / alignof(CachedBinding) * alignof(CachedBinding);
    void* memory = QUARN_MALLOC_ALIGNED(kMemAnimation, header + entries.size() * sizeof(CachedBinding), alignof(CachedComponentBindings));
    CachedComponentBindings* table = new (memory) CachedComponentBindings();
    table->scriptClass = scriptClass;
    table->classID = classID;
    table->bindingCount = uint32_t(entries.size());
    table->bindings = nullptr;
    if (!entries.empty())
    {
        table->bindings = reinterpret_cast<CachedBinding*>(static_cast<char*>(memory) + header);
        std::memcpy(table->bindings, entries.data(), entries.size() * sizeof(CachedBinding));
    }
    return table;
}

// base is the address from which the table's offsets count: the script instance for scripts, the
// component itself for engine classes. target is the object that owns the field in both cases.
int BindCurve(const CachedComponentBindings& table, const GenericBinding& binding, Object& target, void* base, BoundCurve& bound)
{
    const CachedBinding* begin = table.bindings;
    const CachedBinding* end = begin != nullptr ? begin + table.bindingCount : begin;
    const CachedBinding* found = std::lower_bound(begin, end, binding.attribute,
                                                  [](const CachedBinding& entry, uint32_t hash) { return entry.attributeHash < hash; });
    // lower_bound returns the first entry not less than the hash, which may belong to another
    // field, so equality has to be tested as well.
    if (found == end || found->attributeHash != binding.attribute)
    {
        bound.bindType = kBoundNone;
        return -1;
    }
    bound.target = &target;
    bound.valuePtr = static_cast<char*>(base) + found->offset;
    bound.bindType = found->bindType;
    if (binding.isPPtrCurve == 0 && found->bindType == kBoundBoolField)
        return kBoundValueBool;
    if (binding.isPPtrCurve == 0 && found->bindType == kBoundFloatField)
        return kBoundValueFloat;
    if (binding.isPPtrCurve != 0 && found->bindType == kBoundObjectReferenceField)
        return found->referenceClassID;
    // The field exists but does not fit the kind of curve, such as a float field under an
    // object-reference curve. The record was already filled above and is emptied again, so that no
    // value address is left in it.
    bound = BoundCurve();
    return -1;
}

// ---- Values ---------------------------------------------------------------------------------------

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
    case kBoundGameObjectActive:
        return static_cast<Quarn::GameObject*>(bound.target)->IsSelfActive() ? 1.0f : 0.0f;
    case kBoundBoolField:
        return *static_cast<const uint8_t*>(bound.valuePtr) != 0 ? 1.0f : 0.0f;
    case kBoundFloatField:
        return *static_cast<const float*>(bound.valuePtr);
    default:
        // Other bind types are custom ones, whose interface BindCustom has set. A record that
        // failed to bind has none and must not be passed in.
        return bound.customInterface->GetFloatValue(bound);
    }
}

// Returns true only when a direct write changed a field's stored value. The game object and custom
// routes go through setters and return false.
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    switch (bound.bindType)
    {
    case kBoundGameObjectActive:
        static_cast<Quarn::GameObject*>(bound.target)->SetSelfActive(IsTrue(value));
        return false;
    case kBoundBoolField:
    {
        uint8_t& stored = *static_cast<uint8_t*>(bound.valuePtr);
        const uint8_t truth = IsTrue(value) ? 1 : 0;
        // Compares the stored byte with exactly 0 or 1: a stored 2 with a true value becomes 1 and
        // counts as a change.
        const bool changed = stored != truth;
        stored = truth;
        return changed;
    }
    case kBoundFloatField:
    {
        float& stored = *static_cast<float*>(bound.valuePtr);
        // A NaN differs from everything, itself included: it counts as a change.
        const bool changed = !(stored == value);
        stored = value;
        return changed;
    }
    default:
        bound.customInterface->SetFloatValue(bound, value);
        return false;
    }
}

int GetBoundCurveIntValue(const BoundCurve& bound)
{
    if (bound.bindType == kBoundObjectReferenceField)
        return Scripting::GetInstanceIDFromScriptingWrapper(*static_cast<ScriptingObject**>(bound.valuePtr));
    return bound.customInterface->GetPPtrValue(bound);
}

bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID)
{
    if (bound.bindType != kBoundObjectReferenceField)
    {
        bound.customInterface->SetPPtrValue(bound, instanceID);
        return false;
    }
    // Only an object of the class the field accepts (or a subclass) goes into the field.
    Object* object = PPtr<Object>(instanceID);
    const int accepted = ReferenceClassOf(bound);
    // An object of the wrong class is replaced by null, so the field is cleared instead of keeping
    // its old reference. The same happens when ReferenceClassOf finds no entry for the field.
    if (object != nullptr && (accepted == -1 || !object->IsDerivedFrom(accepted)))
        object = nullptr;
    ScriptingObject* wrapper = object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
    ScriptingObject*& stored = *static_cast<ScriptingObject**>(bound.valuePtr);
    // Compares wrapper addresses, so writing the reference that is already there reports no
    // change.
    const bool changed = stored != wrapper;
    stored = wrapper;
    return changed;
}

// Direct field writes give the target no notice, so a caller uses this once they are done.
void BoundCurveValueAwakeGeneric(Object& target)
{
    target.AwakeFromLoad(kAnimationAwakeFromLoad);
}
