#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Misc/UserList.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Checks the two-way invariant of every entry.
void ExpectConsistent(const UserList& list)
{
    for (int i = 0; i < list.GetSize(); ++i)
    {
        const UserListBase::Entry& entry = list.GetEntry(i);
        if (entry.indexInOther == -1)
        {
            const UserListNode* node = static_cast<const UserListNode*>(entry.otherEnd);
            EXPECT_EQ(node->GetList(), &list);
            EXPECT_EQ(node->GetIndexInList(), i);
        }
        else
        {
            const UserList* other = static_cast<const UserList*>(entry.otherEnd);
            ASSERT_LT(entry.indexInOther, other->GetSize());
            EXPECT_EQ(other->GetEntry(entry.indexInOther).otherEnd, &list);
            EXPECT_EQ(other->GetEntry(entry.indexInOther).indexInOther, i);
        }
    }
}

std::vector<UserListBase*> Ends(const UserList& list)
{
    std::vector<UserListBase*> ends;
    for (int i = 0; i < list.GetSize(); ++i)
        ends.push_back(list.GetEntry(i).otherEnd);
    return ends;
}
}

TEST(UserList, NodesMoveBetweenListsAndRemovalRepairsTheMovedEntry)
{
    UserList a(nullptr), b(nullptr), c(nullptr), d(nullptr);
    UserListNode n1(nullptr), n2(nullptr);
    a.AddUser(n1);
    a.AddUser(b);
    a.AddUser(n2);
    ExpectConsistent(a);
    ExpectConsistent(b);

    // Removing the middle entry moves the last one (a node) into its place.
    b.Clear();
    EXPECT_THAT(Ends(a), ::testing::ElementsAre(&n1, &n2));
    EXPECT_EQ(n2.GetIndexInList(), 1);
    EXPECT_EQ(b.GetSize(), 0);
    ExpectConsistent(a);

    // A node already in a list moves; the old list shrinks and stays consistent.
    d.AddUser(n1);
    EXPECT_EQ(n1.GetList(), &d);
    EXPECT_THAT(Ends(a), ::testing::ElementsAre(&n2));
    ExpectConsistent(a);
    ExpectConsistent(d);

    // Clearing a list unlinks its nodes and removes the mirror entries of linked lists.
    a.AddUser(b);
    c.AddUser(a);
    ExpectConsistent(c);
    a.Clear();
    EXPECT_FALSE(n2.IsInList());
    EXPECT_EQ(n2.GetIndexInList(), -1);
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(c.GetSize(), 0);
    n1.Clear();
    EXPECT_EQ(d.GetSize(), 0);
}

namespace
{
UserList* gSender = nullptr;
std::vector<UserListNode*> gNodes;
std::vector<int> gReceived;

void RemoveSelfOnMessage(Object* receiver, int, MessageData&)
{
    gReceived.push_back(receiver->GetInstanceID());
    for (UserListNode* node : gNodes)
        if (node->GetTarget() == receiver && (receiver->GetInstanceID() % 4) == 0)
            node->Clear();
}

void RegisterUserListMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kDidModifyMotion, &RemoveSelfOnMessage, 0);
}
}

TEST(UserList, ReceiverRemovingItselfDuringSendSkipsNobody)
{
    LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterUserListMessages);
    ScopedEngine engine(ProbeEngineOptions({ClassID_Light}));
    UserList list(nullptr);
    gSender = &list;
    std::vector<Object*> targets;
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i)
    {
        Object* target = Object::Produce(ClassID_Light, 100 + 2 * i, kMemBaseObject, kObjectCreateLocked);
        targets.push_back(target);
        gNodes.push_back(new UserListNode(target));
        list.AddUser(*gNodes.back());
    }
    // A node of an object whose class does not handle the message is passed over.
    Object* other = Object::Produce(ClassID_Camera, 200, kMemBaseObject, kObjectCreateLocked);
    UserListNode silent(other);
    list.AddUser(silent);

    list.SendMessage(kDidModifyMotion);
    // Last entry first; ids divisible by 4 (100, 104, 108) leave the list when served.
    EXPECT_THAT(gReceived, ::testing::ElementsAre(110, 108, 106, 104, 102, 100));
    EXPECT_EQ(list.GetSize(), 4);
    ExpectConsistent(list);
    for (UserListNode* node : gNodes)
        delete node;
    gNodes.clear();
}
