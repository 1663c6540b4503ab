#pragma once

// The mesh-ray benchmark scene: a rolling terrain of 20,000 triangles over [0, 100] in x and z and
// 10,000 fixed rays falling slantwise onto it, up to 100 long; and its baseline on plain Bullet.

#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace benchmark
{
class State;
}

const int kTerrainRays = 10000;
const float kTerrainRayLength = 100.0F;

struct Terrain
{
    Terrain();
    std::vector<PhysicsKit::Vec3> points;
    std::vector<int> indices;
};

struct TerrainRays
{
    TerrainRays();
    std::vector<PhysicsKit::Vec3> origins;
    std::vector<PhysicsKit::Vec3> directions; // unit length
};

// The baseline benchmark body: the terrain in a Bullet collision world with its own bounding-volume
// tree, each iteration casting every ray for its closest hit.
void RunBulletTerrainRays(benchmark::State& state);
