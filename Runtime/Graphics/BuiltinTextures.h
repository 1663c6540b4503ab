#pragma once

// The small textures no asset carries: constant colours, a flat normal map, a grayscale ramp, the
// halo and light-attenuation lookups, a random-rotation texture, a dither mask for level-of-detail
// cross-fades and one default texture per dimension. Made once per process and bound to the
// device's built-in texture slots.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"

class Cubemap;
class Texture2D;

namespace builtintex
{
void GenerateBuiltinTextures();
// Binds the device's built-in slots to the existing textures.
void ReinitBuiltinTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
TextureID GetBlackTextureID();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
// Valid dimensions are 0 to 5; others give 0.
TextureID GetDefaultTexture(TextureDimension dim);

// The device slot a built-in texture property is bound through, and its property id.
enum { kBuiltinSlotCount = 14 };
int GetBuiltinSlotPropertyID(int slot);

// A cube map of size x size per face, the function called for each texel of faces +X, -X, +Y, -Y, +Z,
// -Z in turn, rows then columns, with the texel and the direction it stands for (face coordinates
// from -1 up).
typedef void (*CubeTexelFunction)(uint8_t* texel, const float direction[3]);
Cubemap* BuildCubeTexture(int size, TextureFormat format, CubeTexelFunction function);

// Forgets the textures, the generated flag and the rotation generator's state (tests and engine
// clean-up; the objects stay).
void ResetBuiltinTextures();
} // namespace builtintex
