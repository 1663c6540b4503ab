/*
 * Holds the curves, events and muscle clip of an animation, stores and loads them, and answers for
 * the clip's time range, length and due events. Transfer moves the fields in a fixed order;
 * rotation curves go through either a plain or a packed set, and the muscle clip is built in the
 * clip's own arena. After a load, CheckConsistency repairs an unknown type, and AwakeFromLoad
 * marks the cached range stale and tells the animation states. Dropping the muscle clip always
 * clears its pointer, its size and the arena together, since one is meaningless without the
 * others.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <iterator>
#include <limits>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Math/CompressedAnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/ClipMuscleTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(AnimationClip)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AnimationClip)

using kinetra::animation::ClipMuscleConstant;

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr size_t kClipArenaBlockSize = 4096;
// Compressed keys before this time are reported: the packed form cannot hold them.
constexpr float kNegativeTimeLimit = -0.00001f;

// One callback serves all clips and may be null. It receives the clip after a load and a null clip
// from the destructor.
AnimationClip::DidModifyClipCallback* gDidModifyClipCallback = nullptr;
} // namespace

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_ClipAllocator(kClipArenaBlockSize),
      m_SampleRate(60.0f),
      m_Compressed(false),
      m_UseHighQualityCurve(true),
      m_WrapMode(0),
      m_AnimationType(kLegacy),
      m_MuscleClip(nullptr),
      m_MuscleClipSize(0),
      m_CachedRange(0.0f, 0.0f)
{
}

// The states let go of the clip before anything of it is freed.
AnimationClip::~AnimationClip()
{
    // The null clip tells the receiver that this one is going away, while the list of states is
    // still whole.
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(nullptr, m_AnimationStates);
    ResetMuscleClip();
    ForgetReadCompressedCurves();
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
    // Users are told after the data is gone, so one that asks for the runtime asset during the
    // call gets null and not a pointer into the arena.
    NotifyObjectUsers(kDidModifyMotion);
    // States the callback did not unlink must not point into freed memory.
    m_AnimationStates.clear();
}

void AnimationClip::InitializeClass()
{
    // Data stored under the first name is read into the field with the second name.
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    gDidModifyClipCallback = callback;
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyObjectUsers(kDidModifyMotion);
    // The reversed range means not computed, so the next GetRange measures the curves just read.
    // It is set before the callback, so states that ask for the range there get the new one.
    m_CachedRange = std::make_pair(kInfinity, -kInfinity);
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_AnimationStates);
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    // The type comes from stored data and may hold any number. An unknown one becomes legacy, and
    // the muscle clip and bindings go with it because they serve the other types.
    if (m_AnimationType == kLegacy || m_AnimationType == kGeneric || m_AnimationType == kHumanoid)
        return;
    ResetMuscleClip();
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
    m_AnimationType = kLegacy;
}

bool AnimationClip::IsAnimatorMotion() const
{
    return m_AnimationType == kGeneric || m_AnimationType == kHumanoid;
}

namespace
{
// Widens the range and never narrows it. From the reversed starting range, the first finite curve
// range replaces both ends, so no separate first case is needed.
template<class Curves>
void AddCurveRanges(const Curves& curves, std::pair<float, float>& range)
{
    for (const auto& curve : curves)
    {
        const std::pair<float, float> own = curve.curve.GetRange();
        range.first = own.first < range.first ? own.first : range.first;
        range.second = own.second > range.second ? own.second : range.second;
    }
}
} // namespace

// The first call after a reset walks the curves and events; later calls return the cached pair
// until the range is marked stale again.
std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    std::pair<float, float> range(kInfinity, -kInfinity);
    AddCurveRanges(m_RotationCurves, range);
    AddCurveRanges(m_PositionCurves, range);
    AddCurveRanges(m_ScaleCurves, range);
    AddCurveRanges(m_FloatCurves, range);
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        // An empty list has no front or back key to read.
        if (curve.curve.empty())
            continue;
        // The last key holds for one sample.
        const float last = curve.curve.back().time + 1.0f / m_SampleRate;
        range.first = curve.curve.front().time < range.first ? curve.curve.front().time : range.first;
        range.second = last > range.second ? last : range.second;
    }
    // Reading just the first and last event relies on the events being sorted by time.
    if (!m_Events.empty())
    {
        range.first = m_Events.front().time < range.first ? m_Events.front().time : range.first;
        range.second = m_Events.back().time > range.second ? m_Events.back().time : range.second;
    }
    // Nothing contributed a time, so the clip gets a range of one second instead of an infinite
    // one. Caching this also keeps the stored pair distinct from the not-computed mark.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = std::make_pair(0.0f, 1.0f);
    m_CachedRange = range;
    return range;
}

// With a muscle clip the length is stop minus start. Otherwise it is the end of the range, counted
// from time 0: keys from 1 to 3 give 3, not 2.
float AnimationClip::GetLength()
{
    if (m_AnimationType != kLegacy && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

// Indexed walks: a receiver may add events to the clip.
void AnimationClip::FireAnimationEvents(float previous, float current, Quarn::Component& target)
{
    // No time has passed, so nothing fires, not even an event at this exact time.
    if (previous == current)
        return;
    if (previous < current)
    {
        // The loop below leaves out events at the previous time, so an event at time 0 would be
        // missed when play starts there. This fires the first one.
        if (previous == 0.0f && !m_Events.empty() && m_Events[0].time == 0.0f)
            FireEvent(m_Events[0], nullptr, target);
        // The interval excludes its start and includes its end, so adjoining steps do not fire an
        // event twice. An event at 0.5 fires in the step from 0.2 to 0.5 and not in the one from
        // 0.5 to 0.8.
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (previous < m_Events[i].time && m_Events[i].time <= current)
                FireEvent(m_Events[i], nullptr, target);
        return;
    }
    // Wrapped past the end: the rest of the pass, then the start of the next.
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time > previous)
            FireEvent(m_Events[i], nullptr, target);
    // Going from 0.9 to 0.1, events after 0.9 have fired by now and those before 0.1 follow. An
    // event at 0 is covered here; if the wrap lands exactly on 0, it fires at the start of the
    // next forward step instead.
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time < current)
            FireEvent(m_Events[i], nullptr, target);
}

// The size decides as well as the pointer. Transfer gives a clip without a muscle clip a default
// one, and while the stored size is 0 that one is never handed out.
ClipMuscleConstant* AnimationClip::GetRuntimeAsset()
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

// Keeps the pointer without copying and does not free the previous one. ResetMuscleClip later just
// drops it and resets the arena, so memory from elsewhere stays the caller's to free.
void AnimationClip::SetMuscleClip(ClipMuscleConstant* muscleClip, uint32_t size)
{
    m_MuscleClip = muscleClip;
    m_MuscleClipSize = size;
}

// Evaluation trusts the muscle clip's layout (key stream, curve counts, slot indices): a clip whose
// muscle clip does not hold together gets no runtime asset.
void AnimationClip::RefuseDamagedMuscleClip()
{
    const char* reason = nullptr;
    // The check fills in the reason when it fails, for the message below.
    if (m_MuscleClip == nullptr || kinetra::animation::CheckClipMuscleConstant(*m_MuscleClip, &reason))
        return;
    ErrorStringObject(Format("Animation Clip %s: the muscle clip is damaged (%s) and is not used.", GetName(), reason), GetInstanceID());
    // This also zeroes the size, so GetRuntimeAsset returns null and GetLength falls back to the
    // range of the curves.
    ResetMuscleClip();
}

// The muscle clip and its arrays live in the arena, so the pointer must not survive the reset.
// Resetting twice is harmless.
void AnimationClip::ResetMuscleClip()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
}

// Only an empty arena is reserved: passes that visit a clip without a muscle clip again and again
// would otherwise chain a further block each time.
void AnimationClip::ReserveMuscleClipArena(size_t size)
{
    if (m_ClipAllocator.GetFirstBlock() == nullptr)
        m_ClipAllocator.Reserve(size);
}

// Packs rotation curves one to one, record i from curve i. Clearing before the resize makes each
// record start out fresh.
void AnimationClip::CompressCurves(CompressedCurves& compressed)
{
    compressed.clear();
    compressed.resize(m_RotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        compressed[i].CompressQuatCurve(curve.path, curve.curve);
        // Looking at the first key is enough because keys are in time order. A first key at -0.5
        // is reported, one at -0.000001 passes as rounding, and the flag limits the message to one
        // per call.
        if (!reported && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < kNegativeTimeLimit)
        {
            LogStringObject(Format("Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative "
                                   "time keys are not supported in compressed animation clips!",
                                   GetName()),
                            GetInstanceID());
            reported = true;
        }
    }
}

// Rebuilds the rotation curves from the packed records. The result is gathered in a local list and
// swapped in at the end, so the clip's old curves stay in place until then.
void AnimationClip::DecompressCurves(CompressedCurves& compressed)
{
    QuaternionCurves curves;
    curves.reserve(compressed.size());
    for (const CompressedAnimationCurve& record : compressed)
    {
        // The curve is added first and filled in place, which saves copying its keys.
        curves.emplace_back();
        if (record.DecompressQuatCurve(curves.back().path, curves.back().curve))
            continue;
        // Never half filled: the curve is left out.
        curves.pop_back();
        ErrorStringObject(Format("Animation Clip %s: the compressed rotation curve '%s' is damaged (%u key times, %u values, %u slope "
                                 "values, bit sizes %u and %u) and is left out.",
                                 GetName(), record.m_Path.c_str(), record.m_Times.m_NumItems, record.m_Values.m_NumItems,
                                 record.m_Slopes.m_NumItems, unsigned(record.m_Times.m_BitSize), unsigned(record.m_Slopes.m_BitSize)),
                          GetInstanceID());
    }
    // The reserve was made for one curve per record, so a difference means that curves were left
    // out. Ten records with two damaged leave size 8 and capacity 10; the curves are then moved
    // into a list of 8, giving the spare memory back.
    if (curves.size() != curves.capacity())
    {
        QuaternionCurves trimmed(std::make_move_iterator(curves.begin()), std::make_move_iterator(curves.end()));
        curves.swap(trimmed);
    }
    m_RotationCurves.swap(curves);
}

// ---- Stored form ----------------------------------------------------------------------------------

template<class TransferFunction>
void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}

template<class TransferFunction>
void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(genericBindings, "genericBindings");
    transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
}

// A curve read anew has a new identity: the binder's cached hash goes with the old one.
template<class TransferFunction>
void AnimationClip::QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
    if constexpr (TransferFunction::kIsReading)
        hash = 0;
}

template<class TransferFunction>
void AnimationClip::Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
    if constexpr (TransferFunction::kIsReading)
        hash = 0;
}

template<class TransferFunction>
void AnimationClip::FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
    if constexpr (TransferFunction::kIsReading)
        hash = 0;
}

template<class TransferFunction>
void AnimationClip::PPtrCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

// The order of these calls is the stored order, so moving one changes the format. Two fields must
// come early: m_Compressed selects the rotation set to keep, and m_MuscleClipSize sizes the arena
// for the muscle clip.
template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", kNotEditableMask);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kNotEditableMask);
    // The single-byte flags above may end off a boundary; the curves that follow start on an
    // aligned one.
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHideInEditorMask);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
}

// Frees the packed records kept from the last read and clears their hash, so a later write cannot
// match them.
void AnimationClip::ForgetReadCompressedCurves()
{
    if (m_ReadCompressedCurves != nullptr)
        QUARN_DELETE(m_ReadCompressedCurves, kMemAnimation);
    m_ReadCompressedCurves = nullptr;
    m_ReadCompressedState = 0;
}

// Fingerprints the rotation curves to tell whether they changed since they were read. It covers
// count, paths, infinity modes and keys, so an edit to one of these leads to fresh packing on the
// next write.
uint64_t AnimationClip::RotationCurvesHash() const
{
    uint64_t hash = 0x636c6970u;
    // Each result seeds the next call, so the order of the pieces matters too.
    auto add = [&hash](const void* data, size_t size) { hash = MurmurHash64A(data, int(size), hash); };
    const uint64_t curveCount = m_RotationCurves.size();
    add(&curveCount, sizeof(curveCount));
    for (const QuaternionCurve& curve : m_RotationCurves)
    {
        // The length goes in before the text so that neighbouring pieces cannot run together: "ab"
        // followed by "c" hashes differently from "a" followed by "bc".
        const uint64_t pathLength = curve.path.size();
        add(&pathLength, sizeof(pathLength));
        add(curve.path.data(), curve.path.size());
        const int32_t modes[3] = {curve.curve.GetKeyCount(), curve.curve.GetPreInfinity(), curve.curve.GetPostInfinity()};
        add(modes, sizeof(modes));
        for (int k = 0; k < curve.curve.GetKeyCount(); ++k)
        {
            const AnimationCurveQuat::Keyframe& key = curve.curve.GetKey(k);
            // The 13 floats are copied side by side so that padding or other members of the key
            // never reach the hash. They are hashed by their bits, so 0.0 and -0.0 count as
            // different, which costs no more than a repack.
            const float values[13] = {key.time,       key.value.x,   key.value.y,   key.value.z,   key.value.w,
                                      key.inSlope.x,  key.inSlope.y, key.inSlope.z, key.inSlope.w, key.outSlope.x,
                                      key.outSlope.y, key.outSlope.z, key.outSlope.w};
            add(values, sizeof(values));
        }
    }
    return hash;
}

// Both sets are stored whatever m_Compressed says; only the one it names is kept.
template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    CompressedCurves compressed;
    if constexpr (TransferFunction::kIsReading)
    {
        // Records from an earlier read no longer describe this clip, whichever set is read now.
        ForgetReadCompressedCurves();
        if (m_Compressed)
        {
            // The plain set is in the data even for a compressed clip and must be read past to
            // reach the packed one.
            QuaternionCurves dropped;
            transfer.Transfer(dropped, "m_RotationCurves", kHideInEditorMask);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
            DecompressCurves(compressed);
            // The records are moved away, so this must follow the unpacking. They include damaged
            // ones that were left out of the curves.
            m_ReadCompressedCurves = QUARN_NEW(CompressedCurves, kMemAnimation)(std::move(compressed));
            // Taken from the unpacked curves, since those are what a later write compares.
            m_ReadCompressedState = RotationCurvesHash();
            return;
        }
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        if (m_Compressed)
        {
            QuaternionCurves none;
            // Unchanged curves are written with the very records that were read, so loading and
            // saving again does not pack already unpacked values a second time.
            if (m_ReadCompressedCurves != nullptr && m_ReadCompressedState == RotationCurvesHash())
                compressed = *m_ReadCompressedCurves;
            else
                CompressCurves(compressed);
            transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
            return;
        }
    }
    // Reached by uncompressed clips and by passes that neither read nor write. An uncompressed
    // clip writes an empty packed set, and one that it reads is dropped on return.
    transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
}

// The muscle clip's arrays come from the clip's arena, which the pass carries as its allocator. A
// clip without a muscle clip gets a default one when written or read; the type tree is described
// from a default one whatever the clip holds.
template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    // The pass may already carry user data of its caller, so it is put back at the end for the
    // fields that follow.
    void* const userData = transfer.GetUserData();
    // The cast to the base class comes before the pointer loses its type, because the reader turns
    // it back into an Allocator pointer and a base may sit at another address.
    transfer.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_ClipAllocator));
    if constexpr (TransferFunction::kIsProxyTransfer || TransferFunction::kIsRemapPPtrTransfer)
    {
        if (m_MuscleClip == nullptr)
            ReserveMuscleClipArena(m_MuscleClipSize);
        if constexpr (TransferFunction::kIsProxyTransfer)
        {
            // A local default keeps the description independent of this clip and leaves
            // m_MuscleClip untouched.
            ClipMuscleConstant described;
            transfer.Transfer(described, "m_MuscleClip");
        }
    }
    else
    {
        // An existing muscle clip is transferred in place.
        if (m_MuscleClip == nullptr)
        {
            size_t reserve = m_MuscleClipSize;
            // The size comes from the file: the reserve is no larger than the object's bytes still to
            // read. It only sizes the arena's first block; the arena grows if the records need more.
            if constexpr (TransferFunction::kIsReading)
            {
                const size_t left = kinetra::GetBytesLeftToRead(transfer);
                // A stored size of 1,000,000 with 20,000 bytes left reserves 20,000, so a false
                // size cannot cause a huge allocation.
                reserve = reserve < left ? reserve : left;
            }
            ReserveMuscleClipArena(reserve);
            m_MuscleClip = m_ClipAllocator.Construct<ClipMuscleConstant>(16);
        }
        if (m_MuscleClip != nullptr)
        {
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
            // Checked right after reading, before GetRuntimeAsset can hand the clip to evaluation.
            if constexpr (TransferFunction::kIsReading)
                RefuseDamagedMuscleClip();
        }
        else
        {
            kinetra::ReportRefusedAnimationData(1, sizeof(ClipMuscleConstant));
            ClipMuscleConstant local;
            transfer.Transfer(local, "m_MuscleClip");
        }
    }
    transfer.SetUserData(userData);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AnimationClip)
