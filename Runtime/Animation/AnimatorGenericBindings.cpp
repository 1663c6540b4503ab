/*
 * Connects the values an animator evaluates to the scene objects they drive. A create call
 * collects the transforms under the root, resolves the bindings' paths to them, and fills a record
 * from the caller's allocator with bound curves, a slot map and default values. After an
 * evaluation the Set functions copy the values through the curves into the objects. A curve's
 * place among those of its kind is its value slot, so unbound curves keep their entries. The
 * record listens for the destruction of its targets and must be released with
 * DestroyAnimatorGenericBindings, which stops the listening first.
 */
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include <cmath>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AvatarBinding.h"
#include "Runtime/Animation/KinetraValueConversions.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/math/Quaternion.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace QuarnEngine
{
namespace Animation
{
using kinetra::animation::AvatarConstant;
using kinetra::animation::ControllerBindingConstant;
using kinetra::animation::ControllerConstant;

namespace
{
// A constant that differs from the current value by this much or more in one component has to be
// written.
constexpr float kConstantTolerance = 0.00001f;
// Bits gathered in changedMask. The scale mask contains the position and rotation mask; the code
// below only tests whether the gathered mask is zero.
constexpr int32_t kChangedPositionRotation = 3;
constexpr int32_t kChangedPositionRotationScale = 11;

// The first collected transform with the path hash.
int32_t FindTransform(const dynamic_array<BoundTransform>& transforms, uint32_t path)
{
    // If two transforms share a path hash, as equally named siblings would, the first collected
    // one gets the animation and the other is not found.
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].pathHash == path)
            return int32_t(i);
    return -1;
}

// The first collected transform whose node index is node (−1 never matches).
int32_t FindTransformOfNode(const dynamic_array<BoundTransform>& transforms, int32_t node)
{
    // Without this test a failed node lookup would match a transform that itself carries no node.
    if (node == -1)
        return -1;
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].nodeIndex == node)
            return int32_t(i);
    return -1;
}

// Stores one transform value by the curve's kind: exact stores with pending bits, or the rectangle
// transform's compare-and-set stores.
void WriteTransformValue(Transform& transform, int32_t kind, const math::float4& value, bool compare)
{
    // None of these stores notifies anyone. After a batch of them
    // SendTransformChangedToModifiedTransforms has to run on the root; kinds other than the three
    // are ignored.
    switch (kind)
    {
    case kBoundLocalPosition:
        if (compare)
            transform.SetLocalPositionOnCompareWithoutNotification(ToVector(value));
        else
            transform.SetLocalPositionWithoutNotification(ToVector(value));
        break;
    case kBoundLocalRotation:
        if (compare)
            transform.SetLocalRotationOnCompareWithoutNotification(ToRotation(value));
        else
            transform.SetLocalRotationWithoutNotification(ToRotation(value));
        break;
    case kBoundLocalScale:
        if (compare)
            transform.SetLocalScaleOnCompareWithoutNotification(ToVector(value));
        else
            transform.SetLocalScaleWithoutNotification(ToVector(value));
        break;
    default:
        break;
    }
}

// The slot of a transform value of the kind in the values.
const math::float4* Slot(const kinetra::ValueArray& values, int32_t kind, int32_t index)
{
    // The index is not checked, and -1 would wrap to a huge unsigned one, so callers rule it out
    // first. Kinds other than the three give null.
    switch (kind)
    {
    case kBoundLocalPosition:
        return &values.m_PositionValues[uint32_t(index)];
    case kBoundLocalRotation:
        return &values.m_QuaternionValues[uint32_t(index)];
    case kBoundLocalScale:
        return &values.m_ScaleValues[uint32_t(index)];
    default:
        return nullptr;
    }
}

// The transform's present local value in the layout of the value arrays, with 0 in the fourth lane
// of vectors. Whatever is not rotation or scale is read as position, so callers filter the
// attribute before.
math::float4 SceneValue(const Transform& transform, uint32_t attribute)
{
    if (attribute == kBoundLocalRotation)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        return math::float4(q.x, q.y, q.z, q.w);
    }
    const Vector3f& v = attribute == kBoundLocalScale ? transform.GetLocalScale() : transform.GetLocalPosition();
    return math::float4(v.x, v.y, v.z, 0.0f);
}

