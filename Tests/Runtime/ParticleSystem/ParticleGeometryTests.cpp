// The quad generator, the texture-sheet module, the sort and the mesh-particle vertex transform,
// driven on buffers directly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemMesh.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Tests/Runtime/ParticleSystem/ParticleTestSettings.h"

namespace
{
// Particles at rest with size 1, rotation 0, white, all of age 0.
void FillParticles(ParticleSystemParticles& ps, size_t n)
{
    // Age is startLifetime - lifetime, so tests make a particle older by lowering its lifetime
    // afterwards.
    ps.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        ps.position[i] = Vector3f::zero;
        ps.velocity[i] = Vector3f::zero;
        ps.animatedVelocity[i] = Vector3f::zero;
        ps.rotation[i] = 0.0f;
        ps.size[i] = 1.0f;
        ps.color[i] = ColorRGBA32(255, 255, 255, 255);
        // Gives each particle a different seed: 1, 7920, 15839 and so on.
        ps.randomSeed[i] = uint32_t(i * 7919u + 1u);
        ps.lifetime[i] = 1.0f;
        ps.startLifetime[i] = 1.0f;
    }
}

// One particle's quad through the generator with an identity model matrix.
struct QuadCase
{
    ParticleSystemParticles ps;
    // The generator takes colour and size from these arrays, not from ps. They start out red where
    // ps is white, so a quad drawn from the wrong source shows. Tests change the size here as
    // well.
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    // Left empty, it makes Run pass a null sheet index, which turns texture-sheet animation off.
    std::vector<float> sheet;
    ParticleSystemRendererData data;
    ParticleSystemCameraInput camera;
    Matrix4x4f view = Matrix4x4f::identity;
    int tilesX = 1, tilesY = 1;
    ParticleSystemVertex v[4];

    QuadCase()
    {
        FillParticles(ps, 1);
        colors.assign(1, ColorRGBA32(255, 0, 0, 255));
        sizes.assign(1, 1.0f);
    }
    // Rebuilds the constants from the current fields each time, so a test may change a field and
    // run again. The temp data just points into the vectors and lives no longer than the call.
    void Run()
    {
        ParticleSystemParticlesTempData temp;
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.sheetIndex = sheet.empty() ? nullptr : sheet.data();
        temp.particleCount = 1;
        ParticleSystemGeomConstInputData constants;
        BuildGeomConstInputData(constants, view, camera, data, tilesX, tilesY, temp.sheetIndex != nullptr);
        // The generator wants both directions of the camera transform. Deriving this one from the
        // view keeps them inverse to each other when a test replaces the view.
        Matrix4x4f cameraToWorld;
        InvertMatrix4x4_General3D(view.GetPtr(), cameraToWorld.GetPtr());
        DrawParticlesInternal(constants, data, view, cameraToWorld, ps, temp, v, 0, 1, data.renderMode);
    }
};

void ExpectNear(const Vector3f& a, const Vector3f& b, const char* what)
{
    ExpectVectorNear(a, b, 1e-5f, what);
}
} // namespace

TEST(ParticleQuadGeometry, BillboardCornersAndTextureCoordinatesInOrder)
{
    QuadCase q;
    q.ps.position[0] = Vector3f(0, 0, -5);
    // A size of 2 puts the corners 1 away from the centre. Read from ps.size, which is still 1,
    // they would lie at 0.5.
    q.sizes[0] = 2.0f;
    q.Run();
    // The order is top left, top right, bottom right, bottom left, and v is 1 at the top. The
    // checks in the other quad tests rely on this order.
    const Vector3f corners[4] = {{-1, 1, -5}, {1, 1, -5}, {1, -1, -5}, {-1, -1, -5}};
    const Vector2f uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(q.v[i].vert, corners[i], "corner");
        EXPECT_FLOAT_EQ(q.v[i].uv.x, uvs[i].x);
        EXPECT_FLOAT_EQ(q.v[i].uv.y, uvs[i].y);
        EXPECT_EQ(q.v[i].color.r, 255);
        EXPECT_EQ(q.v[i].color.g, 0);
        EXPECT_FLOAT_EQ(q.v[i].tangent.z, 0.0f) << "no sheet, no blend";
    }
}

