/*
 * Finds the first difference between two JSON values by walking both in step. CompareJSON reads
 * the texts and hands the results to CompareJSONObjects, which calls itself for dictionary entries
 * and list elements. An empty result means that no difference was found, and the first message
 * that is not empty travels unchanged through the callers to the top. FormMsg gives the messages
 * one shape.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/JSONHelper.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/HashSet.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, JSONHelper)

void JSONHelper::Bind(ClassBuilder<JSONHelper>& c)
{
    c.Sealed();
    c.Method("CompareJSON", &JSONHelper::CompareJSON);
    c.Method("CompareJSONObjects", &JSONHelper::CompareJSONObjects);
    c.Method("GetKeysFromDictionaries", &JSONHelper::GetKeysFromDictionaries, Access::Private);
    c.Method("FormMsg", &JSONHelper::FormMsg, Access::Private);
}

// A document that cannot be read and one that reads as null end in the same exception type; the
// first case carries over the reader's message. Null text also counts as null, since
// Json::Deserialize returns null for it.
Ref<String> JSONHelper::CompareJSON(Ref<String> json1, Ref<String> json2)
{
    Ref<Object> obj1;
    Ref<Object> obj2;
    try
    {
        obj1 = Json::Deserialize(json1);
        obj2 = Json::Deserialize(json2);
    }
    catch (const ScriptException& e)
    {
        ThrowNew<InvalidJSONException>(e.Object()->get_Message());
    }
    if (obj1 == nullptr || obj2 == nullptr)
        ThrowNew<InvalidJSONException>();
    return CompareJSONObjects(obj1, obj2);
}

// The kind of obj1 picks the branch and obj2 is then tested against it, so the mismatch titles
// name the kind of the left side. Nested differences are reported depth first, with the nested
// values and not the whole documents.
Ref<String> JSONHelper::CompareJSONObjects(Ref<Object> obj1, Ref<Object> obj2)
{
    if (Ref<ObjectDictionary> left = As<ObjectDictionary>(obj1))
    {
        Ref<ObjectDictionary> right = As<ObjectDictionary>(obj2);
        if (right == nullptr)
            return FormMsg("TYPE_MISMATCH_DICTIONARY"_s, Json::Serialize(left), obj2);
        // Equal counts alone do not prove equal keys. With keys a, b on the left and a, c on the
        // right, both counts are 2 but the combined list has 3, so the keys differ.
        if (left->get_Count() != right->get_Count() || GetKeysFromDictionaries(left, right)->get_Count() != left->get_Count())
            return FormMsg("DICTIONARY_KEY_MISMATCH"_s, Json::Serialize(left), Json::Serialize(right));
        for (KeyValuePair<String, Object> entry : *left)
        {
            Ref<Object> rightValue;
            if (!right->TryGetValue(entry.Key, rightValue))
                return FormMsg("DICTIONARY_KEY_MISMATCH"_s, Json::Serialize(left), Json::Serialize(right));
            Ref<String> result = CompareJSONObjects(entry.Value, rightValue);
            if (result->get_Length() != 0)
                return result;
        }
        return String::get_Empty();
    }
    if (Ref<List<Object>> left = As<List<Object>>(obj1))
    {
        Ref<List<Object>> right = As<List<Object>>(obj2);
        if (right == nullptr)
            return FormMsg("TYPE_MISMATCH_LIST"_s, Json::Serialize(left), obj2);
        if (left->get_Count() != right->get_Count())
            return FormMsg("LIST_MISMATCH"_s, Json::Serialize(left), Json::Serialize(right));
        // Position matters: [1,2] against [2,1] stops at index 0 with a LONG_MISMATCH of 1 and 2.
        for (int32_t i = 0; i < left->get_Count(); ++i)
        {
            Ref<String> result = CompareJSONObjects(left->get_Item(i), right->get_Item(i));
            if (result->get_Length() != 0)
                return result;
        }
        return String::get_Empty();
    }
    if (Is<bool>(obj1))
    {
        if (!Is<bool>(obj2))
            return FormMsg("TYPE_MISMATCH_BOOL"_s, obj1, obj2);
        return Unbox<bool>(obj1) != Unbox<bool>(obj2) ? FormMsg("BOOL_MISMATCH"_s, obj1, obj2) : String::get_Empty();
    }
    if (Ref<String> left = As<String>(obj1))
    {
        Ref<String> right = As<String>(obj2);
        if (right == nullptr)
            return FormMsg("TYPE_MISMATCH_STRING"_s, obj1, obj2);
        return left != right ? FormMsg("STRING_MISMATCH"_s, obj1, obj2) : String::get_Empty();
    }
    // The reader boxes 1 as int64_t and 1.0 as double, so these two differ in kind and give
    // TYPE_MISMATCH_LONG even though the numbers are equal.
    if (Is<int64_t>(obj1))
    {
        if (!Is<int64_t>(obj2))
            return FormMsg("TYPE_MISMATCH_LONG"_s, obj1, obj2);
        return Unbox<int64_t>(obj1) != Unbox<int64_t>(obj2) ? FormMsg("LONG_MISMATCH"_s, obj1, obj2) : String::get_Empty();
    }
    if (Is<double>(obj1))
    {
        if (!Is<double>(obj2))
            return FormMsg("TYPE_MISMATCH_DOUBLE"_s, obj1, obj2);
        return Unbox<double>(obj1) != Unbox<double>(obj2) ? FormMsg("DOUBLE_MISMATCH"_s, obj1, obj2) : String::get_Empty();
    }
    return String::get_Empty();
}

// Returns the union of both key sets without duplicates, the keys of dict1 first. The set filters
// repeats while the list keeps the order in which keys were first met.
Ref<List<String>> JSONHelper::GetKeysFromDictionaries(Ref<ObjectDictionary> dict1, Ref<ObjectDictionary> dict2)
{
    Ref<List<String>> keys = New<List<String>>();
    Ref<HashSet<String>> seen = New<HashSet<String>>();
    for (Ref<ObjectDictionary> d : {dict1, dict2})
        for (KeyValuePair<String, Object> entry : *d)
            if (seen->Add(entry.Key))
                keys->Add(entry.Key);
    return keys;
}

// For the title LONG_MISMATCH with 1 and 2, the text is a line break, "LONG_MISMATCH: ", then "L:
// 1, " and "R: 2" on lines of their own, and a final line break.
Ref<String> JSONHelper::FormMsg(Ref<String> title, Ref<Object> obj1, Ref<Object> obj2)
{
    // String.Concat of objects: null adds nothing, anything else its text form.
    return String::Concat("\n"_s, title, ": \nL: "_s) + String::Concat(obj1, ", \nR: "_s) + String::Concat(obj2, "\n"_s);
}
