// The animator controller asset: its stored form (round trip, exact bytes, type tree), the check of a
// constant read from a file, its bindings, and the change messages that reach the controller's users;
// the override controller over it: its clip table, stored form and change messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"
#include "Tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

namespace
{
using kinetra::CRC32;
using kinetra::animation::ControllerConstant;
using kinetra::statemachine::StateConstant;
using kinetra::statemachine::StateMachineConstant;

// Holds instance IDs instead of pointers, so an entry can still be compared after its receiver is
// gone. The list outlives a test and is cleared in each set-up.
std::vector<int>& ControllerUserCalls()
{
    static std::vector<int> calls;
    return calls;
}

// Records who received the message; the message number and its data are ignored, since this
// handler is registered for one message alone.
void RecordControllerUser(Object* receiver, int, MessageData&)
{
    ControllerUserCalls().push_back(receiver->GetInstanceID());
}

void RegisterControllerUserMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kDidModifyAnimatorController, &RecordControllerUser, 0);
}

class AnimatorControllerTest : public AnimationClipTest
{
protected:
    // Controller users are probe lights that record the controller's change message.
    void SetUp() override
    {
        // The probe class and its registration function are left before the engine starts, as the
        // engine is then built with that class among its options.
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterControllerUserMessages);
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_Light}));
        ControllerUserCalls().clear();
    }

    // Gives a controller that has a name but no constant and that has not been woken. Tests wake
    // it themselves where the bindings matter.
    AnimatorController& NewController(const char* name = "Locomotion")
    {
        AnimatorController* controller =
            static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
        controller->SetName(name);
        return *controller;
    }

    Object& NewControllerUser(RuntimeAnimatorController& controller)
    {
        Object* user = Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked);
        // The fixture keeps the list that links the user to the controller. If it were dropped
        // here, the link would end with this call and no message would arrive.
        m_UserLists.push_back(std::make_unique<UserList>(user));
        m_UserLists.back()->AddUser(controller.GetObjectUsers());
        return *user;
    }

    // Two layers over one state machine, the second synced (motion set 1); state "Idle" plays clip 0,
    // state "Move" a 1D tree of clips 0, 1 and 2 on "Speed"; a trigger "Jump" with exit time leads
    // from Idle to Move; float, int, bool and trigger parameters; three clips.
    ControllerBuilder::Controller Sample()
    {
        using namespace ControllerBuilder;
        Controller controller;
        // The order counts: clip numbers in the nodes below are positions in this list, 0 for
        // Idle, 1 for Walk and 2 for Run.
        for (const char* name : {"Idle", "Walk", "Run"})
        {
            AnimationClip& clip = NewClip(name);
            // Built even though it has no curves, because the binding tests compare the clip's
            // runtime constant and need it to exist.
            EXPECT_TRUE(ClipBuilder::BuildInto(clip, {}, ClipBuilder::Settings()));
            controller.clips.push_back(PPtr<AnimationClip>(&clip));
        }
        // Tests refer to these by position, 0 to 3. Slots are counted per group, and a trigger
        // shares the group of the bools, so "Grounded" has slot 0 there and "Jump" slot 1.
        controller.parameters = {{"Speed", kinetra::kValueFloat, 0.5f, 0, false},
                                 {"Lives", kinetra::kValueInt, 0.0f, 3, false},
                                 {"Grounded", kinetra::kValueBool, 0.0f, 0, true},
                                 {"Jump", kinetra::kValueTrigger, 0.0f, 0, false}};
        StateMachine machine;
        machine.name = "Base Layer";
        // Each state below therefore lists two motions: the first for the base layer, the second
        // for the synced one.
        machine.motionSetCount = 2;
        State idle;
        idle.name = "Idle";
        Node leaf;
        leaf.clip = 0;
        // The empty second entry means that Idle has nothing to play on the synced layer.
        idle.motions = {{leaf}, {}};
        Transition jump;
        // A position in the machine's state list, where Move comes second.
        jump.destination = 1;
        jump.duration = 0.25f;
        // The trigger condition uses the name and the exit-time condition the last number; the
        // fields a condition does not use stay empty or 0.
        jump.conditions = {{kinetra::statemachine::kConditionModeIf, "Jump", 0.0f, 0.0f},
                           {kinetra::statemachine::kConditionModeExitTime, "", 0.0f, 0.75f}};
        idle.transitions = {jump};
        State move;
        move.name = "Move";
        move.tag = "Moving";
        move.loop = true;
        Node root;
        root.parameter = "Speed";
        // Positions in the state's own node list, in which the root is 0. A child has to come
        // after its parent, which the reader checks.
        root.children = {1, 2, 3};
        // One threshold for each child, in the same order.
        root.thresholds = {0.0f, 0.5f, 1.0f};
        Node walk = leaf, run = leaf;
        walk.clip = 1;
        run.clip = 2;
        // A negative duration is stored as it is; the read-back test expects to find -1 again.
        run.duration = -1.0f;
        // Four leaves come from this state: Idle, Walk and Run in the tree and Idle again for the
        // synced layer. With Idle's own leaf in front, the controller's clip list is Idle, Idle,
        // Walk, Run, Idle.
        move.motions = {{root, leaf, walk, run}, {leaf}};
        machine.states = {idle, move};
        controller.stateMachines = {machine};
        Layer base;
        Layer synced;
        // Makes this layer play the second motion of each state in the shared machine.
        synced.motionSet = 1;
        synced.blendingMode = 1;
        synced.defaultWeight = 0.5f;
        synced.syncedLayerAffectsTiming = true;
        synced.skeletonMask = {{"Hips/Spine", 1.0f}};
        controller.layers = {base, synced};
        return controller;
    }

    AnimatorController& BuiltController(const ControllerBuilder::Controller& description, const char* name = "Locomotion")
    {
        AnimatorController& controller = NewController(name);
        EXPECT_TRUE(ControllerBuilder::BuildInto(controller, description));
        return controller;
    }

    // A new controller read from what `written` writes and woken as a load wakes it.
    AnimatorController& ReadBack(AnimatorController& written)
    {
        // Whatever a test changed in the written controller's constant is in these bytes, which is
        // how the damage tests get faulty data to the reader.
        const dynamic_array<uint8_t> bytes = WrittenBytes(written);
        // The placeholder name is replaced by the stored one on reading, so messages name the
        // controller that was written.
        AnimatorController& read = NewController("x");
        ReadObjectFromVector(&read, bytes);
        // A controller whose data was refused is woken as well, so the callers also see that
        // waking it brings nothing back.
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        return read;
    }
};

StateConstant& StateAt(const ControllerConstant& constant, uint32_t machine, uint32_t state)
{
    // The constant is handed out as const; the cast lets tests alter a built state in place.
    // Neither index is checked, so both must exist.
    return const_cast<StateConstant&>(*constant.m_StateMachineArray[machine]->m_StateConstantArray[state]);
}

