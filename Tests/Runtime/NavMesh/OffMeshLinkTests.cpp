// Off-mesh link components: the stored form, dynamic links between two transforms and when they
// are rebuilt, static links, and agents that keep crossing a link whose reference changed.

#include "Tests/Runtime/NavMesh/NavMeshTestFixture.h"

#include <cmath>

#include <gmock/gmock.h>

#include "Runtime/NavMesh/Internal/AgentLinkStates.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/StoredFields.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace
{
// Covers both kinds of link: dynamic ones, made at run time between two transforms, and static
// ones, baked into the tile and named by a polygon reference.
class OffMeshLinkTest : public NavMeshFixture
{
protected:
    // Two islands of one 10 x 10 tile split by the blocked column x = 5.
    static NavMeshTiles::Grid Islands()
    {
        NavMeshTiles::Grid grid;
        grid.cellsPerTile = 10;
        grid.blocked = [](int gx, int) { return gx == 5; };
        return grid;
    }
    // A link component on its own object with two end objects, awake as loading leaves it.
    static OffMeshLink& NewLink(const Vector3f& start, const Vector3f& end, bool autoUpdate = true, uint32_t area = 0)
    {
        Quarn::GameObject& startObject = NewGameObject("Start");
        startObject.GetComponentTransform().SetPosition(start);
        Quarn::GameObject& endObject = NewGameObject("End");
        endObject.GetComponentTransform().SetPosition(end);
        Quarn::GameObject& owner = NewGameObject("Link");
        OffMeshLink& link = AddComponentOfClass<OffMeshLink>(owner, ClassID_OffMeshLink);
        link.SetStart(&startObject.GetComponentTransform());
        link.SetEnd(&endObject.GetComponentTransform());
        link.SetAutoUpdatePositions(autoUpdate);
        link.SetNavMeshLayer(area);
        // The setters run first, so the link awakes with its ends and area in place.
        link.AwakeFromLoad(kDefaultAwakeFromLoad);
        return link;
    }
    // A mesh must be bound. A rebuild can give the link another record, so callers look the
    // pointer up again after a frame instead of keeping it.
    const dtOffMeshConnection* Record(const OffMeshLink& link) const
    {
        return m_Settings->GetInternalNavMesh()->GetDynamicOffMeshLink(link.GetDynamicLinkRef());
    }
};
} // namespace

TEST_F(OffMeshLinkTest, TheStoredFormEndsInThreeFlagBytesWithoutPadding)
{
    OffMeshLink& link = NewLink(Vector3f(1, 0, 1), Vector3f(2, 0, 2), false, 3);
    link.SetDtPolyRef(0x1234);
    link.SetCostOverride(2.5F);
    link.SetActivated(false);
    TypeTree tree;
    GenerateTypeTree(link, &tree);
    EXPECT_EQ(tree.m_Version, 2);
    EXPECT_THAT(StoredFields(link),
                ElementsAre(Pair("m_GameObject", testing::_), Pair("m_Enabled", testing::_), Pair("m_NavMeshLayer", 0), Pair("m_Start", 0),
                            Pair("m_End", 0), Pair("m_DtPolyRef", 0x1), Pair("m_CostOverride", 0), Pair("m_BiDirectional", 0),
                            Pair("m_Activated", 0), Pair("m_AutoUpdatePositions", 0)));
    const dynamic_array<uint8_t> bytes = WrittenBytes(link);
    // Area, two object references of 8 bytes each, polygon reference, cost and three flag bytes: 4
    // + 16 + 4 + 4 + 3 = 31 bytes. The first flag is 1 because links start out two-way.
    const dynamic_array<uint8_t> tail = StoredBytes()
        .UInt32(3).Int32(link.GetStart().GetInstanceID()).Int32(0).Int32(link.GetEnd().GetInstanceID()).Int32(0)
        .UInt32(0x1234).Float(2.5F).Byte(1).Byte(0).Byte(0).Bytes();
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(tail.size()), bytes.end()), std::vector<uint8_t>(tail.begin(), tail.end()));
    EXPECT_NE(bytes.size() % 4, 0u) << "no alignment after the last three bytes";
}

