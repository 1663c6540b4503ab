/*
 * Builds a sine-wave grid mesh and a repeatable set of rays, then times closest-hit casts of those
 * rays in a Bullet collision world. Mesh, rays and world are set up before the timed loop, so the
 * measured time is that of the casts.
 */
#include "Benchmarks/PhysicsKit/TerrainRays.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace
{
const int kGridQuads = 100; // 100 × 100 quads, two triangles each
const float kGridSize = 100.0F;

btVector3 ToBt(const PhysicsKit::Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
} // namespace

Terrain::Terrain()
{
    for (int z = 0; z <= kGridQuads; ++z)
        for (int x = 0; x <= kGridQuads; ++x)
        {
            const float fx = kGridSize * float(x) / kGridQuads, fz = kGridSize * float(z) / kGridQuads;
            points.push_back(PhysicsKit::Vec3{fx, 2.0F * std::sin(fx * 0.3F) * std::cos(fz * 0.2F), fz});
        }
    for (int z = 0; z < kGridQuads; ++z)
        for (int x = 0; x < kGridQuads; ++x)
        {
            // A row holds 101 points, so x = 2, z = 1 gives a = 103, b = 104, c = 204, d = 205.
            // Both triangles share the edge b-c and wind so that their normals point up.
            const int a = z * (kGridQuads + 1) + x, b = a + 1, c = a + kGridQuads + 1, d = c + 1;
            const int quad[6] = {a, c, b, b, c, d};
            indices.insert(indices.end(), quad, quad + 6);
        }
}

TerrainRays::TerrainRays()
{
    uint32_t seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result stays below 1.
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kTerrainRays; ++i)
    {
        const float x = 5.0F + 90.0F * next(), z = 5.0F + 90.0F * next();
        const float dx = next() - 0.5F, dz = next() - 0.5F;
        const float length = std::sqrt(dx * dx + 1.0F + dz * dz);
        origins.push_back(PhysicsKit::Vec3{x, 10.0F, z});
        directions.push_back(PhysicsKit::Vec3{dx / length, -1.0F / length, dz / length});
    }
}

void RunBulletTerrainRays(benchmark::State& state)
{
    Terrain terrain;
    const TerrainRays rays;
    // Bullet keeps these pointers without copying the arrays, so the terrain must outlive the mesh
    // and stay unresized.
    btTriangleIndexVertexArray mesh(int(terrain.indices.size() / 3), terrain.indices.data(), 3 * sizeof(int), int(terrain.points.size()),
                                    &terrain.points[0].x, sizeof(PhysicsKit::Vec3));
    btBvhTriangleMeshShape shape(&mesh, true);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCollisionObject object;
    object.setCollisionShape(&shape);
    world.addCollisionObject(&object);
    world.updateAabbs();
    int hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kTerrainRays; ++i)
        {
            const btVector3 from = ToBt(rays.origins[size_t(i)]);
            const btVector3 to = from + ToBt(rays.directions[size_t(i)]) * kTerrainRayLength;
            // The callback keeps its closest hit fraction, so reusing one would cut later rays
            // short.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    if (hits == 0)
        state.SkipWithError("no ray hit the terrain");
    // The object is destroyed before the world, whose destructor still visits the objects left in
    // it.
    world.removeCollisionObject(&object);
}