// Fills the map with one entry per node, keyed by the names from the root down, joined with
// slashes. The values point into the tree, so the tree must outlive the map.
void Flatten(const TypeTree& node, const std::string& parent, std::map<std::string, const TypeTree*>& nodes)
{
    const std::string path = parent.empty() ? std::string(node.m_Name.c_str()) : parent + "/" + node.m_Name.c_str();
    nodes[path] = &node;
    for (const TypeTree& child : node.m_Children)
        Flatten(child, path, nodes);
}
} // namespace

TEST_F(AnimatorControllerTest, BuiltControllerReadsBackEqualAndWritesTheSameBytes)
{
    const ControllerBuilder::Controller description = Sample();
    AnimatorController& written = BuiltController(description);
    ASSERT_NE(written.GetAsset(), nullptr);
    // Noted before writing because the size is stored with the controller and must come back the
    // same.
    EXPECT_GT(written.GetControllerSize(), 0u);
    // Idle's leaf, then Move's three leaves and its synced-layer leaf.
    ASSERT_EQ(written.GetAnimationClips().size(), 5u);
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);

    // Named differently from the written one, so the name check below shows that the name was
    // really read.
    AnimatorController& read = NewController("other");
    // Covers reading and waking: neither may log anything for a sound controller.
    LogCapture log;
    ReadObjectFromVector(&read, bytes);
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre());
    EXPECT_STREQ(read.GetName(), "Locomotion");
    EXPECT_EQ(read.GetControllerSize(), written.GetControllerSize());
    const ControllerConstant* constant = read.GetAsset();
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_LayerCount, 2u);
    const kinetra::animation::LayerConstant& synced = *constant->m_LayerArray[1];
    EXPECT_EQ(synced.m_StateMachineMotionSetIndex, 1u);
    EXPECT_EQ(synced.m_LayerBlendingMode, 1);
    EXPECT_EQ(synced.m_DefaultWeight, 0.5f);
    EXPECT_TRUE(synced.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(synced.m_BodyMask.word1, 0x07ffffffu);
    ASSERT_EQ(synced.m_SkeletonMask->m_Count, 1u);
    EXPECT_EQ(synced.m_SkeletonMask->m_Data[0].m_PathHash, CRC32("Hips/Spine"));

    // Motion-set count 2: both per-motion-set arrays of a state hold two entries.
    const StateConstant& idle = StateAt(*constant, 0, 0);
    EXPECT_EQ(idle.m_BlendTreeConstantIndexCount, 2u);
    EXPECT_EQ(idle.m_LeafInfoCount, 2u);
    // Idle has no motion in the second set. The entry is still there, so the motion set can be
    // used as an index, and -1 says that there is no tree.
    EXPECT_EQ(idle.m_BlendTreeConstantIndexArray[1], -1);
    ASSERT_EQ(idle.m_TransitionConstantCount, 1u);
    const kinetra::statemachine::TransitionConstant& jump = *idle.m_TransitionConstantArray[0];
    EXPECT_EQ(jump.m_DestinationState, 1u);
    EXPECT_EQ(jump.m_TransitionDuration, 0.25f);
    ASSERT_EQ(jump.m_ConditionConstantCount, 2u);
    // Conditions refer to parameters by the hash of their name, not by their position.
    EXPECT_EQ(jump.m_ConditionConstantArray[0]->m_EventID, CRC32("Jump"));
    EXPECT_EQ(jump.m_ConditionConstantArray[1]->m_ExitTime, 0.75f);

    const StateConstant& move = StateAt(*constant, 0, 1);
    EXPECT_TRUE(move.m_Loop);
    ASSERT_EQ(move.m_BlendTreeCount, 2u);
    // Two steps: the motion set picks a tree index, and that index picks the tree. It is read here
    // without a check because Move has a motion in both sets.
    const kinetra::animation::BlendTreeConstant& tree = *move.m_BlendTreeConstantArray[move.m_BlendTreeConstantIndexArray[0]];
    ASSERT_EQ(tree.m_NodeCount, 4u);
    EXPECT_EQ(tree.m_NodeArray[0].m_BlendEventID, CRC32("Speed"));
    ASSERT_EQ(tree.m_NodeArray[0].m_Blend1dData->m_ChildThresholdCount, 3u);
    EXPECT_EQ(tree.m_NodeArray[0].m_Blend1dData->m_ChildThresholdArray[1], 0.5f);
    EXPECT_EQ(tree.m_NodeArray[3].m_Duration, -1.0f);
    // The offset is a position in the controller's clip list. Idle's leaf takes entry 0, so Move's
    // tree covers 1 to 3 and its synced leaf has 4.
    EXPECT_EQ(move.m_LeafInfoArray[0].m_IndexOffset, 1u);
    ASSERT_EQ(move.m_LeafInfoArray[0].m_IDCount, 3u);
    // The third leaf is Run, clip 2 of the description. The leaf keeps this number even though Run
    // stands at entry 3 of the clip list.
    EXPECT_EQ(move.m_LeafInfoArray[0].m_IDArray[2], 2u);
    EXPECT_EQ(move.m_LeafInfoArray[1].m_IndexOffset, 4u);

    ASSERT_EQ(constant->m_Values->m_Count, 4u);
    EXPECT_EQ(constant->m_Values->m_ValueArray[3].m_Type, kinetra::kValueTrigger);
    // "Jump" is the fourth parameter but the second in the bool group, after "Grounded", hence
    // slot 1.
    EXPECT_EQ(constant->m_Values->m_ValueArray[3].m_Index, 1u);
    EXPECT_EQ(constant->m_DefaultValues->m_FloatValues[0], 0.5f);
    EXPECT_EQ(constant->m_DefaultValues->m_IntValues[0], 3);
    EXPECT_TRUE(constant->m_DefaultValues->m_BoolValues[0]);

    // States are found by the hash of their full path, with the machine's name in front; tags are
    // found by the hash of the tag alone.
    EXPECT_EQ(read.StringFromID(CRC32("Base Layer.Move")), "Base Layer.Move");
    EXPECT_EQ(read.StringFromID(CRC32("Moving")), "Moving");
    // A hash that the controller does not know gives an empty string, without an error.
    EXPECT_EQ(read.StringFromID(12345u), "");
    ASSERT_EQ(read.GetAnimationClips().size(), 5u);
    // Entry 3 is the last leaf of Move's tree, and entry 4 the synced leaf, which repeats the
    // first clip.
    EXPECT_EQ(read.GetAnimationClips()[3].GetInstanceID(), description.clips[2].GetInstanceID());
    EXPECT_EQ(read.GetAnimationClips()[4].GetInstanceID(), description.clips[0].GetInstanceID());

    // Equal bytes cover the fields that are not checked one by one above. Sizes are compared first
    // so that the comparison cannot run past the shorter buffer.
    const dynamic_array<uint8_t> again = WrittenBytes(read);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

TEST_F(AnimatorControllerTest, HandAssembledImageDecodes)
{
    // The bytes are put together by hand in stored order, without the writer, so an error that
    // writer and reader had in common would still show.
    StoredBytes image;
    // 200 is an arbitrary size: it is checked below as stored, so the reader does not work it out
    // from the contents.
    image.String("One").UInt32(200);
    // Layers: one, over state machine 0, motion set 0, full body, no skeleton mask elements.
    image.Int32(1).UInt32(0).UInt32(0).UInt32(0xffffffffu).UInt32(0x07ffffffu).Int32(0);
    // Blending mode 2 and the IK pass flag are checked below. The two flag bytes are padded to
    // four before the next number.
    image.UInt32(0).Int32(2).Float(1.0f).Byte(1).Byte(0).Align();
    // State machines: one, with one state without transitions or trees.
    image.Int32(1).Int32(1);
    image.Int32(0);                      // transitions
    // One motion set gives one entry, and -1 marks it as having no tree, in line with the count of
    // 0 trees further down.
    image.Int32(1).Int32(-1);            // tree index per motion set
    image.Int32(1).Int32(0).UInt32(0);   // leaf records: no ids, offset 0
    image.Int32(0);                      // trees
    // After the hashes come the speed of 2 and the cycle offset of 0.25; the three flag bytes that
    // follow are padded to four.
    image.UInt32(CRC32("Idle")).UInt32(CRC32("Base.Idle")).UInt32(0).Float(2.0f).Float(0.25f);
    image.Byte(1).Byte(1).Byte(0).Align();
    image.Int32(0).UInt32(0).UInt32(1);  // no any-state transitions, default state 0, one motion set
    // A float and a bool parameter with their defaults; the bool array pads to 4 bytes.
    image.Int32(2).UInt32(CRC32("Speed")).UInt32(0).UInt32(kinetra::kValueFloat).UInt32(0);
    image.UInt32(CRC32("Grounded")).UInt32(0).UInt32(kinetra::kValueBool).UInt32(0);
    // Each array starts with its count, so a kind of value that the controller lacks is stored as
    // a 0. The single bool needs padding, or the next count would begin at an odd place.
    image.Int32(1).Byte(1).Align().Int32(0).Int32(1).Float(1.5f).Int32(0).Int32(0).Int32(0);
    // The table from hashes to names has one entry, which the name lookup below uses.
    image.Int32(1).UInt32(CRC32("Idle")).String("Idle");
    // One clip reference, left null: the list keeps its length even when an entry points to
    // nothing.
    image.Int32(1).Int32(0).Int32(0);

    AnimatorController& read = NewController("x");
    LogCapture log;
    ReadObjectFromVector(&read, image.Bytes());
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre());
    const ControllerConstant* constant = read.GetAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_STREQ(read.GetName(), "One");
    EXPECT_EQ(read.GetControllerSize(), 200u);
    EXPECT_EQ(constant->m_LayerArray[0]->m_LayerBlendingMode, 2);
    EXPECT_TRUE(constant->m_LayerArray[0]->m_IKPass);
    const StateConstant& idle = StateAt(*constant, 0, 0);
    EXPECT_EQ(idle.m_Speed, 2.0f);
    EXPECT_EQ(idle.m_CycleOffset, 0.25f);
    EXPECT_TRUE(idle.m_IKOnFeet);
    EXPECT_TRUE(idle.m_Loop);
    EXPECT_EQ(constant->m_DefaultValues->m_FloatValues[0], 1.5f);
    EXPECT_TRUE(constant->m_DefaultValues->m_BoolValues[0]);
    EXPECT_EQ(read.StringFromID(CRC32("Idle")), "Idle");
    ASSERT_EQ(read.GetAnimationClips().size(), 1u);
    // The list is sized from the stored count and does not grow in steps, so it has no spare room.
    EXPECT_EQ(read.GetAnimationClips().capacity(), 1u);
    // The bytes were all consumed: the controller writes the same image.
    const dynamic_array<uint8_t> again = WrittenBytes(read);
    ASSERT_EQ(again.size(), image.Bytes().size());
    EXPECT_EQ(std::memcmp(again.data(), image.Bytes().data(), again.size()), 0);
}

