/*
 * Builds coloured strip meshes from marker components and registers these types with the binding
 * layer. A segment turns its heights and colours into a short column of vertices; the strip reads
 * one column per segment, moves it into its own space and stitches it to the column before it. The
 * advanced strip works from two rows of points instead, with one vertex per point. Segments
 * compare their colours with remembered ones and signal a change through a delegate, which the
 * strip answers by asking its base class for a rebuild. List order decides which neighbours are
 * joined.
 */
#include "Scripts/VX/Mesh/ProceduralStrips.h"

#include <algorithm>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Transform.h"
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
using IntList = System::Collections::Generic::List<int32_t>;
using Segment = ProceduralMesh_Strip_Segment;
using ControlPoint = ProceduralMesh_AdvancedStrip_ControlPoint;

// Compares with the last applied colour rather than with topColor, so LateUpdate can pass in the
// field itself and still notice a direct write to it. Until Awake has run, every call is accepted
// and signalled.
void Segment::set_TopColor(Color value)
{
    if (initialized && !(value != lastTopColor))
        return;
    topColor = value;
    // Remembered before the signal goes out, so a listener that sets the same colour again returns
    // early instead of looping.
    lastTopColor = value;
    OnAnyPropertyChange();
}

void Segment::set_BottomColor(Color value)
{
    if (initialized && !(value != lastBottomColor))
        return;
    bottomColor = value;
    lastBottomColor = value;
    OnAnyPropertyChange();
}

// Clears and refills the one list the segment owns, so a result holds only until the next read and
// must be copied to be kept. The default values give heights -1, -0.5, 0.5 and 1 with uv heights
// 0, 0, 1 and 1: the colour blends in the middle part and stays flat in the extensions.
Ref<Segment::StripVertexList> Segment::get_StripVertices()
{
    stripVertices->Clear();
    // Scale multiplies the finished height, extension included. x and z stay 0 because the
    // segment's transform does the placing.
    const auto add = [this](float height, Color color, float uvHeight) {
        stripVertices->Add(Oxbind::New<StripVertex>(Vector3(0.0F, height * scale, 0.0F), color, uvHeight));
    };
    // A positive extension lies outside the edge and a negative one inside it, so the two cases
    // add their points in opposite order to keep the column running upwards. With bottom -0.5 and
    // bottomExtension -0.2 the heights are -0.5, then -0.3.
    if (bottomExtension > 0.0F)
    {
        add(bottom - bottomExtension, bottomColor, 0.0F);
        add(bottom, bottomColor, 0.0F);
    }
    else if (bottomExtension < 0.0F)
    {
        add(bottom, bottomColor, 0.0F);
        add(bottom - bottomExtension, bottomColor, 0.0F);
    }
    else
        add(bottom, bottomColor, 0.0F);
    // With top 0.5, an extension of -0.2 gives 0.3 then 0.5, and 0.2 gives 0.5 then 0.7. Zero adds
    // one point, since a second would coincide with it.
    if (topExtension < 0.0F)
    {
        add(top + topExtension, topColor, 1.0F);
        add(top, topColor, 1.0F);
    }
    else if (topExtension > 0.0F)
    {
        add(top, topColor, 1.0F);
        add(top + topExtension, topColor, 1.0F);
    }
    else
        add(top, topColor, 1.0F);
    return stripVertices;
}

void Segment::OnAnyPropertyChange()
{
    if (onAnyPropertyChange != nullptr)
        onAnyPropertyChange->Invoke();
}

// Takes the starting colours as already applied, so the first LateUpdate finds no difference and
// sends no signal for them.
void Segment::Awake()
{
    if (initialized)
        return;
    lastTopColor = topColor;
    lastBottomColor = bottomColor;
    initialized = true;
}

// Passing the fields through their own setters turns a direct write to either colour into a
// signal. Heights, extensions and scale are not watched here.
void Segment::LateUpdate()
{
    set_TopColor(topColor);
    set_BottomColor(bottomColor);
}

// Refills the existing list object, so entries added by hand are dropped.
void ProceduralMesh_Strip::AutoFill()
{
    segments->Clear();
    GetComponentsInChildren<Segment>(false, segments);
}

// Expects a world-space point; OnBuildMesh therefore applies the segment's own transform first.
Vector3 ProceduralMesh_Strip::GetPosition(Vector3 a_f3Point) { return get_transform()->InverseTransformPoint(a_f3Point); }

