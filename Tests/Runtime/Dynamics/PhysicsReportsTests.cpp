// Collision, trigger and joint-break messages as receivers on the game objects hear them: who gets
// what, in which order, from which side, and what scripts may destroy while they are delivered.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <string>

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/ProbeComponent.h"

using Quarn::GameObject;

namespace
{
// The class id is borrowed as a slot for the probe component: the handlers are registered on it,
// and Listen adds components by it.
const int kReceiverClass = ClassID_Light;

// One delivered message, captured while it is being delivered. The pointers are kept for
// comparison and may outlive what they point to, so a test that destroys objects must not follow
// them afterwards.
struct Heard
{
    GameObject* gameObject;
    std::string message;
    // The Collider of a trigger message, the record of a collision message.
    const void* argument;
    // True for the side that gets the shared record seen from its second collider.
    bool flipped;
    // Taken during delivery, because the record may be used again by a later step.
    CollisionView view;
    // Filled for joint breaks and 0 for every other message.
    float impulse;
};

// The handlers are registered as plain functions and have no way to reach the fixture, so the log
// is shared state. It lives on between tests and SetUp has to empty it.
std::vector<Heard>& HeardLog()
{
    static std::vector<Heard> log;
    return log;
}

// Run inside a message: what a script would do there.
std::function<void(GameObject&)>& OnHeard()
{
    static std::function<void(GameObject&)> action;
    return action;
}

// One handler serves all messages. It finds the name by comparing ids, reads the argument
// according to its kind, logs the entry and then runs the test's action.
void Hear(Object* receiver, int messageID, MessageData& data)
{
    GameObject& gameObject = static_cast<Quarn::Component*>(receiver)->GetGameObject();
    Heard heard{&gameObject, "", reinterpret_cast<const void*>(data.argumentValue), false, CollisionView(), 0.0F};
    const MessageIdentifier* messages[] = {&kEnterContact, &kExitContact, &kStayContact, &kEnterTrigger,
                                           &kExitTrigger,  &kStayTrigger, &kJointBreak,  &kDidVelocityChange};
    for (const MessageIdentifier* message : messages)
        if (message->messageID == messageID)
            heard.message = message->messageName;
    // The argument is a pointer to a record only for this kind; a joint break carries a float in
    // its place.
    if (data.argumentKind == ClassID_Collision)
    {
        const Collision& collision = *data.GetPointer<Collision>();
        heard.flipped = collision.flipped;
        heard.view = ViewCollision(collision);
    }
    if (messageID == kJointBreak.messageID)
        heard.impulse = data.GetFloat();
    // Logged before the action runs, since the action may destroy or deactivate the receiver.
    HeardLog().push_back(heard);
    if (OnHeard())
        OnHeard()(gameObject);
}

// Joins Hear to every message the tests look for; one that is not registered here would be missing
// from the log without any error.
void InitReceiver()
{
    const MessageIdentifier* messages[] = {&kEnterContact, &kExitContact, &kStayContact, &kJointBreak, &kDidVelocityChange};
    for (const MessageIdentifier* message : messages)
        GameObject::RegisterMessageHandler(kReceiverClass, *message, &Hear, message->parameterClassID);
    // The trigger messages are registered with the collider class named outright, which matches
    // how the tests read their argument.
    GameObject::RegisterMessageHandler(kReceiverClass, kEnterTrigger, &Hear, ClassID_Collider);
    GameObject::RegisterMessageHandler(kReceiverClass, kExitTrigger, &Hear, ClassID_Collider);
    GameObject::RegisterMessageHandler(kReceiverClass, kStayTrigger, &Hear, ClassID_Collider);
}

class PhysicsReportsTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // The receiver class and the shared state have to be ready before the base fixture sets up
        // the classes and the scene.
        LeaveProbeClass<kReceiverClass>(ClassID_Component, &InitReceiver);
        HeardLog().clear();
        OnHeard() = nullptr;
        PhysicsFixture::SetUp();
    }
    void TearDown() override
    {
        // Cleared first: an action may hold pointers to the test's objects, and it must not run on
        // messages sent while the base fixture tears them down.
        OnHeard() = nullptr;
        PhysicsFixture::TearDown();
    }
    std::vector<int> ExtraClassIDs() const override { return {kReceiverClass}; }

    // A receiver listening for the collision messages the mask names.
    static void Listen(GameObject& gameObject, int mask)
    {
        // Can be called on an object that is already active, and more than once on the same
        // object; each call adds one more receiver.
        ProbeComponentBase& probe = AddComponentOfClass<ProbeComponentBase>(gameObject, kReceiverClass);
        probe.m_SupportedMask = mask;
        // The game object keeps a combined mask of its components. Without this call a mask set
        // after the component was added would not count.
        gameObject.SetSupportedMessagesDirty();
    }

    // Returns copies in order of delivery, so the result stays valid when the log is cleared or
    // grows.
    static std::vector<Heard> HeardBy(const GameObject& gameObject, const std::string& message)
    {
        std::vector<Heard> found;
        for (const Heard& heard : HeardLog())
            if (heard.gameObject == &gameObject && heard.message == message)
                found.push_back(heard);
        return found;
    }

    // A sphere body of radius 0.5 at the position, listening as the mask says.
    static Rigidbody& NewBall(const Vector3f& position, int mask, const char* name = "Ball")
    {
        // Built inactive and activated last, so the body enters the scene with its shape and its
        // receiver in place.
        GameObject& gameObject = NewInactive(name, position);
        AddSphere(gameObject, 0.5F);
        Rigidbody& body = AddBody(gameObject);
        Listen(gameObject, mask);
        gameObject.Activate();
        return body;
    }

    // Catches what is logged during the test, for the tests that expect certain messages or none.
    LogCapture m_Log;
};
} // namespace

