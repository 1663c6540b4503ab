#pragma once

// Which classes handle which messages. Each class has a MessageForwarder with one callback slot per
// message id (plus the catch-all pair of script components); the MessageHandler merges the base
// classes' forwarders into each class and keeps a flat bit matrix (class id x message id), so that
// deciding whether a component receives a message is one bit test.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"

class Object;

typedef void MessageCallback(Object* receiver, int messageID, MessageData& data);
typedef bool CanHandleMessageCallback(Object* receiver, int messageID, MessageData& data);

class MessageForwarder
{
public:
    // Grows the slots to messageID + 1 when needed and stores the pair.
    void RegisterMessageCallback(int messageID, MessageCallback* callback, int expectedArgumentKind);
    void RegisterAllMessagesCallback(MessageCallback* callback, CanHandleMessageCallback* canHandle);
    // Fills every empty slot from the base's forwarder and takes its catch-all pair when there is none.
    void AddBaseMessages(const MessageForwarder& base);

    // An own callback for the id, or a catch-all callback for a message that goes to scripts.
    bool HasMessageCallback(const MessageIdentifier& identifier) const;
    bool WillHandleMessage(Object* receiver, const MessageIdentifier& identifier) const;
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;

    MessageCallback* GetCallback(int messageID) const
    {
        return size_t(messageID) < m_Callbacks.size() ? m_Callbacks[size_t(messageID)] : nullptr;
    }
    // 0 accepts any argument.
    int GetExpectedArgumentKind(int messageID) const
    {
        return size_t(messageID) < m_CallbackParameterClassIDs.size() ? m_CallbackParameterClassIDs[size_t(messageID)] : 0;
    }
    MessageCallback* GetGeneralCallback() const { return m_GeneralCallback; }

private:
    std::vector<MessageCallback*> m_Callbacks;
    std::vector<int> m_CallbackParameterClassIDs;
    MessageCallback* m_GeneralCallback = nullptr;
    CanHandleMessageCallback* m_CanHandleGeneralCallback = nullptr;
};

typedef std::vector<MessageForwarder> MessageForwarders;

class MessageHandler
{
public:
    // Gives every message without kNotificationMessage its id, in byte-wise name order, and writes
    // the ids into the registered identifiers.
    void InitializeMessageIdentifiers();
    // Copies the merged forwarders and fills the bit matrix.
    void Initialize(const MessageForwarders& forwarders);

    // The bit test senders use before touching a component.
    bool HasMessageCallback(int classID, int messageID) const
    {
        if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
            return false;
        const size_t bit = size_t(classID) + size_t(messageID) * size_t(m_ClassCount);
        return (m_ClassHandlesMessage[bit >> 5] >> (bit & 31)) & 1u;
    }
    bool WillHandleMessage(Object* receiver, int classID, int messageID) const;
    // Calls the class's own callback for the id, else its catch-all callback.
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarders[size_t(classID)].HandleMessage(receiver, messageID, data);
    }
    // Switches one class's receipt of one message on or off.
    void SetMessageEnabled(int classID, int messageID, bool enabled);

    const char* MessageIDToName(int messageID) const;
    int MessageIDToParameter(int messageID) const;
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const;
    // -1 for a name without an id.
    int MessageNameToID(const std::string& name) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    void SetBit(size_t bit, bool value)
    {
        if (value)
            m_ClassHandlesMessage[bit >> 5] |= 1u << (bit & 31);
        else
            m_ClassHandlesMessage[bit >> 5] &= ~(1u << (bit & 31));
    }

    std::vector<uint32_t> m_ClassHandlesMessage;
    MessageForwarders m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_IdentifiersByID;
    std::map<std::string, int> m_NameToID;
};
