/*
 * Fades lens flares for each camera by line of sight and draws them as textured quads in view
 * space. A caller takes a slot with AddFlare, fills it through UpdateFlare and frees it with
 * DeleteFlare, while FlareLayer enters its camera in the manager. RenderFlares first updates the
 * current camera's fades, then hands each flare that is still visible a view-space position, a
 * strength and a tint, from which Flare::Render builds one quad per element. The slot list and
 * every camera's fade array share indices and stay equally long.
 */
#include "Runtime/Camera/Flare.h"

#include <cmath>
#include <memory>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"

IMPLEMENT_CLASS(Flare)
IMPLEMENT_CLASS(FlareLayer)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Flare)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Flare)

namespace
{
const uint32_t kFlareChannelMask = 0x0D;
const int kFlareHideFlags = 13;

// Written straight into the dynamic vertex chunk, so field order and size are a contract with the
// channel mask: 12 bytes of position, 4 of colour and 8 of texture coordinates make 24.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "flare vertices follow channel mask 0x0D");
} // namespace

template<class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Align();
}

Flare::Flare(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Flare::~Flare() {}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
    // The texture may just have changed, so -1 marks the cached half texel as unknown and the next
    // Render measures it again.
    m_HalfTexelX = m_HalfTexelY = -1.0f;
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
    m_HalfTexelX = m_HalfTexelY = -1.0f;
}

// Insets of half a texel keep filtering from picking up the neighbouring image. Note that a is the
// right edge and b the left one.
FlareImageRect Flare::GetImageRect(int layout, int image, float hx, float hy)
{
    // One large image fills the lower half in v, and smaller ones follow in two columns of
    // quarter-height rows above it. Image 4 gives j = 3, col 1, row 1: u from 0.5 to 1 and v from
    // 0.75 to 1, before the insets.
    if (layout == 0)
    {
        if (image <= 0)
            return {1 - hx, hx, hy, 0.5f - hy};
        const int j = image - 1, col = j % 2, row = j / 2;
        return {(col + 1) / 2.0f - hx, col / 2.0f + hx, 0.5f + row / 4.0f + hy, 0.5f + (row + 1) / 4.0f - hy};
    }
    if (layout == 1)
    {
        if (image <= 0)
            return {1 - hx, 0, 0, 0.5f - hy};
        if (image == 1)
            return {0.5f - hx, 0, 0.5f, 0.75f - hy};
        if (image == 2)
            return {0.5f - hx, 0, 0.75f, 1 - hy};
        // Images from 3 on fill the right part of the upper half in cells a quarter wide and an
        // eighth high. Image 4 gives j = 1, col 1, row 0: u from 0.75 to 1, v from 0.5 to 0.625.
        const int j = image - 3, col = j % 2, row = j / 2;
        return {0.5f + (col + 1) / 4.0f - hx, 0.5f + col / 4.0f + hx, 0.5f + row / 8.0f + hy,
                0.5f + (row + 1) / 8.0f - hy};
    }
    // Negative layouts from a damaged asset fall back to a 1 x 1 grid rather than dividing by zero.
    const int n = layout >= 2 ? layout - 1 : 1;
    // Square grids have layout - 1 cells per side: layout 4 gives n = 3, so image 5 is row 1,
    // column 2.
    const int row = image / n, col = image % n;
    const float c = 1.0f / float(n);
    return {(col + 1) * c - hx, col * c + hx, row * c + hy, (row + 1) * c - hy};
}