TEST_F(PhysicsReportsTest, ABallLandingGivesEachSideOneEnterWithTheSameRecordSeenFromItsSide)
{
    BoxCollider& ground = NewGround();
    Listen(ground.GetGameObject(), Quarn::kSupportsCollisionEnterExit);
    Rigidbody& ball = NewBall(Vector3f(0, 2, 0), Quarn::kSupportsCollisionEnterExit);
    // The sideways speed gives the relative velocity an x part whose sign shows from which side it
    // is seen.
    ball.SetVelocity(Vector3f(2, 0, 0));
    SphereCollider& sphere = *ball.GetGameObject().QueryComponent<SphereCollider>();
    RunSteps(100);

    const std::vector<Heard> ballEnters = HeardBy(ball.GetGameObject(), "OnCollisionEnter");
    const std::vector<Heard> groundEnters = HeardBy(ground.GetGameObject(), "OnCollisionEnter");
    // Both counts must be one before the entries are read below.
    ASSERT_EQ(ballEnters.size(), 1u);
    ASSERT_EQ(groundEnters.size(), 1u);
    EXPECT_EQ(ballEnters[0].argument, groundEnters[0].argument) << "one record for both sides";
    EXPECT_EQ(HeardBy(ball.GetGameObject(), "OnCollisionStay").size(), 0u) << "nobody listens for stays";
    EXPECT_EQ(HeardBy(ground.GetGameObject(), "OnCollisionStay").size(), 0u);

    // Each side sees the other one, the velocity relative to itself and normals pointing at itself.
    const Heard& first = HeardLog()[0].gameObject == &ball.GetGameObject() ? ballEnters[0] : groundEnters[0];
    // Which side is told first is left open. The test only asks that the first one sees the record
    // as stored and the second one sees it flipped.
    const Heard& second = &first == &ballEnters[0] ? groundEnters[0] : ballEnters[0];
    EXPECT_FALSE(first.flipped);
    EXPECT_TRUE(second.flipped);
    const Heard& atBall = ballEnters[0];
    const Heard& atGround = groundEnters[0];
    EXPECT_EQ(atBall.view.collider, &ground);
    EXPECT_EQ(atBall.view.rigidbody, nullptr);
    EXPECT_EQ(atGround.view.collider, &sphere);
    EXPECT_EQ(atGround.view.rigidbody, &ball);
    EXPECT_LT(atBall.view.relativeVelocity.x, -1.0F) << "the ground passes backwards under the ball";
    // The flip is an exact negation of the same numbers, so no tolerance is needed.
    EXPECT_EQ(atGround.view.relativeVelocity, -atBall.view.relativeVelocity);
    ASSERT_FALSE(atBall.view.contacts.empty());
    EXPECT_EQ(atBall.view.contacts[0].collider0, &sphere) << "its own collider first";
    EXPECT_EQ(atBall.view.contacts[0].collider1, &ground);
    EXPECT_GT(atBall.view.contacts[0].normal.y, 0.9F) << "the normal points at the ball";
    EXPECT_EQ(atGround.view.contacts[0].normal, -atBall.view.contacts[0].normal);
    // A fall of 1.5 m ends at about 5.4 m/s, which is 0.11 m in a step of 0.02 s and so within the
    // 0.15 allowed.
    EXPECT_NEAR(atBall.view.contacts[0].point.y, 0.0F, 0.15F) << "at the impact, within one step's travel";
}