TEST_F(AnimatorControllerTest, TypeTreeNamesAndVersions)
{
    AnimatorController& controller = NewController();
    // Must stay alive for the whole test, as the map of nodes points into it.
    TypeTree tree;
    GenerateTypeTree(controller, &tree);
    std::map<std::string, const TypeTree*> nodes;
    Flatten(tree, "", nodes);
    EXPECT_EQ(nodes.at("Base")->m_Version, 2);
    EXPECT_STREQ(nodes.at("Base")->m_Type.c_str(), "AnimatorController");
    // An array element here is an offset pointer, and what it points to is a child of its own
    // called "data". That is why the paths have the word twice in a row.
    const std::string layer = "Base/m_Controller/m_LayerArray/Array/data/data";
    EXPECT_STREQ(nodes.at(layer + "/(int&)m_LayerBlendingMode")->m_Type.c_str(), "int");
    EXPECT_STREQ(nodes.at(layer + "/m_BodyMask")->m_Type.c_str(), "HumanPoseMask");
    const std::string node = "Base/m_Controller/m_StateMachineArray/Array/data/data/m_StateConstantArray/Array/data/data/"
                             "m_BlendTreeConstantArray/Array/data/data/m_NodeArray/Array/data/data";
    // Cutting the five characters of "/data" goes one level up, from the node's record to the
    // pointer that leads to it.
    EXPECT_STREQ(nodes.at(node.substr(0, node.size() - 5))->m_Type.c_str(), "OffsetPtr");
    EXPECT_STREQ(nodes.at(node)->m_Type.c_str(), "BlendTreeNodeConstant");
    EXPECT_EQ(nodes.at(node)->m_Version, 2);
    EXPECT_STREQ(nodes.at(node + "/m_Blend1dData/data")->m_Type.c_str(), "Blend2dDataConstant");
    EXPECT_STREQ(nodes.at(node + "/m_Blend2dData/data")->m_Type.c_str(), "Blend2dDataConstant");
    for (const char* points : {"/m_Blend2dData/data/m_ChildPositionArray/Array/data", "/m_Blend2dData/data/m_ChildPairVectorArray/Array/data"})
    {
        const TypeTree* point = nodes.at(node + points);
        EXPECT_STREQ(point->m_Type.c_str(), "Vector2f");
        // The flag is masked out first, so other flags on the same node do not matter.
        EXPECT_EQ(point->m_MetaFlag & kTransferUsingFlowMappingStyle, kTransferUsingFlowMappingStyle);
        // Two floats of four bytes each.
        EXPECT_EQ(point->m_ByteSize, 8);
    }
    const TypeTree* bools = nodes.at("Base/m_Controller/m_DefaultValues/data/m_BoolValues");
    // Alignment has to be marked both on the bool list and on the array inside it, since bools
    // take one byte each and would leave what follows unaligned.
    EXPECT_NE(bools->m_MetaFlag & kAlignBytesFlag, 0);
    EXPECT_NE(nodes.at("Base/m_Controller/m_DefaultValues/data/m_BoolValues/Array")->m_MetaFlag & kAlignBytesFlag, 0);
    EXPECT_STREQ(nodes.at("Base/m_TOS/Array/data/second")->m_Type.c_str(), "string");
    EXPECT_STREQ(nodes.at("Base/m_AnimationClips/Array/data")->m_Type.c_str(), "PPtr<AnimationClip>");
    // Describing allocates no constant.
    EXPECT_EQ(controller.GetAsset(), nullptr);
}

