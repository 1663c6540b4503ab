/*
 * Wraps a texture in a full-size sprite and keeps the two together, so that one call can later
 * destroy both.
 */
#include "Scripts/VX/Containers/vxSpriteContainer.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"

using QuarnEngine::Texture2D;

namespace vx
{
Ref<vxSpriteContainer> vxSpriteContainer::Create(Ref<Texture2D> a_rTexture)
{
    // The name is read before the other overload can put its fallback in place, hence the need for
    // a real texture here.
    return Create(a_rTexture, a_rTexture->get_name());
}

Ref<vxSpriteContainer> vxSpriteContainer::Create(Ref<Texture2D> a_rTexture, Ref<System::String> a_oName)
{
    Ref<vxSpriteContainer> container = Oxbind::New<vxSpriteContainer>();
    // The engine's own comparison, which is also true for a texture that has been destroyed.
    if (QuarnEngine::Object::op_Equality(a_rTexture, nullptr))
    {
        a_rTexture = Oxbind::New<Texture2D>(1, 1, QuarnEngine::TextureFormat::ARGB32, false);
        a_rTexture->SetPixel(0, 0, QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F));
        // SetPixel changes only the copy in main memory; Apply sends it to the graphics card.
        a_rTexture->Apply();
    }
    container->texture = a_rTexture;
    // A texture passed in by the caller is renamed too, not just the fallback.
    a_rTexture->set_name(a_oName);
    // In pixels: a 64 x 32 texture gives (0, 0, 64, 32). The pivot below is a fraction of this
    // rectangle.
    const QuarnEngine::Rect whole(0.0F, 0.0F, float(a_rTexture->get_width()), float(a_rTexture->get_height()));
    container->sprite = QuarnEngine::Sprite::Create(a_rTexture, whole, QuarnEngine::Vector2(0.5F, 0.5F));
    container->sprite->set_name(a_oName);
    return container;
}

// Takes the texture even when the caller supplied it, so it must not be in use elsewhere.
void vxSpriteContainer::Destroy(Ref<vxSpriteContainer> a_rThumbnail)
{
    QuarnEngine::Object::Destroy(a_rThumbnail->sprite);
    QuarnEngine::Object::Destroy(a_rThumbnail->texture);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxSpriteContainer)
void vx::vxSpriteContainer::Bind(Oxbind::ClassBuilder<vxSpriteContainer>& c)
{
    c.Serializable();
    c.Field("sprite", &vxSpriteContainer::sprite);
    c.Field("texture", &vxSpriteContainer::texture);
    c.Method("Create", static_cast<Ref<vxSpriteContainer> (*)(Ref<Texture2D>)>(&vxSpriteContainer::Create));
    c.Method("Create", static_cast<Ref<vxSpriteContainer> (*)(Ref<Texture2D>, Ref<System::String>)>(&vxSpriteContainer::Create));
    c.Method("Destroy", &vxSpriteContainer::Destroy);
}