// Stays are recorded for a pair as soon as either side asks for them, and are then delivered to
// both sides whatever the other side's mask says.
TEST_F(PhysicsReportsTest, StaysArriveOnlyWhenASideListensAndCarryTheWeight)
{
    BoxCollider& ground = NewGround();
    Rigidbody& ball = NewBall(Vector3f(0, 0.6F, 0), Quarn::kSupportsCollisionEnterExit);
    ball.SetMass(2.0F);
    RunSteps(40);
    EXPECT_EQ(HeardBy(ball.GetGameObject(), "OnCollisionEnter").size(), 1u);
    EXPECT_EQ(HeardBy(ball.GetGameObject(), "OnCollisionStay").size(), 0u);

    // The ground starts listening for stays: from the next step both sides hear them.
    Listen(ground.GetGameObject(), Quarn::kSupportsCollisionStay);
    // A body at rest may have fallen asleep in the 40 steps, and a sleeping one would give no stay
    // to hear.
    ball.WakeUp();
    HeardLog().clear();
    RunSteps(1);
    const std::vector<Heard> stays = HeardBy(ball.GetGameObject(), "OnCollisionStay");
    ASSERT_EQ(stays.size(), 1u);
    EXPECT_EQ(HeardBy(ground.GetGameObject(), "OnCollisionStay").size(), 1u);
    // The record can still be read here because no further step has run since it was delivered.
    const Collision& record = *static_cast<const Collision*>(stays[0].argument);
    // At rest the ground carries the whole weight: 2 * 9.81 = 19.62 N, give or take two percent.
    EXPECT_NEAR(Magnitude(record.sumNormalForce), 2.0F * 9.81F, 2.0F * 9.81F * 0.02F);
}

// Uses a record made by hand, since enter, exit and stay of one pair are hard to bring about in a
// single real step. The boxes stand 5 m apart and no step is run, so nothing else is reported.
TEST_F(PhysicsReportsTest, EnterExitAndStayOfOneStepArriveInThatOrder)
{
    GameObject& a = NewInactive("A", Vector3f(0, 0, 0));
    BoxCollider& colliderA = AddBox(a, Vector3f(1, 1, 1));
    Listen(a, Quarn::kSupportsCollisionStay);
    a.Activate();
    GameObject& b = NewInactive("B", Vector3f(5, 0, 0));
    BoxCollider& colliderB = AddBox(b, Vector3f(1, 1, 1));
    Listen(b, Quarn::kSupportsCollisionStay);
    b.Activate();

    m_Manager->GetRecordedContacts().resize(1);
    Collision& record = m_Manager->GetRecordedContacts()[0];
    // All three events in one record; the delivery, not the record, decides their order.
    record.events = 0x2 | 0x4 | 0x8;
    record.collider0 = &colliderA;
    record.collider1 = &colliderB;
    // The count is kept apart from the vector's size, so it has to be set as well for the record
    // to be delivered.
    m_Manager->GetRecordedContactCount() = 1;
    m_Manager->ProcessRecordedReports();

    std::vector<std::string> order;
    for (const Heard& heard : HeardLog())
        order.push_back(std::string(heard.gameObject->GetName()) + " " + heard.message);
    // Each event reaches both sides before the next one starts. Both receivers asked for stays
    // only, yet hear the enter and the exit: the mask governs what gets recorded, not what is
    // delivered.
    EXPECT_EQ(order, (std::vector<std::string>{"A OnCollisionEnter", "B OnCollisionEnter", "A OnCollisionExit", "B OnCollisionExit",
                                              "A OnCollisionStay", "B OnCollisionStay"}));
    // Delivery sets the count back, or the same record would be delivered again after the next
    // step.
    EXPECT_EQ(m_Manager->GetRecordedContactCount(), 0u);
}

