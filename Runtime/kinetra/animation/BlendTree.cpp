/*
 * Turns a blend tree and the current parameter values into a list of weighted clips and their
 * average duration. EvaluateBlendTree resets the output and runs ComputeBlends, which passes
 * weight from the root down to the leaves in one walk over the node array; at each interior node
 * GetWeights picks the 1D or 2D scheme that splits the weight among the children. The workspace
 * arrays are scratch space that each interior node overwrites, so a workspace serves one
 * evaluation at a time. GetMaxBlendCount bounds the entries a tree can yield, and the Create and
 * Destroy functions pair up on the same allocator.
 */
#include "Runtime/kinetra/animation/BlendTree.h"

#include <cmath>
#include <vector>

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace animation
{
namespace
{
// Maps an angle of 0 to π onto 0 to 1.
constexpr float kInversePi = 0.31830987f;

// An exact comparison: a position however close to the origin still counts as a direction.
inline bool IsOrigin(const Vector2f& v) { return v.x == 0.0f && v.y == 0.0f; }

void EqualShares(float* weights, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 1.0f / float(count);
}

// Weights scaled to sum 1; without any weight, equal shares.
void Normalize(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    // Written as a negated test so that a NaN sum also ends in equal shares. Weights of 0.2 and
    // 0.6 become 0.25 and 0.75, while four zeros become 0.25 each.
    if (!(sum > 0.0f))
    {
        EqualShares(weights, count);
        return;
    }
    const float inverse = 1.0f / sum;
    for (uint32_t i = 0; i < count; ++i)
        weights[i] *= inverse;
}

// How much of child i remains as the blend point moves towards child j: 1 at i itself, falling
// linearly along the pair vector. With a pair vector of (2, 0), a factor of 0.25 and a sample of
// (1, 0) it is 1 − 0.25 · 2 = 0.5. The pair tables are indexed i + j · count, so swapping i and j
// reads the entry of the opposite pair.
float CartesianBound(const Blend2dDataConstant& data, const Vector2f* samples, uint32_t i, uint32_t j)
{
    const size_t pair = i + size_t(j) * data.m_ChildPositionCount;
    return 1.0f - data.m_ChildPairAvgMagInvArray[pair] * Dot(samples[i], data.m_ChildPairVectorArray[pair]);
}
} // namespace

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return allocator.Construct<BlendTreeInput>(4);
}

// Frees the input record alone; the values and the value constant it points to stay with their
// owner.
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input)
        allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = allocator.Construct<BlendTreeOutput>(4);
    if (!output)
        return nullptr;
    output->m_Blends = allocator.ConstructArray<BlendEntry>(capacity, 4);
    // A capacity of 0 is valid and leaves no array; only a missing array for a positive capacity
    // is a failure, and then the record made above is given back.
    if (capacity > 0 && !output->m_Blends)
    {
        allocator.Deallocate(output);
        return nullptr;
    }
    for (uint32_t i = 0; i < capacity; ++i)
        output->m_Blends[i] = BlendEntry{0.0f, 0, false, false, 0.0f};
    // Set once the entries exist, because EvaluateBlendTree clears and ComputeBlends fills entries
    // up to this number.
    output->m_BlendCapacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    allocator.Deallocate(output->m_Blends);
    allocator.Deallocate(output);
}

// The per-child arrays are sized by the node count too, so a node must not have more children than
// the tree has nodes. For 0 nodes the workspace has no arrays, which EvaluateBlendTree allows for
// by not walking an empty tree.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = allocator.Construct<BlendTreeWorkspace>(4);
    if (!workspace || nodeCount == 0)
        return workspace;
    workspace->m_NodeWeights = allocator.ConstructArray<float>(nodeCount, 4);
    workspace->m_ChildWeights = allocator.ConstructArray<float>(nodeCount, 4);
    workspace->m_CropIndices = allocator.ConstructArray<int32_t>(nodeCount, 4);
    workspace->m_SampleVectors = allocator.ConstructArray<Vector2f>(nodeCount, 4);
    // One failed array gives up the whole workspace, so a caller gets either a complete one or
    // null.
    if (!workspace->m_NodeWeights || !workspace->m_ChildWeights || !workspace->m_CropIndices || !workspace->m_SampleVectors)
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_CropIndices);
    allocator.Deallocate(workspace->m_SampleVectors);
    allocator.Deallocate(workspace);
}