TEST_F(OffMeshLinkTest, DynamicLinksFollowTheirEndsByTheLinksRadius)
{
    Bind(NavMeshTiles::GridTileSet(Islands()));
    OffMeshLink& blocked = NewLink(Vector3f(4.5F, 0, 5.5F), Vector3f(6.5F, 0, 5.5F), true, NavMeshLayers::kNotWalkable);
    OffMeshLink& link = NewLink(Vector3f(4.5F, 0, 2.5F), Vector3f(6.5F, 0, 2.5F));
    RunFrame(0.02);
    EXPECT_EQ(blocked.GetDynamicLinkRef(), 0u) << "area 1 never makes a dynamic link";
    ASSERT_NE(link.GetDynamicLinkRef(), 0u);
    ASSERT_NE(Record(link), nullptr);
    EXPECT_EQ(Record(link)->instanceID, unsigned(link.GetInstanceID()));
    // The radius is read back from the record, so the cases hold for whatever radius the link was
    // given.
    const float radius = Record(link)->rad;
    Transform& end = *link.GetEnd();

    struct Case
    {
        const char* what;
        float z;
        bool rebuilt;
    };
    // The end's z, 2.5 + the move; "the radius" is the first float whose distance is not below it.
    float atRadius = 2.5F + radius;
    // 2.5 + radius is rounded, and its distance from 2.5 can come out just under the radius.
    // Stepping up one float at a time finds the first z that passes the squared-distance test.
    while ((atRadius - 2.5F) * (atRadius - 2.5F) < radius * radius)
        atRadius = std::nextafter(atRadius, 10.0F);
    const Case cases[] = {{"less than the radius", 2.5F + 0.5F * radius, false},
                          {"just less", std::nextafter(atRadius, 0.0F), false},
                          {"the radius", atRadius, true},
                          {"more", 2.5F + 2.0F * radius, true}};
    for (const Case& c : cases)
    {
        // pos holds the start in 0 to 2 and the end in 3 to 5. Keeping the recorded x makes the
        // move run purely along z, so the distance is the one the case names.
        const float recorded = Record(link)->pos[3];
        end.SetPosition(Vector3f(recorded, 0, c.z));
        EXPECT_EQ(Record(link)->pos[5], 2.5F) << c.what << ": nothing before the next frame";
        RunFrame(0.02);
        ASSERT_NE(Record(link), nullptr) << c.what;
        EXPECT_EQ(Record(link)->pos[5], c.rebuilt ? c.z : 2.5F) << c.what;
        // Moving back undoes the case for the next one: after a rebuild the way back is just as
        // long and rebuilds again, while after a small move the end returns to its recorded place.
        end.SetPosition(Vector3f(recorded, 0, 2.5F));
        RunFrame(0.02);
    }
    EXPECT_EQ(blocked.GetDynamicLinkRef(), 0u);

    // Disabled, the link leaves the mesh and the registry.
    const int links = Manager().GetOffMeshLinkCount();
    link.SetEnabled(false);
    EXPECT_EQ(link.GetDynamicLinkRef(), 0u);
    EXPECT_EQ(Manager().GetOffMeshLinkCount(), links - 1);
}

TEST_F(OffMeshLinkTest, AStaticLinkIsNamedPricedAndKeepsItsAccessWhenDisabled)
{
    NavMeshTiles::Grid grid = Islands();
    NavMeshTiles::OffMeshConnection con;
    con.start = {4.5F, 0, 2.5F};
    con.end = {6.5F, 0, 2.5F};
    grid.connections.push_back(con);
    NavMesh& asset = Bind(NavMeshTiles::GridTileSet(grid));
    dtNavMesh* mesh = asset.GetInternalNavMesh();
    const dtMeshTile* tile = mesh->getTile(0);
    // offMeshBase is the index of the first connection's polygon, the one added above.
    const dtPolyRef ref = mesh->getPolyRefBase(tile) | dtPolyRef(tile->header->offMeshBase);

    Quarn::GameObject& owner = NewGameObject("Static");
    OffMeshLink& link = AddComponentOfClass<OffMeshLink>(owner, ClassID_OffMeshLink);
    link.SetDtPolyRef(ref);
    link.SetCostOverride(4.0F);
    link.AwakeFromLoad(kDefaultAwakeFromLoad);
    const dtOffMeshConnection* stored = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_TRUE(mesh->getOffMeshConnectionAndPoly(ref, &stored, &poly));
    // Awaking writes the component's identity and cost into the baked connection that its
    // reference names.
    EXPECT_EQ(stored->instanceID, unsigned(link.GetInstanceID()));
    EXPECT_EQ(stored->costOverride, 4.0F);
    EXPECT_EQ(poly->flags, 1u);
    EXPECT_EQ(link.GetManagerHandle(), -1) << "a static link needs no per-frame update";

    // The access follows the activated flag rather than the enabled state: deactivated before it
    // is disabled, the link is closed, and activated again it stays open even when disabled.
    link.SetActivated(false);
    link.SetEnabled(false);
    EXPECT_EQ(poly->flags, 0u);
    link.SetActivated(true);
    link.SetEnabled(true);
    EXPECT_EQ(poly->flags, 1u);
    // Disabling leaves the link at the component's own access, open here.
    link.SetEnabled(false);
    EXPECT_EQ(poly->flags, 1u);
}

