// The humanoid kernel's two hot loops against the simplest loops doing the same arithmetic over flat
// arrays, paired in every iteration (goal: at most 1.5x each):
// - HumanPoseBlend of four poses (a state blending its clips) against weighted sums of 92 muscles
//   and five translations, rotations and scales, the rotations normalised with the missing weight,
//   without the hemisphere checks;
// - SkeletonPoseComputeGlobal of a 60-node skeleton against the same hierarchy of 4×4 matrix
//   products (MultiplyMatrices4x4), as a renderer would compose bind matrices. Each node's rotation
//   is normalised, which puts a square root and a division on the chain from parent to child; the
//   same products over flat arrays measure that floor, and the records' cost against it.
#include <cstdio>
#include <random>
#include <vector>

#include "Benchmarks/kinetra/KinetraBenchmarkSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

using namespace kinetra;
using math::float1;
using math::float4;
using math::xform;

namespace
{
// One timed side repeats its work this often, which keeps the cost of reading the clock small. The
// same count goes to RunAgainstPlain, which divides by it, so both uses must agree.
const int kEvaluations = 1000;
const uint32_t kPoses = 4;
// The weights add up to 1 apart from float rounding, so almost no identity is mixed into the
// blended rotations.
const float kWeights[kPoses] = {0.1f, 0.2f, 0.3f, 0.4f};
const uint32_t kNodes = 60;
// The flat row holds the body muscles first, then the left hand, then the right hand.
const uint32_t kMuscles = human::kBodyDoFCount + 2 * hand::kFingerDoFCount;
// Slot 0 is the root transform and goal g sits in slot g + 1.
const uint32_t kTransforms = 1 + human::kGoalCount;

xform RandomTransform(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    return xform(float4(value(random), value(random), value(random), 0.0f), kinetra_bench::RandomRotation(random),
                 float4(1.0f + 0.2f * value(random), 1.0f + 0.2f * value(random), 1.0f + 0.2f * value(random), 1.0f));
}

// The inputs array points into this object's own poses array. A copied PoseBlend would still refer
// to the poses of the object it was copied from, so the benchmark builds it in place and passes it
// by reference.
struct PoseBlend
{
    human::HumanPose poses[kPoses];
    const human::HumanPose* inputs[kPoses];
    human::HumanPose out;

    PoseBlend()
    {
        // A fixed seed gives each run the same poses.
        std::mt19937 random(31);
        std::uniform_real_distribution<float> muscle(-1.0f, 1.0f);
        for (uint32_t p = 0; p < kPoses; ++p)
        {
            human::HumanPose& pose = poses[p];
            pose.m_RootX = RandomTransform(random);
            for (human::HumanGoal& goal : pose.m_GoalArray)
                goal.m_X = RandomTransform(random);
            for (float& m : pose.m_DoFArray)
                m = muscle(random);
            for (float& m : pose.m_LeftHandPose.m_DoFArray)
                m = muscle(random);
            for (float& m : pose.m_RightHandPose.m_DoFArray)
                m = muscle(random);
            inputs[p] = &pose;
        }
    }

    void Evaluate() { human::HumanPoseBlend(out, inputs, kWeights, kPoses); }
};

// The same poses as flat arrays: all muscles in one row, each transform part in one array.
struct PlainPoseBlend
{
    struct Pose
    {
        float muscles[kMuscles];
        float4 t[kTransforms], q[kTransforms], s[kTransforms];
    };
    Pose poses[kPoses];
    Pose out;

    explicit PlainPoseBlend(const PoseBlend& source)
    {
        for (uint32_t p = 0; p < kPoses; ++p)
        {
            const human::HumanPose& from = source.poses[p];
            Pose& to = poses[p];
            for (uint32_t m = 0; m < human::kBodyDoFCount; ++m)
                to.muscles[m] = from.m_DoFArray[m];
            // With B body muscles and F per hand, left finger d lands at B + d and right finger d
            // at B + F + d. The two ranges meet without overlapping and fill the row exactly.
            for (uint32_t d = 0; d < hand::kFingerDoFCount; ++d)
            {
                to.muscles[human::kBodyDoFCount + d] = from.m_LeftHandPose.m_DoFArray[d];
                to.muscles[human::kBodyDoFCount + hand::kFingerDoFCount + d] = from.m_RightHandPose.m_DoFArray[d];
            }
            for (uint32_t i = 0; i < kTransforms; ++i)
            {
                const xform& x = i == 0 ? from.m_RootX : from.m_GoalArray[i - 1].m_X;
                to.t[i] = x.t;
                to.q[i] = x.q;
                to.s[i] = x.s;
            }
        }
    }