// Linear interpolation between neighbouring thresholds, which must be in ascending order. For
// thresholds 0, 1, 3 and a blend of 2, index 0 gives 0 because threshold 1 is already passed,
// index 1 gives (2 − 3) / (1 − 3) = 0.5 and index 2 gives (2 − 1) / (3 − 1) = 0.5.
float WeightForIndex(const float* thresholds, uint32_t count, uint32_t index, float blend)
{
    float other;
    if (blend >= thresholds[index])
    {
        if (index + 1 == count)
            return 1.0f;
        if (thresholds[index + 1] < blend)
            return 0.0f;
        other = thresholds[index + 1];
    }
    else
    {
        if (index == 0)
            return 1.0f;
        if (thresholds[index - 1] > blend)
            return 0.0f;
        other = thresholds[index - 1];
    }
    const float span = thresholds[index] - other;
    // Equal neighbouring thresholds: the neighbour past them takes the weight, so the sum stays 1.
    if (span == 0.0f)
        return 0.0f;
    return (blend - other) / span;
}

void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t count = data.m_ChildThresholdCount;
    if (count == 0)
        return;
    const float* thresholds = data.m_ChildThresholdArray.Get();
    // Clamped to the range of the thresholds, so a value outside plays the end child in full: with
    // thresholds 0, 1, 3 an x of 5 becomes 3 and index 2 gets weight 1.
    float blend = x < thresholds[0] ? thresholds[0] : x;
    blend = blend > thresholds[count - 1] ? thresholds[count - 1] : blend;
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = WeightForIndex(thresholds, count, i, blend);
}

