// The graphic scene tests' own script assembly: a plain graphic counting its rebuilds, vertex and
// material modifiers, and a raycast filter.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicModifiers.h"
#include "Scripts/QuarnEngine/Renderer.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kGraphicSceneScriptsAssemblyName[] = "QuarnEngine.UI.GraphicTests.dll";

void RegisterGraphicSceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace GraphicSceneScripts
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

// Rewrites each vertex's x as x * scale + add, so the order of two of them shows in the result.
class VertexAffine final : public QuarnEngine::MonoBehaviour, public QuarnEngine::UI::IVertexModifier
{
    OXBIND_CLASS(VertexAffine, QuarnEngine::MonoBehaviour)
public:
    float scale = 1.0f;
    float add = 0.0f;
    void ModifyVertices(Oxbind::Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> verts) override;
};

// Keeps the material it was given and answers `replacement`.
class MaterialSwap final : public QuarnEngine::MonoBehaviour, public QuarnEngine::UI::IMaterialModifier
{
    OXBIND_CLASS(MaterialSwap, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<QuarnEngine::Material> received;
    Oxbind::Ref<QuarnEngine::Material> replacement;
    int32_t calls = 0;
    Oxbind::Ref<QuarnEngine::Material> GetModifiedMaterial(Oxbind::Ref<QuarnEngine::Material> baseMaterial) override;
};

// A raycast filter answering `valid`, counting the questions.
class RaycastFilter final : public QuarnEngine::MonoBehaviour, public QuarnEngine::ICanvasRaycastFilter
{
    OXBIND_CLASS(RaycastFilter, QuarnEngine::MonoBehaviour)
public:
    bool valid = true;
    int32_t asked = 0;
    bool IsRaycastLocationValid(QuarnEngine::Vector2 sp, Oxbind::Ref<QuarnEngine::Camera> eventCamera) override;
};
} // namespace GraphicSceneScripts
