// Static operations that build and edit engine meshes from script code: flat quads and triangles
// facing one of six axes, index helpers for generated strips, whole-mesh vertex colours, a deep copy,
// per-vertex tangents and a gizmo view of the normals.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
using Oxbind::Ref;

enum class EMeshCreationAxis : int32_t
{
    Up = 0,
    Down = 1,
    Forward = 2,
    Back = 3,
    Right = 4,
    Left = 5
};

enum class ETriangleType : int32_t
{
    Isoceles = 0,
    Equilateral = 1
};

class vxMeshCreationUtility : public System::Object
{
    OXBIND_CLASS(vxMeshCreationUtility, System::Object)
public:
    static QuarnEngine::Vector3 GetMeshCreationAxisVector(EMeshCreationAxis a_eAxis);
    // Width (u), height (v), then the axis itself.
    static Ref<Oxbind::Array<QuarnEngine::Vector3>> GetMeshCreationAxisVectors(EMeshCreationAxis a_eAxis);
};

class vxQuadMeshUtility : public System::Object
{
    OXBIND_CLASS(vxQuadMeshUtility, System::Object)
public:
    static Ref<QuarnEngine::Mesh> CreateQuadMesh(EMeshCreationAxis a_eAxis);
    static Ref<QuarnEngine::Mesh> CreateQuadMesh(EMeshCreationAxis a_eAxis, QuarnEngine::Vector2 a_f2LocalSize);
    static void MakeIntoAQuadMesh(Ref<QuarnEngine::Mesh> a_oMesh, EMeshCreationAxis a_eAxis);
    static void MakeIntoAQuadMesh(Ref<QuarnEngine::Mesh> a_oMesh, EMeshCreationAxis a_eAxis, QuarnEngine::Vector2 a_f2LocalSize);
};

class vxTriangleMeshUtility : public System::Object
{
    OXBIND_CLASS(vxTriangleMeshUtility, System::Object)
public:
    static Ref<QuarnEngine::Mesh> CreateTriangleMesh(ETriangleType a_eTriangleType, EMeshCreationAxis a_eAxis);
    static Ref<QuarnEngine::Mesh> CreateTriangleMesh(ETriangleType a_eTriangleType, EMeshCreationAxis a_eAxis, QuarnEngine::Vector2 a_f2LocalSize);
    static void MakeIntoATriangleMesh(ETriangleType a_eTriangleType, Ref<QuarnEngine::Mesh> a_oMesh, EMeshCreationAxis a_eAxis);
    static void MakeIntoATriangleMesh(ETriangleType a_eTriangleType, Ref<QuarnEngine::Mesh> a_oMesh, EMeshCreationAxis a_eAxis,
                                      QuarnEngine::Vector2 a_f2LocalSize);
};

class ProceduralMeshUtility : public System::Object
{
    OXBIND_CLASS(ProceduralMeshUtility, System::Object)
public:
    using Indices = Ref<System::Collections::Generic::List<int32_t>>;
    static void AddTriangle(Indices triangles, int32_t a, int32_t b, int32_t c, int32_t offset);
    // The quad a-b-c-d as (a, b, d) and (d, b, c).
    static void AddQuad(Indices triangles, int32_t a, int32_t b, int32_t c, int32_t d, int32_t offset);
    static void AddQuad(Indices triangles, int32_t offset);
};

class vxMeshColorUtility : public System::Object
{
    OXBIND_CLASS(vxMeshColorUtility, System::Object)
public:
    using Colors = Ref<Oxbind::Array<QuarnEngine::Color>>;
    static void SetVertexColor(Ref<QuarnEngine::Mesh> a_rMesh, QuarnEngine::Color a_rColor);
    // Into the caller's buffer, sized by CreateVertexColorBuffer.
    static void SetVertexColor(Ref<QuarnEngine::Mesh> a_rMesh, QuarnEngine::Color a_rColor, Colors a_rVertexColors);
    static void SetVertexColorAlpha(Ref<QuarnEngine::Mesh> a_rMesh, float a_fAlpha);
    static void SetVertexColorIntensity(Ref<QuarnEngine::Mesh> a_rMesh, float a_fIntensity);
    static Colors CreateVertexColorBuffer(Ref<QuarnEngine::Mesh> a_rMesh);
};

class vxMeshCopyUtility : public System::Object
{
    OXBIND_CLASS(vxMeshCopyUtility, System::Object)
public:
    static Ref<QuarnEngine::Mesh> CopyMesh(Ref<QuarnEngine::Mesh> a_rMeshToCopy);
    // Clears a_rTo first: a missing source leaves it empty.
    static void CopyMesh(Ref<QuarnEngine::Mesh> a_rFrom, Ref<QuarnEngine::Mesh>& a_rTo);
};

class vxMeshTangentUtility : public System::Object
{
    OXBIND_CLASS(vxMeshTangentUtility, System::Object)
public:
    // Leaves a mesh without texture coordinates or normals for every vertex, or with a partial
    // triangle, as it is, with a warning.
    static void CalculateMeshTangents(Ref<QuarnEngine::Mesh> mesh);
};

class vxMeshGizmosUtility : public System::Object
{
    OXBIND_CLASS(vxMeshGizmosUtility, System::Object)
public:
    static void DrawNormalsGizmos(Ref<QuarnEngine::Mesh> a_oMesh, QuarnEngine::Color a_oColor, float a_fSize);
};
} // namespace vx

OXBIND_ENUM(vx::EMeshCreationAxis)
OXBIND_ENUM(vx::ETriangleType)