// Each fault is made in a built controller, which is written and read back: the reader reports one
// error naming the asset and keeps no constant.
TEST_F(AnimatorControllerTest, DamagedControllerIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(ControllerConstant&)> damage;
        // Part of the expected message. The rows give enough of it to tell which check has fired,
        // so a controller refused for another reason fails the test.
        const char* reason;
        // Adds to the sample before it is built.
        std::function<void(ControllerBuilder::Controller&)> extend = nullptr;
    };
    using kinetra::ValueConstant;
    // A plain function pointer, so the lambdas in the table can take it along by copying it.
    ValueConstant* (*parameter)(ControllerConstant&, uint32_t) = [](ControllerConstant& c, uint32_t i) { return &c.m_Values->m_ValueArray[i]; };
    // A float "Turn" (slot 1) and a state "Strafe" blending two clips in 2D over "Speed" and "Turn".
    const auto withTurn = [](ControllerBuilder::Controller& d) {
        // Becomes parameter 4, the second float, so it has slot 1 of the float group.
        d.parameters.push_back({"Turn", kinetra::kValueFloat, 0.0f, 0, false});
        ControllerBuilder::State strafe;
        strafe.name = "Strafe";
        ControllerBuilder::Node root, left, right;
        root.blendType = kinetra::animation::kBlendSimpleDirectional2D;
        root.parameter = "Speed";
        root.parameterY = "Turn";
        root.children = {1, 2};
        // One position for each child, as the thresholds are for a 1D tree.
        root.positions = {Vector2f(-1, 0), Vector2f(1, 0)};
        left.clip = 1;
        right.clip = 2;
        strafe.motions = {{root, left, right}, {left}};
        // Appended after Idle and Move, so the rows below reach it as state 2.
        d.stateMachines[0].states.push_back(strafe);
    };
    // Most rows break a single rule. Offset 3 with three leaves would need entries 3 to 5 of a
    // list that ends at 4; child 0 of node 0 is the node itself; slot 4 is asked for where there
    // is one float. The reasons count the same way, as in "state 2 of 2" for an index one past the
    // end.
    const Case cases[] = {
        {"layer machine", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; }, "layer 0: state machine 1 of 1"},
        {"motion set", [](ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; }, "layer 1: motion set 2 of 2"},
        {"destination", [](ControllerConstant& c) { StateAt(c, 0, 0).m_TransitionConstantArray[0]->m_DestinationState = 2; }, "transition 0 leads to state 2 of 2"},
        {"arrays differ", [](ControllerConstant& c) { StateAt(c, 0, 1).m_LeafInfoCount = 1; },
         "2 tree indices and 1 leaf records"},
        {"child before node",
         [](ControllerConstant& c) { StateAt(c, 0, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0].m_ChildIndices[0] = 0; }, "child"},
        {"child beyond nodes",
         [](ControllerConstant& c) { StateAt(c, 0, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0].m_ChildIndices[2] = 9; }, "child"},
        {"child listed twice",
         [](ControllerConstant& c) { StateAt(c, 0, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0].m_ChildIndices[2] = 2; },
         "node 0: child 2 is node 2, a child of node 0 already"},
        {"parameter slot", [](ControllerConstant& c) { c.m_Values->m_ValueArray[0].m_Index = 4; }, "parameter 0: slot 4 of 1"},
        {"leaves beyond the clips", [](ControllerConstant& c) { StateAt(c, 0, 1).m_LeafInfoArray[0].m_IndexOffset = 3; },
         "state machine 0, state 1: leaves from clip 3 beyond the 5 clips"},
        // The blend tree's parameter read through the float values: of another type the float
        // group may be empty, past the floats the slot lies outside the animator's values.
        {"blend parameter an int", [=](ControllerConstant& c) { parameter(c, 0)->m_Type = kinetra::kValueInt; },
         "state machine 0, state 1, blend tree 0, node 0: m_BlendEventID names parameter 0, of type 3, not a float"},
        {"blend parameter a bool", [=](ControllerConstant& c) { parameter(c, 0)->m_Type = kinetra::kValueBool; },
         "state machine 0, state 1, blend tree 0, node 0: m_BlendEventID names parameter 0, of type 4, not a float"},
        {"blend parameter another's",
         [](ControllerConstant& c) { StateAt(c, 0, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0].m_BlendEventID = CRC32("Grounded"); },
         "node 0: m_BlendEventID names parameter 2, of type 4, not a float"},
        {"2D blend parameter an int",
         [=](ControllerConstant& c) {
             // The slot is set to 0 along with the type so that it is valid among the ints.
             // Otherwise the slot check could answer first and the type check would not be
             // reached.
             parameter(c, 4)->m_Type = kinetra::kValueInt;
             parameter(c, 4)->m_Index = 0;
         },
         "state machine 0, state 2, blend tree 0, node 0: m_BlendEventYID names parameter 4, of type 3, not a float", withTurn},
        // A type past the known ones reads both parameters when both are found.
        {"blend parameter of an unknown type's node",
         [=](ControllerConstant& c) {
             // Turns the built 2D node into one of a type past the known ones; its Y parameter is
             // then made an int in the same way as in the row before.
             StateAt(c, 0, 2).m_BlendTreeConstantArray[0]->m_NodeArray[0].m_BlendType = 4;
             parameter(c, 4)->m_Type = kinetra::kValueInt;
             parameter(c, 4)->m_Index = 0;
         },
         "state machine 0, state 2, blend tree 0, node 0: m_BlendEventYID names parameter 4, of type 3, not a float", withTurn},
        {"2D blend X parameter an int",
         [=](ControllerConstant& c) { StateAt(c, 0, 2).m_BlendTreeConstantArray[0]->m_NodeArray[0].m_BlendEventID = CRC32("Lives"); },
         "state machine 0, state 2, blend tree 0, node 0: m_BlendEventID names parameter 1, of type 3, not a float", withTurn},
        // "Turn" an int leaves one float parameter and two float defaults: slot 1 is a default's
        // but not the animator's.
        {"blend parameter past the floats",
         [=](ControllerConstant& c) {
             parameter(c, 4)->m_Type = kinetra::kValueInt;
             parameter(c, 4)->m_Index = 0;
             parameter(c, 0)->m_Index = 1;
         },
         "parameter 0: slot 1 of 1", withTurn},
        {"trigger past the bools",
         [=](ControllerConstant& c) {
             // With "Grounded" moved to the ints, "Jump" is alone among the bools and its slot of
             // 1 lies one past the end.
             parameter(c, 2)->m_Type = kinetra::kValueInt;
             parameter(c, 2)->m_Index = 0;
         },
         "parameter 3: slot 1 of 1"},
    };
    for (const Case& test : cases)
    {
        ControllerBuilder::Controller description = Sample();
        // Has to run before the build, as it adds a state and a parameter that the damage then
        // alters.
        if (test.extend)
            test.extend(description);
        AnimatorController& written = BuiltController(description, "Broken");
        // Shrinking a state's leaf records leaves them unwritten: the stored count is the damage.
        test.damage(*written.GetAsset());
        // Starts after building and damaging, so the one entry must come from writing, reading or
        // waking. A fault reported twice would fail the count.
        LogCapture log;
        AnimatorController& read = ReadBack(written);
        EXPECT_EQ(log.EntryCount(), 1u) << test.name;
        // Without this, a case that logged nothing would read the first message of an empty list
        // and take the remaining cases down with it.
        if (log.EntryCount() != 1u)
            continue;
        const std::string message = log.Messages()[0];
        // The reading controller was called "x". "Broken" in the message shows that the stored
        // name is already in place when the constant is refused.
        EXPECT_THAT(message, ::testing::StartsWith("Animator Controller Broken: the controller is damaged (")) << test.name;
        EXPECT_THAT(message, ::testing::HasSubstr(test.reason)) << test.name;
        EXPECT_EQ(read.GetAsset(), nullptr) << test.name;
        // Checked after waking: without a constant there is nothing to build bindings from.
        EXPECT_EQ(read.GetAnimationSetBindings(), nullptr) << test.name;
    }
}

