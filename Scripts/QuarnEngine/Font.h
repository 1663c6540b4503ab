// QuarnEngine.Font and CharacterInfo: the proxy of a font asset, with the callback the engine runs
// after it rebuilt the font's glyph texture (the canvas text rebuilds through it).
#pragma once

#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/TextGenerator.h"

namespace QuarnEngine
{
class Material;

class Font : public Object
{
    OXBIND_CLASS(Font, Object)
public:
    // delegate void FontTextureRebuildCallback();
    class FontTextureRebuildCallback final : public System::MulticastDelegate
    {
        OXBIND_CLASS(FontTextureRebuildCallback, System::MulticastDelegate)
    public:
        void Invoke() { InvokeTyped<void>(); }
        Ref<System::IAsyncResult> BeginInvoke(Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            return Oxbind::BeginInvoke(this, callback, object);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };

    // The font's own material; never an instance.
    Ref<Material> get_material();
    bool HasCharacter(char16_t c);
    // Glyphs rendered on demand.
    bool get_dynamic();
    int32_t get_fontSize();
    Ref<FontTextureRebuildCallback> get_textureRebuildCallback() { return m_FontTextureRebuildCallback; }
    void set_textureRebuildCallback(Ref<FontTextureRebuildCallback> value) { m_FontTextureRebuildCallback = value; }

private:
    // The engine calls it by name after a rebuild of this font's texture.
    void InvokeTextureRebuilt_Internal();

    Ref<FontTextureRebuildCallback> m_FontTextureRebuildCallback;
};

struct CharacterInfo
{
    int32_t index = 0;
    Rect uv;
    Rect vert;
    float width = 0.0f;
    int32_t size = 0;
    FontStyle style = FontStyle::Normal;
    bool flipped = false;
    OXBIND_STRUCT(CharacterInfo)
};
} // namespace QuarnEngine
