#pragma once
// A humanoid built in code for the solver tests and benchmarks: 55 nodes standing in a T-pose (root,
// hips at (0, 1, 0), legs 0.45 + 0.45 down from (±0.1, 1, 0), shoulders meeting the upper arms at
// (±0.2, 1.5, 0), arms along ±x, a head looking along +z, both hands with five three-phalange
// fingers), every human bone mapped, the left side at −x. Every bone but the root and the hips has
// an axes record whose frame points x along the bone (m_PreQ = m_PostQ, so zero muscles are the
// reference pose) with limits, signs and mapping types by body part; the right side's y and z signs
// are negative. Variants leave out the chest, the neck, the shoulders or the eyes: their children
// hang from the nearest present ancestor at the same place, or stretch the legs and the arms (the
// hips rise with the legs, the feet stay on the ground).
#include <cmath>
#include <vector>

#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

namespace humanoidtest
{
using math::float4;
namespace human = kinetra::human;
namespace skeleton = kinetra::skeleton;

struct Options
{
    bool chest = true;
    bool neck = true;
    bool shoulders = true;
    bool eyes = true;
    // Factors on the lengths of the upper and lower legs and of the upper and lower arms.
    float legs = 1.0f;
    float arms = 1.0f;
};

// The rotation by angle about the unit axis (x, y, z).
inline float4 About(float angle, float x, float y, float z)
{
    const float s = std::sin(angle * 0.5f);
    return float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// Rotations equal up to sign.
inline ::testing::AssertionResult SameRotation(const float4& expected, const float4& actual, float tolerance)
{
    const float4 aligned = float(math::dot(expected, actual)) < 0.0f ? -actual : actual;
    return Float4Near(expected, aligned, tolerance);
}

// The unit quaternion of the frame whose x axis is x and whose y axis is y with the part along x
// removed.
inline float4 FrameRotation(const float4& xAxis, const float4& yAxis)
{
    double x[3] = {xAxis.x(), xAxis.y(), xAxis.z()}, y[3] = {yAxis.x(), yAxis.y(), yAxis.z()};
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& v : x)
        v /= xl;
    const double along = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    for (int i = 0; i < 3; ++i)
        y[i] -= along * x[i];
    const double yl = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    for (double& v : y)
        v /= yl;
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    // m[r][c]: component r of column c.
    const double m[3][3] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}};
    const double trace = m[0][0] + m[1][1] + m[2][2];
    double q[4];
    if (trace > 0.0)
    {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q[3] = 0.25 * s;
        q[0] = (m[2][1] - m[1][2]) / s;
        q[1] = (m[0][2] - m[2][0]) / s;
        q[2] = (m[1][0] - m[0][1]) / s;
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        q[3] = (m[2][1] - m[1][2]) / s;
        q[0] = 0.25 * s;
        q[1] = (m[0][1] + m[1][0]) / s;
        q[2] = (m[0][2] + m[2][0]) / s;
    }
    else if (m[1][1] > m[2][2])
    {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        q[3] = (m[0][2] - m[2][0]) / s;
        q[0] = (m[0][1] + m[1][0]) / s;
        q[1] = 0.25 * s;
        q[2] = (m[1][2] + m[2][1]) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
        q[3] = (m[1][0] - m[0][1]) / s;
        q[0] = (m[0][2] + m[2][0]) / s;
        q[1] = (m[1][2] + m[2][1]) / s;
        q[2] = 0.25 * s;
    }
    return float4(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
}

class Humanoid
{
public:
    // Limits (radians) and mapping type by body part; upper arm, lower arm and hand share theirs, so
    // a twist handed from one to the other keeps its muscle value.
    enum Part { kNoAxes, kTrunk, kLimb, kExtremity, kFinger };

    kinetra::memory::Allocator& allocator;
    human::Human human;
    kinetra::hand::Hand leftHand, rightHand;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* reference = nullptr;
    // Work poses: local starts as the reference pose, global matches it.
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;
    skeleton::SkeletonPose* scratch = nullptr;