// The evaluation reads a blend node's parameters only where it computes weights: a 1D node its X, a
// node of any other type both, and only when both are found. A parameter it does not read may be of
// any type: the controller loads.
TEST_F(AnimatorControllerTest, BlendParametersTheEvaluationDoesNotReadMayBeOfAnyType)
{
    using namespace kinetra::animation;
    // The root is a leaf made so after the build: leaves read no parameter, also one with children.
    const auto rootALeaf = [](ControllerConstant& c) { StateAt(c, 0, 2).m_BlendTreeConstantArray[0]->m_NodeArray[0].m_ClipID = 0; };
    // "Absent" and the empty name stand for parameters that the controller does not have. Each row
    // pairs a type other than float with a reason why it is not read.
    const struct
    {
        const char* name;
        uint32_t blendType;
        const char* x;
        const char* y;
        bool children;
        // Runs on the built constant, for a state that the description alone would not produce.
        std::function<void(ControllerConstant&)> adjust = nullptr;
    } rows[] = {
        {"simple directional, X missing, Y an int", kBlendSimpleDirectional2D, "Absent", "Lives", true},
        {"simple directional, X missing, Y a bool", kBlendSimpleDirectional2D, "Absent", "Grounded", true},
        {"freeform directional, Y missing, X an int", kBlendFreeformDirectional2D, "Lives", "Absent", true},
        {"freeform cartesian, Y missing, X a trigger", kBlendFreeformCartesian2D, "Jump", "Absent", true},
        {"a type past the known ones, no X, Y a bool", 4, "", "Grounded", true},
        {"1D, Y an int", kBlend1D, "Speed", "Lives", true},
        {"an interior node without children, an int and a bool", kBlendSimpleDirectional2D, "Lives", "Grounded", false},
        {"a leaf with children, an int and a bool", kBlendSimpleDirectional2D, "Lives", "Grounded", true, rootALeaf},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ControllerBuilder::Controller description = Sample();
        // Becomes state 2, the index that the leaf adjustment above uses.
        ControllerBuilder::State blended;
        blended.name = "Blended";
        ControllerBuilder::Node root, left, right;
        root.blendType = row.blendType;
        root.parameter = row.x;
        root.parameterY = row.y;
        left.clip = 1;
        right.clip = 2;
        if (row.children)
        {
            // Thresholds and positions are both given, so the same set-up serves the 1D row and
            // the 2D rows.
            root.children = {1, 2};
            root.thresholds = {0.0f, 1.0f};
            root.positions = {Vector2f(-1, 0), Vector2f(1, 0)};
            blended.motions = {{root, left, right}, {left}};
        }
        else
            blended.motions = {{root}, {left}};
        // Added as a copy, so the state must be complete by now.
        description.stateMachines[0].states.push_back(blended);
        AnimatorController& written = BuiltController(description, "Blended");
        if (row.adjust)
            row.adjust(*written.GetAsset());
        LogCapture log;
        AnimatorController& read = ReadBack(written);
        // The opposite of the damage test: no message, and both the constant and the bindings are
        // there.
        EXPECT_THAT(log.Messages(), ::testing::ElementsAre());
        EXPECT_NE(read.GetAsset(), nullptr);
        EXPECT_NE(read.GetAnimationSetBindings(), nullptr);
    }
}

