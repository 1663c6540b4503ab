#pragma once

// Geometry traced from a sprite's pixels: the outline paths of its opaque area and the tight
// triangle mesh, both in the sprite's local space (world units around the pivot).

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;
struct SpriteVertex;
struct Vector4f;

typedef dynamic_array<Vector2f> SpritePath;

// The pixel region of `rect` on a W x H texture: floor of the left and bottom edges, ceiling of
// the right and top ones, the right and top cut at the texture. True when the rectangle lies out
// of range (starts left of or below the texture, or ends more than one pixel beyond it).
bool GetSpriteMeshRectPixelBounds(int width, int height, const Rectf& rect, int& x0, int& y0, int& x1, int& y1);

// The generator's detail for a requested one (0..1 kept fraction, negative: automatic) and its
// extrusion for a requested one.
float SpriteOutlineGeneratorDetail(float detail);
uint32_t SpriteOutlineGeneratorExtrude(uint32_t extrude);

// Places generated mesh points (region pixels) into sprite vertices, turning every triangle round.
// False, with the outputs untouched, when there are more points than 16-bit indices can address.
struct SpriteRegionToLocal
{
    float ex = 0, ey = 0, pixelsToUnits = 1;
    Vector2f Convert(const Vector2f& regionPoint) const;
};
bool StoreSpriteMesh(const std::vector<Vector2f>& points, const std::vector<int32_t>& indices,
                     const SpriteRegionToLocal& toLocal, std::vector<SpriteVertex>& vertices,
                     std::vector<uint16_t>& outIndices);

// Traces the sprite's region of the texture and writes the requested outputs (null ones are
// skipped). A missing or unreadable texture, or a region outside it, leaves every output as it
// was. Returns false only when a mesh was asked for and has too many vertices for 16-bit indices
// (the mesh outputs are then untouched).
bool GenerateSpriteOutline(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, uint8_t alphaTolerance, bool holeDetection, uint32_t extrude, int32_t mode,
                           std::vector<SpritePath>* outline, std::vector<SpriteVertex>* vertices,
                           std::vector<uint16_t>* indices, Rectf* rectOut, Vector4f* uvTransformOut);
