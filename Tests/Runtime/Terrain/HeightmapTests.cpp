// The height map: its stored form and the checks on read, height and normal queries, the patch
// pyramid (errors, height ranges, invalid patches) and the physics samples.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Tests/Runtime/Math/MathTestUtils.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Serves as a query coordinate beyond the map and, in the error table, as the mark of a patch that
// still has to be recomputed.
const float kInf = std::numeric_limits<float>::infinity();

// Stores a map through the binary writer and returns the bytes as a standard vector, which the
// tests can compare directly.
std::vector<uint8_t> Write(Heightmap& map)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    writer.Transfer(map, "m_Heightmap");
    // Finishes the cached writer before the bytes are copied out; the copy below relies on that.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Loads a map from stored bytes and checks that the reader stopped exactly at their end. Corrupt
// records go through here too, so rejecting a map must not leave part of its record unread.
void Read(const dynamic_array<uint8_t>& data, Heightmap& map)
{
    MemoryCacheReader source(const_cast<dynamic_array<uint8_t>&>(data));
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, data.size());
    reader.Transfer(map, "m_Heightmap");
    EXPECT_EQ(data.size(), reader.GetCachedReader().End());
}

// The stored record, field by field.
dynamic_array<uint8_t> Record(const std::vector<int16_t>& heights, const std::vector<float>& errors, const std::vector<float>& minMax,
                              int width, int height, int levels, const Vector3f& scale)
{
    StoredBytes bytes;
    // Each array is stored as its element count followed by the elements.
    bytes.Int32(int32_t(heights.size()));
    for (int16_t h : heights)
        bytes.Int16(h);
    // Samples take two bytes, so an odd number of them ends off a four-byte boundary. For 1089
    // samples the position is 4 + 2178 = 2182, and two bytes of padding bring it to 2184.
    bytes.Align();
    bytes.Int32(int32_t(errors.size()));
    for (float e : errors)
        bytes.Float(e);
    bytes.Int32(int32_t(minMax.size()));
    for (float m : minMax)
        bytes.Float(m);
    bytes.Int32(0).Int32(0); // no physic material
    bytes.Int32(width).Int32(height).Int32(levels);
    bytes.Float(scale.x).Float(scale.y).Float(scale.z);
    return bytes.Bytes();
}

// Makes a square map with one value throughout. The side is 16 shifted by the level count, plus
// one: 17 samples for level 0, 33 for level 1, 65 for level 2.
std::vector<int16_t> Flat(int levels, int16_t value)
{
    const size_t side = size_t(16 << levels) + 1;
    return std::vector<int16_t>(side * side, value);
}

// 33 x 33 (one level) of scale (2, 600, 3), sample (x, z) = 100 x + 7 z.
struct Ramp
{
    Heightmap map{nullptr};
    Ramp()
    {
        std::vector<int16_t> heights(33 * 33);
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heights[size_t(x * 33 + z)] = int16_t(100 * x + 7 * z);
        map.SetData(1, Vector3f(2, 600, 3), heights);
    }
    // The expected world height of a sample: a stored value of 32766 stands for the full scale of
    // 600. Sample (1, 0) stores 100 and so gives about 1.83.
    static float H(int x, int z) { return (600.0f / 32766.0f) * float(100 * x + 7 * z); }
};
} // namespace