// The counterpart of SceneValue for a pose of the avatar's skeleton, with the same fallback to the
// position.
math::float4 PoseValue(const math::xform& x, uint32_t attribute)
{
    return attribute == kBoundLocalRotation ? x.q : attribute == kBoundLocalScale ? x.s : x.t;
}

// Writes a run of changed values, waking each object once per run of its consecutive bindings.
template<class Write>
void WriteFields(const BoundCurve* curves, uint32_t count, Write write)
{
    // The wake-up is held back until the target changes, so an object sees all values of its run
    // together. Targets A, A, B wake A once and B once; A, B, A would wake A twice.
    Object* pending = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = curves[i];
        // A write that returns false does not count as a change and wakes nobody. i still
        // advances, so later curves keep their own values.
        if (curve.bindType == kBoundNone || !write(curve, i))
            continue;
        if (pending != nullptr && pending != curve.target)
            BoundCurveValueAwakeGeneric(*pending);
        pending = curve.target;
    }
    if (pending != nullptr)
        BoundCurveValueAwakeGeneric(*pending);
}

// One object can be the target of many curves; the HasEvent test keeps it to a single registration
// per record.
void Watch(Object* target, AnimatorGenericBindingConstant* constant)
{
    if (target != nullptr && !target->HasEvent(&GenericBindingCallback, constant))
        target->AddEvent(&GenericBindingCallback, constant);
}

// Entries are reset in place and not removed, because a curve's position in the array decides
// which value it reads.
void ClearCurvesOf(BoundCurve* curves, uint32_t count, const Object* object)
{
    for (uint32_t i = 0; i < count; ++i)
        if (curves[i].target == object)
            curves[i] = BoundCurve();
}

// Takes the record and its curve arrays from the allocator; an array with a count of 0 stays null.
// transformCount may be smaller than the number of transform bindings, and is 0 when the record
// writes no transforms itself.
AnimatorGenericBindingConstant* CreateRecord(uint32_t transformCount, const AnimationSetBindings& bindings,
                                             kinetra::memory::Allocator& allocator)
{
    AnimatorGenericBindingConstant* constant = allocator.Construct<AnimatorGenericBindingConstant>();
    if (constant == nullptr)
        return nullptr;
    *constant = AnimatorGenericBindingConstant{};
    // -1 means the root has no curve of that kind; 0 would be a valid slot.
    constant->rootPositionIndex = constant->rootRotationIndex = constant->rootScaleIndex = -1;
    constant->transformCurveCount = transformCount;
    constant->genericCurveCount = bindings.genericBindingCount;
    constant->pptrCurveCount = bindings.pptrBindingCount;
    bool refused = false;
    if (transformCount > 0)
        refused |= (constant->transformCurves = allocator.ConstructArray<BoundCurve>(transformCount)) == nullptr;
    if (bindings.genericBindingCount > 0)
        refused |= (constant->genericCurves = allocator.ConstructArray<BoundCurve>(bindings.genericBindingCount)) == nullptr;
    if (bindings.pptrBindingCount > 0)
        refused |= (constant->pptrCurves = allocator.ConstructArray<BoundCurve>(bindings.pptrBindingCount)) == nullptr;
    if (refused)
    {
        DestroyAnimatorGenericBindings(constant, allocator);
        return nullptr;
    }
    return constant;
}