TEST(ParticleQuadGeometry, SizeIsClampedAtItsDepthButTheStretchUsesTheUnclampedSize)
{
    // Perspective: a far plane 10 wide at 100, half of it at most: 0.25 at depth 5.
    for (int mode : {kParticleRenderBillboard, kParticleRenderStretched})
    {
        QuadCase q;
        q.camera.orthographic = false;
        // The view is 10 × 5 / 100 = 0.5 wide at depth 5, and half of that, 0.25, is the largest
        // size allowed there. The size of 2 set below is well over it.
        q.camera.farPlaneWidth = 10.0f;
        q.camera.farClip = 100.0f;
        q.data.maxParticleSize = 0.5f;
        q.data.renderMode = mode;
        q.data.lengthScale = 1.0f;
        q.ps.position[0] = Vector3f(0, 0, -5);
        q.ps.velocity[0] = Vector3f(1, 0, 0);
        q.sizes[0] = 2.0f;
        q.Run();
        // The edge between vertices 0 and 3 is the side across the stretch, so the clamp must show
        // on it in both modes.
        EXPECT_NEAR(Magnitude(q.v[0].vert - q.v[3].vert), 0.25f, 1e-5f)
            << mode;
        // Vertices 0 and 3 are the head and 1 and 2 the tail. With speed 1 and lengthScale 1 the
        // length is the size itself: 2 from the unclamped size, where the clamped one would give
        // 0.25.
        if (mode == kParticleRenderStretched)
        {
            // Length = lengthScale * size / speed * speed with the size of 2, behind the particle.
            ExpectNear(q.v[1].vert - q.v[0].vert, Vector3f(-2, 0, 0), "stretch");
        }
    }
}

TEST(ParticleQuadGeometry, StretchedParticleMovingWithTheScaledCameraHasNoArea)
{
    QuadCase q;
    q.data.renderMode = kParticleRenderStretched;
    // The scaled camera velocity is 0.5 × 6 = 3, equal to the particle's velocity plus animated
    // velocity, 2 + 1. The relative velocity is zero, so the tail vertices fall onto the head
    // vertices.
    q.data.cameraVelocityScale = 0.5f;
    q.camera.velocity = Vector3f(6, 0, 0);
    q.ps.position[0] = Vector3f(1, 2, -5);
    q.ps.velocity[0] = Vector3f(2, 0, 0);
    q.ps.animatedVelocity[0] = Vector3f(1, 0, 0);
    q.Run();
    ExpectNear(q.v[0].vert, q.v[1].vert, "head and tail meet");
    ExpectNear(q.v[3].vert, q.v[2].vert, "head and tail meet");
}

TEST(ParticleQuadGeometry, HorizontalBillboardLiesInTheWorldXZPlane)
{
    QuadCase q;
    q.data.renderMode = kParticleRenderHorizontalBillboard;
    // A camera tilted 30 degrees down about x and moved: world and view differ.
    Matrix4x4f cameraToWorld;
    // Minus 30 degrees in radians. The quaternion takes the sine and cosine of half the angle.
    const float a = -0.5235988f;
    cameraToWorld.SetTR(Vector3f(1, 4, 3), Quaternionf(std::sin(a / 2), 0, 0, std::cos(a / 2)));
    InvertMatrix4x4_General3D(cameraToWorld.GetPtr(), q.view.GetPtr());
    q.ps.position[0] = Vector3f(2, 1, -3);
    // A rotation other than zero shows that the quad spins within the horizontal plane and does
    // not tip out of it.
    q.ps.rotation[0] = 0.3f;
    q.sizes[0] = 2.0f;
    q.Run();
    // The generator writes view-space vertices, so they are taken back to world space before their
    // height is compared with the particle's y of 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(cameraToWorld.MultiplyPoint3(q.v[i].vert).y, 1.0f, 1e-5f) << i;
    // In this mode the size is the quad's diagonal, so a size of 2 gives edges of about 1.414.
    EXPECT_NEAR(Magnitude(q.v[1].vert - q.v[0].vert), 2.0f / std::sqrt(2.0f), 1e-5f);
}

