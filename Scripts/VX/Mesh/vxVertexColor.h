// vx.vxVertexColor tints a private copy of a shared mesh: one colour, scaled by an intensity, in every
// vertex, the copy handed to the mesh filter. The values last written are kept in owned containers so
// a write of the same values leaves the mesh alone. Runs in edit mode too.
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"

namespace vx
{
using Oxbind::Ref;

class vxVertexColor : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxVertexColor, QuarnEngine::MonoBehaviour)
public:
    using Color = QuarnEngine::Color;
    using Holder = Ref<vxReference_OneOwner_Object>;

    static constexpr const char* mc_oMeshInstancePrefix = " Instance";

    Color vertexColor = Color(1.0F, 1.0F, 1.0F, 1.0F);
    float intensity = 1.0F;
    Ref<QuarnEngine::Mesh> sharedMesh;

    Color get_VertexColor() { return vertexColor; }
    void set_VertexColor(Color value);
    Color get_RGB() { return vertexColor; }
    void set_RGB(Color value);
    float get_Alpha() { return vertexColor.a; }
    void set_Alpha(float value);
    void set_Intensity(float value);
    Ref<QuarnEngine::Mesh> get_SharedMesh() { return sharedMesh; }
    void set_SharedMesh(Ref<QuarnEngine::Mesh> value);
    Ref<QuarnEngine::Mesh> get_MeshInstance();
    void set_MeshInstance(Ref<QuarnEngine::Mesh> value) { set_SharedMesh(value); }
    Ref<QuarnEngine::Mesh> get_MeshResource();
    void set_MeshResource(Ref<QuarnEngine::Mesh> value);
    Color get_SavedVertexColor();
    void set_SavedVertexColor(Color value);
    float get_SavedIntensity();
    void set_SavedIntensity(float value);

    void UpdateColorIfNeeded();
    void UpdateColor();
    bool UpdateMeshResourceIfNeeded();
    void UpdateMeshResource();
    void ResetInstance() { UpdateMeshResource(); }
    void InitializeMeshResource();
    void UpdateMeshRendererAndFilter();
    bool CheckForMeshResourceValididty();
    bool CheckSavedVertexColorValidity();
    bool CheckSavedIntensityValidity();
    void CheckForLostReferences();
    void CheckForLostReferences(Holder a_rCurrent, Holder& a_rLast);

private:
    Holder m_oRefSavedVertexColor;
    Holder m_oRefSavedIntensity;
    Holder m_oRefMeshInstance;
    Holder m_oRefMeshResource;
    Holder m_rRefMeshInstance_Last;
    Holder m_rRefMeshResource_Last;
    Holder m_rRefSavedVertexColor_Last;
    Holder m_rRefSavedIntensity_Last;
    bool m_bSavedVertexColorInit = false;
    bool m_bSavedItensityInit = false;

    // Present, live and made by this component: a copied or reloaded holder is someone else's.
    bool IsValid(Holder a_rHolder);
    void Awake();
    void OnDestroy();
};
} // namespace vx
