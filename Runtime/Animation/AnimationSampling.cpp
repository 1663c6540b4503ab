// The sampling half of the legacy animation component: bindings kept current, blending states and
// their weights chosen per layer, curves evaluated at the states' wrapped times and written into
// the bound properties, additive states on top, and the animated transforms told once.

#include <algorithm>
#include <cmath>
#include <memory>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationTempArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A state at or below this weight does not blend, and weights whose total does not exceed it are
// all set to 0.
const float kWeightEpsilon = 0.0001f;
const float kRotationEpsilon = 1e-5f;


// A cached hash of 0 means not computed yet; the computed value is written back into the clip's
// curve, so later calls skip the work. Code that changes a curve's path or attribute must set its
// hash back to 0, or the old identity stays in use.
CurveID MakeCurveID(const std::string& path, int classID, const char* attribute, MonoScript* script, uint32_t& cachedHash)
{
    CurveID id(path.c_str(), classID, attribute, script, cachedHash);
    if (cachedHash == 0)
    {
        id.CalculateHash();
        cachedHash = id.hash;
    }
    return id;
}

// The class and attribute names must match those in AssignStateCurves, which looks the same
// identities up again. Curves with fewer than two keys are inserted here too, although no state is
// given them later.
void InsertAnimationClipCurveIDs(CurveIDLookup& lookup, AnimationClip& clip)
{
    for (AnimationClip::QuaternionCurve& curve : clip.GetRotationCurves())
        AnimationBinder::InsertCurveIDIntoLookup(lookup, MakeCurveID(curve.path, ClassID_Transform, "m_LocalRotation", nullptr, curve.hash));
    for (AnimationClip::Vector3Curve& curve : clip.GetPositionCurves())
        AnimationBinder::InsertCurveIDIntoLookup(lookup, MakeCurveID(curve.path, ClassID_Transform, "m_LocalPosition", nullptr, curve.hash));
    for (AnimationClip::Vector3Curve& curve : clip.GetScaleCurves())
        AnimationBinder::InsertCurveIDIntoLookup(lookup, MakeCurveID(curve.path, ClassID_Transform, "m_LocalScale", nullptr, curve.hash));
    for (AnimationClip::FloatCurve& curve : clip.GetFloatCurves())
        AnimationBinder::InsertCurveIDIntoLookup(lookup, MakeCurveID(curve.path, curve.classID, curve.attribute.c_str(), curve.script, curve.hash));
}

// The values a clip curve holds; the blends read a state's curve by its bound property's kind.
enum CurveValues
{
    kRotationValues,
    kVectorValues,
    kFloatValues,
};

const char* const kCurveValueNames[] = {"rotation", "vector", "float"};

// Position and scale share the vector curve type; a kind that is none of the three transform kinds
// counts as float.
CurveValues ValuesForKind(int kind)
{
    if (kind == kBindLocalRotation)
        return kRotationValues;
    return kind == kBindLocalPosition || kind == kBindLocalScale ? kVectorValues : kFloatValues;
}

// A curve whose identity binds a property of another kind (a float curve naming a transform's
// position, say) would be read as that kind's curve: it is reported and left unbound.
void AssignBoundCurve(const CurveIDLookup& lookup, const CurveID& id, void* curve, CurveValues values,
                      const AnimationBinder::BoundCurves& bound, AnimationState& state, const AnimationClip& clip)
{
    const int index = AnimationBinder::FindCurveIDInLookup(lookup, id);
    if (index < 0)
        return;
    // The lookup's index is also the position in the bound array and in the state's curve array,
    // so the three must be kept in step.
    const BoundCurveDeprecated& target = bound[size_t(index)];
    const int kind = target.GetKind();
    if (kind != kBindNone && ValuesForKind(kind) != values)
    {
        ErrorStringObject(Format("Animation Clip %s: its %s curve '%s' of '%s' is bound to a property that takes a %s curve; the curve is not bound.",
                                 clip.GetName(), kCurveValueNames[values], id.attribute, id.path, kCurveValueNames[ValuesForKind(kind)]),
                          clip.GetInstanceID());
        return;
    }
    // The range test relies on the transform kinds lying next to each other in the enum, and only
    // for them is targetObject a Transform. When the state does not mix this transform its slot is
    // not set, just as if the clip had no such curve.
    if (kind >= kBindLocalPosition && kind <= kBindLocalScale &&
        !state.ShouldMixTransform(*static_cast<Transform*>(target.targetObject)))
        return;
    // The slot points into the clip's own curve storage and nothing is copied, so the clip's curve
    // vectors must not be resized while states still hold these pointers. If two curves of a clip
    // share an identity, the later one wins.
    state.GetCurves()[index] = curve;
}

