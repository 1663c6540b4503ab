// Creating game objects and adding components with their requirements; the refusals with their
// texts; finding, collecting and messaging; the text forms of objects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Tests/Runtime/GameCode/GameCodeTestSupport.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Quarn::Component;
using Quarn::GameObject;

namespace
{
typedef GameCodeTest GameObjectUtilityTest;

// Gives the class ids in list order, so comparing two results also catches a component that
// changed its place, not just one added or lost.
std::vector<int> ComponentClassIDs(const GameObject& gameObject)
{
    std::vector<int> ids;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        ids.push_back(gameObject.GetComponentClassIDAtIndex(i));
    return ids;
}

// A game object named `name` without any component.
GameObject& BareGameObject(const char* name)
{
    // The null pointer ends the list of component names. With no name in front of it the game
    // object gets not even a Transform, unlike one from NewGameObject.
    return *CreateGameObject(name, nullptr);
}

// The classes are declared before they are defined, because the attributes of one may name
// another, as Needy does with Helper. The script name may differ from the C++ name: AbstractBase
// goes by "Base" and GenericList by "List", which is what the refusal texts show. PlayerController
// derives from Controller and Derived from Base for the tests on subclasses.
QUARN_TEST_SCRIPT_CLASS(Mismatch, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(EditorOnly, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Face, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(AbstractBase, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Fresh, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(GenericList, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Plain, QuarnEngine::ScriptableObject)
QUARN_TEST_SCRIPT_CLASS(Both, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Controller, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(PlayerController, Controller)
QUARN_TEST_SCRIPT_CLASS(Free, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Helper, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Unscripted, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Needy, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Newcomer, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Base, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Derived, Base)
QUARN_TEST_SCRIPT_CLASS(Other, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(MyScript, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Mover, QuarnEngine::MonoBehaviour)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Mismatch, "", "Mismatch", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(EditorOnly, "", "EditorOnly", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Face, "", "Face", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(AbstractBase, "", "Base", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Fresh, "", "Fresh", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(GenericList, "", "List", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Plain, "", "Plain", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Both, "", "Both", 0,
                               c.Attribute<QuarnEngine::RequireComponent>(Oxbind::TypeOf<QuarnEngine::Rigidbody>(),
                                                                          Oxbind::TypeOf<QuarnEngine::Rigidbody2D>());)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Controller, "Game", "Controller", 0, c.Attribute<QuarnEngine::DisallowMultipleComponent>();)
QUARN_DEFINE_TEST_SCRIPT_CLASS(PlayerController, "Game", "PlayerController", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Free, "", "Free", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Helper, "", "Helper", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Unscripted, "", "Unscripted", 0)
// Requirements are met engine classes first, then scripts; a class without a script asset and a
// requirement already met are skipped.
QUARN_DEFINE_TEST_SCRIPT_CLASS(Needy, "", "Needy", 0,
                               c.Attribute<QuarnEngine::RequireComponent>(Oxbind::TypeOf<QuarnEngine::Rigidbody>(),
                                                                          Oxbind::TypeOf<Helper>(), Oxbind::TypeOf<Unscripted>());
                               c.Attribute<QuarnEngine::RequireComponent>(Oxbind::TypeOf<QuarnEngine::Transform>());)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Newcomer, "", "Newcomer", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Base, "", "Base", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Derived, "", "Derived", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Other, "", "Other", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(MyScript, "", "MyScript", 0)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Mover, "Game.Motion", "Mover", 0)
}

// A refusal must be complete: null is returned, the reason goes into the caller's string and not
// into the log, and no requirement that was met on the way may stay behind.
TEST_F(GameObjectUtilityTest, AddComponentRefusalsLeaveTheGameObjectAsItWas)
{
    struct Case
    {
        const char* description;
        std::vector<const char*> present; // added first, by name
        const char* added;                // added by name
        const char* expected;
    };
    // Two cases fail on a class that was not asked for. TextMesh requires a MeshRenderer, which
    // conflicts with the SpriteRenderer already there, so the text names MeshRenderer.
    // AudioLowPassFilter needs a listener or a source, and as the text leaves that choice to the
    // caller, nothing is added.
    const Case cases[] = {
        {"conflict with an existing component", {"Transform", "BoxCollider"}, "Rigidbody2D",
         "Can't add component 'Rigidbody2D' to Go because it conflicts with the existing 'BoxCollider' derived component!"},
        {"conflict reached through a requirement", {"Transform", "SpriteRenderer"}, "TextMesh",
         "Can't add component 'MeshRenderer' to Go because it conflicts with the existing 'SpriteRenderer' derived component!"},
        {"second Light", {"Transform", "Light"}, "Light",
         "Can't add component 'Light' to Go because such a component is already added to the game object!"},
        {"second Transform", {"Transform"}, "Transform",
         "Can't add component 'Transform' to Go because such a component is already added to the game object!"},
        {"abstract class", {"Transform"}, "Behaviour",
         "Cannot add component of type 'Behaviour' because it is abstract. Add component of type that is derived from 'Behaviour' instead."},
        {"abstract requirement", {"Transform"}, "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Go' first."},
        {"unknown class", {"Transform"}, "NoSuchComponent", "Can't add component because class 'NoSuchComponent' doesn't exist!"},
        {"class that is no component", {"Transform"}, "QuarnEngine.Material",
         "Can't add component because 'Material' is not derived from Component."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        // Starts from nothing, so the test controls the whole contents, which is why the Transform
        // is listed in present too.
        GameObject& gameObject = BareGameObject("Go");
        for (const char* name : c.present)
            ASSERT_NE(AddComponent(gameObject, name), nullptr) << name;
        const std::vector<int> before = ComponentClassIDs(gameObject);

        LogCapture capture;
        std::string error;
        EXPECT_EQ(AddComponent(gameObject, c.added, &error), nullptr);
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(ComponentClassIDs(gameObject), before);
        // Without an error text the outcome is the same; nothing is logged either way.
        EXPECT_EQ(AddComponent(gameObject, c.added, nullptr), nullptr);
        EXPECT_EQ(capture.EntryCount(), 0u);
    }
}

TEST_F(GameObjectUtilityTest, UnregisteredClassIDAndGeneratedPrefabAreRefused)
{
    GameObject& gameObject = BareGameObject("Go");
    std::string error;
    // No class is registered under this id, so the message has nothing to put between the quotes.
    EXPECT_EQ(AddComponent(gameObject, -1, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component because '' is not derived from Component.");

    // Not editable and persistent is the combination that is reported as a generated prefab.
    gameObject.SetHideFlags(Object::kNotEditable);
    gameObject.SetIsPersistent(true);
    EXPECT_EQ(AddComponent(gameObject, ClassID_Light, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add component 'Light' to Go because the game object is a generated prefab and can only be modified through an AssetPostprocessor.");
    // Withdrawn before the fixture takes the engine down, because no file holds this object.
    gameObject.SetIsPersistent(false);
}

TEST_F(GameObjectUtilityTest, RequirementsAreAddedFirstTransformInFront)
{
    struct Case
    {
        const char* added;
        std::vector<int> expected;
    };
    // The last id in each list is the class asked for, the ones before it are what it pulled in.
    // On a bare game object TextMesh brings Transform and MeshRenderer, so three components result
    // from one request.
    const Case cases[] = {
        {"TextMesh", {ClassID_Transform, ClassID_MeshRenderer, ClassID_TextMesh}},
        {"HingeJoint2D", {ClassID_Transform, ClassID_Rigidbody2D, ClassID_HingeJoint2D}},
        {"FlareLayer", {ClassID_Transform, ClassID_Camera, ClassID_FlareLayer}},
        {"AudioSource", {ClassID_Transform, ClassID_AudioSource}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.added);
        GameObject& gameObject = BareGameObject("Go");
        Component* component = AddComponent(gameObject, c.added);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetClassID(), c.expected.back());
        EXPECT_EQ(ComponentClassIDs(gameObject), c.expected);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            EXPECT_EQ(&gameObject.GetComponentAtIndex(i).GetGameObject(), &gameObject);
    }

    // A requirement already met adds only the requested class; an allowed second one is added.
    GameObject& withTransform = NewGameObject("Go");
    // The Transform is there already, so each call adds one component. BoxCollider may repeat,
    // whereas a second Light is refused above.
    ASSERT_NE(AddComponent(withTransform, "BoxCollider"), nullptr);
    ASSERT_NE(AddComponent(withTransform, "BoxCollider"), nullptr);
    EXPECT_THAT(ComponentClassIDs(withTransform), ElementsAre(ClassID_Transform, ClassID_BoxCollider, ClassID_BoxCollider));
}

TEST_F(GameObjectUtilityTest, AddedComponentIsAwakenedOnTheActiveGameObject)
{
    GameObject& gameObject = NewGameObject("Lamp");
    Behaviour* light = static_cast<Behaviour*>(AddComponent(gameObject, ClassID_Light, nullptr));
    ASSERT_NE(light, nullptr);
    // Being in its manager is the sign that the Light was awakened and is enabled: adding to an
    // active game object does not wait for a later activation.
    EXPECT_TRUE(light->IsAddedToManager());
    EXPECT_EQ(light->GetHideFlags(), gameObject.GetHideFlags());

    // A RectTransform replaces the Transform and takes its place in front.
    Component* rect = AddComponent(gameObject, "RectTransform");
    ASSERT_NE(rect, nullptr);
    // Still two entries: had the RectTransform merely been added, there would be three, with two
    // transforms among them.
    EXPECT_THAT(ComponentClassIDs(gameObject), ElementsAre(ClassID_RectTransform, ClassID_Light));
}

TEST_F(GameObjectUtilityTest, CreateGameObjectKeepsTheComponentsItCanAdd)
{
    LogCapture capture;
    // The names end with a null pointer. The unknown one in the middle costs only itself: the
    // Light after it is still added.
    GameObject* lamp = CreateGameObject("Lamp", "Transform", "NoSuchThing", "Light", nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->GetName(), "Lamp");
    EXPECT_TRUE(lamp->IsActive());
    EXPECT_THAT(ComponentClassIDs(*lamp), ElementsAre(ClassID_Transform, ClassID_Light));
    ASSERT_EQ(capture.EntryCount(), 1u);
    const CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, "Can't add component because class 'NoSuchThing' doesn't exist!");
    EXPECT_EQ(entry.mode, int(kError));
    EXPECT_EQ(entry.objectInstanceID, 0);

    // Only Light is named, yet a Transform comes with it and in front. The hide flags of the game
    // object pass on to the Light as well.
    GameObject* hidden = CreateGameObjectWithHideFlags("Hidden", false, Object::kHideAndDontSave, "Light", nullptr);
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(hidden->GetHideFlags(), int(Object::kHideAndDontSave));
    EXPECT_THAT(ComponentClassIDs(*hidden), ElementsAre(ClassID_Transform, ClassID_Light));
    EXPECT_EQ(hidden->GetComponentAtIndex(1).GetHideFlags(), int(Object::kHideAndDontSave));

    // This call differs from CreateGameObject in two ways: a null name is replaced by a default
    // one, and the Transform is added without being named.
    GameObject* scripted = MonoCreateGameObject(nullptr);
    EXPECT_STREQ(scripted->GetName(), "New Game Object");
    EXPECT_THAT(ComponentClassIDs(*scripted), ElementsAre(ClassID_Transform));
}

// Kinds the class analysis never gives (a class name mismatch, an interface, an editor script ...)
// are set on the class's cache directly.
static void ForceScriptType(MonoScript& script, int type)
{
    // The ASSERT leaves only this helper; without a cache the type stays as it is and the caller
    // goes on.
    ASSERT_NE(script.GetScriptCache(), nullptr);
    script.GetScriptCache()->scriptType = type;
}

TEST_F(GameObjectUtilityTest, ScriptComponentRefusals)
{
    struct Case
    {
        ScriptingClass* klass;
        // Plain and Both need no forcing. Plain is refused for its ScriptableObject base, Both for
        // requiring Rigidbody and Rigidbody2D, which exclude each other.
        std::function<void(ScriptingClass*, MonoScript&)> setUp;
        const char* expected;
    };
    const Case cases[] = {
        {Mismatch::StaticClass(), [](ScriptingClass*, MonoScript& s) { ForceScriptType(s, kScriptTypeClassNameMismatch); },
         "Can't add script behaviour Mismatch. The scripts file name does not match the name of the class defined in the script!"},
        {EditorOnly::StaticClass(), [](ScriptingClass*, MonoScript& s) { ForceScriptType(s, 2); s.SetEditorScript(true); },
         "Can't add script behaviour EditorOnly because it is an editor script. To attach a script it needs to be outside the 'Editor' folder."},
        {Face::StaticClass(), [](ScriptingClass*, MonoScript& s) { ForceScriptType(s, kScriptTypeInterface); },
         "Can't add script behaviour Face. The script can't be an interface!"},
        {AbstractBase::StaticClass(), [](ScriptingClass*, MonoScript& s) { ForceScriptType(s, kScriptTypeAbstractClass); },
         "Can't add script behaviour Base. The script class can't be abstract!"},
        {Fresh::StaticClass(), [](ScriptingClass*, MonoScript& s) { ForceScriptType(s, kScriptTypeNoClassInformation); },
         "Script Fresh has not finished compilation yet. Please wait until compilation of the script has finished and try again."},
        {GenericList::StaticClass(), [](ScriptingClass*, MonoScript& s) { ForceScriptType(s, kScriptTypeGenericClass); },
         "Can't add script behaviour List. Generic MonoBehaviours are not supported!"},
        {Plain::StaticClass(), [](ScriptingClass*, MonoScript&) {},
         "Can't add script behaviour Plain. The script needs to derive from MonoBehaviour!"},
        {Both::StaticClass(), [](ScriptingClass*, MonoScript&) {},
         "Can't add component 'Rigidbody2D' to Go because it conflicts with the 'Rigidbody' derived component!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(scripting_class_get_name(c.klass));
        MonoScript& script = CreateScriptAsset(c.klass);
        // Must come between making the asset and adding the component: the forced type is written
        // to the cache of that asset and has to be there when the class is checked.
        c.setUp(c.klass, script);
        GameObject& gameObject = NewGameObject("Go");
        std::string error;
        EXPECT_EQ(AddComponent(gameObject, ClassID_MonoBehaviour, c.klass, &error), nullptr);
        EXPECT_EQ(error, c.expected);
        // For Both this also means that Rigidbody, the first of its two requirements, was not left
        // behind when the second one failed.
        EXPECT_THAT(ComponentClassIDs(gameObject), ElementsAre(ClassID_Transform));
    }
}

// Only Controller carries the attribute, yet it also binds its subclass. The rule must hold in
// either order of adding, with a different text for each.
TEST_F(GameObjectUtilityTest, ScriptsThatForbidASecondInstance)
{
    CreateScriptAsset(Controller::StaticClass());
    CreateScriptAsset(PlayerController::StaticClass());

    GameObject& gameObject = NewGameObject("Hero");
    ASSERT_NE(AddComponent(gameObject, "Controller"), nullptr);
    std::string error;
    EXPECT_EQ(AddComponent(gameObject, ClassID_MonoBehaviour, PlayerController::StaticClass(), &error), nullptr);
    EXPECT_EQ(error, "Can't add 'PlayerController' to Hero because a 'Controller' is already added to the game object!");

    GameObject& other = NewGameObject("Villain");
    ASSERT_NE(AddComponent(other, "PlayerController"), nullptr);
    // The other way round, the component present is the subclass. The text gains a second line
    // that names the class with the restriction, since the one present goes by another name.
    EXPECT_EQ(AddComponent(other, ClassID_MonoBehaviour, Controller::StaticClass(), &error), nullptr);
    EXPECT_EQ(error, "Can't add 'Controller' to Villain because a 'PlayerController' is already added to the game object!\n"
                     "A GameObject can only contain one 'Controller' component");

    // Scripts that allow it may be added twice.
    CreateScriptAsset(Free::StaticClass());
    EXPECT_NE(AddComponent(gameObject, ClassID_MonoBehaviour, Free::StaticClass()), nullptr);
    EXPECT_NE(AddComponent(gameObject, ClassID_MonoBehaviour, Free::StaticClass()), nullptr);
}

// Needy asks for Rigidbody, Helper, Unscripted and Transform. The Transform is there and
// Unscripted has no script asset, so Rigidbody and Helper are added before Needy itself and the
// list ends at four.
TEST_F(GameObjectUtilityTest, ScriptRequirementsAddEngineAndScriptComponentsFirst)
{
    CreateScriptAsset(Helper::StaticClass());
    CreateScriptAsset(Needy::StaticClass());

    GameObject& gameObject = NewGameObject("Go");
    MonoBehaviour* added = static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, Needy::StaticClass()));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetClass(), Needy::StaticClass());
    ASSERT_THAT(ComponentClassIDs(gameObject),
                ElementsAre(ClassID_Transform, ClassID_Rigidbody, ClassID_MonoBehaviour, ClassID_MonoBehaviour));
    // Both scripts share the class id of MonoBehaviour, so only their scripting class tells Helper
    // at index 2 from Needy at index 3.
    EXPECT_EQ(static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(2)).GetClass(), Helper::StaticClass());
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(3), added);
    EXPECT_EQ(added->GetScript()->GetScriptClassName(), "Needy");
}

TEST_F(GameObjectUtilityTest, AddComponentWithType)
{
    // Sets up the script manager but no asset for Newcomer: the call below has to make one, which
    // a CreateScriptAsset here would hide.
    EnsureTestScriptManager();
    GameObject& gameObject = NewGameObject("Go");

    ScriptingObject* script = MonoAddComponentWithType(gameObject, scripting_class_get_object(Newcomer::StaticClass()));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(scripting_object_get_class(script, GetScriptingTypeRegistry()), Newcomer::StaticClass());
    // A run-time script asset was made for the class.
    MonoScript* made = GetMonoScriptManager().FindRuntimeScript(Newcomer::StaticClass());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetScriptClassName(), "Newcomer");

    ScriptingObject* lightType = scripting_class_get_object(EngineScriptClass(ClassID_Light));
    ScriptingObject* light = MonoAddComponentWithType(gameObject, lightType);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(2), ClassID_Light);
    EXPECT_EQ(scripting_object_get_class(light), EngineScriptClass(ClassID_Light));

    // A refusal is an ordinary log message naming the game object.
    LogCapture capture;
    EXPECT_EQ(MonoAddComponentWithType(gameObject, lightType), nullptr);
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].message,
              "Can't add component 'Light' to Go because such a component is already added to the game object!");
    EXPECT_EQ(capture.Entries()[0].mode, int(kLog));
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, gameObject.GetInstanceID());
    EXPECT_EQ(MonoAddComponentWithType(gameObject, nullptr), nullptr);
}