void Flare::Render(const Vector3f& p, float w, const ColorRGBAf& tint, const ChannelAssigns& channels)
{
    // The exact comparison works because -1 is only ever assigned as a literal, never computed.
    if (m_HalfTexelX == -1.0f)
    {
        const Texture* texture = m_FlareTexture;
        m_HalfTexelX = texture != nullptr ? texture->GetTexelSizeX() * 0.5f : 0.0f;
        m_HalfTexelY = texture != nullptr ? texture->GetTexelSizeY() * 0.5f : 0.0f;
    }
    Vector2f dir(p.x, p.y);
    const float lengthSqr = dir.x * dir.x + dir.y * dir.y;
    // A light at the screen centre has no direction to normalise; a fixed one avoids dividing by
    // zero.
    if (lengthSqr > Vector2f::epsilon)
        dir /= std::sqrt(lengthSqr);
    else
        dir = Vector2f(1, 0);
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (m_UseFog && settings != nullptr)
        w *= 1.0f - settings->CalcFogFactor(p.z);
    if (m_Elements.empty())
        return;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* memory = nullptr;
    const uint32_t vertexCount = uint32_t(m_Elements.size() * 4);
    // Four vertices per element: 3 elements ask for 12. Without a chunk there is no memory to
    // write, so the flare is dropped for this draw.
    if (!vbo.GetChunk(kFlareChannelMask, vertexCount, 0, DynamicVBO::kChunkQuads, &memory, nullptr))
        return;
    FlareVertex* out = static_cast<FlareVertex*>(memory);
    for (const FlareElement& e : m_Elements)
    {
        const FlareImageRect r = GetImageRect(m_TextureLayout, e.m_ImageIndex, m_HalfTexelX, m_HalfTexelY);
        // Growing with depth cancels the perspective divide, so an element keeps its size on
        // screen however far the light is.
        float h = e.m_Size * p.z * 0.01f;
        if (e.m_Zoom)
            h *= w;
        // Unrotated, a and b are both h and the corners form an upright square of side 2h.
        // Rotated, the third corner lies at 1.4h along dir, so the quad's diagonal follows the
        // line through the centre; 1.4 is close to the square root of 2, which keeps both forms
        // about equally large.
        const float a = e.m_Rotate ? 1.4f * h * dir.y : h;
        const float b = e.m_Rotate ? 1.4f * h * dir.x : h;
        // Position 0 sits on the light, 1 on the screen centre and 2 mirrored on the far side,
        // since the factor runs 1, 0, -1.
        const float cx = (1 - e.m_Position) * p.x, cy = (1 - e.m_Position) * p.y;
        ColorRGBAf c = e.m_Color;
        if (e.m_UseLightColor)
        {
            // With the light's colour, strength dims the element only if m_Fade is set; without
            // it, strength applies regardless of that flag.
            c = c * tint;
            if (e.m_Fade)
                c = c * w;
        }
        else
            c = c * w;
        const ColorRGBA32 color(c);
        out[0] = {Vector3f(cx - b, cy - a, p.z), color, r.a, 1 - r.c};
        out[1] = {Vector3f(cx + a, cy - b, p.z), color, r.b, 1 - r.c};
        out[2] = {Vector3f(cx + b, cy + a, p.z), color, r.b, 1 - r.d};
        out[3] = {Vector3f(cx - a, cy + b, p.z), color, r.a, 1 - r.d};
        out += 4;
    }
    // The chunk has to be released with the count written before it can be drawn.
    vbo.ReleaseChunk(vertexCount, 0);
    vbo.DrawChunk(channels);
}

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

FlareLayer::~FlareLayer() {}

void FlareLayer::AddToManager()
{
    if (Camera* camera = GetGameObject().QueryComponent<Camera>())
        FlareManager::Get().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = GetGameObject().QueryComponent<Camera>())
        FlareManager::Get().RemoveCamera(*camera);
}

// ---- FlareManager ----

namespace
{
std::unique_ptr<FlareManager> s_FlareManager;
} // namespace

FlareManager& FlareManager::Get()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = std::make_unique<FlareManager>();
    FlareManager& manager = *s_FlareManager;
    // Tried on each call while the material is unset or no longer resolves, so a shader that
    // becomes available later is still picked up. Until then RenderFlares returns early.
    if (manager.m_Material.GetInstanceID() == 0 || static_cast<Quarn::Material*>(manager.m_Material) == nullptr)
    {
        const ScriptMapper* mapper = GetScriptMapperPtr();
        if (Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Flare") : nullptr)
            manager.m_Material = Quarn::Material::CreateMaterial(*shader, kFlareHideFlags);
    }
    return manager;
}

void FlareManager::Cleanup()
{
    s_FlareManager.reset();
}

