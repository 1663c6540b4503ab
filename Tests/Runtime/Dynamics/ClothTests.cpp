// Cloth over the kit's solver: the mesh set-up (welding, seams, render buffers, index width), the
// parameters' clamps, suspension by disabling and by the renderer's visibility, hanging from a
// collider, tearing as the renderer sees it, and skinned cloth's coefficients and root motion.

#include <gmock/gmock.h>

#include <limits>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Tests/Runtime/Dynamics/ClothTestFixture.h"
#include "Tests/Support/StoredBytes.h"

using Quarn::GameObject;
using Quarn::InteractiveCloth;
using Quarn::SkinnedCloth;

namespace
{
class ClothTest : public ClothFixture
{
protected:
    // Binds the position alone, for tests that look at geometry. The upload test starts from this
    // set and binds its further channels itself.
    static ChannelAssigns PositionChannels()
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        return channels;
    }
    // The index counts render vertices: mesh vertices when a seam has separate render buffers,
    // welded vertices otherwise. Torn vertices follow after those.
    static Vector2f UV(InteractiveCloth& cloth, uint32_t renderVertex) { return cloth.GetUV()[renderVertex]; }
};

// ---- Mesh set-up ---------------------------------------------------------------------------------

TEST_F(ClothTest, MeshSetupRendersFromSimulationBuffersUnlessSeamsDiffer)
{
    struct Case
    {
        const char* name;
        ClothGridOptions options;
        bool separateRenderBuffers;
    };
    // With no shift the copies equal their originals in position, normal and texture coordinates,
    // so welding them loses nothing that is drawn.
    ClothGridOptions equalSeam;
    equalSeam.seamColumn = 5;
    // At column 5 of 10 the original has u = 0.5 and its copy u = 1.0. One welded vertex cannot
    // carry both, which is why this case needs render buffers of its own.
    ClothGridOptions differentSeam = equalSeam;
    differentSeam.seamUVShift = 0.5F;
    // Duplicates right after their originals: welded indices are no longer mesh indices.
    ClothGridOptions interleavedEqualSeam = equalSeam;
    // In row 0 the original of column 5 is mesh vertex 5 and its copy is 6, so column 6 is mesh
    // vertex 7 but welded vertex 6. Code that mixes up the two numberings passes without this case
    // and fails with it.
    interleavedEqualSeam.duplicatesInPlace = true;
    ClothGridOptions interleavedDifferentSeam = differentSeam;
    interleavedDifferentSeam.duplicatesInPlace = true;
    const Case cases[] = {
        {"equal seam copies", equalSeam, false},
        {"seam with other texture coordinates", differentSeam, true},
        {"interleaved equal seam copies", interleavedEqualSeam, false},
        {"interleaved seam with other texture coordinates", interleavedDifferentSeam, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClothGrid grid = BuildClothGrid(c.options);
        InteractiveCloth& cloth = NewCloth(*grid.mesh);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        // One entry for each grid point: 11 × 11 = 121 here, while the mesh has 132 vertices with
        // its 11 seam copies.
        const uint32_t welded = uint32_t(grid.weldedUV.size());
        EXPECT_EQ(cloth.GetNumVertices(), welded);
        if (c.separateRenderBuffers)
        {
            // The remap has an entry for each mesh vertex, copies included, so its size is the
            // mesh's count of 132 and not the welded 121.
            EXPECT_EQ(cloth.GetVertexRemap().size(), size_t(grid.mesh->GetVertexCount()));
            // The addresses are compared, not the contents: equal contents in a second buffer
            // would not show which buffer is drawn.
            EXPECT_NE(&cloth.GetVerticesForRendering(), &cloth.GetVertices());
            EXPECT_EQ(cloth.GetNumVerticesForRendering(), uint32_t(grid.mesh->GetVertexCount()));
            // Asserted, because the loop below indexes the cloth's array up to the grid's count.
            // The drawn indices must be the mesh's own, with the copies still in use.
            ASSERT_EQ(cloth.GetNumIndicesForRendering(), uint32_t(grid.triangles.size()));
            for (size_t i = 0; i < grid.triangles.size(); ++i)
                EXPECT_EQ(cloth.GetIndicesForRendering()[i], grid.triangles[i]);
            for (uint32_t v = 0; v < uint32_t(grid.mesh->GetVertexCount()); ++v)
                EXPECT_EQ(UV(cloth, v), grid.meshUV[v]) << v;
        }
        else
        {
            // An empty remap stands for drawing straight from the simulation buffers; the two
            // address checks below confirm that nothing is duplicated.
            EXPECT_TRUE(cloth.GetVertexRemap().empty());
            EXPECT_EQ(&cloth.GetVerticesForRendering(), &cloth.GetVertices());
            EXPECT_EQ(&cloth.GetIndicesForRendering(), &cloth.GetIndices());
            EXPECT_EQ(cloth.GetNumVerticesForRendering(), welded);
            // Each welded vertex draws with the attributes of the mesh vertex it came from.
            for (uint32_t k = 0; k < welded; ++k)
                EXPECT_EQ(UV(cloth, k), grid.weldedUV[k]) << k;
        }
        // Positions are in world space, normals up.
        EXPECT_FLOAT_EQ(cloth.GetVertices()[0].y, 0.0F);
        // The last welded vertex is the far corner of the grid. Checking that end shows the
        // normals were filled all the way and not just for the first vertices.
        EXPECT_EQ(cloth.GetNormals()[welded - 1], Vector3f(0, 1, 0));
    }
}

TEST_F(ClothTest, MeshWithoutNormalsWarnsAndSetsUpZeroNormals)
{
    ClothGridOptions options;
    options.normals = false;
    ClothGrid grid = BuildClothGrid(options);
    // Set up without a kit cloth, which would write normals of its own.
    GameObject& gameObject = NewInactive("Cloth", Vector3f(0, 0, 0));
    InteractiveCloth& cloth = AddComponentOfClass<InteractiveCloth>(gameObject, ClassID_InteractiveCloth);
    cloth.SetMesh(grid.mesh);
    // Capturing starts just before the set-up call, so the warning found below comes from that
    // call and not from making the component or setting the mesh.
    LogCapture log;
    ASSERT_TRUE(cloth.SetupMeshData(false, false, 1));
    EXPECT_TRUE(log.HasEntry("Cloth simulation requires normals!", kWarning));
    // Missing normals still give one entry per welded vertex. The size is asserted first because
    // the loop would pass on an empty array without checking anything.
    ASSERT_EQ(cloth.GetNormals().size(), grid.weldedUV.size());
    for (const Vector3f& normal : cloth.GetNormals())
        EXPECT_EQ(normal, Vector3f(0, 0, 0));
    // The cloth is still made.
    gameObject.Activate();
    EXPECT_NE(cloth.GetKitCloth(), nullptr);
}

TEST_F(ClothTest, IndicesWidenWhenTheTornRoomPassesSixteenBits)
{
    struct Case
    {
        float tearFactor;
        bool wide;
    };
    // 183 × 183 vertices: 33489 fit 16 bits, twice that for tearing does not.
    for (const Case& c : {Case{0.0F, false}, Case{0.5F, true}})
    {
        // The trace names the tear factor, the one input that differs: both passes use the same
        // grid, so a change of index width can only come from the room for torn vertices.
        SCOPED_TRACE(c.tearFactor);
        ClothGridOptions options;
        options.quads = 182;
        ClothGrid grid = BuildClothGrid(options);
        // The tear factor is set before activation, so the first kit cloth already has the room.
        // With 0.5 that is 2 × 33489 = 66978 vertices, more than the 65536 that 16-bit indices can
        // name.
        InteractiveCloth& cloth = NewCloth(*grid.mesh, Vector3f(0, 0, 0), [&](InteractiveCloth& made) { made.SetTearFactor(c.tearFactor); });
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(cloth.GetIndices().IsWide(), c.wide);
        EXPECT_EQ(cloth.GetParentIndices().IsWide(), c.wide);
        // The kit's description has to agree with the arrays. A flag or stride left at 16 bits
        // over wide indices would make the kit read each 4-byte index as two.
        const PhysicsKit::MeshData data = cloth.GetKitCloth()->getMeshData();
        EXPECT_EQ(data.flags & PhysicsKit::kMeshData16BitIndices, c.wide ? 0u : uint32_t(PhysicsKit::kMeshData16BitIndices));
        EXPECT_EQ(data.indicesByteStride, c.wide ? 4u : 2u);
        // The last index is the right upper corner of the last quad, column 182 of row 181: 181 ×
        // 183 + 182 = 33305. It lies above 32767, so reading 16-bit indices as signed would show
        // here.
        EXPECT_EQ(cloth.GetIndices()[cloth.GetNumIndices() - 1], grid.weldedIndices.back());
    }
}

// ---- Stored forms --------------------------------------------------------------------------------

TEST_F(ClothTest, StoredFormsKeepTheirOrderAndLeaveAttachmentsUnpadded)
{
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    GameObject& holder = NewGameObject("Holder");
    BoxCollider& box = AddBox(holder, Vector3f(1, 1, 1));
    // Kept inactive throughout: the test is about the stored fields, and no kit cloth is needed to
    // write them.
    GameObject& gameObject = NewInactive("Cloth", Vector3f(0, 0, 0));
    InteractiveCloth& cloth = AddComponentOfClass<InteractiveCloth>(gameObject, ClassID_InteractiveCloth);
    cloth.SetMesh(grid.mesh);
    cloth.SetSelfCollision(true);
    cloth.SetExternalAcceleration(Vector3f(1, 2, 3));
    cloth.SetTearFactor(0.25F);
    // The two attachments have opposite flags, so swapping the two bytes in a record, or reading
    // one record's flags for the other, changes the result.
    dynamic_array<ClothAttachment> attachments;
    attachments.push_back().m_Collider = &box;
    attachments.back().m_TwoWayInteraction = true;
    attachments.back().m_Tearable = false;
    attachments.push_back().m_Collider = &box;
    attachments.back().m_TwoWayInteraction = false;
    attachments.back().m_Tearable = true;
    cloth.SetAttachedColliders(attachments);

    // The expected bytes are spelled out field by field in the order they are stored. Changing
    // that order or the padding breaks files already written, even if writing and reading still
    // agree with each other.
    StoredBytes expected;
    expected.Int32(gameObject.GetInstanceID()).Int32(0).Byte(1).Align();
    // The second byte is the self collision switched on above. The skinned cloth below leaves it
    // alone and has 0 in the same place.
    expected.Float(0).Float(1).Float(0).Float(0.2F).Byte(1).Byte(1).Align();
    // The external acceleration set above comes first; the three zeros after it belong to the
    // random acceleration, which this test leaves unset.
    expected.Float(1).Float(2).Float(3).Float(0).Float(0).Float(0);
    expected.Int32(grid.mesh->GetInstanceID()).Int32(0);
    // Only the last number, the tear factor of 0.25, was set by this test. The six before it are
    // the values a new interactive cloth starts with.
    expected.Float(0.5F).Float(1).Float(0).Float(0).Float(0.5F).Float(0.2F).Float(0.25F);
    expected.Int32(2);
    // Each record is 4 + 4 + 1 + 1 = 10 bytes, two-way flag before tearable flag. No alignment
    // follows the flags, so the second record begins two bytes past a four-byte boundary.
    expected.Int32(box.GetInstanceID()).Int32(0).Byte(1).Byte(0);
    expected.Int32(box.GetInstanceID()).Int32(0).Byte(0).Byte(1);
    const dynamic_array<uint8_t> written = WrittenBytes(cloth);
    // The sizes must be equal before the next line: std::equal takes its length from the written
    // bytes and would run past the end of a shorter expected buffer.
    ASSERT_EQ(written.size(), expected.Bytes().size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.Bytes().begin()));

    // Read back into a fresh cloth.
    GameObject& other = NewInactive("Other", Vector3f(0, 0, 0));
    InteractiveCloth& copy = AddComponentOfClass<InteractiveCloth>(other, ClassID_InteractiveCloth);
    ReadObjectFromVector(&copy, written);
    EXPECT_EQ(copy.GetMesh(), cloth.GetMesh());
    EXPECT_TRUE(copy.GetSelfCollision());
    EXPECT_EQ(copy.GetTearFactor(), 0.25F);
    ASSERT_EQ(copy.GetAttachedColliders().size(), 2u);
    // The second record is the telling one. If the reader skipped padding that was never written,
    // the first would still come out right and this one would be shifted.
    EXPECT_TRUE(copy.GetAttachedColliders()[1].m_Tearable);
    EXPECT_FALSE(copy.GetAttachedColliders()[1].m_TwoWayInteraction);

    // Skinned cloth: the two scales, then the coefficient records of four floats.
    GameObject& skinnedObject = NewInactive("Skinned", Vector3f(0, 0, 0));
    AddComponentOfClass<SkinnedMeshRenderer>(skinnedObject, ClassID_SkinnedMeshRenderer);
    SkinnedCloth& skinned = AddComponentOfClass<SkinnedCloth>(skinnedObject, ClassID_SkinnedCloth);
    dynamic_array<ClothConstrainCoefficients> coefficients;
    // One record with its default values is enough to show both the count and the order of the
    // four floats.
    coefficients.resize_initialized(1);
    skinned.SetCoefficients(coefficients);
    StoredBytes skinnedExpected;
    skinnedExpected.Int32(skinnedObject.GetInstanceID()).Int32(0).Byte(1).Align();
    skinnedExpected.Float(0).Float(1).Float(0).Float(0.2F).Byte(1).Byte(0).Align();
    skinnedExpected.Float(0).Float(0).Float(0).Float(0).Float(0).Float(0);
    // The two scales are 0.5 and 1, then comes a count of 1, then the record: maxDistance 0.05,
    // maxDistanceBias 0, collisionSphereRadius 0.5, collisionSphereDistance 0.
    skinnedExpected.Float(0.5F).Float(1).Int32(1).Float(0.05F).Float(0).Float(0.5F).Float(0);
    const dynamic_array<uint8_t> skinnedWritten = WrittenBytes(skinned);
    ASSERT_EQ(skinnedWritten.size(), skinnedExpected.Bytes().size());
    EXPECT_TRUE(std::equal(skinnedWritten.begin(), skinnedWritten.end(), skinnedExpected.Bytes().begin()));
}