TEST_F(GameObjectUtilityTest, FindsTaggedGameObjectsAndTheMainCamera)
{
    GameObject& untagged = NewGameObject("Untagged");
    AddComponent(untagged, "Camera");
    GameObject& disabledCamera = NewGameObject("Off");
    // The camera is disabled but its game object stays active. The tag search therefore finds the
    // game object, while FindMainCamera has to pass over the camera although it comes first.
    static_cast<Behaviour*>(AddComponent(disabledCamera, "Camera"))->SetEnabled(false);
    disabledCamera.SetTag(5);
    GameObject& player = NewGameObject("Player");
    player.SetTag(6);
    GameObject& mainCamera = NewGameObject("Main");
    Component* camera = AddComponent(mainCamera, "Camera");
    mainCamera.SetTag(5);
    // Inactive, so neither the tag search nor the camera search may return it, in spite of its tag
    // and its camera.
    GameObject& inactive = NewGameObject("Inactive", nullptr, false);
    AddComponent(inactive, "Camera");
    inactive.SetTag(5);

    std::vector<GameObject*> found;
    FindGameObjectsWithTag(5, found);
    EXPECT_THAT(found, ElementsAre(&disabledCamera, &mainCamera));
    found.clear();
    // Tag 0 is no search term: nothing is found, though Untagged is active and was given no tag.
    FindGameObjectsWithTag(0, found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(FindMainCamera(), camera);
}

// The tree is Root (Light), under it A (AudioListener) with A1 (Light), and B (Camera) with B1
// (Light). Only B is made inactive itself; B1 is inactive through its parent.
TEST_F(GameObjectUtilityTest, CollectsComponentsInChildren)
{
    GameObject& root = NewGameObject("Root");
    GameObject& a = NewGameObject("A", &root.GetComponentTransform());
    GameObject& a1 = NewGameObject("A1", &a.GetComponentTransform());
    GameObject& b = NewGameObject("B", &root.GetComponentTransform(), false);
    GameObject& b1 = NewGameObject("B1", &b.GetComponentTransform());
    Component* rootLight = AddComponent(root, "Light");
    Component* a1Light = AddComponent(a1, "Light");
    Component* bCamera = AddComponent(b, "Camera");
    Component* b1Light = AddComponent(b1, "Light");
    Component* aListener = AddComponent(a, "AudioListener");

    dynamic_array<Component*> out;
    // Light, Camera and AudioListener all derive from Behaviour, so the base class id collects
    // them. The walk is depth first with the parent ahead of its children: Root, A, A1. It leaves
    // out B and everything below it, so B1's Light is missing too.
    GetComponentsInChildren(root, false, ClassID_Behaviour, out);
    EXPECT_THAT(std::vector<Component*>(out.begin(), out.end()), ElementsAre(rootLight, aListener, a1Light));
    out.clear();
    GetComponentsInChildren(root, true, ClassID_Behaviour, out);
    EXPECT_THAT(std::vector<Component*>(out.begin(), out.end()), ElementsAre(rootLight, aListener, a1Light, bCamera, b1Light));
    out.clear();
    // The template argument takes the place of the flag for inactive game objects: B1's Light is
    // included. Asking for Light leaves out the camera and the listener.
    GetComponentsInChildrenImpl<true>(root, ClassID_Light, out);
    EXPECT_THAT(std::vector<Component*>(out.begin(), out.end()), ElementsAre(rootLight, a1Light, b1Light));

    // The search begins at the game object itself and goes up, so A1's own Light wins over Root's.
    // B's Camera is on a side branch and is not seen, and the exact match rejects Behaviour,
    // although A1 holds a subclass of it.
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(a1, ClassID_Light), a1Light);
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(a1, ClassID_AudioListener), aListener);
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(a1, ClassID_Camera), nullptr);
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(a1, ClassID_Behaviour), nullptr);
}