// Counts and sizes beyond the data: the reader stays inside the bytes, reports, and keeps no constant.
TEST_F(AnimatorControllerTest, CountsBeyondTheDataStayInside)
{
    AnimatorController& written = BuiltController(Sample(), "Cut");
    // The good image from which every faulty one below is derived.
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);
    // "m_ControllerSize" of 4 GB, then the layer count raised past the bytes.
    dynamic_array<uint8_t> huge(bytes);
    const uint32_t size = 0xffffffffu;
    // The name takes 8 bytes: four for its length, then "Cut" padded from three to four. The
    // controller size is therefore at offset 8 and the layer count at 12. A longer name would move
    // both.
    std::memcpy(huge.data() + 8, &size, 4);
    // More than 268 million layers, far beyond what the data could hold, so the reader has to
    // compare the count with the bytes that are left.
    const int32_t layers = 0x10000000;
    std::memcpy(huge.data() + 12, &layers, 4);
    {
        AnimatorController& read = NewController("x");
        LogCapture log;
        ReadObjectFromVector(&read, huge);
        // At least one report is required; how many follow from the same damage is left open.
        EXPECT_GE(log.EntryCount(), 1u);
        EXPECT_EQ(read.GetAsset(), nullptr);
        // The 4 GB were never reserved, and what was read went with the arena.
        EXPECT_EQ(read.GetAllocator().GetFirstBlock(), nullptr);
        // Writing the refused controller stores an empty constant from an ordinary block.
        EXPECT_GT(WrittenBytes(read).size(), 0u);
        // The refused read left no block at all, so this one was made by the writing just before.
        ASSERT_NE(read.GetAllocator().GetFirstBlock(), nullptr);
        // Shows that the stored size of 4 GB was not kept as the size for the next block either.
        EXPECT_LE(read.GetAllocator().GetFirstBlock()->m_Capacity, 4096u);
    }
    // Cut short anywhere: nothing of a partial read is kept.
    for (size_t cut = 16; cut < bytes.size(); cut += 37)
    {
        dynamic_array<uint8_t> shortened(kMemTempAlloc);
        // The shortest cut keeps 16 bytes: the name, the size and the layer count. Steps of 37
        // give 16, 53, 90 and so on, so the data ends at different places within a field and not
        // just on four-byte borders.
        shortened.assign(bytes.begin(), bytes.begin() + cut);
        AnimatorController& read = NewController("x");
        LogCapture log;
        ReadObjectFromVector(&read, shortened);
        // This also holds for cuts near the end, where the constant itself may be complete and
        // just the names or clips after it are missing.
        EXPECT_EQ(read.GetAsset(), nullptr) << "cut at " << cut;
    }
}

TEST_F(AnimatorControllerTest, ChangesReachTheControllersUsers)
{
    const ControllerBuilder::Controller description = Sample();
    AnimatorController& controller = BuiltController(description);
    // Attached before the first waking, so a message sent by either of the two calls below would
    // be recorded.
    Object& user = NewControllerUser(controller);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Waking a controller, also for the second time, is not a change for its users.
    EXPECT_TRUE(ControllerUserCalls().empty());

    // A clip the controller registered goes: its users hear of it as a controller change, and the
    // bindings, which pointed into the clip, are built anew without it.
    const QuarnEngine::Animation::AnimationSetBindings* before = controller.GetAnimationSetBindings();
    ASSERT_NE(before, nullptr);
    // The clip is destroyed directly and the controller is not called: it has to learn of it from
    // the clip.
    DestroySingleObject(description.clips[1]);
    // Walk stands once in the list, and the user hears of its end exactly once.
    EXPECT_THAT(ControllerUserCalls(), ::testing::ElementsAre(user.GetInstanceID()));
    const QuarnEngine::Animation::AnimationSetBindings* after = controller.GetAnimationSetBindings();
    ASSERT_NE(after, nullptr);
    // From here on the old pointer serves as an address to compare with and is not followed.
    EXPECT_NE(after, before);
    // Clip list: Idle, then Move's leaves (Idle, Walk, Run), then the synced leaf: Walk was entry 2.
    EXPECT_EQ(after->animationSet->m_ClipRecords[2].m_MuscleConstant, nullptr);
    // Entry 1 is Idle's leaf in Move's tree, which the loss of Walk leaves as it was.
    EXPECT_NE(after->animationSet->m_ClipRecords[1].m_MuscleConstant, nullptr);
    // The record of the missing clip stays as an empty place. If it were removed, the leaf offsets
    // stored in the states would point to the wrong clips.
    EXPECT_EQ(after->animationSet->m_ClipRecordCount, 5u);

    // Reading the controller again drops what was built from the old constant and says so.
    ControllerUserCalls().clear();
    // The bytes are written out in full before reading starts, so the controller can be read from
    // its own data.
    ReadObjectFromVector(&controller, WrittenBytes(controller));
    EXPECT_THAT(ControllerUserCalls(), ::testing::ElementsAre(user.GetInstanceID()));

    // A destroyed controller tells its users before it goes.
    ControllerUserCalls().clear();
    DestroySingleObject(&controller);
    // The number of messages is left open here. What matters is that one arrives, and that the
    // first goes to this user.
    EXPECT_FALSE(ControllerUserCalls().empty());
    EXPECT_EQ(ControllerUserCalls()[0], user.GetInstanceID());
}

// Loading builds the bindings once, also for a controller without layers or clips; the layout
// reaches the blend trees' needs (a 1D tree of three leaves blends two clips at once).
TEST_F(AnimatorControllerTest, AwakeFromLoadBuildsTheBindingsOnce)
{
    AnimatorController& controller = BuiltController(Sample());
    // Building a controller gives it a constant but no bindings; these come with the waking below.
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    const QuarnEngine::Animation::AnimationSetBindings* bindings = controller.GetAnimationSetBindings();
    ASSERT_NE(bindings, nullptr);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The same address as before, so pointers that others took from the bindings stay good when
    // the controller is woken again.
    EXPECT_EQ(controller.GetAnimationSetBindings(), bindings);
    const kinetra::animation::AnimationSet& set = *bindings->animationSet;
    EXPECT_EQ(set.m_BlendStateCapacity, 4u);
    // Counted by entries in the clip list and not by distinct clips: there are three clips, but
    // Idle is listed three times.
    EXPECT_EQ(set.m_ClipRecordCount, 5u);
    EXPECT_EQ(set.m_ControllerLayerCount, 2u);
    EXPECT_EQ(set.m_ControllerValueCount, 4u);

    AnimatorController& empty = NewController("Empty");
    // A controller that has no constant writes an empty one, so reading its own bytes gives it a
    // constant with no layers.
    ReadObjectFromVector(&empty, WrittenBytes(empty));
    ASSERT_NE(empty.GetAsset(), nullptr);
    empty.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(empty.GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(empty.GetAnimationSetBindings()->animationSet->m_ClipRecordCount, 0u);
    // Without clips or layers there is still room for two blend states, so the capacity is not 0
    // for an empty controller.
    EXPECT_EQ(empty.GetAnimationSetBindings()->animationSet->m_BlendStateCapacity, 2u);
}

namespace
{
class AnimatorOverrideControllerTest : public AnimatorControllerTest
{
protected:
    // The game registers no override controller: these tests add it.
    void SetUp() override
    {
        // Repeats the parent's set-up instead of calling it, because the engine must be created
        // with one more class and the parent would already have started it without.
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterControllerUserMessages);
        EngineBootstrapOptions options = ProbeEngineOptions({ClassID_Light});
        // Has to be in the options before the engine is made, or the override controller could not
        // be produced.
        options.classIDs.push_back(ClassID_AnimatorOverrideController);
        m_Engine = std::make_unique<ScopedEngine>(options);
        ControllerUserCalls().clear();
    }

    // The controller may be null, which leaves the reference empty. The object is returned without
    // being woken, so a test can still change its controller or its table.
    AnimatorOverrideController& NewOverride(RuntimeAnimatorController* controller, std::vector<AnimationClipOverride> entries = {})
    {
        AnimatorOverrideController* over = static_cast<AnimatorOverrideController*>(
            Object::Produce(ClassID_AnimatorOverrideController, 0, kMemBaseObject, kObjectCreateLocked));
        over->SetName("Override");
        over->GetController() = PPtr<RuntimeAnimatorController>(controller);
        for (const AnimationClipOverride& entry : entries)
            over->GetClips().push_back(entry);
        return *over;
    }

    PPtr<AnimationClip> BuiltClip(const char* name)
    {
        // Built, and not just created, so that the clip has the runtime constant with which the
        // binding records are compared.
        AnimationClip& clip = NewClip(name);
        EXPECT_TRUE(ClipBuilder::BuildInto(clip, {}, ClipBuilder::Settings()));
        return PPtr<AnimationClip>(&clip);
    }
};

// Instance IDs can also be compared for references that are null or lead to no object, which the
// override table has on purpose.
std::vector<int> Ids(const RuntimeAnimatorController::AnimationClipVector& clips)
{
    std::vector<int> ids;
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}
} // namespace

