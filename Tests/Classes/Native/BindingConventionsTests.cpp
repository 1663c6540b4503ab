// The conventions every binding follows: how a receiver resolves, how a bool arrives, and the
// proxies' equality as the script side decides it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Tests/Classes/Native/NativeTestSupport.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/SceneBuilder.h"

using Oxbind::Ref;
using Quarn::GameObject;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Helpers to call bindings with receivers in states an ordinary script object would rarely show.
// The two words of a proxy are its instance id and its cached engine pointer, and the tests set
// them independently of each other.
class BindingConventions : public MonoTest
{
protected:
    // A proxy of the class with the two words given, as a script could hold one.
    static ScriptingObject* Proxy(const char* className, int instanceID, void* cachedPtr)
    {
        ScriptingObject* proxy = scripting_object_new(scripting_class_from_fullname("QuarnEngine.dll", "QuarnEngine", className));
        Scripting::SetInstanceIDOnScriptingWrapper(proxy, instanceID);
        Scripting::SetCachedPtrOnScriptingWrapper(proxy, cachedPtr);
        return proxy;
    }
    // Folds result and exception into one string, so a table can hold either: a receiver on layer
    // 5 gives "5", a null one gives the text of the null reference exception.
    static std::string Layer(ScriptingObject* receiver)
    {
        int32_t layer = -1;
        const std::string outcome =
            Outcome([&] { layer = ICalls::GameObject_get_layer(reinterpret_cast<QuarnEngine::GameObject*>(receiver)); });
        return outcome == "ok" ? std::to_string(layer) : outcome;
    }
};

// A game object the engine cannot make (its class without a factory, as before the engine has
// registered its classes) raises into the script as a missing object does and leaves the script's
// object unconnected; with the class back the same call makes one.
TEST_F(BindingConventions, AGameObjectTheEngineCannotMakeRaisesAsAMissingObjectDoes)
{
    Object::RTTI* rtti = Object::ClassIDToRTTI(ClassID_GameObject);
    ASSERT_NE(rtti, nullptr);
    // Kept so the entry can be put back; game objects made later go through the same factory.
    Object::FactoryFunction* const factory = rtti->factory;
    ScriptingObject* proxy = Proxy("GameObject", 0, nullptr);
    const auto create = [proxy] { ICalls::GameObject_Internal_CreateGameObject(reinterpret_cast<QuarnEngine::GameObject*>(proxy), nullptr); };
    // The factory is missing for this one call only. It is restored before the checks, so a
    // failing check cannot leave the class without it.
    rtti->factory = nullptr;
    const std::string outcome = Outcome(create);
    rtti->factory = factory;
    EXPECT_EQ(outcome, kNullReference);
    // Both words are still as Proxy set them, so the failed call left no half-made connection.
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(proxy), 0);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(proxy), nullptr);

    // The same proxy is used again, which shows that the failure did not spoil it.
    EXPECT_EQ(Outcome(create), "ok");
    auto* made = static_cast<GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(proxy));
    ASSERT_NE(made, nullptr);
    // The null name passed by the lambda gives the default name.
    EXPECT_STREQ(made->GetName(), "New Game Object");
    // The link runs both ways: the proxy holds the engine object's pointer, and the engine object
    // holds this very proxy rather than a new one.
    EXPECT_EQ(made->GetCachedScriptingObject(), proxy);
}

