/*
 * Turns curve identities into direct write targets below a root transform and writes float values
 * into targets that are not transform fields. A caller makes a lookup, hashes its CurveIDs and
 * inserts them, and each distinct identity gets an index that is also its slot in the bound array.
 * BindCurves resolves each identity to an object, and CalculateTargetPtr turns object and
 * attribute into an address plus a packed kind. SetFloatValue later unpacks that kind without
 * searching by name again. The one shared binder keeps a type tree per engine class, so binding
 * must run on one thread.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include <cstring>

#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Bytes are taken as signed, so the result is the same where plain char is unsigned. Example: "ab"
// gives 0x61, then 0x610 + 0x62 = 0x672. A byte of 0xC3 adds -61, modulo 2^32.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(*c));
        // The top four bits are folded into bits 4 to 7 and then cleared, so the result stays
        // below 2^28 and the next shift by four loses nothing.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

// Returns the stored hash without computing it, so CalculateHash must have run on an identity
// before it is inserted or searched.
struct HashCurve
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};

struct EqualCurve
{
    bool operator()(const CurveID& lhs, const CurveID& rhs) const { return lhs == rhs; }
};

AnimationBinder* gBinder = nullptr;

void InitializeBinder()
{
    AnimationBinder::StaticInitialize();
}

void DestroyBinder()
{
    AnimationBinder::StaticDestroy();
}

// Ties the binder's lifetime to runtime start and cleanup. GetAnimationBinder creates it as well,
// so a caller does not depend on this having run first.
RegisterRuntimeInitializeAndCleanup s_BinderLifetime(&InitializeBinder, &DestroyBinder, 0);

// A curve value is rarely an exact zero between keys, so anything from -0.001 to 0.001 counts as
// off: 0.0005 is false, -0.5 is true. NaN is false too, as both comparisons fail.
bool NonZero(float value)
{
    return value > 0.001f || value < -0.001f;
}

// Bits 4..27 of the target type hold the property's name index.
const uint32_t kPayloadLimit = 1u << 24;
} // namespace

// Defined here and merely declared in the header, which keeps the hash map's header out of the
// files that include the binder. The keys hold raw path and attribute pointers, so those strings
// must outlive the lookup.
class CurveIDLookup
{
public:
    google::dense_hash_map<CurveID, unsigned, HashCurve, EqualCurve> table;
};

void CurveID::CalculateHash()
{
    // Values 0 and 1 belong to the table's two marker keys, so they are raised to 2. Example: path
    // "a" and attribute "b" give 0x61 ^ 4 ^ 0x62 = 7, while "a" and "e" give 0, which becomes 2.
    uint32_t h = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    hash = h < 2 ? 2 : h;
}

bool operator==(const CurveID& lhs, const CurveID& rhs)
{
    // The integer tests come first and spare most string compares. Strings are compared by
    // content, so two clips with their own copies of a path share one entry; scripts are compared
    // by pointer.
    return lhs.hash == rhs.hash && lhs.classID == rhs.classID && std::strcmp(lhs.path, rhs.path) == 0 &&
           std::strcmp(lhs.attribute, rhs.attribute) == 0 && lhs.script == rhs.script;
}

void AnimationBinder::StaticInitialize()
{
    if (gBinder == nullptr)
        gBinder = new AnimationBinder();
}

void AnimationBinder::StaticDestroy()
{
    delete gBinder;
    gBinder = nullptr;
}

// Creates the binder on demand, so the reference is valid even before StaticInitialize was called.
// A reference kept across StaticDestroy dangles.
AnimationBinder& GetAnimationBinder()
{
    AnimationBinder::StaticInitialize();
    return *gBinder;
}

AnimationBinder::~AnimationBinder()
{
    // The cache owns its trees through raw pointers.
    for (auto& entry : m_TypeTreeCache)
        delete entry.second;
}

// The deletion has to be compiled here, where CurveIDLookup is a complete type; the header's users
// see just its declaration.
void CurveIDLookupDeleter::operator()(CurveIDLookup* lookup) const
{
    delete lookup;
}

CurveIDLookupPtr AnimationBinder::InitCurveIDLookup()
{
    CurveIDLookupPtr lookup(new CurveIDLookup());
    // dense_hash_map needs its empty key before the first insert, and neither marker may ever be
    // inserted as a real key. The markers differ from each other by hash alone, and hashed
    // identities start at 2.
    lookup->table.set_empty_key(CurveID("", -1, "", nullptr, 0));
    lookup->table.set_deleted_key(CurveID("", -1, "", nullptr, 1));
    lookup->table.resize(1024);
    return lookup;
}

unsigned AnimationBinder::InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& curveID)
{
    // Indices run without gaps from 0, which lets BindCurves use them as array slots. Example: two
    // new identities get 0 and 1; inserting the first again returns 0 and the size stays 2,
    // because insert leaves an existing entry as it is.
    const unsigned next = unsigned(lookup.table.size());
    return lookup.table.insert(std::make_pair(curveID, next)).first->second;
}

int AnimationBinder::FindCurveIDInLookup(const CurveIDLookup& lookup, const CurveID& curveID)
{
    auto found = lookup.table.find(curveID);
    return found == lookup.table.end() ? -1 : int(found->second);
}

size_t AnimationBinder::LookupSize(const CurveIDLookup& lookup)
{
    return lookup.table.size();
}

// Walks the whole hierarchy, since flags set by an earlier binding stay set after it and would
// otherwise add false roots.
void ClearTransformTemporaryFlag(Transform& transform)
{
    transform.SetTemporaryFlag(false);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        ClearTransformTemporaryFlag(transform.GetChild(i));
}

void CalculateTransformRoots(Transform& root, std::vector<Transform*>& roots)
{
    // The walk stops at a flagged transform, so its descendants are not listed separately. If both
    // A and its child A/B are animated, only A becomes a root.
    if (root.GetTemporaryFlag())
    {
        roots.push_back(&root);
        return;
    }
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        CalculateTransformRoots(root.GetChild(i), roots);
}

void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& bound,
                                 std::vector<Transform*>& roots, int& transformChangeMask)
{
    // Every index in the lookup is below its size, so this makes room for all slots before any is
    // written.
    bound.resize_initialized(lookup.table.size());
    roots.clear();
    transformChangeMask = 0;
    ClearTransformTemporaryFlag(root);

    for (const auto& entry : lookup.table)
    {
        const CurveID& id = entry.first;
        BoundCurveDeprecated& curve = bound[entry.second];
        // The slot is emptied before resolving, so each early continue below leaves it with kind
        // 0, which SetFloatValue refuses. One curve that fails does not stop the others.
        curve.targetInstanceID = 0;
        curve.targetPtr = nullptr;
        curve.targetType = 0;
        curve.targetObject = nullptr;

        Transform* transform = &root;
        if (id.path[0] != 0)
        {
            transform = FindRelativeTransformWithPath(root, id.path);
            if (transform == nullptr)
                continue;
        }
        Quarn::GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        Object* target = nullptr;
        // A material curve is aimed at the object's renderer, because materials are reached
        // through the renderer's material slots when the value is written.
        if (id.classID == ClassID_GameObject)
            target = gameObject;
        else if (id.classID == ClassID_Material)
            target = gameObject->QueryComponentImplementation(ClassID_Renderer);
        else
            target = GetComponentWithScript(*gameObject, id.classID, id.script);
        if (target == nullptr)
            continue;

        void* targetPtr = nullptr;
        int targetType = 0;
        if (!CalculateTargetPtr(id.classID, target, id.attribute, &targetPtr, &targetType))
            continue;

        // Only curves that resolved get here, so a failed one adds neither a root nor a change
        // bit. The names are compared as prefixes, so a longer name that begins with one of them
        // counts as well.
        if (id.classID == ClassID_Transform)
        {
            transform->SetTemporaryFlag(true);
            if (std::strncmp(id.attribute, "m_LocalRotation", 15) == 0)
                transformChangeMask |= kTransformChangeRotation;
            else if (std::strncmp(id.attribute, "m_LocalPosition", 15) == 0)
                transformChangeMask |= kTransformChangePosition;
            else if (std::strncmp(id.attribute, "m_LocalScale", 12) == 0)
                transformChangeMask |= kTransformChangeScale;
        }
        curve.targetPtr = targetPtr;
        curve.targetType = uint32_t(targetType);
        curve.targetObject = target;
        curve.targetInstanceID = target->GetInstanceID();
    }
    CalculateTransformRoots(root, roots);
}

void AnimationBinder::RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& bound)
{
    // Right after a binding both hold one entry per identity; unbound entries keep kind 0.
    if (lookup.table.size() == bound.size())
        return;
    bound.resize_initialized(lookup.table.size());
}

namespace
{
// Splits an attribute of the form [index].name.selector, where index and selector are optional and
// the index defaults to 0. Example: "[2]._Tint.g" means slot 2, property _Tint, component 1. The
// slot travels in targetPtr as a plain number, not as an address, and is checked against the
// renderer at write time.
bool MaterialTarget(const char* attribute, void** targetPtr, int* targetType)
{
    long materialIndex = 0;
    const char* rest = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        materialIndex = StringToInt(std::string(attribute + 1, dot));
        rest = dot + 1;
    }
    const char* dot = std::strchr(rest, '.');
    const std::string propertyName = dot == nullptr ? std::string(rest) : std::string(rest, dot);
    Lumaform::FastPropertyName name;
    name.Init(propertyName.c_str());
    // Only names whose whole number fits the payload can be written back.
    if (!name.IsValid() || uint32_t(name.index) >= kPayloadLimit)
        return false;
    // Without a selector the whole property is a single float.
    int kind = kBindMaterialFloat;
    int component = 0;
    if (dot != nullptr)
    {
        const char selector = dot[1];
        const char last = attribute[std::strlen(attribute) - 1];
        switch (selector)
        {
        case 'r':
            if (dot[2] != 0)
                return false;
            kind = kBindMaterialVectorComponent;
            component = 0;
            break;
        case 'g': kind = kBindMaterialVectorComponent; component = 1; break;
        case 'b': kind = kBindMaterialVectorComponent; component = 2; break;
        case 'a': kind = kBindMaterialVectorComponent; component = 3; break;
        case 'x': kind = kBindMaterialVectorComponent; component = 0; break;
        case 'y': kind = kBindMaterialVectorComponent; component = 1; break;
        case 'z': kind = kBindMaterialVectorComponent; component = 2; break;
        case 'w': kind = kBindMaterialVectorComponent; component = 3; break;
        // Texture components are ordered scale x, scale y, offset x, offset y, as 0 to 3. The
        // first letter after the dot picks offset or scale and the attribute's last character
        // picks the axis.
        case 'o': kind = kBindMaterialTextureST; component = last == 'x' ? 2 : 3; break;
        case 's': kind = kBindMaterialTextureST; component = last == 'x' ? 0 : 1; break;
        default:
            *targetPtr = nullptr;
            *targetType = 0;
            return false;
        }
    }
    *targetPtr = reinterpret_cast<void*>(intptr_t(materialIndex));
    *targetType = int(uint32_t(kind) | (uint32_t(name.index) << 4) | (uint32_t(component) << 28));
    // The packed value holds kind in bits 0 to 3, name index in 4 to 27 and component from 28 up.
    // Kind 12, name 5 and component 1 give 0x1000005C.
    return true;
}
} // namespace

// Tries the special targets first and then a field of the class's type tree. Both outputs are
// cleared at the start, so a false result leaves a null pointer and kind 0. The address returned
// is raw and holds only while the target object lives.
bool AnimationBinder::CalculateTargetPtr(int classID, Object* targetObject, const char* attribute, void** targetPtr, int* targetType)
{
    *targetPtr = nullptr;
    *targetType = 0;
    if (classID == ClassID_GameObject && std::strcmp(attribute, "m_IsActive") == 0)
    {
        *targetPtr = targetObject;
        *targetType = kBindGameObjectActive;
        return true;
    }
    if (classID == ClassID_Transform)
    {
        Transform& transform = static_cast<Transform&>(*targetObject);
        // The blends write these fields directly and notify the roots once per sample.
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalPosition());
            *targetType = kBindLocalPosition;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalScale());
            *targetType = kBindLocalScale;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            *targetPtr = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            *targetType = kBindLocalRotation;
            return true;
        }
    }
    if (classID == ClassID_Material)
        return MaterialTarget(attribute, targetPtr, targetType);
    // A missing mesh or unknown channel falls through to the type tree search. The channel sits
    // above the kind bits: channel 3 gives 7 | 3 << 4 = 0x37.
    if (classID == ClassID_SkinnedMeshRenderer && std::strncmp(attribute, "blendShape.", 11) == 0)
    {
        SkinnedMeshRenderer& renderer = static_cast<SkinnedMeshRenderer&>(*targetObject);
        if (Mesh* mesh = renderer.GetMesh())
        {
            const int channel = GetChannelIndex(mesh->GetBlendShapeData(), attribute + 11);
            if (channel >= 0)
            {
                *targetPtr = &renderer;
                *targetType = int(kBindBlendShape | (uint32_t(channel) << 4));
                return true;
            }
        }
    }

    // Generic path: a field found in the class's type tree.
    TypeTree* tree = nullptr;
    std::unique_ptr<TypeTree> scriptTree;
    // All script components share one class ID though their fields differ by script, so a tree
    // cached by class ID would be wrong for them. Theirs is built per call and freed on return.
    const bool isScript = classID == ClassID_MonoBehaviour;
    if (isScript)
    {
        scriptTree.reset(new TypeTree());
        GenerateTypeTree(*targetObject, scriptTree.get());
        tree = scriptTree.get();
    }
    else
    {
        // The first object seen of an engine class supplies the tree for later ones, so just its
        // offsets may be used, never its direct addresses.
        auto cached = m_TypeTreeCache.find(classID);
        if (cached == m_TypeTreeCache.end())
        {
            tree = new TypeTree();
            GenerateTypeTree(*targetObject, tree);
            m_TypeTreeCache[classID] = tree;
        }
        else
        {
            tree = cached->second;
        }
    }
    const TypeTree* node = FindAttributeInTypeTreeNoArrays(*tree, attribute);
    if (node == nullptr)
        return false;

    int kind = kBindNone;
    size_t valueSize = 0;
    // The value size is needed for the bounds checks below, so it is set together with the kind. A
    // field of another type, such as int, keeps kBindNone and is refused.
    if (node->m_Type == "float")
        kind = kBindFloat, valueSize = sizeof(float);
    else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & 0x100) != 0))
        kind = kBindBool, valueSize = 1;
    else if (node->m_Type == "PPtr<Material>")
        kind = kBindMaterialReference, valueSize = 2 * sizeof(int32_t);
    else if (node->m_Type == "PPtr<Sprite>")
        kind = kBindSpriteReference, valueSize = 2 * sizeof(int32_t);
    if (kind == kBindNone)
        return false;

    // Writes go only to true members: inside the instance for scripts, inside the object's
    // registered size for engine classes (a cached tree's direct addresses belong to another object).
    char* address = nullptr;
    if (isScript)
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*targetObject);
        ScriptingObject* instance = behaviour.GetInstance();
        if (instance == nullptr)
            return false;
        const intptr_t size = scripting_class_instance_size(scripting_object_get_class(instance));
        // The whole value must lie inside the script instance. With a size of 32, a float at
        // distance 28 passes (28 + 4 = 32) and one at 30 does not. A field outside it is tried by
        // byte offset in the native object instead.
        const intptr_t distance = reinterpret_cast<char*>(node->m_DirectPtr) - reinterpret_cast<char*>(instance);
        if (node->m_DirectPtr != nullptr && distance >= 0 && distance + intptr_t(valueSize) <= size)
            address = static_cast<char*>(node->m_DirectPtr);
        else if (node->m_ByteOffset >= 0)
        {
            const Object::RTTI* rtti = Object::ClassIDToRTTI(targetObject->GetClassID());
            if (rtti == nullptr || size_t(node->m_ByteOffset) + valueSize > size_t(rtti->size))
                return false;
            address = reinterpret_cast<char*>(targetObject) + node->m_ByteOffset;
        }
        else
            return false;
    }
    else
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(targetObject->GetClassID());
        // The negative test comes first because the offset is then converted to an unsigned size.
        if (node->m_ByteOffset < 0 || rtti == nullptr || size_t(node->m_ByteOffset) + valueSize > size_t(rtti->size))
            return false;
        address = reinterpret_cast<char*>(targetObject) + node->m_ByteOffset;
    }
    *targetPtr = address;
    *targetType = kind;
    return true;
}

// Returns false for kinds it does not write: unbound slots, the three transform fields and the two
// object references.
bool AnimationBinder::SetFloatValue(const BoundCurveDeprecated& bind, float value)
{
    const int kind = bind.GetKind();
    switch (kind)
    {
    case kBindFloat:
        *static_cast<float*>(bind.targetPtr) = value;
        return true;
    // Written as one byte because this kind covers both bool and flagged UInt8 fields.
    case kBindBool:
        *static_cast<uint8_t*>(bind.targetPtr) = NonZero(value) ? 1 : 0;
        return true;
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(bind.targetObject)->SetBlendShapeWeight(int((bind.targetType >> 4) & 0xFFFFFF), value);
        return true;
    case kBindGameObjectActive:
        static_cast<Quarn::GameObject*>(bind.targetObject)->SetSelfActive(NonZero(value));
        return true;
    case kBindMaterialFloat:
    case kBindMaterialVectorComponent:
    case kBindMaterialTextureST:
    {
        Renderer& renderer = static_cast<Renderer&>(*bind.targetObject);
        const int index = int(reinterpret_cast<intptr_t>(bind.targetPtr));
        // Checked at each write because binding accepts any slot number and the renderer's
        // material count can change afterwards.
        if (index < 0 || index >= renderer.GetMaterialCount())
            return false;
        Quarn::Material* material = renderer.GetAndAssignInstantiatedMaterial(index, true);
        if (material == nullptr)
            return false;
        // Reverses MaterialTarget's packing: 0x1000005C gives name 5 and component 1. The type is
        // unsigned, so the shift for the component brings in no sign bits.
        const Lumaform::FastPropertyName name(int((bind.targetType >> 4) & 0xFFFFFF));
        const int component = int(bind.targetType >> 28);
        if (kind == kBindMaterialTextureST)
            material->SetTextureScaleAndOffsetIndexed(name, component, value);
        else if (kind == kBindMaterialVectorComponent)
            material->SetColorIndexed(name, component, value);
        else
            material->SetFloat(name, value);
        return true;
    }
    default:
        return false;
    }
}
