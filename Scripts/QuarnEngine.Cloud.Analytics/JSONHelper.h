// QuarnEngine.Cloud.Analytics.JSONHelper: compares two JSON documents by value (dictionaries
// regardless of key order, lists element by element, plain values by kind and value) and describes
// the first difference, or gives "" when they match. A diagnostic service; the game never calls it.
#pragma once

#include "Platform/Oxbind/String.h"

namespace System::Collections::Generic
{
template <class T>
class List;
template <class K, class V>
class Dictionary;
} // namespace System::Collections::Generic

namespace QuarnEngine::Cloud::Analytics
{
using Oxbind::Ref;

class JSONHelper final : public System::Object
{
    OXBIND_CLASS(JSONHelper, System::Object)
public:
    // InvalidJSONException when a document cannot be read or reads as null.
    static Ref<System::String> CompareJSON(Ref<System::String> json1, Ref<System::String> json2);
    static Ref<System::String> CompareJSONObjects(Ref<System::Object> obj1, Ref<System::Object> obj2);

private:
    using ObjectDictionary = System::Collections::Generic::Dictionary<System::String, System::Object>;
    static Ref<System::Collections::Generic::List<System::String>> GetKeysFromDictionaries(Ref<ObjectDictionary> dict1,
                                                                                            Ref<ObjectDictionary> dict2);
    static Ref<System::String> FormMsg(Ref<System::String> title, Ref<System::Object> obj1, Ref<System::Object> obj2);
};
} // namespace QuarnEngine::Cloud::Analytics
