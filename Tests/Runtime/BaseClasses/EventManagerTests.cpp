// Object events, named objects and the script-side wrapper link.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/Internal/ConstantStringHeader.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Tests/Support/EngineFixture.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;

namespace
{
class EventManagerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Object = Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked);
        // The list is static because the callbacks are plain functions without a fixture pointer,
        // so it would otherwise carry over from the previous test.
        s_Calls.clear();
    }

    // Logs the callback's letter, its user data and the event code: "Ax0" is A called with x for
    // code 0.
    static void A(void* userData, void*, int code) { s_Calls.push_back("A" + Tag(userData, code)); }
    static void B(void* userData, void*, int code) { s_Calls.push_back("B" + Tag(userData, code)); }
    static void RemovesItself(void* userData, void* sender, int code)
    {
        s_Calls.push_back("self" + Tag(userData, code));
        // Unlinks the entry that is being called. The sender is the object itself, which is how a
        // static callback reaches it.
        static_cast<Object*>(sender)->RemoveEvent(&RemovesItself, userData);
    }
    static std::string Tag(void* userData, int code)
    {
        return std::string(static_cast<const char*>(userData)) + std::to_string(code);
    }

    Object* m_Object = nullptr;
    static std::vector<std::string> s_Calls;
};
std::vector<std::string> EventManagerTest::s_Calls;

// Writable arrays, because user data is passed as a non-const void pointer. Their addresses are
// also half of the key by which an entry is found and removed.
char x[] = "x";
char y[] = "y";

TEST_F(EventManagerTest, NewestEntryIsCalledFirstAndDuplicatesAreKept)
{
    m_Object->AddEvent(&A, x);
    m_Object->AddEvent(&B, x);
    m_Object->AddEvent(&A, x);
    m_Object->InvokeEvent(kObjectEventBecameVisible);
    EXPECT_THAT(s_Calls, ElementsAre("Ax0", "Bx0", "Ax0"));
    // The repeated pair uses an entry of its own, so three are in use and not two.
    EXPECT_EQ(3, GetEventManager().GetEntryCountInUse());
}

TEST_F(EventManagerTest, RemoveTakesOnlyTheFirstMatchingPair)
{
    m_Object->AddEvent(&A, y);
    m_Object->AddEvent(&A, x);
    m_Object->AddEvent(&A, x);
    // Two A/x entries exist, so one must remain after this removal and none after the next. A/y
    // shares the callback but not the user data, and stays throughout.
    m_Object->RemoveEvent(&A, x);
    EXPECT_TRUE(m_Object->HasEvent(&A, x));
    m_Object->RemoveEvent(&A, x);
    EXPECT_FALSE(m_Object->HasEvent(&A, x));
    EXPECT_TRUE(m_Object->HasEvent(&A, y));
    // Removing a pair that was never added changes nothing, even though y is in use with another
    // callback.
    m_Object->RemoveEvent(&B, y); // never added
    m_Object->InvokeEvent(kObjectEventBecameInvisible);
    EXPECT_THAT(s_Calls, ElementsAre("Ay1"));
    EXPECT_EQ(1, GetEventManager().GetEntryCountInUse());
}

TEST_F(EventManagerTest, CallbackMayRemoveItselfDuringInvocation)
{
    m_Object->AddEvent(&A, x);
    m_Object->AddEvent(&RemovesItself, y);
    m_Object->AddEvent(&B, y);
    // Runs newest first: B, then the callback that removes itself, then A. A must still be called
    // although the entry before it has just been unlinked.
    m_Object->InvokeEvent(kObjectEventAnimatorCleared);
    // The second round shows the removal lasted: only B and A are logged, and two of the three
    // entries remain in use.
    m_Object->InvokeEvent(kObjectEventAnimatorCleared);
    EXPECT_THAT(s_Calls, ElementsAre("By3", "selfy3", "Ax3", "By3", "Ax3"));
    EXPECT_EQ(2, GetEventManager().GetEntryCountInUse());
}

// ---- Named objects ---------------------------------------------------------------------------------

class NamedObjectTest : public EngineFixture
{
};

TEST_F(NamedObjectTest, NameStorage)
{
    // Produced under the geometry label, so that the name's label can be traced back to the
    // object.
    NamedObject* mesh = static_cast<NamedObject*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kObjectCreateLocked));
    ASSERT_NE(nullptr, mesh);
    ASSERT_TRUE(mesh->IsDerivedFrom<NamedObject>());
    EXPECT_STREQ("", mesh->GetName());

    mesh->SetName("Ball");
    const char* storage = mesh->GetName();
    EXPECT_STREQ("Ball", storage);
    // Copied under the object's own label: the header sits right before the characters.
    const ConstantStringHeader* header = reinterpret_cast<const ConstantStringHeader*>(storage - sizeof(ConstantStringHeader));
    EXPECT_EQ(uint32_t(kMemGeometryId), header->label);
    EXPECT_EQ(1, header->refCount);

    // Setting an equal text keeps the existing storage, so a pointer obtained earlier stays good.
    mesh->SetName("Ball");
    EXPECT_EQ(storage, mesh->GetName());

    // Empty and interned names point at the string manager's storage, so they have no header and
    // the check above does not apply to them.
    mesh->SetName("");
    EXPECT_EQ(GetConstantStringManager().GetEmptyString(), mesh->GetName());
    mesh->SetName("TextMesh");
    EXPECT_EQ(GetConstantStringManager().GetConstantString("TextMesh"), mesh->GetName());
}

