#pragma once

// Messages from native plug-ins to scripts: QuarnSendMessage queues (object path, method, text)
// from any thread; once per frame the player loop delivers the queue, in order, on the main thread
// by calling the method on the script components of the game object found at that path.

#include <cstdint>
#include <vector>

#include "Runtime/Threads/Mutex.h"

// An owned, NUL-terminated copy of some characters with their length.
class SimpleString
{
public:
    SimpleString() = default;
    // length -1: up to the terminating NUL; a null pointer gives the empty string.
    SimpleString(const char* characters, int length = -1);
    SimpleString(const SimpleString& other);
    SimpleString& operator=(const SimpleString& other);
    ~SimpleString();

    int32_t GetLength() const { return m_Length; }
    // Never null: the empty string for an empty value.
    const char* c_str() const { return m_Buffer != nullptr ? m_Buffer : ""; }

private:
    void Assign(const char* characters, int length);
    void Free();

    int32_t m_Length = 0;
    char* m_Buffer = nullptr;
};

class VariantValue
{
public:
    enum Kind
    {
        kNone = 1,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5
    };
    struct VariantArray
    {
        uint32_t count = 0;
        VariantValue* elements = nullptr;
    };

    VariantValue() = default;
    // Kind 4 with integer -1 and float -1.
    explicit VariantValue(const char* text);
    VariantValue(const VariantValue& other);
    VariantValue& operator=(const VariantValue& other);
    ~VariantValue();

    int32_t kind = kNone;
    int32_t integerValue = 0;
    float floatValue = 0.0f;
    SimpleString stringValue;
    VariantArray arrayValue;

private:
    void CopyArray(const VariantArray& other);
    void FreeArray();
};

struct WebMessage
{
    WebMessage(const char* objectName, const char* methodName, const VariantValue& argument)
        : objectName(objectName), methodName(methodName), argument(argument)
    {
    }
    SimpleString objectName;
    SimpleString methodName;
    VariantValue argument;
};

class WebScripting
{
public:
    // The instance, made on first use (from any thread).
    static WebScripting& Get();
    static WebScripting& Create() { return Get(); }

    // Appends copies in array order.
    void AddSendMessages(int count, const WebMessage* messages);
    // Main thread, once per frame: delivers until the queue is empty; a message queued during the
    // step (from a script or another thread) arrives in the same step.
    void ProcessSendMessages();
    size_t GetPendingCount();
    // Run-time clean-up: forgets the undelivered messages.
    static void DropPendingMessages();

private:
    WebScripting() = default;
    static WebScripting* m_Instance;

    Mutex m_Mutex;
    std::vector<WebMessage> m_Messages;
};

extern "C" void QuarnSendMessage(const char* objectName, const char* methodName, const char* argument);