// ---- Parameters ----------------------------------------------------------------------------------

TEST_F(ClothTest, SettersClampWithTheirMessages)
{
    typedef std::function<void(InteractiveCloth&, float)> Setter;
    typedef std::function<float(const InteractiveCloth&)> Getter;
    struct Case
    {
        const char* name;
        Setter set;
        Getter get;
        float value;
        float stored;
        // A null message marks a value that is accepted, for which the log has to stay empty.
        const char* message;
    };
    const char* const kPositive = "value must be greater than 0";
    const char* const kNonNegative = "value must be greater than or equal to 0";
    const char* const kAtMostOne = "value must be smaller than or equal to 1";
// Expands to the first three initialisers of a Case: the name as text, a call of the setter and a
// call of the getter. A row then adds just the value, the stored result and the message.
#define QUARN_CLOTH_PARAMETER(Name) \
    #Name, [](InteractiveCloth& c, float v) { c.Set##Name(v); }, [](const InteractiveCloth& c) { return c.Get##Name(); }
    // A closed bound clamps: bending stiffness -0.5 gives 0 and 1.5 gives 1. An open lower bound
    // has no nearest legal value, so stretching stiffness 0 leaves the 1 it had, as density does.
    const Case cases[] = {
        {QUARN_CLOTH_PARAMETER(BendingStiffness), -0.5F, 0.0F, kNonNegative},
        {QUARN_CLOTH_PARAMETER(BendingStiffness), 1.5F, 1.0F, kAtMostOne},
        {QUARN_CLOTH_PARAMETER(BendingStiffness), 0.5F, 0.5F, nullptr},
        // A stretching stiffness or density the kit refuses keeps the previous one.
        {QUARN_CLOTH_PARAMETER(StretchingStiffness), 0.0F, 1.0F, kPositive},
        {QUARN_CLOTH_PARAMETER(StretchingStiffness), 2.0F, 1.0F, kAtMostOne},
        {QUARN_CLOTH_PARAMETER(Damping), -1.0F, 0.0F, kNonNegative},
        // The kit takes a zero thickness: a refused one becomes 0.
        {QUARN_CLOTH_PARAMETER(Thickness), -1.0F, 0.0F, kPositive},
        {QUARN_CLOTH_PARAMETER(Thickness), 0.0F, 0.0F, kPositive},
        {QUARN_CLOTH_PARAMETER(Friction), 2.0F, 1.0F, kAtMostOne},
        {QUARN_CLOTH_PARAMETER(Friction), -1.0F, 0.0F, kNonNegative},
        {QUARN_CLOTH_PARAMETER(Density), 0.0F, 1.0F, kPositive},
        {QUARN_CLOTH_PARAMETER(Pressure), -1.0F, 0.0F, kNonNegative},
        {QUARN_CLOTH_PARAMETER(CollisionResponse), -1.0F, 0.0F, kNonNegative},
        {QUARN_CLOTH_PARAMETER(TearFactor), -1.0F, 0.0F, kNonNegative},
        {QUARN_CLOTH_PARAMETER(AttachmentTearFactor), -1.0F, 0.0F, kNonNegative},
        {QUARN_CLOTH_PARAMETER(AttachmentResponse), 2.0F, 1.0F, kAtMostOne},
    };
#undef QUARN_CLOTH_PARAMETER
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        // Each row gets a new cloth, because the rows that keep the previous value count on it
        // being the default.
        InteractiveCloth& cloth = NewCloth(*grid.mesh);
        PhysicsKit::Cloth* kit = cloth.GetKitCloth();
        ASSERT_NE(kit, nullptr);
        // Made after the cloth, so that messages from its creation cannot be counted as the
        // setter's.
        LogCapture log;
        c.set(cloth, c.value);
        EXPECT_EQ(c.get(cloth), c.stored);
        // ElementsAre with one argument demands exactly one message, so a value reported against
        // both bounds, or twice against one, fails.
        if (c.message != nullptr)
            EXPECT_THAT(log.Messages(), testing::ElementsAre(c.message));
        else
            EXPECT_EQ(log.EntryCount(), 0u);
        // No rebuild for a refused density.
        EXPECT_EQ(cloth.GetKitCloth(), kit);
        DestroyObjectHighLevel(&cloth.GetGameObject());
    }
}