TEST_F(PhysicsReportsTest, DestroyingTheOtherSideEndsTheTouchWithOneExit)
{
    // The resting ball destroyed, or the ground under it: the side that stays hears one exit, whose
    // record names nothing on the other side.
    for (bool ballGoes : {true, false})
    {
        SCOPED_TRACE(ballGoes ? "the ball goes" : "the ground goes");
        HeardLog().clear();
        // Each round builds its own pair and clears the log, so the counts below belong to one
        // round.
        BoxCollider& ground = NewGround();
        Listen(ground.GetGameObject(), Quarn::kSupportsCollisionEnterExit);
        Rigidbody& ball = NewBall(Vector3f(0, 0.6F, 0), Quarn::kSupportsCollisionEnterExit);
        // The ball starts 0.1 m above the ground and lands in about 0.14 s, well inside these 0.4
        // s.
        RunSteps(20);
        ASSERT_EQ(HeardBy(ball.GetGameObject(), "OnCollisionEnter").size(), 1u);
        // Chosen before the destruction, because the component of the side that goes can no longer
        // be asked for its game object.
        GameObject& stays = ballGoes ? ground.GetGameObject() : ball.GetGameObject();
        GameObject& goes = ballGoes ? ball.GetGameObject() : ground.GetGameObject();
        DestroyObjectHighLevel(&goes);
        // Twenty more steps, so that an exit repeated in later steps would show in the count.
        RunSteps(20);
        const std::vector<Heard> exits = HeardBy(stays, "OnCollisionExit");
        ASSERT_EQ(exits.size(), 1u);
        // The other side no longer exists when the message arrives, so the view has to give null
        // instead of a pointer to destroyed objects.
        EXPECT_EQ(exits[0].view.collider, nullptr);
        EXPECT_EQ(exits[0].view.rigidbody, nullptr);
        EXPECT_TRUE(exits[0].view.contacts.empty());
        DestroyObjectHighLevel(&stays);
    }
}

TEST_F(PhysicsReportsTest, ABallPassesThroughATriggerWithEnterStaysAndExit)
{
    GameObject& triggerObject = NewInactive("Trigger", Vector3f(0, 0, 0));
    BoxCollider& trigger = AddBox(triggerObject, Vector3f(4, 1, 4));
    trigger.SetIsTrigger(true);
    // Mask 0 is enough: trigger messages do not depend on the collision bits of the mask.
    Listen(triggerObject, 0);
    triggerObject.Activate();
    Rigidbody& ball = NewBall(Vector3f(0, 2, 0), 0);
    ball.SetVelocity(Vector3f(1, 0, 0));
    // In 1.2 s the ball falls about 7 m, right through the trigger, which ends at -0.5.
    RunSteps(60);

    std::vector<std::string> heard;
    // Repeated messages are folded into one, since the number of stays depends on the speed of the
    // fall; the order is what counts.
    for (const Heard& h : HeardLog())
        if (h.gameObject == &triggerObject && (heard.empty() || heard.back() != h.message))
            heard.push_back(h.message);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}));
    EXPECT_EQ(HeardBy(triggerObject, "OnTriggerEnter").size(), 1u);
    EXPECT_EQ(HeardBy(ball.GetGameObject(), "OnTriggerEnter").size(), 1u) << "the body hears it too";
    EXPECT_GT(HeardBy(triggerObject, "OnTriggerStay").size(), 1u);
    // The argument is the other side's collider, not the receiver's own.
    EXPECT_EQ(HeardBy(triggerObject, "OnTriggerEnter")[0].argument, ball.GetGameObject().QueryComponent<SphereCollider>());
    EXPECT_NEAR(ball.GetVelocity().x, 1.0F, 1e-4F) << "not deflected";
    EXPECT_LT(ball.GetPosition().y, -1.0F) << "it fell through";
}