    explicit Humanoid(kinetra::memory::Allocator& allocator_, Options options = {}) : allocator(allocator_)
    {
        const float4 up(0.0f, 1.0f, 0.0f, 0.0f), down(0.0f, -1.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f, 0.0f), back(0.0f, 0.0f, -1.0f, 0.0f);
        const int root = Add(-1, float4(), float4(), float4(), kNoAxes, 0.0f, true);
        const float leg = 0.45f * options.legs, upper = 0.28f * options.arms, lower = 0.25f * options.arms;
        const int hips = Add(root, float4(0.0f, 0.1f + 2.0f * leg, 0.0f, 0.0f), float4(), float4(), kNoAxes, 0.0f, true, human::kHips);
        for (const float side : {-1.0f, 1.0f})
        {
            const bool right = side > 0.0f;
            const float4 toes(0.0f, -0.08f, 0.12f, 0.0f);
            const int upperLeg = Add(hips, float4(0.1f * side, 0.0f, 0.0f, 0.0f), down, forward, kLimb, leg, true,
                                     right ? human::kRightUpperLeg : human::kLeftUpperLeg, right);
            const int lowerLeg = Add(upperLeg, float4(0.0f, -leg, 0.0f, 0.0f), down, forward, kLimb, leg, true,
                                     right ? human::kRightLowerLeg : human::kLeftLowerLeg, right);
            const int foot = Add(lowerLeg, float4(0.0f, -leg, 0.0f, 0.0f), toes, up, kExtremity, std::sqrt(0.08f * 0.08f + 0.12f * 0.12f), true,
                                 right ? human::kRightFoot : human::kLeftFoot, right);
            Add(foot, toes, forward, up, kExtremity, 0.05f, true, right ? human::kRightToes : human::kLeftToes, right);
        }
        const int spine = Add(hips, float4(0.0f, 0.1f, 0.0f, 0.0f), up, back, kTrunk, 0.2f, true, human::kSpine);
        const int chest = Add(spine, float4(0.0f, 0.2f, 0.0f, 0.0f), up, back, kTrunk, 0.25f, options.chest, human::kChest);
        const int neck = Add(chest, float4(0.0f, 0.25f, 0.0f, 0.0f), up, back, kTrunk, 0.1f, options.neck, human::kNeck);
        const int head = Add(neck, float4(0.0f, 0.1f, 0.0f, 0.0f), up, back, kTrunk, 0.2f, true, human::kHead);
        Add(head, float4(-0.03f, 0.08f, 0.08f, 0.0f), forward, up, kExtremity, 0.02f, options.eyes, human::kLeftEye);
        Add(head, float4(0.03f, 0.08f, 0.08f, 0.0f), forward, up, kExtremity, 0.02f, options.eyes, human::kRightEye, true);
        Add(head, float4(0.0f, -0.02f, 0.05f, 0.0f), forward, up, kExtremity, 0.08f, true, human::kJaw);
        for (const float side : {-1.0f, 1.0f})
        {
            const bool right = side > 0.0f;
            const float4 out(side, 0.0f, 0.0f, 0.0f);
            const int shoulder = Add(chest, float4(0.05f * side, 0.18f, 0.0f, 0.0f), out, up, kLimb, 0.15f, options.shoulders,
                                     right ? human::kRightShoulder : human::kLeftShoulder, right);
            const int upperArm = Add(shoulder, float4(0.15f * side, 0.02f, 0.0f, 0.0f), out, up, kLimb, upper, true,
                                     right ? human::kRightUpperArm : human::kLeftUpperArm, right);
            const int lowerArm = Add(upperArm, float4(upper * side, 0.0f, 0.0f, 0.0f), out, up, kLimb, lower, true,
                                     right ? human::kRightLowerArm : human::kLeftLowerArm, right);
            const int hand = Add(lowerArm, float4(lower * side, 0.0f, 0.0f, 0.0f), out, up, kLimb, 0.08f, true,
                                 right ? human::kRightHand : human::kLeftHand, right);
            const float4 fingerBase[5] = {float4(0.02f * side, -0.01f, 0.03f, 0.0f), float4(0.08f * side, 0.0f, 0.03f, 0.0f),
                                          float4(0.085f * side, 0.0f, 0.01f, 0.0f), float4(0.08f * side, 0.0f, -0.01f, 0.0f),
                                          float4(0.07f * side, 0.0f, -0.03f, 0.0f)};
            for (uint32_t finger = 0; finger < 5; ++finger)
            {
                int parent = hand;
                for (uint32_t phalange = 0; phalange < 3; ++phalange)
                    parent = Add(parent, phalange == 0 ? fingerBase[finger] : float4(0.03f * side, 0.0f, 0.0f, 0.0f), out, up, kFinger, 0.03f,
                                 true, -1, right, int(finger * 3 + phalange));
            }
        }
        Build();
    }

    ~Humanoid()
    {
        for (skeleton::SkeletonPose* pose : {scratch, global, local, reference})
            skeleton::DestroySkeletonPose(pose, allocator);
        skeleton::DestroySkeleton(skeleton, allocator);
    }
    Humanoid(const Humanoid&) = delete;
    Humanoid& operator=(const Humanoid&) = delete;

    int32_t Node(uint32_t bone) const { return human.m_HumanBoneIndex[bone]; }
    const math::Axes& AxesOf(int32_t node) const { return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId]; }
    // A bone's position in the global work pose.
    const float4& Position(uint32_t bone) const { return global->m_X[Node(bone)].t; }
    // local back to the reference pose, global to match it.
    void Reset()
    {
        skeleton::SkeletonPoseCopy(reference, local);
        Update();
    }
    void Update() { skeleton::SkeletonPoseComputeGlobal(skeleton, local, global); }

