/*
 * Turns a builder's points into a line mesh that a renderer component owns and shows. The builder
 * supplies vertices and, as its format object says, colours and uvs per vertex, as one shared
 * value or not at all; the renderer then adds the index pairs that join the points. One builder
 * takes its points from a rectangle shape, the other from a list of transforms. Outside play the
 * renderer rebuilds in LateUpdate, while during play it listens to the builder's delegate. The
 * renderer reaches its mesh through get_MeshInstance, which replaces a holder that is not its own.
 */
#include "Scripts/VX/Mesh/vxLine.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/VX/Mesh/OwnedMesh.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Array;
using QuarnEngine::Color;
using QuarnEngine::Mesh;
using QuarnEngine::Object;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace vx
{
// Subclasses call this after a change that affects the line. With no listener the delegate is null
// and the request is dropped.
void vxLineBuilder::AskForLineRebuild()
{
    if (onLineNeedToBeRebuilt != nullptr)
        onLineNeedToBeRebuilt->Invoke();
}

// The base versions return empty arrays, so a builder overrides just the parts its format asks
// for.
vxLineBuilder::Vertices vxLineBuilder::GetLineVertices() { return Array<Vector3>::New(0); }
vxLineBuilder::Colors vxLineBuilder::GetLineVerticesColors() { return Array<Color>::New(0); }
vxLineBuilder::Uvs vxLineBuilder::GetLineVerticesUvs() { return Array<Vector2>::New(0); }

// Null in a_rColors or a_rUvs means the mesh gets no such channel. A ByVertex array is passed on
// as the builder made it, so its length has to match the vertices.
void vxLineBuilder::GetLineComponents(Vertices& a_rVertices, Colors& a_rColors, Uvs& a_rUvs)
{
    // Must come first: the subclass fills in the format here, and the branches below depend on it.
    UpdateLineVertexFormat();
    a_rColors = nullptr;
    a_rUvs = nullptr;
    a_rVertices = GetLineVertices();
    // Uniform arrays are sized from the vertices just fetched, so one value is repeated once per
    // vertex.
    const int32_t n = a_rVertices->get_Length();
    if (m_eLineVertexFormat->colorFormat == ELineComponentFormat::ByVertex)
        a_rColors = GetLineVerticesColors();
    else if (m_eLineVertexFormat->colorFormat == ELineComponentFormat::Uniform)
    {
        a_rColors = Array<Color>::New(n);
        const Color color = GetLineVerticesColor();
        for (Color& entry : *a_rColors)
            entry = color;
    }
    if (m_eLineVertexFormat->uvFormat == ELineComponentFormat::ByVertex)
        a_rUvs = GetLineVerticesUvs();
    else if (m_eLineVertexFormat->uvFormat == ELineComponentFormat::Uniform)
    {
        a_rUvs = Array<Vector2>::New(n);
        const Vector2 uv = GetLineVerticesUv();
        for (Vector2& entry : *a_rUvs)
            entry = uv;
    }
}

void vxLineBuilder::BuildMesh(Ref<Mesh> mesh)
{
    // Clearing first removes the old indices and any colours or uvs that the new format no longer
    // supplies, before the vertex count changes.
    mesh->Clear();
    Vertices vertices;
    Colors colors;
    Uvs uvs;
    GetLineComponents(vertices, colors, uvs);
    mesh->set_vertices(vertices);
    if (colors != nullptr)
        mesh->set_colors(colors);
    if (uvs != nullptr)
        mesh->set_uv(uvs);
    // The bounds depend on the vertices, so this has to follow set_vertices.
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
}

// An equal colour causes no rebuild. Writing the lineColor field directly bypasses the signal.
void vxLineBuilder_RectangleShape::set_LineColor(Color value)
{
    if (!(value != lineColor))
        return;
    lineColor = value;
    AskForLineRebuild();
}

void vxLineBuilder_RectangleShape::UpdateLineVertexFormat()
{
    m_eLineVertexFormat->colorFormat = ELineComponentFormat::Uniform;
    m_eLineVertexFormat->uvFormat = ELineComponentFormat::Uniform;
}

// Without a shape the result is empty, and the renderer then creates no line indices.
vxLineBuilder::Vertices vxLineBuilder_RectangleShape::GetLineVertices()
{
    if (Object::op_Equality(rectangleShape, nullptr))
        return Array<Vector3>::New(0);
    return rectangleShape->GetLocalVertices()->ToArray();
}

// The mesh is built from this local position, while the gizmos use get_Position. Both fall back to
// the origin when no transform is set.
Vector3 vxLineBuilder_TransformPointLine::TransformPoint::get_LocalPosition()
{
    return QuarnEngine::Object::op_Implicit(transform) ? transform->get_localPosition() : Vector3(0, 0, 0);
}

Vector3 vxLineBuilder_TransformPointLine::TransformPoint::get_Position()
{
    return QuarnEngine::Object::op_Implicit(transform) ? transform->get_position() : Vector3(0, 0, 0);
}

void vxLineBuilder_TransformPointLine::UpdateLineVertexFormat()
{
    m_eLineVertexFormat->colorFormat = ELineComponentFormat::ByVertex;
    m_eLineVertexFormat->uvFormat = ELineComponentFormat::Uniform;
}

// A null entry becomes a vertex at the origin instead of being skipped, so vertex i and colour i
// keep referring to the same list entry.
vxLineBuilder::Vertices vxLineBuilder_TransformPointLine::GetLineVertices()
{
    Vertices vertices = Array<Vector3>::New(points->get_Count());
    for (int32_t i = 0; i < points->get_Count(); ++i)
        (*vertices)[i] = (*points)[i] != nullptr ? (*points)[i]->get_LocalPosition() : Vector3(0, 0, 0);
    return vertices;
}

// Uses the same length and order as GetLineVertices, as ByVertex colours require; null entries
// become white.
vxLineBuilder::Colors vxLineBuilder_TransformPointLine::GetLineVerticesColors()
{
    Colors colors = Array<Color>::New(points->get_Count());
    for (int32_t i = 0; i < points->get_Count(); ++i)
        (*colors)[i] = (*points)[i] != nullptr ? (*points)[i]->color : Color(1, 1, 1, 1);
    return colors;
}

void vxLineBuilder_TransformPointLine::OnDrawGizmos()
{
    if (!displayGizmos)
        return;
    // The gizmo colour is shared drawing state, so it is put back at the end to leave other gizmos
    // unaffected.
    const Color saved = QuarnEngine::Gizmos::get_color();
    QuarnEngine::Gizmos::set_color(gizmoColor);
    for (int32_t i = 0; i < points->get_Count(); ++i)
        if ((*points)[i] != nullptr)
            QuarnEngine::Gizmos::DrawSphere((*points)[i]->get_Position(), gizmoPointRadius);
    QuarnEngine::Gizmos::set_color(saved);
}

// Returns the component's mesh, first making and filling a new one if the current holder belongs
// elsewhere or is absent.
Ref<Mesh> vxLineRenderer::get_MeshInstance()
{
    if (!OwnedMesh::IsOwn(m_oRefMeshInstance, this))
    {
        // The new holder has to be stored before UpdateMesh runs, because UpdateMesh calls this
        // getter again and would otherwise recurse without end.
        m_oRefMeshInstance = OwnedMesh::NewMeshHolder(this, true);
        CheckForLostReferences(m_oRefMeshInstance, m_rRefMeshInstance_Last);
        UpdateMesh();
    }
    return Oxbind::As<Mesh>(m_oRefMeshInstance->get_Reference());
}

// Takes the current and the last known holder by reference and leaves the comparison and release
// to OwnedMesh.
void vxLineRenderer::CheckForLostReferences(Holder& a_rCurrent, Holder& a_rLast) { OwnedMesh::ReleaseLost(this, a_rCurrent, a_rLast); }

void vxLineRenderer::CheckForLostReferences() { CheckForLostReferences(m_oRefMeshInstance, m_rRefMeshInstance_Last); }

// Refills the existing mesh instead of creating another. If the getter has to make a new mesh, the
// line is built once inside it and again here.
void vxLineRenderer::UpdateMesh()
{
    Ref<Mesh> mesh = get_MeshInstance();
    if (Object::op_Equality(lineBuilder, nullptr))
        mesh->Clear();
    else
    {
        lineBuilder->BuildMesh(mesh);
        const int32_t n = mesh->get_vertexCount();
        // Fewer than two points form no segment. BuildMesh has already cleared the mesh, so no old
        // line remains.
        if (n > 1)
        {
            // Each segment takes two indices, and closing the line adds one more pair. Four points
            // give 6 indices when open and 8 when closed: 0,1, 1,2, 2,3, 3,0.
            Ref<Array<int32_t>> indices = Array<int32_t>::New(2 * (n - 1) + (closeLine ? 2 : 0));
            for (int32_t i = 0; i < n - 1; ++i)
            {
                (*indices)[2 * i] = i;
                (*indices)[2 * i + 1] = i + 1;
            }
            if (closeLine)
            {
                (*indices)[2 * (n - 1)] = n - 1;
                (*indices)[2 * (n - 1) + 1] = 0;
            }
            // Set after BuildMesh, since the Clear inside it would discard the indices.
            mesh->SetIndices(indices, QuarnEngine::MeshTopology::Lines, 0);
        }
    }
    // Assigned on each update, so the mesh name follows a renamed game object.
    mesh->set_name(get_gameObject()->get_name() + " Line Mesh");
}

void vxLineRenderer::UpdateMeshRendererAndFilter() { OwnedMesh::ShowOnFilter(*this, get_MeshInstance()); }

// The mesh is filled before it is handed to the filter, and the check for lost holders comes last,
// when the current holder is settled.
void vxLineRenderer::TotalUpdate()
{
    UpdateMesh();
    UpdateMeshRendererAndFilter();
    CheckForLostReferences();
}

// Builds once in either mode, so the line exists before any signal arrives; the subscription is
// made during play only.
void vxLineRenderer::Awake()
{
    TotalUpdate();
    // Without a builder there is nothing to listen to.
    if (QuarnEngine::Application::get_isPlaying() && Object::op_Implicit(lineBuilder))
    {
        // Remembered separately because lineBuilder can be reassigned: OnDestroy must unhook from
        // the builder that really holds the delegate.
        m_rSubscribedBuilder = lineBuilder;
        lineBuilder->onLineNeedToBeRebuilt = System::Delegate::Combine(
            lineBuilder->onLineNeedToBeRebuilt, Oxbind::NewDelegate<vxLineBuilder::OnLineNeedToBeRebuiltDelegate>(this, &vxLineRenderer::OnLineNeedToBeRebuilt));
    }
}

// Picks up edits to points, shape or colours outside play without needing a signal. During play
// this does nothing.
void vxLineRenderer::LateUpdate()
{
    if (!QuarnEngine::Application::get_isPlaying())
        TotalUpdate();
}

// Deals with lost holders while the current one still exists, then destroys the current one.
void vxLineRenderer::OnDestroy()
{
    CheckForLostReferences();
    if (Object::op_Implicit(m_oRefMeshInstance))
        Object::DestroyImmediate(m_oRefMeshInstance);
    // Stays null if Awake did not subscribe, and then nothing is removed. Otherwise this stops the
    // builder from calling a destroyed renderer.
    if (Object::op_Implicit(m_rSubscribedBuilder))
        m_rSubscribedBuilder->onLineNeedToBeRebuilt = System::Delegate::Remove(
            m_rSubscribedBuilder->onLineNeedToBeRebuilt,
            Oxbind::NewDelegate<vxLineBuilder::OnLineNeedToBeRebuiltDelegate>(this, &vxLineRenderer::OnLineNeedToBeRebuilt));
}
} // namespace vx

