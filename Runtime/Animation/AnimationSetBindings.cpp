/*
 * Merges the curve bindings of a controller's clips into one shared set of value slots and builds
 * the tables that let each clip feed them. Accepted clips register their bindings in a sorted map,
 * which records whether each bound value is animated or constant across the clips. Slots are then
 * numbered from that map, per-clip tables translate slot to curve, and a value layout with one
 * mask per layer is derived from the same numbering. The steps depend on their order, since
 * numbering needs the final constancy and the layout must repeat the slot numbers already written
 * into the clip tables. Everything that outlives the call comes from the caller's allocator, and a
 * refused allocation tears the whole result down.
 */
#include "Runtime/Animation/AnimationSetBindings.h"

#include <cstring>
#include <map>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/Keywords.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/Allocator.h"

namespace QuarnEngine
{
namespace Animation
{
namespace
{
using kinetra::ValueArrayConstant;
using kinetra::ValueArrayMask;
using kinetra::ValueConstant;
using kinetra::ValueType;
using kinetra::animation::AnimationSet;
using kinetra::animation::AnimationSetClip;
using kinetra::animation::Clip;
using kinetra::animation::ClipMuscleConstant;
using kinetra::animation::ControllerConstant;
using kinetra::memory::Allocator;

// Curve indices are stored in 16 bits.
constexpr uint32_t kAddressableCurveCount = 32768;

// A clip's object-reference table is its instance ids, read in place.
static_assert(sizeof(PPtr<Object>) == sizeof(int32_t), "the integer remap table reads references as 32-bit ids");

// The state only moves forward: an unseen binding becomes constant or animated, a constant one may
// become animated, and an animated one stays so.
enum Constancy : int32_t
{
    kNotSeen = 0,
    kConstant = 2,
    kAnimated = 3,
};

// Filled in two stages: RegisterClipBindings settles the constancy and constant value over all
// clips, then AssignSlot sets the type, index and curve count. A valueIndex of -1 marks a binding
// without a slot.
struct BoundIndex
{
    int32_t valueType = kinetra::kValueNone;
    int32_t valueIndex = -1;
    int32_t curveCount = -1;
    int32_t constancy = kNotSeen;
    // Four floats fit the widest transform value, a rotation. The contents matter only while
    // constancy is kConstant.
    float constantValue[4] = {};
};

bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.classID == ClassID_Transform;
}

int CurveCountOf(const GenericBinding& binding)
{
    return IsTransformBinding(binding) ? GetCurveCountForBindingType(binding.attribute) : 1;
}

// Transforms first (by attribute, then path), then by class, reference curves after float curves.
struct BindingOrder
{
    // Bindings that compare equal share one map entry and therefore one slot. For transforms only
    // attribute and path count, so differences in their other fields do not split them.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const int32_t classA = IsTransformBinding(a) ? -1 : int32_t(a.classID);
        const int32_t classB = IsTransformBinding(b) ? -1 : int32_t(b.classID);
        if (classA != classB)
            return classA < classB;
        // Equal classes with the value -1 mean both bindings are transforms.
        if (classA == -1)
            return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// Map nodes keep their address when others are inserted, which lets the later steps hold plain
// pointers to entries.
typedef std::map<GenericBinding, BoundIndex, BindingOrder, stl_allocator<std::pair<const GenericBinding, BoundIndex>, kMemTempAllocId> >
    BindingMap;
typedef BindingMap::value_type BindingEntry;

// A clip that takes part: its record, its curves and the bindings of its curves in curve order.
struct BoundClip
{
    // All pointers are borrowed: the record lies in the animation set, the rest belongs to the
    // clip.
    AnimationSetClip* record;
    const ClipMuscleConstant* constant;
    const Clip* clip;
    const GenericBinding* bindings;
    uint32_t bindingCount;
};

// A clip numbers its streamed curves first, then the dense ones, then the constant ones. With 10
// streamed and 5 dense curves, curve 15 is the first constant one.
uint32_t ConstantCurveStart(const Clip* clip)
{
    return clip != nullptr ? clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount : 0;
}

uint32_t CurveCount(const Clip* clip)
{
    return clip != nullptr ? ConstantCurveStart(clip) + clip->m_ConstantClip.curveCount : 0;
}

// Must agree with AssignSlot on which bindings get an index, because the 16-bit limit is checked
// only for those. Reference curves are tested before muscles in both places.
bool TakesSlot(const GenericBinding& binding)
{
    if (IsTransformBinding(binding))
        return binding.attribute >= kBindTransformPosition && binding.attribute <= kBindTransformScale;
    return binding.isPPtrCurve != 0 || !IsMuscleBinding(binding);
}

// The tables address a slot's first curve in 16 bits, and the walk reads constant values: a clip whose
// bindings reach past either, or stop short of its sampled curves, is reported and binds nothing,
// rather than be stored wrapped, read outside its curves or sampled past its output.
bool AcceptClipBindings(AnimationClip& source, const Clip* clip, const GenericBinding* bindings, uint32_t count)
{
    // A 64-bit sum cannot wrap, whatever the 32-bit binding count.
    uint64_t curve = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Only the first curve of a slot is stored, so only that one has to fit. A rotation
        // starting at 32766 passes although its last curve is 32769, while a slot starting at
        // 32768 is refused.
        if (TakesSlot(bindings[i]) && curve >= kAddressableCurveCount)
        {
            ErrorStringObject(Format("Animation Clip %s: curve %llu lies beyond the %u curves a controller can address; the clip binds "
                                     "nothing.",
                                     source.GetName(), (unsigned long long)curve, kAddressableCurveCount - 1),
                              source.GetInstanceID());
            return false;
        }
        curve += uint32_t(CurveCountOf(bindings[i]));
    }
    // A null clip holds no curves, so it passes only with an empty binding list.
    // RegisterClipBindings relies on this when it dereferences the clip.
    if (curve > CurveCount(clip))
    {
        ErrorStringObject(Format("Animation Clip %s: its bindings name %llu curves but it holds %u; the clip binds nothing.", source.GetName(),
                                 (unsigned long long)curve, CurveCount(clip)),
                          source.GetInstanceID());
        return false;
    }
    // Sampling writes every streamed and dense curve, and the shared output is sized by the curves
    // the bindings reach: fewer would let a clip write past it.
    if (curve < ConstantCurveStart(clip))
    {
        ErrorStringObject(Format("Animation Clip %s: its bindings name %llu curves but it samples %u; the clip binds nothing.",
                                 source.GetName(), (unsigned long long)curve, ConstantCurveStart(clip)),
                          source.GetInstanceID());
        return false;
    }
    return true;
}

// A transform fed by a constant curve stays constant while every clip holds the same bits there.
void RegisterClipBindings(const BoundClip& source, BindingMap& map)
{
    // Curve numbers are implied by position: each binding starts where the previous one ended, so
    // bindings must be walked in their stored order and none may be skipped.
    const uint32_t constantStart = ConstantCurveStart(source.clip);
    uint32_t curve = 0;
    for (uint32_t i = 0; i < source.bindingCount; ++i)
    {
        const GenericBinding& binding = source.bindings[i];
        const int count = CurveCountOf(binding);
        // Returns the existing entry if an earlier clip bound the same value, so the state
        // accumulates over all clips. Clips without this binding leave it untouched.
        BoundIndex& bound = map.try_emplace(binding).first->second;
        // Bindings other than transforms count as animated even when their curve is constant. A
        // transform is judged by its first curve.
        if (!IsTransformBinding(binding) || curve < constantStart)
            bound.constancy = kAnimated;
        else
        {
            // Constant data is indexed from the first constant curve: with constantStart 15, a
            // rotation at curve 18 reads floats 3 to 6.
            const float* values = source.clip->m_ConstantClip.data.Get() + (curve - constantStart);
            if (bound.constancy == kNotSeen)
            {
                // The first clip supplies the reference value. Later ones are compared bit by bit,
                // so 0.0 and -0.0 count as different and make the binding animated.
                std::memcpy(bound.constantValue, values, count * sizeof(float));
                bound.constancy = kConstant;
            }
            else if (bound.constancy == kConstant && std::memcmp(bound.constantValue, values, count * sizeof(float)) != 0)
                bound.constancy = kAnimated;
        }
        curve += count;
    }
}

// While slots are handed out, each counter is the next free index of its type. Afterwards it is
// the length of every clip's table for that type.
struct SlotCounts
{
    uint32_t floats = 0, ints = 0, positions = 0, quaternions = 0, scales = 0;
};

// Indices follow the order of the calls. As animated entries are passed first, two animated
// positions and a constant one get slots 0, 1 and 2, with the constant one last.
void AssignSlot(const GenericBinding& binding, BoundIndex& bound, SlotCounts& counts)
{
    uint32_t* counter = nullptr;
    bound.curveCount = CurveCountOf(binding);
    if (IsTransformBinding(binding))
    {
        switch (binding.attribute)
        {
            case kBindTransformScale: bound.valueType = kinetra::kValueScale; counter = &counts.scales; break;
            case kBindTransformRotation: bound.valueType = kinetra::kValueQuaternion; counter = &counts.quaternions; break;
            case kBindTransformPosition: bound.valueType = kinetra::kValuePosition; counter = &counts.positions; break;
            // A transform attribute without a value type keeps a null counter and ends with index
            // -1, but its curve count still moves the curve position in FillClipTables.
            default: bound.valueType = kinetra::kValueNone; break;
        }
    }
    else if (binding.isPPtrCurve != 0)
    {
        bound.valueType = kinetra::kValueInt;
        counter = &counts.ints;
    }
    else if (IsMuscleBinding(binding))
        bound.valueType = kinetra::kValueNone;
    else
    {
        bound.valueType = kinetra::kValueFloat;
        counter = &counts.floats;
    }
    bound.valueIndex = counter != nullptr ? int32_t((*counter)++) : -1;
}

// Entries start at -1, meaning the clip has no curve for that slot. A count of zero gives null
// without being a failure. The refused flag is only ever raised here, so several calls can share
// it and be checked once.
int16_t* NewCurveTable(uint32_t count, Allocator& allocator, bool& refused)
{
    if (count == 0)
        return nullptr;
    int16_t* table = static_cast<int16_t*>(allocator.Allocate(count * sizeof(int16_t), alignof(int16_t)));
    if (table == nullptr)
        refused = true;
    else
        for (uint32_t i = 0; i < count; ++i)
            table[i] = -1;
    return table;
}

int16_t* CurveTableOf(kinetra::animation::ClipBindings& bindings, int32_t valueType)
{
    switch (valueType)
    {
        case kinetra::kValuePosition: return bindings.m_PositionCurves;
        case kinetra::kValueQuaternion: return bindings.m_QuaternionCurves;
        case kinetra::kValueScale: return bindings.m_ScaleCurves;
        case kinetra::kValueFloat: return bindings.m_FloatCurves;
        case kinetra::kValueInt: return bindings.m_IntCurves;
        default: return nullptr;
    }
}

// Curves past the count are constant transform curves every clip shares: animators need not sample them.
uint32_t BoundCurveCount(const ClipMuscleConstant& constant, uint32_t animatedEnd)
{
    // Starting at -1 makes the muscle part zero when no slot refers to a curve. A largest index of
    // 41 gives 42 curves, since the result is a count.
    int32_t largest = -1;
    for (uint32_t slot = 0; slot < kinetra::animation::kClipMuscleSlotCount; ++slot)
        largest = constant.m_IndexArray[slot] > largest ? constant.m_IndexArray[slot] : largest;
    const uint32_t muscles = uint32_t(largest + 1);
    return animatedEnd > muscles ? animatedEnd : muscles;
}

// Tables are sized by the slots of the whole set, not of this clip, so one slot index works for
// every clip. On failure the tables obtained so far stay on the record, and the caller discards
// the set.
bool FillClipTables(const BoundClip& source, const BindingMap& map, const SlotCounts& counts, Allocator& allocator)
{
    kinetra::animation::ClipBindings& tables = source.record->m_Bindings;
    bool refused = false;
    tables.m_PositionCurves = NewCurveTable(counts.positions, allocator, refused);
    tables.m_QuaternionCurves = NewCurveTable(counts.quaternions, allocator, refused);
    tables.m_ScaleCurves = NewCurveTable(counts.scales, allocator, refused);
    tables.m_FloatCurves = NewCurveTable(counts.floats, allocator, refused);
    tables.m_IntCurves = NewCurveTable(counts.ints, allocator, refused);
    if (refused)
        return false;
    uint32_t curve = 0, animatedEnd = 0;
    for (uint32_t i = 0; i < source.bindingCount; ++i)
    {
        // The lookup always succeeds, because every binding of the accepted clips was registered
        // before and then given its slot.
        const BoundIndex& bound = map.find(source.bindings[i])->second;
        // The cast keeps the value because AcceptClipBindings limits slot starts to 32767. If a
        // clip names the same binding twice, the later curve wins.
        if (int16_t* table = bound.valueIndex != -1 ? CurveTableOf(tables, bound.valueType) : nullptr)
            table[bound.valueIndex] = int16_t(curve);
        curve += uint32_t(bound.curveCount);
        // Constancy is that of the whole set, so a curve constant here but different in another
        // clip still extends the range. With an animated position on curves 0 to 2 and a shared
        // constant rotation on 3 to 6 the end is 3; an animated float on curve 7 makes it 8.
        if (bound.constancy == kAnimated)
            animatedEnd = curve;
    }
    source.record->m_BoundCurveCount = BoundCurveCount(*source.constant, animatedEnd);
    return true;
}

// A path that is not listed, or is listed only with weights of zero or less, is disabled.
bool MaskEnables(const kinetra::skeleton::SkeletonMask& mask, uint32_t path)
{
    for (uint32_t i = 0; i < mask.m_Count; ++i)
        if (mask.m_Data[i].m_PathHash == path && mask.m_Data[i].m_Weight > 0.0f)
            return true;
    return false;
}

// A layer with a skeleton mask writes every float value and the other values of the paths it lists.
// Object-reference values carry their attribute as id: they are enabled by their binding's path.
bool BuildLayerMasks(const ControllerConstant& controller, const AnimationSetBindings& bindings, AnimationSet& set, Allocator& allocator)
{
    const ValueArrayConstant& layout = *set.m_DynamicValueConstant;
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        ValueArrayMask* mask = kinetra::CreateValueArrayMask(&layout, allocator);
        set.m_LayerValueMasks[l] = mask;
        if (mask == nullptr)
            return false;
        const kinetra::skeleton::SkeletonMask* skeletonMask = controller.m_LayerArray[l]->m_SkeletonMask.Get();
        // A missing or empty skeleton mask enables every value. Testing this first below also
        // keeps a null mask from being dereferenced.
        const bool everything = skeletonMask == nullptr || skeletonMask->m_Count == 0;
        for (uint32_t v = 0; v < layout.m_Count; ++v)
        {
            const ValueConstant& value = layout.m_ValueArray[v];
            bool* flags = nullptr;
            uint32_t path = value.m_ID;
            switch (value.m_Type)
            {
                case kinetra::kValueFloat: flags = mask->m_FloatValues.Get(); break;
                case kinetra::kValueInt:
                    flags = mask->m_IntValues.Get();
                    // BuildLayout gives reference value i the index i, so the value's index leads
                    // straight back to its binding.
                    path = bindings.pptrBindings[value.m_Index].path;
                    break;
                case kinetra::kValuePosition: flags = mask->m_PositionValues.Get(); break;
                case kinetra::kValueQuaternion: flags = mask->m_QuaternionValues.Get(); break;
                case kinetra::kValueScale: flags = mask->m_ScaleValues.Get(); break;
                // Entries without a value type have no flag to set; this moves on to the next
                // value.
                default: continue;
            }
            flags[value.m_Index] = everything || value.m_Type == kinetra::kValueFloat || MaskEnables(*skeletonMask, path);
        }
    }
    return true;
}

// The layout: float values, then object references, then transforms, each type's slots in order.
ValueArrayConstant* BuildLayout(const AnimationSetBindings& bindings, Allocator& allocator)
{
    // Transforms without a slot are counted too, so the transform part of the layout stays
    // parallel to transformBindings.
    const uint32_t count = bindings.genericBindingCount + bindings.pptrBindingCount + bindings.transformBindingCount;
    ValueArrayConstant* layout = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, count, allocator);
    if (layout == nullptr)
        return nullptr;
    ValueConstant* entries = layout->m_ValueArray.Get();
    uint32_t entry = 0;
    for (uint32_t i = 0; i < bindings.genericBindingCount; ++i, ++entry)
    {
        entries[entry].m_ID = bindings.genericBindings[i].attribute;
        entries[entry].m_Type = kinetra::kValueFloat;
        entries[entry].m_Index = i;
    }
    for (uint32_t i = 0; i < bindings.pptrBindingCount; ++i, ++entry)
    {
        entries[entry].m_ID = bindings.pptrBindings[i].attribute;
        entries[entry].m_Type = kinetra::kValueInt;
        entries[entry].m_Index = i;
    }
    // One running index per attribute. It reproduces the numbers from AssignSlot because
    // transformBindings keeps the order in which slots were assigned; any other order would make
    // the layout disagree with the clip tables.
    uint32_t slots[4] = {};
    for (uint32_t t = 0; t < bindings.transformBindingCount; ++t, ++entry)
    {
        const TransformBinding& transform = bindings.transformBindings[t];
        if (transform.attribute < kBindTransformPosition || transform.attribute > kBindTransformScale)
        {
            // No slot: described as no value, so that no value array or mask counts it.
            entries[entry].m_Type = kinetra::kValueNone;
            continue;
        }
        // Indexed by attribute, so the order of the types must match the attribute values.
        static const ValueType kTypes[4] = {kinetra::kValueNone, kinetra::kValuePosition, kinetra::kValueQuaternion, kinetra::kValueScale};
        entries[entry].m_ID = transform.path;
        entries[entry].m_Type = kTypes[transform.attribute];
        entries[entry].m_Index = slots[transform.attribute]++;
    }
    return layout;
}

