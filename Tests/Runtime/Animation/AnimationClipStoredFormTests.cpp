// The clip's stored form: round trips through the engine's writer and reader, exact bytes, the type
// tree, exact container sizes, compressed rotation curves, and damaged data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/Math/CompressedAnimationCurve.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Copies the half-open range [begin, end), so equal bounds give an empty array, as the first pass
// of the cut-short test needs. Nothing here checks the bounds: callers must keep begin <= end <=
// bytes.size().
dynamic_array<uint8_t> Slice(const dynamic_array<uint8_t>& bytes, size_t begin, size_t end)
{
    dynamic_array<uint8_t> slice(kMemTempAlloc);
    slice.assign(bytes.begin() + begin, bytes.begin() + end);
    return slice;
}

// Concatenates the parts in the order given, with no padding between them. A caller that builds a
// clip from pieces must therefore cut them where the stored fields are already aligned to 4 bytes.
dynamic_array<uint8_t> Join(std::initializer_list<dynamic_array<uint8_t> > parts)
{
    dynamic_array<uint8_t> joined(kMemTempAlloc);
    for (const dynamic_array<uint8_t>& part : parts)
        for (uint8_t byte : part)
            joined.push_back(byte);
    return joined;
}

bool StartsWith(const dynamic_array<uint8_t>& bytes, const dynamic_array<uint8_t>& prefix)
{
    // The size test comes first so that memcmp never reads past the end of a shorter array. An
    // empty prefix matches everything.
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool EndsWith(const dynamic_array<uint8_t>& bytes, const dynamic_array<uint8_t>& suffix)
{
    // The size test also protects the subtraction: with fewer bytes than the suffix, the unsigned
    // difference would wrap and the pointer would lie far outside the array.
    return bytes.size() >= suffix.size() && std::memcmp(bytes.data() + bytes.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

// What the type tree test compares for one node. Alignment is kept apart from the other meta
// flags, so the table of expected nodes can state each of them plainly.
struct TreeNode
{
    std::string type;
    int version;
    int meta; // without the alignment bits
    // The stored size in bytes, or -1 when the node holds something of variable length such as a
    // string or an array.
    int byteSize;
    // Set only from the node's own alignment flag. The flag that merely says some child is aligned
    // is masked out of meta and not kept here.
    bool aligned;
};

// Every node of the tree by its path of names ("Base/m_Bounds/m_Center"), and the paths in order.
void Flatten(const TypeTree& node, const std::string& parent, std::map<std::string, TreeNode>& nodes, std::vector<std::string>& order)
{
    // The root has no parent and gives just its name, "Base". Below it each level adds "/" and its
    // name, so an array element reads as ".../Array/data".
    const std::string path = parent.empty() ? std::string(node.m_Name.c_str()) : parent + "/" + node.m_Name.c_str();
    // Paths are the keys, so of two siblings with the same name only the later one would remain in
    // the map. The order list keeps a line for both.
    nodes[path] = TreeNode{node.m_Type.c_str(), node.m_Version, node.m_MetaFlag & ~int(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag),
                           node.m_ByteSize, (node.m_MetaFlag & kAlignBytesFlag) != 0};
    // This line takes the raw meta flag with both alignment bits, unlike the map. Comparing the
    // lists of two clips therefore also catches a difference in alignment or in the order of the
    // nodes.
    order.push_back(path + " " + node.m_Type.c_str() + " " + std::to_string(node.m_Version) + " " + std::to_string(node.m_MetaFlag) +
                    " " + std::to_string(node.m_ByteSize));
    for (const TypeTree& child : node.m_Children)
        Flatten(child, path, nodes, order);
}

// Rotation keys carry their time and value's rotation within the packing's steps.
void ExpectRotationKeysNear(const AnimationCurveQuat& expected, const AnimationCurveQuat& actual, const char* what)
{
    // A fatal failure here returns from this helper only, not from the test that called it. It is
    // needed because the loop reads both curves by the same index.
    ASSERT_EQ(actual.GetKeyCount(), expected.GetKeyCount()) << what;
    for (int i = 0; i < expected.GetKeyCount(); ++i)
    {
        const auto& e = expected.GetKey(i);
        const auto& a = actual.GetKey(i);
        // Times are stored in whole hundredths, rounded down: 0.337 gives floor(33.7001) = 33 and
        // reads back as 0.33. The added 1e-4 keeps a time that is a whole hundredth from dropping
        // one step when the float product lands just below the integer.
        EXPECT_FLOAT_EQ(a.time, std::floor(e.time * 100.0f + 1e-4f) * 0.01f) << what << " key " << i;
        for (int c = 0; c < 4; ++c)
        {
            // Values are compared component by component with a fixed tolerance, so a quaternion
            // that came back with all signs flipped would fail, although it stands for the same
            // rotation.
            EXPECT_NEAR(a.value[c], e.value[c], 0.003f) << what << " key " << i;
            // Slopes take 6 bits over the range of all of them (here within [-1, 1]).
            EXPECT_NEAR(a.inSlope[c], e.inSlope[c], 2.0f / 63.0f) << what << " key " << i;
            EXPECT_NEAR(a.outSlope[c], e.outSlope[c], 2.0f / 63.0f) << what << " key " << i;
        }
    }
}

// The bytes of a clip: name, type, flags, then the plain rotation curves.
constexpr size_t RotationCurvesOffset(size_t nameLength)
{
    // A string is an int32 length followed by its characters, padded to a multiple of 4. Then come
    // the int32 type and the two bool flags, padded to 4. For "Packed" that is 4 + 8 + 4 + 4 = 20,
    // for "Mix" 4 + 4 + 4 + 4 = 16.
    return 4 + (nameLength + 3) / 4 * 4 + 4 + 4;
}
} // namespace

TEST_F(AnimationClipTest, RoundTripKeepsEveryField)
{
    AnimationClip& written = NewClip("Run");
    FillClip(written);
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);

    // The clip starts with a different name, so finding "Run" afterwards proves the name came from
    // the bytes.
    AnimationClip& read = NewClip("other");
    LogCapture log;
    // Reading, the consistency check and the awake call run in this order here and in the damage
    // tests below, so the checks see a clip that went through the whole sequence. The log must
    // stay empty throughout.
    ReadObjectFromVector(&read, bytes);
    read.CheckConsistency();
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre());
    EXPECT_STREQ(read.GetName(), "Run");
    EXPECT_EQ(read.GetAnimationType(), AnimationClip::kGeneric);
    EXPECT_FALSE(read.GetUseHighQualityCurve());
    EXPECT_EQ(read.GetSampleRate(), 30.0f);
    EXPECT_EQ(read.GetWrapMode(), 2);
    EXPECT_EQ(read.GetBounds().GetExtent(), Vector3f(4, 5, 6));
    ASSERT_EQ(read.GetRotationCurves().size(), 2u);
    EXPECT_EQ(read.GetRotationCurves()[1].path, "Hips/Spine");
    EXPECT_EQ(read.GetRotationCurves()[0].curve.GetPreInfinity(), 1);
    // The keys are compared as raw memory, so times, values and slopes must match bit for bit.
    // Plain curves have no quantising that would excuse a small difference.
    EXPECT_EQ(std::memcmp(read.GetRotationCurves()[0].curve.GetKeys().data(), written.GetRotationCurves()[0].curve.GetKeys().data(),
                          3 * sizeof(KeyframeTpl<Quaternionf>)),
              0);
    EXPECT_EQ(read.GetScaleCurves()[0].path, "Hips/Spine/Chest");
    EXPECT_EQ(read.GetFloatCurves()[0].attribute, "m_Intensity");
    EXPECT_EQ(read.GetFloatCurves()[0].script.GetInstanceID(), 1234);
    EXPECT_EQ(read.GetFloatCurves()[0].curve.GetKey(2).value, 2.0f);
    ASSERT_EQ(read.GetPPtrCurves()[0].curve.size(), 2u);
    EXPECT_EQ(read.GetPPtrCurves()[0].curve[1].value.GetInstanceID(), 44);
    ASSERT_EQ(read.GetEvents().size(), 2u);
    EXPECT_EQ(read.GetEvents()[0].stringParameter, "left");
    EXPECT_EQ(read.GetEvents()[1].objectReferenceParameter.GetInstanceID(), 46);
    EXPECT_EQ(read.GetEvents()[1].messageOptions, 1);
    ASSERT_EQ(read.GetBindingConstant().genericBindings.size(), 2u);
    const GenericBinding& binding = read.GetBindingConstant().genericBindings[1];
    EXPECT_EQ(binding.attribute, 0xABCDEF01u);
    EXPECT_EQ(binding.script.GetInstanceID(), 48);
    EXPECT_EQ(binding.classID, 114);
    EXPECT_EQ(binding.customType, 24);
    EXPECT_EQ(binding.isPPtrCurve, 1);
    EXPECT_EQ(read.GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), 50);

    kinetra::animation::ClipMuscleConstant* muscle = read.GetRuntimeAsset();
    // Fatal, because the lines below follow this pointer and the offset pointers behind it into
    // the streamed, dense and constant data.
    ASSERT_NE(muscle, nullptr);
    EXPECT_EQ(read.GetMuscleClipSize(), 1800u);
    EXPECT_EQ(read.GetLength(), 1.5f);
    EXPECT_EQ(muscle->m_DeltaPose.m_DoFArray[51], 0.25f);
    EXPECT_EQ(muscle->m_MotionStopX.t.z(), 2.0f);
    EXPECT_EQ(muscle->m_Clip->m_StreamedClip.data[6], 99u);
    EXPECT_EQ(muscle->m_Clip->m_DenseClip.m_SampleArray[0], 0.125f);
    EXPECT_EQ(muscle->m_Clip->m_ConstantClip.data[0], -1.0f);
    ASSERT_EQ(muscle->m_Clip->m_Binding->m_Count, 3u);
    EXPECT_EQ(muscle->m_Clip->m_Binding->m_ValueArray[2].m_ID, 502u);
    EXPECT_EQ(muscle->m_ValueArrayDelta[2].m_Start, 6.0f);
    // The muscle clip lies in the clip's own arena, whose first block is what the file says it needs.
    const kinetra::memory::ChainedAllocator::Block* block = read.GetClipAllocator().GetFirstBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_Capacity, 1800u);
    // The muscle clip has to start inside the half-open range of the first block. A pointer equal
    // to m_Data + m_Capacity would already be one past the arena.
    const uint8_t* muscleAddress = reinterpret_cast<const uint8_t*>(muscle);
    EXPECT_TRUE(muscleAddress >= block->m_Data && muscleAddress < block->m_Data + block->m_Capacity);

    // Nothing was lost or added: the clip read writes the same bytes.
    const dynamic_array<uint8_t> again = WrittenBytes(read);
    // The sizes must be equal before memcmp runs over bytes.size() bytes of both arrays.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

