// Lines drawn as engine line meshes: a builder supplies the points (with optional colours and texture
// coordinates), vxLineRenderer owns the mesh, joins the points pairwise and shows it. Builders: the
// outline of a rectangle shape, and the local positions of a list of transforms.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
#include "Scripts/VX/Geometry/vxRectangle.h"

namespace vx
{
using Oxbind::Ref;

// LineVertexFormat holds one of these for colours and another for texture coordinates, so a line
// can mix them, for example one colour for the whole line with no texture coordinates.
enum class ELineComponentFormat : int32_t
{
    None = 0,
    Uniform = 1,
    ByVertex = 2
};

// Both channels start at None, so a builder that never touches its format describes a line made of
// positions only.
class LineVertexFormat : public System::Object
{
    OXBIND_CLASS(LineVertexFormat, System::Object)
public:
    ELineComponentFormat colorFormat = ELineComponentFormat::None;
    ELineComponentFormat uvFormat = ELineComponentFormat::None;
};

class vxLineBuilder : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxLineBuilder, QuarnEngine::MonoBehaviour)
public:
    class OnLineNeedToBeRebuiltDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnLineNeedToBeRebuiltDelegate, System::MulticastDelegate)
    public:
        void Invoke() { InvokeTyped<void>(); }
    };
    using Vertices = Ref<Oxbind::Array<QuarnEngine::Vector3>>;
    using Colors = Ref<Oxbind::Array<QuarnEngine::Color>>;
    using Uvs = Ref<Oxbind::Array<QuarnEngine::Vector2>>;

    // Handlers take no arguments, so a listener must already know which builder to read from.
    // vxLineRenderer::OnLineNeedToBeRebuilt has this shape and answers by calling UpdateMesh.
    Ref<OnLineNeedToBeRebuiltDelegate> onLineNeedToBeRebuilt;

    void AskForLineRebuild();
    void BuildMesh(Ref<QuarnEngine::Mesh> mesh);
    void GetLineComponents(Vertices& a_rVertices, Colors& a_rColors, Uvs& a_rUvs);

protected:
    // Created per builder by this initialiser, so changing one builder's format does not affect
    // another's.
    Ref<LineVertexFormat> m_eLineVertexFormat = Oxbind::New<LineVertexFormat>();

    // Hook for derived builders to set the two formats. The base version changes nothing, which
    // leaves both at None unless something else sets them.
    virtual void UpdateLineVertexFormat() {}
    virtual Vertices GetLineVertices();
    virtual Colors GetLineVerticesColors();
    // Single-value counterpart of GetLineVerticesColors. The default is opaque white.
    virtual QuarnEngine::Color GetLineVerticesColor() { return QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F); }
    virtual Uvs GetLineVerticesUvs();
    virtual QuarnEngine::Vector2 GetLineVerticesUv() { return QuarnEngine::Vector2(0.0F, 0.0F); }
};

// Overrides the single-colour getter and not the array one, because the whole outline shares
// lineColor. The colour is read when the getter runs, so a mesh that is already built keeps its
// old colour until it is built again.
class vxLineBuilder_RectangleShape : public vxLineBuilder
{
    OXBIND_CLASS(vxLineBuilder_RectangleShape, vxLineBuilder)
public:
    Ref<vxRectangleShape> rectangleShape;
    QuarnEngine::Color lineColor = QuarnEngine::Color(0.0F, 1.0F, 1.0F, 1.0F);

    QuarnEngine::Color get_LineColor() { return lineColor; }
    void set_LineColor(QuarnEngine::Color value);

protected:
    void UpdateLineVertexFormat() override;
    Vertices GetLineVertices() override;
    QuarnEngine::Color GetLineVerticesColor() override { return lineColor; }
};

// Overrides the array colour getter, since each point carries its own colour next to its
// transform.
class vxLineBuilder_TransformPointLine : public vxLineBuilder
{
    OXBIND_CLASS(vxLineBuilder_TransformPointLine, vxLineBuilder)
public:
    class TransformPoint : public System::Object
    {
        OXBIND_CLASS(TransformPoint, System::Object)
    public:
        Ref<QuarnEngine::Transform> transform;
        QuarnEngine::Color color = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
        QuarnEngine::Vector3 get_LocalPosition();
        QuarnEngine::Vector3 get_Position();
    };
    using PointList = System::Collections::Generic::List<TransformPoint>;

    // Created together with the builder, so points can be added at once without first assigning a
    // list.
    Ref<PointList> points = Oxbind::New<PointList>();
    bool displayGizmos = false;
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);
    float gizmoPointRadius = 0.1F;

protected:
    void UpdateLineVertexFormat() override;
    Vertices GetLineVertices() override;
    Colors GetLineVerticesColors() override;

private:
    void OnDrawGizmos();
};

class vxLineRenderer : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxLineRenderer, QuarnEngine::MonoBehaviour)
public:
    using Holder = Ref<vxReference_OneOwner_Object>;

    Ref<vxLineBuilder> lineBuilder;
    bool closeLine = false;

    Ref<QuarnEngine::Mesh> get_MeshInstance();
    void UpdateMesh();
    void TotalUpdate();
    void UpdateMeshRendererAndFilter();
    void CheckForLostReferences();
    // Both holders are taken by reference, so the call can replace the caller's fields and not
    // just the objects they refer to.
    void CheckForLostReferences(Holder& a_rCurrent, Holder& a_rLast);
    void OnLineNeedToBeRebuilt() { UpdateMesh(); }

private:
    Holder m_oRefMeshInstance;
    // Partner of m_oRefMeshInstance, matching the current and last parameters of the two-argument
    // CheckForLostReferences.
    Holder m_rRefMeshInstance_Last;
    // The builder subscribed to in Awake: the field may change before OnDestroy.
    Ref<vxLineBuilder> m_rSubscribedBuilder;

    void Awake();
    void LateUpdate();
    void OnDestroy();
};
} // namespace vx

OXBIND_ENUM(vx::ELineComponentFormat)