TEST_F(BindingConventions, AReceiverResolvesByItsCachedPointerElseByAnIDOfTheRightClass)
{
    GameObject& live = NewGameObject("Live");
    live.SetLayer(5);
    GameObject& gone = NewGameObject("Gone");
    // The id and the wrapper are both taken while the object lives; the table needs them after its
    // destruction.
    const int goneID = gone.GetInstanceID();
    ScriptingObject* goneProxy = Scripting::ScriptingWrapperFor(&gone);
    Oxbind::Handle<System::Object> keep(Ref<System::Object>::FromObject(goneProxy));
    DestroyObjectHighLevel(&gone);

    // The id rows carry a null pointer, so the id alone must find the object. A Transform's id
    // belongs to a live object, yet on a GameObject receiver it raises just as a missing object
    // does. A destroyed object raises both through its old proxy and through a new one that has
    // only its former id.
    const struct
    {
        const char* what;
        ScriptingObject* receiver;
        std::string layer;
    } cases[] = {
        {"null", nullptr, kNullReference},
        {"id 0", Proxy("GameObject", 0, nullptr), kNullReference},
        {"cached pointer", Scripting::ScriptingWrapperFor(&live), "5"},
        // The cached pointer is taken as it is; only an id is tested against the class.
        {"cached pointer, no id", Proxy("GameObject", 0, &live), kNullReference},
        {"id of the right class", Proxy("GameObject", live.GetInstanceID(), nullptr), "5"},
        {"id of another class", Proxy("GameObject", live.GetComponentTransform().GetInstanceID(), nullptr), kNullReference},
        {"destroyed", goneProxy, kNullReference},
        {"id of a destroyed object", Proxy("GameObject", goneID, nullptr), kNullReference},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layer(c.receiver), c.layer) << c.what;
}

TEST_F(BindingConventions, AnIDOfAnObjectNotYetReadLoadsItFromItsFileBeforeTheClassTest)
{
    // Two text assets written to a file, then dropped from memory the way unloading does: their ids
    // stay with the file.
    TempFolder data;
    TextAsset* texts[2];
    SerializedFileWriter writer;
    const int file = writer.AddFile("stored.assets");
    for (TextAsset*& text : texts)
    {
        text = static_cast<TextAsset*>(Object::Produce(ClassID_TextAsset, 0, kMemBaseObject, kObjectCreateLocked));
        text->SetScript("stored text");
        writer.AddObject(file, *text);
    }
    ASSERT_TRUE(writer.WriteFiles(data.Path()));
    // Creation stays locked across both deletions and is released only afterwards.
    LockObjectCreation();
    for (TextAsset* text : texts)
        delete_object_internal(text);
    UnlockObjectCreation();
    // The file was registered under a bare name, so the folder has to be current before anything
    // is read from it.
    File::SetCurrentDirectory(data.Path());
    // Ids within the file follow the order of AddObject: the first text is 1, the second 2.
    const int first = GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 1);
    const int second = GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 2);
    // Neither text may be in memory here, or the calls below would prove nothing about loading.
    ASSERT_EQ(Object::IDToPointerNoThreadCheck(first), nullptr);
    ASSERT_EQ(Object::IDToPointerNoThreadCheck(second), nullptr);

    std::string text;
    // The proxy is of script class Object, yet the call succeeds: what counts is that the engine
    // object behind the id is a TextAsset.
    EXPECT_EQ(Outcome([&] {
                  text = ICalls::TextAsset_get_text(reinterpret_cast<QuarnEngine::TextAsset*>(Proxy("Object", first, nullptr)))->ToUTF8();
              }),
              "ok");
    EXPECT_EQ(text, "stored text");
    // Read, then refused for its class.
    EXPECT_EQ(Layer(Proxy("GameObject", second, nullptr)), kNullReference);
    // The second text is in memory too, although its call was refused, so loading came before the
    // class test.
    EXPECT_NE(Object::IDToPointerNoThreadCheck(first), nullptr);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(second), nullptr);
    File::SetCurrentDirectory(std::string());
}

