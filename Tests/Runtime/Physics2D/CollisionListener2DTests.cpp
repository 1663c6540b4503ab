// 2D collision and trigger messages as receivers on the game objects hear them: one enter, stays
// and one exit per pair, nothing for contacts that come and go within a step, quiet sleepers,
// receivers that disable a collider, rebuilt colliders, and triggers on kinematic bodies.

#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"

#include <functional>
#include <string>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/Internal/CollisionListener2D.h"
#include "Tests/Support/ProbeComponent.h"

using Quarn::GameObject;

namespace
{
// Lets real physics steps run and checks which 2D collision and trigger messages reach which game
// objects, how often and with what argument. The fixture registers Hear as the handler of six
// messages on a probe component class, and Listen puts such a probe on an object. Every delivery
// is appended to HeardLog and then passed to the optional OnHeard action, through which a test can
// change the world in the middle of a callback. After stepping, the tests query the log by object
// and message name, and some also look at the listener's pair records. Log and action are static
// and outlive a test, so SetUp clears them, and tests that loop over cases clear the log per pass.
const int kReceiverClass = ClassID_Light;

// One delivered message, kept by value so that it can be examined after the step that sent it.
struct Heard
{
    GameObject* gameObject;
    std::string message;
    // The raw argument pointer, used only for identity checks; for trigger messages the tests
    // compare it with the other side's collider.
    const void* argument;
    // Filled while the message is being delivered, and left at its defaults for messages whose
    // argument is not a Collision2D.
    Collision2DView view;
};

// A function static because Hear is registered as a plain function pointer and has no fixture to
// write to. Entries stand in arrival order across all objects, which the body-before-child test
// relies on.
std::vector<Heard>& HeardLog()
{
    static std::vector<Heard> log;
    return log;
}

// An empty function means that nothing extra happens. An action that captures a test's locals by
// reference has to be taken out again before those locals end.
std::function<void(GameObject&, const std::string&)>& OnHeard()
{
    static std::function<void(GameObject&, const std::string&)> action;
    return action;
}

// Serves both registration and the lookup from message ID to name, so a message added here is
// heard and named without further changes.
const MessageIdentifier* const kMessages[] = {&kCollisionEnter2D, &kCollisionStay2D, &kCollisionExit2D,
                                              &kTriggerEnter2D,   &kTriggerStay2D,   &kTriggerExit2D};

void Hear(Object* receiver, int messageID, MessageData& data)
{
    // The cast holds because this handler is registered only for the probe class, which is set up
    // with Component as its base.
    GameObject& gameObject = static_cast<Quarn::Component*>(receiver)->GetGameObject();
    Heard heard{&gameObject, "", reinterpret_cast<const void*>(data.argumentValue), Collision2DView{}};
    for (const MessageIdentifier* message : kMessages)
        if (message->messageID == messageID)
            heard.message = message->messageName;
    // The kind is checked before the argument is read as a Collision2D, because trigger messages
    // come through this same handler with a collider.
    if (data.argumentKind == ClassID_Collision2D)
        heard.view = ViewCollision2D(*data.GetPointer<Collision2D>());
    // Logged before the action runs, so the message that sets off an action is itself counted. The
    // action gets the local copy's name, which stays valid even if the log changes meanwhile.
    HeardLog().push_back(heard);
    if (OnHeard())
        OnHeard()(gameObject, heard.message);
}

// Registers the one handler for every entry of kMessages, each with the parameter class that the
// message itself declares.
void InitReceiver()
{
    for (const MessageIdentifier* message : kMessages)
        GameObject::RegisterMessageHandler(kReceiverClass, *message, &Hear, message->parameterClassID);
}

class CollisionListener2DTest : public Physics2DFixture
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<kReceiverClass>(ClassID_Component, &InitReceiver);
        // Done before the base setup, so nothing left by an earlier test can be counted or called
        // while the new world is built.
        HeardLog().clear();
        OnHeard() = nullptr;
        Physics2DFixture::SetUp();
    }
    void TearDown() override
    {
        // Dropped before the base class tears the world down, so a message sent during destruction
        // cannot call a lambda whose captured locals are already gone.
        OnHeard() = nullptr;
        Physics2DFixture::TearDown();
    }
    std::vector<int> ExtraClassIDs() const override { return {kReceiverClass}; }

    static void Listen(GameObject& gameObject)
    {
        ProbeComponentBase& probe = AddComponentOfClass<ProbeComponentBase>(gameObject, kReceiverClass);
        // -1 sets every bit, so the probe claims all messages. The mask changes after the
        // component was added, which is why the object is told that its supported messages are out
        // of date.
        probe.m_SupportedMask = -1;
        gameObject.SetSupportedMessagesDirty();
    }
    // Returns copies in arrival order, so index 0 is the first such message; the result is empty
    // when the object never heard it.
    static std::vector<Heard> HeardBy(const GameObject& gameObject, const std::string& message)
    {
        std::vector<Heard> found;
        for (const Heard& heard : HeardLog())
            if (heard.gameObject == &gameObject && heard.message == message)
                found.push_back(heard);
        return found;
    }
    static size_t Count(const GameObject& gameObject, const std::string& message)
    {
        return HeardBy(gameObject, message).size();
    }
    // Counts over all objects, so one pair with listeners on both sides gives 2 for a single
    // enter.
    static size_t CountAll(const std::string& message)
    {
        size_t count = 0;
        for (const Heard& heard : HeardLog())
            count += heard.message == message ? 1 : 0;
        return count;
    }

    // A flat static edge along y = 0 from x = -5 to 5, listening.
    static EdgeCollider2D& Ground()
    {
        GameObject& gameObject = NewObject(Vector3f(0, 0, 0));
        EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(gameObject, ClassID_EdgeCollider2D);
        const Vector2f points[] = {Vector2f(-5, 0), Vector2f(5, 0)};
        edge.SetPoints(points, 2);
        Listen(gameObject);
        return edge;
    }
    // A listening ball of radius 0.5 with a body, just above the ground.
    static Rigidbody2D& Ball(const Vector3f& position = Vector3f(0, 0.55F, 0))
    {
        // At the default height the underside starts at 0.55 - 0.5 = 0.05 above the edge, so
        // contact comes from falling during the steps and not from the initial placement.
        GameObject& gameObject = NewObject(position);
        Rigidbody2D& body = AddBody(gameObject);
        AddCircle(gameObject, 0.5F);
        Listen(gameObject);
        return body;
    }
};
} // namespace