// Only curves with at least two keys are assigned. The blends can therefore evaluate any curve
// they find, and BlendAdditive can read key 0 without checking. A state whose curve was skipped
// takes no share in that property's weights.
void AssignStateCurves(const CurveIDLookup& lookup, const AnimationBinder::BoundCurves& bound, AnimationState& state)
{
    AnimationClip& clip = *state.GetClip();
    for (AnimationClip::QuaternionCurve& curve : clip.GetRotationCurves())
        if (curve.curve.GetKeyCount() >= 2)
            AssignBoundCurve(lookup, MakeCurveID(curve.path, ClassID_Transform, "m_LocalRotation", nullptr, curve.hash), &curve.curve,
                             kRotationValues, bound, state, clip);
    for (AnimationClip::Vector3Curve& curve : clip.GetPositionCurves())
        if (curve.curve.GetKeyCount() >= 2)
            AssignBoundCurve(lookup, MakeCurveID(curve.path, ClassID_Transform, "m_LocalPosition", nullptr, curve.hash), &curve.curve,
                             kVectorValues, bound, state, clip);
    for (AnimationClip::Vector3Curve& curve : clip.GetScaleCurves())
        if (curve.curve.GetKeyCount() >= 2)
            AssignBoundCurve(lookup, MakeCurveID(curve.path, ClassID_Transform, "m_LocalScale", nullptr, curve.hash), &curve.curve,
                             kVectorValues, bound, state, clip);
    for (AnimationClip::FloatCurve& curve : clip.GetFloatCurves())
        if (curve.curve.GetKeyCount() >= 2)
            AssignBoundCurve(lookup, MakeCurveID(curve.path, curve.classID, curve.attribute.c_str(), curve.script, curve.hash), &curve.curve,
                             kFloatValues, bound, state, clip);
}

// Blend mode 0 is the weighted blend; mode 1 is handled apart in BlendAdditive. The weight must
// exceed the epsilon, so a state fading out stops taking part slightly before it reaches 0.
bool IsBlending(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kWeightEpsilon && state.GetBlendMode() == 0;
}

// The normalised weights of the states for one property: higher layers take weight first, what they
// leave goes to the layers below, and the participants always sum to 1 (or all get 0).
template<bool kUseMask>
void CalculateWeights(AnimationState** states, int count, int curveIndex, float* weights, uint32_t mask)
{
    // The code below reads states[0] and writes sums[0], so an empty list has to leave here.
    if (count == 0)
        return;
    AnimationTempArray<float> sums{size_t(count)};
    AnimationTempArray<int> groups{size_t(count)};
    int group = 0;
    int previousLayer = states[0]->GetLayer();
    sums[0] = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        AnimationState& state = *states[i];
        // With a mask, bit i alone decides for state i and curveIndex is not used. Without one,
        // the state must be blending and hold a curve for this property.
        const bool participates = kUseMask ? ((mask >> i) & 1u) != 0
                                           : IsBlending(state) && state.GetCurves() != nullptr && state.GetCurves()[curveIndex] != nullptr;
        if (participates && state.GetLayer() != previousLayer)
            sums[size_t(++group)] = 0.0f;
        previousLayer = state.GetLayer();
        if (participates)
        {
            sums[size_t(group)] += state.GetWeight();
            groups[size_t(i)] = group;
        }
        else
        {
            groups[size_t(i)] = -1;
        }
    }
    // Each sum is turned into the scale for its group. For sums 0.3 and 1.0 the first scale is 1
    // and leaves 0.7, and the second is 0.7 and leaves 0. A sum of 2.0 gets scale 0.5 and leaves
    // nothing, because the remainder is held at 0.
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        const float sum = sums[size_t(g)];
        const float scale = remaining * (1.0f / std::max(sum, 1.0f));
        remaining = std::max(0.0f, remaining - remaining * sum);
        sums[size_t(g)] = scale;
    }
    // Dividing by the total makes up for weight that nobody took: a single state of weight 0.3
    // first gets 0.3 and ends at 1, so it drives the property fully.
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const int g = groups[size_t(i)];
        weights[i] = g < 0 ? 0.0f : states[i]->GetWeight() * sums[size_t(g)];
        total += weights[i];
    }
    // Set to 0 rather than scaled by 0: an infinite weight leaves NaN weights (infinity times a
    // scale of 0), and those would write NaN into the properties.
    if (total > kWeightEpsilon)
        for (int i = 0; i < count; ++i)
            weights[i] *= 1.0f / total;
    else
        for (int i = 0; i < count; ++i)
            weights[i] = 0.0f;
}

