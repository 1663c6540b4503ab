// Component search for scripts: which components a type matches, the walks over children and
// parents, inactive game objects, and the filling of arrays and lists.

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/List.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Quarn::GameObject;
using namespace MonoTests;

namespace
{
typedef MonoTest ComponentSearchTest;

ScriptingObject* TypeOf(ScriptingClass* klass)
{
    return scripting_class_get_object(klass);
}

// "<game object>:<class name>" of each found component.
std::vector<std::string> Describe(const dynamic_array<Quarn::Component*>& found)
{
    // Keeps the order in which the components were found, so comparing these strings checks the
    // order as well as the matches.
    std::vector<std::string> names;
    for (Quarn::Component* component : found)
    {
        std::string name = component->GetGameObject().GetName();
        if (component->GetClassID() == ClassID_MonoBehaviour)
        {
            // A script component without a class is still listed, as "unbound", because searches
            // for engine base classes are expected to find it.
            ScriptingClass* klass = static_cast<MonoBehaviour*>(component)->GetClass();
            name += std::string(":") + (klass != nullptr ? scripting_class_get_name(klass) : "unbound");
        }
        else
            name += ":" + component->GetClassName();
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> Search(GameObject& go, ScriptingClass* klass, bool recursive = false, bool includeInactive = false,
                                bool reverse = false)
{
    // With reverse set the walk goes from the game object up through its parents; otherwise
    // recursive goes down through the children.
    dynamic_array<Quarn::Component*> found;
    ScriptingGetComponentsOfType(go, TypeOf(klass), true, recursive, includeInactive, reverse, found);
    return Describe(found);
}

// Gives the outcome of a call as text, so that a raise and its absence can both be compared with
// EXPECT_EQ. Other kinds of exception are not caught here and end the test.
std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Oxbind::ScriptException& e)
    {
        return e.Describe();
    }
    return "nothing raised";
}

TEST_F(ComponentSearchTest, EngineClassesMatchDerivedClassesAndScriptClassesMatchDerivedScripts)
{
    GameObject& go = NewGameObject("R");
    AddComponentOfClass(go, ClassID_Camera);
    AddComponentOfClass(go, ClassID_Light);
    AddComponent(go, ClassID_MonoBehaviour, Base::StaticClass());
    AddComponent(go, ClassID_MonoBehaviour, Derived::StaticClass());
    AddComponentOfClass(go, ClassID_MonoBehaviour); // its script failed to load
    struct Case
    {
        ScriptingClass* type;
        std::vector<std::string> expected;
    };
    // The expected names are in the order in which the components were added. The component
    // without a class matches Behaviour and MonoBehaviour, but no script class, as there is
    // nothing to compare.
    const Case cases[] = {
        {EngineScriptClass(ClassID_Behaviour), {"R:Camera", "R:Light", "R:Base", "R:Derived", "R:unbound"}},
        {EngineScriptClass(ClassID_Camera), {"R:Camera"}},
        {EngineScriptClass(ClassID_MonoBehaviour), {"R:Base", "R:Derived", "R:unbound"}},
        {Base::StaticClass(), {"R:Base", "R:Derived"}},
        {Derived::StaticClass(), {"R:Derived"}},
        {NotAScript::StaticClass(), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(scripting_class_get_name(c.type));
        EXPECT_EQ(Search(go, c.type), c.expected);
        // The single search must agree with the first result of the full search, or give null
        // where that one is empty.
        ScriptingObject* first = ScriptingGetComponentOfType(go, TypeOf(c.type), false);
        if (c.expected.empty())
            EXPECT_EQ(first, nullptr);
        else
        {
            ASSERT_NE(first, nullptr);
            dynamic_array<Quarn::Component*> one;
            // The wrapper's native pointer is put into an array of one so that Describe can name
            // it in the same form as the expected strings.
            one.push_back(static_cast<Quarn::Component*>(Scripting::GetCachedPtrFromScriptingWrapper(first)));
            EXPECT_EQ(Describe(one)[0], c.expected[0]);
        }
    }
    // A null type object raises, while a null class below just gives null. The casts choose
    // between the two overloads, since a bare nullptr would fit either pointer type.
    EXPECT_EQ(Raised([&] { ScriptingGetComponentOfType(go, static_cast<ScriptingObject*>(nullptr), false); }),
              "System.ArgumentException: Type cannot be null.");
    EXPECT_EQ(ScriptingGetComponentOfType(go, static_cast<ScriptingClass*>(nullptr)), nullptr);
}

TEST_F(ComponentSearchTest, WalksSkipInactiveGameObjectsButGoThroughThem)
{
    // The tree is R with the children A and B, and A1 under A. Each has a light, so the results
    // show exactly which game objects a walk took in.
    GameObject& root = NewGameObject("R");
    GameObject& a = NewGameObject("A", &root.GetComponentTransform());
    GameObject& a1 = NewGameObject("A1", &a.GetComponentTransform());
    GameObject& b = NewGameObject("B", &root.GetComponentTransform());
    for (GameObject* go : {&root, &a, &a1, &b})
        AddComponentOfClass(*go, ClassID_Light);
    // Only A is switched off, but A1 counts as inactive too because its parent is. Without
    // includeInactive both drop out of the walk down from R.
    a.SetSelfActive(false);
    ScriptingClass* light = EngineScriptClass(ClassID_Light);

    EXPECT_THAT(Search(root, light, true), ElementsAre("R:Light", "B:Light"));
    EXPECT_THAT(Search(root, light, true, true), ElementsAre("R:Light", "A:Light", "A1:Light", "B:Light"));
    // The walk starts at the inactive A1 and passes the inactive A, yet must still reach R.
    // Stopping at the first inactive game object would find nothing.
    EXPECT_THAT(Search(a1, light, true, false, true), ElementsAre("R:Light"));
    EXPECT_THAT(Search(a1, light, true, true, true), ElementsAre("A1:Light", "A:Light", "R:Light"));
    EXPECT_THAT(Search(b, light, true), ElementsAre("B:Light"));
    EXPECT_THAT(Search(root, light), ElementsAre("R:Light"));
    // The single form does not look at the game object's state.
    EXPECT_NE(ScriptingGetComponentOfType(a1, light), nullptr);

    // Into an array: the element class is the searched class for a generic array, else Component.
    ScriptingArray* array = ScriptingGetComponentsOfType(root, TypeOf(light), false, true, false, false);
    ASSERT_EQ(scripting_array_length(array), 2u);
    // Inactive game objects are left out here, so the array holds the lights of R and B, and index
    // 1 is B's.
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 1), Scripting::ScriptingWrapperFor(b.QueryComponentImplementation(ClassID_Light)));
}

