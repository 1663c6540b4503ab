// QuarnEngine.UI.FontUpdateTracker: the enabled texts of each font. When a dynamic font rebuilds its
// glyph texture, every text tracked for it lays out again (except the one whose generation caused it).
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Font.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;
class Text;

class FontUpdateTracker final : public System::Object
{
    OXBIND_CLASS(FontUpdateTracker, System::Object)
public:
    // A font's list and its rebuild callback stay registered once made, also when emptied.
    static void TrackText(Ref<Text> t);
    static void UntrackText(Ref<Text> t);

    // The callback RebuildForFont hands the font: FontTextureChanged on each of its texts, in order.
    class RebuildForFontCallback final : public System::Object
    {
        OXBIND_CLASS(RebuildForFontCallback, System::Object)
    public:
        RebuildForFontCallback() = default;
        void Invoke();
        Ref<Font> f;
    };

private:
    using Tracked = System::Collections::Generic::Dictionary<Font, System::Collections::Generic::List<Text>>;
    static Ref<Font::FontTextureRebuildCallback> RebuildForFont(Ref<Font> f);
    static Ref<Tracked> Map();
    static Ref<Tracked> m_Tracked;
};
} // namespace QuarnEngine::UI
