// The UI scene tests' own script assembly: a plain graphic that counts its rebuilds.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Graphic.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kUISceneScriptsAssemblyName[] = "QuarnEngine.UI.SceneTests.dll";

void RegisterUISceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace UISceneScripts
{
// The base graphic's quad, with its geometry and material updates counted.
class PlainGraphic final : public QuarnEngine::UI::Graphic
{
    OXBIND_CLASS(PlainGraphic, QuarnEngine::UI::Graphic)
public:
    int32_t geometryUpdates = 0;
    int32_t materialUpdates = 0;

protected:
    void UpdateGeometry() override;
    void UpdateMaterial() override;
};
} // namespace UISceneScripts
