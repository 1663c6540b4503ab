/*
 * Places new particles on or in an emitter shape and turns their start speed into a velocity.
 * Start draws a local position and direction for each particle from m_Random, and EmitterStoreData
 * scales them, carries them through the emitter matrix and writes them to the particle. Position,
 * velocity and colour must be filled in before Start, because it adds to, redirects or multiplies
 * what is there. Mesh emission works on vertex and triangle lists that SetMesh builds beforehand.
 * CalculateProceduralBounds describes the same shapes as boxes, so a change to a shape in Start
 * needs its counterpart there.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kEpsilon = 0.00001f;

// The derived forms of one draw each.
float RandomZ(Rand& r)
{
    // Maps a draw from [0, 1] onto [-1, 1]: u = 0.25 gives 0.5.
    const float u = r.GetFloat();
    return (1.0f - u) - u;
}
float RandomAngle(Rand& r)
{
    return (1.0f - r.GetFloat()) * kTwoPi;
}
float RandomDiscFraction(Rand& r)
{
    // The square root spreads points evenly over the disc's area: the inner half of the radius has
    // a quarter of the area and gets a quarter of the draws. Without it they would crowd at the
    // centre.
    return std::sqrt(1.0f - r.GetFloat());
}

// z then θ: a point on the unit sphere.
Vector3f RandomUnitVector(Rand& r)
{
    // An even z with an even angle covers the sphere evenly. The two draws are separate statements
    // because their order decides which random number each one gets.
    const float z = RandomZ(r);
    const float theta = RandomAngle(r);
    const float rxy = std::sqrt(1.0f - z * z);
    return Vector3f(rxy * std::cos(theta), rxy * std::sin(theta), z);
}

// θ then d: a point of the unit disc.
Vector2f RandomDiscPoint(Rand& r)
{
    const float theta = RandomAngle(r);
    const float d = RandomDiscFraction(r);
    return Vector2f(std::cos(theta) * d, std::sin(theta) * d);
}

// θ: a point of the unit circle, zero when the angle gives no usable length.
Vector2f RandomCirclePoint(Rand& r)
{
    const float theta = RandomAngle(r);
    const Vector2f p(std::cos(theta), std::sin(theta));
    const float length = std::sqrt(p.x * p.x + p.y * p.y);
    return length > kEpsilon ? Vector2f(p.x / length, p.y / length) : Vector2f(0.0f, 0.0f);
}

// A vector no longer than kEpsilon becomes zero instead of being divided by a tiny length. A zero
// direction later gives a zero velocity, whatever the start speed.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kEpsilon ? v / length : Vector3f::zero;
}

// q is a point of the unit disc: its centre points along z and its rim leans by the full angle. At
// 30 degrees, q = (1, 0) gives (0.5, 0, 0.866). Inside the rim the result is shorter than 1, so
// callers normalise it.
Vector3f ConeDirection(const Vector2f& q, float sinA, float cosA)
{
    return Vector3f(sinA * q.x, sinA * q.y, cosA);
}

ColorRGBAf ToFloat(ColorRGBA32 c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}
} // namespace

// Picks a triangle with a chance proportional to its area, then a point in it, or on one of its
// sides when edge is set. It takes three draws, and a fourth for edge. triangles must not be
// empty, since triangle 0 is the fallback.
void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color,
                     const ParticleSystemEmitterMeshVertex* vertices, int, const MeshTriangleData* triangles,
                     int triangleCount, float totalArea, Rand& random, bool edge)
{
    // With areas 1 and 3, a draw of 0.5 gives target 2: the sum 1 falls short, 4 reaches it, and
    // the second triangle is chosen. A triangle of zero area cannot be the first to reach a
    // positive target.
    const float target = (1.0f - random.GetFloat()) * totalArea;
    int chosen = 0;
    float sum = 0.0f;
    for (int i = 0; i < triangleCount; ++i)
    {
        sum += triangles[i].area;
        if (sum >= target)
        {
            chosen = i;
            break;
        }
    }

    const float u2 = random.GetFloat();
    const float u3 = random.GetFloat();
    float a = u3, b = u2;
    // Two free draws cover a parallelogram; the half outside the triangle is folded back in. For
    // example a = 0.6, b = 0.7 becomes 0.4 and 0.3, which leaves w0 = 0.3, so no weight turns
    // negative.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    float w0 = (1.0f - b) - a, w1 = a, w2 = b;
    if (edge)
    {
        // The dropped vertex's weight is split between the two that remain.
        switch (random.Get() % 3u)
        {
            case 0: w0 = w0 + w2 / 2.0f; w1 = w1 + w2 / 2.0f; w2 = 0.0f; break;
            case 1: w0 = w0 + w1 / 2.0f; w2 = w2 + w1 / 2.0f; w1 = 0.0f; break;
            default: w1 = w1 + w0 / 2.0f; w2 = w2 + w0 / 2.0f; w0 = 0.0f; break;
        }
    }

    const MeshTriangleData& tri = triangles[chosen];
    const ParticleSystemEmitterMeshVertex& v0 = vertices[tri.i0];
    const ParticleSystemEmitterMeshVertex& v1 = vertices[tri.i1];
    const ParticleSystemEmitterMeshVertex& v2 = vertices[tri.i2];
    // The weights run against the index order: w0 belongs to the third vertex and w2 to the first.
    // Position, normal and colour must share this pairing to describe the same point.
    position = v2.position * w0 + v1.position * w1 + v0.position * w2;
    normal = v2.normal * w0 + v1.normal * w1 + v0.normal * w2;
    color.Set(ToFloat(v2.color) * w0 + ToFloat(v1.color) * w1 + ToFloat(v0.color) * w2);
}

// Expects the particle's velocity to carry its start speed as its length; only that length is
// kept. pos and dir are also outputs: pos returns as the transformed offset and dir as the
// normalised local direction.
void EmitterStoreData(const Matrix4x4f& matrix, const Vector3f& scale, ParticleSystemParticles& ps, size_t index,
                      Vector3f& pos, Vector3f& dir, Rand& random, bool randomDirection)
{
    // Drawn after the shape's own draws, and only when asked for, so the flag changes the random
    // numbers that later particles get.
    if (randomDirection)
        dir = RandomUnitVector(random);
    dir = NormalizeOrZero(dir);
    pos = Scale(pos, scale);
    // The matrix's translation is taken out again because the offset is added to the position the
    // particle already has; keeping it would count the emitter's place twice.
    const Vector3f offset = matrix.MultiplyPoint3(pos) - matrix.GetPosition();
    pos = offset;
    ps.position[index] += offset;
    ps.velocity[index] = matrix.MultiplyVector3(dir * Magnitude(ps.velocity[index]));
    if (ps.usesAxisOfRotation)
    {
        // z axis × dir; a particle flying along z takes its axis from where it sits instead.
        Vector3f axis(-dir.y, dir.x, 0.0f);
        // The limit is on the squared length, so the fallback starts when dir is within about 6
        // degrees of z. With dir (0, 0, 1) and offset (2, 0, 0) the axis becomes (0, 1, 0). A
        // particle near the z line in both respects takes the y axis, so the division below never
        // meets a zero length.
        if (double(SqrMagnitude(axis)) <= 0.01)
        {
            axis = Vector3f(-offset.y, offset.x, 0.0f);
            if (double(SqrMagnitude(axis)) <= 0.01)
                axis = Vector3f(0.0f, 1.0f, 0.0f);
        }
        ps.axisOfRotation[index] = axis / Magnitude(axis);
    }
}

// Copies what emission needs out of the mesh. Start reads these copies, so changed mesh data reach
// new particles only after another call. The pointer itself is kept too, for the null test in
// Start and for the bounds, so the mesh must outlive its use here.
void ShapeModule::SetMesh(const Mesh* mesh)
{
    m_Mesh = mesh;
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    if (mesh == nullptr)
        return;

    const VertexData& data = mesh->GetVertexData();
    const int vertexCount = mesh->GetVertexCount();
    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    // Without vertices or positions the lists stay empty, and Start then leaves the particles as
    // they are.
    if (vertexCount <= 0 || positions.GetPointer() == nullptr)
        return;
    StrideIterator<Vector3f> normals = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    const bool hasNormals = normals.GetPointer() != nullptr, hasColors = colors.GetPointer() != nullptr;
    m_Vertices.resize_uninitialized(size_t(vertexCount));
    for (size_t i = 0; i < size_t(vertexCount); ++i)
    {
        ParticleSystemEmitterMeshVertex& v = m_Vertices[i];
        v.position = positions[i];
        // Missing normals become zero, so such particles get no velocity unless m_RandomDirection
        // is set. Missing colours become white, which leaves the start colour unchanged.
        v.normal = hasNormals ? normals[i] : Vector3f::zero;
        v.color = hasColors ? colors[i] : ColorRGBA32(255, 255, 255, 255);
    }

    // Stored indices are outside data: triangles that name a vertex the mesh lacks are left out.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (int s = 0; s < mesh->GetSubMeshCount(); ++s)
    {
        if (mesh->GetSubMesh(s).topology != kPrimitiveTriangles)
            continue;
        mesh->GetIndices(indices, s);
        // A trailing incomplete triple is ignored: 8 indices give the triangles at 0 and 3.
        for (size_t k = 0; k + 2 < indices.size(); k += 3)
        {
            const uint32_t i0 = indices[k], i1 = indices[k + 1], i2 = indices[k + 2];
            if (i0 >= uint32_t(vertexCount) || i1 >= uint32_t(vertexCount) || i2 >= uint32_t(vertexCount))
                continue;
            MeshTriangleData tri;
            tri.area = TriangleArea(m_Vertices[i0].position, m_Vertices[i1].position, m_Vertices[i2].position);
            tri.i0 = uint16_t(i0);
            tri.i1 = uint16_t(i1);
            tri.i2 = uint16_t(i2);
            m_Triangles.push_back(tri);
            // Summed in list order, the same order in which GetPositionMesh adds the areas up
            // again to reach its target.
            m_TotalArea += tri.area;
        }
    }
}

// Handles the particles from fromIndex to the end of the buffer; earlier ones are untouched. All
// of them share m_Random, so the number and order of draws in each case decide what every later
// particle gets.
void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState& state, ParticleSystemParticles& ps,
                        const Matrix4x4f& matrix, size_t fromIndex, float)
{
    const size_t count = ps.array_size();
    const Vector3f& scale = state.emitterScale;
    const float R = m_Radius;
    const float A = m_Angle / 360.0f * 2.0f * 3.1415927f;
    const float sinA = std::sin(A), cosA = std::cos(A);
    Rand& r = m_Random;

    switch (m_Type)
    {
        case kShapeSphereVolume:
        case kShapeHemisphereVolume:
        case kShapeSphereSurface:
        case kShapeHemisphereSurface:
        {
            const bool volume = m_Type == kShapeSphereVolume || m_Type == kShapeHemisphereVolume;
            const bool hemisphere = m_Type == kShapeHemisphereVolume || m_Type == kShapeHemisphereSurface;
            for (size_t i = fromIndex; i < count; ++i)
            {
                const Vector3f unit = RandomUnitVector(r);
                // The cube root fills the ball evenly by volume: a draw of 0.125 gives half the
                // radius, and that inner ball holds an eighth of the volume.
                const float k = volume ? std::pow(r.GetFloat(), 0.33333334f) : 1.0f;
                Vector3f pos = unit * (volume ? R * k : R);
                // Mirroring the lower half upwards keeps the spread even and uses the same number
                // of draws as the full sphere.
                if (hemisphere)
                    pos.z = std::fabs(pos.z);
                Vector3f dir = pos;
                EmitterStoreData(matrix, scale, ps, i, pos, dir, r, m_RandomDirection);
            }
            break;
        }
        case kShapeConeBase:
        case kShapeConeBaseEdge:
            for (size_t i = fromIndex; i < count; ++i)
            {
                const Vector2f p = m_Type == kShapeConeBase ? RandomDiscPoint(r) : RandomCirclePoint(r);
                Vector3f pos(R * p.x, R * p.y, 0.0f);
                // Their random direction stays inside the cone.
                const Vector2f q = m_RandomDirection ? RandomDiscPoint(r) : p;
                Vector3f dir = ConeDirection(q, sinA, cosA);
                // The flag is passed as false because q already made the direction random; passing
                // it on would replace it with one from the whole sphere.
                EmitterStoreData(matrix, scale, ps, i, pos, dir, r, false);
            }
            break;
        case kShapeBox:
        {
            const float hx = m_BoxX * 0.5f, hy = m_BoxY * 0.5f, hz = m_BoxZ * 0.5f;
            for (size_t i = fromIndex; i < count; ++i)
            {
                const float u1 = r.GetFloat(), u2 = r.GetFloat(), u3 = r.GetFloat();
                // Each axis runs from plus half to minus half of the box: with m_BoxX = 4, u1 =
                // 0.25 gives 1.5 - 0.5 = 1.
                Vector3f pos(hx * (1.0f - u1) - hx * u1, hy * (1.0f - u2) - hy * u2, hz * (1.0f - u3) - hz * u3);
                Vector3f dir(0.0f, 0.0f, 1.0f);
                EmitterStoreData(matrix, scale, ps, i, pos, dir, r, m_RandomDirection);
            }
            break;
        }
        case kShapeConeVolume:
        case kShapeConeVolumeEdge:
            for (size_t i = fromIndex; i < count; ++i)
            {
                const Vector2f p = m_Type == kShapeConeVolume ? RandomDiscPoint(r) : RandomCirclePoint(r);
                Vector3f dir = ConeDirection(p, sinA, cosA);
                const float h = r.GetFloat();
                // The particle starts on the slanted line that leaves its base point along dir, so
                // m_Length is measured along that line and not along z. A random direction changes
                // only the flight, not this place.
                Vector3f pos = Vector3f(R * p.x, R * p.y, 0.0f) + NormalizeOrZero(dir) * (m_Length * h);
                EmitterStoreData(matrix, scale, ps, i, pos, dir, r, m_RandomDirection);
            }
            break;
        case kShapeMesh:
        {
            // Needed before the loop: the vertex pick takes a remainder by the vertex count, and
            // GetPositionMesh reads triangle 0 at least. Vertex placement also asks for triangles.
            if (m_Mesh == nullptr || m_Vertices.empty() || m_Triangles.empty())
                break;
            if (m_PlacementMode != kPlacementVertex && m_PlacementMode != kPlacementEdge &&
                m_PlacementMode != kPlacementTriangle)
                break;
            for (size_t i = fromIndex; i < count; ++i)
            {
                Vector3f pos, dir;
                ColorRGBA32 color;
                if (m_PlacementMode == kPlacementVertex)
                {
                    // Each vertex has about the same chance, so densely modelled regions emit
                    // more; the triangle and edge modes go by area instead.
                    const ParticleSystemEmitterMeshVertex& v = m_Vertices[r.Get() % uint32_t(m_Vertices.size())];
                    pos = v.position;
                    dir = v.normal;
                    color = v.color;
                }
                else
                {
                    GetPositionMesh(pos, dir, color, m_Vertices.data(), int(m_Vertices.size()), m_Triangles.data(),
                                    int(m_Triangles.size()), m_TotalArea, r, m_PlacementMode == kPlacementEdge);
                }
                EmitterStoreData(matrix, scale, ps, i, pos, dir, r, m_RandomDirection);
                ps.color[i] = MultiplyColors(ps.color[i], color);
            }
            break;
        }
        default:
            break;
    }
}

// Overwrites bounds with a box in the emitter's own frame: scale is applied as in Start, but no
// matrix. The angle conversion must stay the same as the one there.
void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& scale, const Vector2f& distances) const
{
    const float R = m_Radius;
    const float A = m_Angle / 360.0f * 2.0f * 3.1415927f;
    const float sinA = std::sin(A), cosA = std::cos(A);
    Vector3f shapeMin = Vector3f::zero, shapeMax = Vector3f::zero;
    switch (m_Type)
    {
        case kShapeSphereVolume:
        case kShapeSphereSurface:
            shapeMin = Vector3f(-R, -R, -R);
            shapeMax = Vector3f(R, R, R);
            break;
        case kShapeHemisphereVolume:
        case kShapeHemisphereSurface:
            shapeMin = Vector3f(-R, -R, 0.0f);
            shapeMax = Vector3f(R, R, R);
            break;
        case kShapeConeBase:
        case kShapeConeBaseEdge:
            shapeMin = Vector3f(-R, -R, 0.0f);
            shapeMax = Vector3f(R, R, 0.0f);
            break;
        case kShapeBox:
            shapeMax = Vector3f(m_BoxX, m_BoxY, m_BoxZ) * 0.5f;
            shapeMin = -shapeMax;
            break;
        case kShapeMesh:
            if (m_Mesh != nullptr && m_Mesh->GetSubMeshCount() > 0)
            {
                const AABB& box = m_Mesh->GetSubMesh(0).localAABB;
                shapeMin = box.GetMin();
                shapeMax = box.GetMax();
            }
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeEdge:
        {
            // The widest line leaves the rim at the full angle: R = 1, m_Length = 2 and 30 degrees
            // give e = 1 + 2 * 0.5 = 2, and a height of 1.73.
            const float e = R + m_Length * sinA;
            shapeMin = Vector3f(-e, -e, 0.0f);
            shapeMax = Vector3f(e, e, m_Length * cosA);
            break;
        }
        default:
            break;
    }
    shapeMin = Scale(shapeMin, scale);
    shapeMax = Scale(shapeMax, scale);

    const bool cone = m_Type == kShapeConeBase || m_Type == kShapeConeBaseEdge || m_Type == kShapeConeVolume ||
                      m_Type == kShapeConeVolumeEdge;
    float s0 = distances.x, s1 = distances.y;
    Vector3f dmin(-1.0f, -1.0f, -1.0f), dmax(1.0f, 1.0f, 1.0f);
    if (m_RandomDirection)
    {
        // Random directions of the cone bases stay inside the cone, so they keep the cone's
        // direction box. For other shapes they may point anywhere, so only the size of a distance
        // counts, not its sign.
        if (m_Type == kShapeConeBase || m_Type == kShapeConeBaseEdge)
        {
            dmin = Vector3f(-sinA, -sinA, 0.0f);
            dmax = Vector3f(sinA, sinA, 1.0f);
        }
        else
        {
            s0 = std::fabs(s0);
            s1 = std::fabs(s1);
        }
    }
    else if (m_Type == kShapeHemisphereVolume || m_Type == kShapeHemisphereSurface)
    {
        dmin = Vector3f(-1.0f, -1.0f, 0.0f);
    }
    else if (m_Type == kShapeBox)
    {
        dmin = Vector3f::zero;
        dmax = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (cone)
    {
        dmin = Vector3f(-sinA, -sinA, 0.0f);
        dmax = Vector3f(sinA, sinA, 1.0f);
    }

    for (int c = 0; c < 3; ++c)
    {
        // For a box 2 high with distances (0, 5), the z directions span 0 to 1, so the result runs
        // from -1 to 1 + 5 = 6.
        bounds.m_Min[c] = std::min({shapeMin[c], shapeMin[c] + s1 * dmin[c], s0 * dmin[c], s0 * dmax[c]});
        bounds.m_Max[c] = std::max({shapeMax[c], shapeMax[c] + s1 * dmax[c], s0 * dmin[c], s0 * dmax[c]});
    }
}
