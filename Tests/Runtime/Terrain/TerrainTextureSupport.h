#pragma once

// What the terrain's read-back tests make: splat textures, terrain data, and the removal of a
// terrain they started.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Tests/Support/GLContextFixture.h"

// A square RGBA32 texture of the texels (rows bottom first), uploaded.
inline Texture2D* NewRGBA32Texture(int side, const std::vector<QuarnTest::RGBA8>& texels)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemBaseObject);
    texture->ResizeWithFormat(side, side, kTexFormatRGBA32, false);
    for (int i = 0; i < side * side; ++i)
        std::memcpy(texture->GetRawImageData() + 4 * i, &texels[size_t(i)], 4);
    texture->UpdateImageData();
    return texture;
}

// Terrain data of 129 x 129 samples one unit apart (x major), 64 high, its patches computed.
inline TerrainData* NewTerrainData(const std::vector<int16_t>& heights)
{
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
    data->GetHeightmap().SetData(3, Vector3f(1, 64, 1), heights);
    std::vector<int> recomputed;
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    return data;
}

// The terrain leaves the manager, stops and lets its renderer go.
inline void RemoveStartedTerrain(TerrainInstance& terrain)
{
    GetITerrainManager()->RemoveTerrain(&terrain);
    terrain.OnDisable();
    terrain.Flush();
}