// Finds the child nearest in direction on either side of the blend point and weighs the two
// against the centre, as the corners of a triangle with the origin.
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, int32_t*, Vector2f*, float x, float y, bool)
{
    const uint32_t count = data.m_ChildPositionCount;
    if (!weights || data.m_ChildPositionArray.IsNull() || count == 0)
        return;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0.0f;
    if (count == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f blend(x, y);
    // The origin has no direction to compare: a child placed there takes the whole weight,
    // otherwise the children share it.
    if (IsOrigin(blend))
    {
        for (uint32_t i = 0; i < count; ++i)
            if (IsOrigin(positions[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        EqualShares(weights, count);
        return;
    }
    int32_t centre = -1;
    int32_t a = -1;
    int32_t b = -1;
    float bestA = -100000.0f;
    float bestB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& p = positions[i];
        if (IsOrigin(p))
        {
            if (centre != -1)
                return; // a second child at the origin: nothing plays
            centre = int32_t(i);
            continue;
        }
        const float length = Magnitude(p);
        // Unit length makes the dot product rank children by angle alone, however far out they
        // lie.
        const Vector2f u(p.x / length, p.y / length);
        const float cross = u.x * blend.y - u.y * blend.x;
        const float dot = Dot(u, blend);
        // A positive cross product means the blend lies counter-clockwise of the child. A child
        // exactly in line has 0 and goes to the other side, so no child can be picked for both.
        if (cross > 0.0f && dot > bestA)
        {
            a = int32_t(i);
            bestA = dot;
        }
        if (cross <= 0.0f && dot > bestB)
        {
            b = int32_t(i);
            bestB = dot;
        }
    }
    // Stays 1 when a side is missing, which sends the whole weight to the centre child or, without
    // one, equally to the children.
    float centreWeight = 1.0f;
    if (a != -1 && b != -1)
    {
        // The names are crossed: sideA is the position of child b and sideB that of child a. The
        // weights below solve blend = wa · positions[a] + wb · positions[b]. With a at (1, 0), b
        // at (0, 1) and a blend of (0.25, 0.5), det is 1, wa 0.25, wb 0.5 and the centre keeps
        // 0.25.
        const Vector2f& sideA = positions[b];
        const Vector2f& sideB = positions[a];
        const float det = sideB.x * sideA.y - sideB.y * sideA.x;
        // Two sides on one line through the origin bound no triangle: as if a side were missing.
        if (det != 0.0f)
        {
            float wa = (sideA.y * blend.x - sideA.x * blend.y) / det;
            float wb = (sideB.x * blend.y - sideB.y * blend.x) / det;
            centreWeight = 1.0f - wa - wb;
            // The blend lies beyond the line between the two children. For the same children and a
            // blend of (1, 1), wa and wb are both 1 and are scaled to 0.5 each, with nothing left
            // for the centre.
            if (centreWeight < 0.0f)
            {
                const float sum = wa + wb;
                wa = wa / sum;
                wb = wb / sum;
                centreWeight = 0.0f;
            }
            else if (centreWeight > 1.0f)
            {
                // wa + wb is negative here: the blend points away from the pair, so the centre
                // takes everything.
                centreWeight = 1.0f;
                wa = wb = 0.0f;
            }
            weights[a] = wa;
            weights[b] = wb;
        }
    }
    if (centre != -1)
        weights[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += centreWeight / float(count);
}

// The polar counterpart of CartesianBound, where x is an angle and y a difference in length. It
// reads samples[j] as well as samples[i], so both must be filled before the call. With a pair
// vector of (0, 1), a factor of 0.5 and a sample of (0, 1) it gives 1 − 0.5 / 1 = 0.5.
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, Vector2f* samples, int32_t i, int32_t j, Vector2f blend)
{
    const uint32_t count = data.m_ChildPositionCount;
    const size_t pair = size_t(i) + size_t(j) * count;
    const Vector2f& v = data.m_ChildPairVectorArray[pair];
    const float scale = data.m_ChildPairAvgMagInvArray[pair];
    const Vector2f& sample = samples[i];
    float vx = v.x;
    float sx = sample.x;
    // A position at the origin has no angle, so the pair's angle is replaced by the angle between
    // the blend and the other child. For a pair at equal angles the third case makes both angle
    // terms 0, and length alone decides.
    if (IsOrigin(data.m_ChildPositionArray[size_t(i)]))
        vx = samples[j].x;
    else if (IsOrigin(data.m_ChildPositionArray[size_t(j)]))
        vx = sample.x;
    else if (v.x == 0.0f || IsOrigin(blend))
        sx = v.x;
    return 1.0f - (sx * vx + sample.y * scale * v.y) / (vx * vx + v.y * v.y);
}

void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, int32_t* cropIndices, Vector2f* samples, float x, float y,
                                   bool precompute)
{
    const uint32_t count = data.m_ChildPositionCount;
    if (count == 0)
        return;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    const Vector2f blend(x, y);
    const float blendLength = Magnitude(blend);
    for (uint32_t i = 0; i < count; ++i)
    {
        float angle = 0.0f;
        const Vector2f& p = positions[i];
        if (!IsOrigin(blend) && !IsOrigin(p))
        {
            float cosine = Dot(p, blend) / (Magnitude(p) * blendLength);
            // Rounding can push the cosine of parallel vectors just past 1, for which acos returns
            // NaN.
            cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
            angle = std::acos(cosine);
            // Signed to match the direction: negative when the blend lies clockwise of the child.
            if (p.x * blend.y - p.y * blend.x < 0.0f)
                angle = -angle;
        }
        samples[i] = Vector2f(angle, blendLength - data.m_ChildMagnitudeArray[i]);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // The starting bound fades with the angle from the child: 1 in line with it, 0.5 at a
        // right angle and 0 opposite. The pairs below can only lower it.
        float bound = 1.0f - std::fabs(samples[i].x) * kInversePi;
        if (precompute)
        {
            // In this mode the weights are not written. Each child instead records which other
            // child limits it most at this point, or −1 when none lowers the bound or when some
            // pair already brings it to 0.
            cropIndices[i] = -1;
            for (uint32_t j = 0; j < count; ++j)
            {
                if (j == i)
                    continue;
                const float g = GetWeightFreeformDirectional(data, samples, int32_t(i), int32_t(j), blend);
                if (g <= 0.0f)
                {
                    cropIndices[i] = -1;
                    break;
                }
                if (g < bound)
                {
                    cropIndices[i] = int32_t(j);
                    bound = g;
                }
            }
            continue;
        }
        // Only the listed neighbours are tested, so the weights are right only if the list holds
        // each child that can be the limiting one, which is what the crop indices tell.
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const float g = GetWeightFreeformDirectional(data, samples, int32_t(i), int32_t(neighbours.m_NeighborArray[k]), blend);
            if (g <= 0.0f)
            {
                bound = 0.0f;
                break;
            }
            if (g < bound)
                bound = g;
        }
        weights[i] = bound;
    }
    if (!precompute)
        Normalize(weights, count);
}

void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, int32_t* cropIndices, Vector2f* samples, float x, float y,
                                 bool precompute)
{
    const uint32_t count = data.m_ChildPositionCount;
    if (count == 0)
        return;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    // Samples are offsets from each child to the blend point, so the child under the point has (0,
    // 0) and a bound of 1 against the others.
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = Vector2f(x - positions[i].x, y - positions[i].y);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (precompute)
        {
            cropIndices[i] = -1;
            float bound = 1.0f;
            for (uint32_t j = 0; j < count; ++j)
            {
                if (j == i)
                    continue;
                const float g = CartesianBound(data, samples, i, j);
                if (g <= 0.0f)
                {
                    cropIndices[i] = -1;
                    break;
                }
                if (g < bound)
                {
                    cropIndices[i] = int32_t(j);
                    bound = g;
                }
            }
            continue;
        }
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        float bound = 1.0f;
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const uint32_t j = neighbours.m_NeighborArray[k];
            if (j == i)
                continue;
            const float g = CartesianBound(data, samples, i, j);
            // A value of exactly 0 passes this test but lowers the bound to 0 just below, so the
            // child's weight is the same either way.
            if (g < 0.0f)
            {
                bound = 0.0f;
                break;
            }
            if (g < bound)
                bound = g;
        }
        weights[i] = bound;
    }
    if (!precompute)
        Normalize(weights, count);
}