// ---- The script-side wrapper -----------------------------------------------------------------------

class ScriptingWrapperTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        EnsureTestScriptManager();
    }

    // A script-side wrapper (a QuarnEngine.Object) carrying the object's id and pointer.
    static ScriptingObject* Wrapper(Object* obj)
    {
        // A wrapper can lead to its object in two ways, by cached pointer or by instance id.
        // Setting both here lets a test clear one and exercise the other.
        ScriptingObject* wrapper = scripting_object_new(scripting_class_from_fullname("QuarnEngine.dll", "QuarnEngine", "Object"));
        Scripting::SetInstanceIDOnScriptingWrapper(wrapper, obj->GetInstanceID());
        Scripting::SetCachedPtrOnScriptingWrapper(wrapper, obj);
        return wrapper;
    }
    // Links both directions: the wrapper knows the object, and the object holds the wrapper
    // through a garbage-collector handle.
    static ScriptingObject* Bind(Object* obj)
    {
        ScriptingObject* wrapper = Wrapper(obj);
        obj->SetCachedScriptingObject(wrapper);
        return wrapper;
    }
    // A second wrapper of the same object, not bound to it.
    static ScriptingObject* Alias(Object* obj) { return Wrapper(obj); }
};

TEST_F(ScriptingWrapperTest, DestroyingTheObjectReleasesItsWrapper)
{
    Object* obj = Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked);
    ScriptingObject* wrapper = Bind(obj);
    EXPECT_EQ(wrapper, obj->GetCachedScriptingObject());
    // Read before the destruction, because the object cannot be asked for it afterwards.
    const uint32_t handle = uint32_t(obj->GetScriptingObjectHandle());
    ASSERT_NE(0u, handle);
    // The handle keeps the wrapper.
    EXPECT_EQ(wrapper, scripting_gchandle_get_target(handle));

    // Must clear the wrapper's pointer, since script code can keep the wrapper longer than the
    // object lives, and must free the handle, which would otherwise keep the wrapper from being
    // collected.
    DestroySingleObject(obj);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
    EXPECT_EQ(nullptr, scripting_gchandle_get_target(handle));
}

TEST_F(ScriptingWrapperTest, CompareBaseObjects)
{
    Object* a = Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked);
    Object* b = Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked);
    Object* dead = Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked);
    Object* script = Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateLocked);
    ScriptingObject* wa = Bind(a);
    ScriptingObject* wa2 = Alias(a);
    Scripting::SetCachedPtrOnScriptingWrapper(wa2, nullptr); // found through its instance id only
    ScriptingObject* wb = Bind(b);
    ScriptingObject* wdead = Bind(dead);
    ScriptingObject* wscript = Alias(script);
    Scripting::SetCachedPtrOnScriptingWrapper(wscript, nullptr);
    // Destroyed after being bound, so wdead is a real wrapper whose object is gone. This is the
    // case that has to compare equal to null.
    DestroySingleObject(dead);

    // The comparison is between the objects behind the wrappers, not the wrappers themselves: wa
    // leads to a by pointer and wa2 by id, so they are equal. Null and destroyed are tried in both
    // orders, because either side may be the missing one.
    struct Case
    {
        ScriptingObject* lhs;
        ScriptingObject* rhs;
        bool equal;
        const char* what;
    } cases[] = {
        {nullptr, nullptr, true, "two nulls"},
        {nullptr, wdead, true, "null and a destroyed object"},
        {wdead, nullptr, true, "destroyed and null"},
        {wa, wa2, true, "two wrappers of one live object"},
        {wa, wb, false, "two live objects"},
        {wa, nullptr, false, "live and null"},
        {wdead, wb, false, "destroyed and live"},
        {wscript, nullptr, true, "script component found only through its id counts as null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, Scripting::CompareBaseObjects(c.lhs, c.rhs)) << c.what;

    // Validity follows the same rules: null is invalid, and an object found through its id is
    // valid unless it is a script component.
    EXPECT_FALSE(ScriptingObjectOfType<Object>(nullptr).IsValidObjectReference());
    EXPECT_TRUE(ScriptingObjectOfType<Object>(wa2).IsValidObjectReference());
    EXPECT_FALSE(ScriptingObjectOfType<Object>(wscript).IsValidObjectReference());
}
}
