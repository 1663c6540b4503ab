#pragma once
// Fonts and textures made in code for the GUI tests, and the screen size calls of the layout: a bitmap font whose every printable glyph is a
// box 10 wide with line spacing 20 (font size 16), drawn from the whole of a white texture.

#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Tests/Support/TestScripting.h"

#include <string>

namespace QuarnTest
{
// A texture of one colour, uploaded when a device exists.
inline Texture2D& SolidTexture(int width, int height, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255, uint8_t a = 255)
{
    Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0);
    uint8_t* texel = texture.GetRawImageData();
    for (int i = 0; i < width * height; ++i, texel += 4)
    {
        texel[0] = r;
        texel[1] = g;
        texel[2] = b;
        texel[3] = a;
    }
    texture.UpdateImageDataDontTouchMipmap();
    return texture;
}

inline Font& BitmapFont(Texture2D* glyphs = nullptr)
{
    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font.Reset();
    font.SetFontSize(16);
    font.SetLineSpacing(20.0F);
    font.SetAscent(16.0F);
    for (unsigned ch = 32; ch < 127; ++ch)
    {
        Font::CharacterInfo info;
        info.index = ch;
        info.uv = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
        info.vert = Rectf(0.0F, 0.0F, 10.0F, -16.0F);
        info.width = 10.0F;
        font.GetCharacterRects().push_back(info);
    }
    font.CacheRects();
    if (glyphs != nullptr)
        font.SetTexture(glyphs);
    return font;
}
// The instance id the built-in list reserves for the built-in skin (the resources initialised first).
inline int BuiltinSkinID()
{
    BuiltinResourceManager::InitializeAllResources();
    for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
        if (std::string(row.name) == "GameSkin/GameSkin.guiskin")
            return row.instanceID;
    return 0;
}
// The built-in skin as the engine's resources would give it: a skin object under the id the built-in
// list reserves (made once per engine, the script run time started first). Every OnGUI pass makes
// the default skin current.
inline MonoBehaviour& InstallBuiltinSkin()
{
    const int id = BuiltinSkinID();
    if (Object* existing = Object::IDToPointerNoThreadCheck(id))
        return *static_cast<MonoBehaviour*>(existing);
    auto& skin = *static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, id, kMemBaseObject, kObjectCreateLocked));
    skin.SetScript(&CreateScriptAsset(QuarnEngine::GUISkin::StaticClass()));
    // With a font of its own, making it current does not reach for the built-in font file.
    Oxbind::Ref<QuarnEngine::GUISkin>::FromObject(skin.GetInstance())->m_Font =
        Oxbind::Ref<QuarnEngine::Font>::FromObject(Scripting::ScriptingWrapperFor(&BitmapFont()));
    return skin;
}
// The screen size the layout places trees in: the Application area's calls live with the player,
// which these programs do not link, so the screen manager's size is registered under their names.
inline void RegisterScreenSizeCalls()
{
    static int (*const width)() = [] { return GetScreenManager().GetWidth(); };
    static int (*const height)() = [] { return GetScreenManager().GetHeight(); };
    oxbind_add_internal_call("QuarnEngine.Screen::get_width", reinterpret_cast<const void*>(width));
    oxbind_add_internal_call("QuarnEngine.Screen::get_height", reinterpret_cast<const void*>(height));
}
} // namespace QuarnTest