void ProceduralMesh_Strip::OnBuildMesh(Ref<Mesh> mesh)
{
    if (!QuarnEngine::Application::get_isPlaying() && autoFillInEditMode)
        AutoFill();
    // Leaves before the mesh is touched, so an empty list writes nothing to it.
    if (segments->get_Count() == 0)
        return;
    auto positions = Oxbind::New<System::Collections::Generic::List<Vector3>>();
    auto colors = Oxbind::New<System::Collections::Generic::List<Color>>();
    auto uvs = Oxbind::New<System::Collections::Generic::List<Vector2>>();
    auto triangles = Oxbind::New<IntList>();
    // These hold the vertex indices of the last joined column and of the one being read. The first
    // column finds previous empty and so creates no faces.
    Ref<IntList> previous = Oxbind::New<IntList>();
    Ref<IntList> current = Oxbind::New<IntList>();
    int32_t n = 0;
    bool even = true;
    for (int32_t s = 0; s < segments->get_Count(); ++s)
    {
        Ref<Segment> segment = (*segments)[s];
        // Absent entries add nothing rather than stopping the build.
        if (!Object::op_Implicit(segment))
            continue;
        // This is the segment's reused list, so it is consumed fully before the next segment is
        // read; a segment listed twice still yields two columns.
        Ref<Segment::StripVertexList> column = segment->get_StripVertices();
        // u alternates 0, 1, 0, 1 across the columns in use. Skipped entries do not advance it, so
        // joined neighbours differ in u.
        const float u = even ? 0.0F : 1.0F;
        current->Clear();
        Ref<QuarnEngine::Transform> transform = segment->get_transform();
        for (int32_t v = 0; v < column->get_Count(); ++v)
        {
            Ref<Segment::StripVertex> vertex = (*column)[v];
            positions->Add(GetPosition(transform->TransformPoint(vertex->position)));
            colors->Add(vertex->color);
            uvs->Add(Vector2(u, flipUV ? 1.0F - vertex->uvHeight : vertex->uvHeight));
            current->Add(n++);
        }
        IntList& P = *previous;
        IntList& C = *current;
        const int32_t p = P.get_Count(), c = C.get_Count();
        // The shorter column sets how many quads fit; vertices beyond that in the longer one are
        // fanned to the shorter one's last vertex.
        const int32_t m = std::min(p, c), M = std::max(p, c);
        if (m >= 1)
        {
            for (int32_t i = 0; i <= m - 2; ++i)
                vx::ProceduralMeshUtility::AddQuad(triangles, P[i], P[i + 1], C[i + 1], C[i], 0);
            // With 4 vertices before and 2 now, one quad is followed by (P1, P2, C1) and (P2, P3,
            // C1).
            if (p > c)
                for (int32_t k = m; k <= M - 1; ++k)
                    vx::ProceduralMeshUtility::AddTriangle(triangles, P[k - 1], P[k], C[m - 1], 0);
            // With 2 before and 4 now, the extra triangles are (P1, C2, C1) and (P1, C3, C2). C
            // runs downwards here to keep the same winding as the quads.
            if (c > p)
                for (int32_t i = m - 1; i <= M - 2; ++i)
                    vx::ProceduralMeshUtility::AddTriangle(triangles, P[m - 1], C[i + 1], C[i], 0);
        }
        // Swapping reuses both lists; the older one is cleared when the next column starts.
        std::swap(previous, current);
        even = !even;
    }
    mesh->set_vertices(positions->ToArray());
    mesh->set_colors(colors->ToArray());
    mesh->set_uv(uvs->ToArray());
    mesh->set_triangles(triangles->ToArray());
}

// Combine returns the joined delegate, so its result has to be stored back in the segment. Other
// listeners on the same segment are kept.
void ProceduralMesh_Strip::OnAwake()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    for (int32_t s = 0; s < segments->get_Count(); ++s)
        if (Object::op_Implicit((*segments)[s]))
            (*segments)[s]->onAnyPropertyChange = System::Delegate::Combine(
                (*segments)[s]->onAnyPropertyChange, Oxbind::NewDelegate<Segment::OnAnyPropertyChangeDelegate>(this, &ProceduralMesh_Strip::OnAnyPropertyChange));
}

