#pragma once
// Blend trees: a flat array of nodes, the root first and every node after its parent. Interior nodes
// share their weight among their children by one or two float parameters of the controller (1D
// thresholds, simple directional, freeform directional, freeform cartesian); leaves stand for clips.
// Evaluating a tree lists its positively weighted leaves with their flags and the tree's weighted
// duration. The constants are shared and read-only (their stored form is the controller's); input,
// output and workspace belong to one state machine, and evaluation allocates nothing.
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValueArrayConstant;
struct ValueArray;
namespace memory { class Allocator; }

namespace animation
{
struct AnimationSet;

enum BlendTreeType : uint32_t
{
    kBlend1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
};

constexpr uint32_t kInteriorNodeClipID = 0xFFFFFFFFu;

struct Blend1dDataConstant
{
    uint32_t m_ChildThresholdCount = 0;
    OffsetPtr<float> m_ChildThresholdArray; // ascending, one per child

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MotionNeighborList
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Pair data of children i and j at i + j·n.
struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlend1D;
    uint32_t m_BlendEventID = 0xFFFFFFFFu;
    uint32_t m_BlendEventYID = 0xFFFFFFFFu;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    uint32_t m_ClipID = kInteriorNodeClipID; // a leaf's clip identifier
    uint32_t m_ClipIndex = 0xFFFFFFFFu;
    float m_Duration = 0.0f; // signed time scale of a leaf
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<BlendTreeNodeConstant> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendTreeInput
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendEntry
{
    float m_Weight;
    int32_t m_ClipID; // −1 past the last valid entry
    bool m_Reverse;
    bool m_Mirror;
    float m_CycleOffset;
};

struct BlendTreeOutput
{
    BlendEntry* m_Blends = nullptr;
    uint32_t m_BlendCapacity = 0;
    float m_TotalDuration = 0.0f;
};

struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_CropIndices = nullptr;
    Vector2f* m_SampleVectors = nullptr;
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// Clears every entry, writes the weighted leaves from the animation set's clip clipOffset + k for the
// k-th leaf; the duration is 1 when no leaf plays. The workspace holds at least the tree's node count.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const AnimationSet& animationSet, uint32_t clipOffset);
// The entries written, never more than the output holds.
uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const AnimationSet& animationSet, uint32_t clipOffset);

// The children's weights of an interior node at the parameters; a type above 3 shares equally.
void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x);
float WeightForIndex(const float* thresholds, uint32_t count, uint32_t index, float blend);
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, int32_t* cropIndices, Vector2f* sampleVectors, float x,
                                 float y, bool precompute = false);
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, int32_t* cropIndices, Vector2f* sampleVectors, float x,
                                   float y, bool precompute = false);
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, Vector2f* sampleVectors, int32_t i, int32_t j, Vector2f blend);
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, int32_t* cropIndices, Vector2f* sampleVectors, float x,
                                 float y, bool precompute = false);

// The most leaves that can weigh in at once: 0 for an empty tree.
uint32_t GetMaxBlendCount(const BlendTreeConstant& tree);
uint32_t GetMaxBlendCount(const BlendTreeConstant& tree, const BlendTreeNodeConstant& node);
} // namespace animation
} // namespace kinetra
