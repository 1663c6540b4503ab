// Collision and trigger notifiers on the 3D physics: a box falling 0.05 onto a floor, another into a
// trigger zone, and a box in 2D physics only, whose 2D contacts never reach them.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Physics/CollisionNotifiers.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Scripts/VX/PhysicsFrameworkScene.h"

namespace VXCollisionNotifierTests
{
using Oxbind::Ref;
using CollisionNotifier = Physics2D_CollisionNotifier_OnCollisionEnter2D;
using TriggerNotifier = Physics2D_CollisionNotifier_OnTriggerEnter2D;

// Notes each call with the notifier it came from (by the order they were made) and what it carried.
class NotifierRecorder : public System::Object
{
    OXBIND_CLASS(NotifierRecorder, System::Object)
public:
    // Set by Listen once AddCollisionNotifier has returned. A callback from any other notifier,
    // the third one on Ball included, would be written as "second".
    Ref<CollisionNotifier> firstCollision;
    Ref<TriggerNotifier> firstTrigger;

    // Builds one line of text per call, so the test can compare everything a collision carried as
    // a plain string.
    void OnCollision(Ref<QuarnEngine::Collision> collision, Ref<CollisionNotifier> notifier)
    {
        std::string line = std::string(notifier == firstCollision ? "first" : "second") + " on " + Name(notifier->get_gameObject()) +
                           ": collider " + Name(collision->get_collider()) + ", body " + Name(collision->get_rigidbody());
        Ref<Oxbind::Array<QuarnEngine::ContactPoint>> contacts = collision->get_contacts();
        const bool someContact = contacts->get_Length() > 0;
        // Both flags start from someContact, so an empty contact array reads "no" twice. Starting
        // from true would let a collision without contacts pass the loop untouched and read "yes".
        bool ownFirst = someContact, normalTowardsSelf = someContact;
        // Ball rests on top of Floor, so a normal pointing at the receiver has y near +1 for Ball
        // and near -1 for Floor. Multiplying by this sign lets one test serve both: -1 * -1 = 1,
        // which is above 0.99. Any receiver not named "Ball" is taken to be the lower one.
        const float up = Name(notifier->get_gameObject()) == "Ball" ? 1.0F : -1.0F;
        for (const QuarnEngine::ContactPoint& contact : *contacts)
        {
            // Each side must see the contact from its own end: thisCollider has to belong to the
            // object that carries the notifier, not to the one it hit.
            ownFirst = ownFirst && contact.get_thisCollider()->get_gameObject() == notifier->get_gameObject();
            normalTowardsSelf = normalTowardsSelf && contact.get_normal().y * up > 0.99F;
        }
        line += std::string(", own collider first ") + (ownFirst ? "yes" : "no") + ", normal towards itself " + (normalTowardsSelf ? "yes" : "no");
        // The other side's velocity less its own.
        line += std::string(", relative velocity ") + (collision->get_relativeVelocity().y > 0.0F ? "up" : "down");
        ::Note(line);
    }
    void OnTrigger(Ref<QuarnEngine::Collider> other, Ref<TriggerNotifier> notifier)
    {
        ::Note(std::string(notifier == firstTrigger ? "first" : "second") + " trigger on " + Name(notifier->get_gameObject()) + ": " + Name(other));
    }

private:
    template <class T>
    static std::string Name(Ref<T> object)
    {
        // op_Implicit asks whether the engine object exists, so a missing one is written as "null"
        // instead of being asked for its name. Ball's collision needs this, as Floor has no
        // rigidbody.
        return QuarnEngine::Object::op_Implicit(object) ? object->get_name()->ToUTF8() : "null";
    }
};
} // namespace VXCollisionNotifierTests

OXBIND_DEFINE_CLASS(VXCollisionNotifierTests, NotifierRecorder)
void VXCollisionNotifierTests::NotifierRecorder::Bind(Oxbind::ClassBuilder<NotifierRecorder>& c)
{
    c.Field("firstCollision", &NotifierRecorder::firstCollision);
    c.Field("firstTrigger", &NotifierRecorder::firstTrigger);
    c.Method("OnCollision", &NotifierRecorder::OnCollision);
    c.Method("OnTrigger", &NotifierRecorder::OnTrigger);
}

