// Test scripts of meshes, mesh filters, sprites, sprite renderers, gizmos and particle records: they
// note what they see; the drawing ones render with the camera "Shooter" into a render texture and
// note pixels of the read-back texture.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngineTests
{
using namespace QuarnEngine;

// A two-triangle mesh with vertex colours given to "Procedural"'s filter and drawn; its channels
// read back, bounds, sub-meshes and Clear().
class ProceduralMesh : public MonoBehaviour
{
    OXBIND_CLASS(ProceduralMesh, MonoBehaviour)
public:
    void Start();
};

// The guarded members on the unreadable mesh "Locked", the unguarded ones, the readable "Open"
// without normals, the checks of topology, sub-mesh counts and triangles, null arrays, the filter's
// null mesh; bone weights' equality, gizmos and a default particle.
class MeshGuards : public MonoBehaviour
{
    OXBIND_CLASS(MeshGuards, MonoBehaviour)
public:
    void Start();
};

// Sprites made from a 64 x 64 texture, refused rectangles, their geometry and a sprite renderer's
// colour; the sprite drawn by the sprite renderer it adds to "SpriteHolder".
class SpriteTable : public MonoBehaviour
{
    OXBIND_CLASS(SpriteTable, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
