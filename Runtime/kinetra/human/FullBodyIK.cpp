/*
 * Bends a pose toward its look target and limb goals one joint at a time. Solver reads joint
 * positions from the global pose, makes each turn there and writes it straight back to the local
 * pose, which holds the result. A turn refreshes only its own node, so nodes further down the
 * chain stay stale until Chain recomputes them, and a later stage calls Chain before it reads
 * them. FullBodySolve fixes the order: clamp the target, turn body, head and eyes, then solve all
 * limb positions before all limb rotations.
 */
#include "Runtime/kinetra/human/FullBodyIK.h"

#include <cmath>

#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/human/Retarget.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"

namespace kinetra
{
namespace human
{
using math::float1;
using math::float4;
using math::xform;
using skeleton::SkeletonPose;

namespace
{
// A NaN passes through unchanged (it is neither below 0 nor above 1).
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

class Solver
{
public:
    Solver(const Human* human, SkeletonPose* local, SkeletonPose* global)
        : m_Human(human), m_Skeleton(human->m_Skeleton.Get()), m_Local(local), m_Global(global), m_G(global->m_X.Get())
    {
    }

    // Gives −1 for an optional bone the human lacks. Position and ApplyDelta index with the result
    // untested, so chest, neck and eyes are tested first; spine, head and limb bones are always
    // mapped.
    int32_t Node(uint32_t bone) const { return m_Human->m_HumanBoneIndex[bone]; }
    const float4& Position(int32_t node) const { return m_G[node].t; }
    void Chain(int32_t node, int32_t stop) { skeleton::SkeletonPoseComputeGlobal(m_Skeleton, m_Local, m_Global, node, stop); }

    // The head's rotation in its bone frame: the eyes look along its −y.
    float4 HeadFrame() const
    {
        const int32_t head = Node(kHead);
        return AddAxis(m_Human, head, m_G[head].q);
    }

    // Between the eyes of the reference pose, carried by the head; the head's position without both eyes.
    float4 EyesPoint() const
    {
        const int32_t head = Node(kHead), left = Node(kLeftEye), right = Node(kRightEye);
        const xform& h = m_G[head];
        if (left < 0 || right < 0)
            return h.t;
        const xform* reference = m_Human->m_SkeletonPose->m_X.Get();
        // The reference pose is local, so these are offsets from the eyes' parent, which is taken
        // to be the head.
        const float4 mid = (reference[left].t + reference[right].t) * float1(0.5f);
        return h.t + math::quatMulVec(h.q, h.s * mid);
    }

    // The delta is a turn in global space, hence the left factor. The global rotation has to
    // change first, because the local one is derived from it.
    void ApplyDelta(int32_t node, const float4& delta)
    {
        m_G[node].q = math::quatNormalize(math::quatMul(delta, m_G[node].q));
        skeleton::SkeletonPoseComputeLocalQ(m_Skeleton, m_Global, m_Local, node, node);
    }

    // The target within the cone the clamp weight leaves: the turn from the current look direction
    // shrinks until its cosine reaches c.
    float4 ClampTarget(const float4& target, float clamp) const
    {
        const float4 o = EyesPoint();
        const float4 v = target - o;
        // The look direction stretched to the target's distance, so the arc from f to v is purely
        // a turn.
        const float4 f = math::quatMulVec(HeadFrame(), float4(0.0f, -math::length(v), 0.0f, 0.0f));
        float4 a = math::quatArcRotate(f, v);
        // q and −q are the same rotation; the one with w not below 0 turns the shorter way, and
        // its w is the cosine of half the turn.
        if (a.w() < 0.0f)
            a = -a;
        // Half the allowed turn, as a cosine to compare with a.w(). Clamp 0.5 gives cos 45° ≈
        // 0.707, so turns up to 90° pass unchanged. A clamp above 0 keeps c above 0, which the
        // reciprocal below needs.
        const float c = std::cos((1.0f - clamp) * 180.0f * 0.017453292f * 0.5f);
        float4 q = a;
        if (c > a.w())
        {
            // k grows from 0 at the cone's edge to 1 at a half turn. For a target straight behind,
            // w is near 0, k near 1 and keep near 0, so q is nearly the identity and the target
            // lands straight ahead.
            const float k = (c - a.w()) * math::rcp(c);
            const float keep = 1.0f - k;
            q = float4(a.x() * keep, a.y() * keep, a.z() * keep, c + (1.0f - c) * k);
        }
        // f turned by the unnormalised q.
        const float4 u(q.x(), q.y(), q.z(), 0.0f);
        const float w = q.w();
        return o + u * float1(2.0f * float(math::dot(u, f))) + f * float1(2.0f * (w * w) - 1.0f) + math::cross(u, f) * float1(2.0f * w);
    }

    void Body(const float4& target, float weight)
    {
        const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
        const int32_t spine = Node(kSpine), chest = Node(kChest), head = Node(kHead);
        // With a chest the spine takes half the weight and the chest then works on what remains
        // with the full weight: 0.8 gives 0.4, then 0.8. Without one the spine gets it all.
        const float spineWeight = chest >= 0 ? weight * 0.5f : weight;
        ApplyDelta(spine, GetLookAtDeltaQ(Position(spine), Position(head), HeadFrame(), up, target, float1(spineWeight)));
        if (chest >= 0)
        {
            // The chest's turn is measured from the head as the spine's turn has moved it.
            Chain(head, spine);
            ApplyDelta(chest, GetLookAtDeltaQ(Position(chest), Position(head), HeadFrame(), up, target, float1(weight)));
        }
    }