// Builds the expected bytes by hand and compares the start and the end of the stored clip. The
// muscle clip lies between the two parts and is not compared byte by byte here.
TEST_F(AnimationClipTest, BytesAsTheFieldsLayThemOut)
{
    AnimationClip& clip = NewClip("Clip");
    clip.GetPositionCurves().resize(1);
    clip.GetPositionCurves()[0].path = "Hips1";
    clip.GetBindingConstant().genericBindings.resize_initialized(1);
    GenericBinding& binding = clip.GetBindingConstant().genericBindings[0];
    // Each byte of the number differs, so a swapped byte order or a field written in the wrong
    // place shows up in the comparison. The class ID below does the same for a 16-bit field.
    binding.path = 0x01020304u;
    binding.attribute = 3;
    binding.script = PPtr<Object>(-8);
    binding.classID = 0x0506;
    binding.customType = 7;
    binding.isPPtrCurve = 1;
    // Checked before the write, so that the muscle clip found at the end of the test can only have
    // come from writing.
    ASSERT_EQ(clip.GetMuscleClip(), nullptr);
    const dynamic_array<uint8_t> bytes = WrittenBytes(clip);

    StoredBytes head;
    head.String("Clip").Int32(1).Byte(0).Byte(1).Align(); // two pad bytes after the bools
    head.Int32(0).Int32(0); // no plain and no compressed rotation curves
    // One curve, then its count of keys, its two infinity modes and its path. "Hips1" takes 4
    // bytes for the length and 8 for five characters with three pad bytes.
    head.Int32(1).Int32(0).Int32(2).Int32(2).String("Hips1"); // a curve without keys; its path in 12 bytes
    // Three empty sets (scale, float and object-reference curves), then the default sample rate of
    // 60 and the wrap mode 0. The six floats after them are the centre and extent of the bounds.
    head.Int32(0).Int32(0).Int32(0).Float(60).Int32(0);
    for (int i = 0; i < 6; ++i)
        head.Float(0);
    head.UInt32(0);
    // 16 bytes up to the flags, 8 for the two empty rotation sets, 28 for the position curve, 12
    // for three empty sets, 8 for sample rate and wrap mode, 24 for the bounds and 4 for the
    // muscle clip size make 100.
    EXPECT_EQ(head.Bytes().size(), 100u);
    EXPECT_TRUE(StartsWith(bytes, head.Bytes()));

    StoredBytes tail;
    // The count comes first and is not part of the 20 bytes: path 4, attribute 4, script reference
    // 8, class ID 2 and two single bytes. The fields already end on a multiple of 4.
    tail.Int32(1).UInt32(0x01020304u).UInt32(3).Int32(-8).Int32(0).Int16(0x0506).Byte(7).Byte(1); // 20 bytes, no padding
    tail.Int32(0); // no object-reference mapping
    tail.Int32(0); // an empty event array: one int32 0
    EXPECT_TRUE(EndsWith(bytes, tail.Bytes()));

    // Writing made a default muscle clip for the clip, without a size.
    ASSERT_NE(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(clip.GetMuscleClip()->m_StopTime, 1.0f);
    EXPECT_TRUE(clip.GetMuscleClip()->m_KeepOriginalPositionY);
    EXPECT_EQ(clip.GetRuntimeAsset(), nullptr);
    // The first write had no muscle clip to start from and the second one does. Equal sizes show
    // that the default made on the way is stored just as an existing one is.
    EXPECT_EQ(WrittenBytes(clip).size(), bytes.size());
}

// The tree describes the type and not the data, so a filled clip, a compressed one and an empty
// one must give identical trees. The table then fixes type, version, flags and size for chosen
// nodes.
TEST_F(AnimationClipTest, TypeTreeIsTheSameForEveryClip)
{
    AnimationClip& plain = NewClip("A");
    FillClip(plain);
    AnimationClip& compressed = NewClip("B");
    FillClip(compressed);
    compressed.SetCompressed(true);
    AnimationClip& empty = NewClip("C");

    std::vector<std::string> lines[3];
    std::map<std::string, TreeNode> nodes;
    int index = 0;
    for (AnimationClip* clip : {&plain, &compressed, &empty})
    {
        TypeTree tree;
        GenerateTypeTree(*clip, &tree);
        // The map is cleared for each clip and ends up holding the empty clip's tree. That is
        // enough for the checks below, since the ordered lists of all three clips are compared
        // first.
        nodes.clear();
        Flatten(tree, "", nodes, lines[index++]);
    }
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
    // Unlike writing, building the tree must not give the clip a muscle clip.
    EXPECT_EQ(empty.GetMuscleClip(), nullptr);

    std::vector<std::string> fields;
    // Keeps the direct children of the root: the path starts with "Base/", which is 5 characters
    // long, and has no further slash from there on. "Base/m_Bounds" passes and
    // "Base/m_Bounds/m_Center" does not.
    for (const auto& [path, node] : nodes)
        if (path.rfind("Base/", 0) == 0 && path.find('/', 5) == std::string::npos)
            fields.push_back(path.substr(5));
    EXPECT_THAT(fields, ::testing::UnorderedElementsAre("m_Name", "m_AnimationType", "m_Compressed", "m_UseHighQualityCurve", "m_RotationCurves",
                                                        "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves",
                                                        "m_PPtrCurves", "m_SampleRate", "m_WrapMode", "m_Bounds", "m_MuscleClipSize",
                                                        "m_MuscleClip", "m_ClipBindingConstant", "m_Events"));

    struct Expected
    {
        std::string path;
        TreeNode node;
    };
    const std::string rotationKey = "Base/m_RotationCurves/Array/data/curve/m_Curve/Array/data";
    const std::string pose = "Base/m_MuscleClip/m_DeltaPose";
    // Sizes are sums of stored fields. A key has a time, a value and two slopes: 4 + 3 x 16 = 52
    // for a quaternion, 4 + 3 x 12 = 40 for a vector and 4 + 3 x 4 = 16 for a float. An
    // object-reference key is 4 + 8 = 12.
    const Expected expected[] = {
        {"Base", {"AnimationClip", 4, 0, -1, false}},
        {"Base/m_AnimationType", {"int", 1, 0, 4, false}},
        {"Base/m_Compressed", {"bool", 1, 0x10, 1, false}},
        {"Base/m_UseHighQualityCurve", {"bool", 1, 0x10, 1, true}},
        {"Base/m_RotationCurves", {"vector", 1, 0x1, -1, false}},
        {"Base/m_RotationCurves/Array/data", {"QuaternionCurve", 1, 0x1, -1, false}},
        {"Base/m_RotationCurves/Array/data/curve", {"AnimationCurve", 2, 0x1, -1, false}},
        {"Base/m_RotationCurves/Array/data/path", {"string", 1, 0x1, -1, false}},
        {rotationKey, {"Keyframe", 1, 0x1, 52, false}},
        {rotationKey + "/time", {"float", 1, 0x1, 4, false}},
        {rotationKey + "/value", {"Quaternionf", 1, 0x200001, 16, false}},
        {rotationKey + "/outSlope/w", {"float", 1, 0x200001, 4, false}},
        {"Base/m_PositionCurves/Array/data/curve/m_Curve/Array/data", {"Keyframe", 1, 0x1, 40, false}},
        {"Base/m_PositionCurves/Array/data/curve/m_Curve/Array/data/inSlope", {"Vector3f", 1, 0x200001, 12, false}},
        {"Base/m_FloatCurves/Array/data/curve/m_Curve/Array/data", {"Keyframe", 1, 0x1, 16, false}},
        {"Base/m_FloatCurves/Array/data/curve/m_PreInfinity", {"int", 1, 0x1, 4, false}},
        {"Base/m_FloatCurves/Array/data/script", {"PPtr<MonoScript>", 1, 0x1, 8, false}},
        {"Base/m_FloatCurves/Array/data/script/m_FileID", {"int", 1, 0x1, 4, false}},
        {"Base/m_PPtrCurves/Array/data/curve/Array/data", {"PPtrKeyframe", 1, 0x1, 12, false}},
        {"Base/m_CompressedRotationCurves/Array/data", {"CompressedAnimationCurve", 1, 0x1, -1, false}},
        {"Base/m_CompressedRotationCurves/Array/data/m_Values", {"PackedBitVector", 1, 0x1, -1, false}},
        {"Base/m_CompressedRotationCurves/Array/data/m_Values/m_Data", {"vector", 1, 0x1, -1, true}},
        {"Base/m_CompressedRotationCurves/Array/data/m_Slopes/m_BitSize", {"UInt8", 1, 0x1, 1, true}},
        {"Base/m_SampleRate", {"float", 1, 0, 4, false}},
        {"Base/m_Bounds", {"AABB", 1, 0, 24, false}},
        {"Base/m_Bounds/m_Center", {"Vector3f", 1, 0x200000, 12, false}},
        {"Base/m_Bounds/m_Extent/z", {"float", 1, 0x200000, 4, false}},
        {"Base/m_MuscleClipSize", {"unsigned int", 1, 0, 4, false}},
        {"Base/m_MuscleClip", {"ClipMuscleConstant", 2, 0, -1, false}},
        {pose, {"HumanPose", 1, 0, -1, false}},
        {pose + "/m_RootX", {"xform", 1, 0, 48, false}},
        {pose + "/m_RootX/q", {"float4", 1, 0, 16, false}},
        {pose + "/m_GoalArray", {"staticvector", 1, 0, -1, false}},
        {pose + "/m_GoalArray/Array/data", {"HumanGoal", 1, 0, 56, false}},
        {pose + "/m_LeftHandPose/m_DoFArray/Array/data", {"float", 1, 0, 4, false}},
        {"Base/m_MuscleClip/m_AverageSpeed", {"float4", 1, 0, 16, false}},
        {"Base/m_MuscleClip/m_Clip", {"OffsetPtr", 1, 0, -1, false}},
        {"Base/m_MuscleClip/m_Clip/data", {"Clip", 1, 0, -1, false}},
        {"Base/m_MuscleClip/m_Clip/data/m_StreamedClip/data", {"vector", 1, 0, -1, false}},
        {"Base/m_MuscleClip/m_Clip/data/m_DenseClip/m_SampleArray/Array/data", {"float", 1, 0, 4, false}},
        {"Base/m_MuscleClip/m_Clip/data/m_Binding/data", {"ValueArrayConstant", 1, 0, -1, false}},
        {"Base/m_MuscleClip/m_Clip/data/m_Binding/data/m_ValueArray/Array/data", {"ValueConstant", 1, 0, 16, false}},
        {"Base/m_MuscleClip/m_IndexArray", {"staticvector", 1, 0, -1, false}},
        {"Base/m_MuscleClip/m_ValueArrayDelta/Array/data", {"ValueDelta", 1, 0, 8, false}},
        {"Base/m_MuscleClip/m_HeightFromFeet", {"bool", 1, 0, 1, true}},
        {"Base/m_ClipBindingConstant", {"AnimationClipBindingConstant", 1, 0, -1, false}},
        {"Base/m_ClipBindingConstant/genericBindings/Array/data", {"GenericBinding", 1, 0, 20, false}},
        {"Base/m_ClipBindingConstant/genericBindings/Array/data/classID", {"UInt16", 1, 0, 2, false}},
        {"Base/m_ClipBindingConstant/pptrCurveMapping/Array/data", {"PPtr<Object>", 1, 0, 8, false}},
        {"Base/m_Events/Array/data", {"AnimationEvent", 1, 0x1, -1, false}},
        {"Base/m_Events/Array/data/messageOptions", {"int", 1, 0x1, 4, false}},
    };
    for (const Expected& e : expected)
    {
        auto found = nodes.find(e.path);
        // Fatal, because the iterator is dereferenced right after. A renamed field therefore stops
        // the test here and prints its path.
        ASSERT_TRUE(found != nodes.end()) << e.path;
        const TreeNode& node = found->second;
        EXPECT_EQ(node.type, e.node.type) << e.path;
        EXPECT_EQ(node.version, e.node.version) << e.path;
        EXPECT_EQ(node.meta, e.node.meta) << e.path;
        EXPECT_EQ(node.byteSize, e.node.byteSize) << e.path;
        EXPECT_EQ(node.aligned, e.node.aligned) << e.path;
    }
    // The small-value mark sits on exactly the Vector3f and Quaternionf nodes and what they hold.
    for (const auto& [path, node] : nodes)
    {
        const bool own = node.type == "Vector3f" || node.type == "Quaternionf";
        const size_t slash = path.rfind('/');
        // The root has no slash and inherits nothing. For every other path the parent is already
        // in the map, since Flatten records a node before its children, so the [] lookup adds no
        // entry during the loop.
        const bool inherited = slash != std::string::npos && (nodes[path.substr(0, slash)].meta & 0x200000) != 0;
        EXPECT_EQ((node.meta & 0x200000) != 0, own || inherited) << path;
    }
}

// Reads into a clip that already holds more elements and more capacity than the file has. The
// containers must end at exactly the stored count, with neither old elements nor spare storage
// left over.
TEST_F(AnimationClipTest, ContainersReadToExactlyTheirStoredCounts)
{
    AnimationClip& written = NewClip();
    written.GetFloatCurves().resize(3);
    for (AnimationClip::FloatCurve& curve : written.GetFloatCurves())
        curve.curve = FloatCurveOf({0.0f, 1.0f});
    written.GetPPtrCurves().resize(1);
    written.GetPPtrCurves()[0].curve.resize(3);
    AnimationClip& empty = NewClip();
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);
    const dynamic_array<uint8_t> emptyBytes = WrittenBytes(empty);

    AnimationClip& read = NewClip();
    // Ten old curves against three stored ones, and five old keys with room for twenty against two
    // stored ones. Leftovers of either kind would show in the size or capacity checks.
    read.GetFloatCurves().resize(10);
    read.GetFloatCurves()[0].curve = FloatCurveOf({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    read.GetFloatCurves()[0].curve.GetKeys().reserve(20);
    // A stale value in an element that the read fills again. It must be 0 afterwards, so reused
    // elements have to be reset and not just overwritten field by field.
    read.GetFloatCurves()[1].hash = 77;
    read.GetPPtrCurves().resize(1);
    read.GetPPtrCurves()[0].curve.reserve(8);
    read.GetEvents().resize(4);
    ReadObjectFromVector(&read, bytes);
    ASSERT_EQ(read.GetFloatCurves().size(), 3u);
    EXPECT_EQ(read.GetFloatCurves().capacity(), 3u);
    EXPECT_EQ(read.GetFloatCurves()[0].curve.GetKeys().size(), 2u);
    EXPECT_EQ(read.GetFloatCurves()[0].curve.GetKeys().capacity(), 2u);
    // A curve read anew has no binder identity yet.
    EXPECT_EQ(read.GetFloatCurves()[1].hash, 0u);
    EXPECT_EQ(read.GetPPtrCurves()[0].curve.size(), 3u);
    EXPECT_EQ(read.GetPPtrCurves()[0].curve.capacity(), 3u);
    EXPECT_TRUE(read.GetEvents().empty());
    EXPECT_EQ(read.GetEvents().capacity(), 0u);

    // The same object is read a second time, now from an empty clip, so the storage allocated by
    // the first read has to be released as well.
    ReadObjectFromVector(&read, emptyBytes);
    EXPECT_TRUE(read.GetFloatCurves().empty());
    EXPECT_EQ(read.GetFloatCurves().capacity(), 0u);
    EXPECT_TRUE(read.GetPPtrCurves().empty());
}

TEST_F(AnimationClipTest, CompressedRotationCurvesReadBackQuantised)
{
    AnimationClip& written = NewClip("Packed");
    FillClip(written);
    // 0.337 is not a whole hundredth, so the rounding down of key times becomes visible. The
    // infinity modes 0 and 1 differ, so swapping them would be noticed.
    written.GetRotationCurves()[1].curve = RotationCurve({0.25f, 0.337f, 2.0f}, 0, 1);
    written.SetCompressed(true);
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);
    // The count of plain rotation curves sits at offset 20 for the six-letter name. It must be 0,
    // because a compressed clip stores its rotation curves only in the packed set.
    int32_t plainCount;
    std::memcpy(&plainCount, bytes.data() + RotationCurvesOffset(6), 4);
    EXPECT_EQ(plainCount, 0);
    // The clip keeps its own curves when written.
    EXPECT_EQ(written.GetRotationCurves()[1].curve.GetKey(1).time, 0.337f);

    AnimationClip& read = NewClip();
    LogCapture log;
    ReadObjectFromVector(&read, bytes);
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre());
    EXPECT_TRUE(read.GetCompressed());
    ASSERT_EQ(read.GetRotationCurves().size(), 2u);
    EXPECT_EQ(read.GetRotationCurves().capacity(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const AnimationClip::QuaternionCurve& expected = written.GetRotationCurves()[i];
        const AnimationClip::QuaternionCurve& actual = read.GetRotationCurves()[i];
        EXPECT_EQ(actual.path, expected.path);
        EXPECT_EQ(actual.curve.GetPreInfinity(), expected.curve.GetPreInfinity());
        EXPECT_EQ(actual.curve.GetPostInfinity(), expected.curve.GetPostInfinity());
        ExpectRotationKeysNear(expected.curve, actual.curve, expected.path.c_str());
    }
    EXPECT_FLOAT_EQ(read.GetRotationCurves()[1].curve.GetKey(1).time, 0.33f);
    // The other curves are stored as they are.
    EXPECT_EQ(read.GetPositionCurves()[0].curve.GetKey(1).value, written.GetPositionCurves()[0].curve.GetKey(1).value);
}

TEST_F(AnimationClipTest, NegativeCompressedKeysAreReportedOncePerClip)
{
    struct Case
    {
        float first;
        size_t messages;
    };
    // With -0.5 two of the three curves start before zero, yet one message is expected for the
    // clip. -0.000005 is close enough to zero to pass without a message.
    for (const Case& c : {Case{-0.5f, 1}, Case{-0.000005f, 0}})
    {
        AnimationClip& clip = NewClip("Early");
        clip.GetRotationCurves().resize(3);
        clip.GetRotationCurves()[0].curve = RotationCurve({0.0f, 1.0f});
        clip.GetRotationCurves()[1].curve = RotationCurve({c.first, 0.25f});
        clip.GetRotationCurves()[2].curve = RotationCurve({c.first, 1.0f});
        clip.SetCompressed(true);
        LogCapture log;
        const dynamic_array<uint8_t> bytes = WrittenBytes(clip);
        // Fatal, because the entries are read by index below. The message comes from writing, not
        // from reading back.
        ASSERT_EQ(log.EntryCount(), c.messages) << c.first;
        if (c.messages == 1)
        {
            EXPECT_EQ(log.Messages()[0], "Animation Clip Early contains negative time keys. This may cause your animation to look wrong, as "
                                         "negative time keys are not supported in compressed animation clips!");
            EXPECT_EQ(log.Entries()[0].mode, int(kLog));
            EXPECT_EQ(log.Entries()[0].objectInstanceID, clip.GetInstanceID());
        }
        AnimationClip& read = NewClip();
        ReadObjectFromVector(&read, bytes);
        ASSERT_EQ(read.GetRotationCurves().size(), 3u);
        // Read back from 0, with the same spacing.
        EXPECT_EQ(read.GetRotationCurves()[1].curve.GetKey(0).time, 0.0f) << c.first;
        // The whole curve moves so that its first key is at 0: keys at -0.5 and 0.25 come back as
        // 0 and about 0.75. The tolerance is one step of a hundredth plus a little float error.
        EXPECT_NEAR(read.GetRotationCurves()[1].curve.GetKey(1).time, 0.25f - c.first, 0.0101f) << c.first;
    }
}

// A file with both rotation forms: with "m_Compressed" 1 the plain curves are read and dropped; with 0
// the compressed ones are.
TEST_F(AnimationClipTest, BothRotationFormsInAFileKeepOnlyTheNamedOne)
{
    AnimationClip& plain = NewClip("Mix");
    plain.GetRotationCurves().resize(2);
    plain.GetRotationCurves()[0].path = "Plain0";
    plain.GetRotationCurves()[0].curve = RotationCurve({0.0f, 1.0f});
    plain.GetRotationCurves()[1].path = "Plain1";
    AnimationClip& packed = NewClip("Mix");
    packed.GetRotationCurves().resize(1);
    packed.GetRotationCurves()[0].path = "Packed";
    packed.GetRotationCurves()[0].curve = RotationCurve({0.5f, 0.75f});
    packed.SetCompressed(true);
    AnimationClip& none = NewClip("Mix");
    const dynamic_array<uint8_t> plainBytes = WrittenBytes(plain);
    const dynamic_array<uint8_t> packedBytes = WrittenBytes(packed);
    const dynamic_array<uint8_t> noneBytes = WrittenBytes(none);

    // [head][plain rotation curves][compressed rotation curves][rest]; an empty set is one int32 0.
    const size_t at = RotationCurvesOffset(3);
    // The clip without curves already spends 4 bytes on this set's zero count. The size difference
    // leaves those out, so they are added back to get the full length of the set including its
    // count.
    const size_t plainLength = plainBytes.size() - noneBytes.size() + 4;
    const size_t packedLength = packedBytes.size() - noneBytes.size() + 4;
    const dynamic_array<uint8_t> plainSet = Slice(plainBytes, at, at + plainLength);
    // In the packed clip the plain set is a single zero count, so the compressed set begins 4
    // bytes later. For the same reason the rest begins 8 bytes after the offset, behind two zero
    // counts.
    const dynamic_array<uint8_t> packedSet = Slice(packedBytes, at + 4, at + 4 + packedLength);
    const dynamic_array<uint8_t> rest = Slice(noneBytes, at + 8, noneBytes.size());

    struct Case
    {
        bool compressed;
        std::vector<std::string> paths;
    };
    for (const Case& c : {Case{true, {"Packed"}}, Case{false, {"Plain0", "Plain1"}}})
    {
        dynamic_array<uint8_t> head = Slice(noneBytes, 0, at);
        // The flags word is the last one before the rotation sets, and its first byte is
        // "m_Compressed": byte 12 for this name. The other flag and the pad bytes stay as they
        // were.
        head[at - 4] = c.compressed ? 1 : 0;
        const dynamic_array<uint8_t> both = Join({head, plainSet, packedSet, rest});
        AnimationClip& read = NewClip();
        LogCapture log;
        ReadObjectFromVector(&read, both);
        EXPECT_EQ(log.EntryCount(), 0u);
        std::vector<std::string> paths;
        for (const AnimationClip::QuaternionCurve& curve : read.GetRotationCurves())
            paths.push_back(curve.path);
        EXPECT_EQ(paths, c.paths) << c.compressed;
        // The capacity must match too, so the dropped set leaves no storage behind in the clip.
        EXPECT_EQ(read.GetRotationCurves().capacity(), c.paths.size());
    }
}

// Each case damages the first of two packed curves. That curve must disappear, the second must
// survive, and a single error must name the clip and the curve's path.
TEST_F(AnimationClipTest, DamagedCompressedCurvesAreLeftOutNamingTheClip)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*damage)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        {"times shorter than count x bits", [](CompressedAnimationCurve& c) { c.m_Times.m_Data.resize_uninitialized(c.m_Times.m_Data.size() - 1); }},
        {"time bit size 33", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; }},
        {"slope bit size 40", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 40; }},
        {"slope data longer", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.push_back(0); }},
        {"values shorter", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_uninitialized(4); }},
        {"a value short of the keys",
         [](CompressedAnimationCurve& c) {
             // Count and data shrink together by one 4-byte value, so the packed vector still
             // agrees with itself. Only comparing its count with the number of keys can find this
             // damage.
             c.m_Values.m_NumItems -= 1;
             c.m_Values.m_Data.resize_uninitialized(c.m_Values.m_Data.size() - 4);
         }},
        {"slopes not matching the keys",
         [](CompressedAnimationCurve& c) {
             // The data is resized to fit the new count, so again only the number of keys gives
             // the damage away. With 3 keys and 6 bits per slope that is 15 items in (90 + 7) / 8
             // = 12 bytes.
             c.m_Slopes.m_NumItems = 5 * c.m_Times.m_NumItems;
             c.m_Slopes.m_Data.resize_initialized((size_t(c.m_Slopes.m_NumItems) * c.m_Slopes.m_BitSize + 7) / 8, 0);
         }},
        {"huge count without bits",
         [](CompressedAnimationCurve& c) {
             // Zero bits per item make the expected data size 0 for any count, so an empty array
             // passes a pure size check. The count itself has to be refused before it is used to
             // allocate keys.
             c.m_Times.m_NumItems = 0xFFFFFFFFu;
             c.m_Times.m_BitSize = 0;
             c.m_Times.m_Data.clear();
         }},
    };
    for (const Case& c : cases)
    {
        AnimationClip& clip = NewClip("Broken");
        clip.GetRotationCurves().resize(2);
        clip.GetRotationCurves()[0].path = "Arm";
        clip.GetRotationCurves()[0].curve = RotationCurve({0.0f, 0.5f, 1.0f});
        clip.GetRotationCurves()[1].path = "Leg";
        clip.GetRotationCurves()[1].curve = RotationCurve({0.0f, 2.0f});
        AnimationClip::CompressedCurves packed;
        // Packs and unpacks directly, without a file in between. The clip still holds both of its
        // curves when the damaged set is unpacked, so unpacking must replace them and not append
        // to them.
        clip.CompressCurves(packed);
        c.damage(packed[0]);
        LogCapture log;
        clip.DecompressCurves(packed);
        ASSERT_EQ(clip.GetRotationCurves().size(), 1u) << c.name;
        EXPECT_EQ(clip.GetRotationCurves().capacity(), 1u) << c.name;
        EXPECT_EQ(clip.GetRotationCurves()[0].path, "Leg") << c.name;
        ASSERT_EQ(log.EntryCount(), 1u) << c.name;
        EXPECT_EQ(log.Entries()[0].mode, int(kError)) << c.name;
        EXPECT_EQ(log.Entries()[0].objectInstanceID, clip.GetInstanceID()) << c.name;
        // A result of 0 from rfind with start position 0 means the message begins with this text.
        // The reason given in the brackets may vary from case to case.
        EXPECT_EQ(log.Messages()[0].rfind("Animation Clip Broken: the compressed rotation curve 'Arm' is damaged (", 0), 0u)
            << log.Messages()[0];
    }
}