// Puts recorded triggers in by hand to test the choice of receivers alone. The objects are too far
// apart to touch, and no step is run.
TEST_F(PhysicsReportsTest, TriggerDeliveryToChildAndParentGameObjects)
{
    // A body with a plain child collider and a child trigger; a static trigger and a static box.
    GameObject& body = NewInactive("Body", Vector3f(0, 0, 0));
    AddBody(body).SetUseGravity(false);
    Listen(body, 0);
    GameObject& child = NewGameObject("Child", &body.GetComponentTransform());
    BoxCollider& childBox = AddBox(child, Vector3f(1, 1, 1));
    Listen(child, 0);
    GameObject& childTrigger = NewGameObject("ChildTrigger", &body.GetComponentTransform());
    BoxCollider& childTriggerBox = AddBox(childTrigger, Vector3f(1, 1, 1));
    childTriggerBox.SetIsTrigger(true);
    Listen(childTrigger, 0);
    // Activating the parent brings in the children too, so both child colliders belong to the one
    // body.
    body.Activate();
    GameObject& zone = NewInactive("Zone", Vector3f(10, 0, 0));
    BoxCollider& zoneTrigger = AddBox(zone, Vector3f(1, 1, 1));
    zoneTrigger.SetIsTrigger(true);
    Listen(zone, 0);
    zone.Activate();
    GameObject& wall = NewInactive("Wall", Vector3f(-10, 0, 0));
    BoxCollider& wallBox = AddBox(wall, Vector3f(1, 1, 1));
    Listen(wall, 0);
    wall.Activate();

    struct Case
    {
        Collider* trigger;
        Collider* other;
        std::vector<std::string> expected;
    };
    // Each expected entry reads as the receiver, then the owner of the collider it was told about.
    // The order within a row counts as well.
    const Case cases[] = {
        // A child collider of a body enters a trigger: the trigger and the body hear it, the child not.
        {&zoneTrigger, &childBox, {"Zone with Child", "Body with Zone"}},
        // A trigger that is a body's child: the trigger and the body both hear it.
        {&childTriggerBox, &wallBox, {"ChildTrigger with Wall", "Wall with ChildTrigger", "Body with Wall"}},
        // The other side is a trigger on a child of a body: its own game object hears it too.
        {&zoneTrigger, &childTriggerBox, {"Zone with ChildTrigger", "Body with Zone", "ChildTrigger with Zone"}},
    };
    for (const Case& c : cases)
    {
        HeardLog().clear();
        // The pair is recorded with the trigger first and the other collider second; the first
        // member makes it an enter, as the check below confirms.
        m_Manager->GetRecordedTriggers().push_back(RecordedTrigger{1, c.trigger, c.other});
        m_Manager->ProcessRecordedReports();
        std::vector<std::string> heard;
        for (const Heard& h : HeardLog())
        {
            EXPECT_EQ(h.message, "OnTriggerEnter");
            heard.push_back(std::string(h.gameObject->GetName()) + " with " +
                            static_cast<const Collider*>(h.argument)->GetGameObject().GetName());
        }
        EXPECT_EQ(heard, c.expected) << c.trigger->GetGameObject().GetName();
    }
}

// With time stopped no fixed step runs, so the frame itself has to notice that a transform was
// moved into a trigger.
TEST_F(PhysicsReportsTest, AtTimeScaleZeroAnObjectMovedIntoATriggerStillEnters)
{
    GameObject& triggerObject = NewInactive("Trigger", Vector3f(0, 0, 0));
    AddBox(triggerObject, Vector3f(2, 2, 2)).SetIsTrigger(true);
    Listen(triggerObject, 0);
    triggerObject.Activate();
    Rigidbody& ball = NewBall(Vector3f(10, 0, 0), 0);
    // Kinematic, so the ball stays where its transform is put instead of being driven by forces.
    ball.SetIsKinematic(true);
    GetTimeManager().SetTimeScale(0.0F);
    // A first frame with the ball 10 m away shows that nothing is reported without an overlap.
    RunFrame(0.02);
    EXPECT_TRUE(HeardLog().empty());

    TransformOf(ball).SetPosition(Vector3f(0, 0, 0));
    RunFrame(0.02);
    // Exactly one for each side: a frame without a step must not report the same overlap twice.
    EXPECT_EQ(HeardBy(triggerObject, "OnTriggerEnter").size(), 1u);
    EXPECT_EQ(HeardBy(ball.GetGameObject(), "OnTriggerEnter").size(), 1u);
}