// A NaN counts as below the range and an infinity past an open end is refused: either stored would
// make the kit refuse the cloth at its next creation.
TEST_F(ClothTest, NonFiniteParametersNeverReachTheKit)
{
    typedef std::function<void(InteractiveCloth&, float)> Setter;
    typedef std::function<float(const InteractiveCloth&)> Getter;
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Legal for every parameter in the table and equal to neither bound, so a kept value (0.5) can
    // be told from a clamp to 0 or to 1.
    const float kBefore = 0.5F;
    const char* const kPositive = "value must be greater than 0";
    const char* const kNonNegative = "value must be greater than or equal to 0";
    const char* const kAtMostOne = "value must be smaller than or equal to 1";
    const char* const kFinite = "value must be finite";
    struct Case
    {
        const char* name;
        Setter set;
        Getter get;
        // Results for NaN, +infinity and -infinity, each with its message.
        float stored[3];
        const char* message[3];
    };
#define QUARN_CLOTH_PARAMETER(Name) \
    #Name, [](InteractiveCloth& c, float v) { c.Set##Name(v); }, [](const InteractiveCloth& c) { return c.Get##Name(); }
    // Infinity clamps to 1 where the range ends at 1. Where it has no upper end there is nothing
    // to clamp to, so the 0.5 stays and the message asks for a finite value. Negative infinity and
    // NaN share the outcome of a value below the range.
    const Case cases[] = {
        {QUARN_CLOTH_PARAMETER(BendingStiffness), {0.0F, 1.0F, 0.0F}, {kNonNegative, kAtMostOne, kNonNegative}},
        {QUARN_CLOTH_PARAMETER(StretchingStiffness), {kBefore, 1.0F, kBefore}, {kPositive, kAtMostOne, kPositive}},
        {QUARN_CLOTH_PARAMETER(Damping), {0.0F, 1.0F, 0.0F}, {kNonNegative, kAtMostOne, kNonNegative}},
        {QUARN_CLOTH_PARAMETER(Thickness), {0.0F, kBefore, 0.0F}, {kPositive, kFinite, kPositive}},
        {QUARN_CLOTH_PARAMETER(Friction), {0.0F, 1.0F, 0.0F}, {kNonNegative, kAtMostOne, kNonNegative}},
        {QUARN_CLOTH_PARAMETER(Density), {kBefore, kBefore, kBefore}, {kPositive, kFinite, kPositive}},
        {QUARN_CLOTH_PARAMETER(Pressure), {0.0F, kBefore, 0.0F}, {kNonNegative, kFinite, kNonNegative}},
        {QUARN_CLOTH_PARAMETER(CollisionResponse), {0.0F, kBefore, 0.0F}, {kNonNegative, kFinite, kNonNegative}},
        {QUARN_CLOTH_PARAMETER(TearFactor), {0.0F, kBefore, 0.0F}, {kNonNegative, kFinite, kNonNegative}},
        {QUARN_CLOTH_PARAMETER(AttachmentTearFactor), {0.0F, kBefore, 0.0F}, {kNonNegative, kFinite, kNonNegative}},
        {QUARN_CLOTH_PARAMETER(AttachmentResponse), {0.0F, 1.0F, 0.0F}, {kNonNegative, kAtMostOne, kNonNegative}},
    };
#undef QUARN_CLOTH_PARAMETER
    // The order has to match the stored and message arrays of each Case, which are read with the
    // same index.
    const float values[3] = {kNaN, kInf, -kInf};
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    for (const Case& c : cases)
        for (int v = 0; v < 3; ++v)
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(values[v]));
            InteractiveCloth& cloth = NewCloth(*grid.mesh);
            // Puts the known value in place before the log capture starts. For some parameters
            // this already rebuilds the kit cloth, hence the check for one on the next line.
            c.set(cloth, kBefore);
            ASSERT_NE(cloth.GetKitCloth(), nullptr);
            LogCapture log;
            c.set(cloth, values[v]);
            EXPECT_EQ(c.get(cloth), c.stored[v]);
            EXPECT_THAT(log.Messages(), testing::ElementsAre(c.message[v]));
            // A rebuild from the stored values still makes a kit cloth.
            cloth.SetDensity(3.0F);
            // The density of 3 differs from the one in use, so the cloth is really made again from
            // all stored parameters. A NaN or infinity that had slipped through would leave no kit
            // cloth here.
            EXPECT_NE(cloth.GetKitCloth(), nullptr);
            DestroyObjectHighLevel(&cloth.GetGameObject());
        }
}