TEST(HeightmapStoredForm, WritesFieldsInOrderWithPaddingAfterOddHeightCountAndReadsBack)
{
    std::vector<int16_t> heights = Flat(1, 0);
    heights[5] = 32766;
    // A negative value in the last place shows that the sign survives and that the array is
    // written to its end.
    heights[33 * 33 - 1] = -3;
    Heightmap map(nullptr);
    map.SetData(1, Vector3f(2, 600, 3), heights);
    std::vector<float> errors = {0, 0, 0, 0, 1.5f};
    std::vector<float> minMax(10, 0.25f);
    // Set after SetData, which fills both tables itself. One level has five patches, four fine and
    // one root, so there are five errors and ten range values, a minimum and a maximum for each.
    map.GetPrecomputedError() = errors;
    map.GetMinMaxPatchHeights() = minMax;

    const dynamic_array<uint8_t> expected = Record(heights, errors, minMax, 33, 33, 1, Vector3f(2, 600, 3));
    const std::vector<uint8_t> written = Write(map);
    // Compared with a record built by hand, so a mistake made alike in writing and reading would
    // still show. The map below is read from that record too, not from the written bytes.
    ASSERT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()), written);
    // 1089 samples: two padding bytes before the error count.
    EXPECT_EQ(0, written[4 + 1089 * 2]);
    EXPECT_EQ(0, written[4 + 1089 * 2 + 1]);

    Heightmap back(nullptr);
    Read(expected, back);
    EXPECT_EQ(33, back.GetWidth());
    EXPECT_EQ(1, back.GetLevels());
    EXPECT_EQ(heights, back.GetHeights());
    EXPECT_EQ(errors, back.GetPrecomputedError());
    EXPECT_EQ(minMax, back.GetMinMaxPatchHeights());
    EXPECT_EQ(Vector3f(2, 600, 3), back.GetScale());
}

TEST(HeightmapStoredForm, TypeTreeListsTheFieldsWithScaleAsCompoundMathNode)
{
    Heightmap map(nullptr);
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &map, int(sizeof(map)));
    // The proxy walks the same transfer function as reading and writing, but records names and
    // types in the tree.
    proxy.Transfer(map, "m_Heightmap");
    ASSERT_EQ("Heightmap", tree.m_Type);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ((std::vector<std::string>{"m_Heights:vector", "m_PrecomputedError:vector", "m_MinMaxPatchHeights:vector",
                                        "m_DefaultPhysicMaterial:PPtr<PhysicMaterial>", "m_Width:int", "m_Height:int", "m_Levels:int",
                                        "m_Scale:Vector3f"}),
              names);
    // A vector node holds an array node, whose last child describes the element; that is where the
    // 16-bit type is found.
    const TypeTree& heights = tree.m_Children.front();
    EXPECT_STREQ("SInt16", heights.m_Children.front().m_Children.back().m_Type.c_str());
    EXPECT_NE(0u, heights.m_MetaFlag & 0x4000u) << "heights are aligned after";
    EXPECT_EQ(0x200000u, tree.m_Children.back().m_MetaFlag & 0x200000u);
}