// The sample controller's clip list is Idle, Idle, Walk, Run, Idle: each case's table and the clips
// then played and registered, and the clip records the bindings get.
TEST_F(AnimatorOverrideControllerTest, OverrideTable)
{
    const ControllerBuilder::Controller description = Sample();
    AnimatorController& controller = BuiltController(description);
    // Woken before any override uses it, so the overrides start from a controller that is
    // complete.
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    const int idle = description.clips[0].GetInstanceID(), walk = description.clips[1].GetInstanceID(), run = description.clips[2].GetInstanceID();
    const PPtr<AnimationClip> crouchClip = BuiltClip("Crouch"), sprintClip = BuiltClip("Sprint");
    // The last number belongs to no object, so a reference with it is set but does not resolve.
    const int crouch = crouchClip.GetInstanceID(), sprint = sprintClip.GetInstanceID(), missing = 987654;
    struct Case
    {
        const char* name;
        // Each pair is an original clip and the clip to put in its place, as instance IDs.
        std::vector<std::pair<int, int> > entries;
        // The first list is what plays, where an unusable override gives way to the original. The
        // second is what the table asks for, unchanged: 0 for null, or the ID that does not
        // resolve.
        std::vector<int> played, registered;
    };
    const Case cases[] = {
        {"a clip used three times is replaced at every position", {{idle, crouch}},
         {crouch, crouch, walk, run, crouch}, {crouch, crouch, walk, run, crouch}},
        {"the first of two entries counts", {{walk, sprint}, {walk, crouch}}, {idle, idle, sprint, run, idle}, {idle, idle, sprint, run, idle}},
        {"an entry for a clip the controller lacks does nothing", {{sprint, crouch}}, {idle, idle, walk, run, idle},
         {idle, idle, walk, run, idle}},
        {"a null override plays the original and registers null", {{run, 0}}, {idle, idle, walk, run, idle}, {idle, idle, walk, 0, idle}},
        {"an override that does not resolve plays the original", {{run, missing}}, {idle, idle, walk, run, idle},
         {idle, idle, walk, missing, idle}},
    };
    for (const Case& test : cases)
    {
        std::vector<AnimationClipOverride> entries;
        for (const std::pair<int, int>& entry : test.entries)
            entries.push_back({PPtr<AnimationClip>(entry.first), PPtr<AnimationClip>(entry.second)});
        // Every row gets its own override over the same controller. The rows do not disturb each
        // other because the controller's own clip list is not altered.
        AnimatorOverrideController& over = NewOverride(&controller, entries);
        over.AwakeFromLoad(kDefaultAwakeFromLoad);
        // The originals stay visible whatever the table holds, at the same positions as the
        // replaced clips.
        EXPECT_EQ(Ids(over.GetOriginalClips()), std::vector<int>({idle, idle, walk, run, idle})) << test.name;
        EXPECT_EQ(Ids(over.GetAnimationClips()), test.played) << test.name;
        EXPECT_EQ(Ids(over.GetOverrideClips()), test.registered) << test.name;
        EXPECT_EQ(Ids(over.GetAnimationClipsToRegister()), test.registered) << test.name;
        // The override has no constant of its own: the states and layers are the controller's, and
        // just the clips differ.
        EXPECT_EQ(over.GetAsset(), controller.GetAsset()) << test.name;
        EXPECT_EQ(over.StringFromID(CRC32("Moving")), "Moving") << test.name;
        const QuarnEngine::Animation::AnimationSetBindings* bindings = over.GetAnimationSetBindings();
        ASSERT_NE(bindings, nullptr) << test.name;
        ASSERT_EQ(bindings->animationSet->m_ClipRecordCount, 5u) << test.name;
        for (uint32_t i = 0; i < 5; ++i)
        {
            // Taken from the list of played clips, in which each ID resolves, so the pointer can
            // be followed without a null check.
            AnimationClip* played = PPtr<AnimationClip>(test.played[i]);
            EXPECT_EQ(bindings->animationSet->m_ClipRecords[i].m_MuscleConstant, played->GetRuntimeAsset()) << test.name << " clip " << i;
        }
        // Asking again returns the bindings built the first time.
        EXPECT_EQ(over.GetAnimationSetBindings(), bindings) << test.name;
    }
}

// Without an overridden controller (missing, or a loop of overrides) nothing plays and the table is
// emptied when the bindings are asked for.
TEST_F(AnimatorOverrideControllerTest, NoOverriddenControllerEmptiesTheTable)
{
    const ControllerBuilder::Controller description = Sample();
    AnimatorController& controller = BuiltController(description);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Puts Walk in the place of Idle; the end of the test uses this to see which clip comes out.
    const AnimationClipOverride entry{description.clips[0], description.clips[1]};
    AnimatorOverrideController& unresolved = NewOverride(nullptr, {entry});
    // Not null, but with nothing behind it, so testing the reference for null would not be enough.
    unresolved.GetController() = PPtr<RuntimeAnimatorController>(987654);
    AnimatorOverrideController& first = NewOverride(&controller, {entry});
    AnimatorOverrideController& second = NewOverride(&first, {entry});
    // Closes the loop of first to second and back to first. It is set afterwards because the
    // second one needs the first to exist.
    first.GetController() = PPtr<RuntimeAnimatorController>(&second);
    for (AnimatorOverrideController* over : {&unresolved, &first, &second})
    {
        over->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Following the references from inside the loop has to end with no answer instead of going
        // round for ever.
        EXPECT_EQ(over->GetAsset(), nullptr);
        EXPECT_EQ(over->StringFromID(CRC32("Moving")), "");
        EXPECT_TRUE(over->GetAnimationClips().empty());
        // Waking and the questions above leave the table alone. It is emptied by the next line, so
        // the order of these checks matters.
        EXPECT_EQ(over->GetClips().size(), 1u);
        EXPECT_EQ(over->GetAnimationSetBindings(), nullptr);
        EXPECT_TRUE(over->GetClips().empty());
    }
    // A change message reaches the users once.
    Object& user = NewControllerUser(first);
    // Drops anything recorded so far, so just the call below is counted.
    ControllerUserCalls().clear();
    // The second override listens to the first and the first to the second, so the message could
    // come back round. The user must still get it exactly once.
    first.DidModifyOverriddenController();
    EXPECT_THAT(ControllerUserCalls(), ::testing::ElementsAre(user.GetInstanceID()));

    // An override of an override plays the end of the chain.
    AnimatorOverrideController& inner = NewOverride(&controller, {entry});
    AnimatorOverrideController& outer = NewOverride(&inner);
    // The outer override passes the question on through the inner one to the controller.
    EXPECT_EQ(outer.GetAsset(), controller.GetAsset());
    // The first entry is Idle, which the inner table replaces with Walk. The outer override has no
    // table, so it takes over the inner one's result and not the controller's.
    EXPECT_EQ(outer.GetAnimationClips()[0].GetInstanceID(), description.clips[1].GetInstanceID());
}