    void Head(const float4& target, float weight)
    {
        const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
        const int32_t spine = Node(kSpine), neck = Node(kNeck), head = Node(kHead);
        Chain(head, spine);
        if (neck >= 0)
            ApplyDelta(neck, GetLookAtDeltaQ(Position(neck), EyesPoint(), HeadFrame(), up, target, float1(weight * 0.5f)));
        // The first pass starts from the head as the chain left it, before the neck's turn.
        for (int pass = 0; pass < 3; ++pass)
        {
            // The squared weight softens partial weights, as it is applied in all three passes:
            // 0.5 gives 0.25 a pass, while 1 stays 1.
            ApplyDelta(head, GetLookAtDeltaQ(Position(head), EyesPoint(), HeadFrame(), up, target, float1(weight * weight)));
            // Brings the head's position up to date with its turned parent, so the next pass
            // corrects what is left.
            Chain(head, head);
        }
    }

    void Eyes(const float4& target, float weight)
    {
        const float4 back(-1.0f, 0.0f, 0.0f, 0.0f);
        const int32_t spine = Node(kSpine);
        for (uint32_t bone : {kLeftEye, kRightEye})
        {
            const int32_t eye = Node(bone);
            if (eye < 0)
                continue;
            // The head and body stages may have moved the eye's parents, or may not have run at
            // all; the chain is rebuilt either way.
            Chain(eye, spine);
            const float4 eyeFrame = AddAxis(m_Human, eye, m_G[eye].q);
            ApplyDelta(eye, GetLookAtDeltaQ(Position(eye), Position(eye), eyeFrame, back, target, float1(weight)));
        }
    }

    void LimbPosition(uint32_t goalIndex, const HumanGoal& goal)
    {
        const HumanGoalInfo& info = s_HumanGoalInfo[goalIndex];
        const int32_t top = Node(info.m_TopIndex), mid = Node(info.m_MidIndex), end = Node(info.m_EndIndex);
        Chain(end, Node(kHips));
        const float weight = Clamp01(goal.m_WeightT);
        const float4& position = goal.m_X.t;
        // Where the end would be at this weight: with weight 0.25 and the goal 4 units away, 1
        // unit along. Only the length adjustment aims here; the bend gets the full goal together
        // with the weight, so the weight is not applied twice.
        const float4 halfway = Position(end) + (position - Position(end)) * float1(weight);
        const bool leg = goalIndex == kLeftFootGoal || goalIndex == kRightFootGoal;
        const float stretch = weight * (leg ? m_Human->m_LegStretch : m_Human->m_ArmStretch);
        skeleton::Skeleton2BoneAdjustLength(m_Skeleton, top, mid, end, halfway, float1(stretch), m_Local, m_Global);
        // The adjustment changes the limb's translations, so the bend needs fresh joint positions.
        Chain(end, top);
        skeleton::Skeleton2BoneIK(m_Skeleton, top, mid, end, position, weight, m_Local, m_Global);
    }

    void LimbRotation(uint32_t goalIndex, const HumanGoal& goal, SkeletonPose* scratch)
    {
        const HumanGoalInfo& info = s_HumanGoalInfo[goalIndex];
        const int32_t node = Node(info.m_Index);
        Chain(Node(info.m_EndIndex), Node(kHips));
        const float4 q = AddAxis(m_Human, node, m_G[node].q);
        // Flips the goal into the same half of quaternion space as q; otherwise the linear blend
        // could take the long way round or come close to zero length.
        const float4 g = float(math::dot(q, goal.m_X.q)) < 0.0f ? -goal.m_X.q : goal.m_X.q;
        const float4 blended = math::quatNormalize(q + (g - q) * float1(Clamp01(goal.m_WeightR)));
        // The blend was made in the goal's bone frame, so the frame is taken off again to get a
        // node rotation.
        ReachGoalRotation(m_Human, RemoveAxis(m_Human, node, blended), goalIndex, m_Local, m_Global, scratch);
    }

private:
    const Human* m_Human;
    const skeleton::Skeleton* m_Skeleton;
    SkeletonPose* m_Local;
    SkeletonPose* m_Global;
    xform* m_G;
};
} // namespace

void FullBodySolve(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global, SkeletonPose* scratch)
{
    Solver solver(human, local, global);
    const float4& weights = pose->m_LookAtWeight;
    const float clamp = Clamp01(weights.x()), body = Clamp01(weights.y()), head = Clamp01(weights.z()), eyes = Clamp01(weights.w());

    float4 target = pose->m_LookAtPosition;
    // Has to run before the body turns, since the cone is measured from the head's direction on
    // entry. A NaN weight fails this test and the ones below, so its stage is skipped.
    if (clamp > 0.0f)
        target = solver.ClampTarget(target, clamp);
    if (body > 0.0f)
        solver.Body(target, body);
    if (head > 0.0f)
        solver.Head(target, head);
    if (eyes > 0.0f)
        solver.Eyes(target, eyes);

    for (uint32_t i = 0; i < kGoalCount; ++i)
        if (pose->m_GoalArray[i].m_WeightT > 0.0f)
            solver.LimbPosition(i, pose->m_GoalArray[i]);
    // A separate loop, since bending a limb also turns its end bone; the rotation goal has to be
    // applied last to hold.
    for (uint32_t i = 0; i < kGoalCount; ++i)
        if (pose->m_GoalArray[i].m_WeightR > 0.0f)
            solver.LimbRotation(i, pose->m_GoalArray[i], scratch);
}
} // namespace human
} // namespace kinetra
