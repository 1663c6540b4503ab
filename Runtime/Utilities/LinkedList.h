#pragma once

// An intrusive, circular, doubly linked list. Objects embed a ListNode<T> whose owner pointer is
// the object itself; a node is in at most one list and unlinked when both links are null.

#include <cstddef>

template<class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }
    // Links this node in front of `next`.
    void InsertBefore(ListNode& next)
    {
        RemoveFromList();
        m_Prev = next.m_Prev;
        m_Next = &next;
        m_Prev->m_Next = this;
        next.m_Prev = this;
    }

    T* GetData() const { return m_Owner; }
    void SetData(T* owner) { m_Owner = owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    template<class> friend class List;
    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Owner;
};

template<class T>
class List
{
public:
    typedef ListNode<T> Node;

    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    size_t size_slow() const
    {
        size_t n = 0;
        for (const Node* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++n;
        return n;
    }
    void push_back(Node& node) { node.InsertBefore(m_Root); }
    void push_front(Node& node) { node.InsertBefore(*m_Root.m_Next); }
    // Unlinks every member, clearing each node's links.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }
    // Exchanges the members of the two lists in constant time.
    void swap(List& other)
    {
        Node* first = m_Root.m_Next;
        Node* last = m_Root.m_Prev;
        const bool wasEmpty = empty();
        TakeChain(other);
        if (wasEmpty)
            other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        else
            other.LinkChain(first, last);
    }
    // Moves every member of `other`, in order, to the end of this list, in constant time.
    void append(List& other)
    {
        if (other.empty())
            return;
        Node* first = other.m_Root.m_Next;
        Node* last = other.m_Root.m_Prev;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
    }

    // Iteration: for (Node* n = list.begin(); n != list.end(); n = n->GetNext())
    Node* begin() const { return m_Root.m_Next; }
    const Node* end() const { return &m_Root; }

private:
    // Makes this list hold other's chain and leaves other's head untouched.
    void TakeChain(List& other)
    {
        if (other.empty())
            m_Root.m_Prev = m_Root.m_Next = &m_Root;
        else
            LinkChain(other.m_Root.m_Next, other.m_Root.m_Prev);
    }
    void LinkChain(Node* first, Node* last)
    {
        m_Root.m_Next = first;
        m_Root.m_Prev = last;
        first->m_Prev = &m_Root;
        last->m_Next = &m_Root;
    }

    Node m_Root;
};