// A weighted sum of rotations is shorter than unit length unless they agree, and opposite ones can
// cancel out. Below the epsilon the direction means nothing and the division could give
// infinities, so identity is returned.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < kRotationEpsilon)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return q / length;
}

// Consecutive writes to one object's fields end in one AwakeFromLoad of it.
class FieldNotifier
{
public:
    // Call this after the write. A change of object notifies the previous one, whose run is over,
    // while the new one waits for its own last write. Writes to A, A, B, A give three
    // notifications: A, B, A. Kinds other than float and bool are ignored and do not end a run.
    void Wrote(const BoundCurveDeprecated& bound)
    {
        const int kind = bound.GetKind();
        if ((kind != kBindFloat && kind != kBindBool) || bound.targetObject == m_Last)
            return;
        Flush();
        m_Last = bound.targetObject;
    }
    // No destructor does this, so each blend must call it after its loop or the last object
    // written is never told.
    void Flush()
    {
        if (m_Last != nullptr)
            m_Last->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Last = nullptr;
    }

private:
    Object* m_Last = nullptr;
};
} // namespace

// The order matters. Validation comes first because it can ask for the rebind done right after it;
// sorting must precede the blends, whose layer weights depend on the state order; additive states
// need the blended values in place. The transforms are told last, once their values are final.
void Animation::SampleInternal()
{
    ValidateBoundCurves();
    if (m_DirtyMask != 0)
    {
        if ((m_DirtyMask & kRebindDirtyMask) != 0)
            RebuildStateForEverything();
        if ((m_DirtyMask & kSortDirtyMask) != 0)
            SortAnimationStates();
    }
    // BlendOptimized reads the first bound curve unconditionally, so it must not be reached with
    // an empty array.
    if (m_BoundCurves.empty())
        return;
    if (!RebuildBoundStateMask())
        BlendGeneric();
    else if (m_ActiveStateCount != 0)
        BlendOptimized();
    BlendAdditive();
    SendTransformChangedToCachedTransform();
}

void Animation::ValidateBoundCurves()
{
    // Curves of one target usually follow each other: its id is looked up once per run.
    int checkedID = 0;
    Object* checkedObject = nullptr;
    for (const BoundCurveDeprecated& bound : m_BoundCurves)
    {
        if (bound.targetInstanceID == 0 && bound.targetObject == nullptr)
            continue;
        // A null result is not remembered as an answer: the next entry looks its id up again, even
        // when the id is the same.
        if (bound.targetInstanceID != checkedID || checkedObject == nullptr)
        {
            checkedID = bound.targetInstanceID;
            checkedObject = Object::IDToPointerNoThreadCheck(checkedID);
        }
        // The id no longer leads to the object that was bound, so the stored target pointers
        // cannot be used. All bindings are dropped and a rebind is requested, which SampleInternal
        // carries out in the same call. The return is needed because clearing the array ends the
        // validity of the loop's iterators.
        if (checkedObject != bound.targetObject)
        {
            m_BoundCurves.clear();
            m_DirtyMask |= kRebindDirtyMask;
            return;
        }
    }
}

