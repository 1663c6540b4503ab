/*
 * Keeps a generated mesh per component and rebuilds it when its inputs change. Each access goes
 * through get_MeshInstance, which makes and fills a mesh if the component does not own one yet.
 * BuildMesh frames the virtual OnBuildMesh, where a derived class supplies the geometry. Outside
 * play mode rebuilds happen at once and on each LateUpdate; in play mode requests set a flag that
 * LateUpdate serves.
 */
#include "Scripts/VX/Mesh/ProceduralMesh.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Mesh/OwnedMesh.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Array;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Mesh;
using QuarnEngine::Object;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<Mesh> ProceduralMesh::get_MeshInstance()
{
    // A copied component arrives with the original's holder; the ownership test fails for it and a
    // separate mesh is made, so the two do not write to the same one.
    if (!vx::OwnedMesh::IsOwn(refMeshInstance, this))
    {
        // The new holder must be stored before UpdateMesh runs, because UpdateMesh calls this
        // getter again; finding an owned holder is what ends the recursion.
        refMeshInstance = vx::OwnedMesh::NewMeshHolder(this, true);
        CheckForLostReferences(refMeshInstance, refMeshInstance_Last);
        UpdateMesh();
    }
    return Oxbind::As<Mesh>(refMeshInstance->get_Reference());
}

void ProceduralMesh::CheckForLostReferences(Holder& a_rCurrent, Holder& a_rLast) { vx::OwnedMesh::ReleaseLost(this, a_rCurrent, a_rLast); }

void ProceduralMesh::CheckForLostReferences() { CheckForLostReferences(refMeshInstance, refMeshInstance_Last); }

void ProceduralMesh::UpdateMesh()
{
    Ref<Mesh> mesh = get_MeshInstance();
    BuildMesh(mesh);
    mesh->set_name(get_gameObject()->get_name() + " Procedural Mesh");
}

void ProceduralMesh::BuildMesh(Ref<Mesh> mesh)
{
    // Clearing first means that an OnBuildMesh that returns early leaves an empty mesh, not the
    // old shape. Bounds and normals are computed from the geometry, so they have to follow the
    // hook.
    mesh->Clear();
    OnBuildMesh(mesh);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
}

void ProceduralMesh::UpdateMeshRendererAndFilter() { vx::OwnedMesh::ShowOnFilter(*this, get_MeshInstance()); }

void ProceduralMesh::TotalUpdate()
{
    UpdateMesh();
    UpdateMeshRendererAndFilter();
    CheckForLostReferences();
}

void ProceduralMesh::OnMeshNeedToBeRebuilt()
{
    // Setting both colours through their setters in one frame of play marks the mesh twice but
    // rebuilds it once, in LateUpdate.
    if (!QuarnEngine::Application::get_isPlaying())
        UpdateMesh();
    else
        runtimeDirty = true;
}

void ProceduralMesh::Awake()
{
    if (awaken)
        return;
    // The mesh is built and shown before OnAwake, so a derived class can rely on it there.
    TotalUpdate();
    awaken = true;
    OnAwake();
}

void ProceduralMesh::LateUpdate()
{
    // The full update outside play mode also picks up fields changed without a setter, and
    // restores a missing filter or renderer.
    if (!QuarnEngine::Application::get_isPlaying())
        TotalUpdate();
    else if (runtimeDirty)
    {
        UpdateMesh();
        // Cleared after the build, so a request raised from within OnBuildMesh does not start
        // another rebuild in the next frame.
        runtimeDirty = false;
    }
}

void ProceduralMesh::OnDestroy()
{
    // Pairs OnAwakeEnd with OnAwake: a component that never finished Awake gets neither.
    if (awaken)
        OnAwakeEnd();
    // Runs first so that a holder replaced since the last check is released as well as the current
    // one.
    CheckForLostReferences();
    if (Object::op_Implicit(refMeshInstance))
        Object::DestroyImmediate(refMeshInstance);
}

void ProceduralMesh_PlaneGradient_2Colors::set_ColorTop(Color value)
{
    if (!(value != colorTop))
        return;
    colorTop = value;
    OnMeshNeedToBeRebuilt();
}

void ProceduralMesh_PlaneGradient_2Colors::set_ColorBottom(Color value)
{
    if (!(value != colorBottom))
        return;
    colorBottom = value;
    OnMeshNeedToBeRebuilt();
}

void ProceduralMesh_PlaneGradient_2Colors::SetColors(Color a_oTop, Color a_oBottom)
{
    // Writes both fields before asking, so outside play mode there is one rebuild where two setter
    // calls would make two. Unlike the setters it asks even when nothing changed.
    colorTop = a_oTop;
    colorBottom = a_oBottom;
    OnMeshNeedToBeRebuilt();
}