TEST_F(CollisionListener2DTest, ARestingBallGetsOneEnterStaysAndOneExitOnBothSides)
{
    EdgeCollider2D& ground = Ground();
    Rigidbody2D& ball = Ball();
    GameObject& groundObject = ground.GetGameObject();
    GameObject& ballObject = ball.GetGameObject();
    RunSteps(10);
    EXPECT_EQ(Count(ballObject, "OnCollisionEnter2D"), 1u);
    EXPECT_EQ(Count(groundObject, "OnCollisionEnter2D"), 1u);
    const size_t stays = Count(ballObject, "OnCollisionStay2D");
    // Only a lower bound, because the number of stays in 10 steps depends on the step in which the
    // ball lands. The two sides must still agree exactly.
    EXPECT_GE(stays, 3u);
    EXPECT_EQ(Count(groundObject, "OnCollisionStay2D"), stays);
    EXPECT_EQ(CountAll("OnCollisionExit2D"), 0u);

    // Each side is told about the other, with the normal pointing from the other towards itself.
    const Heard atBall = HeardBy(ballObject, "OnCollisionEnter2D")[0];
    EXPECT_EQ(atBall.view.collider, &ground);
    // The ground has a collider but no Rigidbody2D, so the ball is given a collider and a null
    // body.
    EXPECT_EQ(atBall.view.rigidbody, nullptr);
    ASSERT_GE(atBall.view.contactCount, 1);
    EXPECT_NEAR(atBall.view.contacts[0].normal.y, 1.0F, 1e-4F);
    // Within a contact, collider belongs to the other party and otherCollider to the receiver. The
    // ground is therefore collider in the ball's message and otherCollider in its own.
    EXPECT_EQ(atBall.view.contacts[0].collider, &ground);
    const Heard atGround = HeardBy(groundObject, "OnCollisionEnter2D")[0];
    EXPECT_EQ(atGround.view.rigidbody, &ball);
    ASSERT_GE(atGround.view.contactCount, 1);
    EXPECT_NEAR(atGround.view.contacts[0].normal.y, -1.0F, 1e-4F);
    EXPECT_EQ(atGround.view.contacts[0].otherCollider, &ground);

    // Fast enough upwards to break the contact at once, so five steps are ample for the exit.
    ball.SetVelocity(Vector2f(0, 20));
    RunSteps(5);
    EXPECT_EQ(Count(ballObject, "OnCollisionExit2D"), 1u);
    EXPECT_EQ(Count(groundObject, "OnCollisionExit2D"), 1u);
    EXPECT_EQ(Count(ballObject, "OnCollisionEnter2D"), 1u);
    // Once the exit has been sent the listener keeps no record of the pair.
    EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u);
}