// Sizes read from a file are checked against each other; a bad map is emptied with an error.
TEST(HeightmapStoredForm, CorruptSizesLeaveAnEmptyMapAndLogAnError)
{
    const std::vector<int16_t> heights = Flat(1, 1000);
    // The right table sizes for one level. Most cases below change a single value against this
    // valid set, so the error can be traced to that value.
    const std::vector<float> errors(5, 0.0f), minMax(10, 0.0f);
    struct Case
    {
        const char* what;
        std::vector<int16_t> heights;
        std::vector<float> errors, minMax;
        int width, height, levels;
    };
    const Case cases[] = {
        {"width off the pyramid", heights, errors, minMax, 34, 33, 1},
        {"height differs from width", heights, errors, minMax, 33, 17, 1},
        {"too few heights", std::vector<int16_t>(heights.begin(), heights.end() - 1), errors, minMax, 33, 33, 1},
        {"negative levels", heights, errors, minMax, 33, 33, -1},
        {"levels that overflow the shift", heights, errors, minMax, 33, 33, 40},
        {"one error short", heights, std::vector<float>(4, 0.0f), minMax, 33, 33, 1},
        {"odd height range table", heights, errors, std::vector<float>(9, 0.0f), 33, 33, 1},
        {"sizes without samples", {}, {}, {}, 33, 33, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so exactly one entry means this map logged once.
        LogCapture log;
        Heightmap map(nullptr);
        Read(Record(c.heights, c.errors, c.minMax, c.width, c.height, c.levels, Vector3f(2, 600, 3)), map);
        ASSERT_EQ(1u, log.EntryCount());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("corrupt height map"));
        EXPECT_EQ(LogType_Error, log.Entries()[0].type);
        EXPECT_TRUE(map.IsEmpty());
        EXPECT_EQ(0, map.GetWidth());
        EXPECT_TRUE(map.GetPrecomputedError().empty());
        EXPECT_TRUE(map.GetMinMaxPatchHeights().empty());
        // An emptied map still answers queries, with height 0, instead of indexing into samples it
        // does not have.
        EXPECT_EQ(0.0f, map.GetHeight(3, 3));
        EXPECT_EQ(0.0f, map.GetInterpolatedHeight(0.5f, 0.5f));
        // The leftover 7 shows that the output list is cleared even when there is no patch to
        // recompute.
        std::vector<int> recomputed{7};
        map.RecomputeInvalidPatches(recomputed);
        EXPECT_TRUE(recomputed.empty());
        EXPECT_EQ(nullptr, map.GetNxHeightField());
    }

    // A scale that is not finite in any component: the map is emptied and takes the scale of a new one.
    const float inf = std::numeric_limits<float>::infinity();
    // Three axes with three bad values each: one component that is not finite is enough to reject
    // the map, even though its sizes agree.
    for (int axis = 0; axis < 3; ++axis)
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf})
        {
            SCOPED_TRACE("axis " + std::to_string(axis) + " " + std::to_string(bad));
            Vector3f scale(2, 600, 3);
            scale[axis] = bad;
            LogCapture scaleLog;
            Heightmap map(nullptr);
            Read(Record(heights, errors, minMax, 33, 33, 1, scale), map);
            ASSERT_EQ(1u, scaleLog.EntryCount());
            EXPECT_NE(std::string::npos, scaleLog.Messages()[0].find("corrupt height map (its scale is not finite"));
            EXPECT_TRUE(map.IsEmpty());
            EXPECT_EQ(Vector3f(1, 1, 1), map.GetScale());
            EXPECT_EQ(0.0f, map.GetInterpolatedHeight(0.5f, 0.5f));
        }

    // Zero sizes with empty arrays agree with each other, which sets this record apart from the
    // case with sizes but no samples.
    LogCapture log;
    Heightmap empty(nullptr);
    Read(Record({}, {}, {}, 0, 0, 0, Vector3f(1, 1, 1)), empty);
    EXPECT_EQ(0u, log.EntryCount()) << "an asset without heights is valid";
}

TEST(HeightmapQueries, HeightsClampAndScaleExactly)
{
    Ramp ramp;
    const Heightmap& map = ramp.map;
    // Out-of-range indices take the nearest edge: -5 reads as 0, while 36 and 40 read as 32.
    EXPECT_EQ(map.GetHeight(0, 10), map.GetHeight(-5, 10));
    EXPECT_EQ(map.GetHeight(32, 10), map.GetHeight(33 + 3, 10));
    EXPECT_EQ(map.GetHeight(4, 32), map.GetHeight(4, 40));
    // The extent counts cells, not samples: 32 x 2 = 64 and 32 x 3 = 96. The vertical scale is
    // already the full height.
    EXPECT_EQ(Vector3f(64, 600, 96), map.GetSize());

    Heightmap full(nullptr);
    std::vector<int16_t> heights = Flat(1, 0);
    heights[0] = 32766;
    // 16383 is half of 32766, so the result must be exactly 300. Index 1 is sample (0, 1), since z
    // runs fastest.
    heights[1] = 16383;
    full.SetData(1, Vector3f(2, 600, 3), heights);
    EXPECT_EQ(600.0f, full.GetHeight(0, 0));
    EXPECT_EQ(300.0f, full.GetHeight(0, 1));
}

