// List<T>, Dictionary<K,V>, HashSet<T>, Hashtable, System.Math, Guid and Enum.Parse of the class library.
#include <cmath>
#include <limits>

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Enum.h"
#include "Platform/Oxbind/Guid.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/HashSet.h"
#include "Platform/Oxbind/Hashtable.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Math.h"
#include "Platform/Oxbind/Queue.h"
#include "Platform/Oxbind/Random.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using CollectionsTest = OxbindTest;

// Checks the collections, Math, Guid, enum parsing and Random against exact results and against
// the class of the exception raised, which ThrownClass returns. Many tests flatten a container
// into a string, so that order and contents are compared in one step. For the garbage collection
// test, the Make helpers fill a container and return only a handle to it, and the matching
// IsIntact helpers read it back through that handle after a collection. Those helpers are kept out
// of line so that their references stay in their own stack frames and not in the test's.
std::string Join(Ref<List<int32_t>> list)
{
    std::string text;
    for (int32_t v : *list)
        text += std::to_string(v) + " ";
    return text;
}

// Fills a list with 0 to count - 1 and returns a handle that the caller must free. With count
// 2000, values 0 to 999 are added one by one and 1000 to 1999 come from the second list.
__attribute__((noinline)) uint32_t MakeFilledList(int count)
{
    // The second half arrives as a block copied from a list that is dropped.
    Ref<List<Tracked>> list = New<List<Tracked>>();
    Ref<List<Tracked>> rest = New<List<Tracked>>();
    for (int i = 0; i < count; ++i)
        (i < count / 2 ? list : rest)->Add(New<Tracked>(i));
    // Once the second list is gone, its objects are reachable only through the storage they were
    // copied into, so a collection that overlooked the copied block would lose them.
    list->AddRange(rest);
    return oxbind_gchandle_new(list.GetObject(), false);
}

__attribute__((noinline)) bool ListIsIntact(uint32_t handle, int count)
{
    Ref<List<Tracked>> list = Ref<List<Tracked>>::FromObject(oxbind_gchandle_get_target(handle));
    // The count is compared first, so the indexer below stays in range and a short list gives
    // false instead of an exception.
    if (list->get_Count() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if ((*list)[i]->value != i)
            return false;
    return true;
}

// Keys are the decimal texts of the values, and nothing but the map holds on to either of them.
__attribute__((noinline)) uint32_t MakeFilledDictionary(int count)
{
    Ref<Dictionary<String, Tracked>> map = New<Dictionary<String, Tracked>>();
    for (int i = 0; i < count; ++i)
        map->Add(String::New(std::to_string(i)), New<Tracked>(i));
    return oxbind_gchandle_new(map.GetObject(), false);
}

__attribute__((noinline)) uint32_t MakeFilledSet(int count)
{
    Ref<HashSet<Tracked>> set = New<HashSet<Tracked>>();
    for (int i = 0; i < count; ++i)
        set->Add(New<Tracked>(i));
    return oxbind_gchandle_new(set.GetObject(), false);
}

// Compares the sum of the values and so assumes no visiting order: for 500 elements it is 500 *
// 499 / 2 = 124750. The product is formed in 64 bits to keep it from overflowing.
__attribute__((noinline)) bool SetIsIntact(uint32_t handle, int count)
{
    auto set = Ref<HashSet<Tracked>>::FromObject(oxbind_gchandle_get_target(handle));
    int64_t sum = 0;
    for (Ref<Tracked> item : *set)
        sum += item->value;
    return set->get_Count() == count && sum == int64_t(count) * (count - 1) / 2;
}

__attribute__((noinline)) bool DictionaryIsIntact(uint32_t handle, int count)
{
    auto map = Ref<Dictionary<String, Tracked>>::FromObject(oxbind_gchandle_get_target(handle));
    Ref<Tracked> value;
    // Each key is a newly made string, so a lookup succeeds only if keys are hashed and compared
    // by contents. The value is read only after TryGetValue has succeeded.
    for (int i = 0; i < count; ++i)
        if (!map->TryGetValue(String::New(std::to_string(i)), value) || value->value != i)
            return false;
    return map->get_Count() == count;
}
} // namespace

