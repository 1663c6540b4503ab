#pragma once

// Sprites made from code and from hand-built stored bytes (any geometry), on the mesh fixture.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/StoredBytes.h"

struct StoredSprite
{
    int textureID = 0;
    Rectf rect{0, 0, 100, 100};
    Vector2f offset{0, 0};
    Rectf textureRect{0, 0, 100, 100};
    Vector2f textureRectOffset{0, 0};
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    uint32_t settingsRaw = kSpriteSettingsUVsFromPositions;
    Vector4f uvTransform{100, 50, 100, 50};

    // The bytes Sprite::Transfer reads, field by field.
    dynamic_array<uint8_t> Bytes() const
    {
        StoredBytes b;
        b.String("stored");
        b.Float(rect.x).Float(rect.y).Float(rect.width).Float(rect.height);
        b.Float(offset.x).Float(offset.y);
        b.Float(0).Float(0).Float(0).Float(0); // border
        b.Float(100).UInt32(0);                // pixels to units, extrude
        b.Int32(textureID).Int32(0);
        b.Int32(int32_t(vertices.size()));
        for (const Vector3f& v : vertices)
            b.Float(v.x).Float(v.y).Float(v.z);
        b.Int32(int32_t(indices.size()));
        for (uint16_t i : indices)
            b.Int16(int16_t(i));
        b.Align();
        b.Float(textureRect.x).Float(textureRect.y).Float(textureRect.width).Float(textureRect.height);
        b.Float(textureRectOffset.x).Float(textureRectOffset.y);
        b.UInt32(settingsRaw);
        b.Float(uvTransform.x).Float(uvTransform.y).Float(uvTransform.z).Float(uvTransform.w);
        return b.Bytes();
    }
};

class SpriteFixture : public MeshFixture
{
protected:
    Texture2D& NewTexture(int width, int height)
    {
        Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        texture.InitTexture(width, height, kTexFormatRGBA32);
        return texture;
    }

    Sprite& NewSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot)
    {
        Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        sprite.Initialize(texture, rect, pivot, 100, 0, kSpriteMeshTypeFullRect, Vector4f());
        sprite.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }

    // A sprite read from stored bytes, not yet awake.
    Sprite& ReadSprite(const StoredSprite& stored)
    {
        Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        ReadObjectFromVector(&sprite, stored.Bytes());
        return sprite;
    }

    // A stored sprite of `vertexCount` vertices and `indexCount` indices (all 0). Left asleep, the
    // index count need not be a multiple of 3 (awake, such a sprite keeps no geometry).
    Sprite& SpriteWithGeometry(int vertexCount, int indexCount, bool awake = true)
    {
        StoredSprite stored;
        stored.vertices.assign(size_t(vertexCount), Vector3f(0.5F, 0.5F, 0));
        stored.indices.assign(size_t(indexCount), 0);
        Sprite& sprite = ReadSprite(stored);
        if (awake)
            sprite.AwakeFromLoad(kDefaultAwakeFromLoad);
        return sprite;
    }
};