TEST_F(GameObjectUtilityTest, GetComponentWithScriptMatchesTheScriptClassOrASubclass)
{
    MonoScript& baseScript = CreateScriptAsset(Base::StaticClass());
    CreateScriptAsset(Derived::StaticClass());
    MonoScript& otherScript = CreateScriptAsset(Other::StaticClass());

    GameObject& gameObject = NewGameObject("Go");
    // Added ahead of the script, which makes it the first Behaviour and the answer to the last
    // query.
    Component* light = AddComponent(gameObject, "Light");
    Component* script = AddComponent(gameObject, "Derived");
    // The component runs Derived, which matches the script of its base class.
    EXPECT_EQ(GetComponentWithScript(gameObject, ClassID_MonoBehaviour, &baseScript), script);
    EXPECT_EQ(GetComponentWithScript(gameObject, ClassID_MonoBehaviour, &otherScript), nullptr);
    // A null script matches nothing when a MonoBehaviour is asked for; with the class id Behaviour
    // it puts no restriction on the search.
    EXPECT_EQ(GetComponentWithScript(gameObject, ClassID_MonoBehaviour, nullptr), nullptr);
    EXPECT_EQ(GetComponentWithScript(gameObject, ClassID_Behaviour, nullptr), light);
}

namespace
{
// Probe components (MeshFilter's id) that log the level-loaded message with their game object's
// name; the receiver on "E" changes the scene.
std::vector<std::string> gReceived;

// Changes the scene from within the broadcast, on behalf of E alone, to show which receivers are
// still served afterwards.
void ReceiveLevelLoaded(Object* receiver, int, MessageData&)
{
    GameObject& gameObject = static_cast<Component*>(receiver)->GetGameObject();
    gReceived.push_back(gameObject.GetName());
    if (gReceived.back() != "E")
        return;
    // A plain function has no access to the test's variables, so the other game objects are looked
    // up by name.
    std::vector<Object*> all;
    Object::FindObjectsOfType(ClassID_GameObject, &all, false);
    for (Object* object : all)
    {
        GameObject* other = static_cast<GameObject*>(object);
        if (std::string(other->GetName()) == "A")
            other->Deactivate(Quarn::kDeactivateNormal);
        else if (std::string(other->GetName()) == "B")
            DestroyObjectHighLevel(other);
    }
    // D carries a probe and is active, so it would be able to receive. It stays out only because
    // it did not exist when the broadcast began.
    AddComponentOfClass(NewGameObject("D"), ClassID_MeshFilter);
}

// Passed as the probe class's initialise hook, so that the handler is registered while the engine
// starts, before any probe exists.
void RegisterLevelLoaded()
{
    GameObject::RegisterMessageHandler(ClassID_MeshFilter, kLevelWasLoaded, &ReceiveLevelLoaded, 0);
}

class SendMessageToEveryoneTest : public ProbeEngineTest
{
protected:
    ProbeInitFunction* ProbeInit() const override { return &RegisterLevelLoaded; }
};
}

