/*
 * Keeps the two ends of a link in step: adding, moving or removing an entry also updates the index
 * stored at the other end, so either side can leave without a search. Removal fills the gap with
 * the last entry, so an index holds only until the next removal.
 */
#include "Runtime/Misc/UserList.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveIndex(m_IndexInList);
    m_List = nullptr;
    m_IndexInList = -1;
}

void UserList::AddUser(UserListNode& node)
{
    // Leaving the old list comes first: if that is this very list, the size read below is already
    // the shortened one.
    node.Clear();
    node.m_List = this;
    node.m_IndexInList = int(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void UserList::AddUser(UserList& other)
{
    AssertMsg(&other != this, "A user list cannot be linked to itself");
    if (&other == this)
        return;
    // Both sizes are read before either push, as each is the index the mirror entry will get: with
    // 3 entries here and 5 there, this list stores 5 and the other stores 3.
    const int32_t thisSize = int32_t(m_Entries.size());
    const int32_t otherSize = int32_t(other.m_Entries.size());
    m_Entries.push_back(Entry{&other, otherSize});
    other.m_Entries.push_back(Entry{this, thisSize});
}

void UserList::RemoveIndex(int index)
{
    const size_t last = m_Entries.size() - 1;
    if (size_t(index) != last)
    {
        const Entry& moved = m_Entries[last];
        m_Entries[size_t(index)] = moved;
        if (moved.indexInOther == -1)
            static_cast<UserListNode*>(moved.otherEnd)->m_IndexInList = index;
        else
            static_cast<UserList*>(moved.otherEnd)->m_Entries[size_t(moved.indexInOther)].indexInOther = index;
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    for (const Entry& entry : m_Entries)
    {
        if (entry.indexInOther == -1)
        {
            // Reset directly, since the node's own Clear would call RemoveIndex on the list being
            // walked.
            UserListNode* node = static_cast<UserListNode*>(entry.otherEnd);
            node->m_List = nullptr;
            node->m_IndexInList = -1;
        }
        else
            static_cast<UserList*>(entry.otherEnd)->RemoveIndex(entry.indexInOther);
    }
    m_Entries.clear();
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    // After each delivery the walk goes on below the entry just served, or below the end when
    // the receiver shortened the list.
    for (int index = int(m_Entries.size()) - 1; index >= 0;)
    {
        Object* target = m_Entries[size_t(index)].otherEnd->GetTarget();
        if (target != nullptr)
        {
            MessageData data;
            Quarn::SendMessageDirect(*target, message, data);
        }
        // Serving index 4 of five goes on at 3; had the receiver cut the list to two entries, at
        // 1.
        index = std::min(index - 1, int(m_Entries.size()) - 1);
    }
}
