#pragma once
// The base of the controller assets an animator plays: it keeps the animators that use it and the
// clips it uses, each through a user list, so that a changed clip or controller reaches every
// animator. Stored as a named object only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/UserList.h"

class AnimationClip;
namespace kinetra { namespace animation { struct ControllerConstant; } }
namespace QuarnEngine { namespace Animation { struct AnimationSetBindings; } }

class RuntimeAnimatorController : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(RuntimeAnimatorController, NamedObject)

    typedef std::vector<PPtr<AnimationClip> > AnimationClipVector;

    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);

    virtual kinetra::animation::ControllerConstant* GetAsset() = 0;
    virtual QuarnEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual AnimationClipVector GetAnimationClips() const = 0;
    virtual std::string StringFromID(uint32_t id) const = 0;
    // Links the user list of every resolving clip of GetAnimationClipsToRegister with the clip users.
    virtual void RegisterAnimationClips();
    virtual AnimationClipVector GetAnimationClipsToRegister() const = 0;

    void NotifyObjectUsers(const MessageIdentifier& message);
    UserList& GetObjectUsers() { return m_ObjectUsers; }
    UserList& GetClipUsers() { return m_ClipUsers; }

    static void CleanupClass() {}

protected:
    // Tells the animators first, so that none keeps records of this controller.
    ~RuntimeAnimatorController() override;

private:
    UserList m_ObjectUsers;
    UserList m_ClipUsers;
};

void RegisterClass_RuntimeAnimatorController();