// The controller binding constant over the values this animator writes (the first `written` transform
// bindings), its map and defaults; false when the allocator refuses.
bool FinishRecord(AnimatorGenericBindingConstant& constant, const AnimationSetBindings& bindings, const AvatarConstant* avatar,
                  const ControllerConstant* controller, const dynamic_array<BoundTransform>& transforms, const int32_t* transformIndex,
                  uint32_t written, bool withTransforms, kinetra::memory::Allocator& allocator)
{
    const kinetra::animation::AnimationSet* set = bindings.animationSet;
    const kinetra::ValueArrayConstant* layout = set != nullptr ? set->m_DynamicValueConstant : nullptr;
    const uint32_t layoutCount = layout != nullptr ? layout->m_Count : 0;
    // The transform bindings that are not written are taken out of the count: 12 values in the
    // layout with 10 transform bindings, of which 7 are written, leave 12 - 10 + 7 = 9.
    const uint32_t valueCount = layoutCount - bindings.transformBindingCount + written;
    constant.controllerBindings = kinetra::animation::CreateControllerBindingConstant(controller, set, layout, valueCount, avatar, allocator);
    if (constant.controllerBindings == nullptr)
        return false;
    // The map has to be filled before InitializeDefaultValues, which reads it when the defaults
    // come from the avatar's pose.
    BindControllerTQSMap(bindings, avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr, written, transformIndex, transforms.data(),
                         withTransforms, *constant.controllerBindings);
    // By now the callers have bound all curves, so every target is known and gets watched.
    RegisterGenericBindingObjects(&constant);
    InitializeDefaultValues(constant, avatar, withTransforms, *constant.controllerBindings);
    return true;
}
// The transform curves in order, each kind's slot counted over every curve of that kind.
template<bool kCompare>
void WriteTransformCurves(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values, Transform* skip)
{
    const math::float4* const slots[3] = {values.m_PositionValues.Get(), values.m_QuaternionValues.Get(), values.m_ScaleValues.Get()};
    uint32_t counters[3] = {0, 0, 0};
    for (uint32_t i = 0; i < constant.transformCurveCount; ++i)
    {
        const BoundCurve& curve = constant.transformCurves[i];
        // Subtracting and casting to unsigned folds both range checks into one: a type below the
        // position wraps to a large number and fails the test as well.
        const uint32_t kind = uint32_t(curve.bindType - kBoundLocalPosition);
        if (kind >= 3)
            continue;
        // The slot is used up before the target is looked at. If the first of two position curves
        // is unbound or skipped, the second must still read m_PositionValues[1], not [0].
        const math::float4& value = slots[kind][counters[kind]++];
        if (curve.target == nullptr || curve.target == skip)
            continue;
        WriteTransformValue(*static_cast<Transform*>(curve.target), curve.bindType, value, kCompare);
    }
}
} // namespace

// ---- Building -------------------------------------------------------------------------------------

uint32_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& bindings, const BoundTransform* transforms,
                                                                   const int32_t* transformIndex, const AvatarConstant* avatar,
                                                                   bool readFromTransforms)
{
    // Returns how many leading transform bindings must be written. The animated ones come first
    // and always count; the constant ones after them can be dropped from the end while the object
    // already holds their value. With 5 animated bindings and constants at 5 to 8, of which only 7
    // differs, the result is 8: 5 and 6 stay because only a tail can be cut.
    uint32_t result = bindings.animatedTransformCount;
    if (result >= bindings.transformBindingCount)
        return result;
    const kinetra::skeleton::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const kinetra::skeleton::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    // Start of the current binding's values in the flat list of constants. It moves on by the
    // binding's curve count even when nothing is compared; after bindings of 3 and 4 curves the
    // next one starts at 7.
    uint32_t position = 0;
    for (uint32_t i = bindings.animatedTransformCount; i < bindings.transformBindingCount; ++i)
    {
        const TransformBinding& binding = bindings.transformBindings[i];
        const uint32_t curves = uint32_t(GetCurveCountForBindingType(binding.attribute));
        // A binding of another attribute has no scene value: its constants are stepped over.
        bool known = binding.attribute == kBoundLocalPosition || binding.attribute == kBoundLocalRotation || binding.attribute == kBoundLocalScale;
        math::float4 current;
        // transformIndex is read only on this path, so it may be null when the avatar's pose is
        // used instead. A binding without a transform or node has nothing to compare and does not
        // extend the result.
        if (known && readFromTransforms)
        {
            const int32_t t = transformIndex[i];
            known = t != -1;
            if (known)
                current = SceneValue(*transforms[t].transform, binding.attribute);
        }
        else if (known)
        {
            const int32_t node = skeleton != nullptr && pose != nullptr ? kinetra::skeleton::SkeletonFindNode(skeleton, binding.path) : -1;
            known = node != -1;
            if (known)
                current = PoseValue(pose->m_X[uint32_t(node)], binding.attribute);
        }
        // One differing component is enough. The second bound stops at the end of the constants,
        // so components without a stored constant count as equal.
        if (known)
            for (uint32_t c = 0; c < curves && position + c < bindings.constantValueCount; ++c)
                if (std::fabs(current.v[c] - bindings.constantValues[position + c]) >= kConstantTolerance)
                {
                    // Sets the result past this binding; the break leaves only the component loop,
                    // and later bindings can still raise the result.
                    result = i + 1;
                    break;
                }
        position += curves;
    }
    return result;
}

