/*
 * Drives the linker and the renderer from end to end. A package built in memory is pushed into a
 * linker handle, outputs are created and selected, and linking yields a block of bytes that a
 * render context opens, describes and draws. The tests check the renumbering of UIDs, the size and
 * values of rendered pixels, and the refusal of cut or altered data. Collision reports go to a
 * file-level vector, so a test that reads it has to clear it first.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Tests/Platform/SubstanceKit/SubstancePackageBuilder.h"

namespace
{
// Outputs 10 to 12 and inputs 20 to 22 are unique across both graphs, so one push alone reports no
// collision and a test can name an item by its UID.
const std::vector<TestSubstanceGraph> kGraphs = {
    {"Bricks", 2, 1, {10, 11}, {{20, 0, "$outputsize", {2, 1, 0, 0}}, {21, 0, "mortar", {1.5f, 0, 0, 0}}}},
    {"Moss", 0, 0, {12}, {{22, 4, "$randomseed", {3, 0, 0, 0}}}},
};

std::vector<std::pair<int, std::pair<unsigned, unsigned>>> gCollisions;

void RecordCollision(SubstanceLinkerHandle*, SubstanceLinkerUIDCollisionType type, unsigned previous, unsigned next)
{
    gCollisions.push_back({int(type), {previous, next}});
}

// A linker context and handle, released at the end.
struct Link
{
    // The checks are EXPECT because gtest's fatal ASSERT macros cannot be used in a constructor.
    // The handle is made from the context, so the context comes first here and goes last in the
    // destructor.
    Link()
    {
        EXPECT_EQ(substanceLinkerContextInit(&context, 0x00010001, 19), 0);
        EXPECT_EQ(substanceLinkerContextSetCallback(context, 4, &RecordCollision), 0);
        EXPECT_EQ(substanceLinkerHandleInit(&handle, context), 0);
    }
    ~Link()
    {
        substanceLinkerHandleRelease(handle);
        substanceLinkerContextRelease(context);
    }
    int Push(const std::vector<char>& package) { return substanceLinkerHandlePushAssemblyMemory(handle, package.data(), package.size()); }
    // Makes an output whose four channels come from the output `source`, and returns the UID the
    // linker reported for it. A failed creation is recorded as a test failure, but the test goes
    // on.
    unsigned Output(uint32_t source)
    {
        unsigned uid = 0;
        EXPECT_EQ(substanceLinkerHandleCreateOutput(handle, &uid, Substance_PF_RGBA, 0, 2, PlainShuffleBlock(source).data()), 0);
        return uid;
    }
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;
};

// Copies the linked block into a vector, which a test can cut short or alter without touching the
// linker's memory.
std::vector<uint8_t> LinkedData(Link& link)
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(substanceLinkerHandleLink(link.handle, &data, &size), 0);
    return std::vector<uint8_t>(data, data + size);
}
} // namespace

TEST(SubstanceKit, ASecondPushRenumbersCollidingUIDsThroughTheCallback)
{
    gCollisions.clear();
    {
        // The inner block ends the link's life before the last count: its context and handle make
        // 2 open objects, which must then fall to 0.
        Link link;
        const std::vector<char> package = BuildSubstancePackage(kGraphs);
        ASSERT_EQ(link.Push(package), 0);
        EXPECT_TRUE(gCollisions.empty());
        ASSERT_EQ(link.Push(package), 0);
        // Three outputs and three inputs collide, outputs first, each with a fresh UID.
        ASSERT_EQ(gCollisions.size(), 6u);
        const unsigned previous[] = {10, 11, 12, 20, 21, 22};
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(gCollisions[i].first, i < 3 ? 0 : 1);
            EXPECT_EQ(gCollisions[i].second.first, previous[i]);
            EXPECT_GE(gCollisions[i].second.second, 0x10000u);
        }
        EXPECT_EQ(substanceKitOpenObjectCount(), 2);
    }
    EXPECT_EQ(substanceKitOpenObjectCount(), 0);
}

TEST(SubstanceKit, LinkedOutputsRenderThePatternOfTheirInputsAtTheirOutputSize)
{
    Link link;
    ASSERT_EQ(link.Push(BuildSubstancePackage(kGraphs)), 0);
    const unsigned bricks = link.Output(10);
    link.Output(12);
    const int seed[4] = {7, 0, 0, 0};
    ASSERT_EQ(substanceLinkerConstifyInput(link.handle, 22, seed), 0);
    EXPECT_EQ(substanceLinkerConstifyInput(link.handle, 99, seed), Substance_Error_UnknownUID);
    // Two outputs exist by now, made from 10 and 12. After these two calls only the one made from
    // 10 is linked, which the output count of 1 below confirms; the refused UID 77 leaves that
    // selection as it was.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(link.handle, 2, 0), 0);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(link.handle, 1, 10), 0);
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(link.handle, 1, 77), Substance_Error_UnknownUID);
    const std::vector<uint8_t> data = LinkedData(link);

    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
    ASSERT_EQ(substanceContextInit(&context), 0);
    ASSERT_EQ(substanceHandleInit(&handle, context, data.data(), data.size(), nullptr), 0);
    // The constant input is gone from the descriptions; only the selected output is linked.
    SubstanceInputDesc desc;
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 0, &desc), 0);
    EXPECT_EQ(desc.inputId, 20u);
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 1, &desc), 0);
    EXPECT_EQ(desc.inputId, 21u);
    EXPECT_NE(substanceHandleGetInputDesc(handle, 2, &desc), 0);
    unsigned outputs = 0;
    ASSERT_EQ(substanceHandleGetOutputCount(handle, &outputs), 0);
    ASSERT_EQ(outputs, 1u);

    const float size[4] = {1, 0, 0, 0}; // 2 x 1
    ASSERT_EQ(substanceHandleSetInputFloat(handle, 0, size), 0);
    SubstanceOutputDesc out;
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, 0, &out), 0);
    EXPECT_EQ(out.outputId, bricks);
    EXPECT_EQ(out.width, 2u);
    EXPECT_EQ(out.height, 1u);
    EXPECT_EQ(out.mipmapCount, 2u);
    // Two mip levels, 2 x 1 and 1 x 1, hold 3 pixels of 4 bytes each: 12 bytes.
    std::vector<uint8_t> pixels(substanceOutputByteSize(&out));
    ASSERT_EQ(pixels.size(), 12u);
    SubstanceTexture_ texture{pixels.data(), 0, 0, 0, 0, 0};
    ASSERT_EQ(substanceHandleRenderOutput(handle, 0, &texture), 0);
    EXPECT_EQ(texture.level0Width, 2);
    EXPECT_EQ(texture.mipmapCount, 2);
    // Seed: (1 + 0) * 16 from "$outputsize" plus 1.5 * 16 from "mortar".
    const uint32_t expectedSeed = 16 + 24;
    // Level 0 fills bytes 0 to 7, so 4 + 2 is channel 2 of its second pixel, and 8 + 3 is channel
    // 3 of the only pixel of level 1.
    EXPECT_EQ(pixels[4 + 2], substancePatternValue(10, 2, 1, 0, expectedSeed));
    EXPECT_EQ(pixels[8 + 3], substancePatternValue(10, 3, 0, 0, expectedSeed));
    // Ties the pattern function itself to a fixed figure: the sum is 346, which wraps to 90 in a
    // byte.
    EXPECT_EQ(substancePatternValue(10, 2, 1, 0, 40), uint8_t(170 + 128 + 8 + 40));

    EXPECT_EQ(substanceHandleRelease(handle), 0);
    EXPECT_EQ(substanceContextRelease(context), 0);
}

TEST(SubstanceKit, CompressedOutputsAndEmptySelectionsAreRefused)
{
    Link link;
    ASSERT_EQ(link.Push(BuildSubstancePackage(kGraphs)), 0);
    unsigned uid = 0;
    EXPECT_EQ(substanceLinkerHandleCreateOutput(link.handle, &uid, Substance_PF_PVRTC, 0, 2, PlainShuffleBlock(10).data()),
              Substance_Error_Unsupported);
    const unsigned char* data = nullptr;
    size_t size = 0;
    // The only attempt to create an output was refused, so there is nothing to link although the
    // push succeeded.
    EXPECT_EQ(substanceLinkerHandleLink(link.handle, &data, &size), Substance_Error_NothingSelected);
}

TEST(SubstanceKit, DamagedPackagesAndLinkedDataAreRefusedAtEveryLength)
{
    const std::vector<char> package = BuildSubstancePackage(kGraphs);
    Link link;
    for (size_t n = 0; n < package.size(); ++n)
        EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(link.handle, package.data(), n), Substance_Error_BadData) << n;
    std::vector<char> huge = package;
    huge[4] = char(0xFF); // graph count far beyond the data
    EXPECT_EQ(link.Push(huge), Substance_Error_BadData);

    // The same handle takes the whole package after all the refused pushes, so a refusal must not
    // leave it unusable.
    ASSERT_EQ(link.Push(package), 0);
    link.Output(10);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(link.handle, 1, 10), 0);
    std::vector<uint8_t> data = LinkedData(link);
    SubstanceContext* context = nullptr;
    ASSERT_EQ(substanceContextInit(&context), 0);
    SubstanceHandle* handle = nullptr;
    for (size_t n = 0; n < data.size(); ++n)
        EXPECT_EQ(substanceHandleInit(&handle, context, data.data(), n, nullptr), Substance_Error_BadData) << n;
    // The package has only two graphs, so index 9 names none of them. The length is right here;
    // the content alone must cause the refusal.
    data[32] = 9; // the first output's graph index
    EXPECT_EQ(substanceHandleInit(&handle, context, data.data(), data.size(), nullptr), Substance_Error_BadData);
    substanceContextRelease(context);
}
