// Message registration, the building of the message handler, and sending to the components of one
// game object.

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Quarn
{
MessageHandler* GameObject::s_MessageHandler = nullptr;
MessageForwarders* GameObject::s_RegisteredMessageForwarders = nullptr;

namespace
{
// The highest class id deriving from Component, found once per registration period.
int gHighestComponentClassID = -1;

MessageForwarder& ForwarderForRegistration(int classID)
{
    if (gHighestComponentClassID < 0)
    {
        std::vector<int> components;
        Object::FindAllDerivedClasses(ClassID_Component, components, false);
        gHighestComponentClassID = components.empty() ? 0 : *std::max_element(components.begin(), components.end());
    }
    MessageForwarders& table = *GameObject::s_RegisteredMessageForwardersForRegistration();
    const size_t needed = size_t(std::max(classID, gHighestComponentClassID)) + 1;
    if (table.size() < needed)
        table.resize(needed);
    return table[size_t(classID)];
}
}

MessageForwarders* GameObject::s_RegisteredMessageForwardersForRegistration()
{
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = QUARN_NEW(MessageForwarders, kMemPermanent);
    return s_RegisteredMessageForwarders;
}

void GameObject::InitializeMessageIdentifiers()
{
    if (s_MessageHandler == nullptr)
        s_MessageHandler = QUARN_NEW(MessageHandler, kMemNewDelete);
    s_RegisteredMessageForwardersForRegistration()->clear();
    gHighestComponentClassID = -1;
    s_MessageHandler->InitializeMessageIdentifiers();
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageCallback* callback,
                                        int expectedArgumentKind)
{
    ForwarderForRegistration(classID).RegisterMessageCallback(message.messageID, callback, expectedArgumentKind);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageCallback* callback, CanHandleMessageCallback* canHandle)
{
    ForwarderForRegistration(classID).RegisterAllMessagesCallback(callback, canHandle);
}

void GameObject::InitializeMessageHandlers()
{
    AssertMsg(s_MessageHandler != nullptr, "InitializeMessageIdentifiers must run before InitializeMessageHandlers");
    if (s_MessageHandler == nullptr)
        return;

    std::vector<int> classes;
    Object::FindAllDerivedClasses(ClassID_Object, classes, false);
    int highest = -1;
    for (int classID : classes)
        highest = std::max(highest, classID);

    // Merge from the classes' own registrations, so the order of the walk does not matter.
    MessageForwarders own = *s_RegisteredMessageForwardersForRegistration();
    own.resize(size_t(highest + 1 > 0 ? highest + 1 : 1));
    MessageForwarders merged = own;
    for (int classID : classes)
    {
        for (int base = Object::GetSuperClassID(classID); base > ClassID_Object; base = Object::GetSuperClassID(base))
            merged[size_t(classID)].AddBaseMessages(own[size_t(base)]);
    }
    s_MessageHandler->Initialize(merged);
    s_RegisteredMessageForwarders->clear();
    gHighestComponentClassID = -1;
}

// The entry's component when it is of the entry's class. A list read from a file is repaired only
// when its game object awakes, and messages may come before: an entry that did not load, or names a
// component of another class, receives nothing (its callback would take it for the entry's class).
Component* GameObject::ListedComponent(const ComponentPair& entry)
{
    Component* component = entry.second;
    return component != nullptr && component->IsDerivedFrom(entry.first) ? component : nullptr;
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = *s_MessageHandler;
    const int messageID = message.messageID;
    // Receivers may add or remove components: the length is read again after every delivery. One
    // may also destroy this game object: once the id table has lost an entry, the walk goes on only
    // while this object is still the one its id names.
    const int instanceID = GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler.HasMessageCallback(classID, messageID))
            continue;
        Component* component = ListedComponent(m_Component[i]);
        if (component == nullptr)
            continue;
        const uint64_t erasures = Object::GetIDTableErasures();
        handler.HandleMessage(component, classID, messageID, data);
        if (Object::GetIDTableErasures() != erasures && Object::IDToPointerNoThreadCheck(instanceID) != this)
            return;
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = *s_MessageHandler;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler.HasMessageCallback(classID, message.messageID))
            continue;
        Component* component = ListedComponent(m_Component[i]);
        if (component != nullptr && handler.WillHandleMessage(component, classID, message.messageID))
            return true;
    }
    return false;
}

void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    const int classID = target.GetClassID();
    if (handler.HasMessageCallback(classID, message.messageID))
        handler.HandleMessage(&target, classID, message.messageID, data);
}
}