TEST_F(ClothTest, SettersDriveTheKitCloth)
{
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    InteractiveCloth& cloth = NewCloth(*grid.mesh);
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // A new cloth has bending stiffness 0, which is expressed by leaving the flag off rather than
    // by a stiffness of 0 with bending on.
    EXPECT_EQ(kit->getFlags() & PhysicsKit::kClothBending, 0u);
    // The kit pointer taken above is used again after this call and the next: changing the
    // stiffness has to alter the living kit cloth, not replace it.
    cloth.SetBendingStiffness(0.5F);
    EXPECT_NE(kit->getFlags() & PhysicsKit::kClothBending, 0u);
    EXPECT_FLOAT_EQ(kit->getBendingStiffness(), 0.5F);
    cloth.SetBendingStiffness(0.0F);
    EXPECT_EQ(kit->getFlags() & PhysicsKit::kClothBending, 0u);

    // The kit's own density changes nothing; another one rebuilds.
    cloth.SetDensity(kit->getDensity());
    EXPECT_EQ(cloth.GetKitCloth(), kit);
    // From here the old kit pointer may name a cloth that no longer exists, so the checks fetch
    // the current one again.
    cloth.SetDensity(2.0F);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_FLOAT_EQ(cloth.GetKitCloth()->getDensity(), 2.0F);

    // Switching tearing on rebuilds with room for torn vertices and the kit's offset of 1.
    EXPECT_TRUE(cloth.GetParentIndices().empty());
    // The parent table was empty just before; tearing is what brings it into being. The factor
    // reaches the kit as 0.5 + 1 = 1.5.
    cloth.SetTearFactor(0.5F);
    kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    EXPECT_NE(kit->getFlags() & PhysicsKit::kClothTearable, 0u);
    EXPECT_FLOAT_EQ(kit->getTearFactor(), 1.5F);
    // The table covers the full room for tearing, not only the vertices in use: 2 × 121 = 242
    // entries for this grid.
    EXPECT_EQ(cloth.GetParentIndices().size(), 2 * size_t(cloth.GetNumVertices()));
}