TEST_F(CollisionListener2DTest, EachSidesBodyHearsItsChildCollidersContactBeforeTheChildDoes)
{
    // On both sides of the pair the collider sits on a child of its body's object.
    struct Side
    {
        GameObject* body;
        GameObject* child;
        Collider2D* collider;
    };
    GameObject& groundBody = NewObject(Vector3f(0, 0, 0));
    // Kinematic, so the ground body does not fall. Its box is 1 high and ends at y = 0.5, while
    // the ball's underside starts at 1.05 - 0.5 = 0.55.
    AddBody(groundBody).SetIsKinematic(true);
    Listen(groundBody);
    GameObject& groundChild = NewObject(Vector3f(0, 0, 0), &groundBody.GetComponentTransform());
    BoxCollider2D& groundBox = AddBox(groundChild, Vector2f(10, 1));
    Listen(groundChild);
    GameObject& ballBody = NewObject(Vector3f(0, 1.05F, 0));
    AddBody(ballBody);
    Listen(ballBody);
    GameObject& ballChild = NewObject(Vector3f(0, 1.05F, 0), &ballBody.GetComponentTransform());
    CircleCollider2D& circle = AddCircle(ballChild, 0.5F);
    Listen(ballChild);
    RunSteps(10);

    const Side sides[] = {{&groundBody, &groundChild, &groundBox}, {&ballBody, &ballChild, &circle}};
    for (const Side& side : sides)
    {
        // Holds indexes into the whole log, because order between two different objects cannot be
        // seen from HeardBy.
        std::vector<size_t> order;
        for (size_t i = 0; i < HeardLog().size(); ++i)
            if (HeardLog()[i].message == "OnCollisionEnter2D" &&
                (HeardLog()[i].gameObject == side.body || HeardLog()[i].gameObject == side.child))
                order.push_back(i);
        ASSERT_EQ(order.size(), 2u);
        EXPECT_EQ(HeardLog()[order[0]].gameObject, side.body);
        EXPECT_EQ(HeardLog()[order[1]].gameObject, side.child);
        // Both are told of the same side of the pair: the contact's own collider is theirs.
        for (size_t i : order)
        {
            ASSERT_GE(HeardLog()[i].view.contactCount, 1);
            EXPECT_EQ(HeardLog()[i].view.contacts[0].otherCollider, side.collider);
        }
    }
}

