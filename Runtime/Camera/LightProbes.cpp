/*
 * Turns a scene's baked probes into lighting at a position. BuildLightProbeCells does the costly
 * work once: it inverts each tetrahedron's matrix, links cells across shared faces and closes the
 * hull with outer cells. Lookups depend on its matrices, neighbours and hull rays, so it has to
 * succeed first. A lookup computes the position's weights in one cell, steps across the face with
 * the lowest weight while one is negative, then blends the probes of the cell reached. Inner and
 * outer cells share one layout, and the sign of the fourth index decides how the matrix is read.
 */
#include "Runtime/Camera/LightProbes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "Runtime/Filters/Renderer.h"

namespace
{
// Cell setup runs in double precision because it subtracts nearby positions and multiplies the
// differences up to three deep; results are narrowed to float only when stored.
struct Vec3d
{
    double x, y, z;
};

Vec3d ToDouble(const Vector3f& v) { return {v.x, v.y, v.z}; }
Vec3d operator-(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d operator+(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3d operator*(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double DotD(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3d CrossD(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// 3x3 part (by columns) times p, plus the fourth column.
Vector3f MultiplyCell(const float* m, const Vector3f& p, bool addColumn)
{
    // Elements 0 to 2 are the first column, not the first row, so the builder has to write row r
    // at r, 3 + r, 6 + r and 9 + r.
    Vector3f r(m[0] * p.x + m[3] * p.y + m[6] * p.z, m[1] * p.x + m[4] * p.y + m[7] * p.z,
               m[2] * p.x + m[5] * p.y + m[8] * p.z);
    // Outer cells need the fourth column for the constant terms of their polynomial. Inner cells
    // pass false, since their caller has already subtracted V3.
    if (addColumn)
        r += Vector3f(m[9], m[10], m[11]);
    return r;
}

// Largest real root of t^3 + a t^2 + b t + c, by substituting t = s - a/3, which leaves s^3 + 3Q s
// + 2R = 0. For a = -6, b = 11, c = -6 (roots 1, 2, 3), Q is -1/3 and R is 0, so D is negative and
// the cosine branch gives 1 + 2 = 3.
double SolveCubic(double a, double b, double c)
{
    const double Q = b / 3.0 - (a / 3.0) * (a / 3.0);
    const double R = (a / 3.0) * (a / 3.0) * (a / 3.0) - a * b / 6.0 + c / 2.0;
    const double D = Q * Q * Q + R * R;
    // D >= 0 is the case with a single real root, or repeated ones; S and -Q/S are the two cube
    // roots of Cardano's formula. A negative D means three real roots and also guarantees Q < 0,
    // so the square roots further down are real.
    if (D >= 0.0)
    {
        double S = std::cbrt(std::sqrt(D) - R);
        // S is 0 only when Q is 0 too: S - Q/S would be 0/0, and the root comes from the other term.
        if (S == 0.0)
            return std::cbrt(-std::sqrt(D) - R) - a / 3.0;
        return S - Q / S - a / 3.0;
    }
    // Rounding may carry the ratio a hair past 1.
    const double cosine = std::clamp(-R / std::sqrt(-Q * Q * Q), -1.0, 1.0);
    return 2.0 * std::sqrt(-Q) * std::cos(std::acos(cosine) / 3.0) - a / 3.0;
}

// Root of a t^2 + b t + c taken with the plus sign, so 1, -3, 2 gives 2. A leading coefficient
// under 0.00001 is treated as zero to avoid dividing by it, leaving the linear root -c / b. With
// no real root, or nothing left to solve, the result is 0, which is the hull face itself.
double SolveQuadratic(double a, double b, double c)
{
    if (std::fabs(a) >= 0.00001)
    {
        const double disc = b * b - 4.0 * a * c;
        return disc < 0.0 ? 0.0 : (-b + std::sqrt(disc)) / (2.0 * a);
    }
    return std::fabs(b) <= 0.00001 ? 0.0 : -c / b;
}
} // namespace

// For inner cells only, as it reads the fourth index as a probe. At V3 the offset is zero and the
// weights are (0, 0, 0, 1); the last weight is whatever the other three leave, so the sum stays 1.
void GetBarycentricCoordinates(const dynamic_array<Vector3f>& positions, const Vector3f& p, const Tetrahedron& cell,
                               Vector4f& weights)
{
    const Vector3f w = MultiplyCell(cell.matrix, p - positions[cell.indices[3]], false);
    weights = Vector4f(w.x, w.y, w.z, 1.0f - w.x - w.y - w.z);
}

// Finds how far along the hull rays the face must slide for its plane to contain p, then takes p's
// barycentric coordinates in that moved triangle. The fourth weight is 0 whenever p is on the
// outer side, so a negative weight there leads across a hull edge to the neighbouring outer cell.
void GetBarycentricCoordinatesForOuterCell(const dynamic_array<Vector3f>& positions,
                                           const dynamic_array<Vector3f>& hullRays, const Vector3f& p,
                                           const Tetrahedron& cell, Vector4f& weights, float& t)
{
    const Vector3f& v0 = positions[cell.indices[0]];
    const Vector3f& v1 = positions[cell.indices[1]];
    const Vector3f& v2 = positions[cell.indices[2]];
    // Positive on the outer side, given the winding BuildLightProbeCells enforces. The normal is
    // not unit length, so d is a scaled distance; it is also what t holds on the early return.
    const float d = Dot(p - v0, Cross(v2 - v0, v1 - v0));
    t = d;
    if (d < 0.0f)
    {
        // The -1 in the fourth place makes the walk choose neighbour 3, the inner cell behind this
        // face.
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        return;
    }
    const Vector3f abc = MultiplyCell(cell.matrix, p, true);
    // The coefficients depend on p, so they are computed per lookup; the fourth index records
    // which degree was stored for this cell.
    t = cell.indices[3] == -1 ? float(SolveCubic(abc.x, abc.y, abc.z)) : float(SolveQuadratic(abc.x, abc.y, abc.z));

    const Vector3f A = v0 + hullRays[cell.indices[0]] * t;
    const Vector3f B = v1 + hullRays[cell.indices[1]] * t;
    const Vector3f C = v2 + hullRays[cell.indices[2]] * t;
    const Vector3f n = Cross(B - A, C - A);
    // Drop the axis along which the triangle is largest seen from: the other two keep it widest.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties favour x, then y. A normal of (0, 0, 5) drops z and works in x and y; (3, 1, 1) drops x
    // and works in y and z.
    const int drop = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    const int u = drop == 0 ? 1 : 0;
    const int v = drop == 2 ? 1 : 2;
    const float ux = B[u] - A[u], uy = B[v] - A[v];
    const float vx = C[u] - A[u], vy = C[v] - A[v];
    const float px = p[u] - A[u], py = p[v] - A[v];
    const float det = ux * vy - vx * uy;
    if (det == 0.0f)
    {
        // A face moved out to a point or a line has no barycentric coordinates; share equally.
        weights = Vector4f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f);
        return;
    }
    // Cramer's rule for p - A = w1 (B - A) + w2 (C - A) in the two kept axes. With A = (0, 0), B =
    // (2, 0), C = (0, 2) and p = (0.5, 1), det is 4, w1 is 0.25 and w2 is 0.5, leaving 0.25 for A.
    const float w1 = (px * vy - vx * py) / det;
    const float w2 = (ux * py - px * uy) / det;
    weights = Vector4f(1.0f - w1 - w2, w1, w2, 0.0f);
}

// Expects at least one cell: with none, tetIndex becomes 0 and the weights are never written. Only
// outer cells write t, so after a walk through inner cells alone it keeps the caller's value.
void GetLightProbeInterpolationWeights(const LightProbeData& data, const Vector3f& p, int& tetIndex, Vector4f& weights,
                                       float& t, int& steps)
{
    const int count = int(data.tetrahedra.size());
    if (tetIndex < 0 || tetIndex >= count)
        tetIndex = 0;
    steps = 0;
    int previous = -1;
    int beforePrevious = -1;
    while (steps < count)
    {
        const Tetrahedron& cell = data.tetrahedra[tetIndex];
        if (cell.indices[3] >= 0)
            GetBarycentricCoordinates(data.positions, p, cell, weights);
        else
            GetBarycentricCoordinatesForOuterCell(data.positions, data.hullRays, p, cell, weights, t);
        // Zero counts as inside, so a point exactly on a shared face stays in whichever cell the
        // walk reaches first.
        if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
            return;
        // Stops a walk that goes A, B, A. Rounding can give a point near a shared face a slightly
        // negative weight in both cells, and without this the walk would bounce between them until
        // the step limit.
        if (tetIndex == beforePrevious)
            return;
        // The most negative weight belongs to the vertex whose opposite face p lies furthest
        // beyond, relative to the cell's height there, and neighbour k is the cell across that
        // face.
        int k;
        if (weights.x < weights.y && weights.x < weights.z && weights.x < weights.w)
            k = 0;
        else if (weights.y < weights.z && weights.y < weights.w)
            k = 1;
        else if (weights.z < weights.w)
            k = 2;
        else
            k = 3;
        const int next = cell.neighbors[k];
        // A cell without a neighbour there keeps the walk where it is (a damaged or open set).
        if (next < 0 || next >= count)
            return;
        beforePrevious = previous;
        previous = tetIndex;
        tetIndex = next;
        ++steps;
    }
}

// Adds to `out` instead of overwriting it, so the caller clears it first.
void InterpolateLightProbeCoefficients(const dynamic_array<LightProbeCoefficients>& coefficients,
                                       const Tetrahedron& cell, const Vector4f& weights,
                                       float out[kLightProbeCoefficientCount])
{
    // An outer cell's fourth index is a negative marker and must not be used to look up a probe.
    // Its distance t plays no part, so lighting does not fade away from the hull.
    const int probes = cell.indices[3] >= 0 ? 4 : 3;
    for (int k = 0; k < probes; ++k)
    {
        const float* source = coefficients[cell.indices[k]].sh;
        const float w = weights[k];
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            out[i] += w * source[i];
    }
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer,
                                            float coefficients[kLightProbeCoefficientCount], int& tetIndex,
                                            Vector4f& weights, float& t) const
{
    GetInterpolatedLightProbe(m_Data, position, renderer, coefficients, tetIndex, weights, t);
}

void LightProbes::GetInterpolatedLightProbe(const LightProbeData& data, const Vector3f& position, Renderer* renderer,
                                            float coefficients[kLightProbeCoefficientCount], int& tetIndex,
                                            Vector4f& weights, float& t)
{
    // Cleared before the check for cells, so a set without any yields zeros, and because the
    // interpolation below accumulates.
    std::fill(coefficients, coefficients + kLightProbeCoefficientCount, 0.0f);
    const int count = int(data.tetrahedra.size());
    if (count == 0)
    {
        tetIndex = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // A valid tetIndex from the caller wins over the renderer's hint. The hint may itself be out
    // of range, for instance after the set shrank; the walk then starts at cell 0.
    if ((tetIndex < 0 || tetIndex >= count) && renderer != nullptr)
        tetIndex = renderer->GetLightProbeTetrahedronHint();
    int steps = 0;
    GetLightProbeInterpolationWeights(data, position, tetIndex, weights, t, steps);
    if (tetIndex >= 0 && tetIndex < count)
    {
        if (renderer != nullptr)
            renderer->GetLightProbeTetrahedronHint() = tetIndex;
        InterpolateLightProbeCoefficients(data.coefficients, data.tetrahedra[tetIndex], weights, coefficients);
    }
}

namespace
{
typedef std::array<int32_t, 3> FaceKey;

// Sorting gives a face the same key from both of its cells: (7, 2, 5) and (5, 7, 2) both become
// (2, 5, 7).
FaceKey SortedFace(int32_t a, int32_t b, int32_t c)
{
    FaceKey key = {a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}

// Records one of the two cells (cell * 4 + vertex) on either side of a face or hull edge; false for a third.
template<class Key>
bool AddSide(std::map<Key, std::array<int32_t, 2>>& sides, const Key& key, int32_t side)
{
    // An existing entry is left untouched by emplace, so the first side stays in slot 0. Packed
    // sides are never negative, which leaves -1 free to mean empty.
    auto inserted = sides.emplace(key, std::array<int32_t, 2>{side, -1});
    if (inserted.second)
        return true;
    if (inserted.first->second[1] != -1)
        return false;
    inserted.first->second[1] = side;
    return true;
}

// Polynomial whose root t puts p in the plane of the face moved out to V + t*H:
// det(B - A, C - A, p - A) = coef0 + coef1 t + coef2 t^2 + coef3 t^3, each coefficient linear in p.
void SetOuterCellPolynomial(Tetrahedron& cell, const LightProbeData& data)
{
    // Needs the final hull rays, not the marks the builder keeps there for a while. The moved
    // edges are e1 + t f1 and e2 + t f2; their cross product is c0 + c1 t + c2 t^2, and its dot
    // product with p - v0 - t h0 gives the four coefficients.
    const Vec3d v0 = ToDouble(data.positions[cell.indices[0]]);
    const Vec3d v1 = ToDouble(data.positions[cell.indices[1]]);
    const Vec3d v2 = ToDouble(data.positions[cell.indices[2]]);
    const Vec3d h0 = ToDouble(data.hullRays[cell.indices[0]]);
    const Vec3d e1 = v1 - v0, e2 = v2 - v0;
    const Vec3d f1 = ToDouble(data.hullRays[cell.indices[1]]) - h0;
    const Vec3d f2 = ToDouble(data.hullRays[cell.indices[2]]) - h0;
    const Vec3d c0 = CrossD(e1, e2);
    const Vec3d c1 = CrossD(e1, f2) + CrossD(f1, e2);
    const Vec3d c2 = CrossD(f1, f2);
    // coefficient k = rows[k] . p + constants[k]
    Vec3d rows[3] = {c0, c1, c2};
    double constants[3] = {-DotD(c0, v0), -DotD(c1, v0) - DotD(c0, h0), -DotD(c2, v0) - DotD(c1, h0)};
    // The t^3 term does not involve p, so one division at build time makes the cubic monic for
    // every position.
    const double cubic = -DotD(c2, h0);
    double scale = 1.0;
    // A t^3 term this close to zero would blow up the scale, so such a cell keeps its unscaled
    // quadratic and is marked -2.
    if (std::fabs(cubic) > 1e-6)
    {
        cell.indices[3] = -1;
        scale = 1.0 / cubic;
    }
    else
        cell.indices[3] = -2;
    // Stored in the order (a, b, c): t^2, t^1, t^0 (monic for the cubic).
    for (int row = 0; row < 3; ++row)
    {
        const Vec3d n = rows[2 - row] * scale;
        cell.matrix[row] = float(n.x);
        cell.matrix[3 + row] = float(n.y);
        cell.matrix[6 + row] = float(n.z);
        cell.matrix[9 + row] = float(constants[2 - row] * scale);
    }
}
} // namespace

// Inner cells take indices 0 to tetrahedronCount - 1 and outer cells follow; later steps rely on
// that order. `innerIndices` must hold four entries per tetrahedron. A count of 0 succeeds with no
// cells.
bool BuildLightProbeCells(LightProbeData& data, const int32_t* innerIndices, int tetrahedronCount)
{
    data.tetrahedra.clear();
    const int32_t probeCount = int32_t(data.positions.size());
    data.hullRays.clear();
    data.hullRays.resize_initialized(size_t(probeCount), Vector3f(0.0f, 0.0f, 0.0f));
    if (tetrahedronCount < 0 || data.coefficients.size() != data.positions.size())
        return false;

    std::map<FaceKey, std::array<int32_t, 2>> faces; // cell * 4 + vertex, -1 when missing
    for (int c = 0; c < tetrahedronCount; ++c)
    {
        Tetrahedron cell;
        Vec3d v[4];
        for (int k = 0; k < 4; ++k)
        {
            cell.indices[k] = innerIndices[c * 4 + k];
            cell.neighbors[k] = -1;
            if (cell.indices[k] < 0 || cell.indices[k] >= probeCount)
            {
                data.tetrahedra.clear();
                return false;
            }
            v[k] = ToDouble(data.positions[cell.indices[k]]);
        }
        // Inverse of the columns V0 - V3, V1 - V3, V2 - V3, by its adjugate.
        const Vec3d a = v[0] - v[3], b = v[1] - v[3], cc = v[2] - v[3];
        // The cross products are the rows of the inverse times det. Either sign of det works, so
        // the vertex order of a tetrahedron is free. With V3 at the origin and the others one unit
        // along x, y and z, the inverse is the identity and the weights are p itself.
        const Vec3d r0 = CrossD(b, cc), r1 = CrossD(cc, a), r2 = CrossD(a, b);
        const double det = DotD(a, r0);
        // det is six times the volume, in cubed scene units, and the limit is absolute: three
        // perpendicular edges of 0.00001 give 1e-15 and are rejected.
        if (std::fabs(det) < 1e-12)
        {
            data.tetrahedra.clear();
            return false;
        }
        const Vec3d rows[3] = {r0 * (1.0 / det), r1 * (1.0 / det), r2 * (1.0 / det)};
        for (int row = 0; row < 3; ++row)
        {
            cell.matrix[row] = float(rows[row].x);
            cell.matrix[3 + row] = float(rows[row].y);
            cell.matrix[6 + row] = float(rows[row].z);
            cell.matrix[9 + row] = 0.0f;
        }
        data.tetrahedra.push_back(cell);
        for (int k = 0; k < 4; ++k)
        {
            // Face k is made of the three vertices other than k, matching the meaning of neighbour
            // k. Its side is packed as c * 4 + k, so cell 5, vertex 2 is 22 and unpacks with / 4
            // and % 4.
            const FaceKey key = SortedFace(cell.indices[(k + 1) % 4], cell.indices[(k + 2) % 4], cell.indices[(k + 3) % 4]);
            if (!AddSide(faces, key, c * 4 + k))
            {
                data.tetrahedra.clear();
                return false;
            }
        }
    }

    std::map<std::array<int32_t, 2>, std::array<int32_t, 2>> edges; // outer cell * 4 + vertex
    for (const auto& face : faces)
    {
        const int32_t first = face.second[0];
        if (face.second[1] != -1)
        {
            const int32_t second = face.second[1];
            // Sides 6 and 13, for example, are cell 1 vertex 2 and cell 3 vertex 1: cell 1 gets
            // neighbour 3 in slot 2, cell 3 gets neighbour 1 in slot 1.
            data.tetrahedra[first / 4].neighbors[first % 4] = second / 4;
            data.tetrahedra[second / 4].neighbors[second % 4] = first / 4;
            continue;
        }
        // Only one cell has this face, so it lies on the hull and gets an outer cell.
        const int32_t innerIndex = first / 4;
        const int opposite = first % 4;
        const Tetrahedron inner = data.tetrahedra[innerIndex];
        Tetrahedron outer;
        for (int k = 0; k < 3; ++k)
            outer.indices[k] = inner.indices[(opposite + 1 + k) % 4];
        outer.indices[3] = -1;
        const Vector3f& v0 = data.positions[outer.indices[0]];
        const Vector3f normal = Cross(data.positions[outer.indices[2]] - v0, data.positions[outer.indices[1]] - v0);
        // The walk reads a negative distance as "inside": the face normal must point away from the cell.
        if (Dot(normal, data.positions[inner.indices[opposite]] - v0) > 0.0f)
            std::swap(outer.indices[1], outer.indices[2]);
        // Taken after the winding is settled, since the edge slots below follow the final vertex
        // order; a later swap would attach neighbours to the wrong edges.
        const int32_t outerIndex = int32_t(data.tetrahedra.size());
        outer.neighbors[3] = innerIndex;
        data.tetrahedra[innerIndex].neighbors[opposite] = outerIndex;
        for (int k = 0; k < 3; ++k)
        {
            outer.neighbors[k] = -1;
            data.hullRays[outer.indices[k]] = Vector3f(1.0f, 1.0f, 1.0f); // marks a hull probe
            // Edge k is the one opposite corner k, stored with the smaller index first so both
            // outer cells along it build the same key.
            std::array<int32_t, 2> edge = {outer.indices[(k + 1) % 3], outer.indices[(k + 2) % 3]};
            if (edge[0] > edge[1])
                std::swap(edge[0], edge[1]);
            // Fails when more than two hull faces meet at an edge, as when two tetrahedra touch
            // along an edge only and four faces share it.
            if (!AddSide(edges, edge, outerIndex * 4 + k))
            {
                data.tetrahedra.clear();
                return false;
            }
        }
        data.tetrahedra.push_back(outer);
    }
    for (const auto& edge : edges)
    {
        const int32_t first = edge.second[0], second = edge.second[1];
        if (second == -1)
        {
            data.tetrahedra.clear();
            return false;
        }
        data.tetrahedra[first / 4].neighbors[first % 4] = second / 4;
        data.tetrahedra[second / 4].neighbors[second % 4] = first / 4;
    }
    // Rays leave the mean of the hull probes, which lies inside the hull: every hull face then moves
    // outwards as t grows. (Averaged face normals can point inwards at a sharp corner.)
    Vec3d centre = {0.0, 0.0, 0.0};
    int hullProbes = 0;
    for (int32_t i = 0; i < probeCount; ++i)
        if (SqrMagnitude(data.hullRays[i]) > 0.0f)
        {
            centre = centre + ToDouble(data.positions[i]);
            ++hullProbes;
        }
    // The maximum avoids a division by zero when there are no hull probes, which happens for a
    // tetrahedron count of 0.
    centre = centre * (1.0 / std::max(hullProbes, 1));
    // A separate pass, because the centre must be complete before any ray is formed. Each mark is
    // tested before its own ray replaces it, and unmarked probes keep a zero ray.
    for (int32_t i = 0; i < probeCount; ++i)
        if (SqrMagnitude(data.hullRays[i]) > 0.0f)
        {
            const Vec3d ray = ToDouble(data.positions[i]) - centre;
            const double length = std::sqrt(DotD(ray, ray));
            data.hullRays[i] = Vector3f(float(ray.x / length), float(ray.y / length), float(ray.z / length));
        }
    // Runs last because each polynomial bakes in the final rays of its three corners; changing
    // positions or rays afterwards requires a rebuild.
    for (size_t c = size_t(tetrahedronCount); c < data.tetrahedra.size(); ++c)
        SetOuterCellPolynomial(data.tetrahedra[c], data);
    return true;
}
