/*
 * Draws each tree prototype into its own cell of one shared texture, using a hidden camera that
 * copies the viewing camera's pitch and yaw. The constructor lays out the cells and makes the
 * texture and the camera. UpdateImposters decides whether the pictures are out of date; if so it
 * turns the camera, clears the whole texture once and has UpdateImposter draw cell after cell. The
 * angles of the last pictures are kept, both to detect a turn and to give GetBillboardParams the
 * pitch the pictures were taken at.
 */
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TreeImposter.h"

namespace
{
enum
{
    kClearSolidColor = 2,
    // Used for the single cells: the whole texture has been cleared once by then, and pictures
    // already taken must stay.
    kClearNothing = 4,
    // Outside the render loop, activating the target: sets the camera up and clears.
    kImposterRenderFlags = 10
};

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

void ImposterStandaloneRender(Camera& camera)
{
    camera.StandaloneRender(kImposterRenderFlags, nullptr, std::string());
}
} // namespace

bool TreeRenderTexturesAvailable()
{
    return gGraphicsCaps.hasRenderToTexture;
}

ImposterRenderTexture::ImposterRenderTexture(const TreeDatabase& database)
    : m_Database(&database), m_AngleX(std::numeric_limits<float>::infinity()), m_AngleY(std::numeric_limits<float>::infinity())
{
    // Without render to texture there is neither texture nor camera, and UpdateImposters returns
    // at its first check.
    if (!TreeRenderTexturesAvailable())
        return;
    m_Supported = true;
    // Area i belongs to prototype i; UpdateImposters pairs them by index.
    const int width = TreeImposter::LayoutCells(database, m_Areas);
    m_Texture = CreateImposterRT(width, m_CellSize);

    Quarn::GameObject* gameObject = CreateGameObjectWithHideFlags("Imposter Camera", true, Object::kHideAndDontSave, "Camera", nullptr);
    m_Camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (m_Camera == nullptr)
        return;
    m_Camera->SetTargetTexture(m_Texture);
    m_Camera->SetClearFlags(kClearSolidColor);
    // Alpha 0 marks the texels that no tree covers.
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0));
    m_Camera->SetOrthographic(true);
    // The camera selects no scene layers itself; UpdateImposter draws the tree meshes explicitly.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // The camera goes before the texture it targets, and with its whole game object, which the
    // constructor made for it.
    if (m_Camera != nullptr)
        DestroyObjectHighLevel(m_Camera->GetGameObjectPtr());
    if (m_Texture != nullptr)
        DestroySingleObject(m_Texture);
}

// The caller owns the result. All settings are made before AwakeFromLoad, which completes the
// object.
RenderTexture* ImposterRenderTexture::CreateImposterRT(int width, int height)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID_RenderTexture, 0, kMemBaseObject, kObjectCreateLocked));
    texture->Reset();
    texture->SetHideFlags(Object::kDontSave);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(kRTFormatARGB32);
    texture->SetDepthFormat(1);
    texture->SetSRGBReadWrite(IsLinear());
    texture->SetName("Tree Imposter Texture");
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    texture->SetMipMap(renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES30);
    // A negative bias samples a more detailed mip level, which keeps distant trees sharper.
    texture->GetSettings().m_MipBias = -1;
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