// Works in two passes over the states. The first gathers the curve identities of all clips in one
// lookup, so that a property animated by several clips gets a single index; the second gives each
// state an array with one slot per bound property and fills in its curves. Without a root
// transform nothing is bound, yet the rebind flag is still cleared.
void Animation::RebuildStateForEverything()
{
    CurveIDLookupPtr lookup = AnimationBinder::InitCurveIDLookup();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_States)
            if (state->GetClip() != nullptr)
                InsertAnimationClipCurveIDs(*lookup, *state->GetClip());
        GetAnimationBinder().BindCurves(*lookup, *root, m_BoundCurves, m_TransformRoots, m_TransformChangeMask);
        // Must come before the states allocate their arrays, since the bound array's size at that
        // point sets their length.
        AnimationBinder::RemoveUnboundCurves(*lookup, m_BoundCurves);
        for (AnimationState* state : m_States)
        {
            state->CleanupCurves();
            state->AllocateCurves(int(m_BoundCurves.size()));
            if (state->GetClip() != nullptr)
                AssignStateCurves(*lookup, m_BoundCurves, *state);
        }
    }
    // The masks belong to the previous bindings. A count of 0 makes RebuildBoundStateMask compute
    // them again as soon as any state blends, even if the active states are the same ones.
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~kRebindDirtyMask;
}

void Animation::SortAnimationStates()
{
    // Higher layers come first, as CalculateWeights hands out weight from the front: layers 0, 2,
    // 1 become 2, 1, 0. Within a layer the name decides, in descending order, so the result does
    // not depend on the order in which states were added.
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* lhs, const AnimationState* rhs) {
        if (lhs->GetLayer() != rhs->GetLayer())
            return lhs->GetLayer() > rhs->GetLayer();
        return lhs->GetName() > rhs->GetName();
    });
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~kSortDirtyMask;
}

// Collects the blending states in sorted order and gives each bound curve a mask of those that
// animate it. False means the states do not fit the fixed array and the caller must use
// BlendGeneric.
bool Animation::RebuildBoundStateMask()
{
    int taken = 0;
    bool changed = false;
    size_t i = 0;
    for (; i < m_States.size() && taken < kMaxActiveStates; ++i)
    {
        AnimationState* state = m_States[i];
        if (!IsBlending(*state))
            continue;
        if (m_ActiveStates[taken] != state)
            changed = true;
        m_ActiveStates[taken++] = state;
    }
    // The states past this point have not been looked at, so the answer is false even if none of
    // them blends.
    if (taken == kMaxActiveStates && i < m_States.size())
        return false;
    if (!changed && taken == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = taken;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        // Bit k stands for m_ActiveStates[k]: when the first and third active states have a curve
        // here, the mask is 1 + 4 = 5. The mask has 32 bits, so kMaxActiveStates must not exceed
        // 32.
        uint32_t mask = 0;
        for (int k = 0; k < taken; ++k)
            if (m_ActiveStates[k]->GetCurves() != nullptr && m_ActiveStates[k]->GetCurves()[j] != nullptr)
                mask |= 1u << k;
        m_BoundCurves[j].mask = mask;
    }
    return true;
}

