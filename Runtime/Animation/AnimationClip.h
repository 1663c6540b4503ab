#pragma once
// One piece of recorded animation: keyframed curves for the rotation, position and scale of
// transforms below an animated root, curves for float and object-reference properties of
// components, script events on the clip's timeline, and for clips the animator plays, the muscle
// clip (in the clip's own arena) with the generic bindings of its curves. The clip evaluates
// nothing: it owns the data, caches its time range, fires its events on request, tells its users and
// legacy states when it changed and repairs an unknown animation type. In stored files the rotation
// curves may be packed (CompressCurves, DecompressCurves).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"

class AnimationState;
class MonoScript;
struct CompressedAnimationCurve;
namespace kinetra { namespace animation { struct ClipMuscleConstant; } }

// Stepped keys of an object-reference curve.
struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The generic bindings of the muscle clip's curves, one per curve in curve order, and the objects its
// object-reference curves select by index.
struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object> > pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AnimationClip : public Motion
{
    REGISTER_DERIVED_CLASS(AnimationClip, Motion)

    template<class T>
    using AnimationVector = std::vector<T, stl_allocator<T, kMemAnimationId, 16> >;

    // Values of m_AnimationType: legacy clips play on the legacy component; the animator plays both
    // of the others alike. Any other value is repaired to legacy.
    enum AnimationType
    {
        kLegacy = 1,
        kGeneric = 2,
        kHumanoid = 3,
    };

    // The curve records. hash caches the legacy binder's identity of the curve (0 until it computes
    // it); it is not stored.
    struct QuaternionCurve
    {
        std::string path;
        AnimationCurveQuat curve;
        uint32_t hash = 0;

        static const char* GetTypeString() { return "QuaternionCurve"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct Vector3Curve
    {
        std::string path;
        AnimationCurveVec3 curve;
        uint32_t hash = 0;

        static const char* GetTypeString() { return "Vector3Curve"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct FloatCurve
    {
        std::string path;
        std::string attribute;
        int classID = 0;
        PPtr<MonoScript> script;
        AnimationCurve curve;
        uint32_t hash = 0;

        static const char* GetTypeString() { return "FloatCurve"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct PPtrCurve
    {
        std::string path;
        std::string attribute;
        int classID = 0;
        PPtr<MonoScript> script;
        AnimationVector<PPtrKeyframe> curve;

        static const char* GetTypeString() { return "PPtrCurve"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    typedef AnimationVector<QuaternionCurve> QuaternionCurves;
    typedef AnimationVector<Vector3Curve> Vector3Curves;
    typedef AnimationVector<FloatCurve> FloatCurves;
    typedef AnimationVector<PPtrCurve> PPtrCurves;
    typedef AnimationVector<AnimationEvent> Events;
    typedef std::vector<CompressedAnimationCurve, stl_allocator<CompressedAnimationCurve, kMemAnimationId, 16> > CompressedCurves;
    typedef List<AnimationState> AnimationStateList;
    // Called with the clip when it changed, and with null when it is being destroyed.
    typedef void DidModifyClipCallback(AnimationClip* clip, AnimationStateList& states);

    AnimationClip(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Tells the users, forgets the cached range, then tells the legacy states.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs an animation type other than 1, 2 and 3 to legacy, dropping the muscle clip and bindings.
    void CheckConsistency() override;
    virtual bool IsAnimatorMotion() const;

    // (first, last) over every curve's keys and the first and last event; an object-reference curve's
    // last key holds for one sample. (0, 1) when there is nothing; cached until AwakeFromLoad.
    std::pair<float, float> GetRange();
    // An animator clip's length is its muscle clip's; otherwise the end of the range.
    float GetLength();
    bool HasAnimationEvents() const { return !m_Events.empty(); }
    // Fires the events between the two clip times (wrapped past the end when previous > current) on
    // the target's game object.
    void FireAnimationEvents(float previous, float current, Quarn::Component& target);

    // The muscle clip the animator plays, or null (also while its size is unknown).
    kinetra::animation::ClipMuscleConstant* GetRuntimeAsset();
    kinetra::animation::ClipMuscleConstant* GetMuscleClip() { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // The clip's arena, in which a muscle clip given to SetMuscleClip must lie.
    kinetra::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    void SetMuscleClip(kinetra::animation::ClipMuscleConstant* muscleClip, uint32_t size);

    // One packed record per rotation curve; the first curve starting before time 0 is reported.
    void CompressCurves(CompressedCurves& compressed);
    // Rebuilds the rotation curves from the records; a damaged record's curve is dropped (reported).
    void DecompressCurves(CompressedCurves& compressed);

    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool value) { m_UseHighQualityCurve = value; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    Events& GetEvents() { return m_Events; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    AnimationStateList& GetAnimationStates() { return m_AnimationStates; }

protected:
    ~AnimationClip() override;

private:
    template<class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction> void TransferMuscleClip(TransferFunction& transfer);
    // Readies the arena for a muscle clip not made yet.
    void ReserveMuscleClipArena(size_t size);
    // Drops the muscle clip with the whole arena.
    void ResetMuscleClip();
    // After a read: drops a muscle clip that fails its layout check, with one error naming the clip.
    void RefuseDamagedMuscleClip();
    // The keys, paths and modes of the rotation curves, to tell whether they are still what the
    // packed records read unpacked to.
    uint64_t RotationCurvesHash() const;
    void ForgetReadCompressedCurves();

    kinetra::memory::ChainedAllocator m_ClipAllocator;
    AnimationStateList m_AnimationStates;
    float m_SampleRate;
    bool m_Compressed;
    bool m_UseHighQualityCurve;
    int m_WrapMode;
    QuaternionCurves m_RotationCurves;
    // The packed records a compressed clip was read from, written back as read while the rotation
    // curves are what they unpacked to (packing unpacked keys again is not exact). Null otherwise.
    CompressedCurves* m_ReadCompressedCurves = nullptr;
    uint64_t m_ReadCompressedState = 0;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int m_AnimationType;
    kinetra::animation::ClipMuscleConstant* m_MuscleClip;
    uint32_t m_MuscleClipSize;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange;
    AABB m_Bounds;
};

void RegisterClass_AnimationClip();
