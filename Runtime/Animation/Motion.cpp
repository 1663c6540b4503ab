#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

IMPLEMENT_CLASS(Motion)

Motion::Motion(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_UserList(this)
{
}

// The user list's own destructor unlinks every peer before the named-object part goes.
Motion::~Motion()
{
}

void Motion::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_UserList.SendMessage(message);
}

void Motion::AddUser(UserList& other)
{
    m_UserList.AddUser(other);
}
