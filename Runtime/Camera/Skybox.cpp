#include "Runtime/Camera/Skybox.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"

IMPLEMENT_CLASS(Skybox)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Skybox)

const float kSkyboxVB[24][5] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},    {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},
    {1, 1, -1, 0, 1},   {-1, 1, -1, 1, 1},  {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},
    {1, 1, 1, 0, 1},    {1, 1, -1, 1, 1},   {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},
    {-1, 1, -1, 0, 1},  {-1, 1, 1, 1, 1},   {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},   {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},   {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},
};

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Skybox::~Skybox() {}

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Skybox)

Quarn::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

void Skybox::SetMaterial(Quarn::Material* material)
{
    m_CustomSkybox = material;
}

void Skybox::RenderSkybox(Quarn::Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);

    Matrix4x4f world;
    const Vector3f position = camera.GetPosition();
    if (camera.GetStereoEnabled())
    {
        const float scale = camera.GetFar() * 0.99f * 0.57735026f;
        world.SetTranslate(position);
        world.Scale(Vector3f(scale, scale, scale));
    }
    else
    {
        const float skyNear = camera.GetNear() * 0.01f;
        const float skyScale = camera.GetFar() * 10.0f;
        world.SetTranslate(position);
        world.Scale(Vector3f(skyScale, skyScale, skyScale));
        Matrix4x4f projection;
        if (camera.GetOrthographic())
            projection.SetIdentity();
        else
            camera.GetSkyboxProjectionMatrix(skyNear, projection);
        // Just in front of the far plane, whatever the cube's size.
        projection.Get(2, 2) = -0.999999f;
        projection.Get(3, 2) = -1.0f;
        projection.Get(2, 3) = -1.999999f * skyNear;
        device.SetProjectionMatrix(projection);
    }
    device.SetWorldMatrix(world.GetPtr());

    const int passCount = material->GetPassCount();
    if (passCount == 6)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            if (!vbo.GetChunk(channels, 4, 0, DynamicVBO::kChunkQuads, &vertices, nullptr))
                continue;
            std::memcpy(vertices, kSkyboxVB[face * 4], 4 * sizeof(kSkyboxVB[0]));
            vbo.ReleaseChunk(4, 0);
            if (const ChannelAssigns* assigns = material->SetPassWithShader(face, shader, 0))
                vbo.DrawChunk(*assigns);
        }
        return;
    }
    for (int pass = 0; pass < passCount; ++pass)
    {
        material->SetPassWithShader(pass, shader, 0);
        device.ImmediateBegin(kPrimitiveQuads);
        for (const float* v : kSkyboxVB)
        {
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
            device.ImmediateVertex(v[0], v[1], v[2]);
        }
        device.ImmediateEnd();
    }
}

Quarn::Material* Camera::GetSkyboxMaterial() const
{
    const Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (const Skybox* skybox = gameObject != nullptr ? gameObject->QueryComponent<Skybox>() : nullptr)
        if (skybox->GetEnabled())
            if (Quarn::Material* material = skybox->GetMaterial())
                return material;
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? static_cast<Quarn::Material*>(settings->m_SkyboxMaterial) : nullptr;
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    if (Quarn::Material* material = GetSkyboxMaterial())
        Skybox::RenderSkybox(material, *this);
}
