/*
 * Runs component searches, tag and layer calls and path look-ups in one script's Start and turns
 * each result into a line of text through Note. The helper templates reduce arrays and lists of
 * components to comma-separated names, so the test engine-side compares plain strings. Start works
 * from top to bottom on shared objects: the Leaf mark found first feeds the parent searches and
 * fills the long list, and the layer set to 4 is what the refused 32 must leave in place. The
 * other two classes bind no methods and serve as things to search for or to create.
 */
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"
#include "Tests/Support/PendingEngineClasses.h"

using Oxbind::Array;
using Oxbind::TypeOf;
using System::String;
using System::Collections::Generic::List;

namespace QuarnEngineTests
{
namespace
{
// Names follow the order of the search, so the text also shows the order in which the hierarchy
// was walked. An empty result gives an empty string.
template<class T>
std::string Owners(const Ref<Array<T>>& found)
{
    std::string names;
    for (Ref<T> component : *found)
        names += (names.empty() ? "" : ", ") + component->get_gameObject()->get_name()->ToUTF8();
    return names;
}

// The list form walks get_Count items, not the backing array, so spare null slots past the count
// are never dereferenced.
template<class T>
std::string Owners(const Ref<List<T>>& found)
{
    std::string names;
    for (int32_t i = 0; i < found->get_Count(); ++i)
        names += (names.empty() ? "" : ", ") + found->get_Item(i)->get_gameObject()->get_name()->ToUTF8();
    return names;
}

// GetType gives the class of the object itself, not T, so a search for Component still writes
// Transform, Camera and Light.
template<class T>
std::string Types(const Ref<Array<T>>& found)
{
    std::string names;
    for (Ref<T> component : *found)
        names += (names.empty() ? "" : ", ") + component->GetType()->get_Name()->ToUTF8();
    return names;
}

// The list's backing array, read through its field record as the engine does.
Ref<Array<Mark>> Items(const Ref<List<Mark>>& list)
{
    FieldInfo* field = oxbind_class_get_field_from_name(list->GetClass(), "_items");
    System::Object* items = *reinterpret_cast<System::Object**>(reinterpret_cast<char*>(list.GetObject()) + oxbind_field_get_offset(field));
    return Ref<Array<Mark>>::FromObject(items);
}

std::string Name(const Ref<GameObject>& gameObject)
{
    // The engine's own conversion to bool decides whether there is an object, so a failed Find is
    // written as "null" and its name is never asked for.
    return Object::op_Implicit(gameObject) ? gameObject->get_name()->ToUTF8() : "null";
}
} // namespace

void Searcher::Start()
{
    Ref<GameObject> root = get_gameObject();
    Note("children, active only: " + Owners(root->GetComponentsInChildren<Mark>(false)));
    Note("children, inactive too: " + Owners(root->GetComponentsInChildren<Mark>(true)));
    Ref<Mark> leaf;
    for (Ref<Mark> mark : *root->GetComponentsInChildren<Mark>(true))
        if (mark->get_gameObject()->get_name()->ToUTF8() == "Leaf")
            leaf = mark;
    // The same list takes both parent searches. The second result is Leaf, Middle, Root with no
    // leading Root left over from the first, so a search replaces the contents and does not
    // append.
    Ref<List<Mark>> parents = Oxbind::New<List<Mark>>();
    leaf->get_gameObject()->GetComponentsInParent<Mark>(false, parents);
    Note("parents of Leaf, active only: " + Owners(parents));
    leaf->get_gameObject()->GetComponentsInParent<Mark>(true, parents);
    Note("parents of Leaf, inactive too: " + Owners(parents));

    Ref<GameObject> cameraObject = GameObject::Find(String::New("Cam"));
    Note("components of Cam: " + Types(cameraObject->GetComponents<Component>()));
    Note("behaviours of Cam: " + Types(cameraObject->GetComponents<Behaviour>()));
    Note("cameras of Cam: " + Types(cameraObject->GetComponents<Camera>()));

    // A long list keeps its backing array: the results from the start, null after them.
    Ref<List<Mark>> list = Oxbind::New<List<Mark>>(8);
    // Three entries go in and the active-only search finds two, Root and Sibling. Index 2
    // therefore held a leaf before the search and must be null after it.
    list->Add(leaf);
    list->Add(leaf);
    list->Add(leaf);
    // Taken before the search on purpose: the search changes the list, so moving this iterator on
    // afterwards must raise the collection-modified exception.
    auto iterator = list->begin();
    Ref<Array<Mark>> before = Items(list);
    root->GetComponentsInChildren<Mark>(false, list);
    Ref<Array<Mark>> after = Items(list);
    Note("list: " + Owners(list) + ", same array " + (before == after ? "yes" : "no") + ", length " +
         std::to_string(after->get_Length()) + ", third " + ((*after)[2] == nullptr ? "null" : "kept"));
    Note("enumerator after the search: " + Outcome([&] { ++iterator; }));

    Note("GetComponent(null): " + Outcome([&] { root->GetComponent(Ref<System::Type>()); }));
    Note("CompareTag(\"Untagged\"): " + std::string(root->CompareTag(String::New("Untagged")) ? "true" : "false"));
    Note("CompareTag(\"Nope\"): " + Outcome([&] { root->CompareTag(String::New("Nope")); }));
    // The valid layer goes first, so that the refused 32 has a value other than the default to
    // leave untouched.
    root->set_layer(4);
    root->set_layer(32);
    Note("layer after 32: " + std::to_string(root->get_layer()));

    // A leading slash ties the path to a root object, so "/Sibling" finds nothing while "Sibling"
    // matches at any depth. Leaf is not found because its parent is inactive.
    Note("Find(\"/Root/Sibling\"): " + Name(GameObject::Find(String::New("/Root/Sibling"))));
    Note("Find(\"Sibling\"): " + Name(GameObject::Find(String::New("Sibling"))));
    Note("Find(\"/Sibling\"): " + Name(GameObject::Find(String::New("/Sibling"))));
    Note("Find(\"Leaf\"): " + Name(GameObject::Find(String::New("Leaf"))));
    Note("Find(\"\"): " + Name(GameObject::Find(String::New(""))));

    // A script component without game object, seen as a component.
    Ref<Component> detached = Ref<Component>::FromObject(ScriptableObject::CreateInstance<Settings>().GetObject());
    // The two getters differ without a game object: the transform raises, the game object is
    // simply null.
    Note("transform without game object: " + Outcome([&] { detached->get_transform(); }));
    Note("gameObject without game object: " + Name(detached->get_gameObject()));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, Mark)
void QuarnEngineTests::Mark::Bind(Oxbind::ClassBuilder<Mark>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Settings)
void QuarnEngineTests::Settings::Bind(Oxbind::ClassBuilder<Settings>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, Searcher)
void QuarnEngineTests::Searcher::Bind(Oxbind::ClassBuilder<Searcher>& c)
{
    c.Method("Start", &Searcher::Start, Oxbind::Access::Private);
}