// The stored size only reserves the arena, and never more than the bytes left to read.
TEST_F(AnimationClipTest, MuscleClipReserveIsBoundedByTheBytesLeft)
{
    // One gibibyte and the largest 32-bit value, both far more than the stored clip contains.
    for (uint32_t size : {0x40000000u, 0xFFFFFFFFu})
    {
        AnimationClip& written = NewClip("Big");
        FillClip(written);
        // Keeps the same muscle clip and changes only the size that is stored for it, so the data
        // behind the number stays valid.
        written.SetMuscleClip(written.GetMuscleClip(), size);
        const dynamic_array<uint8_t> bytes = WrittenBytes(written);

        AnimationClip& read = NewClip();
        LogCapture log;
        ReadObjectFromVector(&read, bytes);
        EXPECT_EQ(log.EntryCount(), 0u);
        ASSERT_NE(read.GetRuntimeAsset(), nullptr);
        // The clip keeps the size as it was stored, even though the arena reserved less. The two
        // numbers are independent from here on.
        EXPECT_EQ(read.GetMuscleClipSize(), size);
        EXPECT_EQ(read.GetMuscleClip()->m_Clip->m_StreamedClip.data[6], 99u);
        EXPECT_LT(read.GetClipAllocator().GetFirstBlock()->m_Capacity, bytes.size());
        EXPECT_EQ(read.GetEvents().size(), 2u);
    }
}