// Remove matches on target and method, so a newly made delegate takes out the one added in
// OnAwake.
void ProceduralMesh_Strip::OnAwakeEnd()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    for (int32_t s = 0; s < segments->get_Count(); ++s)
        if (Object::op_Implicit((*segments)[s]))
            (*segments)[s]->onAnyPropertyChange = System::Delegate::Remove(
                (*segments)[s]->onAnyPropertyChange, Oxbind::NewDelegate<Segment::OnAnyPropertyChangeDelegate>(this, &ProceduralMesh_Strip::OnAnyPropertyChange));
}

// Any border value other than Top goes to the bottom list. The order found becomes the order along
// each row.
void ProceduralMesh_AdvancedStrip::AutoFill()
{
    top->Clear();
    bottom->Clear();
    for (const Ref<ControlPoint>& point : *GetComponentsInChildren<ControlPoint>())
        (point->border == ControlPoint::Border::Top ? top : bottom)->Add(point);
}

Vector3 ProceduralMesh_AdvancedStrip::GetPosition(Ref<ControlPoint> a_rControlPoint)
{
    return get_transform()->InverseTransformPoint(a_rControlPoint->get_transform()->get_position());
}

void ProceduralMesh_AdvancedStrip::OnBuildMesh(Ref<Mesh> mesh)
{
    if (!QuarnEngine::Application::get_isPlaying() && autoFillInEditMode)
        AutoFill();
    // Absent points are left out, as if they were not listed.
    auto live = [](Ref<Points> points) {
        Ref<Points> kept = Oxbind::New<Points>();
        for (int32_t i = 0; i < points->get_Count(); ++i)
            if (Object::op_Implicit((*points)[i]))
                kept->Add((*points)[i]);
        return kept;
    };
    // Filtering into new lists leaves the component's own lists unchanged and makes the counts
    // below match the vertices really written.
    Ref<Points> tops = live(top), bottoms = live(bottom);
    const int32_t t = tops->get_Count(), b = bottoms->get_Count();
    // One bottom point is enough, because the top row can fan out from it; fewer than two top
    // points span no triangle.
    if (t < 2 || b < 1)
        return;
    // Bottom points take indices 0 to b - 1 and top points b to b + t - 1. The triangle code
    // relies on this layout.
    Ref<Array<Vector3>> vertices = Array<Vector3>::New(b + t);
    Ref<Array<Color>> colors = Array<Color>::New(b + t);
    for (int32_t i = 0; i < b; ++i)
    {
        (*vertices)[i] = GetPosition((*bottoms)[i]);
        (*colors)[i] = (*bottoms)[i]->color;
    }
    for (int32_t i = 0; i < t; ++i)
    {
        (*vertices)[b + i] = GetPosition((*tops)[i]);
        (*colors)[b + i] = (*tops)[i]->color;
    }
    mesh->set_vertices(vertices);
    mesh->set_colors(colors);
    // Only the length matters here: no uv values are computed for this strip.
    mesh->set_uv(Array<Vector2>::New(b + t));
    auto triangles = Oxbind::New<IntList>();
    // With fewer top than bottom points the quads stop at the last top point.
    for (int32_t i = 1; i <= b - 1 && i <= t - 1; ++i)
        vx::ProceduralMeshUtility::AddQuad(triangles, i - 1, b + i - 1, b + i, i, 0);
    // Spare top points fan out from the last bottom point. With b = 2 and t = 4 the quad (0, 2, 3,
    // 1) is followed by (1, 3, 4) and (1, 4, 5). With b >= t the loop does not run.
    for (int32_t j = b - 1; j <= t - 2; ++j)
        vx::ProceduralMeshUtility::AddTriangle(triangles, b - 1, b + j, b + j + 1, 0);
    mesh->set_triangles(triangles->ToArray());
}

// The first macro argument is the enclosing scope, left empty for global classes.
// DelegateInvoke<void> must agree with the argument-free Invoke in the class.
OXBIND_DEFINE_CLASS(ProceduralMesh_Strip_Segment, OnAnyPropertyChangeDelegate)
void Segment::OnAnyPropertyChangeDelegate::Bind(Oxbind::ClassBuilder<OnAnyPropertyChangeDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
}

OXBIND_DEFINE_CLASS(ProceduralMesh_Strip_Segment, StripVertex)
void Segment::StripVertex::Bind(Oxbind::ClassBuilder<StripVertex>& c)
{
    c.Field("position", &StripVertex::position);
    c.Field("color", &StripVertex::color);
    c.Field("uvHeight", &StripVertex::uvHeight);
    // The argument order must follow the C++ constructor: position, colour, uv height.
    c.Constructor<Vector3, Color, float>();
}

