// Test scripts of cameras, renderers, materials, textures and render textures: they note what they
// see, keep the PNG files they encode and the instance ids of what they make for the tests to
// inspect engine-side.
#pragma once

#include <cstdint>
#include <vector>

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngineTests
{
using namespace QuarnEngine;

// PNG files the scripts encoded, in order (main thread).
std::vector<std::vector<uint8_t>>& ScriptPNGs();
// Instance ids of engine objects the scripts made or used, in the order each script documents.
std::vector<int32_t>& ScriptObjectIDs();

// A render texture given to a SolidColor camera, rendered, read back and encoded; a partial read
// of a wider one; a blit into the back buffer read back with no render texture active.
class RenderTexturePixels : public MonoBehaviour
{
    OXBIND_CLASS(RenderTexturePixels, MonoBehaviour)
public:
    void Start();
};

// Camera settings, conversions, the camera lists and the main camera; the light's colour.
class CameraQueries : public MonoBehaviour
{
    OXBIND_CLASS(CameraQueries, MonoBehaviour)
public:
    void Start();
};

// Materials by name and id, copies, the render queue; renderers' material slots and sorting. In the
// second frame (the colour space made linear by the test) a gamma colour property.
class MaterialTable : public MonoBehaviour
{
    OXBIND_CLASS(MaterialTable, MonoBehaviour)
public:
    void Start();
    void Update();
};

// Texture creation refusals, readability, mip-level sizes, render texture settings.
class TextureTable : public MonoBehaviour
{
    OXBIND_CLASS(TextureTable, MonoBehaviour)
public:
    void Start();
};

// Every kind of receiver destroyed, then called.
class DestroyedReceivers : public MonoBehaviour
{
    OXBIND_CLASS(DestroyedReceivers, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