TEST_F(CollectionsTest, ListAddsInsertsRemovesAndSearches)
{
    Ref<List<int32_t>> list = New<List<int32_t>>();
    for (int32_t v : {5, 3, 8})
        list->Add(v);
    list->Insert(1, 9);
    EXPECT_EQ("5 9 3 8 ", Join(list));
    EXPECT_TRUE(list->Remove(3));
    EXPECT_FALSE(list->Remove(42));
    list->RemoveAt(0);
    EXPECT_EQ("9 8 ", Join(list));
    EXPECT_EQ(1, list->IndexOf(8));
    EXPECT_TRUE(list->Contains(9));
    // Find returns the first element that matches; 9 is passed over and 8 is returned.
    EXPECT_EQ(8, list->Find([](int32_t v) { return v < 9; }));
    EXPECT_EQ(2, list->get_Count());
    // With two elements, index 2 is already outside for reading. Insert is looser, as an index
    // equal to the count appends, so the next line needs 3 to be refused.
    EXPECT_THROW((*list)[2], ScriptException);
    EXPECT_THROW(list->Insert(3, 1), ScriptException);

    Ref<List<Tracked>> refs = New<List<Tracked>>();
    Ref<Tracked> first = New<Tracked>(1);
    refs->Add(first);
    // Null is an ordinary element: it takes a position and IndexOf can find it.
    refs->Add(nullptr);
    EXPECT_EQ(1, refs->IndexOf(nullptr));
    EXPECT_EQ(0, refs->IndexOf(first));
    EXPECT_EQ(-1, refs->IndexOf(New<Tracked>(1))) << "reference equality for classes without Equals";
    EXPECT_EQ(ArgumentOutOfRangeException::StaticClass(), ThrownClass([&] { (*refs)[5]; }));
}