TEST_F(ClothTest, RandomAccelerationRestartsItsSequenceAfterALevelLoad)
{
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    InteractiveCloth& cloth = NewCloth(*grid.mesh);
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    cloth.SetExternalAcceleration(Vector3f(0.25F, 1.0F, -3.0F));
    // With no random part set yet, the step must hand over the constant acceleration unchanged, so
    // exact equality is right here.
    cloth.FixedUpdate();
    EXPECT_EQ(FromKit(kit->getExternalAcceleration()), Vector3f(0.25F, 1.0F, -3.0F));

    cloth.SetRandomAcceleration(Vector3f(2, 2, 2));
    Vector3f afterLoad[2];
    for (Vector3f& handed : afterLoad)
    {
        // Each pass restarts the sequence and takes one step, so both record the first draw after
        // a load and must be equal to the last bit.
        GlobalCallbacks::Get().didLoadScene.Invoke();
        cloth.FixedUpdate();
        handed = FromKit(kit->getExternalAcceleration());
    }
    EXPECT_EQ(afterLoad[0], afterLoad[1]);
    // Guards the check above: two equal results would also come from a random part that is never
    // added.
    EXPECT_NE(afterLoad[0], Vector3f(0.25F, 1.0F, -3.0F));
    const Vector3f base(0.25F, 1.0F, -3.0F);
    // The random part reaches at most 2 to either side on each axis; x, for instance, has to stay
    // between -1.75 and 2.25.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_LE(std::fabs(afterLoad[0][axis] - base[axis]), 2.0F);
    // The next step draws on.
    cloth.FixedUpdate();
    // No load lies between this step and the last. A sequence restarted on every step would pass
    // the equality above but repeat its first value here.
    EXPECT_NE(FromKit(kit->getExternalAcceleration()), afterLoad[0]);
}

// ---- Suspension ----------------------------------------------------------------------------------

TEST_F(ClothTest, InvisibilityAndDisablingEachHoldTheClothAsleep)
{
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    InteractiveCloth& cloth = NewCloth(*grid.mesh);
    ClothRenderer& renderer = AddRenderer(cloth);
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // A held cloth carries both flags. Comparing the masked value with the whole mask makes one
    // missing flag a failure, which a test for non-zero would not.
    const uint32_t held = PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision;

    renderer.RendererBecameInvisible();
    EXPECT_EQ(kit->getFlags() & held, held);
    EXPECT_TRUE(kit->isSleeping());
    // The second reason to hold the cloth. The count goes 1 when invisible, 2 when disabled, back
    // to 1 when visible and to 0 when enabled; the cloth wakes only at 0.
    cloth.SetEnabled(false);
    EXPECT_EQ(cloth.GetSuspendCount(), 2);
    renderer.RendererBecameVisible();
    EXPECT_TRUE(kit->isSleeping());
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetSuspendCount(), 0);
    EXPECT_FALSE(kit->isSleeping());
    // Waking has to take off both flags: a cloth left static would not move, and one left without
    // collision would fall through things.
    EXPECT_EQ(kit->getFlags() & held, 0u);

    // A renderer told not to pause leaves the cloth alone.
    renderer.SetPauseWhenNotVisible(false);
    // The pause setting is turned off while the cloth is awake and the count is 0, so this call
    // must not add a hold that nothing would take off again.
    renderer.RendererBecameInvisible();
    EXPECT_EQ(cloth.GetSuspendCount(), 0);
    EXPECT_FALSE(kit->isSleeping());
}

TEST_F(ClothTest, ClothDisabledAtLoadResumesWhenEnabled)
{
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    InteractiveCloth& cloth = NewCloth(*grid.mesh, Vector3f(0, 0, 0),
                                       // The stored flag, as a loaded file sets it (not through the cloth).
                                       [](InteractiveCloth& made) { made.Behaviour::SetEnabled(false); });
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->isSleeping());
    // Creating the cloth has to count the stored disabled state as one hold. Enabling takes one
    // off, and without a matching hold the count would drop below 0.
    EXPECT_EQ(cloth.GetSuspendCount(), 1);
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetSuspendCount(), 0);
    EXPECT_FALSE(kit->isSleeping());
    // Nothing is attached to this cloth, so once it runs again its first vertex must fall. This
    // shows real movement, beyond the sleep flag checked above.
    const float before = cloth.GetVertices()[0].y;
    RunSteps(5);
    EXPECT_LT(cloth.GetVertices()[0].y, before);
}