TEST_F(ComponentSearchTest, ListsKeepALongItemArrayAndReplaceAShortOne)
{
    GameObject& go = NewGameObject("R");
    AddComponentOfClass(go, ClassID_Camera);
    AddComponentOfClass(go, ClassID_Light);
    ScriptingClass* behaviour = EngineScriptClass(ClassID_Behaviour);
    typedef System::Collections::Generic::List<QuarnEngine::Behaviour> BehaviourList;

    // Room for five items and a count of four, so the item array has one slot beyond the count.
    Ref<BehaviourList> longList = Oxbind::New<BehaviourList>(5);
    for (int i = 0; i < 4; ++i)
        longList->Add(nullptr);
    ScriptingObject* longObject = reinterpret_cast<ScriptingObject*>(longList.GetObject());
    // Reads the list's private "_items" array straight from the object's memory through the field
    // offset. The list's own methods do not show slots past the count, and holding the array also
    // lets the test see whether it is filled in place.
    ScriptingArray* items = static_cast<ScriptingArray*>(
        *reinterpret_cast<void**>(reinterpret_cast<char*>(longObject) +
                                  scripting_field_get_offset(scripting_class_get_field_from_name(scripting_object_get_class(longObject), "_items"))));
    Scripting::SetScriptingArrayObjectElementImpl(items, 4, TypeOf(behaviour)); // a stale tail entry
    // Two components match, so slots 0 and 1 are filled and slots 2 to 4 must become null. That
    // includes slot 4, which lay past the old count of 4; a leftover there would keep an object
    // referenced.
    ScriptingGetComponentsOfType(go, TypeOf(behaviour), TypeOf(behaviour), false, false, false, longObject);
    EXPECT_EQ(longList->get_Count(), 2);
    EXPECT_EQ(longList->get_Capacity(), 5);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, i), nullptr) << i;
    EXPECT_NE(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 1), nullptr);

    // One slot is too few for two results, so the list must get a new array. The capacity expected
    // afterwards is exactly 2, not a rounded-up size.
    Ref<BehaviourList> shortList = Oxbind::New<BehaviourList>(1);
    ScriptingGetComponentsOfType(go, TypeOf(behaviour), TypeOf(behaviour), false, false, false,
                                 reinterpret_cast<ScriptingObject*>(shortList.GetObject()));
    EXPECT_EQ(shortList->get_Count(), 2);
    EXPECT_EQ(shortList->get_Capacity(), 2);
    EXPECT_EQ(shortList->get_Item(0).GetObject(), reinterpret_cast<System::Object*>(Scripting::ScriptingWrapperFor(go.QueryComponentImplementation(ClassID_Camera))));

    // A null list is reported as a script exception with its own message, distinct from the one
    // for an object that is not a list.
    EXPECT_EQ(Raised([&] { ScriptingGetComponentsOfType(go, TypeOf(behaviour), TypeOf(behaviour), false, false, false, nullptr); }),
              "System.ArgumentException: The results list cannot be null");
}