// Calls the listener directly instead of stepping; the ball hangs at y = 3, so no real contact
// interferes.
TEST_F(CollisionListener2DTest, APairThatBeginsAndEndsBeforeAReportSendsNothing)
{
    EdgeCollider2D& ground = Ground();
    Rigidbody2D& ball = Ball(Vector3f(0, 3, 0));
    CircleCollider2D& circle = *static_cast<CircleCollider2D*>(ball.GetGameObject().QueryComponentExactTypeImplementation(ClassID_CircleCollider2D));
    CollisionListener2D& listener = *GetCollisionListener2D();
    listener.BeginPair(circle.GetFixtures()[0], ground.GetFixtures()[0]);
    // The second fixture pair names the colliders in the opposite order, yet it must land in the
    // same record and raise its touching count to 2.
    listener.BeginPair(ground.GetFixtures()[1], circle.GetFixtures()[0]);
    ASSERT_NE(listener.FindRecord(&ground, &circle), nullptr);
    EXPECT_EQ(listener.FindRecord(&ground, &circle)->m_TouchingCount, 2);
    listener.EndPair(circle.GetFixtures()[0], ground.GetFixtures()[0]);
    listener.EndPair(ground.GetFixtures()[1], circle.GetFixtures()[0]);
    // Two ends bring the count from 2 back to 0, and a pair that was never reported is dropped
    // right then, before ReportCollisions could see it.
    EXPECT_EQ(listener.FindRecord(&ground, &circle), nullptr);
    listener.ReportCollisions();
    EXPECT_TRUE(HeardLog().empty());
}

TEST_F(CollisionListener2DTest, TwoSleepingBodiesGetAnEnterButNoStays)
{
    Ground();
    GameObject& bottom = NewObject(Vector3f(0, 0.5F, 0));
    AddBody(bottom);
    AddBox(bottom);
    GameObject& top = NewObject(Vector3f(0, 1.5F, 0));
    Rigidbody2D& topBody = AddBody(top);
    AddBox(top);
    Listen(top);
    // Long enough for the stack to settle and for Box2D to put it to sleep.
    RunSteps(150);
    // An assertion that stops the test, since the comparison of stays below means nothing while
    // the box is awake.
    ASSERT_TRUE(topBody.IsSleeping());
    EXPECT_EQ(Count(top, "OnCollisionEnter2D"), 1u);
    // Stays sent before the bodies fell asleep are legitimate, so the check is that this number
    // stops growing, not that it is zero.
    const size_t staysBefore = Count(top, "OnCollisionStay2D");
    RunSteps(10);
    EXPECT_EQ(Count(top, "OnCollisionStay2D"), staysBefore);
    EXPECT_EQ(Count(top, "OnCollisionExit2D"), 0u);
}