namespace
{
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Oxbind::New;
using Oxbind::NewDelegate;
using Oxbind::Ref;
using ScriptGameObject = QuarnEngine::GameObject;
using VXCollisionNotifierTests::CollisionNotifier;
using VXCollisionNotifierTests::NotifierRecorder;
using VXCollisionNotifierTests::TriggerNotifier;
using namespace Oxbind::Literals;

class NotifierScene : public PhysicsFrameworkScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        // The heights set the falls. Floor's top is at 0.5 and Ball's underside at 1.05 - 0.5 =
        // 0.55, a gap of 0.05. Zone's top is at 1 and Dropper's underside at 1.6 - 0.5 = 1.1, a
        // gap of 0.1. The three pairs stand at x = 0, 20 and 100, too far apart to touch one
        // another.
        return {{"Floor", "", true, {}, {}, Box(Vector3f(0, 0, 0), Vector3f(10, 1, 10), false)},
                {"Ball", "", true, {}, {}, Box(Vector3f(0, 1.05F, 0), Vector3f(1, 1, 1), true, true)},
                {"Zone", "", true, {}, {}, Box(Vector3f(20, 0, 0), Vector3f(2, 2, 2), false, false, true)},
                {"Dropper", "", true, {}, {}, Box(Vector3f(20, 1.6F, 0), Vector3f(1, 1, 1), true, true)},
                {"Floor2D", "", true, {}, {}, Box2D(Vector3f(100, 0, 0), false)},
                {"Faller2D", "", true, {"CollisionNotes2D"}, {}, Box2D(Vector3f(100, 2.05F, 0), true)}};
    }

    // Puts two notifiers of each kind on the named object, all reporting to one recorder. The
    // object must already exist in the running scene, since it is looked up by name.
    Ref<NotifierRecorder> Listen(const char* name)
    {
        Ref<NotifierRecorder> recorder = New<NotifierRecorder>();
        Ref<ScriptGameObject> gameObject = ScriptGameObject::Find(System::String::New(name));
        // Each call makes a new delegate, so the two notifiers of a kind do not share one.
        auto onCollision = [&] { return NewDelegate<CollisionNotifier::CollisionDelegate>(recorder, &NotifierRecorder::OnCollision); };
        auto onTrigger = [&] { return NewDelegate<TriggerNotifier::CollisionDelegate>(recorder, &NotifierRecorder::OnTrigger); };
        recorder->firstCollision = CollisionNotifier::AddCollisionNotifier(gameObject, onCollision());
        recorder->firstTrigger = TriggerNotifier::AddCollisionNotifier(gameObject, onTrigger());
        Ref<CollisionNotifier> second = CollisionNotifier::AddCollisionNotifier(gameObject, onCollision());
        TriggerNotifier::AddCollisionNotifier(gameObject, onTrigger());
        // A second Add must give a component of its own; if it handed back the first, the "second"
        // lines could not appear.
        EXPECT_NE(second, recorder->firstCollision);
        EXPECT_NE(second->onCollisionEnter2D, nullptr);
        return recorder;
    }
};

TEST_F(NotifierScene, EachNotifierCallsItsCallbacksOncePerContactWithItself)
{
    // The objects must exist before Listen can find them, yet nothing may touch during this frame:
    // an enter message sent before the notifiers are added would go unrecorded.
    RunFrames(1);
    Listen("Ball");
    Listen("Floor");
    Listen("Zone");
    Listen("Faller2D");
    // Without callbacks the messages pass unnoticed.
    ScriptGameObject::Find("Ball"_s)->AddComponent<CollisionNotifier>();
    // Listen is not called for Dropper, so this is its only notifier and no expected line has
    // Dropper as the receiver.
    ScriptGameObject::Find("Dropper"_s)->AddComponent<TriggerNotifier>();
    RunFrames(40);

    // The order between the two sides and between notifiers is left open, but the number of lines
    // is exact: a callback called twice for one landing would fail here. Ball falls at some speed
    // -v, so the floor's velocity less Ball's is 0 - (-v), "up", while Floor sees -v - 0, "down".
    EXPECT_THAT(ScriptNotes(),
                UnorderedElementsAre(
                    "first on Ball: collider Floor, body null, own collider first yes, normal towards itself yes, relative velocity up",
                    "second on Ball: collider Floor, body null, own collider first yes, normal towards itself yes, relative velocity up",
                    "first on Floor: collider Ball, body Ball, own collider first yes, normal towards itself yes, relative velocity down",
                    "second on Floor: collider Ball, body Ball, own collider first yes, normal towards itself yes, relative velocity down",
                    "first trigger on Zone: Dropper", "second trigger on Zone: Dropper",
                    // The 2D contact happened; its notifiers heard nothing.
                    ::testing::StartsWith("Faller2D met Floor2D")));
    // An exception that was logged without changing the notes would otherwise go unnoticed.
    for (const std::string& message : LogMessages())
        EXPECT_EQ(message.find("Exception"), std::string::npos) << message;
}
} // namespace