OXBIND_DEFINE_ENUM(vx, ELineComponentFormat)
{
    c.Value("None", vx::ELineComponentFormat::None);
    c.Value("Uniform", vx::ELineComponentFormat::Uniform);
    c.Value("ByVertex", vx::ELineComponentFormat::ByVertex);
}

OXBIND_DEFINE_CLASS(vx, LineVertexFormat)
void vx::LineVertexFormat::Bind(Oxbind::ClassBuilder<LineVertexFormat>& c)
{
    c.Field("colorFormat", &LineVertexFormat::colorFormat);
    c.Field("uvFormat", &LineVertexFormat::uvFormat);
}

// The signature has no arguments, so a listener learns that something changed but not what.
OXBIND_DEFINE_CLASS(vx::vxLineBuilder, OnLineNeedToBeRebuiltDelegate)
void vx::vxLineBuilder::OnLineNeedToBeRebuiltDelegate::Bind(Oxbind::ClassBuilder<OnLineNeedToBeRebuiltDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
}

OXBIND_DEFINE_CLASS(vx, vxLineBuilder)
void vx::vxLineBuilder::Bind(Oxbind::ClassBuilder<vxLineBuilder>& c)
{
    c.Field("onLineNeedToBeRebuilt", &vxLineBuilder::onLineNeedToBeRebuilt);
    c.Field("m_eLineVertexFormat", &vxLineBuilder::m_eLineVertexFormat, Access::Protected);
    // Registered as Virtual so that the builders below can replace them with Override under the
    // same names.
    c.Virtual("UpdateLineVertexFormat", &vxLineBuilder::UpdateLineVertexFormat, Access::Protected);
    c.Virtual("GetLineVertices", &vxLineBuilder::GetLineVertices, Access::Protected);
    // The plural getters serve the ByVertex format and the singular ones Uniform; a builder needs
    // the one that its format selects.
    c.Virtual("GetLineVerticesColors", &vxLineBuilder::GetLineVerticesColors, Access::Protected);
    c.Virtual("GetLineVerticesColor", &vxLineBuilder::GetLineVerticesColor, Access::Protected);
    c.Virtual("GetLineVerticesUvs", &vxLineBuilder::GetLineVerticesUvs, Access::Protected);
    c.Virtual("GetLineVerticesUv", &vxLineBuilder::GetLineVerticesUv, Access::Protected);
    c.Method("AskForLineRebuild", &vxLineBuilder::AskForLineRebuild);
    c.Method("BuildMesh", &vxLineBuilder::BuildMesh);
    c.Method("GetLineComponents", &vxLineBuilder::GetLineComponents);
}