// The receivers are fixed at the start but must still qualify at their turn. Ids run E, C, B, A: E
// goes first, then C is served, B no longer exists and A is inactive.
TEST_F(SendMessageToEveryoneTest, ReachesGameObjectsActiveAtTheStartInInstanceIDOrder)
{
    // Ascending instance ids: the game object made last comes first.
    for (const char* name : {"A", "B", "C", "E"})
        AddComponentOfClass(NewGameObject(name), ClassID_MeshFilter);
    // Skipped from the outset, as it is inactive when the broadcast begins.
    AddComponentOfClass(NewGameObject("Asleep", nullptr, false), ClassID_MeshFilter);

    MessageData data;
    SendMessageToEveryone(kLevelWasLoaded, data);
    // E deactivates A, destroys B and creates D: none of them receives the message.
    EXPECT_THAT(gReceived, ElementsAre("E", "C"));
}

TEST_F(GameObjectUtilityTest, TextFormsOfObjects)
{
    GameObject& lamp = NewGameObject("Lamp");
    Component* light = AddComponent(lamp, "Light");
    CreateScriptAsset(MyScript::StaticClass());
    CreateScriptAsset(Mover::StaticClass());
    Component* script = AddComponent(lamp, "MyScript");
    Component* mover = AddComponent(lamp, "Mover");

    EXPECT_EQ(QuarnObjectToString(nullptr), "null");
    // The form is the game object's name with the full class name in parentheses. Engine classes
    // show their namespace, MyScript has none and Mover shows Game.Motion.
    EXPECT_EQ(QuarnObjectToString(light), "Lamp (QuarnEngine.Light)");
    EXPECT_EQ(QuarnObjectToString(&lamp), "Lamp (QuarnEngine.GameObject)");
    EXPECT_EQ(QuarnObjectToString(script), "Lamp (MyScript)");
    EXPECT_EQ(QuarnObjectToString(mover), "Lamp (Game.Motion.Mover)");
    // The short form drops the namespace and marks scripts with a suffix.
    EXPECT_EQ(GetComponentOrScriptName(*light), "Light");
    EXPECT_EQ(GetComponentOrScriptName(*mover), "Mover (Script)");
}