TEST_F(CollisionListener2DTest, TriggersTellBothSidesAboutTheOtherCollider)
{
    // A static trigger, and a kinematic trigger next to a static box: Box2D itself never pairs two
    // bodies of which neither is dynamic.
    GameObject& zone = NewObject(Vector3f(0, -1, 0));
    BoxCollider2D& zoneBox = AddBox(zone, Vector2f(4, 1));
    zoneBox.SetIsTrigger(true);
    // The flag was set on a collider that already existed, so the collider is rebuilt before the
    // first step.
    zoneBox.RecreateCollider(false, nullptr);
    Listen(zone);
    // The zone reaches up to y = -1 + 0.5 = -0.5, exactly the ball's underside, so the ball enters
    // it as soon as it falls.
    Rigidbody2D& ball = Ball(Vector3f(0, 0, 0));
    Collider2D* ballCollider = static_cast<Collider2D*>(ball.GetGameObject().QueryComponentExactTypeImplementation(ClassID_CircleCollider2D));

    GameObject& wall = NewObject(Vector3f(10, 0, 0));
    BoxCollider2D& wallBox = AddBox(wall);
    Listen(wall);
    GameObject& mover = NewObject(Vector3f(10, 3, 0));
    Rigidbody2D& moverBody = AddBody(mover);
    moverBody.SetIsKinematic(true);
    BoxCollider2D& moverBox = AddBox(mover);
    moverBox.SetIsTrigger(true);
    moverBox.RecreateCollider(false, nullptr);
    Listen(mover);

    RunSteps(5);
    ASSERT_EQ(Count(zone, "OnTriggerEnter2D"), 1u);
    // Trigger messages carry the other side's collider itself, unlike collision messages, which
    // carry a Collision2D.
    EXPECT_EQ(HeardBy(zone, "OnTriggerEnter2D")[0].argument, ballCollider);
    ASSERT_EQ(Count(ball.GetGameObject(), "OnTriggerEnter2D"), 1u);
    EXPECT_EQ(HeardBy(ball.GetGameObject(), "OnTriggerEnter2D")[0].argument, &zoneBox);
    // A kinematic body does not fall, so the mover is still at y = 3, clear of the wall at y = 0.
    EXPECT_EQ(Count(mover, "OnTriggerEnter2D"), 0u);

    // Puts the centres 0.5 apart, so the boxes overlap. Neither body is dynamic, so this enter
    // cannot come from an ordinary Box2D contact.
    TransformOf(moverBody).SetPosition(Vector3f(10, 0.5F, 0));
    RunSteps(3);
    ASSERT_EQ(Count(mover, "OnTriggerEnter2D"), 1u);
    EXPECT_EQ(HeardBy(mover, "OnTriggerEnter2D")[0].argument, &wallBox);
    ASSERT_EQ(Count(wall, "OnTriggerEnter2D"), 1u);
    EXPECT_EQ(HeardBy(wall, "OnTriggerEnter2D")[0].argument, &moverBox);
    EXPECT_GE(Count(wall, "OnTriggerStay2D"), 1u);
    TransformOf(moverBody).SetPosition(Vector3f(10, 5, 0));
    RunSteps(2);
    EXPECT_EQ(Count(mover, "OnTriggerExit2D"), 1u);
    EXPECT_EQ(Count(wall, "OnTriggerExit2D"), 1u);
}

TEST_F(CollisionListener2DTest, AReceiverThatDisablesTheOtherColliderStopsTheRestWhenChangesStopCallbacks)
{
    // The same scene with the setting on and off; only the number of enters may differ.
    for (bool changeStops : {true, false})
    {
        HeardLog().clear();
        m_Settings->SetChangeStopsCallbacks(changeStops);
        EdgeCollider2D& ground = Ground();
        Rigidbody2D& ball = Ball();
        // Captures this pass's ground by reference, which is why the action is removed after the
        // steps and before the ground is destroyed.
        OnHeard() = [&ground](GameObject&, const std::string& message) {
            if (message == "OnCollisionEnter2D")
                ground.SetEnabled(false);
        };
        RunSteps(5);
        OnHeard() = nullptr;
        // With the setting on, the first receiver disables the ground and the second side is never
        // told, giving 1. With it off, both sides still hear the enter, giving 2.
        EXPECT_EQ(CountAll("OnCollisionEnter2D"), changeStops ? 1u : 2u);
        RunSteps(10);
        // Disabling a collider ends the pair silently: neither an exit nor a stay follows.
        EXPECT_EQ(CountAll("OnCollisionExit2D"), 0u);
        EXPECT_EQ(CountAll("OnCollisionStay2D"), 0u);
        // Both objects go, so the second pass does not start with a leftover ball or ground.
        DestroyObjectHighLevel(&ball.GetGameObject());
        DestroyObjectHighLevel(&ground.GetGameObject());
    }
}