// The 1D and 2D schemes write as many weights as their own data has children, while ComputeBlends
// then reads node.m_ChildCount of them. The two counts must agree, or weights left by an earlier
// node are used.
void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y)
{
    switch (node.m_BlendType)
    {
    case kBlend1D:
        GetWeights1d(*node.m_Blend1dData, weights, x);
        break;
    case kBlendSimpleDirectional2D:
        GetWeightsSimpleDirectional(*node.m_Blend2dData, weights, workspace.m_CropIndices, workspace.m_SampleVectors, x, y);
        break;
    case kBlendFreeformDirectional2D:
        GetWeightsFreeformDirectional(*node.m_Blend2dData, weights, workspace.m_CropIndices, workspace.m_SampleVectors, x, y);
        break;
    case kBlendFreeformCartesian2D:
        GetWeightsFreeformCartesian(*node.m_Blend2dData, weights, workspace.m_CropIndices, workspace.m_SampleVectors, x, y);
        break;
    default:
        // A kind this version does not know: its children share the weight rather than take stale ones.
        EqualShares(weights, node.m_ChildCount);
        break;
    }
}

// Returns the number of entries written. Durations are added to m_TotalDuration without resetting
// it, which EvaluateBlendTree does beforehand.
uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const AnimationSet& animationSet, uint32_t clipOffset)
{
    const uint32_t nodeCount = tree.m_NodeCount;
    const BlendTreeNodeConstant* nodes = tree.m_NodeArray.Get();
    float* nodeWeights = workspace.m_NodeWeights;
    float* childWeights = workspace.m_ChildWeights;
    // The root starts with the full weight. The single forward pass needs each parent to stand
    // before its children in the array, since a node's weight must be written before the walk
    // reaches it.
    nodeWeights[0] = 1.0f;
    uint32_t entries = 0;
    uint32_t leaf = 0;
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = nodes[n];
        if (node.m_ClipID == kInteriorNodeClipID)
        {
            if (node.m_ChildCount == 0)
                continue;
            const int32_t xIndex = FindValueIndex(input.m_ValuesConstant, node.m_BlendEventID);
            // 1D nodes have no second parameter; the 0 merely passes the test below. A parameter
            // that is not found makes the children share equally.
            const int32_t yIndex = node.m_BlendType != kBlend1D ? FindValueIndex(input.m_ValuesConstant, node.m_BlendEventYID) : 0;
            if (xIndex != -1 && yIndex != -1)
            {
                const float* values = input.m_Values->m_FloatValues.Get();
                const ValueConstant* constants = input.m_ValuesConstant->m_ValueArray.Get();
                const float x = values[constants[xIndex].m_Index];
                const float y = node.m_BlendType != kBlend1D ? values[constants[yIndex].m_Index] : 0.0f;
                GetWeights(node, workspace, childWeights, x, y);
            }
            else
                EqualShares(childWeights, node.m_ChildCount);
            const uint32_t* children = node.m_ChildIndices.Get();
            // A child index outside the tree is skipped and its share is lost rather than spread
            // over its siblings.
            for (uint32_t i = 0; i < node.m_ChildCount; ++i)
                if (children[i] < nodeCount)
                    nodeWeights[children[i]] = childWeights[i] * nodeWeights[n];
            continue;
        }
        const float weight = nodeWeights[n];
        // Clip records follow the order of the leaves, so the counter advances even for a leaf
        // that does not play. With an offset of 10 the third leaf uses record 12, whatever the
        // first two weigh.
        const uint32_t clipIndex = clipOffset + leaf;
        ++leaf;
        // Also drops a NaN weight. Once the output is full, further leaves are left out.
        if (!(weight > 0.0f) || entries >= output.m_BlendCapacity)
            continue;
        const ClipMuscleConstant* clip = clipIndex < animationSet.m_ClipRecordCount ? animationSet.m_ClipRecords[clipIndex].m_MuscleConstant : nullptr;
        const float length = clip ? clip->m_StopTime - clip->m_StartTime : 0.0f;
        // m_Duration scales the clip's length, and a negative result means reverse play. A 2 s
        // clip with factor 1 and weight 0.25 and a 1 s clip with factor −2 and weight 0.75 add 0.5
        // and 1.5, a total of 2 s. A missing clip counts as length 0 but still gets its entry.
        const float duration = length * node.m_Duration;
        BlendEntry& entry = output.m_Blends[entries++];
        entry.m_Weight = weight;
        entry.m_ClipID = int32_t(node.m_ClipID);
        entry.m_Reverse = duration < 0.0f;
        entry.m_CycleOffset = node.m_CycleOffset;
        entry.m_Mirror = node.m_Mirror;
        output.m_TotalDuration += std::fabs(duration) * weight;
    }
    return entries;
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const AnimationSet& animationSet, uint32_t clipOffset)
{
    // Marks the entries as unused; those past the number ComputeBlends fills keep −1.
    for (uint32_t i = 0; i < output.m_BlendCapacity; ++i)
        output.m_Blends[i].m_ClipID = -1;
    output.m_TotalDuration = 0.0f;
    // The node count is tested first because ComputeBlends writes the root's weight
    // unconditionally. A tree that plays nothing reports a duration of 1, but one whose entries
    // all have zero length still reports 0.
    if (tree.m_NodeCount == 0 || ComputeBlends(tree, input, output, workspace, animationSet, clipOffset) == 0)
        output.m_TotalDuration = 1.0f;
}

