#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/Internal/TerrainTransfer.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    TerrainTransfer::Bounds(transfer, bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor", TerrainTransfer::kCompoundMathFlag);
    transfer.Transfer(dryColor, "dryColor", TerrainTransfer::kCompoundMathFlag);
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
}

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint", TerrainTransfer::kCompoundMathFlag);
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    if constexpr (TransferFunction::kIsReading)
        ValidateOrClear();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(DetailPatch)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(DetailPrototype)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(DetailDatabase)

void DetailDatabase::ValidateOrClear()
{
    const char* name = m_Owner != nullptr ? m_Owner->GetName() : "";
    const int instanceID = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;

    // The patch grid: patch count squared patches of samples x samples counts per slot.
    const int64_t patchCount = m_PatchCount;
    if (patchCount < 0 || m_PatchSamples < 0 || int64_t(m_Patches.size()) != patchCount * patchCount)
    {
        ErrorStringObject(Format("Terrain data '%s' has a corrupt detail map (%zu patches for %d x %d, %d samples a side); its details are removed.",
                                 name, m_Patches.size(), m_PatchCount, m_PatchCount, m_PatchSamples),
                          instanceID);
        m_Patches.clear();
        m_PatchCount = 0;
        if (m_PatchSamples < 0)
            m_PatchSamples = 0;
    }

    const uint64_t samplesPerSlot = uint64_t(m_PatchSamples) * uint64_t(m_PatchSamples);
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        DetailPatch& patch = m_Patches[i];
        const char* problem = nullptr;
        // Divided rather than multiplied: a huge sample count must not wrap into a match.
        const uint64_t counts = patch.numberOfObjects.size();
        if (counts != 0 && (samplesPerSlot == 0 || counts % samplesPerSlot != 0 || counts / samplesPerSlot != patch.layerIndices.size()))
            problem = "its object counts do not match its layers";
        for (uint8_t layer : patch.layerIndices)
            if (layer >= m_DetailPrototypes.size())
                problem = "a layer names a missing detail prototype";
        if (problem == nullptr)
            continue;
        ErrorStringObject(Format("Terrain data '%s' has a corrupt detail patch %zu (%s); the patch is emptied.", name, i, problem), instanceID);
        patch.layerIndices.clear();
        patch.numberOfObjects.clear();
    }

    // Packed on the loading thread, one texture per prototype: any other length cannot be mapped.
    if (!m_PreloadTextureAtlasData.empty() && m_PreloadTextureAtlasData.size() != m_DetailPrototypes.size())
    {
        ErrorStringObject(Format("Terrain data '%s' has %zu detail atlas textures for %zu detail prototypes; the list is ignored.", name,
                                 m_PreloadTextureAtlasData.size(), m_DetailPrototypes.size()),
                          instanceID);
        m_PreloadTextureAtlasData.clear();
    }
}
