#pragma once
// The avatar asset: the skeleton of an animated character for the animation core (hierarchy by path
// hashes, reference poses, and for humanoids the mapping onto the human body) as one record graph in
// the avatar's own arena; the strings its hashes were made from; the animators that use it, which
// hear kDidModifyAvatar whenever the constant changes or goes. A constant read from a file is checked
// where it is read: a damaged one is refused (reported) and the avatar has none.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/kinetra/animation/AvatarReadArena.h"

namespace kinetra { namespace animation { struct AvatarConstant; } }

class Avatar : public NamedObject
{
    REGISTER_DERIVED_CLASS(Avatar, NamedObject)

    typedef std::map<uint32_t, std::string> TOSMap;

    Avatar(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Tells the users; they rebuild what they took from the avatar when they next need it.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A human index array whose count is not the human skeleton's node count is built anew.
    void CheckConsistency() override;

    kinetra::animation::AvatarConstant* GetAsset() { return m_Avatar; }
    const kinetra::animation::AvatarConstant* GetAsset() const { return m_Avatar; }
    bool IsHuman() const;
    // "" for an id without a string.
    std::string StringFromID(uint32_t id) const;

    // For avatars made in code: the constant must lie in GetAllocator()'s arena.
    void SetAsset(kinetra::animation::AvatarConstant* avatar, uint32_t size);
    kinetra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    TOSMap& GetTOS() { return m_TOS; }
    UserList& GetObjectUsers() { return m_ObjectUsers; }

protected:
    // Tells the users before any memory goes.
    ~Avatar() override;

private:
    template<class TransferFunction> void TransferConstant(TransferFunction& transfer);
    // Tells the users and forgets the constant.
    void DropAsset();
    void RebuildHumanIndex();
    void RefuseDamagedAsset(const char* fault);

    kinetra::animation::AvatarReadArena m_Allocator;
    kinetra::animation::AvatarConstant* m_Avatar;
    TOSMap m_TOS;
    uint32_t m_AvatarSize;
    UserList m_ObjectUsers;
};

void RegisterClass_Avatar();
