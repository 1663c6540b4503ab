/*
 * Keeps analytics events as lines of text in first-in, first-out order and can save them to a file
 * store and read them back. SessionEventQueue forwards its calls to an inner
 * ConcurrentSessionQueue, whose batch and file methods each hold m_SyncLock for their whole work
 * on the queue. Reading a batch and removing it are separate steps, so events stay queued until
 * they are purged. On restore, each line must have a flag prefix followed by exactly one JSON
 * object, which the JsonShape reader checks without building values; other lines are dropped.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionEventQueue.h"

#include <string_view>

#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/AnalyticsEvent.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

Oxbind::TypeInfo* QuarnEngine::Cloud::Analytics::ConcurrentQueueDefinition()
{
    // The local static makes the declaration run once, on the first call, and later calls return
    // the same pointer. The "`1" suffix and the argument 1 both state one type parameter and have
    // to agree.
    static TypeInfo* const s_Class =
        Internal::DeclareGenericDefinition("QuarnEngine::Cloud::Analytics", "ConcurrentQueue`1", 1, System::Object::StaticClass());
    return s_Class;
}

namespace
{
void LogInfo(const char* prefix, const Ref<String>& text)
{
    // The message is put together only when logging is on.
    if (Logger::EnableLogging)
        Logger::Info(String::Concat(String::New(prefix), text));
}

// A strict reader of one JSON value, for telling stored events from damage; it builds nothing.
class JsonShape
{
public:
    // Keeps a view, not a copy, so the text must outlive the reader. The position is not reset, so
    // each instance serves for one check.
    explicit JsonShape(std::u16string_view text) : m_Text(text) {}

    bool IsOneObject()
    {
        // The object must begin at the first character and end at the last. {"a":1} passes with
        // the position at 7, its full length, while a trailing space, a second object or a missing
        // closing brace is refused.
        return Peek() == u'{' && Value(0) && m_At == m_Text.size();
    }

private:
    // Value and Container call each other, so this bounds the stack a deeply nested line can use.
    // The outer object has depth 0, and a value at depth 513 is refused.
    static constexpr int kMaxDepth = 512;
    std::u16string_view m_Text;
    size_t m_At = 0;

    // Past the end this gives a zero character, which matches nothing the grammar looks for, so a
    // cut-off text fails as an ordinary mismatch without separate end checks.
    char16_t Peek() const { return m_At < m_Text.size() ? m_Text[m_At] : u'\0'; }
    void SkipSpace()
    {
        while (m_At < m_Text.size() && (m_Text[m_At] == u' ' || m_Text[m_At] == u'\t' || m_Text[m_At] == u'\r' || m_Text[m_At] == u'\n'))
            ++m_At;
    }
    bool Literal(std::u16string_view word)
    {
        // substr stops at the end of the text, so a cut-off "tru" compares unequal and nothing is
        // read beyond it.
        if (m_Text.substr(m_At, word.size()) != word)
            return false;
        m_At += word.size();
        return true;
    }
    bool Digits()
    {
        const size_t start = m_At;
        while (Peek() >= u'0' && Peek() <= u'9')
            ++m_At;
        // At least one digit is required, which is how Number refuses "-", "1." and "2e".
        return m_At > start;
    }
    bool Number()
    {
        // For "-1.5e+3" the steps take the minus, 1, the point, 5, the e, the plus and 3. The
        // fraction and exponent are optional, but once begun they need digits.
        if (Peek() == u'-')
            ++m_At;
        if (!Digits())
            return false;
        if (Peek() == u'.')
        {
            ++m_At;
            if (!Digits())
                return false;
        }
        if (Peek() == u'e' || Peek() == u'E')
        {
            ++m_At;
            if (Peek() == u'+' || Peek() == u'-')
                ++m_At;
            if (!Digits())
                return false;
        }
        return true;
    }
    bool StringValue()
    {
        ++m_At; // the opening quote
        while (m_At < m_Text.size())
        {
            const char16_t c = m_Text[m_At++];
            if (c == u'"')
                return true;
            // JSON allows control characters inside a string only in escaped form.
            if (c < 0x20)
                return false;
            if (c == u'\\')
            {
                // The character after a backslash is consumed here, so the escaped quote in "a\"b"
                // does not end the string.
                const char16_t e = Peek();
                ++m_At;
                if (e == u'u')
                {
                    for (int i = 0; i < 4; ++i, ++m_At)
                    {
                        const char16_t h = Peek();
                        if (!((h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F')))
                            return false;
                    }
                }
                else if (std::u16string_view(u"\"\\/bfnrt").find(e) == std::u16string_view::npos)
                    return false;
            }
        }
        // The text ran out before a closing quote, as in a line that was cut short.
        return false;
    }
    bool Container(int depth, char16_t close)
    {
        ++m_At;
        SkipSpace();
        // The empty case is settled before the loop, so inside it a value is mandatory. That is
        // why "[1,]" fails: after the comma, Value finds the bracket and Number refuses it.
        if (Peek() == close)
        {
            ++m_At;
            return true;
        }
        for (;;)
        {
            SkipSpace();
            // The closing character also tells the two kinds apart: only an object needs a quoted
            // name and a colon before each value.
            if (close == u'}')
            {
                if (Peek() != u'"' || !StringValue())
                    return false;
                SkipSpace();
                if (Peek() != u':')
                    return false;
                ++m_At;
                SkipSpace();
            }
            if (!Value(depth + 1))
                return false;
            SkipSpace();
            if (Peek() == close)
            {
                ++m_At;
                return true;
            }
            if (Peek() != u',')
                return false;
            ++m_At;
        }
    }
    bool Value(int depth)
    {
        // Leading space is not skipped here; Container does that before each call. Whatever starts
        // no other kind of value falls to Number, which refuses it unless it is a number.
        if (depth > kMaxDepth)
            return false;
        switch (Peek())
        {
        case u'{':
            return Container(depth, u'}');
        case u'[':
            return Container(depth, u']');
        case u'"':
            return StringValue();
        case u't':
            return Literal(u"true");
        case u'f':
            return Literal(u"false");
        case u'n':
            return Literal(u"null");
        default:
            return Number();
        }
    }
};
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics::SessionEventQueue, ConcurrentSessionQueue)

void SessionEventQueue::ConcurrentSessionQueue::Bind(ClassBuilder<ConcurrentSessionQueue>& c)
{
    c.Sealed();
    c.Method("GetItems", &ConcurrentSessionQueue::GetItems);
    c.Method("ClearItems", &ConcurrentSessionQueue::ClearItems);
    c.Method("SaveToFile", &ConcurrentSessionQueue::SaveToFile);
    c.Method("RestoreFromFile", &ConcurrentSessionQueue::RestoreFromFile);
}

Ref<Array<String>> SessionEventQueue::ConcurrentSessionQueue::GetItems(int32_t numbOfItems)
{
    Lock held(m_SyncLock);
    // Clamped to what is there: asking for 10 with 3 queued gives 3. A zero or negative request
    // and an empty queue all give null, not an empty array.
    const int32_t k = std::min(numbOfItems, m_Queue->get_Count());
    if (k < 1)
        return nullptr;
    Ref<Array<String>> items = Array<String>::New(k);
    int32_t i = 0;
    for (const Ref<String>& item : *m_Queue)
    {
        // Leaves the loop before writing past the array. The items are not removed; ClearItems
        // does that.
        if (i == k)
            break;
        (*items)[i++] = item;
    }
    return items;
}

void SessionEventQueue::ConcurrentSessionQueue::ClearItems(int32_t numbOfItems)
{
    Lock held(m_SyncLock);
    // Clamped so that Dequeue is not called on an empty queue; a negative count removes nothing.
    // To drop just the batch GetItems returned, pass that array's length, with no other removal in
    // between.
    const int32_t k = std::min(numbOfItems, m_Queue->get_Count());
    for (int32_t i = 0; i < k; ++i)
        m_Queue->Dequeue();
}

void SessionEventQueue::ConcurrentSessionQueue::SaveToFile(Ref<IFileStore> fileStore, Ref<String> name)
{
    LogInfo("SessionQueue SaveToFile() ", name);
    // Held through the write, so the file gets the queue as it was at one moment. The queue itself
    // is not emptied.
    Lock held(m_SyncLock);
    fileStore->PutItem(name, m_Queue->ToArray());
}

bool SessionEventQueue::ConcurrentSessionQueue::RestoreFromFile(Ref<IFileStore> fileStore, Ref<String> name)
{
    LogInfo("SessionQueue RestoreFromFile() ", name);
    Lock held(m_SyncLock);
    Ref<Array<String>> lines = fileStore->GetStringItems(name);
    // Nothing stored: the current queue stays as it is.
    if (lines == nullptr)
        return false;
    // Lines are gathered in a separate queue, so an exception along the way leaves m_Queue
    // untouched.
    Ref<Queue<String>> restored = New<Queue<String>>();
    for (int32_t i = 0; i < lines->get_Length(); ++i)
    {
        const Ref<String>& line = (*lines)[i];
        if (IsEventLine(line))
        {
            restored->Enqueue(line);
            continue;
        }
        if (Logger::EnableLogging)
        {
            // Reports the line by its position, counted from 1, and leaves its content out of the
            // log.
            Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
            text->Append("SessionQueue RestoreFromFile() dropped the damaged line ")->Append(i + 1)->Append(" of ")->Append(name);
            Logger::Warning(text->ToString());
        }
    }
    // Replaces the queue and does not append to it, so restore before queueing new events. If all
    // lines were damaged, the queue is now empty and the result is false.
    m_Queue = restored;
    return restored->get_Count() > 0;
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ISessionEventQueue)

void ISessionEventQueue::Bind(ClassBuilder<ISessionEventQueue>& c)
{
    c.Abstract("QueueEvent", &ISessionEventQueue::QueueEvent);
    c.Abstract("SaveToFile", &ISessionEventQueue::SaveToFile);
    c.Abstract("RestoreFromFile", &ISessionEventQueue::RestoreFromFile);
    c.Abstract("PurgeQueue", &ISessionEventQueue::PurgeQueue);
    c.Abstract("PurgeItems", &ISessionEventQueue::PurgeItems);
    c.Abstract("GetItems", &ISessionEventQueue::GetItems);
    c.Abstract("get_Count", &ISessionEventQueue::get_Count);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, SessionEventQueue)

void SessionEventQueue::Bind(ClassBuilder<SessionEventQueue>& c)
{
    c.Implements<ISessionEventQueue>();
    c.Field("m_EventQueue", &SessionEventQueue::m_EventQueue, Access::Private);
    c.Virtual("QueueEvent", &SessionEventQueue::QueueEvent);
    c.Virtual("SaveToFile", &SessionEventQueue::SaveToFile);
    c.Virtual("RestoreFromFile", &SessionEventQueue::RestoreFromFile);
    c.Virtual("PurgeQueue", &SessionEventQueue::PurgeQueue);
    c.Virtual("PurgeItems", &SessionEventQueue::PurgeItems);
    c.Virtual("GetItems", &SessionEventQueue::GetItems);
    c.Virtual("get_Count", &SessionEventQueue::get_Count);
}

// Created here, so the forwarding methods use it without a null check.
SessionEventQueue::SessionEventQueue() : m_EventQueue(New<ConcurrentSessionQueue>())
{
}

void SessionEventQueue::QueueEvent(Ref<String> eventData)
{
    // The text is queued as given, without the IsEventLine check that restored lines go through;
    // only the copy for the log is redacted.
    m_EventQueue->Enqueue(eventData);
    if (Logger::EnableLogging)
    {
        Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
        text->Append("QueueEvent ")->Append(m_EventQueue->get_Count())->Append(u' ')->Append(LogRedaction::Redact(eventData));
        Logger::Info(text->ToString());
    }
}

void SessionEventQueue::SaveToFile(Ref<IFileStore> fileStore, Ref<String> name)
{
    m_EventQueue->SaveToFile(fileStore, name);
}

bool SessionEventQueue::RestoreFromFile(Ref<IFileStore> fileStore, Ref<String> name)
{
    return m_EventQueue->RestoreFromFile(fileStore, name);
}

void SessionEventQueue::PurgeQueue()
{
    m_EventQueue->Clear();
}

void SessionEventQueue::PurgeItems(int32_t numbOfItems)
{
    m_EventQueue->ClearItems(numbOfItems);
}

Ref<Array<String>> SessionEventQueue::GetItems(int32_t numbOfItems)
{
    return m_EventQueue->GetItems(numbOfItems);
}

int32_t SessionEventQueue::get_Count()
{
    return m_EventQueue->get_Count();
}

bool SessionEventQueue::IsEventLine(Ref<String> line)
{
    if (line == nullptr)
        return false;
    const std::u16string_view text = line->View();
    int32_t flags = 0;
    size_t start = 0;
    // The order matters: ReadFlagPrefix sets where the object starts, and && keeps JsonShape from
    // running when the prefix is not valid. The flags themselves are not used here.
    return AnalyticsEvent::ReadFlagPrefix(text, flags, start) && JsonShape(text.substr(start)).IsOneObject();
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ISessionEventQueueFactory)

void ISessionEventQueueFactory::Bind(ClassBuilder<ISessionEventQueueFactory>& c)
{
    c.Abstract("CreateSessionEventQueue", &ISessionEventQueueFactory::CreateSessionEventQueue);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, SessionEventQueueFactory)

void SessionEventQueueFactory::Bind(ClassBuilder<SessionEventQueueFactory>& c)
{
    c.Sealed();
    c.Implements<ISessionEventQueueFactory>();
    c.Virtual("CreateSessionEventQueue", &SessionEventQueueFactory::CreateSessionEventQueue);
}

Ref<ISessionEventQueue> SessionEventQueueFactory::CreateSessionEventQueue()
{
    // Each call gives a new, empty queue, so two callers do not share events.
    return New<SessionEventQueue>();
}