// ---- Simulation as the renderer sees it ----------------------------------------------------------

TEST_F(ClothTest, ClothAttachedAlongOneEdgeHangsOneLengthBelowIt)
{
    const float length = 1.0F;
    ClothGridOptions options;
    options.size = length;
    // A seam drawn from separate render buffers: more vertices are drawn than simulated.
    options.seamColumn = 5;
    options.seamUVShift = 0.5F;
    options.duplicatesInPlace = true;
    ClothGrid grid = BuildClothGrid(options);
    // The cloth starts out flat at the holder's height and swings down, so the hanging shape below
    // is a result of the simulation and not of the set-up.
    InteractiveCloth& cloth = NewHangingCloth(grid, length, 0.0F);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ClothRenderer& renderer = AddRenderer(cloth);
    RunSteps(100);

    // Drawn after the last step and before the drawn vertices are read, since with this seam they
    // live in a buffer apart from the simulated ones.
    renderer.Render(0, PositionChannels());
    const dynamic_array<Vector3f>& vertices = cloth.GetVertices();
    // The height is averaged over the whole free row, so that a slight tilt or ripple in single
    // vertices does not decide the test.
    float freeEdge = 0.0F;
    int freeCount = 0;
    for (uint32_t k = 0; k < cloth.GetNumVertices(); ++k)
        if (grid.weldedRow[k] == options.quads)
            freeEdge += vertices[k].y, ++freeCount;
    // Row 10 must supply all 11 vertices. A wrong row table could otherwise average too few, or
    // divide by zero.
    ASSERT_EQ(freeCount, options.quads + 1);
    freeEdge /= float(freeCount);
    // A cloth of length 1 held at y = 0 may end between -1.1 and -0.9: there is room for some
    // stretch and sag, but not for a cloth that came loose or stayed up.
    EXPECT_NEAR(freeEdge, -length, 0.1F * length);
    for (uint32_t k = 0; k < cloth.GetNumVertices(); ++k)
    {
        if (grid.weldedRow[k] == 0)
        {
            EXPECT_NEAR(vertices[k].y, 0.0F, 0.2F) << k;
        }
    }

    const AABB bounds = renderer.GetTransformInfo().worldAABB;
    // The box is widened by a ten-thousandth on each side, so that rounding in the centre and
    // extent form does not push out the very vertices that define it.
    const Vector3f low = bounds.GetMin() - Vector3f(1e-4F, 1e-4F, 1e-4F), high = bounds.GetMax() + Vector3f(1e-4F, 1e-4F, 1e-4F);
    const dynamic_array<Vector3f>& drawn = cloth.GetVerticesForRendering();
    // 132 drawn against 121 simulated vertices: without the surplus the loop below would not cover
    // the seam copies.
    ASSERT_GT(cloth.GetNumVerticesForRendering(), cloth.GetNumVertices());
    for (uint32_t k = 0; k < cloth.GetNumVerticesForRendering(); ++k)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_TRUE(drawn[k][axis] >= low[axis] && drawn[k][axis] <= high[axis]) << k << " " << axis;
}

TEST_F(ClothTest, RendererUploadsOnlyForNewDataMissingChannelsOrALostBuffer)
{
    // Texture coordinates 0 but no second set and no colours.
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    InteractiveCloth& cloth = NewCloth(*grid.mesh);
    ClothRenderer& renderer = AddRenderer(cloth);
    RecordingVBO& vbo = *static_cast<RecordingVBO*>(renderer.GetVBO());
    // Counts over all calls recorded since the last clear, so the numbers expected below are
    // running totals: 1, then 3, then 5.
    const auto uploads = [this] {
        return std::count(m_Device.Calls().begin(), m_Device.Calls().end(), std::string("VBO::UpdateVertexData"));
    };
    ChannelAssigns channels = PositionChannels();
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);

    // Drops what was recorded while the cloth and its renderer were made, so that the first draw
    // starts from 0.
    m_Device.ClearCalls();
    renderer.Render(0, channels);
    renderer.Render(0, channels);
    // The second draw finds the same simulation data and the same channels in the buffer, so it
    // adds no upload.
    EXPECT_EQ(uploads(), 1);
    const uint32_t expected = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    EXPECT_EQ(renderer.GetChannelsInVBO(), expected);
    EXPECT_EQ(renderer.GetUnavailableChannels(), 0u);
    // Position, white colour, texture coordinates: 24 bytes a vertex.
    ASSERT_EQ(vbo.GetBufferedStream(0).stride, 24);
    // Colour follows the 12 bytes of position, so it fills bytes 12 to 15, and the texture
    // coordinates take the last 8. The first and last colour byte stand for a white, opaque
    // colour.
    const uint8_t* first = vbo.GetData() + vbo.GetBufferedStream(0).offset;
    EXPECT_EQ(first[12], 255);
    EXPECT_EQ(first[15], 255);

    // New simulation data, a lost buffer: one upload each.
    RunSteps(1);
    // One step gives new data, which brings the total to 2. The next draw has no new data, so its
    // upload, the third, is due to the lost buffer alone.
    renderer.Render(0, channels);
    vbo.vertexBufferLost = true;
    renderer.Render(0, channels);
    EXPECT_EQ(uploads(), 3);

    // A channel the cloth lacks is reported and makes every draw upload again.
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    renderer.Render(0, channels);
    renderer.Render(0, channels);
    // Both draws upload, 3 + 2 = 5: the second texture set never enters the buffer, so the
    // channels asked for are never all there.
    EXPECT_EQ(uploads(), 5);
    EXPECT_EQ(renderer.GetUnavailableChannels(), 1u << kShaderChannelTexCoord1);
    EXPECT_EQ(renderer.GetChannelsInVBO() & (1u << kShaderChannelTexCoord1), 0u);
}

