// ProceduralMesh: the base of the framework's generated meshes. Each component owns one dynamic mesh,
// hands it to its mesh filter and renderer and rebuilds it through OnBuildMesh: at once in edit mode,
// once in the next LateUpdate during play. ProceduralMesh_PlaneGradient_2Colors is the two-colour
// gradient over a rectangle shape.
#pragma once

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
#include "Scripts/VX/Geometry/vxRectangle.h"

class ProceduralMesh : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ProceduralMesh, QuarnEngine::MonoBehaviour)
public:
    using Holder = Oxbind::Ref<vx::vxReference_OneOwner_Object>;

    bool get_Awaken() { return awaken; }
    Oxbind::Ref<QuarnEngine::Mesh> get_MeshInstance();
    void AskForMeshRebuild() { OnMeshNeedToBeRebuilt(); }
    void UpdateMesh();
    void BuildMesh(Oxbind::Ref<QuarnEngine::Mesh> mesh);
    void TotalUpdate();
    void UpdateMeshRendererAndFilter();
    void CheckForLostReferences();
    void CheckForLostReferences(Holder& a_rCurrent, Holder& a_rLast);

protected:
    void OnMeshNeedToBeRebuilt();
    virtual void OnBuildMesh(Oxbind::Ref<QuarnEngine::Mesh>) {}
    virtual void OnAwake() {}
    virtual void OnAwakeEnd() {}

private:
    Holder refMeshInstance;
    Holder refMeshInstance_Last;
    bool runtimeDirty = false;
    bool awaken = false;

    void Awake();
    void LateUpdate();
    void OnDestroy();
};

class ProceduralMesh_PlaneGradient_2Colors : public ProceduralMesh
{
    OXBIND_CLASS(ProceduralMesh_PlaneGradient_2Colors, ProceduralMesh)
public:
    Oxbind::Ref<vx::vxRectangleShape> rectangleShape;
    QuarnEngine::Color colorTop = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);
    QuarnEngine::Color colorBottom = QuarnEngine::Color(0.0F, 1.0F, 0.0F, 1.0F);

    QuarnEngine::Color get_ColorTop() { return colorTop; }
    void set_ColorTop(QuarnEngine::Color value);
    QuarnEngine::Color get_ColorBottom() { return colorBottom; }
    void set_ColorBottom(QuarnEngine::Color value);
    void SetColors(QuarnEngine::Color a_oTop, QuarnEngine::Color a_oBottom);

protected:
    void OnBuildMesh(Oxbind::Ref<QuarnEngine::Mesh> mesh) override;
};
