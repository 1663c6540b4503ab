#include "Runtime/Animation/Avatar.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/AvatarConstantTransfer.h"

IMPLEMENT_CLASS(Avatar)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Avatar)

using kinetra::animation::AvatarConstant;

namespace
{
constexpr size_t kAvatarArenaBlockSize = 4096;
} // namespace

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(kAvatarArenaBlockSize), m_Avatar(nullptr), m_AvatarSize(0), m_ObjectUsers(this)
{
}

Avatar::~Avatar()
{
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
    m_ObjectUsers.Clear();
    m_TOS.clear();
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    RebuildHumanIndex();
}

void Avatar::RebuildHumanIndex()
{
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull() || m_Avatar->m_Human->m_Skeleton.IsNull())
        return;
    const kinetra::skeleton::Skeleton* human = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t count = human->m_Count;
    if (count == 0 || m_Avatar->m_HumanSkeletonIndexCount == count || m_Avatar->m_AvatarSkeleton.IsNull())
        return;
    int32_t* index = m_Allocator.ConstructArray<int32_t>(count);
    if (index == nullptr)
    {
        kinetra::ReportRefusedAnimationData(count, sizeof(int32_t));
        return;
    }
    kinetra::skeleton::SkeletonBuildIndexArray(index, human, m_Avatar->m_AvatarSkeleton.Get());
    m_Avatar->m_HumanSkeletonIndexArray = index;
    m_Avatar->m_HumanSkeletonIndexCount = count;
}

bool Avatar::IsHuman() const
{
    return kinetra::animation::IsHuman(m_Avatar);
}

std::string Avatar::StringFromID(uint32_t id) const
{
    const TOSMap::const_iterator found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void Avatar::SetAsset(AvatarConstant* avatar, uint32_t size)
{
    m_Avatar = avatar;
    m_AvatarSize = size;
}

void Avatar::DropAsset()
{
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

// Evaluation and binding trust every index of the constant: a damaged one is not used.
void Avatar::RefuseDamagedAsset(const char* fault)
{
    ErrorStringObject(Format("Avatar %s: the avatar is damaged (%s) and is not used.", GetName(), fault), GetInstanceID());
    DropAsset();
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    TransferConstant(transfer);
    transfer.Transfer(m_TOS, "m_TOS");
    if constexpr (TransferFunction::kIsReading)
    {
        if (m_Avatar == nullptr)
            return;
        // The reader has reported data that ends early or counts beyond it; what was read is not whole.
        if (transfer.GetCachedReader().IsOutOfBounds())
        {
            DropAsset();
            return;
        }
        if (m_Allocator.m_ReadFault.IsSet())
        {
            RefuseDamagedAsset(m_Allocator.m_ReadFault.m_Text);
            return;
        }
        RebuildHumanIndex();
        kinetra::ValidationError error;
        if (!kinetra::animation::ValidateAvatarConstant(m_Avatar, &error))
            RefuseDamagedAsset(error.m_Text);
    }
}

// The constant's records and arrays come from the avatar's arena, which the pass carries as its
// allocator. Reading starts from a fresh arena (its users hear of it first). The type tree is
// described from a default constant, so it is the same for every avatar.
template<class TransferFunction>
void Avatar::TransferConstant(TransferFunction& transfer)
{
    void* const userData = transfer.GetUserData();
    transfer.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_Allocator));
    if constexpr (TransferFunction::kIsProxyTransfer)
    {
        AvatarConstant described;
        transfer.Transfer(described, "m_Avatar");
    }
    else if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        // Only a read reserves, and no more than the object's bytes still to read: the size comes
        // from the file.
        if constexpr (TransferFunction::kIsReading)
        {
            if (m_Avatar != nullptr)
                DropAsset();
            m_Allocator.m_ReadFault = kinetra::ValidationError();
            const CachedReader& reader = transfer.GetCachedReader();
            const size_t left = reader.GetMaximumPosition() > reader.GetPosition() ? reader.GetMaximumPosition() - reader.GetPosition() : 0;
            m_Allocator.Reserve(m_AvatarSize < left ? m_AvatarSize : left);
        }
        if (m_Avatar == nullptr)
            m_Avatar = m_Allocator.Construct<AvatarConstant>(16);
        if (m_Avatar != nullptr)
            transfer.Transfer(*m_Avatar, "m_Avatar");
        else
        {
            kinetra::ReportRefusedAnimationData(1, sizeof(AvatarConstant));
            AvatarConstant local;
            transfer.Transfer(local, "m_Avatar");
        }
    }
    transfer.SetUserData(userData);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Avatar)
