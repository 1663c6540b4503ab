#pragma once

// Shared by the light tests: an engine with the real camera, graphics settings and light classes on
// the recording device, and lights and cameras on game objects placed in code.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

class LightEngineTest : public EngineFixture
{
protected:
    EngineBootstrapOptions Options() const override
    {
        RegisterClass_Camera();
        RegisterClass_GraphicsSettings();
        RegisterClass_Light();
        return ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Light});
    }
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        EngineFixture::SetUp();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
        SetGfxDevice(nullptr);
    }

    // A light of the type at the position, rotated by the Euler angles (degrees); its transform's +z
    // is where it shines.
    static Light& NewLight(int type, const Vector3f& position, const Vector3f& euler = Vector3f(0, 0, 0))
    {
        Quarn::GameObject& gameObject = NewGameObject("Light");
        Transform& transform = gameObject.GetComponentTransform();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(euler * (3.14159265f / 180.0f)));
        Light& light = AddComponentOfClass<Light>(gameObject, ClassID_Light);
        light.SetType(type);
        return light;
    }
    // A perspective camera at the origin looking along +z.
    static Camera& NewCamera(float fov = 60.0f, float nearClip = 0.3f, float farClip = 100.0f)
    {
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetFov(fov);
        camera.SetNear(nearClip);
        camera.SetFar(farClip);
        camera.SetTargetTexture(nullptr);
        return camera;
    }

    RecordingGfxDevice m_Device;
};

// Registers the camera, graphics settings, light, shader and material classes; the options also
// probe the script mapper. For light tests that draw.
EngineBootstrapOptions LightAndMaterialEngineOptions();

// Lights with their halos and flares: also the render settings, the halo and flare classes, shaders
// and textures, with default render settings in the context.
class LightEffectsTest : public LightEngineTest
{
protected:
    EngineBootstrapOptions Options() const override;
    void SetUp() override;
    void TearDown() override;
    template<class T> static T& Make(int classID)
    {
        return *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    }
    // Registers a one-pass additive shader under the name (one name registry per test).
    static void AddAdditiveShader(const char* name);

    class RenderSettings* m_Settings = nullptr;
};
