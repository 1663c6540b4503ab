/*
 * Keeps a list of halos and turns the visible ones into a single triangle strip each time a camera
 * calls RenderRenderable. Code that owns a halo holds the integer handle from AddHalo and passes
 * it to UpdateHalo and DeleteHalo, which search the same list that rendering reads. AwakeFromLoad
 * registers the manager with the render manager and the destructor takes it out again.
 */
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"

IMPLEMENT_CLASS(HaloManager)

static_assert(sizeof(HaloManager::Vertex) == 24, "the halo strip's vertices follow channel mask 0x0D");

namespace
{
const uint32_t kHaloChannelMask = 0x0D;
const int kHaloHideFlags = 13;
// Kept by id: a material destroyed with its engine is looked up again.
PPtr<Quarn::Material> s_HaloMaterial;

Quarn::Material* LoadHaloMaterial()
{
    return BuiltinShaderMaterial(s_HaloMaterial, "Hidden/Internal-Halo", kHaloHideFlags);
}
} // namespace

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

HaloManager::~HaloManager()
{
    // The render manager can be absent here, hence the null test. Without the removal it would
    // keep a pointer to a destroyed renderable.
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->RemoveCameraRenderable(this);
}

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A second awake must not draw the halos twice.
    GetRenderManager().RemoveCameraRenderable(this);
    GetRenderManager().AddCameraRenderable(this, kRenderQueue);
}

int HaloManager::AddHalo()
{
    Halo halo;
    // The new handle is one above the last entry's, so the list stays sorted and live handles stay
    // distinct: after 1, 2 and 5 comes 6. Deleting the last entry makes its number available
    // again, so a handle must not be used after DeleteHalo.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, unsigned layers)
{
    for (Halo& halo : m_Halos)
    {
        // A handle that is not in the list changes nothing.
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layers = layers;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    // Erasing keeps the order of the remaining entries, and AddHalo needs that to find the highest
    // handle at the back.
    auto it = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const Halo& h) { return h.handle == handle; });
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

int HaloManager::WriteHaloStrips(const Halo* halos, int count, const Matrix4x4f& worldToCamera, unsigned cullingMask,
                                 Vertex* out)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Halo& halo = halos[i];
        const Vector3f v = worldToCamera.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // View space looks along negative z, so this drops halos whose centre is closer than their
        // size to the camera plane: with size 2, z = -1.5 is skipped and z = -2 is kept.
        if (v.z > -s || (halo.layers & cullingMask) == 0)
            continue;
        ColorRGBA32 color = halo.color;
        if (v.z > -2.0f * s)
        {
            // Fades from full colour at 2s in front of the camera plane to black at s.
            const int k = int(-255.0f * v.z / s - 255.0f + 0.5f);
            // The + 1 lets k = 255 leave a channel unchanged after the shift. At a distance of
            // 1.5s, k is 128 and a channel of 200 becomes 200 * 129 >> 8 = 100.
            color.r = uint8_t((color.r * (k + 1)) >> 8);
            color.g = uint8_t((color.g * (k + 1)) >> 8);
            color.b = uint8_t((color.b * (k + 1)) >> 8);
            color.a = uint8_t((color.a * (k + 1)) >> 8);
        }
        // The centre lies a third of the size nearer the camera than the rim: with s = 3 and z =
        // -6 it is at about -5.
        const float z = v.z, cz = v.z + s * 0.333f;
        const float x0 = v.x - s, x1 = v.x, x2 = v.x + s;
        const float y0 = v.y - s, y1 = v.y, y2 = v.y + s;
        // Centre, then L, BL, B, BR, R, TR, T, TL, L between centres; the repeated centres at both
        // ends join consecutive halos with degenerate triangles.
        Vertex* w = out + written * kVerticesPerHalo;
        const Vertex c = {Vector3f(x1, y1, cz), color, 0.5f, 0.5f};
        w[0] = c;
        w[1] = c;
        w[2] = {Vector3f(x0, y1, z), color, 0.0f, 0.5f};
        w[3] = c;
        w[4] = {Vector3f(x0, y0, z), color, 0.0f, 0.0f};
        w[5] = c;
        w[6] = {Vector3f(x1, y0, z), color, 0.5f, 0.0f};
        w[7] = c;
        w[8] = {Vector3f(x2, y0, z), color, 1.0f, 0.0f};
        w[9] = c;
        w[10] = {Vector3f(x2, y1, z), color, 1.0f, 0.5f};
        w[11] = c;
        w[12] = {Vector3f(x2, y2, z), color, 1.0f, 1.0f};
        w[13] = c;
        w[14] = {Vector3f(x1, y2, z), color, 0.5f, 1.0f};
        w[15] = c;
        w[16] = {Vector3f(x0, y2, z), color, 0.0f, 1.0f};
        w[17] = c;
        // Repeating the left vertex closes the ring with its eighth triangle.
        w[18] = w[2];
        w[19] = c;
        w[20] = c;
        // Counts only halos that were kept, so skipped ones leave no gap in the output.
        ++written;
    }
    return written;
}

void HaloManager::RenderRenderable(const CullResults& cullResults)
{
    if (m_Halos.empty() || cullResults.shaderReplaceData.replacementShader != nullptr)
        return;
    Quarn::Material* material = LoadHaloMaterial();
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    // Halos past the limit are left out in list order; the request is at most 3120 * 21 = 65520
    // vertices.
    const int count = std::min(int(m_Halos.size()), kMaxHalos);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.GetChunk(kHaloChannelMask, uint32_t(count * kVerticesPerHalo), 0, DynamicVBO::kChunkTriangleStrip,
                      &vertices, nullptr))
        return;
    const Camera& camera = GetRenderManager().GetCurrentCamera();
    const int written = WriteHaloStrips(m_Halos.data(), count, camera.GetWorldToCameraMatrix(),
                                        camera.GetCullingMask(), static_cast<Vertex*>(vertices));
    // The chunk was sized for all halos, but only the written part is used: 3 visible halos give
    // 63 vertices.
    vbo.ReleaseChunk(uint32_t(written * kVerticesPerHalo), 0);

    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    // The vertices are already in view space, so a camera view matrix would transform them twice.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, shader, 0))
        vbo.DrawChunk(*channels);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

HaloManager* GetHaloManagerPtr()
{
    return static_cast<HaloManager*>(GetManagerPtrFromContext(kHaloManager));
}

HaloManager& GetHaloManager()
{
    return *static_cast<HaloManager*>(GetManagerFromContext(kHaloManager));
}
