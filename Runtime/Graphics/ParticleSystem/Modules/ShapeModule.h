#pragma once
// Where new particles start and which way they fly: a sample of one of ten shapes (spheres,
// hemispheres, cones, a box, a mesh's vertices, edges or triangles) placed in the emitter's frame;
// the particle keeps its speed and takes the sampled direction. Also the reach of the shape for the
// predicted bounds of closed-form systems.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class Matrix4x4f;
class MinMaxAABB;
class Mesh;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum ParticleSystemShapeType
{
    kShapeSphereVolume = 0,
    kShapeSphereSurface = 1,
    kShapeHemisphereVolume = 2,
    kShapeHemisphereSurface = 3,
    kShapeConeBase = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeBaseEdge = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeEdge = 9,
};

enum ParticleSystemMeshPlacement
{
    kPlacementVertex = 0,
    kPlacementEdge = 1,
    kPlacementTriangle = 2,
};

struct ParticleSystemEmitterMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct MeshTriangleData
{
    float area;
    uint16_t i0, i1, i2;
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule() : ParticleSystemModule(false) {}

    // Samples the particles [fromIndex, end of the buffer); matrix places the shape.
    void Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
               const Matrix4x4f& matrix, size_t fromIndex, float t);
    // Replaces bounds with the box of the positions particles reach travelling a distance in
    // [distances.x, distances.y] from their start.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& scale, const Vector2f& distances) const;

    // The mesh shape's source; its emission data is built from it here. The mesh must outlive its
    // use by the module (the update job reads the emission data and the first sub-mesh's bounds).
    void SetMesh(const Mesh* mesh);

    int m_Type = kShapeConeBase;
    float m_Radius = 1.0f;
    float m_Angle = 25.0f;
    float m_Length = 5.0f;
    float m_BoxX = 1.0f, m_BoxY = 1.0f, m_BoxZ = 1.0f;
    int m_PlacementMode = kPlacementVertex;
    const Mesh* m_Mesh = nullptr;
    dynamic_array<ParticleSystemEmitterMeshVertex> m_Vertices;
    dynamic_array<MeshTriangleData> m_Triangles;
    float m_TotalArea = 0.0f;
    bool m_RandomDirection = false;
    Rand m_Random;
};

// A point on a triangle chosen in proportion to area: inside it, or on one of its edges.
void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color,
                     const ParticleSystemEmitterMeshVertex* vertices, int vertexCount,
                     const MeshTriangleData* triangles, int triangleCount, float totalArea, Rand& random, bool edge);

// Moves particle index by the sample pos (shape space) and turns its velocity into dir, keeping its
// length; pos and dir receive the placed offset and the unit direction.
void EmitterStoreData(const Matrix4x4f& matrix, const Vector3f& scale, ParticleSystemParticles& ps, size_t index,
                      Vector3f& pos, Vector3f& dir, Rand& random, bool randomDirection);
