/*
 * Edits a text held in a GUIContent through two indices, the cursor and the selection anchor,
 * which may stand in either order; equal indices mean that nothing is selected. Pasting goes
 * through replacement, which first deletes the selection, then inserts at the cursor and scrolls
 * to it. Deleting alone changes text and indices but leaves the scroll offset as it was.
 */
#include "Scripts/QuarnEngine/TextEditor.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;

namespace QuarnEngine
{
// The methods read content and style directly, so both get an object here; the other fields start
// from the initializers in the class.
TextEditor::TextEditor() : content(Oxbind::New<GUIContent>()), style(GUIStyle::get_none())
{
}

// A multiline text gets the cursor at its start with nothing selected, a single-line text is
// selected whole.
void TextEditor::OnFocus()
{
    if (multiline)
        pos = selectPos = 0;
    else
        SelectAll();
    m_HasFocus = true;
}

// The cursor goes to the start and the anchor to the end, so the selection runs backwards from
// anchor to cursor.
void TextEditor::SelectAll()
{
    pos = 0;
    selectPos = content->get_text()->get_Length();
    ClearCursorPos();
}

void TextEditor::ClearCursorPos()
{
    hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
}

// Returns whether text was removed. Both indices are first cut to the text length, because content
// can be replaced from outside, and they stay cut even when the result is false.
bool TextEditor::DeleteSelection()
{
    Ref<String> text = content->get_text();
    const int32_t n = text->get_Length();
    if (pos > n)
        pos = n;
    if (selectPos > n)
        selectPos = n;
    if (pos == selectPos)
        return false;
    // The two branches differ only in which index is the lower one; both end with the indices
    // there. In "abcdefg" with pos 2 and selectPos 5, "ab" and "fg" are joined and both indices
    // become 2.
    if (pos < selectPos)
    {
        content->set_text(String::Concat(text->Substring(0, pos), text->Substring(selectPos)));
        selectPos = pos;
    }
    else
    {
        content->set_text(String::Concat(text->Substring(0, selectPos), text->Substring(pos)));
        pos = selectPos;
    }
    ClearCursorPos();
    return true;
}

// Also serves as plain insertion when nothing is selected. It relies on DeleteSelection having cut
// pos to the text length, which keeps the Substring calls in range.
void TextEditor::ReplaceSelection(Ref<String> replace)
{
    DeleteSelection();
    if (replace == nullptr)
        Oxbind::ThrowNew<System::ArgumentNullException>("value");
    Ref<String> text = content->get_text();
    content->set_text(String::Concat(text->Substring(0, pos), replace, text->Substring(pos)));
    selectPos = pos = pos + replace->get_Length();
    ClearCursorPos();
    UpdateScrollOffset();
    m_TextHeightPotentiallyChanged = true;
}

void TextEditor::UpdateScrollOffset()
{
    graphicalCursorPos =
        style->GetCursorPixelPosition(Rect(0, 0, position.get_width(), position.get_height()), content, pos);
    Ref<RectOffset> pad = style->get_padding();
    const Rect inner = pad->Remove(position);
    const Vector2 size(style->CalcSize(content).x, style->CalcHeight(content, position.get_width()));
    if (size.x < position.get_width())
    {
        scrollOffset.x = 0;
    }
    else
    {
        // Scrolls just far enough: with the cursor at x 250, an inner width of 200 and no scroll,
        // 251 exceeds 200 and the offset becomes 50.
        if (graphicalCursorPos.x + 1 > scrollOffset.x + inner.get_width())
            scrollOffset.x = graphicalCursorPos.x - inner.get_width();
        if (graphicalCursorPos.x < scrollOffset.x + float(pad->get_left()))
            scrollOffset.x = graphicalCursorPos.x - float(pad->get_left());
    }
    if (size.y < inner.get_height())
    {
        scrollOffset.y = 0;
    }
    else
    {
        const float lineHeight = style->get_lineHeight();
        const float top = float(pad->get_top());
        if (graphicalCursorPos.y + lineHeight > scrollOffset.y + inner.get_height() + top)
            scrollOffset.y = graphicalCursorPos.y - inner.get_height() - top + lineHeight;
        if (graphicalCursorPos.y < scrollOffset.y + top)
            scrollOffset.y = graphicalCursorPos.y - top;
        if (scrollOffset.y > 0 && size.y - scrollOffset.y < inner.get_height())
            scrollOffset.y = size.y - inner.get_height() - top - float(pad->get_bottom());
    }
    if (scrollOffset.y < 0)
        scrollOffset.y = 0;
}

// Works for either order of the indices: pos 5 and selectPos 2 copy 3 units from index 2. A
// password field or an empty selection leaves the system buffer unchanged.
void TextEditor::Copy()
{
    if (pos == selectPos || isPasswordField)
        return;
    const int32_t from = pos < selectPos ? pos : selectPos;
    const int32_t length = pos < selectPos ? selectPos - pos : pos - selectPos;
    GUIUtility::set_systemCopyBuffer(content->get_text()->Substring(from, length));
}

bool TextEditor::Paste()
{
    Ref<String> buffer = GUIUtility::get_systemCopyBuffer();
    // Leaving here keeps the selection, which ReplaceSelection would delete even for an empty
    // string.
    if (buffer == nullptr || buffer->get_Length() == 0)
        return false;
    ReplaceSelection(buffer);
    return true;
}
} // namespace QuarnEngine

OXBIND_DEFINE_CLASS(QuarnEngine, TextEditor)
void QuarnEngine::TextEditor::Bind(ClassBuilder<TextEditor>& c)
{
    // Three members that are public in C++, m_HasFocus, m_TextHeightPotentiallyChanged and
    // m_iAltCursorPos, are bound as private.
    c.Field("pos", &TextEditor::pos);
    c.Field("selectPos", &TextEditor::selectPos);
    c.Field("content", &TextEditor::content);
    c.Field("style", &TextEditor::style);
    c.Field("position", &TextEditor::position);
    c.Field("multiline", &TextEditor::multiline);
    c.Field("hasHorizontalCursorPos", &TextEditor::hasHorizontalCursorPos);
    c.Field("isPasswordField", &TextEditor::isPasswordField);
    c.Field("m_HasFocus", &TextEditor::m_HasFocus, Access::Private);
    c.Field("scrollOffset", &TextEditor::scrollOffset);
    c.Field("m_TextHeightPotentiallyChanged", &TextEditor::m_TextHeightPotentiallyChanged, Access::Private);
    c.Field("graphicalCursorPos", &TextEditor::graphicalCursorPos);
    c.Field("m_iAltCursorPos", &TextEditor::m_iAltCursorPos, Access::Private);
    c.Method("OnFocus", &TextEditor::OnFocus);
    c.Method("SelectAll", &TextEditor::SelectAll);
    c.Method("ClearCursorPos", &TextEditor::ClearCursorPos);
    c.Method("DeleteSelection", &TextEditor::DeleteSelection);
    c.Method("ReplaceSelection", &TextEditor::ReplaceSelection);
    c.Method("UpdateScrollOffset", &TextEditor::UpdateScrollOffset);
    c.Method("Copy", &TextEditor::Copy);
    c.Method("Paste", &TextEditor::Paste);
}