OXBIND_DEFINE_CLASS(vx, vxLineBuilder_RectangleShape)
void vx::vxLineBuilder_RectangleShape::Bind(Oxbind::ClassBuilder<vxLineBuilder_RectangleShape>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Rectangle/vxLineBuilder_RectangleShape"_s);
    c.Field("rectangleShape", &vxLineBuilder_RectangleShape::rectangleShape);
    c.Field("lineColor", &vxLineBuilder_RectangleShape::lineColor);
    c.Property("LineColor", &vxLineBuilder_RectangleShape::get_LineColor, &vxLineBuilder_RectangleShape::set_LineColor);
    // Colour is Uniform for this builder, so it registers the singular colour getter and not the
    // per-vertex one.
    c.Override("UpdateLineVertexFormat", &vxLineBuilder_RectangleShape::UpdateLineVertexFormat, Access::Protected);
    c.Override("GetLineVertices", &vxLineBuilder_RectangleShape::GetLineVertices, Access::Protected);
    c.Override("GetLineVerticesColor", &vxLineBuilder_RectangleShape::GetLineVerticesColor, Access::Protected);
}

OXBIND_DEFINE_CLASS(vx::vxLineBuilder_TransformPointLine, TransformPoint)
void vx::vxLineBuilder_TransformPointLine::TransformPoint::Bind(Oxbind::ClassBuilder<TransformPoint>& c)
{
    c.Field("transform", &TransformPoint::transform);
    c.Field("color", &TransformPoint::color);
    c.Property("LocalPosition", &TransformPoint::get_LocalPosition);
    c.Property("Position", &TransformPoint::get_Position);
}