OXBIND_DEFINE_CLASS(, ProceduralMesh_Strip_Segment)
void Segment::Bind(Oxbind::ClassBuilder<Segment>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Mesh/ProceduralMesh_Strip_Segment"_s);
    c.Field("onAnyPropertyChange", &Segment::onAnyPropertyChange);
    c.Field("topColor", &Segment::topColor);
    c.Field("bottomColor", &Segment::bottomColor);
    c.Field("top", &Segment::top);
    c.Field("bottom", &Segment::bottom);
    c.Field("topExtension", &Segment::topExtension);
    c.Field("bottomExtension", &Segment::bottomExtension);
    c.Field("scale", &Segment::scale);
    c.Field("lastTopColor", &Segment::lastTopColor, Access::Private);
    c.Field("lastBottomColor", &Segment::lastBottomColor, Access::Private);
    c.Field("initialized", &Segment::initialized, Access::Private);
    c.Field("stripVertices", &Segment::stripVertices, Access::Private);
    c.Property("TopColor", &Segment::get_TopColor, &Segment::set_TopColor);
    c.Property("BottomColor", &Segment::get_BottomColor, &Segment::set_BottomColor);
    c.Property("StripVertices", &Segment::get_StripVertices);
    c.Method("OnAnyPropertyChange", &Segment::OnAnyPropertyChange);
    c.Method("Awake", &Segment::Awake, Access::Private);
    c.Method("LateUpdate", &Segment::LateUpdate, Access::Private);
}

OXBIND_DEFINE_CLASS(, ProceduralMesh_Strip)
void ProceduralMesh_Strip::Bind(Oxbind::ClassBuilder<ProceduralMesh_Strip>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Mesh/ProceduralMesh_Strip"_s);
    c.Field("segments", &ProceduralMesh_Strip::segments);
    c.Field("flipUV", &ProceduralMesh_Strip::flipUV);
    c.Field("autoFillInEditMode", &ProceduralMesh_Strip::autoFillInEditMode);
    c.Method("AutoFill", &ProceduralMesh_Strip::AutoFill);
    c.Method("GetPosition", &ProceduralMesh_Strip::GetPosition);
    c.Method("OnAnyPropertyChange", &ProceduralMesh_Strip::OnAnyPropertyChange);
    // These three are virtual in ProceduralMesh, hence Override instead of Method; the names must
    // match the base's.
    c.Override("OnBuildMesh", &ProceduralMesh_Strip::OnBuildMesh, Access::Protected);
    c.Override("OnAwake", &ProceduralMesh_Strip::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &ProceduralMesh_Strip::OnAwakeEnd, Access::Protected);
}

OXBIND_DEFINE_ENUM(ProceduralMesh_AdvancedStrip_ControlPoint, Border)
{
    c.Value("Top", ControlPoint::Border::Top);
    c.Value("Bottom", ControlPoint::Border::Bottom);
}

OXBIND_DEFINE_CLASS(, ProceduralMesh_AdvancedStrip_ControlPoint)
void ControlPoint::Bind(Oxbind::ClassBuilder<ControlPoint>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Mesh/ProceduralMesh_Strip_ControlPoint"_s);
    c.Field("border", &ControlPoint::border);
    c.Field("color", &ControlPoint::color);
}

OXBIND_DEFINE_CLASS(, ProceduralMesh_AdvancedStrip)
void ProceduralMesh_AdvancedStrip::Bind(Oxbind::ClassBuilder<ProceduralMesh_AdvancedStrip>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Mesh/ProceduralMesh_AdvancedStrip"_s);
    c.Field("top", &ProceduralMesh_AdvancedStrip::top);
    c.Field("bottom", &ProceduralMesh_AdvancedStrip::bottom);
    c.Field("autoFillInEditMode", &ProceduralMesh_AdvancedStrip::autoFillInEditMode);
    c.Method("AutoFill", &ProceduralMesh_AdvancedStrip::AutoFill);
    c.Method("GetPosition", &ProceduralMesh_AdvancedStrip::GetPosition);
    c.Override("OnBuildMesh", &ProceduralMesh_AdvancedStrip::OnBuildMesh, Access::Protected);
}
