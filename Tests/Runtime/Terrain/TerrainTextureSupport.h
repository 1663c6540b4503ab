#pragma once

// Splat textures of the terrain's read-back tests.

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/Texture2D.h"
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