OXBIND_DEFINE_CLASS(vx, vxLineBuilder_TransformPointLine)
void vx::vxLineBuilder_TransformPointLine::Bind(Oxbind::ClassBuilder<vxLineBuilder_TransformPointLine>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Rectangle/vxLineBuilder_TransformPointLine"_s);
    c.Field("points", &vxLineBuilder_TransformPointLine::points);
    c.Field("displayGizmos", &vxLineBuilder_TransformPointLine::displayGizmos);
    c.Field("gizmoColor", &vxLineBuilder_TransformPointLine::gizmoColor);
    c.Field("gizmoPointRadius", &vxLineBuilder_TransformPointLine::gizmoPointRadius);
    c.Override("UpdateLineVertexFormat", &vxLineBuilder_TransformPointLine::UpdateLineVertexFormat, Access::Protected);
    c.Override("GetLineVertices", &vxLineBuilder_TransformPointLine::GetLineVertices, Access::Protected);
    // This is the plural getter, in line with the ByVertex colour format set in
    // UpdateLineVertexFormat.
    c.Override("GetLineVerticesColors", &vxLineBuilder_TransformPointLine::GetLineVerticesColors, Access::Protected);
    c.Method("OnDrawGizmos", &vxLineBuilder_TransformPointLine::OnDrawGizmos, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxLineRenderer)
void vx::vxLineRenderer::Bind(Oxbind::ClassBuilder<vxLineRenderer>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Line/vxLineRenderer"_s);
    // Lets the component run outside play mode, which the rebuild in LateUpdate depends on.
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    c.Field("lineBuilder", &vxLineRenderer::lineBuilder);
    c.Field("closeLine", &vxLineRenderer::closeLine);
    // Saved with the component but hidden from the inspector, so a holder can already be present
    // on load; get_MeshInstance checks its ownership before using it.
    c.Field("m_oRefMeshInstance", &vxLineRenderer::m_oRefMeshInstance, Access::Private)
        .Attribute<QuarnEngine::SerializeField>()
        .Attribute<QuarnEngine::HideInInspector>();
    c.Field("m_rRefMeshInstance_Last", &vxLineRenderer::m_rRefMeshInstance_Last, Access::Private);
    c.Field("m_rSubscribedBuilder", &vxLineRenderer::m_rSubscribedBuilder, Access::Private);
    c.Property("MeshInstance", &vxLineRenderer::get_MeshInstance);
    c.Method("UpdateMesh", &vxLineRenderer::UpdateMesh);
    c.Method("TotalUpdate", &vxLineRenderer::TotalUpdate);
    c.Method("UpdateMeshRendererAndFilter", &vxLineRenderer::UpdateMeshRendererAndFilter);
    // Both overloads share one registered name, so Overload spells out the signature to select the
    // right C++ function.
    c.Method("CheckForLostReferences", Oxbind::Overload<void()>(&vxLineRenderer::CheckForLostReferences));
    c.Method("CheckForLostReferences", Oxbind::Overload<void(Holder&, Holder&)>(&vxLineRenderer::CheckForLostReferences));
    c.Method("OnLineNeedToBeRebuilt", &vxLineRenderer::OnLineNeedToBeRebuilt);
    c.Method("Awake", &vxLineRenderer::Awake, Access::Private);
    c.Method("LateUpdate", &vxLineRenderer::LateUpdate, Access::Private);
    c.Method("OnDestroy", &vxLineRenderer::OnDestroy, Access::Private);
}