TEST_F(ClothTest, TornVerticesReachTheRendererWithTheirParentsTextureCoordinates)
{
    ClothGridOptions plain;
    ClothGridOptions seam;
    seam.seamColumn = 5;
    seam.seamUVShift = 0.5F;
    seam.duplicatesInPlace = true;
    for (const ClothGridOptions& options : {plain, seam})
    {
        SCOPED_TRACE(options.seamColumn);
        ClothGrid grid = BuildClothGrid(options);
        // The tear factor is set before activation, so the first kit cloth is already tearable and
        // the kit pointer fetched below stays the current one.
        InteractiveCloth& cloth = NewCloth(*grid.mesh, Vector3f(0, 0, 0), [](InteractiveCloth& made) { made.SetTearFactor(2.0F); });
        ClothRenderer& renderer = AddRenderer(cloth);
        PhysicsKit::Cloth* kit = cloth.GetKitCloth();
        ASSERT_NE(kit, nullptr);
        // One step and one draw before the tear settle the counts that the torn vertices are
        // measured against.
        RunSteps(1);
        renderer.Render(0, PositionChannels());
        const uint32_t renderBefore = cloth.GetNumVerticesForRendering();
        const uint32_t simulatedBefore = cloth.GetNumVertices();

        // Interior vertices off the seam column.
        for (int row : {3, 7})
            ASSERT_TRUE(kit->tearVertex(grid.WeldedIndex(2, row), PhysicsKit::Vec3{1, 0, 0}));
        // The tears are requested between steps. Another step and another draw carry the new
        // vertices to the simulation buffers and then to the render buffers.
        RunSteps(1);
        renderer.Render(0, PositionChannels());
        // The number is taken from the cloth rather than assumed to be two; the checks below need
        // only that there is at least one.
        const uint32_t added = cloth.GetNumVertices() - simulatedBefore;
        ASSERT_GT(added, 0u);
        EXPECT_EQ(cloth.GetNumVerticesForRendering(), renderBefore + added);
        for (uint32_t j = 0; j < added; ++j)
        {
            // Torn vertices are appended in both numberings, in the same order. On the seam grid
            // the first is simulated vertex 121 and render vertex 132; on the plain grid it is 121
            // in both.
            const uint32_t vertex = simulatedBefore + j;
            const uint32_t parent = cloth.GetParentIndices()[vertex];
            // The parent must be a vertex from before the tear, which also keeps the lookup in
            // weldedUV in range.
            ASSERT_LT(parent, simulatedBefore);
            // The torn columns lie away from the seam, so each parent has a single pair of texture
            // coordinates and the comparison is unambiguous.
            EXPECT_EQ(UV(cloth, renderBefore + j), grid.weldedUV[parent]) << j;
            // The plain grid has no remap, as it draws from the simulation buffers. On the seam
            // grid the remap has to grow with the torn vertices, or they would stay unlinked to
            // their simulated positions.
            if (!cloth.GetVertexRemap().empty())
            {
                EXPECT_EQ(cloth.GetVertexRemap()[renderBefore + j], vertex);
            }
        }
        // Every drawn triangle names a render vertex that exists.
        for (uint32_t i = 0; i < cloth.GetNumIndicesForRendering(); ++i)
            EXPECT_LT(cloth.GetIndicesForRendering()[i], cloth.GetNumVerticesForRendering());
        DestroyObjectHighLevel(&cloth.GetGameObject());
    }
}

// ---- Skinned cloth -------------------------------------------------------------------------------

class SkinnedClothTest : public ClothTest
{
protected:
    // The skinned mesh renderer is added and given its mesh before the cloth, and activation comes
    // last, so the kit cloth is made with mesh and coefficients in place. Null coefficients leave
    // the cloth's own defaults.
    SkinnedCloth& NewSkinnedCloth(Mesh& mesh, const dynamic_array<ClothConstrainCoefficients>* coefficients = nullptr)
    {
        GameObject& gameObject = NewInactive("Skinned", Vector3f(0, 0, 0));
        SkinnedMeshRenderer& renderer = AddComponentOfClass<SkinnedMeshRenderer>(gameObject, ClassID_SkinnedMeshRenderer);
        renderer.SetMesh(&mesh);
        SkinnedCloth& cloth = AddComponentOfClass<SkinnedCloth>(gameObject, ClassID_SkinnedCloth);
        if (coefficients != nullptr)
            cloth.SetCoefficients(*coefficients);
        gameObject.Activate();
        return cloth;
    }
};

TEST_F(SkinnedClothTest, StoredCoefficientsAreTrimmedOrFilledToTheWeldedMesh)
{
    ClothGridOptions options;
    options.seamColumn = 5;
    ClothGrid grid = BuildClothGrid(options);
    const size_t welded = grid.weldedUV.size();
    // Four different values, none of them the default of its field, so that swapped fields or a
    // record replaced by the default are noticed.
    ClothConstrainCoefficients stored;
    stored.maxDistance = 0.3F;
    stored.maxDistanceBias = 0.1F;
    stored.collisionSphereRadius = 0.2F;
    stored.collisionSphereDistance = 0.05F;
    // With 121 welded vertices the counts are 128, too many by 7, and 3, too few by 118.
    for (size_t count : {welded + 7, size_t(3)})
    {
        SCOPED_TRACE(count);
        dynamic_array<ClothConstrainCoefficients> coefficients;
        coefficients.resize_initialized(count, stored);
        SkinnedCloth& cloth = NewSkinnedCloth(*grid.mesh, &coefficients);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        const dynamic_array<ClothConstrainCoefficients>& result = cloth.GetCoefficients();
        // The target is the welded count of 121. The seam makes the mesh's own count 132, so
        // sizing by mesh vertices would fail here.
        ASSERT_EQ(result.size(), welded);
        for (size_t k = 0; k < welded; ++k)
        {
            // For a count of 3 the records 0 to 2 keep the stored values and 3 to 120 are filled
            // with defaults; for 128 every record kept is a stored one.
            const ClothConstrainCoefficients expected = k < count ? stored : ClothConstrainCoefficients();
            EXPECT_EQ(result[k].maxDistance, expected.maxDistance);
            EXPECT_EQ(result[k].maxDistanceBias, expected.maxDistanceBias);
            EXPECT_EQ(result[k].collisionSphereRadius, expected.collisionSphereRadius);
            EXPECT_EQ(result[k].collisionSphereDistance, expected.collisionSphereDistance);
        }
        // Filled records are (0.05, 0, 0.5, 0).
        EXPECT_EQ(ClothConstrainCoefficients().maxDistance, 0.05F);
        // The loop compares with the default constructor itself, so a changed default would go
        // unseen there. These literals pin it down.
        EXPECT_EQ(ClothConstrainCoefficients().collisionSphereRadius, 0.5F);
        DestroyObjectHighLevel(&cloth.GetGameObject());
    }
}