void ProceduralMesh_PlaneGradient_2Colors::OnBuildMesh(Ref<Mesh> mesh)
{
    if (Object::op_Equality(rectangleShape, nullptr))
        return;
    // The three arrays are matched by index, so the rectangle must give its four corners in the
    // order of the UVs: bottom left, top left, top right, bottom right. Corners 0 and 3 have v = 0
    // and take colorBottom, 1 and 2 have v = 1 and take colorTop; blending between them makes the
    // gradient.
    mesh->set_vertices(rectangleShape->GetLocalVertices()->ToArray());
    mesh->set_uv(Array<Vector2>::New({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}));
    mesh->set_colors(Array<Color>::New({colorBottom, colorTop, colorTop, colorBottom}));
    auto indices = Oxbind::New<System::Collections::Generic::List<int32_t>>();
    vx::ProceduralMeshUtility::AddQuad(indices, 0);
    mesh->set_triangles(indices->ToArray());
}

OXBIND_DEFINE_CLASS(, ProceduralMesh)
void ProceduralMesh::Bind(Oxbind::ClassBuilder<ProceduralMesh>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Mesh/ProceduralMesh"_s);
    // Lets Awake and LateUpdate run in the editor too, which the branches for not playing depend
    // on.
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    c.Field("refMeshInstance", &ProceduralMesh::refMeshInstance, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::HideInInspector>();
    c.Field("refMeshInstance_Last", &ProceduralMesh::refMeshInstance_Last, Access::Private);
    c.Field("runtimeDirty", &ProceduralMesh::runtimeDirty, Access::Private);
    c.Field("awaken", &ProceduralMesh::awaken, Access::Private);
    c.Virtual("OnBuildMesh", &ProceduralMesh::OnBuildMesh, Access::Protected);
    c.Virtual("OnAwake", &ProceduralMesh::OnAwake, Access::Protected);
    c.Virtual("OnAwakeEnd", &ProceduralMesh::OnAwakeEnd, Access::Protected);
    c.Property("Awaken", &ProceduralMesh::get_Awaken);
    c.Property("MeshInstance", &ProceduralMesh::get_MeshInstance);
    c.Method("AskForMeshRebuild", &ProceduralMesh::AskForMeshRebuild);
    c.Method("OnMeshNeedToBeRebuilt", &ProceduralMesh::OnMeshNeedToBeRebuilt, Access::Protected);
    c.Method("UpdateMesh", &ProceduralMesh::UpdateMesh);
    c.Method("BuildMesh", &ProceduralMesh::BuildMesh);
    c.Method("TotalUpdate", &ProceduralMesh::TotalUpdate);
    c.Method("UpdateMeshRendererAndFilter", &ProceduralMesh::UpdateMeshRendererAndFilter);
    // The name has two overloads, so each binding must state the signature it means; a bare
    // address would be ambiguous.
    c.Method("CheckForLostReferences", Oxbind::Overload<void()>(&ProceduralMesh::CheckForLostReferences));
    c.Method("CheckForLostReferences", Oxbind::Overload<void(Holder&, Holder&)>(&ProceduralMesh::CheckForLostReferences));
    c.Method("Awake", &ProceduralMesh::Awake, Access::Private);
    c.Method("LateUpdate", &ProceduralMesh::LateUpdate, Access::Private);
    c.Method("OnDestroy", &ProceduralMesh::OnDestroy, Access::Private);
}

OXBIND_DEFINE_CLASS(, ProceduralMesh_PlaneGradient_2Colors)
void ProceduralMesh_PlaneGradient_2Colors::Bind(Oxbind::ClassBuilder<ProceduralMesh_PlaneGradient_2Colors>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Mesh/ProceduralMesh_PlaneGradient_2Colors"_s);
    c.Field("rectangleShape", &ProceduralMesh_PlaneGradient_2Colors::rectangleShape);
    c.Field("colorTop", &ProceduralMesh_PlaneGradient_2Colors::colorTop);
    c.Field("colorBottom", &ProceduralMesh_PlaneGradient_2Colors::colorBottom);
    c.Property("ColorTop", &ProceduralMesh_PlaneGradient_2Colors::get_ColorTop, &ProceduralMesh_PlaneGradient_2Colors::set_ColorTop);
    c.Property("ColorBottom", &ProceduralMesh_PlaneGradient_2Colors::get_ColorBottom, &ProceduralMesh_PlaneGradient_2Colors::set_ColorBottom);
    c.Method("SetColors", &ProceduralMesh_PlaneGradient_2Colors::SetColors);
    c.Override("OnBuildMesh", &ProceduralMesh_PlaneGradient_2Colors::OnBuildMesh, Access::Protected);
}
