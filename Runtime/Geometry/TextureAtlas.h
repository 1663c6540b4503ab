#pragma once

// Packs 2D textures side by side into one atlas texture (re-initialised by the packer) and gives
// every input its rectangle in the atlas, in normalised coordinates. The atlas grows in powers of
// two up to a maximum size; inputs shrink when even that is too small. DXT inputs stay compressed
// (whole blocks copied) while nothing is scaled.

#include "Runtime/Math/Rect.h"

class Texture2D;

// Duplicates are packed once and share a rectangle; a null input gets (0, 0, 0, 0).
bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int textureCount, Texture2D** textures,
                            RectT<float>* outRects, int padding, bool upload, bool markNoLongerReadable);
// The packer proper, for distinct non-null textures; textureOptions are InitTexture flags.
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int textureCount, Texture2D** textures,
                      RectT<float>* outRects, int padding, int textureOptions);

namespace TextureAtlasPacking
{
// One node of the packing tree; a node owns its children.
struct Node
{
    Node* m_Child[2] = {nullptr, nullptr};
    RectT<float> m_NodeRect;
    bool m_Taken = false;

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { Reset(); }
    void Reset();
    // The leaf that takes a width x height image, or null.
    Node* Insert(float width, float height, float padding, bool alignTo4);
};
} // namespace TextureAtlasPacking