// Every prefix of a stored clip reads without touching memory outside the clip's storage (run under
// AddressSanitizer): the reader reports the damage and the clip stays usable.
TEST_F(AnimationClipTest, ClipCutShortAnywhereReadsSafely)
{
    AnimationClip& written = NewClip("Cut");
    FillClip(written);
    written.SetCompressed(true);
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        // The loop stops before the full length, so every prefix lacks at least one byte and each
        // must produce the read error. The first one is empty.
        const dynamic_array<uint8_t> prefix = Slice(bytes, 0, cut);
        AnimationClip& read = NewClip();
        LogCapture log;
        ReadObjectFromVector(&read, prefix);
        EXPECT_TRUE(log.HasEntry("Error while reading serialized data.", kError)) << cut;
        read.CheckConsistency();
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        // The type must lie between 1 and 3 even when the cut comes before it was read, so no
        // value outside that range may remain.
        EXPECT_GE(read.GetAnimationType(), 1) << cut;
        EXPECT_LE(read.GetAnimationType(), 3) << cut;
        // The results of this call and of the write below are not used. They are made so that code
        // which walks the curves and the muscle clip runs over whatever the broken read left.
        read.GetLength();
        WrittenBytes(read);
        // The loop makes a clip for every byte of the stored data, so each is destroyed in its own
        // pass. The reference must not be used after this call.
        DestroySingleObject(&read);
    }
}

