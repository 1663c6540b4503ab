#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ISessionValues)

void ISessionValues::Bind(ClassBuilder<ISessionValues>& c)
{
    // The typed reads with an out value are C++ calls only.
    c.Abstract("PutItem", &ISessionValues::PutItem);
    c.Abstract("PutItems", &ISessionValues::PutItems);
    c.Abstract("ConvertToStringArray", &ISessionValues::ConvertToStringArray);
    c.Abstract("ConvertToLongArray", &ISessionValues::ConvertToLongArray);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, SessionValues)

void SessionValues::Bind(ClassBuilder<SessionValues>& c)
{
    c.Implements<ISessionValues>();
    c.Field("loadedJSONValues", &SessionValues::loadedJSONValues, Access::Private);
    c.Field("m_FileStore", &SessionValues::m_FileStore, Access::Private);
    c.Field("m_ValueFileName", &SessionValues::m_ValueFileName, Access::Private);
    c.Field("m_Values", &SessionValues::m_Values, Access::Private);
    c.Virtual("PutItem", &SessionValues::PutItem);
    c.Virtual("PutItems", &SessionValues::PutItems);
    c.Virtual("ConvertToStringArray", &SessionValues::ConvertToStringArray);
    c.Virtual("ConvertToLongArray", &SessionValues::ConvertToLongArray);
    c.Method("Restore", &SessionValues::Restore);
    c.Method("Save", &SessionValues::Save);
}

SessionValues::SessionValues(Ref<IFileStore> fileStore, Ref<String> valueFileName)
    : loadedJSONValues(String::get_Empty()), m_FileStore(fileStore), m_ValueFileName(valueFileName),
      m_Values(New<ValueDictionary>())
{
    Restore();
}

SessionValues::SessionValues(Ref<ValueDictionary> v) : loadedJSONValues(String::get_Empty()), m_Values(v)
{
}

void SessionValues::Restore()
{
    if (m_FileStore == nullptr)
        return;
    try
    {
        if (!m_FileStore->HasItem(m_ValueFileName))
            return;
        loadedJSONValues = m_FileStore->GetStringItem(m_ValueFileName);
        if (loadedJSONValues != nullptr)
        {
            if (Ref<ValueDictionary> values = As<ValueDictionary>(Json::Deserialize(loadedJSONValues)))
            {
                m_Values = values;
                return;
            }
        }
    }
    catch (const ScriptException&)
    {
    }
    // Stored text is outside data: a damaged item leaves the store as it was, until a save replaces it.
    if (Logger::EnableLogging)
        Logger::Warning(String::Concat("The stored values \""_s, m_ValueFileName, "\" could not be read; they start empty."_s));
}

void SessionValues::Save()
{
    if (m_FileStore == nullptr)
        return;
    try
    {
        Ref<String> text = Json::Serialize(m_Values);
        if (text == nullptr || text == loadedJSONValues)
            return;
        m_FileStore->PutItem(m_ValueFileName, text);
        loadedJSONValues = text;
    }
    catch (const ScriptException&)
    {
    }
}

void SessionValues::PutItem(Ref<String> name, Ref<Object> value, bool saveImmediately)
{
    m_Values->set_Item(name, value);
    if (saveImmediately)
        Save();
}

void SessionValues::PutItems(Ref<ValueDictionary> items, bool saveImmediately)
{
    if (items->get_Count() == 0)
        return;
    for (KeyValuePair<String, Object> entry : *items)
        m_Values->set_Item(entry.Key, entry.Value);
    if (saveImmediately)
        Save();
}

Ref<Object> SessionValues::GetItem(Ref<String> name)
{
    return GetItem(name, nullptr);
}

Ref<Object> SessionValues::GetItem(Ref<String> name, Ref<Object> defaultValue)
{
    if (m_Values == nullptr)
        ThrowNew<System::NullReferenceException>();
    Ref<Object> value;
    return m_Values->TryGetValue(name, value) ? value : defaultValue;
}

namespace
{
template <class T>
struct Pointee;
template <class T>
struct Pointee<Ref<T>>
{
    using Type = T;
};
} // namespace

template <class T>
T SessionValues::ConvertValue(const Ref<Object>& value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t>)
    {
        if (value == nullptr)
            ThrowNew<System::NullReferenceException>();
        if (!Is<T>(value))
            ThrowNew<System::InvalidCastException>();
        return Unbox<T>(value);
    }
    else
    {
        if (value == nullptr)
            return nullptr;
        T typed = As<typename Pointee<T>::Type>(value);
        if (typed == nullptr)
            ThrowNew<System::InvalidCastException>();
        return typed;
    }
}

template <class T>
bool SessionValues::GetItemValueOf(Ref<String> name, T& value)
{
    if (m_Values == nullptr)
        ThrowNew<System::NullReferenceException>();
    Ref<Object> stored;
    if (!m_Values->TryGetValue(name, stored))
        return false;
    value = ConvertValue<T>(stored);
    return true;
}

bool SessionValues::GetItemValue(Ref<String> name, Ref<ISessionValues>& value)
{
    Ref<ValueDictionary> nested;
    if (!GetItemValueOf(name, nested))
        return false;
    value = New<SessionValues>(nested);
    return true;
}

bool SessionValues::GetItemValue(Ref<String> name, bool& value)
{
    return GetItemValueOf(name, value);
}

bool SessionValues::GetItemValue(Ref<String> name, int64_t& value)
{
    return GetItemValueOf(name, value);
}

bool SessionValues::GetItemValue(Ref<String> name, Ref<String>& value)
{
    return GetItemValueOf(name, value);
}

bool SessionValues::GetItemValue(Ref<String> name, Ref<ValueList>& value)
{
    return GetItemValueOf(name, value);
}

bool SessionValues::GetItemValue(Ref<String> name, Ref<ValueDictionary>& value)
{
    return GetItemValueOf(name, value);
}

template <class T>
Ref<Array<T>> SessionValues::ConvertToArray(Ref<ValueList> list)
{
    if (list == nullptr || list->get_Count() == 0)
        return nullptr;
    try
    {
        Ref<Array<T>> array = Array<T>::New(list->get_Count());
        for (int32_t i = 0; i < list->get_Count(); ++i)
            (*array)[i] = ConvertValue<ElementOf<T>>(list->get_Item(i));
        return array;
    }
    catch (const ScriptException&)
    {
        return nullptr;
    }
}

Ref<Array<String>> SessionValues::ConvertToStringArray(Ref<ValueList> list)
{
    return ConvertToArray<String>(list);
}

Ref<Array<int64_t>> SessionValues::ConvertToLongArray(Ref<ValueList> list)
{
    return ConvertToArray<int64_t>(list);
}