// Records for each skeleton node which value slot holds its translation, rotation and scale, so
// that values and skeleton poses can be converted into each other. Only the first count bindings
// take part, in the same order in which the value slots are counted elsewhere.
void BindControllerTQSMap(const AnimationSetBindings& bindings, const kinetra::skeleton::Skeleton* skeleton, uint32_t count,
                          const int32_t* transformIndex, const BoundTransform* transforms, bool useIndexTable,
                          ControllerBindingConstant& controllerBindings)
{
    kinetra::animation::SkeletonTQSMap* map = controllerBindings.m_TransformSlots;
    if (map == nullptr)
        return;
    // Counters start at -1 and are raised before use, so the first binding of a kind gets slot 0.
    int32_t counters[3] = {-1, -1, -1};
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformBinding& binding = bindings.transformBindings[i];
        if (binding.attribute < kBoundLocalPosition || binding.attribute > kBoundLocalScale)
            continue;
        // Counted before the node is looked up: a binding without a node still owns its slot, and
        // skipping it would shift all later ones of its kind.
        const int32_t slot = ++counters[binding.attribute - 1];
        int32_t node = -1;
        // The table and the transforms are touched only on this path, which lets the other one
        // pass a null table.
        if (useIndexTable)
            node = transformIndex[i] != -1 ? transforms[transformIndex[i]].nodeIndex : -1;
        else if (skeleton != nullptr)
            node = kinetra::skeleton::SkeletonFindNode(skeleton, binding.path);
        // There is no map entry for -1; writing one would land before the array.
        if (node == -1)
            continue;
        if (binding.attribute == kBoundLocalPosition)
            map[node].m_TranslationSlot = slot;
        else if (binding.attribute == kBoundLocalRotation)
            map[node].m_RotationSlot = slot;
        else
            map[node].m_ScaleSlot = slot;
    }
}

// Fills the starting values in layers: transforms from the scene or the avatar's pose, then float
// and integer properties from their bound objects, then the controller's parameter defaults. The
// last step must stay last, since it overwrites the values it maps to.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& constant, const AvatarConstant* avatar, bool readFromTransforms,
                             ControllerBindingConstant& controllerBindings)
{
    kinetra::ValueArray& defaults = *controllerBindings.m_DynamicDefaults;
    // Reading the scene needs no avatar. The other path dereferences the avatar whenever a slot
    // map exists.
    if (readFromTransforms)
    {
        int32_t counters[3] = {-1, -1, -1};
        for (uint32_t i = 0; i < constant.transformCurveCount; ++i)
        {
            const BoundCurve& curve = constant.transformCurves[i];
            if (curve.bindType < kBoundLocalPosition || curve.bindType > kBoundLocalScale)
                continue;
            // Follows the slot count of WriteTransformCurves, so each default lands in the slot
            // that is later written back to the same transform. A curve without a target leaves
            // its slot as it was.
            const int32_t slot = ++counters[curve.bindType - 1];
            if (curve.target != nullptr)
                *const_cast<math::float4*>(Slot(defaults, curve.bindType, slot)) =
                    SceneValue(*static_cast<Transform*>(curve.target), uint32_t(curve.bindType));
        }
    }
    else if (controllerBindings.m_TransformSlots != nullptr)
        kinetra::animation::ValueFromSkeletonPose(*avatar->m_AvatarSkeleton, *avatar->m_AvatarSkeletonPose, controllerBindings.m_TransformSlots,
                                                  defaults);
    // Float slot i belongs to generic curve i, and integer slot i to object reference curve i;
    // unbound ones keep the value they were created with.
    for (uint32_t i = 0; i < constant.genericCurveCount; ++i)
        if (constant.genericCurves[i].bindType != kBoundNone)
            defaults.m_FloatValues[i] = GetBoundCurveFloatValue(constant.genericCurves[i]);
    for (uint32_t i = 0; i < constant.pptrCurveCount; ++i)
        if (constant.pptrCurves[i].bindType != kBoundNone)
            defaults.m_IntValues[i] = GetBoundCurveIntValue(constant.pptrCurves[i]);
    // Only parameters with a place among the dynamic values have something to copy, so a
    // controller lacking the values, the defaults or the index table is passed over.
    const ControllerConstant* controller = controllerBindings.m_ControllerConstant;
    const kinetra::animation::AnimationSet* set = controllerBindings.m_AnimSet;
    if (controller != nullptr && set != nullptr && !controller->m_Values.IsNull() && !controller->m_DefaultValues.IsNull() &&
        set->m_ControllerToDynamicIndex != nullptr)
        kinetra::ValueArrayReverseCopy(controller->m_Values.Get(), controller->m_DefaultValues.Get(), controllerBindings.m_DynamicConstant,
                                       &defaults, set->m_ControllerToDynamicIndex);
}