// Any stored word (a count, a length, a bit size, an offset pointer's array, a flag) overwritten
// with a value far too large, negative or just past a limit reads without touching memory outside
// the clip's storage (run under AddressSanitizer); the clip stays usable and can be stored again.
TEST_F(AnimationClipTest, ClipWithAnyWordDamagedReadsSafely)
{
    for (bool compressed : {false, true})
    {
        AnimationClip& written = NewClip("Damaged");
        FillClip(written);
        written.SetCompressed(compressed);
        const dynamic_array<uint8_t> bytes = WrittenBytes(written);
        // Stored fields are padded to 4 bytes, so steps of 4 hit each count and length squarely.
        // The values are -1 when read as signed, the largest signed int, and 33, one more than the
        // bits in a 32-bit word.
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x00000021u})
            {
                // A fresh copy for each value, so that just one word is damaged at a time.
                dynamic_array<uint8_t> damaged = Slice(bytes, 0, bytes.size());
                std::memcpy(damaged.data() + at, &value, sizeof(value));
                AnimationClip& read = NewClip();
                LogCapture log;
                ReadObjectFromVector(&read, damaged);
                read.CheckConsistency();
                read.AwakeFromLoad(kDefaultAwakeFromLoad);
                // No error message is demanded here, unlike in the cut-short test, because a
                // changed float or ID can still be read as an ordinary value. Only the state of
                // the clip is checked.
                EXPECT_GE(read.GetAnimationType(), 1) << at << " " << value;
                EXPECT_LE(read.GetAnimationType(), 3) << at << " " << value;
                read.GetLength();
                WrittenBytes(read);
                DestroySingleObject(&read);
            }
    }
}

