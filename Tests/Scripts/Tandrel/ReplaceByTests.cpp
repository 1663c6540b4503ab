// The replacement utility through the scripting bridge: the clone takes the replaced object's name,
// place among its siblings, active flag and local placement, the scale by the override rule; the
// replaced object is gone at once; null or destroyed arguments and empty lists change nothing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/game/ReplaceByUtility.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using ReplaceBy::ReplaceByUtility;
using GameObjectList = ReplaceByUtility::GameObjectList;

namespace
{
// Works on one parent with three children and a model outside it. The tests call the utility by
// method name through the runtime, not through its C++ declaration, so the lookup and the argument
// passing are exercised too.
class ReplaceByScripts : public GameScripts
{
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        Start();
        // The statics outlive a fixture instance, so each test's setup assigns them anew.
        s_Parent = Oxbind::New<GameObject>(System::String::New("Parent"));
        for (const char* name : {"First", "Second", "Third"})
            Child(name);
        s_Model = Oxbind::New<GameObject>(System::String::New("Model"));
        // Scale 2 and position 9 differ from the children's 0.5 and (1, 2, 3), so a value on a
        // clone tells which object it came from.
        s_Model->get_transform()->set_localScale(Vector3(2.0F, 2.0F, 2.0F));
        s_Model->get_transform()->set_localPosition(Vector3(9.0F, 9.0F, 9.0F));
    }

    Ref<GameObject> Child(const char* name)
    {
        Ref<GameObject> child = Oxbind::New<GameObject>(System::String::New(name));
        Ref<Transform> transform = child->get_transform();
        // The parent comes first: the values set below are then local to it, whatever reparenting
        // does to the pose.
        transform->set_parent(s_Parent->get_transform());
        transform->set_localPosition(Vector3(1.0F, 2.0F, 3.0F));
        transform->set_localRotation(Quaternion::Euler(0.0F, 0.0F, 30.0F));
        transform->set_localScale(Vector3(0.5F, 0.5F, 0.5F));
        return child;
    }

    // The children's names in sibling order.
    std::vector<std::string> Children() const
    {
        std::vector<std::string> names;
        Ref<Transform> parent = s_Parent->get_transform();
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            names.push_back(parent->GetChild(i)->get_gameObject()->get_name()->ToUTF8());
        return names;
    }

    // Expects a lookup that succeeds and a call that throws nothing; a refused replacement must
    // therefore show as a null result or an unchanged scene, not as an exception.
    static OxbindObject* Call(std::vector<void*> params)
    {
        // The argument count picks the overload: three for a single object, four for a list.
        MethodInfo* method = oxbind_class_get_method_from_name(ReplaceByUtility::StaticClass(), "ReplaceBy", static_cast<int>(params.size()));
        EXPECT_NE(method, nullptr);
        OxbindException* exception = nullptr;
        OxbindObject* result = oxbind_runtime_invoke(method, nullptr, params.data(), &exception);
        EXPECT_EQ(exception, nullptr);
        return result;
    }
    static Ref<GameObject> Replace(Ref<GameObject> replaced, Ref<GameObject> model, bool scaleOverride)
    {
        // Objects go in as their own pointers, the bool as the address of its value. That address
        // is the parameter's, which lives until the call has returned.
        OxbindObject* clone = Call({replaced.Get(), model.Get(), &scaleOverride});
        return Ref<GameObject>::FromObject(reinterpret_cast<GameObject*>(clone));
    }
    static void ReplaceList(Ref<GameObjectList> replaced, Ref<GameObject> model, Ref<GameObjectList>& created, bool scaleOverride)
    {
        // The third argument is by reference, so the address of the caller's Ref is passed, not
        // the list it holds.
        Call({replaced.Get(), model.Get(), &created, &scaleOverride});
    }

    // Statics: the collector scans them, not the fixture on the C++ heap.
    static inline Ref<GameObject> s_Parent;
    static inline Ref<GameObject> s_Model;
};