TEST_F(CollisionListener2DTest, ARebuiltTouchingColliderKeepsStaying)
{
    EdgeCollider2D& ground = Ground();
    Rigidbody2D& ball = Ball();
    RunSteps(5);
    ASSERT_EQ(Count(ball.GetGameObject(), "OnCollisionEnter2D"), 1u);
    // Scaling x by 1.5 stretches the edge to -7.5 to 7.5 and makes the collider rebuild, while its
    // height under the ball stays 0.
    TransformOf(ground).SetLocalScale(Vector3f(1.5F, 1, 1));
    const size_t stays = Count(ball.GetGameObject(), "OnCollisionStay2D");
    RunSteps(3);
    EXPECT_EQ(Count(ball.GetGameObject(), "OnCollisionEnter2D"), 1u);
    EXPECT_EQ(Count(ball.GetGameObject(), "OnCollisionExit2D"), 0u);
    // Exactly one stay for each of the 3 steps, so the rebuild neither skips a stay nor turns it
    // into a new enter.
    EXPECT_EQ(Count(ball.GetGameObject(), "OnCollisionStay2D"), stays + 3);
}

TEST_F(CollisionListener2DTest, AColliderOfSeveralPiecesMakesOneRecordAndOneEnter)
{
    // A flat edge of three segments under a wide box: several Box2D contacts, one pair.
    GameObject& floor = NewObject(Vector3f(0, 0, 0));
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(floor, ClassID_EdgeCollider2D);
    const Vector2f points[] = {Vector2f(-1.5F, 0), Vector2f(-0.5F, 0), Vector2f(0.5F, 0), Vector2f(1.5F, 0)};
    edge.SetPoints(points, 4);
    GameObject& crate = NewObject(Vector3f(0, 0.3F, 0));
    AddBody(crate);
    // The box covers x = -1.4 to 1.4 and so lies over all three segments, with its underside
    // starting at 0.3 - 0.25 = 0.05.
    BoxCollider2D& box = AddBox(crate, Vector2f(2.8F, 0.5F));
    Listen(crate);
    RunSteps(5);
    const Collision2D* record = GetCollisionListener2D()->FindRecord(&edge, &box);
    ASSERT_NE(record, nullptr);
    // The touching count goes by fixture contacts, while the record count and the enter go by
    // collider pair.
    EXPECT_GE(record->m_TouchingCount, 2);
    EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 1u);
    EXPECT_EQ(Count(crate, "OnCollisionEnter2D"), 1u);
}

TEST_F(CollisionListener2DTest, DestroyingOrDisablingATouchingPartySendsNoExit)
{
    struct Case
    {
        const char* what;
        std::function<void(Rigidbody2D&)> act;
        // Tells the cleanup whether the ball's object still exists after act; destroying the body
        // alone or deactivating leaves it behind.
        bool objectRemains;
    };
    const Case cases[] = {
        {"destroy the ball", [](Rigidbody2D& ball) { DestroyObjectHighLevel(&ball.GetGameObject()); }, false},
        {"destroy its body", [](Rigidbody2D& ball) { DestroyObjectHighLevel(&ball); }, true},
        {"deactivate the ball", [](Rigidbody2D& ball) { ball.GetGameObject().Deactivate(Quarn::kDeactivateNormal); }, true},
    };
    for (const Case& c : cases)
    {
        HeardLog().clear();
        EdgeCollider2D& ground = Ground();
        Rigidbody2D& ball = Ball();
        RunSteps(10);
        ASSERT_EQ(Count(ground.GetGameObject(), "OnCollisionEnter2D"), 1u) << c.what;
        // Taken before act runs, because two of the cases destroy the Rigidbody2D and the object
        // could not be reached through it afterwards.
        GameObject& ballObject = ball.GetGameObject();
        c.act(ball);
        RunSteps(3);
        EXPECT_EQ(CountAll("OnCollisionExit2D"), 0u) << c.what;
        // Besides staying silent, the listener must not keep a record that points to a party that
        // is gone.
        EXPECT_EQ(GetCollisionListener2D()->GetRecordCount(), 0u) << c.what;
        DestroyObjectHighLevel(&ground.GetGameObject());
        if (c.objectRemains)
            DestroyObjectHighLevel(&ballObject);
    }
}
