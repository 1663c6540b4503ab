/*
 * Builds small binary scene images, called tomes, in memory, loads them and queries them. The
 * first tests check that a valid image is kept byte for byte and that damaged ones are refused.
 * The later tests run the camera, light, gate and shadow queries on three boxes simple enough to
 * work out by hand. The camera query fills an index list and an occlusion buffer through a
 * Visibility object, and the shadow queries then depend on that state. Each loaded tome is freed
 * by the test that loaded it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"

namespace
{
std::vector<uint8_t> Image(const std::vector<Umbra::ObjectRecord>& objects, const std::vector<uint32_t>& gates,
                           uint32_t status = 0)
{
    // The writer runs twice: with a null buffer it only returns the size needed, and with a buffer
    // of that size it writes. Both calls must get the same records, or the size would not fit.
    const size_t size = Umbra::WriteTomeImage(nullptr, 0, status, objects.data(), int(objects.size()), gates.data(), int(gates.size()));
    std::vector<uint8_t> bytes(size);
    Umbra::WriteTomeImage(bytes.data(), bytes.size(), status, objects.data(), int(objects.size()), gates.data(), int(gates.size()));
    return bytes;
}

void PutUInt32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    // Lowest byte first, whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// Orthographic-like world-to-clip: the unit cube around the origin, scaled by 1/10.
void ScaleMatrix(float* m, float scale)
{
    std::memset(m, 0, sizeof(float) * 16);
    // Only the diagonal is set, so the matrix reads the same in row-major and column-major order.
    m[0] = m[5] = m[10] = scale;
    m[15] = 1.0F;
}

// Each record gives a user ID, the box minimum and the box maximum, with no gate named. Under a
// scale of 0.1 the first and third boxes are in view, and the second lies beyond the +x side.
// Queries report positions in this list, not the user IDs.
const std::vector<Umbra::ObjectRecord> kObjects = {
    {7, {-1, -1, -1}, {1, 1, 1}},
    {3, {20, 0, 0}, {22, 1, 1}},
    {9, {5, 5, 5}, {6, 6, 6}},
};
}

TEST(OcclusionKit, ATomeKeepsItsImageAndAnswersItsRecords)
{
    const std::vector<uint8_t> bytes = Image(kObjects, {3, 4});
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    EXPECT_EQ(tome->getStatus(), 0u);
    ASSERT_EQ(tome->getSize(), bytes.size());
    EXPECT_EQ(std::memcmp(tome->getImage(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(tome->getObjectCount(), 3);
    EXPECT_EQ(tome->getObjectUserID(1), 3);
    // The valid indices are 0 to 2; one past the end answers -1 instead of reading beyond the
    // records.
    EXPECT_EQ(tome->getObjectUserID(3), -1);
    EXPECT_EQ(tome->getGateCount(), 2);
    EXPECT_EQ(tome->getGateUserID(1), 4);
    // Gate states take one bit each, so two gates fit in a single byte.
    EXPECT_EQ(tome->getGateStateSize(), 1);
    EXPECT_EQ(tome->getClusterCount(), 1);
    Umbra::TomeLoader::freeTome(tome);

    // An image with a non-zero status still loads. A non-null tome is therefore not enough, and
    // callers have to look at getStatus as well.
    const std::vector<uint8_t> old = Image(kObjects, {}, 2);
    tome = Umbra::TomeLoader::loadFromBuffer(old.data(), old.size());
    ASSERT_NE(tome, nullptr);
    EXPECT_NE(tome->getStatus(), 0u);
    Umbra::TomeLoader::freeTome(tome);
}

TEST(OcclusionKit, TruncatedOrInconsistentImagesAreRefused)
{
    const std::vector<uint8_t> good = Image(kObjects, {3, 4});
    // Every truncation, including an empty image.
    for (size_t size = 0; size < good.size(); ++size)
    {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
        EXPECT_EQ(Umbra::TomeLoader::loadFromBuffer(cut.data(), cut.size()), nullptr) << size;
    }
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Offsets are in bytes. The object records begin at 28, and a record's gate follows its 4-byte
    // ID and six 4-byte floats, which is 28 bytes into the record. Valid gates are 0 and 1, so 2
    // is the first bad value.
    const Case cases[] = {
        {"bad magic", 0, 0x12345678u},
        {"declared size differs", 8, uint32_t(good.size() + 4)},
        {"object count beyond the bytes", 12, 0x10000000u},
        {"object count off by one", 12, 4},
        {"gate count beyond the bytes", 16, 0xffffffffu},
        {"gate-state size too small", 20, 0},
        {"two clusters", 24, 2},
        // The first object's gate field: the tome has gates 0 and 1.
        {"object behind a gate the tome lacks", 28 + 28, 2},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so exactly one field is wrong and no other damage
        // can explain the refusal.
        std::vector<uint8_t> bad = good;
        PutUInt32(bad, c.offset, c.value);
        EXPECT_EQ(Umbra::TomeLoader::loadFromBuffer(bad.data(), bad.size()), nullptr) << c.what;
    }
    EXPECT_EQ(Umbra::TomeLoader::loadFromBuffer(nullptr, 40), nullptr);
}

TEST(OcclusionKit, PortalQueryAnswersFromTheFrustumAndCanBeForcedToFail)
{
    const std::vector<uint8_t> bytes = Image(kObjects, {});
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    Umbra::QueryExt query(tome);
    int objects[3] = {};
    int cluster = -1;
    Umbra::IndexList objectList(objects, 3);
    Umbra::IndexList clusterList(&cluster, 1);
    Umbra::OcclusionBuffer buffer;
    Umbra::Visibility visibility(&objectList, &buffer);
    // The cluster list is optional and attached separately; the query fills it along with the
    // objects.
    visibility.setOutputClusters(&clusterList);

    float matrix[16];
    ScaleMatrix(matrix, 0.1F); // sees -10..10 on every axis
    const float position[3] = {0, 0, 0};
    Umbra::CameraTransform camera;
    // A user plane x <= 4.5 hides the third object.
    const float userPlane[4] = {-1.0F, 0.0F, 0.0F, 4.5F};
    // Points with -x + 4.5 >= 0 are kept. The third object starts at x = 5, which gives -0.5, so
    // its whole box is cut away. The planes are set before the matrix and must survive that call.
    camera.setUserClipPlanes(userPlane, 1);
    camera.set(matrix, position, 0, 0);
    EXPECT_EQ(query.queryPortalVisibility(2, visibility, camera, 0.0F, -1.0F, nullptr, 0, 1), 0);
    ASSERT_EQ(objectList.getSize(), 1);
    // The result is the index 0, not that object's user ID 7. The second object starts at x = 20,
    // outside the view's limit of 10.
    EXPECT_EQ(objects[0], 0);
    EXPECT_EQ(clusterList.getSize(), 1);
    const float inMin[3] = {1, 1, 1}, inMax[3] = {2, 2, 2}, outMin[3] = {30, 0, 0}, outMax[3] = {31, 1, 1};
    // The buffer filled by the query can then be asked about other boxes: one from 1 to 2 is in
    // view, one starting at x = 30 is not.
    EXPECT_TRUE(buffer.testAABBVisibility(inMin, inMax, 0));
    EXPECT_FALSE(buffer.testAABBVisibility(outMin, outMax, 0));

    // The forced result is static and applies to queries in general, so it must be set back to 0
    // or later tests would fail.
    Umbra::QueryExt::setForcedPortalResult(5);
    EXPECT_EQ(query.queryPortalVisibility(2, visibility, camera, 0.0F, -1.0F, nullptr, 0, 1), 5);
    Umbra::QueryExt::setForcedPortalResult(0);
    Umbra::TomeLoader::freeTome(tome);
}

// One cluster spans the world: a listed cluster 0 keeps every light with a sphere; no listed
// cluster (no query ran) keeps them too; a list without cluster 0 keeps none.
TEST(OcclusionKit, LocalLightQueryNarrowsTheListInPlace)
{
    const std::vector<uint8_t> bytes = Image(kObjects, {});
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    const Umbra::QueryExt query(tome);
    const float spheres[3][4] = {{0, 0, 5, 1}, {3, 0, 5, 1}, {-3, 0, 5, 1}};
    struct Case
    {
        std::vector<int> clusters;
        std::vector<int> kept;
    };
    const Case cases[] = {{{0}, {2, 0}}, {{}, {2, 0}}, {{7}, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clusters.size());
        // Only 2 and 0 name one of the three spheres. Index 5 is too large and -1 is negative, so
        // both are dropped, and the survivors move forward in their original order.
        int lights[4] = {2, 5, 0, -1};
        // The case is const but IndexList takes a writable pointer, so the list works on a copy.
        std::vector<int> clusterArray = c.clusters;
        // The last argument is the number of entries already filled in. Without it the list would
        // start empty, as the output lists elsewhere do.
        Umbra::IndexList list(lights, 4, 4);
        Umbra::IndexList clusters(clusterArray.data(), int(clusterArray.size()), int(clusterArray.size()));
        EXPECT_EQ(query.queryLocalLights(list, 0, &spheres[0][0], 3, clusters), 0);
        EXPECT_EQ(std::vector<int>(lights, lights + list.getSize()), c.kept);
    }
    Umbra::TomeLoader::freeTome(tome);
}

TEST(OcclusionKit, AClosedGateHidesTheObjectsBehindIt)
{
    // Object 1 lies behind gate 1, object 2 behind gate 0.
    std::vector<Umbra::ObjectRecord> objects = {
        {7, {-1, -1, -1}, {1, 1, 1}}, {3, {1, 1, 1}, {2, 2, 2}, 1}, {9, {2, 2, 2}, {3, 3, 3}, 0}};
    const std::vector<uint8_t> bytes = Image(objects, {3, 4});
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    // A record that names no gate answers -1, which means that it is never hidden by one.
    EXPECT_EQ(tome->getObjectGate(0), -1);
    EXPECT_EQ(tome->getObjectGate(1), 1);
    Umbra::QueryExt query(tome);
    int seen[3] = {};
    Umbra::IndexList list(seen, 3);
    Umbra::OcclusionBuffer buffer;
    Umbra::Visibility visibility(&list, &buffer);
    float matrix[16];
    ScaleMatrix(matrix, 0.1F);
    const float position[3] = {0, 0, 0};
    Umbra::CameraTransform camera;
    camera.set(matrix, position, 0, 0);
    // Runs the camera query again and returns what it lists. Each run replaces the previous
    // contents of the list instead of adding to them.
    const auto seenNow = [&] {
        EXPECT_EQ(query.queryPortalVisibility(2, visibility, camera, 0.0F, -1.0F, nullptr, 0, 1), 0);
        return std::vector<int>(seen, seen + list.getSize());
    };

    // Without gate states every gate is open.
    EXPECT_EQ(seenNow(), (std::vector<int>{0, 1, 2}));
    uint8_t states[1];
    // The bytes of states are uninitialised; passing true clears them, which closes all gates.
    Umbra::GateStateVector gates(states, tome->getGateStateSize(), true);
    // The query keeps the pointer and does not copy the states: the changes below take effect
    // without another call. The vector must therefore outlive the queries that use it.
    query.setGateStates(&gates);
    EXPECT_EQ(seenNow(), (std::vector<int>{0}));
    gates.setState(1, true);
    EXPECT_EQ(seenNow(), (std::vector<int>{0, 1}));
    gates.setState(0, true);
    gates.setState(1, false);
    EXPECT_EQ(seenNow(), (std::vector<int>{0, 2}));
    Umbra::TomeLoader::freeTome(tome);
}

TEST(OcclusionKit, GateStatesSetAndClearSingleBits)
{
    // Starts with all bits set, so the check for zero shows that the constructor really cleared
    // them.
    uint8_t buffer[2] = {0xff, 0xff};
    Umbra::GateStateVector gates(buffer, sizeof(buffer), true);
    EXPECT_EQ(buffer[0], 0);
    gates.setState(9, true);
    gates.setState(3, true);
    gates.setState(3, false);
    // Two bytes hold gates 0 to 15, so 16 is the first one outside.
    gates.setState(16, true); // beyond the buffer: ignored
    EXPECT_TRUE(gates.getState(9));
    EXPECT_FALSE(gates.getState(3));
    // Gate 9 is bit 1 of byte 1, which makes the value 2.
    EXPECT_EQ(buffer[1], 0x2);
}

TEST(OcclusionKit, ShadowCastersAreThoseWhoseBoxSweptFromTheLightReachesTheView)
{
    // Object 1 lies beyond the +x side of the view, and behind a closed gate.
    std::vector<Umbra::ObjectRecord> objects = kObjects;
    objects[1].gate = 0;
    const std::vector<uint8_t> bytes = Image(objects, {5});
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    Umbra::QueryExt query(tome);
    uint8_t closed[1] = {};
    Umbra::GateStateVector gates(closed, sizeof(closed), true);
    query.setGateStates(&gates);
    int seen[3] = {};
    Umbra::IndexList seenList(seen, 3);
    Umbra::OcclusionBuffer buffer;
    Umbra::Visibility visibility(&seenList, &buffer);
    // Dynamic boxes: one in view, one beyond +x, one beyond +y.
    const float boxes[3 * 6] = {0, 0, 0, 1, 1, 1, 30, 0, 0, 31, 1, 1, 0, 30, 0, 1, 31, 1};
    int statics[3] = {}, dynamics[3] = {};
    Umbra::IndexList staticList(statics, 3), dynamicList(dynamics, 3);
    const auto casters = [&](const float* towardsLight) {
        // The culler takes the direction towards the light; shadows extend the opposite way. It
        // also refers to the visibility state, so its answers change once the camera query has
        // run.
        Umbra::ShadowCullerExt culler(tome, &visibility, towardsLight, boxes, 3, &seenList, nullptr);
        EXPECT_EQ(query.queryStaticShadowCasters(culler, staticList, 0, 1), 0);
        EXPECT_EQ(query.queryDynamicShadowCasters(culler, dynamicList, boxes, 3), 0);
        // Copies the results out, because the next call overwrites the same arrays.
        return std::pair{std::vector<int>(statics, statics + staticList.getSize()),
                         std::vector<int>(dynamics, dynamics + dynamicList.getSize())};
    };
    // Worked example for light from +x: static object 1 (x from 20 to 22) and dynamic box 1 (x
    // from 30 to 31) are swept towards -x and cross the view. Dynamic box 2 stays at y = 30, above
    // the limit of 10, and casts nothing into it. With light from -x, the two boxes beyond +x are
    // swept further away.
    const float fromPlusX[3] = {1, 0, 0}, fromMinusX[3] = {-1, 0, 0};
    // Before the camera's query nothing can be ruled out.
    EXPECT_EQ(casters(fromMinusX), (std::pair{std::vector<int>{0, 1, 2}, std::vector<int>{0, 1, 2}}));

    float matrix[16];
    ScaleMatrix(matrix, 0.1F);
    const float position[3] = {0, 0, 0};
    Umbra::CameraTransform camera;
    // Fixes the view that the later shadow queries compare against; the camera query below has to
    // follow it.
    camera.set(matrix, position, 0, 0);
    ASSERT_EQ(query.queryPortalVisibility(2, visibility, camera, 0.0F, -1.0F, nullptr, 0, 1), 0);
    ASSERT_EQ(seenList.getSize(), 2) << "the gate hides object 1 from the camera";
    // Light from +x shines towards -x: the boxes beyond +x shadow the view, whatever the gate says.
    EXPECT_EQ(casters(fromPlusX), (std::pair{std::vector<int>{0, 1, 2}, std::vector<int>{0, 1}}));
    // Light from -x carries their shadows away from the view.
    EXPECT_EQ(casters(fromMinusX), (std::pair{std::vector<int>{0, 2}, std::vector<int>{0}}));

    // The lists stop at their capacity.
    Umbra::IndexList one(statics, 1);
    Umbra::ShadowCullerExt culler(tome, &visibility, fromPlusX, boxes, 3, &seenList, nullptr);
    // All three static objects would qualify for this light, so a list with room for one must stop
    // after the first.
    query.queryStaticShadowCasters(culler, one, 0, 1);
    EXPECT_EQ(one.getSize(), 1);
    Umbra::TomeLoader::freeTome(tome);
}