TEST(HeightmapQueries, InterpolatedHeightUsesTheCellsDiagonalSplit)
{
    Ramp ramp;
    // Ramp samples are linear per axis, so both triangles agree: use a bumped cell to tell them apart.
    std::vector<int16_t> heights = ramp.map.GetHeights();
    heights[size_t(3 * 33 + 4)] = 5000; // sample (3, 4): only the second triangle of cell (2, 3) reaches it
    Heightmap map(nullptr);
    map.SetData(1, Vector3f(2, 600, 3), heights);
    // World units for each stored step. The lambda below reads the bumped samples, so the expected
    // values include the raised corner.
    const float s = 600.0f / 32766.0f;
    auto h = [&](int x, int z) { return s * float(heights[size_t(x * 33 + z)]); };
    struct Case
    {
        float fx, fz; // sample coordinates
        float expected;
    };
    // In the third case the point is 0.75 along x and 0.25 along z in cell (2, 3). With x the
    // larger, the height goes from (2, 3) along x to (3, 3), then along z to (3, 4). When z is
    // larger or equal, the path runs through (2, 4) instead.
    const Case cases[] = {
        {2, 3, h(2, 3)},
        {3, 4, h(3, 4)},
        {2.75f, 3.25f, h(2, 3) + 0.75f * (h(3, 3) - h(2, 3)) + 0.25f * (h(3, 4) - h(3, 3))}, // dx > dz
        {2.25f, 3.5f, h(2, 3) + 0.5f * (h(2, 4) - h(2, 3)) + 0.25f * (h(3, 4) - h(2, 4))},   // dx < dz
        {2.5f, 3.5f, h(2, 3) + 0.5f * (h(2, 4) - h(2, 3)) + 0.5f * (h(3, 4) - h(2, 4))},     // dx = dz: second triangle
        {32, 32, h(32, 32)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fx << ", " << c.fz);
        EXPECT_NEAR(c.expected, map.GetInterpolatedHeight(c.fx / 32.0f, c.fz / 32.0f), 1e-3f);
    }
    // The last sample has no neighbour beyond it, so the far corner must be answered without
    // reading past the array, and exactly.
    EXPECT_EQ(h(32, 32), map.GetInterpolatedHeight(1, 1));
}

TEST(HeightmapQueries, NormalsOfAPlaneAndOfAFlatMap)
{
    Ramp ramp;
    // Height rises by 100 s per sample along x (2 units) and 7 s along z (3 units).
    const float s = 600.0f / 32766.0f;
    // The normal of a height surface is (-slope in x, 1, -slope in z) before scaling to unit
    // length. Each slope is the rise per sample divided by the sample spacing, here about 1.83 / 2
    // = 0.92 along x.
    Vector3f plane(-100 * s / 2, 1, -7 * s / 3);
    plane /= std::sqrt(plane.x * plane.x + 1 + plane.z * plane.z);
    ExpectVectorNear(plane, ramp.map.CalculateNormalSobel(10, 20), 1e-5f);
    // On a plane all sample normals are equal, so blending them at a point between samples must
    // return the same vector.
    ExpectVectorNear(plane, ramp.map.GetInterpolatedNormal(0.4f, 0.3f), 1e-5f);

    Heightmap flat(nullptr);
    flat.SetData(1, Vector3f(2, 600, 3), Flat(1, 1234));
    // The values 0 and 32 put samples on the borders and corners, where part of the neighbourhood
    // lies outside the map.
    for (int x : {0, 7, 32})
        for (int z : {0, 16, 32})
            EXPECT_EQ(Vector3f(0, 1, 0), flat.CalculateNormalSobel(x, z));
    EXPECT_EQ(Vector3f(0, 1, 0), flat.GetInterpolatedNormal(1, 0));
}

// Queries far outside the map (a script's world position, a stored tree) give the height and normal
// at the nearest edge sample of a map read from its stored form: nothing converts a float past the
// int range or steps below the lowest int (under UBSan). NaN reads as the near edge.
TEST(HeightmapQueries, QueriesOutsideTheMapAreClampedToItsEdges)
{
    Ramp ramp;
    // The ramp is written and read back first, so the queries run on a loaded map, not on one
    // filled by SetData.
    const std::vector<uint8_t> written = Write(ramp.map);
    dynamic_array<uint8_t> bytes;
    bytes.assign(written.data(), written.data() + written.size());
    Heightmap map(nullptr);
    Read(bytes, map);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // Normalised coordinates, u along x and v along z, with 1 at the last sample. So 0.25 is
        // sample 8 and 0.75 is sample 24, while half a sample past an edge is 0.5 / 32.
        float u, v;
        int x, z; // the edge sample answered
    } cases[] = {
        {1e30f, 0.5f, 32, 16},       {-1e30f, 0.5f, 0, 16},       {0.5f, 1e30f, 16, 32},   {3e9f, -3e9f, 32, 0},
        {kInf, -kInf, 32, 0},        {-0.5f / 32, 0.25f, 0, 8},   {1 + 0.5f / 32, 0.75f, 32, 24},
        {nan, nan, 0, 0},            {0.5f, nan, 16, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        EXPECT_FLOAT_EQ(Ramp::H(c.x, c.z), map.GetInterpolatedHeight(c.u, c.v));
        // The expected normal comes from the same map at the clamped sample, so this checks the
        // clamping and leaves the normal itself to the plane test.
        ExpectVectorNear(map.CalculateNormalSobel(c.x, c.z), map.GetInterpolatedNormal(c.u, c.v), 1e-6f);
    }
}