// The agent must be in the middle of crossing when the reference changes. Its state is taken out,
// the links are dropped and rebuilt, and the state is put back; it carries the link's instance ID,
// which outlives the old reference.
TEST_F(OffMeshLinkTest, AnAgentCrossingARebuiltLinkKeepsCrossingUnderTheNewReference)
{
    Bind(NavMeshTiles::GridTileSet(Islands()));
    // The first link takes the first record; once it is gone the crossing link's record is not the
    // first any more, so rebuilding after the mesh dropped its links gives it another reference.
    OffMeshLink& first = NewLink(Vector3f(4.5F, 0, 8.5F), Vector3f(6.5F, 0, 8.5F));
    OffMeshLink& link = NewLink(Vector3f(4.5F, 0, 2.5F), Vector3f(6.5F, 0, 2.5F));
    RunFrame(0.02);
    ASSERT_NE(first.GetDynamicLinkRef(), 0u);
    first.SetEnabled(false);

    NavMeshAgent& agent = AddAgent(Vector3f(1.5F, 0, 2.5F));
    ASSERT_TRUE(agent.SetDestination(Vector3f(8.5F, 0, 2.5F)));
    int frames = 0;
    // The count stops a stuck agent after 400 frames, 8 seconds of game time; the assert after the
    // loop then reports it.
    while (!agent.IsOnOffMeshLink() && frames++ < 400)
        RunFrame(0.02);
    ASSERT_TRUE(agent.IsOnOffMeshLink());
    const unsigned old = link.GetDynamicLinkRef();
    EXPECT_EQ(agent.GetInternalAnimationPolyRef(), old);

    // What a carve that rebuilt tiles does between the manager's link-state steps.
    dynamic_array<AgentLinkState> states(kMemTempAlloc);
    // The states have to be taken while the agent's old reference still leads to a link.
    ExtractAgentLinkStates(Manager().GetAgents(), states);
    ASSERT_EQ(states.size(), 1u);
    // -1 marks a link that is not static.
    EXPECT_EQ(states[0].staticLinkIndex, -1);
    EXPECT_EQ(states[0].instanceID, link.GetInstanceID());
    Manager().InvalidateDynamicLinks();
    EXPECT_EQ(link.GetDynamicLinkRef(), 0u);
    // The new link has to exist before the agents' states are put back, or there is no new
    // reference to give them.
    Manager().UpdateDynamicLinks();
    UpdateAgentLinkStates(states, Manager().GetAgents());
    ASSERT_NE(link.GetDynamicLinkRef(), 0u);
    // Shows that the reference really changed; with an equal one the next check would prove
    // nothing.
    EXPECT_NE(link.GetDynamicLinkRef(), old);
    EXPECT_EQ(agent.GetInternalAnimationPolyRef(), link.GetDynamicLinkRef());
    EXPECT_TRUE(agent.IsOnOffMeshLink());

    frames = 0;
    // 8.4 is the goal's 8.5 less the tolerance below.
    while (TransformOf(agent).GetPosition().x < 8.4F && frames++ < 400)
        RunFrame(0.02);
    EXPECT_NEAR(TransformOf(agent).GetPosition().x, 8.5F, 0.1F) << "it crossed to the other island";
}