namespace
{
typedef ProbeEngineTest DetachChildrenTest;
}

TEST_F(DetachChildrenTest, ChildrenBecomeRootsKeepingTheirWorldPose)
{
    GameObject& parent = NewGameObject("Parent");
    Transform& parentTransform = parent.GetComponentTransform();
    // Offset and quarter turn make local and world poses differ. A child at local (1, 0, 0) lies
    // at height 2 in the world, with its offset along the z axis, so one that merely kept its
    // local position would be noticed.
    parentTransform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    parentTransform.SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
    std::vector<Transform*> children;
    std::vector<Vector3f> worldPositions;
    for (const char* name : {"A", "B", "C"})
    {
        Transform& child = NewGameObject(name, &parentTransform).GetComponentTransform();
        child.SetLocalPosition(Vector3f(float(children.size()) + 1.0f, 0.0f, 0.0f));
        children.push_back(&child);
        // Recorded while the parent still counts; afterwards only this copy tells where the child
        // was.
        worldPositions.push_back(child.GetPosition());
    }

    DetachChildren(parentTransform);
    EXPECT_EQ(parentTransform.GetChildrenCount(), 0);
    for (size_t i = 0; i < children.size(); ++i)
    {
        EXPECT_EQ(children[i]->GetParent(), nullptr);
        const Vector3f position = children[i]->GetPosition();
        // Not compared exactly, because the old position went through the parent's rotation and
        // may carry rounding.
        EXPECT_NEAR(position.x, worldPositions[i].x, 1e-5f);
        EXPECT_NEAR(position.y, worldPositions[i].y, 1e-5f);
        EXPECT_NEAR(position.z, worldPositions[i].z, 1e-5f);
    }
}