// Neighbouring properties are mostly animated by the same states, so the weights are computed
// again only when the mask differs from the previous property's. The curve index passed is 0
// because the masked form of CalculateWeights does not use it.
void Animation::BlendOptimized()
{
    const int count = m_ActiveStateCount;
    float weights[kMaxActiveStates];
    uint32_t weightMask = m_BoundCurves[0].mask;
    CalculateWeights<true>(m_ActiveStates, count, 0, weights, weightMask);
    FieldNotifier notifier;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[j];
        if (bound.mask != weightMask)
        {
            weightMask = bound.mask;
            CalculateWeights<true>(m_ActiveStates, count, 0, weights, weightMask);
        }
        // No active state animates this property, so it keeps its value; going on would write a
        // zero sum into it.
        if (bound.mask == 0)
            continue;
        const int kind = bound.GetKind();
        switch (kind)
        {
        case kBindNone:
            break;
        case kBindLocalPosition:
        case kBindLocalScale:
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (int k = 0; k < count; ++k)
                if ((bound.mask >> k) & 1u)
                    sum += static_cast<AnimationCurveVec3*>(m_ActiveStates[k]->GetCurves()[j])->EvaluateClamp(m_ActiveStates[k]->GetWrappedTime()) * weights[k];
            *static_cast<Vector3f*>(bound.targetPtr) = sum;
            // The value was written straight into the transform's memory, so the type that depends
            // on the scale has to be brought up to date by hand.
            if (kind == kBindLocalScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
            break;
        }
        case kBindLocalRotation:
        {
            Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (int k = 0; k < count; ++k)
            {
                if (((bound.mask >> k) & 1u) == 0)
                    continue;
                const Quaternionf q = static_cast<AnimationCurveQuat*>(m_ActiveStates[k]->GetCurves()[j])->EvaluateClamp(m_ActiveStates[k]->GetWrappedTime());
                // q and -q are the same rotation, but adding them with opposite signs would
                // cancel. Each sample is therefore turned to the side of the sum so far; the first
                // one meets a zero sum, has a dot product of 0 and keeps its sign.
                sum = sum + q * (Dot(q, sum) < 0.0f ? -weights[k] : weights[k]);
            }
            *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeOrIdentity(sum);
            break;
        }
        default:
        {
            float sum = 0.0f;
            for (int k = 0; k < count; ++k)
                if ((bound.mask >> k) & 1u)
                    sum += static_cast<AnimationCurve*>(m_ActiveStates[k]->GetCurves()[j])->EvaluateClamp(m_ActiveStates[k]->GetWrappedTime()) * weights[k];
            AnimationBinder::SetFloatValue(bound, sum);
            notifier.Wrote(bound);
            break;
        }
        }
    }
    notifier.Flush();
}

// The slower path for more states than the masks can hold. It goes through all states for each
// property and computes the weights anew each time, so it needs neither m_ActiveStates nor the
// masks.
void Animation::BlendGeneric()
{
    const int count = int(m_States.size());
    AnimationTempArray<float> weights{size_t(count)};
    FieldNotifier notifier;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[j];
        const int kind = bound.GetKind();
        if (kind == kBindNone)
            continue;
        CalculateWeights<false>(m_States.data(), count, int(j), weights.data(), 0);
        bool contributed = false;
        Vector3f vectorSum(0.0f, 0.0f, 0.0f);
        Quaternionf rotationSum(0.0f, 0.0f, 0.0f, 0.0f);
        float floatSum = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            AnimationState& state = *m_States[size_t(k)];
            // The weight tested here is the normalised one, so a state can pass IsBlending and
            // still be skipped for this property when the layers above leave it almost nothing.
            if (state.GetCurves() == nullptr || state.GetCurves()[j] == nullptr || weights[size_t(k)] <= kWeightEpsilon)
                continue;
            contributed = true;
            const float weight = weights[size_t(k)];
            void* curve = state.GetCurves()[j];
            if (kind == kBindLocalPosition || kind == kBindLocalScale)
                vectorSum += static_cast<AnimationCurveVec3*>(curve)->EvaluateClamp(state.GetWrappedTime()) * weight;
            else if (kind == kBindLocalRotation)
            {
                const Quaternionf q = static_cast<AnimationCurveQuat*>(curve)->EvaluateClamp(state.GetWrappedTime());
                rotationSum = rotationSum + q * (Dot(q, rotationSum) < 0.0f ? -weight : weight);
            }
            else
                floatSum += static_cast<AnimationCurve*>(curve)->EvaluateClamp(state.GetWrappedTime()) * weight;
        }
        // Leaves the property as it is; the sums are still zero and would otherwise overwrite it.
        if (!contributed)
            continue;
        if (kind == kBindLocalPosition || kind == kBindLocalScale)
        {
            *static_cast<Vector3f*>(bound.targetPtr) = vectorSum;
            if (kind == kBindLocalScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        }
        else if (kind == kBindLocalRotation)
        {
            *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeOrIdentity(rotationSum);
        }
        else
        {
            AnimationBinder::SetFloatValue(bound, floatSum);
            notifier.Wrote(bound);
        }
    }
    notifier.Flush();
}