// In a 1D node at most two neighbouring children play at once, so it needs the largest sum of an
// adjacent pair; other kinds need the sum of their children. Child counts of 1, 3 and 2 give 5 in
// 1D and 6 otherwise. The child links must not form a cycle, or the walk would not end.
uint32_t GetMaxBlendCount(const BlendTreeConstant& tree, const BlendTreeNodeConstant& node)
{
    // Walked with a stack of its own: a tree read from a file may be a chain as deep as its node count.
    struct Frame
    {
        const BlendTreeNodeConstant* node;
        uint32_t next;     // the child to visit next
        uint32_t count;
        uint32_t previous; // the count of the child before it (1D)
    };
    std::vector<Frame> stack;
    stack.push_back({&node, 0, node.m_ClipID != kInteriorNodeClipID ? 1u : 0u, 0});
    for (;;)
    {
        Frame& top = stack.back();
        const uint32_t* children = top.node->m_ChildIndices.Get();
        // Passes over child indices outside the tree, as ComputeBlends does.
        while (top.next < top.node->m_ChildCount && children[top.next] >= tree.m_NodeCount)
            ++top.next;
        if (top.next < top.node->m_ChildCount)
        {
            const BlendTreeNodeConstant& child = tree.m_NodeArray[children[top.next++]];
            // The push may move the frames and leave top dangling, so the loop starts over and
            // fetches it anew. The parent's next was already advanced, so it resumes with the
            // following child.
            stack.push_back({&child, 0, child.m_ClipID != kInteriorNodeClipID ? 1u : 0u, 0});
            continue;
        }
        // Copied out before the pop destroys the frame.
        const uint32_t own = top.count;
        stack.pop_back();
        if (stack.empty())
            return own;
        Frame& parent = stack.back();
        if (parent.node->m_BlendType == kBlend1D)
        {
            if (own + parent.previous > parent.count)
                parent.count = own + parent.previous;
            // Updated after the comparison, so the next child is paired with this one.
            parent.previous = own;
        }
        else
            parent.count += own;
    }
}

uint32_t GetMaxBlendCount(const BlendTreeConstant& tree)
{
    return tree.m_NodeCount == 0 ? 0 : GetMaxBlendCount(tree, tree.m_NodeArray[0]);
}
} // namespace animation
} // namespace kinetra
