// The camera fade: one class-wide screen overlay, a GUITexture of the screen's size, whose colour
// the colour tweens change. Its liveness is the engine's: a destroyed overlay counts as none.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/Texture.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using QuarnEngine::Color;
using QuarnEngine::Debug;
using QuarnEngine::GameObject;
using QuarnEngine::Texture2D;
using System::String;
using vx::daRuzuv;

namespace
{
// The reference alone says too little, as CameraFadeDestroy leaves it in cameraFade; op_Implicit
// asks the engine whether the object behind it still lives. A null reference answers false too.
bool FadeIsLive()
{
    return QuarnEngine::Object::op_Implicit(daRuzuv::cameraFade);
}

// Guard of the fade tweens. It logs when it refuses, where CameraFadeDepth, CameraFadeSwap and
// CameraFadeDestroy do nothing without a word.
bool CheckFade()
{
    if (FadeIsLive())
        return true;
    Debug::LogError("daRuzuv Error: You must first add a camera fade object with CameraFadeAdd() before atttempting to use camera fading."_s);
    return false;
}

// black: a black screen texture instead of the given one, made once the GUITexture is there.
Ref<GameObject> AddFade(Ref<Texture2D> texture, int32_t depth, bool black)
{
    // One overlay at a time: a second add gives null and leaves the live one with its texture and
    // depth. CameraFadeSwap and CameraFadeDepth change those.
    if (FadeIsLive())
        return nullptr;
    daRuzuv::cameraFade = New<GameObject>("daRuzuv Camera Fade"_s);
    // A GUITexture is placed in fractions of the screen, so 0.5, 0.5 is the middle; z carries the
    // depth.
    daRuzuv::cameraFade->get_transform()->set_position(QuarnEngine::Vector3(0.5F, 0.5F, static_cast<float>(depth)));
    Ref<QuarnEngine::GUITexture> element = daRuzuv::cameraFade->AddComponent<QuarnEngine::GUITexture>();
    // Past the liveness test, so a refused add fills no screen-sized texture.
    if (black)
        texture = daRuzuv::CameraTexture(Color(0.0F, 0.0F, 0.0F, 1.0F));
    element->set_texture(texture);
    // Alpha 0 hides the overlay until a tween raises it. Grey 0.5 is a GUITexture's neutral tint,
    // at which the texture shows its own colours.
    element->set_color(Color(0.5F, 0.5F, 0.5F, 0.0F));
    return daRuzuv::cameraFade;
}
} // namespace

Ref<Texture2D> daRuzuv::CameraTexture(Color color)
{
    Ref<Texture2D> texture =
        New<Texture2D>(QuarnEngine::Screen::get_width(), QuarnEngine::Screen::get_height(), QuarnEngine::TextureFormat::ARGB32, false);
    // Sized from the texture, so the array matches what SetPixels expects: a 1920 x 1080 screen
    // gives 2,073,600 pixels.
    Ref<Array<Color>> pixels = Array<Color>::New(texture->get_width() * texture->get_height());
    for (Color& pixel : *pixels)
        pixel = color;
    texture->SetPixels(pixels);
    // SetPixels changes the copy in main memory; Apply sends it to the graphics card, and without
    // it the colour would not show.
    texture->Apply();
    return texture;
}

Ref<GameObject> daRuzuv::CameraFadeAdd(Ref<Texture2D> texture, int32_t depth)
{
    return AddFade(texture, depth, false);
}

Ref<GameObject> daRuzuv::CameraFadeAdd(Ref<Texture2D> texture)
{
    return AddFade(texture, Defaults::cameraFadeDepth, false);
}

Ref<GameObject> daRuzuv::CameraFadeAdd()
{
    return AddFade(nullptr, Defaults::cameraFadeDepth, true);
}

void daRuzuv::CameraFadeDepth(int32_t depth)
{
    if (!FadeIsLive())
        return;
    Ref<QuarnEngine::Transform> transform = cameraFade->get_transform();
    const QuarnEngine::Vector3 position = transform->get_position();
    // x and y are written back as read, so the overlay stays where it is on the screen and moves
    // in depth alone.
    transform->set_position(QuarnEngine::Vector3(position.x, position.y, static_cast<float>(depth)));
}

void daRuzuv::CameraFadeSwap(Ref<Texture2D> texture)
{
    // The colour is left alone, so a swap in the middle of a fade keeps the alpha reached so far.
    if (FadeIsLive())
        cameraFade->GetComponent<QuarnEngine::GUITexture>()->set_texture(texture);
}

void daRuzuv::CameraFadeDestroy()
{
    // The reference stays: it tests as absent once the engine has destroyed the object.
    if (FadeIsLive())
        Destroy(cameraFade);
}

void daRuzuv::CameraFadeTo(Ref<Hashtable> args)
{
    // The overlay's GUITexture is the first kind the colour tween looks for, and "amount" becomes
    // the end's alpha: CameraFadeTo(1, 2) on a new overlay goes from alpha 0 to 1 with a "time" of
    // 2.
    if (CheckFade())
        ColorTo(cameraFade, args);
}

void daRuzuv::CameraFadeTo(float amount, float time)
{
    // Tested before the table is built. The table overload tests again, but is not reached without
    // an overlay, so the error is logged once.
    if (CheckFade())
        CameraFadeTo(Hash("amount", amount, "time", time));
}

void daRuzuv::CameraFadeFrom(Ref<Hashtable> args)
{
    // The overlay jumps to the given alpha and the tween brings it back to the one it had: on a
    // new overlay, CameraFadeFrom(1, 2) goes from 1 to 0.
    if (CheckFade())
        ColorFrom(cameraFade, args);
}

void daRuzuv::CameraFadeFrom(float amount, float time)
{
    if (CheckFade())
        CameraFadeFrom(Hash("amount", amount, "time", time));
}

void vx::BindCameraFade(ClassBuilder<daRuzuv>& c)
{
    using T = Ref<Texture2D>;
    using H = Ref<Hashtable>;
    c.Method("CameraTexture", &daRuzuv::CameraTexture);
    // The cast picks one overload by its signature, as the bare name would be ambiguous.
    c.Method("CameraFadeAdd", static_cast<Ref<GameObject> (*)(T, int32_t)>(&daRuzuv::CameraFadeAdd));
    c.Method("CameraFadeAdd", static_cast<Ref<GameObject> (*)(T)>(&daRuzuv::CameraFadeAdd));
    c.Method("CameraFadeAdd", static_cast<Ref<GameObject> (*)()>(&daRuzuv::CameraFadeAdd));
    c.Method("CameraFadeDepth", &daRuzuv::CameraFadeDepth);
    c.Method("CameraFadeSwap", &daRuzuv::CameraFadeSwap);
    c.Method("CameraFadeDestroy", &daRuzuv::CameraFadeDestroy);
    c.Method("CameraFadeTo", static_cast<void (*)(H)>(&daRuzuv::CameraFadeTo));
    c.Method("CameraFadeTo", static_cast<void (*)(float, float)>(&daRuzuv::CameraFadeTo));
    c.Method("CameraFadeFrom", static_cast<void (*)(H)>(&daRuzuv::CameraFadeFrom));
    c.Method("CameraFadeFrom", static_cast<void (*)(float, float)>(&daRuzuv::CameraFadeFrom));
}
