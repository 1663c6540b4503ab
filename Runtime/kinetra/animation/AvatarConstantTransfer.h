/*
 * Serialises an avatar constant and its nested records through one set of templates, whichever way
 * the pass runs. AvatarConstant::Transfer drives it: each record field goes through a
 * SerializeTraits specialisation, which forwards to the matching TransferRecord overload, and that
 * transfers its own fields the same way down to plain values. The sequence of Transfer calls is
 * the stored layout, so moving, adding or dropping one changes the format for reading and writing
 * alike. Arrays take the pass's allocator, and reading goes on after a noted fault, so a finished
 * read does not by itself mean a usable constant.
 */
#pragma once
// The stored form of the avatar constant and of the skeleton, pose, human, hand, handle, collider and
// axes records it holds. A record behind an offset pointer is stored inline and made in the pass's
// allocator when missing; an array is a "vector" read into a fresh array of exactly its count. The
// fixed per-bone arrays of the human and the hand are "staticvector"s: written at their capacity,
// read over the entries they have, surplus entries read past. Faults the records cannot show once
// read (node and id counts that differ, a staticvector longer than its capacity) are noted in the
// pass's arena when it is an AvatarReadArena, for the avatar's read to refuse the constant.
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/AvatarReadArena.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/math/SerializeMath.h"
#include "Runtime/kinetra/memory/OffsetPtrTransfer.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace kinetra
{
namespace animation
{
template<class TransferFunction>
void NoteAvatarReadFault(TransferFunction& transfer, const char* format, unsigned a, unsigned b)
{
    // With another kind of allocator, or a null one, the cast gives null and the fault is dropped
    // without a sign. Only a read into an AvatarReadArena can therefore report these faults.
    if (AvatarReadArena* arena = dynamic_cast<AvatarReadArena*>(GetTransferAllocator(transfer)))
        arena->m_ReadFault.Set(format, a, b);
}

// The records' fields, in stored order.
template<class TransferFunction> void TransferRecord(skeleton::Node& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(math::Limit& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(math::Axes& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(skeleton::Skeleton& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(skeleton::SkeletonPose& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(hand::Hand& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(human::Handle& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(math::Collider& data, TransferFunction& transfer);
template<class TransferFunction> void TransferRecord(human::Human& data, TransferFunction& transfer);

// The records above in type trees and streams; the fewest stored bytes bound element counts.
template<class T, size_t MinStoredSize, bool BlockCopyable>
struct AvatarRecordTraits
{
    static constexpr bool kMightContainPPtr = false;
    // A lower bound on the bytes of one element: a Node's 8 are its two ids, and a Skeleton's 12
    // are the counts of its three arrays when they are empty. A value too small merely weakens the
    // count check, while one too large would refuse sound data, so it must not exceed what
    // TransferRecord really stores.
    static constexpr size_t kMinStoredSize = MinStoredSize;
    // Set for Node alone. Copying elements as a block needs the same bytes in memory as in the
    // stream, so a new or reordered Node field has to keep the two alike or clear the flag.
    static constexpr bool kIsBlockCopyable = BlockCopyable;

    // The qualified call gets no argument-dependent lookup, so it sees just the overloads declared
    // above. A new record type needs a declaration there as well as its definition below.
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { kinetra::animation::TransferRecord(data, transfer); }
};

} // namespace animation
} // namespace kinetra

// Each use specialises SerializeTraits for one record and adds the type name to the shared base.
// The specialisations have to be visible before a pass first transfers the type, hence their place
// ahead of the function bodies.
#define KINETRA_AVATAR_RECORD_TRAITS(Type, Name, MinStoredSize, BlockCopyable) \
    template<> struct SerializeTraits<Type> : kinetra::animation::AvatarRecordTraits<Type, MinStoredSize, BlockCopyable> \
    { \
        static const char* GetTypeString() { return Name; } \
    };
KINETRA_AVATAR_RECORD_TRAITS(kinetra::skeleton::Node, "Node", 8, true)
KINETRA_AVATAR_RECORD_TRAITS(math::Limit, "Limit", 32, false)
KINETRA_AVATAR_RECORD_TRAITS(math::Axes, "Axes", 88, false)
KINETRA_AVATAR_RECORD_TRAITS(kinetra::skeleton::Skeleton, "Skeleton", 12, false)
KINETRA_AVATAR_RECORD_TRAITS(kinetra::skeleton::SkeletonPose, "SkeletonPose", 4, false)
KINETRA_AVATAR_RECORD_TRAITS(kinetra::hand::Hand, "Hand", 4, false)
KINETRA_AVATAR_RECORD_TRAITS(kinetra::human::Handle, "Handle", 56, false)
KINETRA_AVATAR_RECORD_TRAITS(math::Collider, "Collider", 80, false)
KINETRA_AVATAR_RECORD_TRAITS(kinetra::human::Human, "Human", 4, false)
#undef KINETRA_AVATAR_RECORD_TRAITS

namespace kinetra
{
namespace animation
{
// A fixed array stored as count and entries.
template<class TransferFunction, class T, size_t N>
void TransferStaticVector(TransferFunction& transfer, T (&data)[N], const char* name)
{
    // Reading is done by hand because the stored count may differ from N. With N 4 and a stored
    // count of 6, entries 0 to 3 are kept, 4 and 5 are read and dropped, and the fault names 6 and
    // 4. With a stored count of 2, entries 2 and 3 keep the values they had before the read.
    if constexpr (TransferFunction::kIsReading)
    {
        CachedReader& reader = transfer.GetCachedReader();
        int32_t count = 0;
        reader.Read(count);
        // A refused count leaves the array untouched and reads no entries.
        if (!reader.CheckStoredCount(count, sizeof(T)))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            // Read into a temporary even when there is no slot for it: skipping the read would
            // leave the stream in the middle of this array and shift the fields after it.
            T value{};
            reader.Read(value);
            if (size_t(i) < N)
                data[i] = value;
        }
        if (size_t(count) > N)
            NoteAvatarReadFault(transfer, "a fixed array holds %u entries, more than its %u", unsigned(count), unsigned(N));
    }
    else
        transfer.Transfer(data, name);
}

template<class TransferFunction>
void TransferRecord(skeleton::Node& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_ParentId, "m_ParentId");
    transfer.Transfer(data.m_AxesId, "m_AxesId");
}

template<class TransferFunction>
void TransferRecord(math::Limit& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_Min, "m_Min");
    transfer.Transfer(data.m_Max, "m_Max");
}

template<class TransferFunction>
void TransferRecord(math::Axes& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_PreQ, "m_PreQ");
    transfer.Transfer(data.m_PostQ, "m_PostQ");
    transfer.Transfer(data.m_Sgn, "m_Sgn");
    transfer.Transfer(data.m_Limit, "m_Limit");
    transfer.Transfer(data.m_Length, "m_Length");
    transfer.Transfer(data.m_Type, "m_Type");
}

// Nodes and ids share the node count; after a read it is the id count.
template<class TransferFunction>
void TransferRecord(skeleton::Skeleton& data, TransferFunction& transfer)
{
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    // The nodes get a local copy of the count, because both array reads set the count they are
    // given. If 50 nodes and 48 ids are stored, nodeCount ends at 50 and m_Count at 48; sharing
    // m_Count would let the second read overwrite the first and hide the difference. When writing,
    // both start from m_Count and agree.
    uint32_t nodeCount = data.m_Count;
    {
        OffsetPtrArrayTransfer<skeleton::Node> nodes(nodeCount, data.m_Node, allocator);
        transfer.Transfer(nodes, "m_Node");
    }
    {
        OffsetPtrArrayTransfer<uint32_t> ids(data.m_Count, data.m_ID, allocator);
        transfer.Transfer(ids, "m_ID");
    }
    // The comparison has to happen here, since nodeCount is gone after the return. With more ids
    // than nodes, a loop over m_Count would run past the node array.
    if constexpr (TransferFunction::kIsReading)
        if (nodeCount != data.m_Count)
            NoteAvatarReadFault(transfer, "a skeleton stores %u nodes and %u ids", nodeCount, data.m_Count);
    // The axes have a count of their own, stored once, so there is nothing to compare it with
    // here.
    OffsetPtrArrayTransfer<math::Axes> axes(data.m_AxesCount, data.m_AxesArray, allocator);
    transfer.Transfer(axes, "m_AxesArray");
}

template<class TransferFunction>
void TransferRecord(skeleton::SkeletonPose& data, TransferFunction& transfer)
{
    // The count comes from the stored transforms alone. Whether it fits the skeleton the pose
    // belongs to is left to ValidateAvatarConstant.
    OffsetPtrArrayTransfer<math::xform> transforms(data.m_Count, data.m_X, GetTransferAllocator(transfer));
    transfer.Transfer(transforms, "m_X");
}

template<class TransferFunction>
void TransferRecord(hand::Hand& data, TransferFunction& transfer)
{
    TransferStaticVector(transfer, data.m_HandBoneIndex, "m_HandBoneIndex");
}

template<class TransferFunction>
void TransferRecord(human::Handle& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    transfer.Transfer(data.m_ParentHumanIndex, "m_ParentHumanIndex");
    transfer.Transfer(data.m_ID, "m_ID");
}

template<class TransferFunction>
void TransferRecord(math::Collider& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    transfer.Transfer(data.m_Type, "m_Type");
    transfer.Transfer(data.m_XMotionType, "m_XMotionType");
    transfer.Transfer(data.m_YMotionType, "m_YMotionType");
    transfer.Transfer(data.m_ZMotionType, "m_ZMotionType");
    transfer.Transfer(data.m_MinLimitX, "m_MinLimitX");
    transfer.Transfer(data.m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(data.m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(data.m_MaxLimitZ, "m_MaxLimitZ");
}

template<class TransferFunction>
void TransferRecord(human::Human& data, TransferFunction& transfer)
{
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    transfer.Transfer(data.m_RootX, "m_RootX");
    transfer.Transfer(data.m_Skeleton, "m_Skeleton");
    transfer.Transfer(data.m_SkeletonPose, "m_SkeletonPose");
    transfer.Transfer(data.m_LeftHand, "m_LeftHand");
    transfer.Transfer(data.m_RightHand, "m_RightHand");
    {
        OffsetPtrArrayTransfer<human::Handle> handles(data.m_HandlesCount, data.m_Handles, allocator);
        transfer.Transfer(handles, "m_Handles");
    }
    {
        OffsetPtrArrayTransfer<math::Collider> colliders(data.m_ColliderCount, data.m_ColliderArray, allocator);
        transfer.Transfer(colliders, "m_ColliderArray");
    }
    // These three arrays lie inside the record, so unlike the handles and colliders they need no
    // allocator, and a count above their capacity is noted as a fault.
    TransferStaticVector(transfer, data.m_HumanBoneIndex, "m_HumanBoneIndex");
    TransferStaticVector(transfer, data.m_HumanBoneMass, "m_HumanBoneMass");
    TransferStaticVector(transfer, data.m_ColliderIndex, "m_ColliderIndex");
    transfer.Transfer(data.m_Scale, "m_Scale");
    transfer.Transfer(data.m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(data.m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(data.m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(data.m_LegTwist, "m_LegTwist");
    transfer.Transfer(data.m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(data.m_LegStretch, "m_LegStretch");
    transfer.Transfer(data.m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(data.m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(data.m_HasRightHand, "m_HasRightHand");
    // Pads after the two flags so that reader and writer agree on where the next data starts. It
    // has to stay behind the last field.
    transfer.Align();
}

template<class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // The version is declared before the first field, ahead of the transfers it applies to.
    transfer.SetVersion(3);
    transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
    transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    transfer.Transfer(m_DefaultPose, "m_DefaultPose");
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    {
        // Unlike the ids of a skeleton, the arrays here each set a count field of their own. A
        // number of names that differs from the number of nodes therefore survives the read, and
        // ValidateAvatarConstant can still find it without a noted fault.
        OffsetPtrArrayTransfer<uint32_t> names(m_SkeletonNameIDCount, m_SkeletonNameIDArray, allocator);
        transfer.Transfer(names, "m_SkeletonNameIDArray");
    }
    transfer.Transfer(m_Human, "m_Human");
    {
        OffsetPtrArrayTransfer<int32_t> index(m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray, allocator);
        transfer.Transfer(index, "m_HumanSkeletonIndexArray");
    }
    {
        OffsetPtrArrayTransfer<int32_t> reverse(m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray, allocator);
        transfer.Transfer(reverse, "m_HumanSkeletonReverseIndexArray");
    }
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
    transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    {
        OffsetPtrArrayTransfer<int32_t> index(m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray, allocator);
        transfer.Transfer(index, "m_RootMotionSkeletonIndexArray");
    }
    transfer.Align();
}
} // namespace animation
} // namespace kinetra