// Re-parenting a child is refused while it is being destroyed, and every child's while the parent
// is being activated: detaching must still come to an end, leaving the refused children in place.
TEST_F(DetachChildrenTest, RefusedChildrenStayAndTheWalkEnds)
{
    GameObject& parent = NewGameObject("Parent");
    Transform& parentTransform = parent.GetComponentTransform();
    GameObject& first = NewGameObject("First", &parentTransform);
    GameObject& doomed = NewGameObject("Doomed", &parentTransform);
    GameObject& last = NewGameObject("Last", &parentTransform);
    // Marks the game object as being destroyed without deleting it, so it stays in the parent's
    // list and refuses to be moved.
    doomed.WillDestroyGameObject();

    LogCapture capture;
    DetachChildren(parentTransform);
    // The refusal for a game object being destroyed is silent, unlike the one during a
    // deactivation.
    EXPECT_EQ(capture.EntryCount(), 0u);
    // Doomed stood between First and Last. That Last is detached as well shows the walk stepping
    // over the refused child instead of retrying it or stopping there.
    ASSERT_EQ(parentTransform.GetChildrenCount(), 1);
    EXPECT_EQ(&parentTransform.GetChild(0), &doomed.GetComponentTransform());
    EXPECT_EQ(first.GetComponentTransform().GetParent(), nullptr);
    EXPECT_EQ(last.GetComponentTransform().GetParent(), nullptr);

    // From inside the parent's deactivation pass every re-parenting is refused with a message.
    GameObject& other = NewGameObject("Other", &parentTransform);
    ProbeComponentBase& probe = AddComponentOfClass<ProbeComponentBase>(parent, ClassID_MeshFilter);
    probe.onDeactivate = [&](ProbeComponentBase&, int) { DetachChildren(parentTransform); };
    parent.Deactivate(Quarn::kDeactivateNormal);
    EXPECT_EQ(parentTransform.GetChildrenCount(), 2);
    EXPECT_EQ(other.GetComponentTransform().GetParent(), &parentTransform);
    // Two children were refused but one message came: Doomed is passed over in silence as before,
    // and the entry belongs to Other's Transform.
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Cannot change GameObject hierarchy while activating or deactivating the parent.");
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, other.GetComponentTransform().GetInstanceID());
}
