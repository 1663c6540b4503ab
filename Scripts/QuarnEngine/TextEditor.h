// QuarnEngine.TextEditor: the editing state of one text (cursor and selection anchor in UTF-16
// units, the style and rectangle it is shown in, the scroll offset that keeps the cursor visible)
// with selection, deletion, replacement, copy and paste through the system copy buffer.
#pragma once

#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class TextEditor : public System::Object
{
    OXBIND_CLASS(TextEditor, System::Object)
public:
    TextEditor();

    int32_t pos = 0;
    int32_t selectPos = 0;
    Ref<GUIContent> content;
    Ref<GUIStyle> style;
    Rect position;
    bool multiline = false;
    bool hasHorizontalCursorPos = false;
    bool isPasswordField = false;
    bool m_HasFocus = false;
    Vector2 scrollOffset;
    bool m_TextHeightPotentiallyChanged = false;
    Vector2 graphicalCursorPos;
    int32_t m_iAltCursorPos = -1;

    void OnFocus();
    void SelectAll();
    void ClearCursorPos();
    bool DeleteSelection();
    void ReplaceSelection(Ref<System::String> replace);
    void UpdateScrollOffset();
    void Copy();
    bool Paste();
};
} // namespace QuarnEngine
