/*
 * Decides which classes receive which messages and calls their callbacks. A class's forwarder
 * holds callbacks by message id and takes missing ones from base forwarders; Initialize copies the
 * finished forwarders and condenses them into one bit per class and message. Order matters:
 * InitializeMessageIdentifiers must hand out ids before callbacks are registered, and bases must
 * be merged before Initialize, which does not merge them itself.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void MessageForwarder::RegisterMessageCallback(int messageID, MessageCallback* callback, int expectedArgumentKind)
{
    AssertMsg(messageID >= 0, "Message callbacks are registered only after message ids are assigned");
    if (messageID < 0)
        return;
    // Both vectors grow together, so a callback and its argument kind share one index. Registering
    // id 7 in an empty forwarder makes 8 slots, with 0 to 6 left null.
    if (m_Callbacks.size() <= size_t(messageID))
    {
        m_Callbacks.resize(size_t(messageID) + 1, nullptr);
        m_CallbackParameterClassIDs.resize(size_t(messageID) + 1, 0);
    }
    m_Callbacks[size_t(messageID)] = callback;
    m_CallbackParameterClassIDs[size_t(messageID)] = expectedArgumentKind;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback* callback, CanHandleMessageCallback* canHandle)
{
    m_GeneralCallback = callback;
    m_CanHandleGeneralCallback = canHandle;
}

// Filled slots are kept, so a derived class's callback hides the base's. With several bases, merge
// the nearest first, because whichever fills a slot first stays.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    const size_t size = std::max(m_Callbacks.size(), base.m_Callbacks.size());
    m_Callbacks.resize(size, nullptr);
    m_CallbackParameterClassIDs.resize(size, 0);
    for (size_t i = 0; i < base.m_Callbacks.size(); ++i)
    {
        if (m_Callbacks[i] == nullptr)
        {
            m_Callbacks[i] = base.m_Callbacks[i];
            m_CallbackParameterClassIDs[i] = base.m_CallbackParameterClassIDs[i];
        }
    }
    if (m_GeneralCallback == nullptr)
    {
        m_GeneralCallback = base.m_GeneralCallback;
        m_CanHandleGeneralCallback = base.m_CanHandleGeneralCallback;
    }
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& identifier) const
{
    if (GetCallback(identifier.messageID) != nullptr)
        return true;
    return m_GeneralCallback != nullptr && (identifier.messageOptions & MessageIdentifier::kSendToScripts) != 0;
}

// Unlike in HasMessageCallback, a catch-all is not enough here: the receiver itself is asked, with
// an empty argument, whether it handles the id. Without a can-handle callback the answer is no.
bool MessageForwarder::WillHandleMessage(Object* receiver, const MessageIdentifier& identifier) const
{
    if (GetCallback(identifier.messageID) != nullptr)
        return true;
    if (m_GeneralCallback != nullptr && (identifier.messageOptions & MessageIdentifier::kSendToScripts) != 0)
    {
        if (m_CanHandleGeneralCallback == nullptr)
            return false;
        MessageData empty;
        return m_CanHandleGeneralCallback(receiver, identifier.messageID, empty);
    }
    return false;
}

void MessageForwarder::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    if (MessageCallback* callback = GetCallback(messageID))
        callback(receiver, messageID, data);
    else if (m_GeneralCallback != nullptr)
        m_GeneralCallback(receiver, messageID, data);
}

void MessageHandler::InitializeMessageIdentifiers()
{
    std::map<std::string, MessageIdentifier> sorted = MessageIdentifier::GetSortedMessages(false);
    m_IdentifiersByID.clear();
    m_NameToID.clear();
    int id = 0;
    for (auto& entry : sorted)
    {
        MessageIdentifier copy = entry.second;
        copy.messageID = id;
        m_IdentifiersByID.push_back(copy);
        m_NameToID[entry.first] = id;
        ++id;
    }
    m_MessageCount = id;

    // The table holds copies, so the ids are also written to the static objects. Identifiers that
    // share a name get the same id.
    for (MessageIdentifier* identifier : MessageIdentifier::GetRegisteredMessages())
    {
        auto found = m_NameToID.find(identifier->messageName);
        // The option is tested as well as the name, since a notification message that shares an
        // ordinary message's name must still keep -1.
        if (found != m_NameToID.end() && (identifier->messageOptions & MessageIdentifier::kNotificationMessage) == 0)
            identifier->messageID = found->second;
    }
}

void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    m_Forwarders = forwarders;
    m_MessageCount = int(m_IdentifiersByID.size());
    m_ClassCount = int(m_Forwarders.size());
    const size_t bits = size_t(m_ClassCount) * size_t(m_MessageCount);
    // Rounds up to whole 32-bit words: 3 classes and 11 messages need 33 bits, so (33 + 31) / 32 =
    // 2 words.
    m_ClassHandlesMessage.assign((bits + 31) / 32, 0u);

    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[size_t(classID)];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& identifier = m_IdentifiersByID[size_t(messageID)];
            // The same formula as in the header's HasMessageCallback; the two must change
            // together. With 10 classes, class 2 and message 4 give bit 42, which is bit 10 of
            // word 1.
            const size_t bit = size_t(classID) + size_t(messageID) * size_t(m_ClassCount);
            if (!forwarder.HasMessageCallback(identifier))
            {
                SetBit(bit, false);
                continue;
            }
            // A catch-all callback accepts any argument.
            const int expected = forwarder.GetCallback(messageID) != nullptr ? forwarder.GetExpectedArgumentKind(messageID) : 0;
            // A mismatch leaves the bit clear, so senders that test it skip the class, although
            // its forwarder still holds the callback.
            if (expected == 0 || expected == identifier.parameterClassID)
                SetBit(bit, true);
            else
            {
                ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is different from "
                                   "the message's parameter type: %d != %d.",
                                   identifier.messageName, classID, expected, identifier.parameterClassID));
                SetBit(bit, false);
            }
        }
    }
}

bool MessageHandler::WillHandleMessage(Object* receiver, int classID, int messageID) const
{
    // The unsigned casts turn negative values into huge ones, so id -1 fails the same test as an
    // id past the end.
    if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
        return false;
    return m_Forwarders[size_t(classID)].WillHandleMessage(receiver, m_IdentifiersByID[size_t(messageID)]);
}

void MessageHandler::SetMessageEnabled(int classID, int messageID, bool enabled)
{
    AssertMsg(unsigned(classID) < unsigned(m_ClassCount) && unsigned(messageID) < unsigned(m_MessageCount),
              "SetMessageEnabled: class %d or message %d outside the table (%d classes, %d messages)", classID, messageID,
              m_ClassCount, m_MessageCount);
    if (unsigned(classID) >= unsigned(m_ClassCount) || unsigned(messageID) >= unsigned(m_MessageCount))
        return;
    // Changes the bit alone. WillHandleMessage and HandleMessage go by the forwarder, so switching
    // off works only for senders that test HasMessageCallback first.
    SetBit(size_t(classID) + size_t(messageID) * size_t(m_ClassCount), enabled);
}

// The id must lie between 0 and GetMessageCount() - 1; neither this lookup nor the next two check
// it.
const char* MessageHandler::MessageIDToName(int messageID) const
{
    return m_IdentifiersByID[size_t(messageID)].messageName;
}

int MessageHandler::MessageIDToParameter(int messageID) const
{
    return m_IdentifiersByID[size_t(messageID)].parameterClassID;
}

MessageIdentifier MessageHandler::MessageIDToMessageIdentifier(int messageID) const
{
    return m_IdentifiersByID[size_t(messageID)];
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    auto found = m_NameToID.find(name);
    return found != m_NameToID.end() ? found->second : -1;
}