TEST_F(ReplaceByScripts, TheCloneTakesTheReplacedObjectsPlace)
{
    const struct
    {
        const char* what;
        bool active;
        bool scaleOverride;
        // The children are scaled 0.5 and the model 2.0: without the override the clone keeps 0.5,
        // with it 2.0.
        float scale;
    } cases[] = {
        {"active, its own size", true, false, 0.5F},
        {"inactive, the model's size", false, true, 2.0F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // On the second pass this is the first pass's clone, so position and rotation must have
        // survived one replacement to be found again after the next.
        Ref<GameObject> replaced = s_Parent->get_transform()->GetChild(1)->get_gameObject();
        replaced->set_name(System::String::New("Second"));
        replaced->SetActive(c.active);
        Ref<GameObject> clone = Replace(replaced, s_Model, c.scaleOverride);
        ASSERT_TRUE(QuarnEngine::Object::op_Implicit(clone));
        // The reference itself still points at the managed object; the engine's equality is what
        // reports a destroyed one as null.
        EXPECT_TRUE(QuarnEngine::Object::op_Equality(replaced, nullptr)) << "gone at once";
        EXPECT_EQ(Children(), (std::vector<std::string>{"First", "Second", "Third"}));
        Ref<Transform> transform = clone->get_transform();
        EXPECT_EQ(transform->GetSiblingIndex(), 1);
        EXPECT_EQ(clone->get_activeSelf(), c.active);
        EXPECT_EQ(transform->get_localPosition(), Vector3(1.0F, 2.0F, 3.0F));
        // The angle comes back through a quaternion, so it is compared with a tolerance.
        EXPECT_NEAR(transform->get_localRotation().get_eulerAngles().z, 30.0F, 1e-3F);
        EXPECT_EQ(transform->get_localScale(), Vector3(c.scale, c.scale, c.scale));
        EXPECT_EQ(s_Model->get_transform()->get_localPosition(), Vector3(9.0F, 9.0F, 9.0F)) << "the model stays as it was";
    }
}

TEST_F(ReplaceByScripts, NullOrDestroyedArgumentsAndEmptyListsChangeNothing)
{
    Ref<GameObject> first = s_Parent->get_transform()->GetChild(0)->get_gameObject();
    // A non-null reference to a destroyed object, a different case from nullptr. Destroying it at
    // once also takes the fourth child away again before the names are compared.
    Ref<GameObject> gone = Child("Gone");
    QuarnEngine::Object::DestroyImmediate(gone);
    EXPECT_TRUE(Replace(first, nullptr, false) == nullptr);
    EXPECT_TRUE(Replace(first, gone, false) == nullptr);
    EXPECT_TRUE(Replace(nullptr, s_Model, false) == nullptr);
    EXPECT_TRUE(Replace(gone, s_Model, false) == nullptr);

    Ref<GameObjectList> created = Oxbind::New<GameObjectList>();
    Ref<GameObjectList> all = Oxbind::New<GameObjectList>();
    // A live entry, so the two calls with this list can be refused only on account of the model.
    all->Add(first);
    ReplaceList(Oxbind::New<GameObjectList>(), s_Model, created, false);
    ReplaceList(nullptr, s_Model, created, false);
    ReplaceList(all, nullptr, created, false);
    ReplaceList(all, gone, created, false);
    EXPECT_EQ(created->get_Count(), 0);
    // The names alone would not prove this, since a clone of the first child would carry the same
    // name.
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(first));
    EXPECT_EQ(Children(), (std::vector<std::string>{"First", "Second", "Third"}));
}

TEST_F(ReplaceByScripts, AListIsReplacedInOrderSkippingNullsAndTheClonesAreCollected)
{
    Ref<Transform> parent = s_Parent->get_transform();
    Ref<GameObjectList> replaced = Oxbind::New<GameObjectList>();
    // Third before First, against the sibling order, so the order of the clones shows that the
    // list was followed.
    replaced->Add(parent->GetChild(2)->get_gameObject());
    replaced->Add(nullptr);
    replaced->Add(parent->GetChild(0)->get_gameObject());
    Ref<GameObjectList> created = Oxbind::New<GameObjectList>();
    const Ref<GameObjectList> sameList = created;
    ReplaceList(replaced, s_Model, created, true);
    EXPECT_TRUE(created == sameList) << "the reference is only read";
    ASSERT_EQ(created->get_Count(), 2);
    EXPECT_EQ(created->get_Item(0)->get_name()->ToUTF8(), "Third");
    EXPECT_EQ(created->get_Item(1)->get_name()->ToUTF8(), "First");
    EXPECT_EQ(created->get_Item(0)->get_transform()->GetSiblingIndex(), 2);
    EXPECT_EQ(created->get_Item(1)->get_transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(Children(), (std::vector<std::string>{"First", "Second", "Third"}));

    // Without a list to collect into, the objects are still replaced.
    Ref<GameObjectList> second = Oxbind::New<GameObjectList>();
    second->Add(parent->GetChild(1)->get_gameObject());
    // A null list behind a valid address: the method gets a reference to read, and finds nothing
    // in it.
    Ref<GameObjectList> none;
    ReplaceList(second, s_Model, none, false);
    EXPECT_TRUE(none == nullptr);
    EXPECT_EQ(parent->GetChild(1)->get_localScale(), Vector3(0.5F, 0.5F, 0.5F));
    EXPECT_EQ(parent->GetChild(1)->get_gameObject()->get_name()->ToUTF8(), "Second");
    // Name and scale would match the untouched original as well; the destroyed entry, still in the
    // input list, proves the replacement.
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(second->get_Item(0), nullptr));
}
} // namespace