    // This clears the output, adds each pose times its weight, and then normalises the rotations
    // alone. Muscles, translations and scales remain plain weighted sums. The clearing is needed
    // in every call because the same output is reused for all evaluations.
    void Evaluate()
    {
        for (float& m : out.muscles)
            m = 0.0f;
        for (uint32_t i = 0; i < kTransforms; ++i)
            out.t[i] = out.q[i] = out.s[i] = float4();
        float sum = 0.0f;
        for (uint32_t p = 0; p < kPoses; ++p)
        {
            const float w = kWeights[p];
            for (uint32_t m = 0; m < kMuscles; ++m)
                out.muscles[m] += w * poses[p].muscles[m];
            for (uint32_t i = 0; i < kTransforms; ++i)
            {
                out.t[i] += poses[p].t[i] * float1(w);
                out.q[i] += poses[p].q[i] * float1(w);
                out.s[i] += poses[p].s[i] * float1(w);
            }
            sum += w;
        }
        // Weight not handed out goes to the identity rotation, whose only nonzero lane is the
        // fourth. Weights adding up to 0.6 would put 0.4 there. A sum above 1 gives a negative
        // remainder, which is clamped to 0 so that it can't pull the rotation away from the
        // identity.
        const float missing = 1.0f - sum;
        const float4 identityPart(0.0f, 0.0f, 0.0f, missing > 0.0f ? missing : 0.0f);
        for (uint32_t i = 0; i < kTransforms; ++i)
            out.q[i] = math::quatNormalize(out.q[i] + identityPart);
    }
};

// The skeleton and both poses are created from the allocator member, so it must be declared before
// them and live as long as they are used. Only the local pose is filled here; Evaluate produces
// the global one.
struct GlobalPose
{
    memory::ChainedAllocator allocator{65536};
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;

    GlobalPose()
    {
        std::mt19937 random(60);
        // The loop below gives every node after the first a parent with a smaller index. Node 4
        // hangs from 3, node 5 from 5 / 3 = 1, node 6 from 5 and node 10 from 3. The flat loops
        // rely on this order to finish in a single forward pass.
        skeleton = skeleton::CreateSkeleton(kNodes, 0, allocator);
        // A humanoid-like tree: mostly chains, a branch every few nodes.
        for (uint32_t i = 1; i < kNodes; ++i)
            skeleton->m_Node[i].m_ParentId = int32_t(i % 5 == 0 ? i / 3 : i - 1);
        local = skeleton::CreateSkeletonPose(skeleton, allocator);
        global = skeleton::CreateSkeletonPose(skeleton, allocator);
        for (uint32_t i = 0; i < kNodes; ++i)
            local->m_X[i] = RandomTransform(random);
    }

    void Evaluate() { skeleton::SkeletonPoseComputeGlobal(skeleton, local, global); }
};

// The local matrices are composed once in the constructor, so the timed part holds only the matrix
// products and not the conversion from translation, rotation and scale.
struct PlainGlobalPose
{
    std::vector<int32_t> parents;
    std::vector<Matrix4x4f> local, global;

    explicit PlainGlobalPose(const GlobalPose& source) : parents(kNodes), local(kNodes), global(kNodes)
    {
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            parents[i] = source.skeleton->m_Node[i].m_ParentId;
            const xform& x = source.local->m_X[i];
            local[i].SetTRS(Vector3f(x.t.x(), x.t.y(), x.t.z()), Quaternionf(x.q.x(), x.q.y(), x.q.z(), x.q.w()), Vector3f(x.s.x(), x.s.y(), x.s.z()));
        }
    }

    void Evaluate()
    {
        // Node 0 has no parent to multiply by, so its global matrix is its local one. Each later
        // node reads its parent's global matrix, which this pass has already written because
        // parents come first; a tree numbered otherwise would read results left from the previous
        // evaluation.
        global[0] = local[0];
        for (uint32_t i = 1; i < kNodes; ++i)
            MultiplyMatrices4x4(&global[parents[i]], &local[i], &global[i]);
    }
};

// The data flow the record prescribes, without its records: the same normalising transform
// products over a flat parent array and a flat transform array. Its ratio to the matrices is the
// floor a skeleton pose can reach.
struct FlatGlobalPose
{
    std::vector<int32_t> parents;
    std::vector<xform> local, global;

