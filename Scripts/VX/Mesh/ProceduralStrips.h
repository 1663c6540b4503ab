// Strips built from marker components: ProceduralMesh_Strip joins the vertical columns of its
// segments, ProceduralMesh_AdvancedStrip joins a row of bottom control points to a row of top ones.
// Positions come from the markers' transforms, in the strip's local space.
#pragma once

#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/VX/Mesh/ProceduralMesh.h"

// Describes one column of a strip. It builds no mesh itself: it hands out vertices and tells
// listeners when a colour has changed.
class ProceduralMesh_Strip_Segment : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ProceduralMesh_Strip_Segment, QuarnEngine::MonoBehaviour)
public:
    class OnAnyPropertyChangeDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnAnyPropertyChangeDelegate, System::MulticastDelegate)
    public:
        void Invoke() { InvokeTyped<void>(); }
    };

    // One point of a column, in the segment's local space before its transform is applied.
    class StripVertex : public System::Object
    {
        OXBIND_CLASS(StripVertex, System::Object)
    public:
        StripVertex() = default;
        StripVertex(QuarnEngine::Vector3 a_f3Position, QuarnEngine::Color a_oColor, float a_fUvHeight)
            : position(a_f3Position), color(a_oColor), uvHeight(a_fUvHeight)
        {
        }
        QuarnEngine::Vector3 position;
        QuarnEngine::Color color;
        // 0 for points of the bottom edge and 1 for those of the top edge, extensions included;
        // the strip uses it as v.
        float uvHeight = 0.0F;
    };
    using StripVertexList = System::Collections::Generic::List<StripVertex>;

    // Null while nobody listens, so it is checked before each invocation.
    Oxbind::Ref<OnAnyPropertyChangeDelegate> onAnyPropertyChange;
    QuarnEngine::Color topColor = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);
    QuarnEngine::Color bottomColor = QuarnEngine::Color(0.0F, 1.0F, 0.0F, 1.0F);
    // Edge heights before scaling. Changing these or the fields below sends no signal by itself;
    // call OnAnyPropertyChange afterwards to notify listeners.
    float top = 0.5F;
    float bottom = -0.5F;
    // Signed distance from the edge: positive reaches outwards, negative inwards, and zero drops
    // the extra vertex.
    float topExtension = 0.5F;
    float bottomExtension = 0.5F;
    float scale = 1.0F;

    QuarnEngine::Color get_TopColor() { return topColor; }
    void set_TopColor(QuarnEngine::Color value);
    QuarnEngine::Color get_BottomColor() { return bottomColor; }
    void set_BottomColor(QuarnEngine::Color value);
    // Rebuilt on every read: two to four vertices from bottom to top.
    Oxbind::Ref<StripVertexList> get_StripVertices();
    void OnAnyPropertyChange();

private:
    // The colours last applied through the setters, kept apart from the public fields so that
    // direct writes can be detected.
    QuarnEngine::Color lastTopColor;
    QuarnEngine::Color lastBottomColor;
    bool initialized = false;
    Oxbind::Ref<StripVertexList> stripVertices = Oxbind::New<StripVertexList>();

    void Awake();
    void LateUpdate();
};

// Needs at least two present segments to produce faces, as each face joins two neighbouring
// columns.
class ProceduralMesh_Strip : public ProceduralMesh
{
    OXBIND_CLASS(ProceduralMesh_Strip, ProceduralMesh)
public:
    Oxbind::Ref<System::Collections::Generic::List<ProceduralMesh_Strip_Segment>> segments =
        Oxbind::New<System::Collections::Generic::List<ProceduralMesh_Strip_Segment>>();
    // Replaces v by 1 - v and leaves u alone.
    bool flipUV = false;
    // When set, each build outside play mode overwrites the segment list with the child segments
    // found.
    bool autoFillInEditMode = false;

    void AutoFill();
    QuarnEngine::Vector3 GetPosition(QuarnEngine::Vector3 a_f3Point);
    void OnAnyPropertyChange() { OnMeshNeedToBeRebuilt(); }

protected:
    void OnBuildMesh(Oxbind::Ref<QuarnEngine::Mesh> mesh) override;
    void OnAwake() override;
    void OnAwakeEnd() override;
};

// Supplies one vertex: its position comes from the transform, its colour from the field, and
// border tells AutoFill which row it joins.
class ProceduralMesh_AdvancedStrip_ControlPoint : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ProceduralMesh_AdvancedStrip_ControlPoint, QuarnEngine::MonoBehaviour)
public:
    enum class Border : int32_t
    {
        Top = 0,
        Bottom = 1
    };
    // Read by AutoFill alone; a point put into a list by hand belongs to that list whatever this
    // says.
    Border border = Border::Top;
    QuarnEngine::Color color = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
};

// Unlike ProceduralMesh_Strip it subscribes to no marker, so moving or recolouring a point during
// play needs an explicit AskForMeshRebuild.
class ProceduralMesh_AdvancedStrip : public ProceduralMesh
{
    OXBIND_CLASS(ProceduralMesh_AdvancedStrip, ProceduralMesh)
public:
    using Points = System::Collections::Generic::List<ProceduralMesh_AdvancedStrip_ControlPoint>;
    Oxbind::Ref<Points> top = Oxbind::New<Points>();
    Oxbind::Ref<Points> bottom = Oxbind::New<Points>();
    bool autoFillInEditMode = false;

    void AutoFill();
    QuarnEngine::Vector3 GetPosition(Oxbind::Ref<ProceduralMesh_AdvancedStrip_ControlPoint> a_rControlPoint);

protected:
    void OnBuildMesh(Oxbind::Ref<QuarnEngine::Mesh> mesh) override;
};

OXBIND_ENUM(ProceduralMesh_AdvancedStrip_ControlPoint::Border)
