// QuarnEngine.Sprite, SpriteRenderer, Sprites.DataUtility, Gradient and Gizmos: sprites made from a
// rectangle of a texture and their geometry, a sprite renderer's sprite and colour, the coordinates,
// padding and minimum size the canvas UI's images are built from, the life cycle of the native
// gradient a script gradient owns, and the gizmo calls, which draw nothing in the player.
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/Gradient.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Sprites/DataUtility.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace
{
using SpriteSelf = ReadOnlyScriptingObjectOfType<Sprite>;
using SpriteRendererSelf = ReadOnlyScriptingObjectOfType<SpriteRenderer>;

// Render data packed into an atlas (bit 0) but not as a rectangle (bit 1): no texture rectangle.
const uint32_t kPackedNotAsRectangle = 1;

// Inside the texture, edges included. Negative or NaN numbers are refused as well: the sprite's
// outline would read outside the texture.
bool FitsTexture(const Rectf& rect, const Texture2D& texture)
{
    if (!(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0))
        return false;
    return !(rect.x + rect.width > float(texture.GetDataWidth())) && !(rect.y + rect.height > float(texture.GetDataHeight()));
}

ScriptingObject* Sprite_CUSTOM_INTERNAL_CALL_Create(ReadOnlyScriptingObjectOfType<Texture2D> texture, const Rectf& rect,
                                                    const Vector2f& pivot, float pixelsPerUnit, unsigned int extrude, int meshType,
                                                    const Vector4f& border)
{
    if (Scripting::GetInstanceIDFromScriptingWrapper(texture.GetScriptingObject()) == 0)
        return nullptr;
    Texture2D& source = texture.GetReference();
    if (!FitsTexture(rect, source))
        Scripting::RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.x, rect.y, rect.width,
                                          rect.height, source.GetDataWidth(), source.GetDataHeight());
    Sprite* sprite = CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    sprite->Initialize(&source, rect, pivot, pixelsPerUnit, extrude, static_cast<SpriteMeshType>(meshType), border);
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(sprite);
}

Rectf Sprite_Get_Custom_PropRect(SpriteSelf self)
{
    return self.GetReference().GetRect();
}

float Sprite_Get_Custom_PropPixelsPerUnit(SpriteSelf self)
{
    return self.GetReference().GetPixelsToUnits();
}

ScriptingObject* Sprite_Get_Custom_PropTexture(SpriteSelf self)
{
    Texture2D* texture = self.GetReference().GetRenderDataForPlayMode().texture;
    return texture != nullptr ? Scripting::ScriptingWrapperFor(texture) : nullptr;
}

Rectf Sprite_Get_Custom_PropTextureRect(SpriteSelf self)
{
    const SpriteRenderData& data = self.GetReference().GetRenderDataForPlayMode();
    if ((data.settingsRaw & kSpriteSettingsPackingMask) == kPackedNotAsRectangle)
        Scripting::RaiseMonoException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return data.textureRect;
}

Vector4f Sprite_Get_Custom_PropBorder(SpriteSelf self)
{
    return self.GetReference().GetBorder();
}

// A null or destroyed sprite: the empty reference, or one that no longer resolves.
void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(SpriteRendererSelf self, SpriteSelf sprite)
{
    self.GetReference().SetSprite(sprite);
}

void SpriteRenderer_CUSTOM_INTERNAL_get_color(SpriteRendererSelf self, ColorRGBAf& color)
{
    color = self.GetReference().GetColor();
}

// The field only; nothing else is told.
void SpriteRenderer_CUSTOM_INTERNAL_set_color(SpriteRendererSelf self, const ColorRGBAf& color)
{
    self.GetReference().SetColor(color);
}

Vector4f DataUtility_CUSTOM_GetInnerUV(SpriteSelf sprite)
{
    return sprite.GetReference().GetInnerUVs(true);
}

Vector4f DataUtility_CUSTOM_GetOuterUV(SpriteSelf sprite)
{
    return sprite.GetReference().GetOuterUVs(true);
}

Vector4f DataUtility_CUSTOM_GetPadding(SpriteSelf sprite)
{
    return sprite.GetReference().GetPadding(true);
}

void DataUtility_CUSTOM_Internal_GetMinSize(SpriteSelf sprite, Vector2f& output)
{
    const Vector4f& border = sprite.GetReference().GetBorder();
    output = Vector2f(border.x + border.z, border.y + border.w);
}

void Gradient_CUSTOM_Init(ScriptingObjectWithIntPtrField<GradientNEW> self)
{
    if (self.IsNull())
        return;
    self.SetPtr(QUARN_NEW(GradientNEW, kMemDefault)());
}

// Clears m_Ptr, so that a second release (a direct call, then the finaliser) frees nothing.
void Gradient_CUSTOM_Cleanup(ScriptingObjectWithIntPtrField<GradientNEW> self)
{
    if (GradientNEW* gradient = self.GetPtr())
    {
        self.SetPtr(nullptr);
        QUARN_DELETE(gradient, kMemDefault);
    }
}

// The player draws no gizmos.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere(const Vector3f&, float) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere(const Vector3f&, float) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f&, const Vector3f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum(const Vector3f&, float, float, float, float) {}
void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf&) {}
void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f&) {}

void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf& color)
{
    color = ColorRGBAf(1, 1, 1, 1);
}
} // namespace

QUARN_ICALLS_SPRITE(QUARN_DEFINE_ICALL_REGISTRAR)
