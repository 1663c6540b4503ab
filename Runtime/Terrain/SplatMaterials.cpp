/*
 * Builds and refreshes the materials a terrain is drawn with. Both getters first resolve the
 * shaders through LoadSplatShaders, then create whichever materials are missing and fill in
 * textures from the terrain data's splat database. The materials belong to this object and are
 * reused between calls. A different template pointer destroys all of them, so a caller must not
 * hold on to returned pointers across calls.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Internal/TerrainShaders.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct SplatPropertyNames
{
    Lumaform::FastPropertyName mainTex, control, splat[4], normal[4];

    SplatPropertyNames()
    {
        static const char* const kSplatNameStrings[4] = {"_Splat0", "_Splat1", "_Splat2", "_Splat3"};
        static const char* const kSplatNormalNameStrings[4] = {"_Normal0", "_Normal1", "_Normal2", "_Normal3"};
        mainTex.Init("_MainTex");
        control.Init("_Control");
        for (int k = 0; k < 4; ++k)
        {
            splat[k].Init(kSplatNameStrings[k]);
            normal[k].Init(kSplatNormalNameStrings[k]);
        }
    }
};

// The table is built on the first call and shared by every SplatMaterials afterwards.
const SplatPropertyNames& Names()
{
    static const SplatPropertyNames names;
    return names;
}

// Both callers assign the terrain's own textures after this copy; in the other order, template
// properties of the same name could replace them.
void CopyTemplate(Quarn::Material& material, Quarn::Material& materialTemplate)
{
    material.CopyPropertiesFromMaterial(materialTemplate);
    material.SetShaderKeywords(materialTemplate.GetShaderKeywords());
}

// Takes the pointer by reference so that the owner's slot becomes null, which the getters read as
// "create it again".
void DestroyMaterial(Quarn::Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}
} // namespace

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData)
{
    Names();
}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

// Forgetting the shaders along with the materials makes the next LoadSplatShaders search again,
// because a null m_BasemapShader defeats its early return.
void SplatMaterials::Cleanup()
{
    m_BasemapShader = m_FirstPassShader = m_AddPassShader = nullptr;
    for (Quarn::Material*& material : m_PassMaterials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMaterial);
    m_Template = nullptr;
}

void SplatMaterials::LoadSplatShaders(Quarn::Material* materialTemplate)
{
    // m_BasemapShader doubles as the "already loaded" mark. As long as no base map shader can be
    // found, each call repeats the search.
    if (m_BasemapShader != nullptr && materialTemplate == m_Template)
        return;
    if (materialTemplate != m_Template)
    {
        // Existing materials were made from the old template's shaders, so they go first. Cleanup
        // also nulls m_Template, hence the assignment after it.
        Cleanup();
        m_Template = materialTemplate;
    }
    // The template's shader itself draws the first pass and names its two companions as
    // dependencies. Whatever is still null after this is looked up by fixed name below.
    if (Shader* shader = materialTemplate != nullptr ? materialTemplate->GetShader() : nullptr)
    {
        m_FirstPassShader = shader;
        m_AddPassShader = shader->GetDependency("AddPassShader");
        m_BasemapShader = shader->GetDependency("BaseMapShader");
    }
    if (m_BasemapShader == nullptr)
        m_BasemapShader = TerrainShaders::Find("Diffuse");
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = TerrainShaders::Find("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_AddPassShader == nullptr)
        m_AddPassShader = TerrainShaders::Find("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    if (m_FirstPassShader == nullptr || m_AddPassShader == nullptr)
    {
        // Diffuse stands in for a missing pass shader, and the error is reported even when that
        // lookup succeeds.
        Shader* diffuse = TerrainShaders::Find("Diffuse");
        if (m_FirstPassShader == nullptr)
            m_FirstPassShader = diffuse;
        if (m_AddPassShader == nullptr)
            m_AddPassShader = diffuse;
        ErrorString(TerrainShaders::kMissingShaders);
    }
}

// Walks the layers in order and changes material at every fourth one: layer 5 lands in pass 1,
// slot 1. The returned table is this object's own array, and count is 0 when the terrain data is
// gone.
Quarn::Material** SplatMaterials::GetMaterials(Quarn::Material* materialTemplate, int& count)
{
    LoadSplatShaders(materialTemplate);
    count = 0;
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return m_PassMaterials;
    SplatDatabase& splats = data->GetSplatDatabase();
    const int layers = int(splats.GetSplatPrototypes().size());
    // A terrain without layers still runs one round, which gives it a first pass with a null
    // control map and an emptied slot 0.
    int n = layers > 1 ? layers : 1;
    // The table holds 32 passes: further layers are not drawn.
    if (n > kMaxPasses * kLayersPerPass)
    {
        ErrorStringObject(Format("Terrain data '%s' has %d splat layers; only the first %d are drawn.", data->GetName(),
                                 layers, kMaxPasses * kLayersPerPass),
                          data->GetInstanceID());
        n = kMaxPasses * kLayersPerPass;
    }
    const SplatPropertyNames& names = Names();
    Texture2D* basemap = splats.GetBasemap();
    int pass = -1;
    Quarn::Material* material = nullptr;
    for (int i = 0; i < n; ++i)
    {
        const int p = i / kLayersPerPass;
        if (p != pass)
        {
            pass = p;
            material = m_PassMaterials[p];
            if (material == nullptr)
            {
                Shader* shader = p == 0 ? m_FirstPassShader : m_AddPassShader;
                if (shader == nullptr)
                    break;
                material = Quarn::Material::CreateMaterial(*shader, Object::kHideAndDontSave);
                // Pass p is queued p places behind its shader's own queue, so the add passes come
                // after the pass they blend onto. This is done once, at creation; repeating it
                // would push the queue further each time.
                material->SetCustomRenderQueue(material->GetActualRenderQueue() + p);
                m_PassMaterials[p] = material;
            }
            // Copied on each call so that edits to the template reach materials that already
            // exist.
            if (materialTemplate != nullptr)
                CopyTemplate(*material, *materialTemplate);
            if (material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, basemap);
            // A shader that does not take four layers limits drawing to this pass.
            if (material->GetTag("SplatCount", false, "") != "4")
                break;
        }
        // Alphamap p carries the weights of layers 4p to 4p + 3, so pass 1 reads the map for
        // layers 4 to 7.
        material->SetTexture(names.control, layers > 0 ? splats.GetAlphaTexture(p) : nullptr);
        SetupSplat(*material, i - kLayersPerPass * p, i, true);
    }
    count = pass + 1;
    return m_PassMaterials;
}

// The terrain data must exist: the pointer is used here without a check, which GetMaterials has
// already made. A layer index outside the list empties the slot instead of leaving an earlier
// texture in it.
void SplatMaterials::SetupSplat(Quarn::Material& material, int slot, int layer, bool setNormalMap)
{
    const SplatPropertyNames& names = Names();
    const bool hasSplat = material.HasProperty(names.splat[slot]);
    const bool hasNormal = setNormalMap && material.HasProperty(names.normal[slot]);
    TerrainData* data = m_TerrainData;
    std::vector<SplatPrototype>& prototypes = data->GetSplatDatabase().GetSplatPrototypes();
    if (layer >= 0 && layer < int(prototypes.size()))
    {
        const SplatPrototype& splat = prototypes[size_t(layer)];
        const Heightmap& heightmap = data->GetHeightmap();
        const Vector3f& s = heightmap.GetScale();
        // Samples sit on cell corners, so a side has one cell fewer than samples: 513 samples
        // spaced 2 apart span 1024. With a tile size of 16 the texture then repeats 64 times.
        const Vector2f size(s.x * float(heightmap.GetWidth() - 1), s.z * float(heightmap.GetHeight() - 1));
        const Vector2f scale(size.x / splat.tileSize.x, size.y / splat.tileSize.y);
        // Turns an offset in terrain units into a fraction of a tile: 4 units on that terrain give
        // 64 * (4 / 1024) = 0.25.
        const Vector2f offset(scale.x * (splat.tileOffset.x / size.x), scale.y * (splat.tileOffset.y / size.y));
        if (hasSplat)
        {
            material.SetTexture(names.splat[slot], static_cast<Texture2D*>(splat.texture));
            material.SetTextureScale(names.splat[slot], scale);
            material.SetTextureOffset(names.splat[slot], offset);
        }
        if (hasNormal)
            material.SetTexture(names.normal[slot], static_cast<Texture2D*>(splat.normalMap));
        return;
    }
    if (hasSplat)
        material.SetTexture(names.splat[slot], nullptr);
    if (hasNormal)
        material.SetTexture(names.normal[slot], nullptr);
}

Quarn::Material* SplatMaterials::GetSplatBaseMaterial(Quarn::Material* materialTemplate)
{
    LoadSplatShaders(materialTemplate);
    const SplatPropertyNames& names = Names();
    // Without a template the texture is assigned only at creation. A material whose base map is
    // missing or was deleted is therefore dropped here and rebuilt below with the current one.
    if (m_BaseMaterial != nullptr && m_BaseMaterial->GetTexture(names.mainTex) == nullptr)
        DestroyMaterial(m_BaseMaterial);
    TerrainData* data = m_TerrainData;
    Texture2D* basemap = data != nullptr ? data->GetSplatDatabase().GetBasemap() : nullptr;
    if (m_BaseMaterial == nullptr && m_BasemapShader != nullptr)
    {
        m_BaseMaterial = Quarn::Material::CreateMaterial(*m_BasemapShader, Object::kHideAndDontSave);
        m_BaseMaterial->SetTexture(names.mainTex, basemap);
    }
    if (m_BaseMaterial != nullptr && materialTemplate != nullptr)
    {
        CopyTemplate(*m_BaseMaterial, *materialTemplate);
        // The copy may have brought in the template's main texture, so the base map is put back.
        m_BaseMaterial->SetTexture(names.mainTex, basemap);
    }
    return m_BaseMaterial;
}