template<class T>
using TempVector = std::vector<T, stl_allocator<T, kMemTempAllocId> >;

// The temporary vectors end with the building call, so their contents are copied bytewise into the
// caller's allocator. An empty vector yields null without raising refused.
template<class T>
T* CopyToAllocator(const TempVector<T>& source, Allocator& allocator, bool& refused)
{
    if (source.empty())
        return nullptr;
    T* copy = static_cast<T*>(allocator.Allocate(source.size() * sizeof(T), 4));
    if (copy == nullptr)
        refused = true;
    else
        std::memcpy(static_cast<void*>(copy), source.data(), source.size() * sizeof(T));
    return copy;
}
} // namespace

// An attribute that is not a known transform property still occupies one curve, which keeps the
// positions of the bindings after it right.
int GetCurveCountForBindingType(uint32_t attribute)
{
    switch (attribute)
    {
        case kBindTransformRotation: return 4;
        case kBindTransformPosition:
        case kBindTransformScale: return 3;
        default: return 1;
    }
}

// Returns null for a null controller or a refused allocation. The result must be released through
// DestroyAnimationSetBindings with the same allocator. It keeps pointers into the clips' runtime
// assets and reference tables, so those must stay alive and unmoved as long as it is used.
AnimationSetBindings* CreateAnimationSetBindings(const ControllerConstant* controller, const std::vector<PPtr<AnimationClip> >& clips,
                                                 Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    AnimationSet* set = kinetra::animation::CreateAnimationSet(controller, uint32_t(clips.size()), allocator);
    if (set == nullptr)
        return nullptr;
    set->m_IntegerRemapByteStride = sizeof(int32_t);

    TempVector<BoundClip> bound;
    for (uint32_t i = 0; i < set->m_ClipRecordCount; ++i)
    {
        AnimationSetClip& record = set->m_ClipRecords[i];
        // Set before any check, so a skipped clip keeps its record and the record positions still
        // match the clip list.
        record.m_ControllerClipIndex = int32_t(i);
        AnimationClip* clip = clips[i];
        const ClipMuscleConstant* constant = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
        if (constant == nullptr)
            continue;
        const AnimationClipBindingConstant& clipBindings = clip->GetBindingConstant();
        const Clip* curves = constant->m_Clip.Get();
        if (!AcceptClipBindings(*clip, curves, clipBindings.genericBindings.data(), uint32_t(clipBindings.genericBindings.size())))
            continue;
        record.m_MuscleConstant = constant;
        if (!clipBindings.pptrCurveMapping.empty())
            record.m_Bindings.m_IntegerRemapTable = reinterpret_cast<const int32_t*>(clipBindings.pptrCurveMapping.data());
        bound.push_back(BoundClip{&record, constant, curves, clipBindings.genericBindings.data(), uint32_t(clipBindings.genericBindings.size())});
    }

    BindingMap map;
    // All clips must be registered before the first slot is assigned, since the last clip can
    // still turn a constant binding into an animated one.
    for (const BoundClip& source : bound)
        RegisterClipBindings(source, map);

    // Animated bindings first, then the constant ones, each in binding order.
    TempVector<BindingEntry*> listed;
    listed.reserve(map.size());
    // Two passes over the sorted map keep the binding order within each group. The constant group
    // holds only transforms.
    for (const int32_t constancy : {int32_t(kAnimated), int32_t(kConstant)})
        for (BindingEntry& entry : map)
            if (entry.second.constancy == constancy)
                listed.push_back(&entry);

    SlotCounts counts;
    for (BindingEntry* entry : listed)
        AssignSlot(entry->first, entry->second, counts);

    TempVector<GenericBinding> floats, references;
    TempVector<TransformBinding> transforms;
    TempVector<float> constants;
    uint32_t animatedTransforms = 0;
    for (const BindingEntry* entry : listed)
    {
        const GenericBinding& binding = entry->first;
        const BoundIndex& index = entry->second;
        if (IsTransformBinding(binding))
        {
            transforms.push_back(TransformBinding{binding.path, binding.attribute});
            // Animated transforms come first, so the size after the last one is their number: with
            // three animated and two constant, it stays 3. Constant values are appended without
            // padding in the order of the remaining transforms, a position and a rotation taking 7
            // floats.
            if (index.constancy == kAnimated)
                animatedTransforms = uint32_t(transforms.size());
            else
                constants.insert(constants.end(), index.constantValue, index.constantValue + index.curveCount);
        }
        else if (binding.isPPtrCurve != 0)
            references.push_back(binding);
        else if (!IsMuscleBinding(binding))
            floats.push_back(binding);
    }

    bool refused = false;
    // Once one clip fails, the rest are not filled. The failure is carried on to the common
    // cleanup below.
    for (const BoundClip& source : bound)
        refused = refused || !FillClipTables(source, map, counts, allocator);

    AnimationSetBindings* bindings = allocator.Construct<AnimationSetBindings>();
    // The set has no owner yet at this point, so it is destroyed directly.
    if (bindings == nullptr)
    {
        kinetra::animation::DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    // From here the bindings object owns the set, and destroying it releases both.
    bindings->animationSet = set;
    bindings->genericBindingCount = uint32_t(floats.size());
    bindings->genericBindings = CopyToAllocator(floats, allocator, refused);
    bindings->pptrBindingCount = uint32_t(references.size());
    bindings->pptrBindings = CopyToAllocator(references, allocator, refused);
    bindings->animatedTransformCount = animatedTransforms;
    bindings->transformBindingCount = uint32_t(transforms.size());
    bindings->transformBindings = CopyToAllocator(transforms, allocator, refused);
    bindings->constantValueCount = uint32_t(constants.size());
    bindings->constantValues = CopyToAllocator(constants, allocator, refused);
    // BuildLayout reads the copied arrays, so it must not run after a refused copy.
    if (!refused)
        set->m_DynamicValueConstant = BuildLayout(*bindings, allocator);
    // The order of the tests matters, because BuildLayerMasks dereferences the layout.
    if (refused || set->m_DynamicValueConstant == nullptr || !BuildLayerMasks(*controller, *bindings, *set, allocator))
    {
        DestroyAnimationSetBindings(bindings, allocator);
        return nullptr;
    }

    // Parameters driven by curves: float values come first in the layout, so binding i is value i.
    for (uint32_t i = 0; i < bindings->genericBindingCount; ++i)
        if (bindings->genericBindings[i].classID == ClassID_Animator)
        {
            // The controller's parameter is found by the binding's attribute. If binding 2 matches
            // parameter 5, entry 5 of the map becomes 2; bindings without a matching parameter are
            // passed over.
            const int32_t parameter = kinetra::FindValueIndex(controller->m_Values.Get(), bindings->genericBindings[i].attribute);
            if (parameter >= 0)
                set->m_ControllerToDynamicIndex[parameter] = int32_t(i);
        }
    const int32_t gravity = kinetra::FindValueIndex(set->m_DynamicValueConstant, kinetra::CRCKey(kinetra::eGravityWeight));
    // Ids of transforms are paths and share the field with attributes, so a match counts only if
    // it is a float value. The stored number is a float slot; without such a match the field is
    // left as it was.
    if (gravity >= 0 && set->m_DynamicValueConstant->m_ValueArray[gravity].m_Type == kinetra::kValueFloat)
        set->m_GravityValueIndex = int32_t(set->m_DynamicValueConstant->m_ValueArray[gravity].m_Index);
    return bindings;
}

// Also used on a partly built object after a failure. A null argument does nothing.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Arrays are null where their list was empty or the copy was refused.
    for (void* array : {static_cast<void*>(bindings->genericBindings), static_cast<void*>(bindings->pptrBindings),
                        static_cast<void*>(bindings->transformBindings), static_cast<void*>(bindings->constantValues)})
        if (array != nullptr)
            allocator.Deallocate(array);
    // The set must go before the bindings object, which holds the pointer to it.
    kinetra::animation::DestroyAnimationSet(bindings->animationSet, allocator);
    allocator.Deallocate(bindings);
}
} // namespace Animation
} // namespace QuarnEngine
