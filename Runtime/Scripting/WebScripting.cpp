#include "Runtime/Scripting/WebScripting.h"

#include <cstring>
#include <mutex>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// ---- SimpleString ---------------------------------------------------------------------------------

SimpleString::SimpleString(const char* characters, int length)
{
    Assign(characters, length);
}

SimpleString::SimpleString(const SimpleString& other)
{
    Assign(other.m_Buffer, other.m_Length);
}

SimpleString& SimpleString::operator=(const SimpleString& other)
{
    if (this != &other)
    {
        Free();
        Assign(other.m_Buffer, other.m_Length);
    }
    return *this;
}

SimpleString::~SimpleString()
{
    Free();
}

void SimpleString::Assign(const char* characters, int length)
{
    if (characters == nullptr)
        return;
    if (length < 0)
        length = int(std::strlen(characters));
    if (length == 0)
        return;
    m_Buffer = static_cast<char*>(QUARN_MALLOC(kMemString, size_t(length) + 1));
    std::memcpy(m_Buffer, characters, size_t(length));
    m_Buffer[length] = '\0';
    m_Length = length;
}

void SimpleString::Free()
{
    if (m_Buffer != nullptr)
        QUARN_FREE(kMemString, m_Buffer);
    m_Buffer = nullptr;
    m_Length = 0;
}

// ---- VariantValue ---------------------------------------------------------------------------------

VariantValue::VariantValue(const char* text) : kind(kString), integerValue(-1), floatValue(-1.0f), stringValue(text) {}

VariantValue::VariantValue(const VariantValue& other)
    : kind(other.kind), integerValue(other.integerValue), floatValue(other.floatValue), stringValue(other.stringValue)
{
    CopyArray(other.arrayValue);
}

VariantValue& VariantValue::operator=(const VariantValue& other)
{
    if (this != &other)
    {
        kind = other.kind;
        integerValue = other.integerValue;
        floatValue = other.floatValue;
        stringValue = other.stringValue;
        FreeArray();
        CopyArray(other.arrayValue);
    }
    return *this;
}

VariantValue::~VariantValue()
{
    FreeArray();
}

void VariantValue::CopyArray(const VariantArray& other)
{
    if (other.count == 0)
        return;
    arrayValue.elements = new VariantValue[other.count];
    arrayValue.count = other.count;
    for (uint32_t i = 0; i < other.count; ++i)
        arrayValue.elements[i] = other.elements[i];
}

void VariantValue::FreeArray()
{
    delete[] arrayValue.elements;
    arrayValue.elements = nullptr;
    arrayValue.count = 0;
}

// ---- WebScripting ---------------------------------------------------------------------------------

namespace
{
// The argument as the script receives it; null for no argument (and for arrays, which plug-ins never
// send).
ScriptingObject* ConvertArgument(const VariantValue& value)
{
    switch (value.kind)
    {
    case VariantValue::kInteger: return oxbind_value_box(GetScriptingManager().GetCommonClasses().system_Int32, &value.integerValue);
    case VariantValue::kFloat: return oxbind_value_box(GetScriptingManager().GetCommonClasses().system_Single, &value.floatValue);
    case VariantValue::kString:
        return reinterpret_cast<ScriptingObject*>(scripting_string_new(value.stringValue.c_str(), unsigned(value.stringValue.GetLength())));
    default: return nullptr;
    }
}

void Deliver(const WebMessage& message)
{
    const char* objectName = message.objectName.c_str();
    const char* methodName = message.methodName.c_str();
    Transform* transform = FindActiveTransformWithPath(objectName);
    if (transform == nullptr)
    {
        printf_console("SendMessage: object %s not found!\n", objectName);
        return;
    }
    ScriptingObject* argument = ConvertArgument(message.argument);
    Quarn::GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr || !Scripting::SendScriptingMessage(*gameObject, methodName, argument))
        printf_console("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
}
} // namespace

WebScripting* WebScripting::m_Instance = nullptr;

WebScripting& WebScripting::Get()
{
    // The first message may come from a plug-in thread while the player loop makes its first call.
    // Static storage: the instance serves every engine of the process, and the run-time clean-up
    // destroys the heaps the first engine allocated from.
    static std::once_flag s_Created;
    alignas(WebScripting) static unsigned char s_Storage[sizeof(WebScripting)];
    std::call_once(s_Created, [] { m_Instance = new (s_Storage) WebScripting(); });
    return *m_Instance;
}

void WebScripting::DropPendingMessages()
{
    if (m_Instance == nullptr)
        return;
    std::vector<WebMessage> dropped;
    Mutex::AutoLock lock(m_Instance->m_Mutex);
    dropped.swap(m_Instance->m_Messages);
}

// Messages nobody delivered go with the engine: their texts live in its heaps.
static RegisterRuntimeInitializeAndCleanup gWebScriptingCleanup(nullptr, WebScripting::DropPendingMessages);

void WebScripting::AddSendMessages(int count, const WebMessage* messages)
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < count; ++i)
        m_Messages.push_back(messages[i]);
}

size_t WebScripting::GetPendingCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Messages.size();
}

void WebScripting::ProcessSendMessages()
{
    // Scripts run without the lock held: a plug-in thread a script waits for can still queue.
    std::vector<WebMessage> batch;
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_Messages.empty())
                return;
            batch.swap(m_Messages);
        }
        for (const WebMessage& message : batch)
            Deliver(message);
        batch.clear();
    }
}

extern "C" void QuarnSendMessage(const char* objectName, const char* methodName, const char* argument)
{
    const WebMessage message(objectName, methodName, VariantValue(argument));
    WebScripting::Get().AddSendMessages(1, &message);
}