// The result speaks only of the texture object: new pictures in the same texture still return
// false.
bool ImposterRenderTexture::UpdateImposters(const Camera& camera)
{
    if (!m_Supported || m_Texture == nullptr || m_Camera == nullptr)
        return false;
    bool replaced = false;
    // The texture keeps the sRGB setting it was created with, so a mismatch means the colour space
    // has changed since. The camera gets the new target before the old texture is destroyed.
    if (m_Texture->GetSRGBReadWrite() != IsLinear())
    {
        RenderTexture* texture = CreateImposterRT(m_Texture->GetDataWidth(), m_Texture->GetDataHeight());
        m_Camera->SetTargetTexture(texture);
        DestroySingleObject(m_Texture);
        m_Texture = texture;
        replaced = true;
    }

    const Vector3f euler = QuaternionToEuler(camera.GetTransform().GetRotation());
    const bool hasSurface = m_Texture->GetColorSurfaceHandle().IsValid() || m_Texture->GetDepthSurfaceHandle().IsValid();
    if (hasSurface && !TreeImposter::AnglesChanged(m_AngleX, m_AngleY, euler.x, euler.y))
        return replaced;
    m_AngleX = euler.x;
    m_AngleY = euler.y;
    ++m_RenderCount;

    Transform& transform = m_Camera->GetTransform();
    // The angles are in radians and the transform takes degrees: a pitch of 0.5 becomes about
    // 28.65. Roll is dropped, so the trees stand upright in their cells.
    transform.SetLocalEulerAngles(Vector3f(euler.x * 57.2958f, euler.y * 57.2958f, 0));
    m_CameraMatrix = m_Camera->GetCameraToWorldMatrix();

    // Inside another camera's culling: that camera must be set up again afterwards.
    Camera* previous = GetRenderManager().GetCurrentCameraPtr();
    RenderTexture* previousTarget = RenderTexture::GetActive();
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    // A full viewport with a solid clear wipes all cells at once; UpdateImposter switches clearing
    // off for each cell.
    m_Camera->SetClearFlags(kClearSolidColor);
    ImposterStandaloneRender(*m_Camera);
    const std::vector<TreeDatabase::Prototype*>& prototypes = m_Database->GetPrototypes();
    for (size_t i = 0; i < prototypes.size() && i < m_Areas.size(); ++i)
        UpdateImposter(m_Areas[i], *prototypes[i]);
    if (previous != nullptr)
        previous->StandaloneSetup();
    else
    {
        // Nobody to set up again: at least the target must not stay on the imposter.
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderTexture::SetActive(previousTarget);
    }
    return replaced;
}

// Relies on UpdateImposters having set the camera's rotation and cleared the texture; only
// position, viewport and lens are set here.
void ImposterRenderTexture::UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& prototype)
{
    Mesh* mesh = prototype.mesh;
    if (prototype.imposterMaterials.empty() || mesh == nullptr)
        return;
    const float ht = prototype.treeHeight, hv = prototype.treeVisibleHeight, wd = prototype.treeWidth;
    Transform& transform = m_Camera->GetTransform();
    // Aims at the middle of the span from hv - ht to hv: ht 10 and hv 9 give a height of 4. The
    // next line backs away along the view direction, by 32 units for ht 10 and wd 6. The
    // projection is orthographic, so this distance does not change the tree's size in the picture.
    transform.SetPosition(Vector3f(0, hv - ht / 2, 0));
    transform.SetPosition(transform.GetPosition() - transform.TransformDirection(Vector3f(0, 0, 1)) * (2 * (ht + wd)));
    m_Camera->SetClearFlags(kClearNothing);
    m_Camera->SetNormalizedViewportRect(area);
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // The orthographic size is half the view's height: ht 10 and wd 6 give 5, a view 10 units
    // high.
    m_Camera->SetOrthographicSize(std::max(ht, wd) * 0.5f);
    ImposterStandaloneRender(*m_Camera);

    Lumaform::FastPropertyName color, halfOverCutoff, bendTree;
    color.Init("_Color");
    halfOverCutoff.Init("_HalfOverCutoff");
    bendTree.Init("_TerrainEngineBendTree");
    for (size_t i = 0; i < prototype.imposterMaterials.size(); ++i)
    {
        Quarn::Material* material = prototype.imposterMaterials[i];
        if (material == nullptr)
            continue;
        // Both lists may be shorter than the materials; a material without an entry keeps the
        // value it has.
        if (i < prototype.sourceColors.size())
            material->SetColor(color, prototype.sourceColors[i]);
        if (i < prototype.halfOverCutoff.size())
            material->SetFloat(halfOverCutoff, prototype.halfOverCutoff[i]);
        material->SetMatrix(bendTree, Matrix4x4f());
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!CheckShouldRenderPass(pass, *material))
                continue;
            // Material i draws sub-mesh i, at the origin the camera was placed around. A pass that
            // yields no channels draws nothing.
            if (const ChannelAssigns* channels = material->SetPass(pass))
                DrawUtil::DrawMesh(*channels, *mesh, Vector3f(0, 0, 0), Quaternionf::identity(), int(i));
        }
    }
}

// Uses the pitch of the last pictures, not the current camera's, so the billboards agree with what
// the texture shows.
void ImposterRenderTexture::GetBillboardParams(float& angleFactor, float& offsetFactor) const
{
    TreeImposter::GetBillboardParams(m_AngleX, angleFactor, offsetFactor);
}
