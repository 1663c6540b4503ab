/*
 * Owns a level's baked occlusion tome and passes it to the global render scene. Transfer reads the
 * serialized bytes and has LoadTome build the tome; AwakeFromLoad then hands it over and requests
 * a rebuild. The scene can hold the same pointer, so it must let go before the tome is freed here.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(SceneSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SceneSettings)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SceneSettings)

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Tome(nullptr) {}

SceneSettings::~SceneSettings()
{
    Quarn::Scene& scene = Quarn::GetScene();
    // The scene can refer to the tome in two places, so each is checked on its own before the
    // free. Comparing pointers leaves alone a tome that another settings object has handed over.
    if (m_Tome != nullptr && scene.GetUmbraTome() == m_Tome)
        scene.CleanupPVSAndRequestRebuild();
    if (m_Tome != nullptr && scene.GetOcclusionSourceTome() == m_Tome)
        scene.SetOcclusionSource(nullptr, dynamic_array<int>());
    Umbra::TomeLoader::freeTome(m_Tome);
}

void SceneSettings::InitializeClass()
{
    Quarn::Scene::InitializeClass();
}

void SceneSettings::CleanupClass()
{
    Quarn::Scene::CleanupClass();
}

void SceneSettings::LoadTome(const dynamic_array<uint8_t>& image)
{
    Quarn::Scene& scene = Quarn::GetScene();
    if (m_Tome != nullptr && scene.GetOcclusionSourceTome() == m_Tome)
    {
        scene.CleanupUmbra();
        scene.SetOcclusionSource(nullptr, dynamic_array<int>());
    }
    Umbra::TomeLoader::freeTome(m_Tome);
    // Cleared at once, so an empty image leaves no tome rather than a freed pointer.
    m_Tome = nullptr;
    if (image.empty())
        return;
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(image.data(), image.size());
    if (tome != nullptr && tome->getStatus() != 0)
    {
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        Umbra::TomeLoader::freeTome(tome);
        tome = nullptr;
    }
    else if (tome == nullptr)
        WarningString("The occlusion culling data is damaged. Please rebake the occlusion culling data.");
    m_Tome = tome;
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    dynamic_array<uint8_t> image(kMemTempAlloc);
    if constexpr (TransferFunction::kIsWriting)
    {
        // Without a tome an empty array is written, which reads back as no tome.
        if (m_Tome != nullptr)
            image.assign(m_Tome->getImage(), m_Tome->getImage() + m_Tome->getSize());
    }
    transfer.Transfer(image, "m_PVSData");
    // The byte array can end at any offset, so reading and writing must both align before the next
    // field.
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        LoadTome(image);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

void SceneSettings::HandOcclusionDataToScene()
{
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    // Unresolved entries are not filtered out, so positions in the list stay as serialized.
    for (const PPtr<Renderer>& renderer : m_PVSObjectsArray)
        instanceIDs.push_back(renderer.GetInstanceID());
    dynamic_array<int> portalIDs(kMemTempAlloc);
    for (const PPtr<OcclusionPortal>& portal : m_PVSPortalsArray)
        portalIDs.push_back(portal.GetInstanceID());
    Quarn::GetScene().SetOcclusionSource(m_Tome, instanceIDs, portalIDs);
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Must precede the request below, so that the rebuild works from this object's data.
    HandOcclusionDataToScene();
    Quarn::GetScene().CleanupPVSAndRequestRebuild();
}

SceneSettings* GetSceneSettingsPtr()
{
    return static_cast<SceneSettings*>(GetManagerPtrFromContext(kSceneSettings));
}