// Freed slots are reused first, and their fade is zeroed in every camera so that the new flare
// does not start with the old one's visibility. A new slot extends every camera's array too.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used)
            continue;
        m_Flares[i].used = true;
        for (auto& camera : m_FlareVisibility)
            camera.second[i] = 0.0f;
        return int(i);
    }
    m_Flares.push_back(FlareEntry());
    for (auto& camera : m_FlareVisibility)
        camera.second.push_back(0.0f);
    return int(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, unsigned layers, unsigned ignoreLayers)
{
    if (index < 0 || size_t(index) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[size_t(index)];
    // Kept as an instance ID, not a pointer; RenderFlares resolves it at draw time and skips the
    // slot if nothing is found.
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.fadeSpeed = fadeSpeed;
    entry.layers = layers;
    entry.ignoreLayers = ignoreLayers;
}

// The slot is only marked free: erasing it would shift the indices that other callers hold.
void FlareManager::DeleteFlare(int index)
{
    if (index >= 0 && size_t(index) < m_Flares.size())
        m_Flares[size_t(index)].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Sized to the current slots, which AddFlare relies on when it indexes this array. Adding a
    // camera again restarts its fades from zero.
    m_FlareVisibility[&camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_FlareVisibility.erase(&camera);
}

const std::vector<float>* FlareManager::GetVisibility(const Camera& camera) const
{
    auto it = m_FlareVisibility.find(&camera);
    return it != m_FlareVisibility.end() ? &it->second : nullptr;
}

void FlareManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play mode a whole second passes per update, so at fade speed 2 or more a flare
    // appears or vanishes in one step.
    UpdateVisibility(IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f);
}

void FlareManager::UpdateVisibility(float timeStep)
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    auto found = camera != nullptr ? m_FlareVisibility.find(camera) : m_FlareVisibility.end();
    if (found == m_FlareVisibility.end() || m_Flares.empty())
        return;
    std::vector<float>& fades = found->second;
    const Vector3f cameraPosition = camera->GetPosition();
    const IRaycast* raycast = GetRaycastInterface();
    for (size_t i = 0; i < m_Flares.size() && i < fades.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        // A skipped slot keeps the fade it had.
        if (!entry.used || (entry.layers & ~entry.ignoreLayers) == 0)
            continue;
        const float step = entry.fadeSpeed * timeStep;
        // For a directional entry, position holds a direction rather than a place, so it is offset
        // from the camera to get a point to project.
        const Vector3f point = entry.directional ? cameraPosition + entry.position : entry.position;
        const Vector3f viewport = camera->WorldToViewportPoint(point);
        float target = 0.0f;
        const bool onScreen = viewport.x > 0 && viewport.x < 1 && viewport.y > 0 && viewport.y < 1 &&
                              (entry.directional || viewport.z < camera->GetFar());
        if (onScreen)
        {
            target = 1.0f;
            if (raycast != nullptr)
            {
                // The ray runs against the stored direction, over a fixed length because there is
                // no light position to stop at. For other entries it ends at the light, so objects
                // behind the light do not block it.
                Vector3f direction = -entry.position;
                float distance = 10000.0f;
                if (!entry.directional)
                {
                    direction = entry.position - cameraPosition;
                    distance = Magnitude(direction);
                }
                const float length = Magnitude(direction);
                // A light exactly at the camera has zero length, and dividing by it would give
                // invalid numbers.
                if (length > 0)
                    direction /= length;
                HitInfo hit;
                if (raycast->Raycast(Ray(cameraPosition, direction), distance, int(~entry.ignoreLayers), hit))
                    target = 0.0f;
            }
        }
        float& v = fades[i];
        // Fading out takes twice as long as fading in. With speed 3 and a 0.1 s step, the value
        // rises by 0.3, reaching 1 in four updates, and falls by 0.15, reaching 0 in seven; the
        // clamps stop it overshooting.
        if (target > v)
            v = std::fmin(v + step, 1.0f);
        else if (target < v)
            v = std::fmax(v - step * 0.5f, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Quarn::Material* material = m_Material;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (shader == nullptr || camera == nullptr)
        return;
    // Must come before the fades are read, so that this draw uses the current camera's new values.
    Update();
    const std::vector<float>* fades = GetVisibility(*camera);
    if (fades == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    // Render emits vertices already in view space, so the device must not apply the camera's view
    // again. The saved matrices are put back after the loop.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    Lumaform::FastPropertyName flareTexture;
    flareTexture.Init("_FlareTexture");
    const Texture* previous = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size() && i < fades->size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        const float fade = (*fades)[i];
        Flare* flare = entry.used && fade > 0 ? PPtr<Flare>(entry.flare) : PPtr<Flare>();
        if (flare == nullptr)
            continue;
        // A directional flare is placed near the camera, against its stored direction: with a near
        // plane of 0.3 the factor is -0.6, so a unit direction lands 0.6 away.
        const Vector3f position = entry.directional
                                      ? worldToCamera.MultiplyVector3(entry.position) * -(2.0f * camera->GetNear())
                                      : worldToCamera.MultiplyPoint3(entry.position);
        Texture* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        // The pass is set up again only when the texture changes, and the global texture is
        // assigned before the pass that uses it. Since previous starts null and texture is not
        // null here, the first flare drawn always sets up channels.
        if (texture != previous)
        {
            if (Lumaform::g_GlobalProperties != nullptr)
                Lumaform::g_GlobalProperties->SetTexture(flareTexture, texture);
            channels = material->SetPassWithShader(0, shader, 0);
            previous = texture;
        }
        if (channels != nullptr)
            flare->Render(position, fade * entry.brightness, entry.color, *channels);
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
