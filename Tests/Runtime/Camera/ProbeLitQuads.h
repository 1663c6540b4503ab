#pragma once

// Two mesh renderers that use light probes, square quads facing a camera on the -z side, centred at
// x = -offset and x = +offset at depth z; and a probe set built in code around them whose L0 level
// grows with x (0 at the box's left side, `rightLevel` at its right), handed to lightmap settings
// of their own in the manager context. Destroy() undoes it all before the device goes.

#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Runtime/Camera/LightProbeBlock.h"
#include "Tests/Support/SceneBuilder.h"

struct ProbeLitQuads
{
    // False when the probe set could not be built.
    bool Build(Quarn::Material& material, float offset, float half, float z, float rightLevel)
    {
        mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        const Vector3f positions[4] = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        for (float x : {-offset, offset})
        {
            Quarn::GameObject& gameObject = NewGameObject("Probe lit");
            gameObject.GetComponentTransform().SetPosition(Vector3f(x, 0, z));
            MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(gameObject, ClassID_MeshRenderer);
            renderer.SetSharedMesh(PPtr<Mesh>(mesh));
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Quarn::Material>(&material), 0);
            renderer.SetUseLightProbes(true);
            renderers.push_back(&renderer);
        }
        const float reach = offset + 2 * half;
        const Vector3f low(-reach, -reach, z - 1), high(reach, reach, z + 1);
        const float width = high.x - low.x;
        const bool built = FillProbeBox(probes.GetData(), low, high,
                                        [&](const Vector3f& p) { return rightLevel * (p.x - low.x) / width; });
        settings = static_cast<LightmapSettings*>(
            Object::Produce(ClassID_LightmapSettings, 0, kMemBaseObject, kObjectCreateLocked));
        settings->Reset();
        settings->SetLightmapsMode(LightmapSettings::kSingleLightmapsMode);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(kLightmapSettings, settings);
        UseProbes(true);
        // Renderers join the scene at the frame's renderer update.
        RenderManager::UpdateAllRenderers();
        return built;
    }
    void UseProbes(bool use) { settings->SetBuiltLightProbes(use ? &probes : nullptr); }
    void Destroy()
    {
        SetManagerPtrInContext(kLightmapSettings, nullptr);
        if (settings != nullptr)
            DestroySingleObject(settings);
        for (MeshRenderer* renderer : renderers)
            DestroyObjectHighLevel(&renderer->GetGameObject());
        if (mesh != nullptr)
            DestroySingleObject(mesh);
        settings = nullptr;
        renderers.clear();
        mesh = nullptr;
    }

    LightmapSettings* settings = nullptr;
    LightProbes probes;
    std::vector<MeshRenderer*> renderers;
    Mesh* mesh = nullptr;
};