// Builds the record for animators whose curves write straight to transforms: bindings are matched
// by path hash to the transforms under the root. The result is null if the allocator refuses.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& bindings, Transform& root, const AvatarConstant* avatar,
                                                              const ControllerConstant* controller, bool allowConstantOptimization,
                                                              kinetra::memory::Allocator& allocator)
{
    // The collected list is temporary; the record keeps the transform pointers, not indices into
    // it.
    dynamic_array<BoundTransform> transforms(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transforms, avatar, true);
    dynamic_array<int32_t> transformIndex(kMemTempAlloc);
    transformIndex.resize_initialized(bindings.transformBindingCount, -1);
    for (uint32_t i = 0; i < bindings.transformBindingCount; ++i)
        transformIndex[i] = FindTransform(transforms, bindings.transformBindings[i].path);

    const uint32_t count = allowConstantOptimization ? CalculateTransformBindingSizeBasedOnConstantOptimization(
                                                           bindings, transforms.data(), transformIndex.data(), avatar, true)
                                                     : bindings.transformBindingCount;
    AnimatorGenericBindingConstant* constant = CreateRecord(count, bindings, allocator);
    if (constant == nullptr)
        return nullptr;
    // True when no constant transform binding is written. With 5 animated bindings out of 9, a
    // count of 5 sets it and a count of 8 does not.
    constant->usedCurvesOnly = allowConstantOptimization && count == bindings.animatedTransformCount;

    int32_t counters[3] = {-1, -1, -1};
    int32_t* rootIndices[3] = {&constant->rootPositionIndex, &constant->rootRotationIndex, &constant->rootScaleIndex};
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformBinding& binding = bindings.transformBindings[i];
        BoundCurve& curve = constant->transformCurves[i];
        // Set even if no transform was found, because the later passes count value slots by
        // bindType; an entry left without it would shift the ones behind.
        curve.bindType = int32_t(binding.attribute);
        const bool known = binding.attribute >= kBoundLocalPosition && binding.attribute <= kBoundLocalScale;
        const int32_t slot = known ? ++counters[binding.attribute - 1] : -1;
        if (transformIndex[i] == -1)
            continue;
        Transform* transform = transforms[size_t(transformIndex[i])].transform;
        curve.target = transform;
        // A single rectangle transform switches the whole record to the comparing stores.
        if (transform->GetClassID() == ClassID_RectTransform)
            constant->hasRectTransform = true;
        constant->changedMask |= binding.attribute == kBoundLocalScale ? kChangedPositionRotationScale : kChangedPositionRotation;
        // Remembers the root's slots so that SetGenericRootTransformPropertyValues can write the
        // root on its own.
        if (known && transform == &root)
            *rootIndices[binding.attribute - 1] = slot;
    }

    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    for (uint32_t i = 0; i < constant->genericCurveCount; ++i)
    {
        const int32_t t = FindTransform(transforms, bindings.genericBindings[i].path);
        // A path without a transform, or a cache that does not exist, leaves the curve as it was
        // constructed.
        if (t != -1 && cache != nullptr)
            cache->BindGeneric(bindings.genericBindings[i], *transforms[size_t(t)].transform, constant->genericCurves[i]);
    }
    for (uint32_t i = 0; i < constant->pptrCurveCount; ++i)
    {
        const int32_t t = FindTransform(transforms, bindings.pptrBindings[i].path);
        if (t != -1 && cache != nullptr)
            cache->BindPPtrGeneric(bindings.pptrBindings[i], *transforms[size_t(t)].transform, constant->pptrCurves[i]);
    }

    if (!FinishRecord(*constant, bindings, avatar, controller, transforms, transformIndex.data(), count, true, allocator))
    {
        DestroyAnimatorGenericBindings(constant, allocator);
        return nullptr;
    }
    return constant;
}

