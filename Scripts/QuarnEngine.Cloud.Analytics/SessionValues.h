// QuarnEngine.Cloud.Analytics.ISessionValues and SessionValues: string keys to JSON values, kept in
// memory and saved as one JSON object text in an item of a file store. A damaged item restores as an
// empty store (one warning through the client's logger) and is replaced at the next save that changes
// the text. Type mismatches of the typed reads reach the caller. Main thread only.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"

namespace QuarnEngine::Cloud::Analytics
{
using ValueDictionary = Oxbind::Dictionary<System::String, System::Object>;
using ValueList = Oxbind::List<System::Object>;

class ISessionValues : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISessionValues)
public:
    virtual void PutItem(Ref<System::String> name, Ref<System::Object> value, bool saveImmediately) = 0;
    virtual void PutItems(Ref<ValueDictionary> items, bool saveImmediately) = 0;
    virtual Ref<System::Object> GetItem(Ref<System::String> name) = 0;
    virtual Ref<System::Object> GetItem(Ref<System::String> name, Ref<System::Object> defaultValue) = 0;
    // Each returns whether the key is present; only then is `value` written.
    virtual bool GetItemValue(Ref<System::String> name, Ref<ISessionValues>& value) = 0;
    virtual bool GetItemValue(Ref<System::String> name, bool& value) = 0;
    virtual bool GetItemValue(Ref<System::String> name, int64_t& value) = 0;
    virtual bool GetItemValue(Ref<System::String> name, Ref<System::String>& value) = 0;
    virtual bool GetItemValue(Ref<System::String> name, Ref<ValueList>& value) = 0;
    virtual bool GetItemValue(Ref<System::String> name, Ref<ValueDictionary>& value) = 0;
    virtual Ref<Array<System::String>> ConvertToStringArray(Ref<ValueList> list) = 0;
    virtual Ref<Array<int64_t>> ConvertToLongArray(Ref<ValueList> list) = 0;
};

class SessionValues : public System::Object, public ISessionValues
{
    OXBIND_CLASS(SessionValues, System::Object)
public:
    // Restores at once from the item `valueFileName`.
    SessionValues(Ref<IFileStore> fileStore, Ref<System::String> valueFileName);
    // Shares `v` (no copy); never saves.
    explicit SessionValues(Ref<ValueDictionary> v);

    void PutItem(Ref<System::String> name, Ref<System::Object> value, bool saveImmediately) override;
    void PutItems(Ref<ValueDictionary> items, bool saveImmediately) override;
    Ref<System::Object> GetItem(Ref<System::String> name) override;
    Ref<System::Object> GetItem(Ref<System::String> name, Ref<System::Object> defaultValue) override;
    bool GetItemValue(Ref<System::String> name, Ref<ISessionValues>& value) override;
    bool GetItemValue(Ref<System::String> name, bool& value) override;
    bool GetItemValue(Ref<System::String> name, int64_t& value) override;
    bool GetItemValue(Ref<System::String> name, Ref<System::String>& value) override;
    bool GetItemValue(Ref<System::String> name, Ref<ValueList>& value) override;
    bool GetItemValue(Ref<System::String> name, Ref<ValueDictionary>& value) override;
    Ref<Array<System::String>> ConvertToStringArray(Ref<ValueList> list) override;
    Ref<Array<int64_t>> ConvertToLongArray(Ref<ValueList> list) override;

    void Restore();
    void Save();

    // The value converted to T by the JSON types' rules: bool and int64 exactly of that type (null
    // fails), string, list and dictionary of that type or null. InvalidCastException otherwise.
    template <class T>
    static T ConvertValue(const Ref<System::Object>& value);
    template <class T>
    bool GetItemValueOf(Ref<System::String> name, T& value);
    // Null for a null or empty list, or when an entry does not convert.
    template <class T>
    static Ref<Array<T>> ConvertToArray(Ref<ValueList> list);

private:
    Ref<System::String> loadedJSONValues;
    Ref<IFileStore> m_FileStore;
    Ref<System::String> m_ValueFileName;
    Ref<ValueDictionary> m_Values;
};
} // namespace QuarnEngine::Cloud::Analytics