// The fields are remembered per class: a non-list met between lists of two classes is still refused,
// and each list is still filled after it.
TEST_F(ComponentSearchTest, ListFieldsAreFoundPerClass)
{
    GameObject& go = NewGameObject("R");
    AddComponentOfClass(go, ClassID_Camera);
    AddComponentOfClass(go, ClassID_Light);
    ScriptingClass* behaviour = EngineScriptClass(ClassID_Behaviour);
    ScriptingClass* light = EngineScriptClass(ClassID_Light);
    // Two instances of the generic list are two different classes, so fields found for one must
    // not be taken for the other.
    typedef System::Collections::Generic::List<QuarnEngine::Behaviour> BehaviourList;
    typedef System::Collections::Generic::List<QuarnEngine::Component> ComponentList;
    Ref<BehaviourList> behaviours = Oxbind::New<BehaviourList>();
    Ref<ComponentList> components = Oxbind::New<ComponentList>();
    // A light's wrapper is a valid script object without the list's fields, which makes it a
    // fitting non-list.
    ScriptingObject* notAList = Scripting::ScriptingWrapperFor(go.QueryComponentImplementation(ClassID_Light));
    const auto fill = [&](ScriptingClass* search, ScriptingObject* list) {
        return Raised([&] { ScriptingGetComponentsOfType(go, TypeOf(search), TypeOf(search), false, false, false, list); });
    };

    // The second round repeats the calls once all three classes have been met, so remembered
    // results are used after a refusal too.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(fill(behaviour, reinterpret_cast<ScriptingObject*>(behaviours.GetObject())), "nothing raised");
        EXPECT_EQ(fill(light, notAList), "System.ArgumentException: The results list is not a System.Collections.Generic.List");
        EXPECT_EQ(fill(light, reinterpret_cast<ScriptingObject*>(components.GetObject())), "nothing raised");
    }
    // Still 2 after two rounds, not 4: a fill replaces the contents and does not append to them.
    EXPECT_EQ(behaviours->get_Count(), 2);
    EXPECT_EQ(components->get_Count(), 1);
    EXPECT_EQ(components->get_Item(0).GetObject(), reinterpret_cast<System::Object*>(notAList));
}
} // namespace