// Packing unpacked rotation keys again is not exact: a compressed clip writes back the records it
// was read from while its rotation curves are what they unpacked to. Damaged records built from a
// valid clip each read, write, read and write to the same bytes; a valid clip keeps its bytes; an
// edit after reading is packed anew.
TEST_F(AnimationClipTest, ACompressedClipWritesBackTheRecordsItWasReadFrom)
{
    AnimationClip& source = NewClip("Run");
    FillClip(source);
    source.SetCompressed(true);
    const dynamic_array<uint8_t> valid = WrittenBytes(source);
    // The name, type, flags and the empty plain curves (24 bytes), then the first record: its
    // path, key times, values and slopes.
    CompressedAnimationCurve first;
    // Packs the first curve separately, only to learn how long its path and packed arrays are. The
    // offsets below are derived from these lengths.
    first.CompressQuatCurve(source.GetRotationCurves()[0].path, source.GetRotationCurves()[0].curve);
    // Rounds up to the next multiple of 4: 5 becomes 8, while 0 and 8 stay as they are.
    auto padded = [](size_t n) { return (n + 3) / 4 * 4; };
    const size_t times = 24 + 4 + padded(first.m_Path.size());
    // The key times take a count, an array length, the padded data and a bit size padded to 4
    // bytes. The values have no bit size, so the slopes follow directly after their data.
    const size_t values = times + 8 + padded(first.m_Times.m_Data.size()) + 4;
    const size_t slopes = values + 8 + padded(first.m_Values.m_Data.size());
    uint32_t keys;
    std::memcpy(&keys, valid.data() + times, 4);
    // Checks the offset arithmetic before any byte is flipped: if the layout differed, the cases
    // below would damage some other field than the one they name.
    ASSERT_EQ(keys, 3u);
    // Turns the bytes into a std::vector, so that EXPECT_EQ compares the contents and can print
    // them when they differ.
    auto bytesOf = [](const dynamic_array<uint8_t>& b) { return std::vector<uint8_t>(b.begin(), b.end()); };
    struct Case
    {
        const char* name;
        size_t at;
        uint8_t flip;
    };
    const Case cases[] = {
        {"valid", 0, 0},
        {"a packed value", values + 8 + 1, 0x5a},
        {"the slopes' range", slopes + 4 + 2, 0x11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> stored = valid;
        // The "valid" case flips no bits, so the same path also covers a clip without damage.
        stored[c.at] ^= c.flip;
        LogCapture log;
        AnimationClip& read = NewClip("a");
        ReadObjectFromVector(&read, stored);
        ASSERT_EQ(read.GetRotationCurves().size(), 2u);
        const dynamic_array<uint8_t> once = WrittenBytes(read);
        AnimationClip& again = NewClip("b");
        ReadObjectFromVector(&again, once);
        // The written bytes must equal the damaged input, not merely settle after one round. The
        // names "a" and "b" are replaced by the stored name, otherwise the bytes could not match.
        EXPECT_EQ(bytesOf(once), bytesOf(stored));
        EXPECT_EQ(bytesOf(WrittenBytes(again)), bytesOf(once));
        EXPECT_EQ(log.EntryCount(), 0u);
    }

    // Edited after reading: the edited key is packed, not the records that were read.
    AnimationClip& edited = NewClip("c");
    ReadObjectFromVector(&edited, valid);
    edited.GetRotationCurves()[1].curve.GetKeys()[0].time = 0.75f;
    // The key was changed directly through the key array, so the curve has to be told that
    // anything it cached is out of date.
    edited.GetRotationCurves()[1].curve.InvalidateCache();
    AnimationClip& reread = NewClip("d");
    ReadObjectFromVector(&reread, WrittenBytes(edited));
    ASSERT_EQ(reread.GetRotationCurves().size(), 2u);
    // 0.75 is exactly 75 hundredths and survives packing. Getting the old time back would mean
    // that the records from the first read were written instead of the edited curve.
    EXPECT_FLOAT_EQ(reread.GetRotationCurves()[1].curve.GetKey(0).time, 0.75f);
}