TEST_F(SkinnedClothTest, EnablingFadesTheMaximumDistancesInOverATenthOfASecond)
{
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    dynamic_array<ClothConstrainCoefficients> coefficients;
    ClothConstrainCoefficients record;
    record.maxDistance = 0.5F;
    coefficients.resize_initialized(grid.weldedUV.size(), record);
    SkinnedCloth& cloth = NewSkinnedCloth(*grid.mesh, &coefficients);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Switching off and on again starts the fade from 0, whatever the creation of the cloth left
    // behind.
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    // A frame of 0.02 s is a fifth of the tenth of a second, so each one adds 0.2 × 0.5 = 0.1. The
    // repeated 0.5 at the end shows that the fade stops at the full distance.
    const float expected[] = {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.5F};
    for (float maxDistance : expected)
    {
        RunFrame(0.02);
        // An empty array would let the loop below pass without a single comparison.
        ASSERT_FALSE(cloth.GetBlendedCoefficients().empty());
        for (const ClothConstrainCoefficients& handed : cloth.GetBlendedCoefficients())
            ASSERT_NEAR(handed.maxDistance, maxDistance, 1e-5F);
    }
}

TEST_F(SkinnedClothTest, RootMovingAtConstantVelocityAddsAirResistanceWithoutInertia)
{
    ClothGrid grid = BuildClothGrid(ClothGridOptions());
    SkinnedCloth& cloth = NewSkinnedCloth(*grid.mesh);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetWorldVelocityScale(0.5F);
    cloth.SetExternalAcceleration(Vector3f(0, 1, 0));
    Transform& root = TransformOf(cloth);
    const Vector3f velocity(2.0F, 0.0F, 0.0F);
    // The first frame goes from rest to full speed, which is an acceleration. The later frames
    // repeat the same velocity, so what remains at the end is air resistance alone.
    for (int frame = 0; frame < 4; ++frame)
    {
        // 2 units per second over 0.02 s is a move of 0.04; the distance and the frame time have
        // to match for the velocity to come out as 2.
        root.SetPosition(root.GetPosition() + velocity * 0.02F);
        RunFrame(0.02);
    }
    // −u·|u|·scale on top of the constant acceleration.
    const Vector3f handed = FromKit(cloth.GetKitCloth()->getExternalAcceleration());
    // -2 × 2 × 0.5 = -2, against the direction of motion. Inertia left over from the first frame
    // would show as a further amount on this axis.
    EXPECT_NEAR(handed.x, -2.0F, 1e-3F);
    EXPECT_NEAR(handed.y, 1.0F, 1e-3F);
    EXPECT_NEAR(handed.z, 0.0F, 1e-3F);
}

TEST_F(SkinnedClothTest, HandedBuffersComeBackPinnedInTheRootBonesOrientation)
{
    // Seam copies weld to one simulated vertex and are written back alike.
    ClothGridOptions options;
    options.seamColumn = 5;
    ClothGrid grid = BuildClothGrid(options);
    SkinnedCloth& cloth = NewSkinnedCloth(*grid.mesh);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Skinned cloth is simulated in a kit scene other than the one that holds the rigid bodies.
    EXPECT_NE(cloth.GetKitScene(), GetDynamicsScene());
    // Just made, the blend is 0: every vertex is held at its skinned position.
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.5F, 0.3F, 0.0F));
    TransformOf(cloth).SetRotation(rotation);
    std::vector<Vector3f> positions;
    positions.resize(size_t(grid.mesh->GetVertexCount()));
    grid.mesh->ExtractVertexArray(positions.data());
    // Interleaved position and normal, as the renderer's skinning writes them.
    std::vector<Vector3f> buffer;
    // The positions are lifted by 1, so they differ from the mesh's own: a result computed from
    // the mesh instead of the buffer handed over would be off by that much.
    for (const Vector3f& position : positions)
        buffer.insert(buffer.end(), {position + Vector3f(0, 1, 0), Vector3f(0, 1, 0)});
    // The cloth writes its result over the same buffer, so the input is copied first for the
    // comparison.
    const std::vector<Vector3f> handed = buffer;
    // Position and normal alternate, so the normals start one vector in and the stride spans two
    // vectors. The buffer belongs to the test and has to outlive both manager calls below.
    cloth.SetUpSkinnedBuffers(buffer.data(), buffer.data() + 1, nullptr, 2 * sizeof(Vector3f));
    // The results are read only after the finishing call on the next line, which completes the
    // update started here.
    m_Manager->UpdateSkinnedClothes();
    m_Manager->FinishUpdatingSkinnedClothes();

    const Quaternionf inverse = Inverse(rotation);
    for (size_t i = 0; i < handed.size(); ++i)
    {
        // Held vertices do not move, so the one change is the turn into the root's frame. The root
        // sits at the origin, which is why positions and normals alike need just the inverse
        // rotation and no offset.
        const Vector3f expected = RotateVectorByQuat(inverse, handed[i]);
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_NEAR(buffer[i][axis], expected[axis], 1e-4F) << i / 2 << (i % 2 == 0 ? " position" : " normal");
    }
}
} // namespace