private:
    struct Spec
    {
        int parent;
        float4 position; // global, in the reference pose
        float4 direction, second;
        Part part;
        float length;
        bool present;
        int bone, handBone;
        bool right;
        int node = -1;
    };
    std::vector<Spec> m_Specs;

    int Add(int parent, const float4& offset, const float4& direction, const float4& second, Part part, float length, bool present,
            int bone = -1, bool right = false, int handBone = -1)
    {
        const float4 position = parent < 0 ? offset : m_Specs[size_t(parent)].position + offset;
        m_Specs.push_back(Spec{parent, position, direction, second, part, length, present, bone, handBone, right});
        return int(m_Specs.size()) - 1;
    }

    // The nearest present ancestor's node.
    int ParentNode(int spec) const
    {
        for (int p = m_Specs[size_t(spec)].parent; p >= 0; p = m_Specs[size_t(p)].parent)
            if (m_Specs[size_t(p)].present)
                return m_Specs[size_t(p)].node;
        return -1;
    }

    void Build()
    {
        uint32_t nodes = 0, axes = 0;
        for (Spec& spec : m_Specs)
            if (spec.present)
            {
                spec.node = int(nodes++);
                axes += spec.part == kNoAxes ? 0 : 1;
            }
        skeleton = skeleton::CreateSkeleton(nodes, axes, allocator);
        reference = skeleton::CreateSkeletonPose(skeleton, allocator);
        local = skeleton::CreateSkeletonPose(skeleton, allocator);
        global = skeleton::CreateSkeletonPose(skeleton, allocator);
        scratch = skeleton::CreateSkeletonPose(skeleton, allocator);
        human.m_Skeleton = skeleton;
        human.m_SkeletonPose = reference;
        human.m_LeftHand = &leftHand;
        human.m_RightHand = &rightHand;
        human.m_HasLeftHand = human.m_HasRightHand = true;

        uint32_t nextAxes = 0;
        for (size_t i = 0; i < m_Specs.size(); ++i)
        {
            const Spec& spec = m_Specs[i];
            if (!spec.present)
                continue;
            const int parent = ParentNode(int(i));
            skeleton::Node& node = skeleton->m_Node[spec.node];
            node.m_ParentId = parent;
            skeleton->m_ID[spec.node] = 1000u + uint32_t(spec.node);
            reference->m_X[spec.node].t = parent < 0 ? spec.position : spec.position - PositionOfNode(parent);
            if (spec.bone >= 0)
                human.m_HumanBoneIndex[spec.bone] = spec.node;
            if (spec.handBone >= 0)
                (spec.right ? rightHand : leftHand).m_HandBoneIndex[spec.handBone] = spec.node;
            if (spec.part == kNoAxes)
                continue;
            node.m_AxesId = int32_t(nextAxes);
            math::Axes& a = skeleton->m_AxesArray[nextAxes++];
            a.m_PreQ = a.m_PostQ = FrameRotation(spec.direction, spec.second);
            a.m_Sgn = spec.right ? float4(1.0f, -1.0f, -1.0f, 1.0f) : float4(1.0f, 1.0f, 1.0f, 1.0f);
            a.m_Length = spec.length;
            switch (spec.part)
            {
            case kTrunk:
                a.m_Limit.m_Min = float4(-0.6f, -0.5f, -0.7f, 0.0f);
                a.m_Limit.m_Max = float4(0.6f, 0.5f, 0.7f, 0.0f);
                a.m_Type = 2;
                break;
            case kLimb:
                a.m_Limit.m_Min = float4(-1.0f, -0.8f, -1.4f, 0.0f);
                a.m_Limit.m_Max = float4(1.0f, 0.8f, 1.6f, 0.0f);
                a.m_Type = 1;
                break;
            case kExtremity:
                a.m_Limit.m_Min = float4(-0.5f, -0.6f, -0.9f, 0.0f);
                a.m_Limit.m_Max = float4(0.5f, 0.6f, 0.8f, 0.0f);
                a.m_Type = 0;
                break;
            default:
                a.m_Limit.m_Min = float4(-0.3f, -0.35f, -1.4f, 0.0f);
                a.m_Limit.m_Max = float4(0.3f, 0.35f, 0.4f, 0.0f);
                a.m_Type = 0;
                break;
            }
        }
        Reset();
    }

    float4 PositionOfNode(int node) const
    {
        for (const Spec& spec : m_Specs)
            if (spec.present && spec.node == node)
                return spec.position;
        return float4();
    }
};
} // namespace humanoidtest
