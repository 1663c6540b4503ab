#pragma once

// The materials a terrain's quad tree draws with: near patches in passes of four splat layers (a
// first-pass shader, then add passes blending on top), far patches with one material over the
// base map. The shaders come from the template material when there is one, else from fixed names.

#include "Runtime/BaseClasses/PPtr.h"

class Shader;
class TerrainData;
namespace Quarn { class Material; }

class SplatMaterials
{
public:
    enum { kMaxPasses = 32, kLayersPerPass = 4 };

    explicit SplatMaterials(PPtr<TerrainData> terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // The pass materials; count receives the number of passes to draw. The template may be null.
    Quarn::Material** GetMaterials(Quarn::Material* materialTemplate, int& count);
    Quarn::Material* GetSplatBaseMaterial(Quarn::Material* materialTemplate);
    void Cleanup();

private:
    void LoadSplatShaders(Quarn::Material* materialTemplate);
    void SetupSplat(Quarn::Material& material, int slot, int layer, bool setNormalMap);

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BasemapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Quarn::Material* m_PassMaterials[kMaxPasses] = {};
    Quarn::Material* m_BaseMaterial = nullptr;
    Quarn::Material* m_Template = nullptr;
};
