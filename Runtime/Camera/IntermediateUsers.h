#pragma once
// The one-frame renderers queued from script draw calls that draw one asset (a mesh): told when
// the asset's bounds change or the asset dies. Each renderer owns its node and links it itself.

#include "Runtime/Utilities/LinkedList.h"

class IntermediateRenderer;

enum IntermediateUsersNotification
{
    kImNotifyAssetDeleted = 0,
    kImNotifyBoundsChanged = 1,
};

class IntermediateUsers
{
public:
    IntermediateUsers() = default;
    IntermediateUsers(const IntermediateUsers&) = delete;
    IntermediateUsers& operator=(const IntermediateUsers&) = delete;

    void AddUser(ListNode<IntermediateRenderer>& node) { m_Users.push_back(node); }
    // Tells every user in order: the asset died (kImNotifyAssetDeleted) or its bounds changed.
    void Notify(int kind);
    // Unlinks every node, clearing its links, so that its owner finds itself unlinked.
    void Detach() { m_Users.clear(); }
    bool IsEmpty() const { return m_Users.empty(); }

private:
    List<IntermediateRenderer> m_Users;
};
