/*
 * Builds flat faces and edits the vertex data of engine meshes through stateless static functions.
 * Quads and triangles share one path: FrameOf turns an axis into in-plane directions, the maker
 * scales them into corners, and SetFace writes the channels and derives normals and bounds. The
 * Create functions allocate a mesh and pass it to the matching MakeInto function, so the geometry
 * is defined in one place. The colour, copy and tangent functions read whole channel arrays,
 * change or compute them in script memory, and assign them back to the mesh. The bindings at the
 * end register the functions by name, one entry for each overload.
 */
#include "Scripts/VX/Mesh/vxMeshUtilities.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/Vector4.h"

using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Color;
using QuarnEngine::Mesh;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
// Unit directions of a face: width follows u, height follows v, and axis is where the face points.
// Each frame keeps height x width = axis, which the corner order in the makers relies on. For Up,
// forward (0,0,1) x right (1,0,0) gives (0,1,0). A frame that broke this rule would produce faces
// turned away from their axis.
struct Frame
{
    Vector3 width, height, axis;
};

// A value outside the enum falls through to the Up frame, so callers always get a usable set of
// directions.
Frame FrameOf(EMeshCreationAxis a_eAxis)
{
    const Vector3 right(1, 0, 0), left(-1, 0, 0), up(0, 1, 0), down(0, -1, 0), forward(0, 0, 1), back(0, 0, -1);
    switch (a_eAxis)
    {
    case EMeshCreationAxis::Down: return {left, forward, down};
    case EMeshCreationAxis::Forward: return {left, up, forward};
    case EMeshCreationAxis::Back: return {right, up, back};
    case EMeshCreationAxis::Right: return {forward, up, right};
    case EMeshCreationAxis::Left: return {back, up, left};
    case EMeshCreationAxis::Up:
    default: return {right, forward, up};
    }
}

// Vertices, triangles and uvs in that order, then the engine's normals and bounds.
void SetFace(Ref<Mesh> mesh, std::initializer_list<Vector3> corners, std::initializer_list<int32_t> triangles, std::initializer_list<Vector2> uvs)
{
    // Positions go in first because the indices and texture coordinates refer to them. The normals
    // need both positions and triangles, so they are computed after those are set.
    mesh->set_vertices(Array<Vector3>::New(corners));
    mesh->set_triangles(Array<int32_t>::New(triangles));
    mesh->set_uv(Array<Vector2>::New(uvs));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
}

// Uses the engine's object comparison instead of a plain test of the Ref. Alpha, intensity and
// normal drawing do nothing for a mesh that fails it, while CopyMesh leaves its target empty.
bool Live(Ref<Mesh> mesh) { return QuarnEngine::Object::op_Inequality(mesh, nullptr); }
} // namespace

Vector3 vxMeshCreationUtility::GetMeshCreationAxisVector(EMeshCreationAxis a_eAxis) { return FrameOf(a_eAxis).axis; }

// Returns a new array on each call, so the caller may change it freely. Right gives (0,0,1),
// (0,1,0), (1,0,0).
Ref<Array<Vector3>> vxMeshCreationUtility::GetMeshCreationAxisVectors(EMeshCreationAxis a_eAxis)
{
    const Frame frame = FrameOf(a_eAxis);
    return Array<Vector3>::New({frame.width, frame.height, frame.axis});
}

Ref<Mesh> vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis a_eAxis) { return CreateQuadMesh(a_eAxis, Vector2(1, 1)); }

// The caller receives a new mesh on each call, and nothing here keeps a reference to it.
Ref<Mesh> vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis a_eAxis, Vector2 a_f2LocalSize)
{
    Ref<Mesh> mesh = Oxbind::New<Mesh>();
    MakeIntoAQuadMesh(mesh, a_eAxis, a_f2LocalSize);
    return mesh;
}

void vxQuadMeshUtility::MakeIntoAQuadMesh(Ref<Mesh> a_oMesh, EMeshCreationAxis a_eAxis) { MakeIntoAQuadMesh(a_oMesh, a_eAxis, Vector2(1, 1)); }