// Builds the record for animators whose transforms are driven through the avatar's skeleton: no
// transform curves are made, and the slot map alone ties transform values to nodes. Generic and
// object reference curves are still bound to scene objects, by way of the node.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& bindings, Transform& root,
                                                                 const AvatarConstant* avatar, const ControllerConstant* controller,
                                                                 bool allowConstantOptimization, kinetra::memory::Allocator& allocator)
{
    dynamic_array<BoundTransform> transforms(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transforms, avatar, false);
    // No transform index exists here, so the constants are compared with the avatar's pose instead
    // of the scene.
    const uint32_t count = allowConstantOptimization
                               ? CalculateTransformBindingSizeBasedOnConstantOptimization(bindings, transforms.data(), nullptr, avatar, false)
                               : bindings.transformBindingCount;
    // The record gets 0 transform curves, while count still goes to FinishRecord as the number of
    // transform bindings the values cover.
    AnimatorGenericBindingConstant* constant = CreateRecord(0, bindings, allocator);
    if (constant == nullptr)
        return nullptr;
    constant->usedCurvesOnly = allowConstantOptimization && count == bindings.animatedTransformCount;

    // A path that names no skeleton node stays unbound.
    const kinetra::skeleton::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    for (uint32_t i = 0; i < constant->genericCurveCount; ++i)
    {
        // Two steps: path to skeleton node, then node to the transform carrying it. Without an
        // avatar the node is -1 for each curve, and nothing is bound.
        const int32_t node = skeleton != nullptr ? kinetra::skeleton::SkeletonFindNode(skeleton, bindings.genericBindings[i].path) : -1;
        const int32_t t = FindTransformOfNode(transforms, node);
        if (t != -1 && cache != nullptr)
            cache->BindGeneric(bindings.genericBindings[i], *transforms[size_t(t)].transform, constant->genericCurves[i]);
    }
    for (uint32_t i = 0; i < constant->pptrCurveCount; ++i)
    {
        const int32_t node = skeleton != nullptr ? kinetra::skeleton::SkeletonFindNode(skeleton, bindings.pptrBindings[i].path) : -1;
        const int32_t t = FindTransformOfNode(transforms, node);
        if (t != -1 && cache != nullptr)
            cache->BindPPtrGeneric(bindings.pptrBindings[i], *transforms[size_t(t)].transform, constant->pptrCurves[i]);
    }

    // The index table may be null because the false flag makes BindControllerTQSMap look the nodes
    // up in the skeleton.
    if (!FinishRecord(*constant, bindings, avatar, controller, transforms, nullptr, count, false, allocator))
    {
        DestroyAnimatorGenericBindings(constant, allocator);
        return nullptr;
    }
    return constant;
}

// Accepts null. The allocator must be the one the record was created with, since the curves, the
// controller bindings and the record go back to it.
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* constant, kinetra::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Must come first: it walks the curves to find the targets, and a registration left behind
    // would call GenericBindingCallback with a freed record.
    UnregisterGenericBindingObjects(constant);
    kinetra::animation::DestroyControllerBindingConstant(constant->controllerBindings, allocator);
    for (BoundCurve* curves : {constant->transformCurves, constant->genericCurves, constant->pptrCurves})
        if (curves != nullptr)
            allocator.Deallocate(curves);
    allocator.Deallocate(constant);
}

// ---- Watching -------------------------------------------------------------------------------------

void RegisterGenericBindingObjects(AnimatorGenericBindingConstant* constant)
{
    RegisterBoundCurveArray(constant->transformCurves, constant->transformCurveCount, constant);
    RegisterBoundCurveArray(constant->genericCurves, constant->genericCurveCount, constant);
    RegisterBoundCurveArray(constant->pptrCurves, constant->pptrCurveCount, constant);
}

