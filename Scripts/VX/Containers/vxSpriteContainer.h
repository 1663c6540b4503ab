// vx.vxSpriteContainer: a sprite with the texture it was cut from, made and destroyed together.
#pragma once

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace vx
{
using Oxbind::Ref;

class vxSpriteContainer : public System::Object
{
    OXBIND_CLASS(vxSpriteContainer, System::Object)
public:
    Ref<QuarnEngine::Sprite> sprite;
    Ref<QuarnEngine::Texture2D> texture;

    // Named after the texture, which must be given.
    static Ref<vxSpriteContainer> Create(Ref<QuarnEngine::Texture2D> a_rTexture);
    // No texture: a 1 x 1 opaque white one. Texture and sprite take the name; the pivot is centred.
    static Ref<vxSpriteContainer> Create(Ref<QuarnEngine::Texture2D> a_rTexture, Ref<System::String> a_oName);
    // The sprite and its texture, at the end of the frame.
    static void Destroy(Ref<vxSpriteContainer> a_rThumbnail);
};
} // namespace vx