// Centres the quad on the local origin, so half the size lies on each side. For Up with size
// (2,4), hx is 1 and hy is 2, and the corners are (-1,0,-2), (-1,0,2), (1,0,2) and (1,0,-2). Edges
// 0-1 and 0-2 are then (0,0,4) and (2,0,4), whose cross product (0,8,0) points up as asked. A size
// with exactly one negative component reverses the winding and turns the face round.
void vxQuadMeshUtility::MakeIntoAQuadMesh(Ref<Mesh> a_oMesh, EMeshCreationAxis a_eAxis, Vector2 a_f2LocalSize)
{
    const Frame f = FrameOf(a_eAxis);
    const float hx = a_f2LocalSize.x * 0.5F, hy = a_f2LocalSize.y * 0.5F;
    SetFace(a_oMesh, {-f.width * hx - f.height * hy, -f.width * hx + f.height * hy, f.width * hx + f.height * hy, f.width * hx - f.height * hy},
            {0, 1, 2, 0, 2, 3}, {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
}

Ref<Mesh> vxTriangleMeshUtility::CreateTriangleMesh(ETriangleType a_eTriangleType, EMeshCreationAxis a_eAxis)
{
    return CreateTriangleMesh(a_eTriangleType, a_eAxis, Vector2(1, 1));
}

Ref<Mesh> vxTriangleMeshUtility::CreateTriangleMesh(ETriangleType a_eTriangleType, EMeshCreationAxis a_eAxis, Vector2 a_f2LocalSize)
{
    Ref<Mesh> mesh = Oxbind::New<Mesh>();
    MakeIntoATriangleMesh(a_eTriangleType, mesh, a_eAxis, a_f2LocalSize);
    return mesh;
}

void vxTriangleMeshUtility::MakeIntoATriangleMesh(ETriangleType a_eTriangleType, Ref<Mesh> a_oMesh, EMeshCreationAxis a_eAxis)
{
    MakeIntoATriangleMesh(a_eTriangleType, a_oMesh, a_eAxis, Vector2(1, 1));
}

// The corner order is base, apex, base, which winds the same way as the quad and so faces the
// axis. Any type other than Equilateral gets the isosceles shape.
void vxTriangleMeshUtility::MakeIntoATriangleMesh(ETriangleType a_eTriangleType, Ref<Mesh> a_oMesh, EMeshCreationAxis a_eAxis, Vector2 a_f2LocalSize)
{
    const Frame f = FrameOf(a_eAxis);
    const float hx = a_f2LocalSize.x * 0.5F, hy = a_f2LocalSize.y * 0.5F;
    // Equilateral: the corners at 210, 90 and 330 degrees of the ellipse with radii hx, hy.
    const bool equilateral = a_eTriangleType == ETriangleType::Equilateral;
    // The isosceles triangle fills the whole size box, while the equilateral one keeps its
    // centroid at the origin. With size (1,1) its base corners sit at width -0.433 and 0.433 and
    // height -0.25, with the apex at 0.5, so each side measures about 0.866. The sides are equal
    // only when both sizes are equal; otherwise the triangle is stretched with the ellipse.
    const float sx = equilateral ? 0.8660254F : 1.0F, sy = equilateral ? 0.5F : 1.0F;
    // Both shapes use the same texture coordinates, so the texture triangle is stretched to fit
    // whichever corners were chosen.
    SetFace(a_oMesh, {-f.width * hx * sx - f.height * hy * sy, f.height * hy, f.width * hx * sx - f.height * hy * sy}, {0, 1, 2},
            {Vector2(0, 0), Vector2(0.5F, 1), Vector2(1, 0)});
}

// Offset is the index of the piece's first vertex in the combined mesh, which lets each piece be
// described with indices from zero. The call only appends, so the list can collect many pieces.
void ProceduralMeshUtility::AddTriangle(Indices triangles, int32_t a, int32_t b, int32_t c, int32_t offset)
{
    triangles->Add(a + offset);
    triangles->Add(b + offset);
    triangles->Add(c + offset);
}

// Corners must follow the perimeter. The shared diagonal b-d is walked in opposite directions by
// the two triangles, which makes both face the same way. Corners 0, 1, 2, 3 with offset 4 append
// 4, 5, 7, 7, 5, 6.
void ProceduralMeshUtility::AddQuad(Indices triangles, int32_t a, int32_t b, int32_t c, int32_t d, int32_t offset)
{
    AddTriangle(triangles, a, b, d, offset);
    AddTriangle(triangles, d, b, c, offset);
}

// For pieces whose four vertices were added one after another in perimeter order. If a mesh holds
// nothing but such quads, the third one starts at offset 8.
void ProceduralMeshUtility::AddQuad(Indices triangles, int32_t offset) { AddQuad(triangles, 0, 1, 2, 3, offset); }

// Reuses the array read from the mesh when it is long enough, and otherwise allocates one. Every
// entry is overwritten, so the earlier contents do not matter. The mesh must exist, because its
// vertex count is read straight away.
void vxMeshColorUtility::SetVertexColor(Ref<Mesh> a_rMesh, Color a_rColor)
{
    const int32_t count = a_rMesh->get_vertexCount();
    Colors colors = a_rMesh->get_colors();
    if (colors == nullptr || colors->get_Length() < count)
        colors = Array<Color>::New(count);
    for (Color& entry : *colors)
        entry = a_rColor;
    // The loop edits only the array in hand; this assignment is what passes the colours to the
    // mesh.
    a_rMesh->set_colors(colors);
}

// Avoids an allocation when the same mesh is recoloured repeatedly. The buffer's length is not
// compared with the vertex count, so make a new buffer after the number of vertices changes.
void vxMeshColorUtility::SetVertexColor(Ref<Mesh> a_rMesh, Color a_rColor, Colors a_rVertexColors)
{
    for (Color& entry : *a_rVertexColors)
        entry = a_rColor;
    a_rMesh->set_colors(a_rVertexColors);
}

void vxMeshColorUtility::SetVertexColorAlpha(Ref<Mesh> a_rMesh, float a_fAlpha)
{
    if (!Live(a_rMesh))
        return;
    const int32_t count = a_rMesh->get_vertexCount();
    Colors colors = a_rMesh->get_colors();
    if (colors == nullptr || colors->get_Length() != count)
    {
        // A missing or mismatched colour channel is replaced by white, so setting the alpha does
        // not also darken the mesh. With alpha 0.5 such a mesh ends up as (1, 1, 1, 0.5)
        // everywhere.
        colors = Array<Color>::New(count);
        for (Color& entry : *colors)
            entry = Color(1, 1, 1, 1);
    }
    for (Color& entry : *colors)
        entry.a = a_fAlpha;
    a_rMesh->set_colors(colors);
}

// Replaces red, green and blue with one grey level instead of scaling them, and keeps the alpha.
// With intensity 0.3, (1, 0, 0, 0.5) becomes (0.3, 0.3, 0.3, 0.5), so the hue cannot be recovered
// by a later call. A mesh without colours stays as it is, unlike in SetVertexColorAlpha.
void vxMeshColorUtility::SetVertexColorIntensity(Ref<Mesh> a_rMesh, float a_fIntensity)
{
    if (!Live(a_rMesh))
        return;
    Colors colors = a_rMesh->get_colors();
    if (colors == nullptr || colors->get_Length() == 0)
        return;
    for (Color& entry : *colors)
        entry = Color(a_fIntensity, a_fIntensity, a_fIntensity, entry.a);
    a_rMesh->set_colors(colors);
}

// Sized for the vertex count at the time of the call. The contents are meant to be filled by the
// SetVertexColor overload that takes a buffer.
vxMeshColorUtility::Colors vxMeshColorUtility::CreateVertexColorBuffer(Ref<Mesh> a_rMesh) { return Array<Color>::New(a_rMesh->get_vertexCount()); }

// A missing source gives a new empty mesh, not null.
Ref<Mesh> vxMeshCopyUtility::CopyMesh(Ref<Mesh> a_rMeshToCopy)
{
    Ref<Mesh> copy = Oxbind::New<Mesh>();
    CopyMesh(a_rMeshToCopy, copy);
    return copy;
}

// The target must already exist and must not be the source, since the source would then be emptied
// before it is read. Only the target's contents change; the caller's reference keeps pointing to
// the same mesh.
void vxMeshCopyUtility::CopyMesh(Ref<Mesh> a_rFrom, Ref<Mesh>& a_rTo)
{
    a_rTo->Clear();
    if (!Live(a_rFrom))
        return;
    // Positions are copied before the other per-vertex channels because those must match the
    // vertex count.
    a_rTo->set_vertices(a_rFrom->get_vertices());
    a_rTo->set_uv(a_rFrom->get_uv());
    a_rTo->set_uv2(a_rFrom->get_uv2());
    a_rTo->set_colors32(a_rFrom->get_colors32());
    a_rTo->set_tangents(a_rFrom->get_tangents());
    a_rTo->set_normals(a_rFrom->get_normals());
    a_rTo->set_boneWeights(a_rFrom->get_boneWeights());
    a_rTo->set_bindposes(a_rFrom->get_bindposes());
    a_rTo->set_bounds(a_rFrom->get_bounds());
    a_rTo->set_name(a_rFrom->get_name());
    const int32_t subMeshes = a_rFrom->get_subMeshCount();
    // The count has to be set before the loop, so that every submesh index passed to SetIndices
    // exists. Copying the topology with the indices keeps line submeshes as lines instead of
    // turning them into triangles.
    a_rTo->set_subMeshCount(subMeshes);
    for (int32_t i = 0; i < subMeshes; ++i)
        a_rTo->SetIndices(a_rFrom->GetIndices(i), a_rFrom->GetTopology(i), i);
    a_rTo->RecalculateBounds();
    a_rTo->Optimize();
}

// Finds, for each triangle, the directions in which u and v grow across the surface, and sums them
// at its three corners. Each vertex sum is then made perpendicular to the vertex normal and stored
// with a sign in w. Vertices shared by several triangles thus get a blended tangent.
void vxMeshTangentUtility::CalculateMeshTangents(Ref<Mesh> mesh)
{
    Ref<Array<int32_t>> triangles = mesh->get_triangles();
    Ref<Array<Vector3>> vertices = mesh->get_vertices();
    Ref<Array<Vector2>> uv = mesh->get_uv();
    Ref<Array<Vector3>> normals = mesh->get_normals();
    const int32_t vertexCount = vertices->get_Length();
    // Without these the sums would read past the channels.
    if (uv->get_Length() < vertexCount || normals->get_Length() < vertexCount || triangles->get_Length() % 3 != 0)
    {
        QuarnEngine::Debug::LogWarning(
            "vxMeshTangentUtility.CalculateMeshTangents: the mesh needs texture coordinates and normals for every vertex and whole triangles"_s,
            mesh);
        // Nothing has been written yet, so the tangents already on the mesh remain.
        return;
    }
    // The triangle loop adds into both sum arrays without clearing them, so it counts on new
    // arrays starting at zero.
    Ref<Array<Vector3>> uSums = Array<Vector3>::New(vertexCount);
    Ref<Array<Vector3>> vSums = Array<Vector3>::New(vertexCount);
    Ref<Array<Vector4>> tangents = Array<Vector4>::New(vertexCount);
    Vector3* tan1 = uSums->Data();
    Vector3* tan2 = vSums->Data();
    const Vector3* p = vertices->Data();
    const Vector2* w = uv->Data();
    const int32_t* index = triangles->Data();
    const int32_t indexCount = triangles->get_Length();
    for (int32_t a = 0; a < indexCount; a += 3)
    {
        const int32_t i1 = index[a], i2 = index[a + 1], i3 = index[a + 2];
        const Vector3 e1 = p[i2] - p[i1], e2 = p[i3] - p[i1];
        const float s1 = w[i2].x - w[i1].x, s2 = w[i3].x - w[i1].x;
        const float t1 = w[i2].y - w[i1].y, t2 = w[i3].y - w[i1].y;
        // Twice the signed area of the triangle in texture space. It is zero when the three
        // texture coordinates coincide or lie on one line; r then becomes zero and the triangle
        // adds nothing, instead of spreading infinities to its vertices.
        const float d = s1 * t2 - s2 * t1;
        const float r = d != 0.0F ? 1.0F / d : 0.0F;
        // With edges (2,0,0) and (0,3,0) and texture coordinates (0,0), (1,0), (0,1), d is 1, sdir
        // is (2,0,0) and tdir is (0,3,0): the surface distance covered by one unit of u and of v.
        const Vector3 sdir = (e1 * t2 - e2 * t1) * r;
        const Vector3 tdir = (e2 * s1 - e1 * s2) * r;
        tan1[i1] = tan1[i1] + sdir;
        tan1[i2] = tan1[i2] + sdir;
        tan1[i3] = tan1[i3] + sdir;
        tan2[i1] = tan2[i1] + tdir;
        tan2[i2] = tan2[i2] + tdir;
        tan2[i3] = tan2[i3] + tdir;
    }
    const Vector3* n = normals->Data();
    Vector4* out = tangents->Data();
    for (int32_t a = 0; a < vertexCount; ++a)
    {
        // Local copies, because OrthoNormalize changes its arguments and the normals array must
        // keep its values.
        Vector3 normal = n[a];
        Vector3 tangent = tan1[a];
        Vector3::OrthoNormalize(normal, tangent);
        // The sign records whether the texture is mirrored at this vertex. Normal (0,0,1) and
        // tangent (1,0,0) cross to (0,1,0); a v sum of (0,3,0) agrees and gives 1, while (0,-3,0)
        // would give -1. A dot product of exactly zero counts as 1.
        const float handedness = Vector3::Dot(Vector3::Cross(normal, tangent), tan2[a]) < 0.0F ? -1.0F : 1.0F;
        out[a] = Vector4(tangent.x, tangent.y, tangent.z, handedness);
    }
    mesh->set_tangents(tangents);
}

// Draws one line per vertex at the coordinates stored in the mesh, with no object transform
// applied here. The line length is the normal's length times a_fSize.
void vxMeshGizmosUtility::DrawNormalsGizmos(Ref<Mesh> a_oMesh, Color a_oColor, float a_fSize)
{
    if (!Live(a_oMesh))
        return;
    Ref<Array<Vector3>> vertices = a_oMesh->get_vertices();
    Ref<Array<Vector3>> normals = a_oMesh->get_normals();
    if (normals->get_Length() < vertices->get_Length())
    {
        QuarnEngine::Debug::LogWarning("vxMeshGizmosUtility.DrawNormalsGizmos: the mesh needs a normal for every vertex"_s, a_oMesh);
        return;
    }
    // The gizmo colour is shared by all gizmo drawing, so it is put back after the loop. Both
    // early returns come before the change and need no restore.
    const Color saved = QuarnEngine::Gizmos::get_color();
    QuarnEngine::Gizmos::set_color(a_oColor);
    for (int32_t i = 0; i < vertices->get_Length(); ++i)
        QuarnEngine::Gizmos::DrawLine((*vertices)[i], (*vertices)[i] + (*normals)[i] * a_fSize);
    QuarnEngine::Gizmos::set_color(saved);
}
} // namespace vx

// A new axis needs an entry here and a case in FrameOf; without the case it would silently build
// faces that point up.
OXBIND_DEFINE_ENUM(vx, EMeshCreationAxis)
{
    c.Value("Up", vx::EMeshCreationAxis::Up);
    c.Value("Down", vx::EMeshCreationAxis::Down);
    c.Value("Forward", vx::EMeshCreationAxis::Forward);
    c.Value("Back", vx::EMeshCreationAxis::Back);
    c.Value("Right", vx::EMeshCreationAxis::Right);
    c.Value("Left", vx::EMeshCreationAxis::Left);
}

OXBIND_DEFINE_ENUM(vx, ETriangleType)
{
    c.Value("Isoceles", vx::ETriangleType::Isoceles);
    c.Value("Equilateral", vx::ETriangleType::Equilateral);
}

OXBIND_DEFINE_CLASS(vx, vxMeshCreationUtility)
void vx::vxMeshCreationUtility::Bind(ClassBuilder<vxMeshCreationUtility>& c)
{
    c.Method("GetMeshCreationAxisVector", &vxMeshCreationUtility::GetMeshCreationAxisVector);
    c.Method("GetMeshCreationAxisVectors", &vxMeshCreationUtility::GetMeshCreationAxisVectors);
}

OXBIND_DEFINE_CLASS(vx, vxQuadMeshUtility)
void vx::vxQuadMeshUtility::Bind(ClassBuilder<vxQuadMeshUtility>& c)
{
    // Overload selects the function by signature, since the bare name of an overloaded function is
    // ambiguous when its address is taken.
    c.Method("CreateQuadMesh", Overload<Ref<Mesh>(EMeshCreationAxis)>(&vxQuadMeshUtility::CreateQuadMesh));
    c.Method("CreateQuadMesh", Overload<Ref<Mesh>(EMeshCreationAxis, Vector2)>(&vxQuadMeshUtility::CreateQuadMesh));
    c.Method("MakeIntoAQuadMesh", Overload<void(Ref<Mesh>, EMeshCreationAxis)>(&vxQuadMeshUtility::MakeIntoAQuadMesh));
    c.Method("MakeIntoAQuadMesh", Overload<void(Ref<Mesh>, EMeshCreationAxis, Vector2)>(&vxQuadMeshUtility::MakeIntoAQuadMesh));
}

OXBIND_DEFINE_CLASS(vx, vxTriangleMeshUtility)
void vx::vxTriangleMeshUtility::Bind(ClassBuilder<vxTriangleMeshUtility>& c)
{
    c.Method("CreateTriangleMesh", Overload<Ref<Mesh>(ETriangleType, EMeshCreationAxis)>(&vxTriangleMeshUtility::CreateTriangleMesh));
    c.Method("CreateTriangleMesh", Overload<Ref<Mesh>(ETriangleType, EMeshCreationAxis, Vector2)>(&vxTriangleMeshUtility::CreateTriangleMesh));
    c.Method("MakeIntoATriangleMesh", Overload<void(ETriangleType, Ref<Mesh>, EMeshCreationAxis)>(&vxTriangleMeshUtility::MakeIntoATriangleMesh));
    c.Method("MakeIntoATriangleMesh", Overload<void(ETriangleType, Ref<Mesh>, EMeshCreationAxis, Vector2)>(&vxTriangleMeshUtility::MakeIntoATriangleMesh));
}

OXBIND_DEFINE_CLASS(vx, ProceduralMeshUtility)
void vx::ProceduralMeshUtility::Bind(ClassBuilder<ProceduralMeshUtility>& c)
{
    c.Method("AddTriangle", &ProceduralMeshUtility::AddTriangle);
    c.Method("AddQuad", Overload<void(Indices, int32_t, int32_t, int32_t, int32_t, int32_t)>(&ProceduralMeshUtility::AddQuad));
    c.Method("AddQuad", Overload<void(Indices, int32_t)>(&ProceduralMeshUtility::AddQuad));
}

OXBIND_DEFINE_CLASS(vx, vxMeshColorUtility)
void vx::vxMeshColorUtility::Bind(ClassBuilder<vxMeshColorUtility>& c)
{
    c.Method("SetVertexColor", Overload<void(Ref<Mesh>, Color)>(&vxMeshColorUtility::SetVertexColor));
    c.Method("SetVertexColor", Overload<void(Ref<Mesh>, Color, Colors)>(&vxMeshColorUtility::SetVertexColor));
    c.Method("SetVertexColorAlpha", &vxMeshColorUtility::SetVertexColorAlpha);
    c.Method("SetVertexColorIntensity", &vxMeshColorUtility::SetVertexColorIntensity);
    c.Method("CreateVertexColorBuffer", &vxMeshColorUtility::CreateVertexColorBuffer);
}

OXBIND_DEFINE_CLASS(vx, vxMeshCopyUtility)
void vx::vxMeshCopyUtility::Bind(ClassBuilder<vxMeshCopyUtility>& c)
{
    c.Method("CopyMesh", Overload<Ref<Mesh>(Ref<Mesh>)>(&vxMeshCopyUtility::CopyMesh));
    c.Method("CopyMesh", Overload<void(Ref<Mesh>, Ref<Mesh>&)>(&vxMeshCopyUtility::CopyMesh));
}

OXBIND_DEFINE_CLASS(vx, vxMeshTangentUtility)
void vx::vxMeshTangentUtility::Bind(ClassBuilder<vxMeshTangentUtility>& c) { c.Method("CalculateMeshTangents", &vxMeshTangentUtility::CalculateMeshTangents); }

OXBIND_DEFINE_CLASS(vx, vxMeshGizmosUtility)
void vx::vxMeshGizmosUtility::Bind(ClassBuilder<vxMeshGizmosUtility>& c) { c.Method("DrawNormalsGizmos", &vxMeshGizmosUtility::DrawNormalsGizmos); }