TEST(HeightmapPyramid, PatchIndicesRunFinestFirstWithTheRootLast)
{
    for (int levels : {0, 1, 2, 3})
    {
        Heightmap map(nullptr);
        map.SetData(levels, Vector3f(1, 1, 1), Flat(levels, 0));
        // The patch counts form a sum of powers of four. For levels = 2 that is 16 + 4 + 1 = (64 -
        // 1) / 3 = 21 patches, which puts the root at index 20.
        const int root = ((1 << (2 * (levels + 1))) - 1) / 3 - 1;
        EXPECT_EQ(root, map.GetPatchIndex(0, 0, levels));
        EXPECT_EQ(root + 1, int(map.GetPrecomputedError().size()));
    }
    Heightmap map(nullptr);
    map.SetData(2, Vector3f(1, 1, 1), Flat(2, 0));
    // The finest level of this map is four patches wide and is indexed as x + 4 z, giving 9. The
    // next level starts after those 16 and is two wide, so its patch (1, 1) is 19.
    EXPECT_EQ(1 + 4 * 2, map.GetPatchIndex(1, 2, 0));
    EXPECT_EQ(16 + 1 + 2 * 1, map.GetPatchIndex(1, 1, 1));
}

TEST(HeightmapPyramid, ErrorsAndHeightRangesOfFlatAndRaisedMaps)
{
    Heightmap flat(nullptr);
    flat.SetData(2, Vector3f(1, 600, 1), Flat(2, 16383));
    std::vector<int> recomputed;
    flat.RecomputeInvalidPatches(recomputed);
    // SetData leaves all patches marked invalid, so the first pass recomputes the full 21.
    EXPECT_EQ(21u, recomputed.size());
    for (float error : flat.GetPrecomputedError())
        EXPECT_EQ(0.0f, error);
    // Ranges are kept as fractions of the full height, not in world units: 16383 / 32766 is 0.5.
    for (float height : flat.GetMinMaxPatchHeights())
        EXPECT_FLOAT_EQ(0.5f, height);

    // One raised odd sample at (1, 1): only the coarse patches that skip it see an error, and only
    // the patches containing it have a raised top.
    std::vector<int16_t> heights = Flat(1, 0);
    heights[size_t(1 * 33 + 1)] = 32766;
    Heightmap raised(nullptr);
    raised.SetData(1, Vector3f(1, 600, 1), heights);
    raised.RecomputeInvalidPatches(recomputed);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), recomputed);
    // The finest level uses all samples, so it has no error. The root takes every second sample
    // and sees zeros around (1, 1), so it misses the full 600 there.
    EXPECT_EQ(0.0f, raised.GetMaximumHeightError(0, 0, 0));
    EXPECT_FLOAT_EQ(600.0f, raised.GetMaximumHeightError(0, 0, 1));
    const std::vector<float>& range = raised.GetMinMaxPatchHeights();
    // A minimum and maximum pair per patch. Patch 0 holds the raised sample and gets (0, 1); the
    // root in the last pair skips it and stays at (0, 0).
    EXPECT_EQ((std::vector<float>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}), range);
    const AABB bounds = raised.GetBounds(0, 0, 0);
    // The patch spans 16 units in x and z, and its range 0 to 1 times 600 in height. Centre and
    // half extent are therefore both (8, 300, 8).
    ExpectVectorNear(Vector3f(8, 300, 8), bounds.GetCenter(), 1e-4f);
    ExpectVectorNear(Vector3f(8, 300, 8), bounds.GetExtent(), 1e-4f);

    // An even sample is kept by the coarse patch: no error there.
    heights[size_t(1 * 33 + 1)] = 0;
    heights[size_t(2 * 33 + 2)] = 32766;
    // Setting the data again marks the patches invalid; otherwise the next pass would keep the
    // results of the previous heights.
    raised.SetData(1, Vector3f(1, 600, 1), heights);
    raised.RecomputeInvalidPatches(recomputed);
    EXPECT_GT(raised.GetMaximumHeightError(0, 0, 1), 0.0f) << "bilinear over 17 steps does not hit even samples exactly";
    EXPECT_LT(raised.GetMaximumHeightError(0, 0, 1), 600.0f);
}