TEST_F(AnimatorOverrideControllerTest, StoredFormRoundTrips)
{
    // Needs no constant, because the override stores a reference to the controller and nothing of
    // its contents.
    AnimatorController& controller = NewController();
    const PPtr<AnimationClip> a = BuiltClip("A"), b = BuiltClip("B");
    // The second entry has no replacement, to see that a null reference keeps its place in the
    // table.
    AnimatorOverrideController& written = NewOverride(&controller, {{a, b}, {b, PPtr<AnimationClip>()}});
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);
    // Starts with no controller and an empty table, so whatever is found below was read from the
    // bytes.
    AnimatorOverrideController& read = NewOverride(nullptr);
    ReadObjectFromVector(&read, bytes);
    EXPECT_STREQ(read.GetName(), "Override");
    EXPECT_EQ(read.GetController().GetInstanceID(), controller.GetInstanceID());
    ASSERT_EQ(read.GetClips().size(), 2u);
    EXPECT_EQ(read.GetClips()[0].m_OriginalClip, a);
    EXPECT_EQ(read.GetClips()[0].m_OverrideClip, b);
    EXPECT_EQ(read.GetClips()[1].m_OriginalClip, b);
    EXPECT_TRUE(read.GetClips()[1].m_OverrideClip.IsNull());
    const dynamic_array<uint8_t> again = WrittenBytes(read);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);

    TypeTree tree;
    GenerateTypeTree(written, &tree);
    std::map<std::string, const TypeTree*> nodes;
    Flatten(tree, "", nodes);
    EXPECT_STREQ(nodes.at("Base")->m_Type.c_str(), "AnimatorOverrideController");
    // The reference has the type of the common base class, so another override can stand here as
    // well as a controller.
    EXPECT_STREQ(nodes.at("Base/m_Controller")->m_Type.c_str(), "PPtr<RuntimeAnimatorController>");
    EXPECT_STREQ(nodes.at("Base/m_Clips")->m_Type.c_str(), "vector");
    EXPECT_STREQ(nodes.at("Base/m_Clips/Array/data")->m_Type.c_str(), "AnimationClipOverride");
    EXPECT_STREQ(nodes.at("Base/m_Clips/Array/data/m_OriginalClip")->m_Type.c_str(), "PPtr<AnimationClip>");
    EXPECT_STREQ(nodes.at("Base/m_Clips/Array/data/m_OverrideClip")->m_Type.c_str(), "PPtr<AnimationClip>");
}

// The overridden controller's changes and those of the override's own clips reach the override's
// users, and its next bindings are built anew; a destroyed override tells its users first.
TEST_F(AnimatorOverrideControllerTest, ChangesReachTheOverridesUsers)
{
    const ControllerBuilder::Controller description = Sample();
    AnimatorController& controller = BuiltController(description);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    const PPtr<AnimationClip> crouch = BuiltClip("Crouch");
    AnimatorOverrideController& over = NewOverride(&controller, {{description.clips[2], crouch}});
    // Added before the override is woken, since the waking itself is expected to send a message.
    Object& user = NewControllerUser(over);
    over.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Unlike a plain controller, an override tells its users when it is woken, and it does so
    // once.
    EXPECT_THAT(ControllerUserCalls(), ::testing::ElementsAre(user.GetInstanceID()));
    // Asking here makes the bindings exist before the changes, so the steps below test rebuilding
    // them and not the first build.
    ASSERT_NE(over.GetAnimationSetBindings(), nullptr);

    // Record 2 played Walk; record 3 played Crouch in place of Run, which plays again once Crouch goes.
    const kinetra::animation::ClipMuscleConstant* run = description.clips[2]->GetRuntimeAsset();
    struct Step
    {
        const char* name;
        std::function<void()> change;
        // The position in the clip list of the record that the step should alter.
        uint32_t record;
        const kinetra::animation::ClipMuscleConstant* played;
    };
    // The steps build on each other: Walk is already gone when Crouch is destroyed. An original
    // that is lost leaves an empty record, while a lost override gives way to the original, which
    // still exists.
    const Step steps[] = {
        {"a clip of the overridden controller goes", [&] { DestroySingleObject(description.clips[1]); }, 2, nullptr},
        {"the override's own clip goes", [&] { DestroySingleObject(crouch); }, 3, run},
    };
    for (const Step& step : steps)
    {
        ControllerUserCalls().clear();
        step.change();
        // Checks that the user is told, not how often, since one loss may reach the override by
        // more than one way.
        EXPECT_THAT(ControllerUserCalls(), ::testing::Contains(user.GetInstanceID())) << step.name;
        // Asking for the bindings is enough to get them rebuilt; the override is not woken again
        // in between.
        const QuarnEngine::Animation::AnimationSetBindings* rebuilt = over.GetAnimationSetBindings();
        ASSERT_NE(rebuilt, nullptr) << step.name;
        EXPECT_EQ(rebuilt->animationSet->m_ClipRecords[step.record].m_MuscleConstant, step.played) << step.name;
        // Idle's record stays filled, so a rebuild after losing one clip does not lose the others.
        EXPECT_NE(rebuilt->animationSet->m_ClipRecords[0].m_MuscleConstant, nullptr) << step.name;
    }

    ControllerUserCalls().clear();
    DestroySingleObject(&over);
    ASSERT_FALSE(ControllerUserCalls().empty());
    // The user is still linked when the override goes and must be the first to hear of it.
    EXPECT_EQ(ControllerUserCalls()[0], user.GetInstanceID());
}
