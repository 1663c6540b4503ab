#pragma once

// Two-way links between an asset and the objects that use it. Each side can find the other, either
// side can leave in constant time, and the owner can send a message to all its users. A UserList
// holds many links; a UserListNode is an end that can be in at most one list.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct MessageIdentifier;
class UserList;

class UserListBase
{
public:
    explicit UserListBase(Object* target) : m_Target(target) {}
    Object* GetTarget() const { return m_Target; }

    struct Entry
    {
        // A UserList, or a UserListNode when indexInOther is -1.
        UserListBase* otherEnd;
        // The index of the mirror entry in the other list; -1 for a node.
        int32_t indexInOther;
    };

protected:
    Object* m_Target;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* target) : UserListBase(target), m_List(nullptr), m_IndexInList(-1) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Leaves the list it is in.
    void Clear();
    bool IsInList() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int GetIndexInList() const { return m_IndexInList; }

private:
    friend class UserList;
    UserList* m_List;
    int m_IndexInList;
};

class UserList : public UserListBase
{
public:
    explicit UserList(Object* target) : UserListBase(target), m_Entries(kMemDynamicArray) {}
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Moves the node here from the list it is in.
    void AddUser(UserListNode& node);
    // Links two lists both ways.
    void AddUser(UserList& other);
    // Moves the last entry into the freed place and repairs its back reference; the removed
    // entry's other end is the caller's.
    void RemoveIndex(int index);
    // Unlinks every node and removes the mirror entries of linked lists.
    void Clear();
    void Reserve(unsigned int size) { m_Entries.reserve(size); }

    // Sends the message to every other end's target, last entry first. Receivers may remove
    // entries, their own included, while the walk goes on.
    void SendMessage(const MessageIdentifier& message);

    int GetSize() const { return int(m_Entries.size()); }
    const Entry& GetEntry(int index) const { return m_Entries[size_t(index)]; }

private:
    dynamic_array<Entry> m_Entries;
};