TEST_F(PhysicsReportsTest, ImmediateDestructionIsRefusedFromTheWriteBackToTheEndOfDeliveryAndDeferredWorks)
{
    NewGround();
    // The velocity mask makes the write-back send a message as well, so destruction is tried in
    // both phases.
    Rigidbody& ball = NewBall(Vector3f(0, 1, 0), Quarn::kSupportsCollisionEnterExit | Quarn::kSupportsVelocityChange);
    // The object is looked up by id later on, since a pointer could not tell whether it still
    // exists.
    const int ballID = ball.GetGameObject().GetInstanceID();

    // In the write-back's velocity message and in the collision message alike.
    OnHeard() = [](GameObject& gameObject) { DestroyObjectHighLevel(&gameObject); };
    // The drop of half a metre takes about 0.32 s, so these 0.6 s cover both the fall and the
    // landing.
    RunSteps(30);
    ASSERT_NE(Object::IDToPointerNoThreadCheck(ballID), nullptr);
    ASSERT_FALSE(HeardBy(ball.GetGameObject(), "OnCollisionEnter").empty());
    ASSERT_GE(m_Log.EntryCount(), 2u);
    // Every entry has to be this refusal, so another error raised by the attempts would fail the
    // test too.
    for (const std::string& message : m_Log.Messages())
        EXPECT_EQ(message, "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.");
    // The block must be lifted after each delivery, or ordinary code could no longer destroy
    // objects.
    EXPECT_FALSE(GetDisableImmediateDestruction()) << "allowed again after delivery";

    HeardLog().clear();
    OnHeard() = [](GameObject& gameObject) { DestroyObjectDelayed(&gameObject); };
    // The push makes the ball move and land again, so there are messages in which the deferred
    // destruction is asked for.
    ball.SetVelocity(Vector3f(0, 3, 0));
    RunSteps(60);
    // Only the id may be used here: the ball is gone and its reference with it.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(ballID), nullptr);
}

TEST_F(PhysicsReportsTest, ACompoundBodysRecordNamesTheColliderThatTouched)
{
    NewGround();
    GameObject& body = NewInactive("Body", Vector3f(0, 1.5F, 0));
    AddBody(body);
    Listen(body, Quarn::kSupportsCollisionEnterExit);
    // The upper box is added first on purpose. A record that simply took the body's first shape
    // would name it and fail the check below.
    GameObject& top = NewGameObject("Top", &body.GetComponentTransform());
    top.GetComponentTransform().SetLocalPosition(Vector3f(0, 1, 0));
    AddBox(top, Vector3f(1, 1, 1));
    GameObject& bottom = NewGameObject("Bottom", &body.GetComponentTransform());
    BoxCollider& bottomBox = AddBox(bottom, Vector3f(1, 1, 1));
    body.Activate();
    RunSteps(60);

    // The receiver sits on the body's game object while the collider that touched is on a child,
    // so the message goes to the body.
    const std::vector<Heard> enters = HeardBy(body, "OnCollisionEnter");
    ASSERT_EQ(enters.size(), 1u);
    const Collision& record = *static_cast<const Collision*>(enters[0].argument);
    // The pair has no fixed order, so the box may stand on either side of the record.
    EXPECT_TRUE(record.collider0 == &bottomBox || record.collider1 == &bottomBox) << "the bottom box touched, not the first shape";
}

// The receiver components stand in for joints: a break report names a component by id, and
// delivery destroys that component whatever its class.
TEST_F(PhysicsReportsTest, ABrokenJointIsHeardWhileActiveAndDestroyedEither)
{
    GameObject& active = NewInactive("Active", Vector3f(0, 0, 0));
    Listen(active, 0);
    active.Activate();
    GameObject& inactive = NewInactive("Inactive", Vector3f(0, 0, 0));
    Listen(inactive, 0);
    // A second receiver on the inactive object; only one of them is named below, so the other
    // would be there to hear a message sent by mistake.
    Listen(inactive, 0);
    // Index 0 holds the transform, so the first receiver is at 1 and the second at 2.
    const int activeJoint = active.GetComponentPtrAtIndex(1)->GetInstanceID();
    const int inactiveJoint = inactive.GetComponentPtrAtIndex(2)->GetInstanceID();

    m_Manager->GetRecordedJointBreaks().push_back(RecordedJointBreak{12.5F, activeJoint});
    m_Manager->GetRecordedJointBreaks().push_back(RecordedJointBreak{3.0F, inactiveJoint});
    // An id that names no component, as when the joint was destroyed before delivery: the report
    // must be passed over without an error.
    m_Manager->GetRecordedJointBreaks().push_back(RecordedJointBreak{1.0F, 0});
    m_Manager->ProcessRecordedReports();

    // Just the active object hears its break. The inactive one stays silent, but its component is
    // destroyed all the same.
    ASSERT_EQ(HeardLog().size(), 1u);
    EXPECT_EQ(HeardLog()[0].message, "OnJointBreak");
    EXPECT_EQ(HeardLog()[0].impulse, 12.5F);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(activeJoint), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(inactiveJoint), nullptr);
    EXPECT_TRUE(m_Manager->GetRecordedJointBreaks().empty());
    EXPECT_EQ(m_Log.EntryCount(), 0u);
}