// Adds to position, rotation and scale the difference between each additive curve's current value
// and its first key. It starts from what the target holds now, so it must run after the weighted
// blend. Weights are not shared between states: each is clamped to 0..1 and applied in full. Float
// and bool properties are not touched.
void Animation::BlendAdditive()
{
    AnimationTempArray<AnimationState*> additive{m_States.size()};
    size_t count = 0;
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == 1 && state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > kWeightEpsilon)
            additive[count++] = state;
    if (count == 0)
        return;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[j];
        const int kind = bound.GetKind();
        if (kind < kBindLocalPosition || kind > kBindLocalScale)
            continue;
        bool contributed = false;
        if (kind == kBindLocalRotation)
        {
            Quaternionf current = *static_cast<Quaternionf*>(bound.targetPtr);
            for (size_t k = 0; k < count; ++k)
            {
                AnimationState& state = *additive[k];
                if (state.GetCurves() == nullptr || state.GetCurves()[j] == nullptr)
                    continue;
                contributed = true;
                const AnimationCurveQuat& curve = *static_cast<AnimationCurveQuat*>(state.GetCurves()[j]);
                const float w = std::min(std::max(state.GetWeight(), 0.0f), 1.0f);
                const Quaternionf reference = curve.GetKey(0).value;
                // The rotation that leads from the first key to the current sample; for unit
                // quaternions the conjugate is the inverse.
                Quaternionf d = Conjugate(reference) * curve.EvaluateClamp(state.GetWrappedTime());
                // Of the two quaternions for this rotation, the one with positive w is taken, so
                // that scaling by the weight follows the shorter way round.
                if (d.w < 0.0f)
                    d = -d;
                // Blends from identity to d and normalises: weight 0 gives identity and weight 1
                // gives d. For a turn of 90 degrees about x at weight 0.5, x is 0.354 and w is
                // 0.854, which normalise to 0.383 and 0.924, a turn of 45 degrees.
                const Quaternionf a = Normalize(Quaternionf(w * d.x, w * d.y, w * d.z, 1.0f + w * (d.w - 1.0f)));
                // Multiplied on the right, so each difference acts in the frame of the rotation
                // built so far, and the order of the states affects the result.
                current = current * a;
            }
            if (contributed)
                *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeOrIdentity(current);
            continue;
        }
        Vector3f value = *static_cast<Vector3f*>(bound.targetPtr);
        for (size_t k = 0; k < count; ++k)
        {
            AnimationState& state = *additive[k];
            if (state.GetCurves() == nullptr || state.GetCurves()[j] == nullptr)
                continue;
            contributed = true;
            const AnimationCurveVec3& curve = *static_cast<AnimationCurveVec3*>(state.GetCurves()[j]);
            const float w = std::min(std::max(state.GetWeight(), 0.0f), 1.0f);
            // With a first key of 1, a current value of 3 and weight 0.5, this adds 1.
            value += (curve.EvaluateClamp(state.GetWrappedTime()) - curve.GetKey(0).value) * w;
        }
        if (!contributed)
            continue;
        *static_cast<Vector3f*>(bound.targetPtr) = value;
        if (kind == kBindLocalScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
    }
}

// The blends write positions, rotations and scales through raw pointers, which tells nobody, so
// the change is announced here once per cached root. The animation flag is added only for
// components that animate physics.
void Animation::SendTransformChangedToCachedTransform()
{
    const int mask = m_TransformChangeMask | (m_AnimatePhysics ? kTransformChangeAnimation : 0);
    for (Transform* transform : m_TransformRoots)
        transform->SendTransformChanged(mask);
}