// A script bool arrives as one byte that need not be 0 or 1. The setter must treat 2 and 255 as
// true, and the stored state must read back as a proper bool.
TEST_F(BindingConventions, AnyNonZeroBoolByteArrivesAsTrue)
{
    GameObject& go = NewGameObject("B");
    MonoBehaviour& script = *static_cast<MonoBehaviour*>(AddComponent(go, ClassID_MonoBehaviour, MonoTests::Life::StaticClass()));
    // The binding as the script side's slot calls it, with a raw byte.
    auto setEnabled =
        reinterpret_cast<void (*)(ScriptingObject*, unsigned char)>(const_cast<void*>(oxbind_lookup_internal_call("QuarnEngine.Behaviour::set_enabled")));
    // The second 0 disables the script again, so 255 has to enable it by itself and cannot pass on
    // what 2 left behind.
    for (unsigned char byte : {0, 2, 0, 255, 1})
    {
        Oxbind::CallInternal(setEnabled, script.GetInstance(), byte);
        // Checked on the engine object and then through the script getter, so setter and getter
        // must agree.
        EXPECT_EQ(script.GetEnabled(), byte != 0) << int(byte);
        EXPECT_EQ(ICalls::Behaviour_get_enabled(reinterpret_cast<QuarnEngine::Behaviour*>(script.GetInstance())), byte != 0);
    }
}

TEST_F(BindingConventions, EqualityIsDecidedNativelyAndAScriptComponentLivesOnlyThroughItsPointer)
{
    GameObject& go = NewGameObject("E");
    MonoBehaviour& script = *static_cast<MonoBehaviour*>(AddComponent(go, ClassID_MonoBehaviour, MonoTests::Life::StaticClass()));
    Ref<QuarnEngine::Object> object = Ref<QuarnEngine::Object>::FromObject(Scripting::ScriptingWrapperFor(&go));
    Ref<QuarnEngine::Object> component = Ref<QuarnEngine::Object>::FromObject(script.GetInstance());
    Ref<System::Object> text = System::String::New("text");

    // A second proxy of the same game object, known only by its id.
    Ref<QuarnEngine::Object> byID = Ref<QuarnEngine::Object>::FromObject(Proxy("GameObject", go.GetInstanceID(), nullptr));
    // The script component's own proxy, its pointer gone but its id still live.
    Ref<QuarnEngine::Object> scriptByID = Ref<QuarnEngine::Object>::FromObject(Proxy("MonoBehaviour", script.GetInstanceID(), nullptr));

    // The actual values are computed while the table is built, with the game object still alive.
    // By id alone a game object counts as live but a script component does not. Equals with
    // something that is no engine object then answers as a comparison with null would: false for
    // the live object, true for the proxy that counts as dead.
    const struct
    {
        const char* what;
        bool actual;
        bool expected;
    } cases[] = {
        {"null == null", QuarnEngine::Object::op_Equality(nullptr, nullptr), true},
        {"live == null", QuarnEngine::Object::op_Equality(object, nullptr), false},
        {"two proxies of one object", QuarnEngine::Object::op_Equality(object, byID), true},
        {"two objects", QuarnEngine::Object::op_Equality(object, component), false},
        {"live Equals(\"text\")", object->Equals(text), false},
        {"game object by id is live", QuarnEngine::Object::op_Implicit(byID), true},
        {"script component by pointer is live", QuarnEngine::Object::op_Implicit(component), true},
        {"script component by id alone is not", QuarnEngine::Object::op_Implicit(scriptByID), false},
        {"that proxy Equals(\"text\")", scriptByID->Equals(text), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    // Read before the destruction, to compare with what the proxy reports afterwards.
    const int id = object->GetInstanceID();
    DestroyObjectHighLevel(&go);
    // The reference itself is not null; equality reports the destroyed engine object as null, and
    // inequality has to give the opposite answer.
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(object, nullptr));
    EXPECT_FALSE(QuarnEngine::Object::op_Inequality(object, nullptr));
    EXPECT_TRUE(object->Equals(text));
    // Id and hash code outlive the engine object, so a proxy used as a key keeps its hash after
    // the destruction.
    EXPECT_EQ(object->GetInstanceID(), id);
    EXPECT_EQ(object->GetHashCode(), id);
    EXPECT_EQ(object->ToString()->ToUTF8(), "null");
}
} // namespace