TEST(ParticleQuadGeometry, SheetIndexPicksTheCellAndTheNextOneBelowTheSheet)
{
    QuadCase q;
    q.tilesX = q.tilesY = 4;
    // 0.99 × 16 frames = 15.84: frame 15 is drawn and 0.84 is the blend towards the next one.
    q.sheet.assign(1, 0.99f);
    q.Run();
    // Frame 15 (column 3, row 3) and frame 16 one row below the sheet.
    EXPECT_FLOAT_EQ(q.v[0].uv.x, 0.75f);
    // Row 3 counts from the top of the sheet, so its upper edge is at 1 - 3 × 0.25 = 0.25 and its
    // lower edge at 0.
    EXPECT_FLOAT_EQ(q.v[0].uv.y, 0.25f);
    EXPECT_FLOAT_EQ(q.v[2].uv.x, 1.0f);
    EXPECT_FLOAT_EQ(q.v[2].uv.y, 0.0f);
    // The tangent carries the second texture coordinate in x and y and the blend in z. Frame 16
    // falls in column 0 of row 4, whose upper edge is at 0 and lower edge at -0.25, so the row is
    // not wrapped back to the top.
    EXPECT_FLOAT_EQ(q.v[0].tangent.x, 0.0f);
    EXPECT_FLOAT_EQ(q.v[0].tangent.y, 0.0f);
    EXPECT_FLOAT_EQ(q.v[3].tangent.y, -0.25f);
    EXPECT_NEAR(q.v[1].tangent.z, 0.84f, 1e-4f);

    // A NaN index (a NaN frame curve) draws the first cell without a blend.
    q.sheet.assign(1, NAN);
    q.Run();
    EXPECT_FLOAT_EQ(q.v[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(q.v[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(q.v[1].tangent.z, 0.0f);
}

TEST(ParticleQuadGeometry, NormalDirectionBlendsCornerAndCameraFacingNormals)
{
    // At 0 the normals lie in the quad's plane and have unit length. At 1 all four point along +z,
    // towards the camera in view space. The rotation keeps the corners off the symmetric position.
    QuadCase corner;
    corner.data.normalDirection = 0.0f;
    corner.ps.rotation[0] = 0.4f;
    corner.Run();
    QuadCase facing;
    facing.data.normalDirection = 1.0f;
    facing.ps.rotation[0] = 0.4f;
    facing.Run();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(Magnitude(corner.v[i].normal), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(corner.v[i].normal.z, 0.0f, 1e-6f) << i;
        ExpectVectorNear(facing.v[i].normal, Vector3f(0, 0, 1), 1e-5f, "camera-facing");
    }
}

TEST(ParticleQuadGeometry, EmptyRangeAndMeshModeWriteNothing)
{
    QuadCase q;
    // Fills the vertices with a known byte so that a write of another value shows. The cast to
    // void* avoids compiler warnings about setting raw bytes over a class type.
    std::memset(static_cast<void*>(q.v), 0x5A, sizeof(q.v));
    ParticleSystemParticlesTempData temp;
    temp.color = q.colors.data();
    temp.size = q.sizes.data();
    // Not filled in, because both calls below must return before they need the constants.
    ParticleSystemGeomConstInputData constants;
    // The range [0, 0) is empty. The view also serves as its own inverse here, being the identity.
    DrawParticlesInternal(constants, q.data, q.view, q.view, q.ps, temp, q.v, 0, 0, kParticleRenderBillboard);
    // This range does hold a particle, so the render mode alone has to stop the quad from being
    // written.
    DrawParticlesInternal(constants, q.data, q.view, q.view, q.ps, temp, q.v, 0, 1, kParticleRenderMesh);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(q.v);
    for (size_t i = 0; i < sizeof(q.v); ++i)
        ASSERT_EQ(bytes[i], 0x5A);
}

// ---------------------------------------------------------------------------------------------

TEST(ParticleTextureSheet, SheetIndexTable)
{
    struct Case
    {
        int tilesX, tilesY, type, row;
        float value, cycles, expected;
    };
    // The whole sheet uses the fractional part of value × cycles: 0.75 × 2 = 1.5 gives 0.5, and
    // -0.25 wraps up to 0.75. A single row squeezes that into its own share of the sheet: row 1 of
    // 2 at 0.5 gives (1 + 0.5) / 2 = 0.75.
    const Case cases[] = {
        {4, 4, kUVAnimationWholeSheet, 0, 0.5f, 1.0f, 0.5f},
        {4, 4, kUVAnimationWholeSheet, 0, 0.75f, 2.0f, 0.5f},
        {4, 4, kUVAnimationWholeSheet, 0, 0.75f, 4.0f, 0.0f},
        {4, 4, kUVAnimationWholeSheet, 0, -0.25f, 1.0f, 0.75f},
        {4, 2, kUVAnimationSingleRow, 1, 0.5f, 1.0f, 0.75f},
    };
    ParticleSystemParticles ps;
    FillParticles(ps, 3);
    // Ages 0, 0.3 and 0.6. The curve is constant, so all three must give the same index.
    for (size_t i = 0; i < 3; ++i)
        ps.lifetime[i] = 1.0f - 0.3f * float(i);
    for (const Case& c : cases)
    {
        UVModule uv;
        uv.SetTiles(c.tilesX, c.tilesY);
        uv.m_AnimationType = c.type;
        uv.m_RandomRow = false;
        uv.SetRowIndex(c.row);
        uv.m_FrameOverTime = ConstantCurve(c.value);
        uv.m_Cycles = c.cycles;
        // Starts from a value that no case expects, so an entry left unwritten fails.
        float sheet[3] = {-1, -1, -1};
        uv.Update(ps, sheet, 0, 3);
        for (float s : sheet)
            EXPECT_NEAR(s, c.expected, 1e-6f) << c.value << " x" << c.cycles;
    }
}

TEST(ParticleTextureSheet, SettingsKeepTilesAndTheFixedRowInsideTheSheet)
{
    UVModule uv;
    // Counts below 1 are raised to 1, which keeps a division by the tile count defined.
    uv.SetTiles(0, -3);
    int x = 0, y = 0;
    uv.GetNumTiles(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // Must come before the row is set, since the row is limited by the current tile count. With 2
    // rows, 5 becomes 1 and -1 becomes 0.
    uv.SetTiles(4, 2);
    uv.SetRowIndex(5);
    EXPECT_EQ(uv.m_RowIndex, 1);
    uv.SetRowIndex(-1);
    EXPECT_EQ(uv.m_RowIndex, 0);
}

// ---------------------------------------------------------------------------------------------

TEST(ParticleSort, ModesOrderTheParticlesAndTheTempData)
{
    struct Case
    {
        ParticleSystemSortMode mode;
        std::vector<float> expectedAges;
    };
    // Ages 0.5, 0.1, 0.3 at depths -1, -10, -5.
    const Case cases[] = {
        {kParticleSortNone, {0.5f, 0.1f, 0.3f}},
        {kParticleSortOldestOnTop, {0.1f, 0.3f, 0.5f}},
        {kParticleSortYoungestOnTop, {0.5f, 0.3f, 0.1f}},
        {kParticleSortByDistance, {0.1f, 0.3f, 0.5f}}, // farthest first
    };
    for (const Case& c : cases)
    {
        ParticleSystemParticles ps;
        FillParticles(ps, 3);
        const float ages[3] = {0.5f, 0.1f, 0.3f};
        const float depths[3] = {-1.0f, -10.0f, -5.0f};
        float sizes[3];
        for (int i = 0; i < 3; ++i)
        {
            ps.lifetime[i] = 1.0f - ages[i];
            ps.position[i] = Vector3f(0, 0, depths[i]);
            // Stores the age as the size too, so each temp entry can be matched to its particle
            // after the sort.
            sizes[i] = ages[i];
        }
        ColorRGBA32 colors[3];
        ParticleSystemParticlesTempData temp;
        temp.color = colors;
        temp.size = sizes;
        temp.particleCount = 3;
        // With the identity matrix, depth is simply the position's z. The last argument is true
        // here, where temp data goes along, and false in the test below, where there is none.
        ParticleSystemRenderer::Sort(Matrix4x4f::identity, ps, c.mode, &temp, true);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(ps.startLifetime[i] - ps.lifetime[i], c.expectedAges[size_t(i)], 1e-6f) << c.mode;
            EXPECT_FLOAT_EQ(sizes[i], c.expectedAges[size_t(i)]) << "the temp data follows, mode " << c.mode;
        }
    }
}

TEST(ParticleSort, LargeSortsLeaveTheStackAndStillOrderEveryParticle)
{
    ParticleSystemParticles ps;
    const size_t n = 1000;
    FillParticles(ps, n);
    // A fixed seed keeps the depths, spread between -100 and 0, the same on each run.
    Rand rand(5);
    for (size_t i = 0; i < n; ++i)
        ps.position[i] = Vector3f(0, 0, -100.0f * rand.GetFloat());
    ParticleSystemRenderer::Sort(Matrix4x4f::identity, ps, kParticleSortByDistance, nullptr, false);
    // Compares neighbours only, which is enough for the whole order. The farthest particle has the
    // lowest z, so z must not fall along the array beyond the small tolerance.
    for (size_t i = 1; i < n; ++i)
        ASSERT_LE(ps.position[i - 1].z, ps.position[i].z + 1e-4f) << i;
}

// ---------------------------------------------------------------------------------------------

TEST(ParticleMeshVertices, StridesChannelsAndTint)
{
    Vector3f position(1, 0, 0);
    Vector3f normal(0, 1, 0);
    Vector4f tangent(1, 0, 0, -1);
    ColorRGBA32 color(255, 127, 0, 255);
    Vector2f uv(0.25f, 0.75f);
    ParticleMeshData mesh;
    mesh.vertexCount = 1;
    // A stride of 0 keeps each iterator on its single element, which is all a one-vertex mesh
    // needs.
    mesh.positions = StrideIterator<Vector3f>(&position, 0);
    mesh.normals = StrideIterator<Vector3f>(&normal, 0);
    mesh.tangents = StrideIterator<Vector4f>(&tangent, 0);
    mesh.colors = StrideIterator<ColorRGBA32>(&color, 0);
    mesh.uvs = StrideIterator<Vector2f>(&uv, 0);

    // A quarter turn about z, at (0, 0, 5), scaled by 2 in the transform only.
    Matrix4x4f rotation;
    // The quaternion takes half the angle, so a quarter turn is written with pi / 4.
    rotation.SetTR(Vector3f(0, 0, 5), Quaternionf(0, 0, std::sin(0.7853982f), std::cos(0.7853982f)));
    Matrix4x4f transform = rotation;
    // Scales the upper 3×3 part only and leaves the translation at 5. The position (1, 0, 0)
    // becomes (2, 0, 0), turns to (0, 2, 0) and moves to (0, 2, 5).
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            transform.Get(r, c) *= 2.0f;
    const ColorRGBA32 tint(128, 255, 255, 64);

    struct Case
    {
        bool normals, tangents;
        size_t stride;
    };
    // The base layout is 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in
    // all. Normals add 12 and tangents 16, so the largest vertex, 52 bytes, fits the 64-byte
    // buffer.
    for (const Case& c : {Case{false, false, 24}, Case{true, false, 36}, Case{true, true, 52}})
    {
        uint8_t buffer[64] = {};
        uint8_t* cursor = buffer;
        if (c.tangents)
            TransformParticleMesh<true, true>(mesh, tint, transform, rotation, &cursor);
        else if (c.normals)
            TransformParticleMesh<true, false>(mesh, tint, transform, rotation, &cursor);
        else
            TransformParticleMesh<false, false>(mesh, tint, transform, rotation, &cursor);
        // The function advances the cursor itself, so the distance covered is the size of the
        // vertex it wrote.
        ASSERT_EQ(size_t(cursor - buffer), c.stride);
        Vector3f p;
        std::memcpy(&p, buffer, 12);
        ExpectVectorNear(p, Vector3f(0, 2, 5), 1e-5f, "scaled, turned, moved");
        size_t at = 12;
        if (c.normals)
        {
            Vector3f n;
            // Normals go through the unscaled matrix, which is why the length is still 1. They sit
            // between position and colour, so the offset moves on by 12 when they are present.
            std::memcpy(&n, buffer + at, 12);
            ExpectVectorNear(n, Vector3f(-1, 0, 0), 1e-5f, "turned, not scaled");
            at += 12;
        }
        ColorRGBA32 out;
        std::memcpy(&out, buffer + at, 4);
        EXPECT_EQ(out.r, 128); // (255 + 1) * 128 >> 8
        EXPECT_EQ(out.g, 127);
        EXPECT_EQ(out.b, 0);
        EXPECT_EQ(out.a, 64);
        if (c.tangents)
        {
            Vector4f t;
            // Skips 4 bytes of colour and 8 of texture coordinates, as the tangent comes last. Its
            // w holds the handedness and must pass through unturned.
            std::memcpy(&t, buffer + at + 12, 16);
            ExpectVectorNear(Vector3f(t.x, t.y, t.z), Vector3f(0, 1, 0), 1e-5f, "tangent turned");
            EXPECT_FLOAT_EQ(t.w, -1.0f);
        }
    }
}

TEST(ParticleMeshVertices, MeshChoiceFollowsTheSeedsRandomFactor)
{
    // Seeds whose factor lies just at or below one half, and near 0.7.
    int checked = 0;
    // checked is a bit mask: 1 for a seed seen just below one half, 2 for one near 0.7. The search
    // stops once both are found, and the final check fails if either kind never turned up.
    for (uint32_t seed = 0; seed < 200000 && checked != 3; ++seed)
    {
        const float r = GetParticleRandomFloat(seed, kParticleMeshSeedOffset);
        if (r > 0.495f && r <= 0.5f)
        {
            // With two meshes a factor of 0.4975 doubles to 0.995, which has to give mesh 0 and
            // not be rounded up to 1.
            EXPECT_EQ(ChooseParticleMesh(seed, 2), 0);
            checked |= 1;
        }
        if (r > 0.69f && r < 0.71f)
        {
            EXPECT_EQ(ChooseParticleMesh(seed, 2), 1);
            checked |= 2;
        }
    }
    EXPECT_EQ(checked, 3);
}