// Mirrors RegisterGenericBindingObjects; the same record pointer has to be given, as it is part of
// what identifies the registration.
void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* constant)
{
    UnregisterBoundCurveArray(constant->transformCurves, constant->transformCurveCount, constant);
    UnregisterBoundCurveArray(constant->genericCurves, constant->genericCurveCount, constant);
    UnregisterBoundCurveArray(constant->pptrCurves, constant->pptrCurveCount, constant);
}

void RegisterBoundCurveArray(const BoundCurve* curves, uint32_t count, AnimatorGenericBindingConstant* constant)
{
    for (uint32_t i = 0; i < count; ++i)
        Watch(curves[i].target, constant);
}

void UnregisterBoundCurveArray(const BoundCurve* curves, uint32_t count, AnimatorGenericBindingConstant* constant)
{
    for (uint32_t i = 0; i < count; ++i)
        if (curves[i].target != nullptr)
            curves[i].target->RemoveEvent(&GenericBindingCallback, constant);
}

// Called by a watched object with the record as userData. Only destruction matters; the object is
// compared by address and not used otherwise.
void GenericBindingCallback(void* userData, void* sender, int eventCode)
{
    if (eventCode != kObjectEventWillDestroy)
        return;
    AnimatorGenericBindingConstant* constant = static_cast<AnimatorGenericBindingConstant*>(userData);
    const Object* object = static_cast<const Object*>(sender);
    // One object can be bound in more than one array, so all three are searched; a curve missed
    // here would keep a dangling target.
    ClearCurvesOf(constant->transformCurves, constant->transformCurveCount, object);
    ClearCurvesOf(constant->genericCurves, constant->genericCurveCount, object);
    ClearCurvesOf(constant->pptrCurves, constant->pptrCurveCount, object);
}

// ---- Writing back ---------------------------------------------------------------------------------

void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values, Transform* skip)
{
    // The choice is made once for the whole record, which keeps the test out of the loop. The
    // transform given as skip is left untouched, though its slots are still counted.
    if (constant.hasRectTransform)
        WriteTransformCurves<true>(constant, values, skip);
    else
        WriteTransformCurves<false>(constant, values, skip);
}

// The follow-up to the silent transform stores: one message from the root covers both kinds of
// binding. Either pointer may be null, and nothing is sent if neither record has changed bits.
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant* generic, const AvatarBindingConstant* avatar)
{
    if ((generic != nullptr && generic->changedMask != 0) || (avatar != nullptr && avatar->changedMask != 0))
        root.SendTransformChangedToModifiedTransforms();
}

void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values)
{
    // Curve i reads float value i directly; the per-kind counting of the transform curves is not
    // needed here.
    WriteFields(constant.genericCurves, constant.genericCurveCount,
                [&](const BoundCurve& curve, uint32_t i) { return SetBoundCurveFloatValue(curve, values.m_FloatValues[i]); });
}

void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values)
{
    // Object references travel as integers, so they come from the integer values, again with curve
    // i reading value i.
    WriteFields(constant.pptrCurves, constant.pptrCurveCount,
                [&](const BoundCurve& curve, uint32_t i) { return SetBoundCurveIntValue(curve, values.m_IntValues[i]); });
}

// True as soon as one kind is bound on the root; slot 0 counts, since only -1 means none.
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant)
{
    return constant.rootPositionIndex != -1 || constant.rootRotationIndex != -1 || constant.rootScaleIndex != -1;
}

void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values, Transform& root)
{
    // The order must follow the binding kinds, because kind - 1 picks the entry.
    const int32_t indices[3] = {constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex};
    for (int32_t kind = kBoundLocalPosition; kind <= kBoundLocalScale; ++kind)
        if (indices[kind - 1] != -1)
            WriteTransformValue(root, kind, *Slot(values, kind, indices[kind - 1]), constant.hasRectTransform);
    // Sent after the loop so that one message covers all three stores; it goes out even if no root
    // slot was set.
    root.SendTransformChangedToModifiedTransforms();
}
} // namespace Animation
} // namespace QuarnEngine