    explicit FlatGlobalPose(const GlobalPose& source) : parents(kNodes), local(kNodes), global(kNodes)
    {
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            parents[i] = source.skeleton->m_Node[i].m_ParentId;
            local[i] = source.local->m_X[i];
        }
    }

    void Evaluate()
    {
        global[0] = local[0];
        // Each product waits for the parent's normalised rotation, so along a chain the square
        // roots and divisions can't overlap. That dependency is the cost this variant is there to
        // show.
        for (uint32_t i = 1; i < kNodes; ++i)
            global[i] = math::xformMulNorm(global[parents[i]], local[i]);
    }
};

// The returned closure holds the work object by reference, so that object must outlive it; the
// benchmarks keep both in one function scope. The result pointer must stay valid as well, which
// holds because the output storage is not resized after construction. Passing the pointer to
// DoNotOptimize and then clobbering memory keeps the compiler from dropping the writes behind it.
template<class Work>
std::function<void()> Evaluations(Work& work, const void* result)
{
    return [&work, result] {
        for (int i = 0; i < kEvaluations; ++i)
            work.Evaluate();
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    };
}

void BM_HumanPoseBlendAgainstPlainLoop(benchmark::State& state)
{
    PoseBlend blend;
    // The plain side copies its poses from the blend, so both sides work on identical numbers.
    PlainPoseBlend plain(blend);
    kinetra_bench::RunAgainstPlain(state, Evaluations(blend, &blend.out), Evaluations(plain, &plain.out), "x_plain", kEvaluations);
}

void BM_SkeletonPoseComputeGlobalAgainstMatrixProducts(benchmark::State& state)
{
    GlobalPose pose;
    PlainGlobalPose plain(pose);
    kinetra_bench::RunAgainstPlain(state, Evaluations(pose, pose.global->m_X.Get()), Evaluations(plain, plain.global.data()), "x_plain", kEvaluations);
}
// The flat transforms are the measured side here, so "x_plain" tells how much the normalising
// products cost over matrix products before any skeleton records are involved.
void BM_FlatTransformProductsAgainstMatrixProducts(benchmark::State& state)
{
    GlobalPose pose;
    FlatGlobalPose flat(pose);
    PlainGlobalPose plain(pose);
    kinetra_bench::RunAgainstPlain(state, Evaluations(flat, flat.global.data()), Evaluations(plain, plain.global.data()), "x_plain", kEvaluations);
}

// Here the flat transforms are the baseline. Both sides do normalising products over the same
// tree, so the ratio isolates what the pose and skeleton records add.
void BM_SkeletonPoseComputeGlobalAgainstFlatTransforms(benchmark::State& state)
{
    GlobalPose pose;
    FlatGlobalPose flat(pose);
    kinetra_bench::RunAgainstPlain(state, Evaluations(pose, pose.global->m_X.Get()), Evaluations(flat, flat.global.data()), "x_flat", kEvaluations);
}
} // namespace

// Manual time makes the library report the seconds given to SetIterationTime, which are those of
// the measured side alone, not of the whole pair. The fixed iteration count sets the number of
// paired ratios the median is taken from.
BENCHMARK(BM_HumanPoseBlendAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);
BENCHMARK(BM_SkeletonPoseComputeGlobalAgainstMatrixProducts)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);
BENCHMARK(BM_FlatTransformProductsAgainstMatrixProducts)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);
BENCHMARK(BM_SkeletonPoseComputeGlobalAgainstFlatTransforms)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);

void kinetra_bench::PrintPoseGoals(const BenchmarkReport::Recorder& recorder)
{
    BenchmarkReport::PrintGoal("HumanPoseBlend of four poses / plain weighted sums over flat arrays (paired median)",
                               recorder.Counter("BM_HumanPoseBlendAgainstPlainLoop/manual_time", "x_plain"), 1.5, true);
    BenchmarkReport::PrintGoal("SkeletonPoseComputeGlobal of 60 nodes / 4x4 matrix products over the same hierarchy (paired median)",
                               recorder.Counter("BM_SkeletonPoseComputeGlobalAgainstMatrixProducts/manual_time", "x_plain"), 1.5, true);
    // This ratio is printed as information without a goal, and only when it is positive. It helps
    // to read the matrix comparison above: a skeleton ratio close to this floor leaves little to
    // gain in the records themselves.
    const double floor = recorder.Counter("BM_FlatTransformProductsAgainstMatrixProducts/manual_time", "x_plain");
    if (floor > 0)
        std::printf("normalising transform products over flat arrays / 4x4 matrix products (the floor of the data flow, paired median): %.3g\n", floor);
    BenchmarkReport::PrintGoal("SkeletonPoseComputeGlobal / the same products over flat arrays (records and offset pointers, paired median)",
                               recorder.Counter("BM_SkeletonPoseComputeGlobalAgainstFlatTransforms/manual_time", "x_flat"), 1.5, true);
}
