#pragma once

// The per-scene manager (context slot 17) that carries the baked occlusion data: the kit's tome as a
// byte image, the renderer each tome object stands for and the portals of its gates. Loading it
// asks the render scene to rebuild its occlusion set-up before the next camera renders.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class OcclusionPortal;
class Renderer;
namespace Umbra
{
class Tome;
}

class SceneSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(SceneSettings, LevelGameManager)

    SceneSettings(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    const Umbra::Tome* GetUmbraTome() const { return m_Tome; }
    std::vector<PPtr<Renderer> >& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    std::vector<PPtr<OcclusionPortal> >& GetPVSPortalsArray() { return m_PVSPortalsArray; }
    // Tells the render scene this settings object's data: the tome and the listed renderers' and
    // portals' ids.
    void HandOcclusionDataToScene();

protected:
    ~SceneSettings() override;

private:
    // Loads (and owns) a tome from the image; a tome of an older format is refused with a warning.
    void LoadTome(const dynamic_array<uint8_t>& image);

    const Umbra::Tome* m_Tome;
    std::vector<PPtr<Renderer> > m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal> > m_PVSPortalsArray;
};

void RegisterClass_SceneSettings();
SceneSettings* GetSceneSettingsPtr();