TEST_F(PhysicsReportsTest, AnOverloadedJointBreaksOnceAndItsComponentGoes)
{
    // 10 kg hanging from the world on joints that hold 50 N: the first step breaks both. The first
    // one's receiver deactivates the second's game object before its report is delivered.
    GameObject* heavy[2] = {nullptr, nullptr};
    // Ids rather than pointers, because the joints will be destroyed and are then looked up.
    int joints[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
    {
        GameObject& gameObject = NewInactive(i == 0 ? "Heard" : "Silenced", Vector3f(float(i) * 3.0F, 5, 0));
        AddBody(gameObject).SetMass(10.0F);
        Quarn::HingeJoint& hinge = AddComponentOfClass<Quarn::HingeJoint>(gameObject, ClassID_HingeJoint);
        hinge.SetAnchor(Vector3f(0, 1, 0));
        // The weight, 10 * 9.81 = 98.1 N, is nearly twice this limit, so the joint cannot last
        // through the first step.
        hinge.SetBreakForce(50.0F);
        Listen(gameObject, 0);
        gameObject.Activate();
        heavy[i] = &gameObject;
        joints[i] = hinge.GetInstanceID();
    }
    // An unbreakable one next to them stays.
    GameObject& held = NewInactive("Held", Vector3f(-3, 5, 0));
    AddBody(held).SetMass(10.0F);
    // No break force is set, so this joint carries the same load without limit.
    Quarn::HingeJoint& strong = AddComponentOfClass<Quarn::HingeJoint>(held, ClassID_HingeJoint);
    strong.SetAnchor(Vector3f(0, 1, 0));
    Listen(held, 0);
    held.Activate();
    GameObject* second = heavy[1];
    // Runs while the first break is delivered, with the second one still waiting. The test on the
    // receiver keeps the second object from deactivating itself in its own message.
    OnHeard() = [second](GameObject& gameObject) {
        if (&gameObject != second)
            second->Deactivate(Quarn::kDeactivateNormal);
    };

    RunSteps(1);
    // Just one message although two joints broke, since the second object was inactive by the time
    // its report came up.
    ASSERT_EQ(HeardLog().size(), 1u);
    EXPECT_EQ(HeardLog()[0].gameObject, heavy[0]);
    EXPECT_EQ(HeardLog()[0].message, "OnJointBreak");
    // The load (the weight) times the step.
    EXPECT_NEAR(HeardLog()[0].impulse, 10.0F * 9.81F * 0.02F, 0.2F);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(joints[0]), nullptr);
    // The silenced joint is destroyed too, even though nobody heard it break.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(joints[1]), nullptr);
    // The two broken joints must be gone from the kit as well; the one left is the strong one.
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 1u);
    EXPECT_NE(strong.GetKitJoint(), nullptr);

    const float before = heavy[0]->GetComponentTransform().GetPosition().y;
    // In 0.2 s of free fall the object drops about 0.2 m, far more than the 0.05 asked for.
    RunSteps(10);
    EXPECT_LT(heavy[0]->GetComponentTransform().GetPosition().y, before - 0.05F) << "free to fall";
    EXPECT_NEAR(held.GetComponentTransform().GetPosition().y, 5.0F, 0.01F);
    EXPECT_EQ(HeardLog().size(), 1u) << "reported once";
    EXPECT_EQ(m_Log.EntryCount(), 0u);
}
