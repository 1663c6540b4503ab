#pragma once
// The base of animation assets that controllers play (animation clips). It keeps the user list
// through which a changed motion tells the controllers that use it.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/UserList.h"

class Motion : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Motion, NamedObject)

    Motion(MemLabelId label, ObjectCreationMode mode);

    // Sends the message to every user.
    void NotifyObjectUsers(const MessageIdentifier& message);
    // Links the other list and this motion's users both ways, so that this motion's messages reach
    // the other list's owner.
    virtual void AddUser(UserList& other);

protected:
    ~Motion() override;

private:
    UserList m_UserList;
};

void RegisterClass_Motion();
