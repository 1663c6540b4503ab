#pragma once

// What every render loop does per object it draws: the world matrix (SetupObjectMatrix, kept in the
// device layer's batcher, which needs it too), the quality level's render options, whether a pass
// may draw under them, and the object's lightmap binding with its keywords.

#include <cmath>
#include <cstdint>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Math/Vector4.h"

struct ColorRGBAf;
class LightmapSettings;
class MinMaxAABB;
namespace Quarn
{
class Material;
}

// Bit 0: the current quality level has soft vegetation.
uint8_t GetCurrentRenderOptions();
// Every render option the pass of the material's active sub-shader requires is on.
bool CheckShouldRenderPass(int pass, Quarn::Material& material);
// Whether the index names a lightmap entry that has its first texture (index 255 never does).
bool HasLightmapEntry(const LightmapSettings* settings, int lightmapIndex);
// Binds the object's lightmap and switches the lightmap keywords; false (lightmapping off) when the
// index names no entry with a first texture.
bool SetupObjectLightmaps(const LightmapSettings& settings, unsigned lightmapIndex, const Vector4f& scaleOffset,
                          bool setMatrix);
// Bounds that contain nothing yet (+infinity to -infinity): anything encapsulated replaces them.
MinMaxAABB EmptyBounds();
// The render settings' ambient colour (black in a scene without them), linear when asked.
ColorRGBAf AmbientForLights(bool linear);

// The render loops' sort keys: an object's instance id, 0 for none.
template <class T>
inline int InstanceID(const T* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Whether two consecutive objects may share one draw set-up: scales within a millionth and LOD fades
// within a sixteenth draw alike, lightmap bindings must match exactly. Every render loop's batch
// test uses these.
inline bool SameScaleAndFade(float invScaleA, float lodFadeA, float invScaleB, float lodFadeB)
{
    return std::fabs(invScaleA - invScaleB) < 0.000001f && std::fabs(lodFadeA - lodFadeB) < 0.0625f;
}
inline bool SameLightmapBinding(int indexA, const Vector4f& scaleOffsetA, int indexB, const Vector4f& scaleOffsetB)
{
    return indexA == indexB && scaleOffsetA.x == scaleOffsetB.x && scaleOffsetA.y == scaleOffsetB.y &&
           scaleOffsetA.z == scaleOffsetB.z && scaleOffsetA.w == scaleOffsetB.w;
}