TEST(HeightmapPyramid, RecomputeInvalidPatchesTouchesOnlyInfiniteEntries)
{
    std::vector<int16_t> heights = Flat(1, 0);
    heights[size_t(1 * 33 + 1)] = 32766;
    Heightmap map(nullptr);
    map.SetData(1, Vector3f(1, 600, 1), heights);
    // Overrides the marks left by SetData: only patches 1 and 4 are infinite. The 7s, and the 0.5s
    // in the ranges, are values a recomputation would not give, so any patch touched by mistake
    // shows up.
    map.GetPrecomputedError() = {7, kInf, 7, 7, kInf};
    map.GetMinMaxPatchHeights().assign(10, 0.5f);
    // The old entry must disappear, since the list is replaced and not appended to.
    std::vector<int> recomputed{42};
    map.RecomputeInvalidPatches(recomputed);
    EXPECT_EQ((std::vector<int>{1, 4}), recomputed);
    EXPECT_EQ((std::vector<float>{7, 0, 7, 7, 600}), map.GetPrecomputedError());
    // The root patch reads only even samples: the raised odd one is outside its range.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0}), map.GetMinMaxPatchHeights());

    // The first pass left finite errors, so a second one finds nothing to do and returns an empty
    // list.
    map.RecomputeInvalidPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());
    EXPECT_EQ((std::vector<float>{7, 0, 7, 7, 600}), map.GetPrecomputedError());
}

TEST(HeightmapPhysics, SamplesCarryHeightMaterialBitsAndTessellationFlag)
{
    // Level 0 is the smallest map, 17 x 17 samples, with a single patch.
    std::vector<int16_t> heights = Flat(0, 0);
    heights[1] = 32766;
    heights[2] = -7;
    Heightmap map(nullptr);
    map.SetData(0, Vector3f(1, 1, 1), heights);
    PhysicsKit::HeightFieldDesc desc;
    // Allocates the sample array and hands it over through the description; the test frees it at
    // the end.
    map.BuildDesc(desc);
    EXPECT_EQ(17u, desc.nbRows);
    EXPECT_EQ(17u, desc.nbColumns);
    EXPECT_EQ(4u, desc.sampleStride);
    EXPECT_EQ(4.0f, desc.convexEdgeThreshold);
    EXPECT_EQ(int(PhysicsKit::kHeightFieldS16TM), desc.format);
    EXPECT_EQ(0.0f, desc.thickness);
    // Fatal on purpose, as the loop below reads through this pointer.
    ASSERT_NE(nullptr, desc.samples);
    const uint8_t* raw = static_cast<const uint8_t*>(desc.samples);
    for (size_t i = 0; i < heights.size(); ++i)
    {
        uint32_t word;
        // Copied instead of read through a cast pointer, so the check does not depend on the
        // alignment or type of the buffer.
        memcpy(&word, raw + 4 * i, 4);
        // The height sits in the low 16 bits. It is compared as unsigned because a negative sample
        // would otherwise be sign-extended: -7 is stored as 0xFFF9.
        EXPECT_EQ(uint16_t(heights[i]), word & 0xFFFFu);
        EXPECT_EQ(0u, (word >> 16) & 0x7Fu);
        EXPECT_EQ(0u, (word >> 24) & 0x7Fu);
        // Bit 23 lies between the two seven-bit material fields and is set on each sample, while
        // the top bit stays clear.
        EXPECT_EQ(1u, (word >> 23) & 1u);
        EXPECT_EQ(0u, word >> 31);
    }
    // Freed with the terrain memory label; the const_cast is needed because the description
    // exposes the samples as const.
    QUARN_FREE(kMemTerrain, const_cast<void*>(desc.samples));
}