// Ranges of references are copied as blocks; a list inserting itself takes the element path.
TEST_F(CollectionsTest, ListRangesOfReferencesInsertAnywhereAndFromTheListItself)
{
    // Writes a null element as "null", so that its position shows in the compared text.
    auto values = [](Ref<List<Tracked>> list) {
        std::string text;
        for (int32_t i = 0; i < list->get_Count(); ++i)
            text += (*list)[i] ? std::to_string((*list)[i]->value) + " " : "null ";
        return text;
    };
    // Builds a list from numbers, where a negative number stands for a null reference.
    auto make = [](std::initializer_list<int> items) {
        Ref<List<Tracked>> list = New<List<Tracked>>();
        for (int v : items)
            list->Add(v < 0 ? Ref<Tracked>() : New<Tracked>(v));
        return list;
    };
    const struct
    {
        std::initializer_list<int> target;
        int index;
        std::initializer_list<int> source; // empty: the target itself
        const char* expected;
    } cases[] = {
        {{1, 2}, 2, {7, -1, 9}, "1 2 7 null 9 "},     // at the end, growing past the capacity
        {{1, 2, 3}, 1, {7, 8}, "1 7 8 2 3 "},         // in the middle
        {{}, 0, {7}, "7 "},                           // into an empty list
        {{1, 2, 3}, 0, {}, "1 2 3 1 2 3 "},           // the list into itself at the front
        {{1, 2, 3}, 1, {}, "1 1 2 3 2 3 "},           // and in the middle
    };
    for (const auto& c : cases)
    {
        Ref<List<Tracked>> list = make(c.target);
        // An empty source selects the list itself. Inserting {1, 2, 3} into itself at 1 must give
        // 1, then 1 2 3, then 2 3; reading the source while its tail is being shifted would pick
        // up moved elements instead.
        list->InsertRange(c.index, c.source.size() == 0 ? list : make(c.source));
        EXPECT_EQ(c.expected, values(list)) << "at " << c.index;
    }
    Ref<List<Tracked>> list = make({1});
    // The list becomes 1 to 6, and removing two elements from index 1 takes out 2 and 3. Four
    // remain, so 4 would still be a valid place to insert and 5 is the first that is refused.
    list->AddRange(make({2, 3, 4, 5, 6}));
    list->RemoveRange(1, 2);
    EXPECT_EQ("1 4 5 6 ", values(list));
    EXPECT_EQ(ArgumentOutOfRangeException::StaticClass(), ThrownClass([&] { list->InsertRange(5, make({1})); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([&] { list->AddRange(nullptr); }));
}

TEST_F(CollectionsTest, ListSortIsStableAndEnumerationDetectsChanges)
{
    Ref<List<Point>> points = New<List<Point>>();
    for (Point p : {Point{2, 0}, Point{1, 1}, Point{2, 2}, Point{1, 3}})
        points->Add(p);
    // Only x is compared, while y holds the original position. Equal elements must keep their
    // order, so the points with x 1 come out as 1, 3 and those with x 2 as 0, 2.
    points->Sort([](const Point& a, const Point& b) { return a.x < b.x ? -1 : (a.x > b.x ? 1 : 0); });
    std::string order;
    for (const Point& p : *points)
        order += std::to_string(static_cast<int>(p.y));
    EXPECT_EQ("1302", order);

    Ref<List<int32_t>> numbers = New<List<int32_t>>();
    numbers->Add(1);
    numbers->Add(2);
    // The enumerator has to notice the change; otherwise the loop would keep meeting the elements
    // it adds itself.
    EXPECT_EQ(InvalidOperationException::StaticClass(), ThrownClass([&] {
                  for (int32_t v : *numbers)
                      numbers->Add(v);
              }));
}

TEST_F(CollectionsTest, DictionaryKeepsInsertionOrderAndReportsMissingAndDuplicateKeys)
{
    Ref<Dictionary<String, int32_t>> scores = New<Dictionary<String, int32_t>>();
    // The entries are b, a, c in that order. Setting a again changes its value in place, and
    // removing b frees the first entry, which d then takes; that is why the walk starts with d.
    scores->Add("b"_s, 2);
    scores->Add("a"_s, 1);
    scores->set_Item("c"_s, 3);
    scores->set_Item("a"_s, 10);
    EXPECT_EQ(10, scores->get_Item("a"_s)) << "string keys compare by contents";
    EXPECT_TRUE(scores->Remove("b"_s));
    scores->Add("d"_s, 4); // takes the freed entry
    std::string order;
    for (auto pair : *scores)
        order += pair.Key->ToUTF8() + "=" + std::to_string(pair.Value) + " ";
    EXPECT_EQ("d=4 a=10 c=3 ", order);
    EXPECT_EQ(3, scores->get_Count());

    // Starts at -1 so that the 0 read afterwards proves that a failed lookup writes the default
    // value.
    int32_t value = -1;
    EXPECT_FALSE(scores->TryGetValue("zz"_s, value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(System::Collections::Generic::KeyNotFoundException::StaticClass(),
              ThrownClass([&] { scores->get_Item("zz"_s); }));
    EXPECT_EQ(ArgumentException::StaticClass(), ThrownClass([&] { scores->Add("a"_s, 1); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([&] { scores->Add(nullptr, 1); }));
    // Replacing the value of an existing key also counts as a change, even though no entry is
    // added or removed.
    EXPECT_EQ(InvalidOperationException::StaticClass(), ThrownClass([&] {
                  for (auto pair : *scores)
                      scores->set_Item(pair.Key, 0);
              }));

    // Half of the 1000 keys are removed again, those with even i. The lookups then check that a
    // surviving key, 333 * 7, is still found among the freed entries and that a removed one, 332 *
    // 7, is not.
    Ref<Dictionary<int32_t, float>> many = New<Dictionary<int32_t, float>>();
    for (int32_t i = 0; i < 1000; ++i)
        many->Add(i * 7, static_cast<float>(i));
    for (int32_t i = 0; i < 1000; i += 2)
        many->Remove(i * 7);
    EXPECT_EQ(500, many->get_Count());
    EXPECT_EQ(333.0f, many->get_Item(333 * 7));
    EXPECT_FALSE(many->ContainsKey(332 * 7));
}

TEST_F(CollectionsTest, AnIgnoreCaseDictionaryFindsKeysWhateverTheirLettersCase)
{
    Ref<Dictionary<String, int32_t>> styles = New<Dictionary<String, int32_t>>(Oxbind::kOrdinalIgnoreCase);
    styles->set_Item("Button"_s, 1);
    EXPECT_EQ(1, styles->get_Item("BUTTON"_s));
    EXPECT_EQ(1, styles->get_Item("button"_s));
    // A later key equal ignoring case replaces the value and keeps the first spelling's entry.
    styles->set_Item("bUTTON"_s, 2);
    EXPECT_EQ(1, styles->get_Count());
    EXPECT_EQ(2, styles->get_Item("Button"_s));
    // Only case is ignored: a longer key with the same beginning is a different key.
    EXPECT_FALSE(styles->ContainsKey("Buttons"_s));
    EXPECT_TRUE(styles->Remove("BUTTON"_s));
    // The default dictionary still tells the cases apart.
    Ref<Dictionary<String, int32_t>> exact = New<Dictionary<String, int32_t>>();
    exact->set_Item("a"_s, 1);
    EXPECT_FALSE(exact->ContainsKey("A"_s));
}

// The non-generic views: elements boxed as their own class, references passed through, each kind
// refusing an index out of range as its own indexer does.
TEST_F(CollectionsTest, ListsArraysAndDictionariesOfAnyKindOfferNonGenericViews)
{
    using System::Object;
    Ref<List<int32_t>> numbers = New<List<int32_t>>();
    numbers->Add(5);
    numbers->Add(-6);
    Ref<List<Point>> points = New<List<Point>>();
    points->Add(Point{1, 2});
    Ref<Tracked> tracked = New<Tracked>(9);
    Ref<List<Tracked>> objects = New<List<Tracked>>();
    objects->Add(tracked);
    objects->Add(nullptr);
    Ref<Array<double>> doubles = Array<double>::New({0.25, 8.0, -1.0});
    Ref<Array<String>> strings = Array<String>::New({"s"_s});

    // Going through Object makes the cast find the interface from the object's class at run time,
    // not from the static type.
    Ref<IList> view = As<IList>(Ref<Object>(numbers));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(2, view->ListCount());
    EXPECT_EQ(-6, Unbox<int32_t>(view->ListItem(1)));
    // A list reports a bad index with ArgumentOutOfRangeException, while the array views below
    // raise IndexOutOfRangeException.
    EXPECT_EQ(ArgumentOutOfRangeException::StaticClass(), ThrownClass([&] { view->ListItem(2); }));
    // The struct is boxed whole, so both fields come back: 1 + 2 = 3.
    EXPECT_EQ(3.0f, Unbox<Point>(As<IList>(Ref<Object>(points))->ListItem(0)).Sum());
    Ref<IList> objectView = As<IList>(Ref<Object>(objects));
    // Compares addresses: a reference element must be the same object, neither boxed nor copied,
    // and a null element stays null.
    EXPECT_EQ(tracked.GetObject(), objectView->ListItem(0).GetObject());
    EXPECT_EQ(nullptr, objectView->ListItem(1));

    Ref<IList> doubleView = As<IList>(Ref<Object>(doubles));
    ASSERT_NE(nullptr, doubleView);
    EXPECT_EQ(3, doubleView->ListCount());
    EXPECT_EQ(8.0, Unbox<double>(doubleView->ListItem(1)));
    EXPECT_EQ(IndexOutOfRangeException::StaticClass(), ThrownClass([&] { doubleView->ListItem(-1); }));
    EXPECT_EQ(IndexOutOfRangeException::StaticClass(), ThrownClass([&] { doubleView->ListItem(3); }));
    EXPECT_EQ("s", As<IList>(Ref<Object>(strings))->ListItem(0)->ToString()->ToUTF8());
    EXPECT_EQ(0, As<IList>(Ref<Object>(Array<int32_t>::New(0)))->ListCount());

    // Keys and values line up in visiting order; a freed entry is skipped, its reuse visited in its place.
    Ref<Dictionary<int32_t, String>> names = New<Dictionary<int32_t, String>>();
    // Removing 2 frees the middle entry and -4 takes it, so the visiting order is 1, -4, 3,
    // although -4 was added last.
    names->Add(1, "one"_s);
    names->Add(2, "two"_s);
    names->Add(3, "three"_s);
    names->Remove(2);
    Ref<IDictionary> dictionary = As<IDictionary>(Ref<Object>(names));
    ASSERT_NE(nullptr, dictionary);
    EXPECT_EQ(2, dictionary->DictionaryCount());
    names->Add(-4, "minus four"_s);
    // Both views must be taken before the Clear below, and with no change between them, for index
    // i to mean the same entry in each.
    Ref<IList> keys = dictionary->DictionaryKeys();
    Ref<IList> values = dictionary->DictionaryValues();
    names->Clear(); // the views are snapshots
    std::string pairs;
    for (int32_t i = 0; i < keys->ListCount(); ++i)
        pairs += std::to_string(Unbox<int32_t>(keys->ListItem(i))) + "=" + values->ListItem(i)->ToString()->ToUTF8() + " ";
    EXPECT_EQ("1=one -4=minus four 3=three ", pairs);
    EXPECT_EQ(0, As<IDictionary>(Ref<Object>(names))->DictionaryKeys()->ListCount());
    Ref<Hashtable> table = New<Hashtable>();
    // After k is removed, the entry left has the boxed key 2 and a null value. The null must show
    // up in the values view, so that keys and values keep the same length.
    table->Add("k"_s, Box(1.5));
    table->Add(Box(2), nullptr);
    table->Remove("k"_s);
    Ref<IDictionary> tableView = As<IDictionary>(Ref<Object>(table));
    ASSERT_NE(nullptr, tableView);
    EXPECT_EQ(1, tableView->DictionaryKeys()->ListCount());
    EXPECT_EQ(2, Unbox<int32_t>(tableView->DictionaryKeys()->ListItem(0)));
    EXPECT_EQ(nullptr, tableView->DictionaryValues()->ListItem(0));

    // The two interfaces do not overlap: a list is no dictionary, a dictionary is no list, and a
    // string is neither an array nor a list here.
    EXPECT_FALSE(Is<IDictionary>(Ref<Object>(numbers)));
    EXPECT_FALSE(Is<IList>(Ref<Object>(names)));
    EXPECT_FALSE(Is<IList>(Ref<Object>("text"_s)));
    // Asks the same question of the class alone, without an object.
    EXPECT_TRUE(oxbind_class_is_subclass_of(Array<double>::StaticClass(), IList::StaticClass(), true));
}

// Keys by equality of their kind, values kept as boxed; removal closes the gap, so the order stays
// that of insertion.
TEST_F(CollectionsTest, HashtableKeepsKindsAndInsertionOrderAndRefusesDuplicateAndNullKeys)
{
    Ref<Hashtable> table = New<Hashtable>(1);
    // Keys and values are plain objects, so numbers are boxed. The box keeps its type, which is
    // why the int 2 and the double 2.0 can both be keys.
    table->Add("time"_s, Box(2));
    table->Add(Box(2), "two"_s);
    table->Add(Box(2.0), "double"_s);
    table->Add("d"_s, Box(0.5f));
    table->set_Item("e"_s, nullptr);
    EXPECT_EQ(5, table->get_Count());
    EXPECT_TRUE(Is<int32_t>(table->get_Item("time"_s)));
    EXPECT_EQ("double", Cast<String>(table->get_Item(Box(2.0)))->ToUTF8()) << "an int and a double key differ";
    EXPECT_EQ(ArgumentException::StaticClass(), ThrownClass([&] { table->Add(String::New("time"), nullptr); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([&] { table->Add(nullptr, nullptr); }));
    // Unlike Dictionary, a missing key reads as null and raises nothing. A null result therefore
    // doesn't say whether the key exists; Contains does.
    EXPECT_EQ(nullptr, table->get_Item("missing"_s));
    EXPECT_TRUE(table->Contains("e"_s)) << "a null value is still an entry";

    // Removes the int key only. The "2" in the order below is the double key 2.0 printed as text;
    // time keeps its place when its value is replaced, and f goes to the end.
    table->Remove(Box(2));
    table->set_Item("time"_s, Box(3.0f));
    table->Add("f"_s, Box(true));
    std::string order;
    for (int32_t i = 0; i < table->get_Count(); ++i)
        order += table->KeyAt(i)->ToString()->ToUTF8() + " ";
    EXPECT_EQ("time 2 d e f ", order);
    EXPECT_EQ(3.0f, Unbox<float>(table->get_Item("time"_s)));
    table->Clear();
    EXPECT_EQ(0, table->get_Count());
    EXPECT_FALSE(table->Contains("time"_s));
}

TEST_F(CollectionsTest, GuidTextIsVersionFourAndEnumParseTakesNamesAndNumbers)
{
    const std::string a = System::Guid::NewGuid().ToString()->ToUTF8();
    const std::string b = System::Guid::NewGuid().ToString()->ToUTF8();
    ASSERT_EQ(36U, a.size());
    EXPECT_NE(a, b);
    // The text is laid out in groups of 8, 4, 4, 4 and 12 digits, with dashes at 8, 13, 18 and 23.
    // The digit at 14 is the version, and the one at 19 holds the variant bits 10, which leaves 8,
    // 9, a or b.
    EXPECT_EQ('-', a[8]);
    EXPECT_EQ('-', a[23]);
    EXPECT_EQ('4', a[14]);
    EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);

    EXPECT_EQ(Layer::Front, ParseEnum<Layer>("front"_s, true));
    // Leading white space is skipped even when case counts.
    EXPECT_EQ(Layer::Front, ParseEnum<Layer>(" Front"_s, false));
    // A number needs no matching enumerator; it is converted as it is, and it may be negative.
    EXPECT_EQ(static_cast<Layer>(99), ParseEnum<Layer>("99"_s, false));
    EXPECT_EQ(static_cast<Layer>(-3), ParseEnum<Layer>("-3"_s, false));
    EXPECT_EQ(ArgumentException::StaticClass(), ThrownClass([&] { ParseEnum<Layer>("front"_s, false); }));
    // The whole text has to be a number or a name, so digits followed by a letter are refused.
    EXPECT_EQ(ArgumentException::StaticClass(), ThrownClass([&] { ParseEnum<Layer>("7x"_s, true); }));
    EXPECT_EQ(ArgumentException::StaticClass(), ThrownClass([&] { ParseEnum<Layer>(""_s, true); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([&] { ParseEnum<Layer>(nullptr, true); }));
}

// Values by their default equality: strings by contents, objects by identity, null as an element.
TEST_F(CollectionsTest, HashSetAddsEachValueOnceAndRemovesByEquality)
{
    Ref<HashSet<String>> names = New<HashSet<String>>();
    EXPECT_TRUE(names->Add("a"_s));
    EXPECT_FALSE(names->Add(String::New("a"))) << "an equal string is already there";
    EXPECT_TRUE(names->Add(nullptr));
    EXPECT_FALSE(names->Add(nullptr));
    EXPECT_TRUE(names->Contains(nullptr));
    EXPECT_TRUE(names->Add("b"_s));
    EXPECT_EQ(3, names->get_Count());
    // Null sat between a and b. Its slot is reused for c, giving a c b, and with null gone the
    // loop can call ToUTF8 on each name.
    EXPECT_TRUE(names->Remove(nullptr));
    EXPECT_FALSE(names->Remove("zz"_s));
    EXPECT_TRUE(names->Add("c"_s)); // takes the freed slot
    std::string order;
    for (Ref<String> name : *names)
        order += name->ToUTF8() + " ";
    EXPECT_EQ("a c b ", order);

    Ref<HashSet<Tracked>> objects = New<HashSet<Tracked>>();
    Ref<Tracked> one = New<Tracked>(1);
    objects->Add(one);
    EXPECT_TRUE(objects->Add(New<Tracked>(1))) << "identity for classes without Equals";
    EXPECT_TRUE(objects->Contains(one));

    Ref<HashSet<int32_t>> numbers = New<HashSet<int32_t>>();
    for (int32_t i = 0; i < 1000; ++i)
        numbers->Add(i * 7);
    // 7 is odd, so i * 7 is even exactly when i is: 500 values go and 500 stay. 333 * 7 = 2331
    // remains and 332 * 7 = 2324 does not.
    EXPECT_EQ(500, numbers->RemoveWhere([](int32_t v) { return v % 2 == 0; }));
    EXPECT_EQ(500, numbers->get_Count());
    EXPECT_TRUE(numbers->Contains(333 * 7));
    EXPECT_FALSE(numbers->Contains(332 * 7));
    EXPECT_EQ(500, numbers->RemoveWhere([](int32_t) { return true; }));
    EXPECT_EQ(0, numbers->get_Count());
    numbers->Add(1);
    numbers->Add(2);
    EXPECT_EQ(InvalidOperationException::StaticClass(), ThrownClass([&] {
                  for (int32_t v : *numbers)
                      numbers->Add(v + 10);
              }));
    // The interrupted loop may have left an extra value behind, so the set is emptied before the
    // last checks.
    numbers->Clear();
    EXPECT_EQ(0, numbers->get_Count());
    EXPECT_FALSE(numbers->Contains(1));
}

TEST_F(CollectionsTest, CollectionsKeepTheirElementsAcrossCollections)
{
    // From here on the containers are held by their handles alone, which must stay allocated until
    // the checks are done.
    uint32_t list = MakeFilledList(2000);
    uint32_t map = MakeFilledDictionary(500);
    uint32_t set = MakeFilledSet(500);
    CollectGarbage();
    EXPECT_TRUE(ListIsIntact(list, 2000));
    EXPECT_TRUE(DictionaryIsIntact(map, 500));
    EXPECT_TRUE(SetIsIntact(set, 500));
    // The three containers hold 3000 tracked objects, and the collection must not have finalised
    // one of them.
    EXPECT_EQ(0, Tracked::s_Finalized);
    oxbind_gchandle_free(list);
    oxbind_gchandle_free(map);
    oxbind_gchandle_free(set);
}

TEST_F(CollectionsTest, MathFollowsTheClassLibrary)
{
    using System::Math;
    struct Case
    {
        double value;
        double expected;
    };
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2. Values that are not halves go
    // to the nearest integer: -0.6 gives -1.
    const Case rounding[] = {{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0}, {-2.5, -2.0}, {-0.6, -1.0}, {3.49, 3.0}};
    for (const Case& c : rounding)
        EXPECT_EQ(c.expected, Math::Round(c.value)) << c.value;
    EXPECT_EQ(3.0, Math::Round(2.5, System::MidpointRounding::AwayFromZero));
    EXPECT_EQ(-3.0, Math::Round(-2.5, System::MidpointRounding::AwayFromZero));
    // 1.25 has an exact binary form, so it is a true tie at one decimal place and goes to the even
    // digit 2.
    EXPECT_EQ(1.2, Math::Round(1.25, 1));
    // NaN wins in either position, which a plain comparison would not ensure, since comparing with
    // NaN is false.
    EXPECT_TRUE(std::isnan(Math::Max(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(Math::Max(1.0f, std::nanf(""))));
    EXPECT_EQ(-1, Math::Sign(-0.5));
    EXPECT_EQ(System::ArithmeticException::StaticClass(), ThrownClass([] { Math::Sign(std::nan("")); }));
    // The smallest int32 has no positive counterpart: 2147483648 is one more than the largest
    // value.
    EXPECT_EQ(System::OverflowException::StaticClass(),
              ThrownClass([] { Math::Abs(std::numeric_limits<int32_t>::min()); }));
    int32_t remainder = 0;
    // Division truncates towards zero, so -7 / 2 is -3, and the remainder takes the dividend's
    // sign: -7 - (-3 * 2) = -1.
    EXPECT_EQ(-3, Math::DivRem(-7, 2, remainder));
    EXPECT_EQ(-1, remainder);
    EXPECT_EQ(System::DivideByZeroException::StaticClass(), ThrownClass([&] { Math::DivRem(1, 0, remainder); }));
}
TEST_F(CollectionsTest, QueueKeepsFirstInFirstOutAcrossWrapAndGrowth)
{
    Ref<Queue<int32_t>> queue = New<Queue<int32_t>>();
    EXPECT_EQ(InvalidOperationException::StaticClass(), ThrownClass([&] { queue->Dequeue(); }));
    EXPECT_EQ(InvalidOperationException::StaticClass(), ThrownClass([&] { queue->Peek(); }));
    // Dequeue between enqueues so the tail wraps before the array grows.
    int32_t next = 0, expected = 0;
    std::string taken;
    for (int round = 0; round < 6; ++round)
    {
        for (int i = 0; i < 3 + round; ++i)
            queue->Enqueue(next++);
        for (int i = 0; i < 2; ++i)
        {
            // Peek must leave the element in place, since Dequeue has to return the same one.
            EXPECT_EQ(expected, queue->Peek());
            EXPECT_EQ(expected++, queue->Dequeue());
        }
    }
    // The six rounds enqueue 3 + 4 + 5 + 6 + 7 + 8 = 33 numbers and take out 12, leaving the 21
    // from 12 to 32.
    EXPECT_EQ(next - expected, queue->get_Count());
    std::string walked;
    for (int32_t v : *queue)
        walked += std::to_string(v) + " ";
    std::string copied;
    // The copy has to start at the front of the queue, wherever that lies in the array, so it must
    // agree with the walk.
    Ref<Array<int32_t>> array = queue->ToArray();
    for (int32_t i = 0; i < array->get_Length(); ++i)
        copied += std::to_string((*array)[i]) + " ";
    EXPECT_EQ(walked, copied);
    std::string wanted;
    for (int32_t v = expected; v < next; ++v)
        wanted += std::to_string(v) + " ";
    EXPECT_EQ(wanted, walked);
    EXPECT_EQ(InvalidOperationException::StaticClass(), ThrownClass([&] {
                  for (int32_t v : *queue)
                      queue->Enqueue(v);
              }));
    queue->Clear();
    EXPECT_EQ(0, queue->get_Count());
    EXPECT_EQ(0, queue->ToArray()->get_Length());
    // The queue must still work after Clear, with no old element in front of the new one.
    queue->Enqueue(5);
    EXPECT_EQ(5, queue->Dequeue());
}

TEST_F(CollectionsTest, QueueOfReferencesKeepsItsElementsAcrossCollections)
{
    // The elements are finalised when unreachable: a collection that missed the queue's array
    // would count them.
    Tracked::s_Finalized = 0;
    // A local reference keeps the queue itself alive; its elements are held by the queue's array
    // alone.
    Ref<Queue<Tracked>> queue = New<Queue<Tracked>>();
    for (int i = 0; i < 500; ++i)
        queue->Enqueue(New<Tracked>(i));
    for (int i = 0; i < 100; ++i)
        queue->Enqueue(queue->Dequeue()); // wraps the tail
    CollectGarbage();
    EXPECT_EQ(0, Tracked::s_Finalized);
    // After the first 100 elements went to the back, the order is 100 to 499, then 0 to 99.
    // Counting from 100 modulo 500 follows that, and ending at 600 shows that all 500 were
    // visited.
    int32_t expected = 100;
    for (Ref<Tracked> t : *queue)
        EXPECT_EQ(expected++ % 500, t->value);
    EXPECT_EQ(600, expected);
}
TEST_F(CollectionsTest, RandomRepeatsItsSequenceForASeedAndStaysInItsBounds)
{
    // a and b share a seed, and c has it negated.
    Ref<System::Random> a = New<System::Random>(12345), b = New<System::Random>(12345), c = New<System::Random>(-12345);
    Ref<System::Random> other = New<System::Random>(54321);
    bool differs = false;
    for (int i = 0; i < 1000; ++i)
    {
        // The four generators make the same calls in each round, because each call moves its
        // generator on. Leaving one out would put the sequences out of step and make the
        // comparisons meaningless.
        const int32_t x = a->Next();
        EXPECT_EQ(x, b->Next()) << "one seed, one sequence";
        EXPECT_EQ(x, c->Next()) << "the seed's sign does not count";
        differs = differs || x != other->Next();
        EXPECT_GE(x, 0);
        EXPECT_LT(x, INT32_MAX);
        // The lower bound is included and the upper is not: -3 to 3 can come out.
        const int32_t small = a->Next(-3, 4);
        b->Next(-3, 4);
        c->Next(-3, 4);
        other->Next(-3, 4);
        EXPECT_TRUE(small >= -3 && small < 4) << small;
        const double d = a->NextDouble();
        b->NextDouble();
        c->NextDouble();
        other->NextDouble();
        EXPECT_TRUE(d >= 0.0 && d < 1.0) << d;
        // This range spans 2^32 - 1 values, more than an int32 difference can hold. The lower
        // bound needs no check, since an int32 cannot be smaller.
        const int32_t wide = New<System::Random>(i)->Next(INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
    }
    EXPECT_TRUE(differs);
    // Seeds far from zero leave negative table entries whose differences wrap (the sanitizer build
    // stops on an overflow); the results stay in bounds and repeat.
    for (int32_t seed : {INT32_MAX, INT32_MIN, INT32_MAX - 1, -2000000000})
    {
        Ref<System::Random> first = New<System::Random>(seed), second = New<System::Random>(seed);
        for (int i = 0; i < 200; ++i)
        {
            const int32_t x = first->Next();
            EXPECT_EQ(x, second->Next()) << seed;
            EXPECT_TRUE(x >= 0 && x < INT32_MAX) << seed << ": " << x;
        }
    }
    // An empty range is allowed and returns its lower bound; only a negative maximum or a minimum
    // above the maximum is refused.
    EXPECT_EQ(0, a->Next(0));
    EXPECT_EQ(5, a->Next(5, 5));
    EXPECT_EQ(ArgumentOutOfRangeException::StaticClass(), ThrownClass([&] { a->Next(-1); }));
    EXPECT_EQ(ArgumentOutOfRangeException::StaticClass(), ThrownClass([&] { a->Next(2, 1); }));
    EXPECT_EQ(ArgumentNullException::StaticClass(), ThrownClass([&] { a->NextBytes(nullptr); }));

    // Bytes cover their range; two unseeded generators differ.
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(4096);
    // With 4096 random bytes, missing one half of the range altogether is practically impossible,
    // so both flags should be set.
    New<System::Random>()->NextBytes(bytes);
    bool high = false, low = false;
    for (int32_t i = 0; i < bytes->get_Length(); ++i)
        high = high || (*bytes)[i] >= 128, low = low || (*bytes)[i] < 128;
    EXPECT_TRUE(high && low);
    Ref<System::Random> u = New<System::Random>(), v = New<System::Random>();
    bool unseededDiffer = false;
    // One draw could agree by chance, so a difference in any of four is enough.
    for (int i = 0; i < 4; ++i)
        unseededDiffer = unseededDiffer || u->Next() != v->Next();
    EXPECT_TRUE(unseededDiffer);
}
} // namespace OxbindTests
