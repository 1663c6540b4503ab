#pragma once

// Sprites: a rectangle of a texture with a pivot, drawn as a small mesh in world units around the
// pivot (positions are texture pixels divided by the pixels per unit).

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

// Bits of SpriteRenderData::settingsRaw.
enum
{
    kSpriteSettingsPackingMask = 0x3,    // 1: not rectangle-packed, textureRect invalid
    kSpriteSettingsTightMesh = 0x40,     // the mesh is a tight outline, not the rectangle
    kSpriteSettingsUVsFromPositions = 0x80, // uv derived from positions through uvTransform
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect{0, 0, 0, 0};
    Vector2f textureRectOffset{0, 0};
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1, 0, 1, 0};
    bool uvsDirty = true; // not stored

    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    // Recomputes every vertex's texture coordinate when the coordinates are dirty and the texture exists.
    void CalculateUVs();

    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Sprite : public NamedObject
{
    REGISTER_DERIVED_CLASS(Sprite, NamedObject)

    Sprite(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, uint32_t extrude,
                    SpriteMeshType meshType, const Vector4f& border);

    const SpriteRenderData& GetRenderDataForPlayMode() const { return m_RD; }
    // Outline paths of the opaque pixels in world units around the pivot; a negative extrude takes
    // the sprite's own.
    void GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection,
                         std::vector<dynamic_array<Vector2f>>& outline, int extrude);
    // The local bounds of the rectangle around the pivot, moved by the offset; never flat in z.
    AABB GetBounds(const Vector2f& offset) const;
    Vector4f GetOuterUVs(bool unused = false) const;
    Vector4f GetInnerUVs(bool unused = false) const;
    Vector4f GetPadding(bool unused = false) const;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }

    // Called by batched draws that read the arrays; destruction waits for the fence.
    void SetCurrentCPUFence(uint32_t fence)
    {
        m_CurrentCPUFence = fence;
        m_WaitOnCPUFence = true;
    }
    void WaitOnRenderThreadUse();
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }

    // Marks every loaded sprite's texture coordinates dirty (all textures were reloaded).
    static void ReloadAll();

protected:
    ~Sprite() override;

private:
    bool GetDeviceSize(float& width, float& height) const;

    Rectf m_Rect{0, 0, 0, 0};
    Vector2f m_Offset{0, 0};
    Vector4f m_Border{0, 0, 0, 0};
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0F;
    uint32_t m_Extrude = 0;
    uint32_t m_CurrentCPUFence = 0;
    bool m_WaitOnCPUFence = false;
    IntermediateUsers m_IntermediateUsers;
};

// The channels sprite geometry is written with: position, colour and uv always, normal and
// tangent when the shader reads them.
class ChannelAssigns;
uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels);

void RegisterClass_Sprite();
