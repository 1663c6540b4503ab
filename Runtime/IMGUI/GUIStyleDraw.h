#pragma once
// What style drawing builds on: textures made from code, the GUI clip texture and blend material,
// and textures drawn with unscaled borders through that material.

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
class Texture2D;
namespace Quarn { class Material; }

typedef void (*GUITexturePixelGenerator)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);

// A new texture made from code (hidden, not saved), filled pixel by pixel and uploaded.
Texture2D* BuildTexture(int width, int height, TextureFormat format, GUITexturePixelGenerator generator, bool mipmaps);
// Calls the generator for every pixel, row by row.
void GenerateTexture(Texture2D& texture, GUITexturePixelGenerator generator);
// The 16 × 16 alpha texture, opaque inside a one-texel transparent border; made once and registered
// as the global "_GUIClipTexture".
Texture2D* InitializeGUIClipTexture();
// Materials of the built-in GUI shaders, made once (null without the shader).
Quarn::Material* GetGUIBlendMaterial();
Quarn::Material* GetGUITextMaterial();
// The borders are truncated to whole pixels, the colour clamped to 8 bits.
void DrawClippedTexture(const Rectf& rect, Texture* texture, float left, float right, float top, float bottom,
                        const ColorRGBAf& color);
