/*
 * Keeps one list of texts per font in a shared map and passes a font's texture rebuild on to that
 * list. TrackText creates the list and hooks the font's callback the first time a font is seen;
 * UntrackText only removes the text from the list. Both use the font the text has at the time of
 * the call, so a text must be untracked before its font is changed.
 */
#include "Scripts/QuarnEngine.UI/UI/FontUpdateTracker.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Font;
using QuarnEngine::UI::FontUpdateTracker;
using QuarnEngine::UI::Text;
using TextList = System::Collections::Generic::List<Text>;

Ref<FontUpdateTracker::Tracked> FontUpdateTracker::m_Tracked;

Ref<FontUpdateTracker::Tracked> FontUpdateTracker::Map()
{
    // Made on first use, so the callers need no null test.
    if (m_Tracked == nullptr)
        m_Tracked = Oxbind::New<Tracked>();
    return m_Tracked;
}

void FontUpdateTracker::TrackText(Ref<Text> t)
{
    Ref<Font> font = t->get_font();
    // A text without a live font has no key to be filed under and is left untracked.
    if (!QuarnEngine::Object::op_Implicit(font))
        return;
    Ref<TextList> texts;
    if (!Map()->TryGetValue(font, texts))
    {
        texts = Oxbind::New<TextList>();
        Map()->Add(font, texts);
        // Done only when the font's list is new, so a font gets one hook however many texts use
        // it. Combine keeps the callbacks already there.
        font->set_textureRebuildCallback(System::Delegate::Combine(font->get_textureRebuildCallback(), RebuildForFont(font)));
    }
    // Tracking a text twice leaves one entry, so one removal is enough and a rebuild calls it
    // once.
    if (!texts->Contains(t))
        texts->Add(t);
}

void FontUpdateTracker::UntrackText(Ref<Text> t)
{
    Ref<Font> font = t->get_font();
    if (!QuarnEngine::Object::op_Implicit(font))
        return;
    Ref<TextList> texts;
    if (Map()->TryGetValue(font, texts))
        texts->Remove(t);
}

Ref<Font::FontTextureRebuildCallback> FontUpdateTracker::RebuildForFont(Ref<Font> f)
{
    Ref<RebuildForFontCallback> callback = Oxbind::New<RebuildForFontCallback>();
    // The callback object carries the font, since Invoke gets no argument and needs the key to
    // find the list.
    callback->f = f;
    return Oxbind::NewDelegate<Font::FontTextureRebuildCallback>(callback, &RebuildForFontCallback::Invoke);
}

void FontUpdateTracker::RebuildForFontCallback::Invoke()
{
    Ref<TextList> texts;
    if (!Map()->TryGetValue(f, texts))
        return;
    // A destroyed text takes itself out while called: the next one then sits at the same index.
    for (int32_t i = 0; i < texts->get_Count();)
    {
        Ref<Text> text = texts->get_Item(i);
        text->FontTextureChanged();
        // With A, B and C, B leaving at index 1 puts C there, so i stays 1 and C is called next.
        // The count is tested first because the last text may have left, and index i would then be
        // past the end.
        if (i < texts->get_Count() && texts->get_Item(i) == text)
            ++i;
    }
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::FontUpdateTracker, RebuildForFontCallback)

void FontUpdateTracker::RebuildForFontCallback::Bind(ClassBuilder<RebuildForFontCallback>& c)
{
    c.Field("f", &RebuildForFontCallback::f);
    c.Method("Invoke", &RebuildForFontCallback::Invoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, FontUpdateTracker)

void FontUpdateTracker::Bind(ClassBuilder<FontUpdateTracker>& c)
{
    c.StaticField("m_Tracked", &FontUpdateTracker::m_Tracked, Access::Private);
    c.Method("TrackText", &FontUpdateTracker::TrackText);
    c.Method("UntrackText", &FontUpdateTracker::UntrackText);
    c.Method("RebuildForFont", &FontUpdateTracker::RebuildForFont, Access::Private);
}
