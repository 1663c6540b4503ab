// The input field's keys, caret movement, clipboard, focus, pointer handling and on-screen keyboard.
#include <algorithm>

#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/InputField.h"
#include "Scripts/QuarnEngine.UI/UI/Internal/InputFieldPlatform.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/TextEditor.h"
#include "Scripts/QuarnEngine/TextGenerator.h"

using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;
using QuarnEngine::EventSystems::EventSystem;

namespace
{
bool IsNone(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Equality(object, nullptr);
}

bool Has(EventModifiers modifiers, EventModifiers bit)
{
    return (int32_t(modifiers) & int32_t(bit)) != 0;
}
} // namespace

// ---- Keys ------------------------------------------------------------------------------------------------

Ref<System::String> InputField::get_clipboard()
{
    // A throwaway editor reaches the copy buffer: pasting into it and reading its content back
    // leaves the field's own text and caret untouched.
    Ref<TextEditor> editor = Oxbind::New<TextEditor>();
    editor->Paste();
    return editor->content->get_text();
}

// Copying the focused (all-selected) editor puts its whole content in the copy buffer; an empty
// value selects nothing and leaves the buffer as it was.
void InputField::set_clipboard(Ref<System::String> value)
{
    if (value == nullptr)
        return;
    Ref<TextEditor> editor = Oxbind::New<TextEditor>();
    editor->content = Oxbind::New<GUIContent>(value);
    editor->OnFocus();
    editor->Copy();
}

// Works in two stages. Keys with a fixed action run it and return; the rest break out of the
// switch and their character is handled below, so a plain A goes on as text while Ctrl+A selects
// all. Finish tells OnUpdateSelected to end editing; ProcessEvent ignores the result.
InputField::EditState InputField::KeyPressed(Ref<Event> evt)
{
    const EventModifiers modifiers = evt->get_modifiers();
    const bool shift = Has(modifiers, EventModifiers::Shift);
    const bool ctrl = InputFieldPlatform::UsesCommandKey() ? Has(modifiers, EventModifiers::Command) : Has(modifiers, EventModifiers::Control);
    // Clear text never reaches the copy buffer.
    const bool mayCopy = m_InputType != InputType::Password;
    switch (evt->get_keyCode())
    {
    case KeyCode::Backspace:
        Backspace();
        return EditState::Continue;
    case KeyCode::Delete:
        ForwardSpace();
        return EditState::Continue;
    case KeyCode::Home:
        MoveTextStart(shift);
        return EditState::Continue;
    case KeyCode::End:
        MoveTextEnd(shift);
        return EditState::Continue;
    case KeyCode::A:
        if (ctrl)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case KeyCode::C:
        if (ctrl)
        {
            if (mayCopy)
                set_clipboard(GetSelectedString());
            return EditState::Continue;
        }
        break;
    case KeyCode::V:
        if (ctrl)
        {
            Append(get_clipboard());
            return EditState::Continue;
        }
        break;
    case KeyCode::X:
        if (ctrl)
        {
            if (mayCopy)
            {
                // The copy has to come before Delete, which collapses the selection. Delete
                // announces nothing itself, so the change event and the label follow here. A
                // password field swallows the key and keeps its text.
                set_clipboard(GetSelectedString());
                Delete();
                SendOnValueChanged();
                UpdateLabel();
            }
            return EditState::Continue;
        }
        break;
    case KeyCode::UpArrow:
        MoveUp(shift, true);
        return EditState::Continue;
    case KeyCode::DownArrow:
        MoveDown(shift, true);
        return EditState::Continue;
    case KeyCode::RightArrow:
        MoveRight(shift, ctrl);
        return EditState::Continue;
    case KeyCode::LeftArrow:
        MoveLeft(shift, ctrl);
        return EditState::Continue;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        // Return submits on a single line and under MultiLineSubmit; under MultiLineNewline it
        // breaks out and goes on as a character.
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case KeyCode::Escape:
        // Has to be set before editing ends: DeactivateInputField reads it to put back
        // m_OriginalText.
        m_WasCanceled = true;
        return EditState::Finish;
    default:
        break;
    }
    char16_t c = evt->get_character();
    if (!get_multiLine() && c == u'\t')
        return EditState::Continue;
    if (c == 3 || c == u'\r')
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    // While an input method is composing, a key can bring no character; the text is unchanged but
    // the label still has to be rebuilt.
    if (c == 0 && Input::get_compositionString()->get_Length() > 0)
        UpdateLabel();
    return EditState::Continue;
}

void InputField::ProcessEvent(Ref<Event> e)
{
    KeyPressed(e);
}

// Drains the event queue for the focused field. Events other than key presses are taken out and
// dropped. Finish stops the loop at once, so later events stay queued. The label is rebuilt after
// the loop, which covers caret moves that do not rebuild it themselves.
void InputField::OnUpdateSelected(Ref<BaseEventData> eventData)
{
    if (!get_isFocused())
        return;
    bool consumedEvent = false;
    while (Event::PopEvent(m_ProcessingEvent))
    {
        if (m_ProcessingEvent->get_rawType() != EventType::KeyDown)
            continue;
        consumedEvent = true;
        if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
        {
            DeactivateInputField();
            break;
        }
    }
    if (consumedEvent)
        UpdateLabel();
    eventData->Use();
}

// ---- Editing ---------------------------------------------------------------------------------------------

void InputField::Backspace()
{
    if (get_hasSelection())
    {
        Delete();
    }
    else
    {
        if (get_caretPosition() <= 0)
            return;
        std::u16string chars = Chars();
        // Taken before the text changes and used for both ends afterwards. With "abc" and the
        // caret at 2, at is 1: the b goes, "ac" stays and the caret lands on 1. The size test
        // covers a caret beyond the text.
        const int32_t at = get_caretPosition() - 1;
        if (at < int32_t(chars.size()))
            chars.erase(size_t(at), 1);
        SetTextChars(chars);
        set_caretSelectPos(at);
        set_caretPosition(at);
    }
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::ForwardSpace()
{
    if (get_hasSelection())
    {
        Delete();
    }
    else
    {
        // At the end of the text nothing is removed and no change event is sent.
        if (get_caretPosition() >= get_text()->get_Length())
            return;
        std::u16string chars = Chars();
        chars.erase(size_t(get_caretPosition()), 1);
        SetTextChars(chars);
    }
    SendOnValueChanged();
    UpdateLabel();
}

// Cuts out the selected range and collapses the selection to its lower end. It sends no change
// event and does not rebuild the label; Backspace, ForwardSpace and the cut shortcut do both after
// it.
void InputField::Delete()
{
    if (!get_hasSelection())
        return;
    const std::u16string chars = Chars();
    const int32_t length = int32_t(chars.size());
    const int32_t caret = std::clamp(get_caretPosition(), 0, length);
    const int32_t select = std::clamp(get_caretSelectPos(), 0, length);
    if (caret < select)
    {
        // Only the higher end needs moving. For "hello" with caret 1 and select 4 the result is
        // "ho" and select drops to 1; with the ends exchanged, the other branch drops the caret to
        // 1.
        SetTextChars(chars.substr(0, size_t(caret)) + chars.substr(size_t(select)));
        set_caretSelectPos(caret);
    }
    else
    {
        SetTextChars(chars.substr(0, size_t(select)) + chars.substr(size_t(caret)));
        set_caretPosition(select);
    }
}

Ref<System::String> InputField::GetSelectedString()
{
    if (!get_hasSelection())
        return System::String::get_Empty();
    const std::u16string chars = Chars();
    const int32_t length = int32_t(chars.size());
    // The caret may lie on either side of the select position, so the lower one is the start;
    // clamping keeps substr in range.
    const int32_t start = std::clamp(std::min(get_caretPosition(), get_caretSelectPos()), 0, length);
    const int32_t end = std::clamp(std::max(get_caretPosition(), get_caretSelectPos()), 0, length);
    return System::String::NewUtf16(chars.substr(size_t(start), size_t(end - start)));
}

// ---- Caret movement ------------------------------------------------------------------------------------

int32_t InputField::FindtNextWordBegin()
{
    const std::u16string chars = Chars();
    const int32_t length = int32_t(chars.size());
    if (get_caretSelectPos() + 1 >= length)
        return length;
    // Space, full stop and comma end a word, and the result is the place just after the first one
    // found. In "ab cd" from 0 the search starts at 1, finds 2 and returns 3.
    const size_t found = chars.find_first_of(u" .,", size_t(get_caretSelectPos() + 1));
    return found == std::u16string::npos ? length : int32_t(found) + 1;
}

int32_t InputField::FindtPrevWordBegin()
{
    // Guards the conversion to size_t below, where a negative start would turn into a huge one.
    if (get_caretSelectPos() - 2 < 0)
        return 0;
    const std::u16string chars = Chars();
    // Starting two back steps over a separator right before the caret, so a caret already at a
    // word's start goes on to the word before. In "ab cd", 5 gives 3, and 3 finds nothing and
    // gives 0.
    const size_t found = chars.find_last_of(u" .,", size_t(get_caretSelectPos() - 2));
    return found == std::u16string::npos ? 0 : int32_t(found) + 1;
}

// The select position is the moving end and the caret the anchor: Shift moves just the former,
// otherwise both go to the same place.
void InputField::MoveLeft(bool shift, bool ctrl)
{
    // A plain arrow on a selection only collapses it to the near edge, without a further step and
    // even with ctrl: caret 2 and select 5 become 2 and 2.
    if (get_hasSelection() && !shift)
    {
        const int32_t left = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretSelectPos(left);
        set_caretPosition(left);
        return;
    }
    const int32_t position = ctrl ? FindtPrevWordBegin() : get_caretSelectPos() - 1;
    if (!shift)
        set_caretPosition(position);
    set_caretSelectPos(position);
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    if (get_hasSelection() && !shift)
    {
        const int32_t right = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretSelectPos(right);
        set_caretPosition(right);
        return;
    }
    const int32_t position = ctrl ? FindtNextWordBegin() : get_caretSelectPos() + 1;
    if (!shift)
        set_caretPosition(position);
    set_caretSelectPos(position);
}

// Works from the generator's laid-out lines and returns the first index in the line above whose
// cursor is at or to the right of the current x. With cursors at 0, 10 and 20 and an x of 15, that
// is the third.
int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    Ref<TextGenerator> gen = get_cachedInputTextGenerator();
    // Has to precede the lookup by originalPos; from the visible count on, the move goes to the
    // start of the text.
    if (originalPos >= gen->get_characterCountVisible())
        return 0;
    Ref<TextGenerator::CharacterList> characters = gen->get_characters();
    Ref<TextGenerator::LineList> lines = gen->get_lines();
    const float x = (*characters)[originalPos].cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    // The fallback when no cursor in the line above reaches x. If that line starts at 0 and the
    // current one at 6, indices 0 to 4 are tried and 5 is returned.
    const int32_t end = (*lines)[line].startCharIdx - 1;
    for (int32_t i = (*lines)[line - 1].startCharIdx; i < end; ++i)
        if ((*characters)[i].cursorPos.x >= x)
            return i;
    return end;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    Ref<TextGenerator> gen = get_cachedInputTextGenerator();
    if (originalPos >= gen->get_characterCountVisible())
        return get_text()->get_Length();
    Ref<TextGenerator::CharacterList> characters = gen->get_characters();
    Ref<TextGenerator::LineList> lines = gen->get_lines();
    const float x = (*characters)[originalPos].cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    // The last line has nothing below it: goToLastChar picks the end of the text, otherwise the
    // position stays.
    if (line + 1 >= lines->get_Count())
        return goToLastChar ? get_text()->get_Length() : originalPos;
    const int32_t end = GetLineEndPosition(gen, line + 1);
    for (int32_t i = (*lines)[line + 1].startCharIdx; i < end; ++i)
        if ((*characters)[i].cursorPos.x >= x)
            return i;
    return end;
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Unlike MoveLeft, this does not return after collapsing: the move goes on from the upper
    // edge. A single-line field goes to 0.
    if (get_hasSelection() && !shift)
    {
        const int32_t top = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretSelectPos(top);
        set_caretPosition(top);
    }
    const int32_t position = get_multiLine() ? LineUpCharacterPosition(get_caretSelectPos(), goToFirstChar) : 0;
    if (!shift)
        set_caretPosition(position);
    set_caretSelectPos(position);
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (get_hasSelection() && !shift)
    {
        const int32_t bottom = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretSelectPos(bottom);
        set_caretPosition(bottom);
    }
    // A single-line field has no line below, so Down means the end of the text.
    const int32_t position = get_multiLine() ? LineDownCharacterPosition(get_caretSelectPos(), goToLastChar) : get_text()->get_Length();
    if (!shift)
        set_caretPosition(position);
    set_caretSelectPos(position);
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
    {
        set_caretSelectPos(0);
    }
    else
    {
        set_caretPosition(0);
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t end = get_text()->get_Length();
    if (shift)
    {
        set_caretSelectPos(end);
    }
    else
    {
        set_caretPosition(end);
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

void InputField::SelectAll()
{
    // The caret sits at the end and the moving end at 0, so Shift+Right afterwards shrinks the
    // selection from the left.
    set_caretPosition(get_text()->get_Length());
    set_caretSelectPos(0);
}

// ---- Focus ---------------------------------------------------------------------------------------------

void InputField::ActivateInputField()
{
    // Activation is only requested here; LateUpdate carries it out through
    // ActivateInputFieldInternal. Without a text component, a font, or an active and interactable
    // state the request is dropped.
    if (IsNone(m_TextComponent) || IsNone(m_TextComponent->get_font()) || !IsActive() || !IsInteractable())
        return;
    // A field still focused gets no second activation from LateUpdate, so its own hidden keyboard
    // has to be shown again here, with the current text.
    if (get_isFocused() && m_Keyboard != nullptr && s_KeyboardOwner.Get() == this && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (!IsNone(system) && !QuarnEngine::Object::op_Equality(system->get_currentSelectedGameObject(), get_gameObject()))
        system->SetSelectedGameObject(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        if (m_InputType == InputType::Password)
            m_Keyboard = TouchScreenKeyboard::Open(m_Text, m_KeyboardType, false, get_multiLine(), true);
        else
            m_Keyboard = TouchScreenKeyboard::Open(m_Text, m_KeyboardType, m_InputType == InputType::AutoCorrect, get_multiLine());
        // Taking ownership makes an earlier owner give up its focus in its next LateUpdate, and
        // keeps it from closing the new keyboard.
        s_KeyboardOwner = Ref<InputField>(this);
    }
    else
    {
        Input::set_imeCompositionMode(IMECompositionMode::On);
        SelectAll();
    }
    m_AllowInput = true;
    // The snapshot that a cancel restores. The flag is cleared with it, so an Escape from an
    // earlier edit cannot undo this one.
    m_OriginalText = get_text();
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    // Later calls for the same edit stop here, so the end-edit event goes out once at most, for
    // instance when Return ends the edit and a deselect follows.
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    if (!IsNone(m_TextComponent) && IsActive() && IsInteractable())
    {
        // Restoring comes before the end-edit event, so its listeners receive the original text
        // after a cancel.
        if (m_WasCanceled)
            set_text(m_OriginalText);
        // Only the field that opened the keyboard closes it.
        if (m_Keyboard != nullptr && s_KeyboardOwner.Get() == this)
        {
            m_Keyboard->set_active(false);
            m_Keyboard = nullptr;
            s_KeyboardOwner = nullptr;
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        if (m_EndEdit != nullptr)
            m_EndEdit->Invoke(m_Text);
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    MarkGeometryAsDirty();
}

void InputField::OnSelect(Ref<BaseEventData> eventData)
{
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // Escape or Return ends editing without clearing the event system's selection, so a click asks
    // for activation itself instead of relying on OnSelect.
    ActivateInputField();
}

void InputField::OnDeselect(Ref<BaseEventData> eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnSubmit(Ref<BaseEventData>)
{
    if (!IsActive() || !IsInteractable() || get_isFocused())
        return;
    m_ShouldActivateNextUpdate = true;
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // After the first press the field keeps its highlighted look whatever state is asked for,
    // until DeactivateInputField clears the flag; that first press itself still shows as pressed.
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    if (m_Text == nullptr)
        m_Text = System::String::get_Empty();
    m_DrawStart = 0;
    m_DrawEnd = m_Text->get_Length();
    if (!IsNone(m_TextComponent))
    {
        Ref<InputField> self(this);
        // Each pair of target and method registered here must be removed in OnDisable, or the text
        // component would keep calling a disabled field.
        m_TextComponent->RegisterDirtyVerticesCallback(Oxbind::NewDelegate<Graphic::DirtyCallback>(self, &InputField::MarkGeometryAsDirty));
        m_TextComponent->RegisterDirtyVerticesCallback(Oxbind::NewDelegate<Graphic::DirtyCallback>(self, &InputField::UpdateLabel));
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    DeactivateInputField();
    if (!IsNone(m_TextComponent))
    {
        Ref<InputField> self(this);
        m_TextComponent->UnregisterDirtyVerticesCallback(Oxbind::NewDelegate<Graphic::DirtyCallback>(self, &InputField::MarkGeometryAsDirty));
        m_TextComponent->UnregisterDirtyVerticesCallback(Oxbind::NewDelegate<Graphic::DirtyCallback>(self, &InputField::UpdateLabel));
    }
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement>(this));
    if (m_CachedInputRenderer != nullptr)
        m_CachedInputRenderer->SetVertices(Ref<Oxbind::Array<UIVertex>>(), 0);
    Selectable::OnDisable();
}

// ---- Frames and the on-screen keyboard -----------------------------------------------------------------

void InputField::LateUpdate()
{
    // The flag is cleared first, so one request leads to one activation at most. Returning right
    // after it leaves the new keyboard's first polling to a later frame.
    if (m_ShouldActivateNextUpdate)
    {
        m_ShouldActivateNextUpdate = false;
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            return;
        }
    }
    if (!TouchScreenKeyboard::get_isSupported() || !get_isFocused())
        return;
    AssignPositioningIfNeeded();
    // Focus is given up when the keyboard is missing, hidden or owned by another field. Its cancel
    // state counts only for the owner, and is noted before OnDeselect since ending the edit reads
    // it.
    if (m_Keyboard == nullptr || s_KeyboardOwner.Get() != this || !m_Keyboard->get_active())
    {
        if (m_Keyboard != nullptr && s_KeyboardOwner.Get() == this && m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
        return;
    }
    Ref<System::String> typed = m_Keyboard->get_text();
    if (!System::String::Equals(m_Text, typed))
    {
        // The text is rebuilt from nothing, so each character is validated against the accepted
        // text before it.
        m_Text = System::String::get_Empty();
        const std::u16string characters(typed->View());
        for (char16_t c : characters)
        {
            if (c == 3 || c == u'\r')
                c = u'\n';
            // A custom validator replaces the built-in one; a result of 0 drops the character.
            if (m_OnValidateInput != nullptr)
                c = m_OnValidateInput->Invoke(m_Text, m_Text->get_Length(), c);
            else if (m_CharacterValidation != CharacterValidation::None)
                c = Validate(m_Text, m_Text->get_Length(), c);
            // A line break submits here: for "ab", newline, "cd" the field keeps "ab", the
            // keyboard is cut to match and the rest is not looked at.
            if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
            {
                m_Keyboard->set_text(m_Text);
                OnDeselect(nullptr);
                return;
            }
            if (c != 0)
                m_Text = System::String::Concat(m_Text, System::String::NewUtf16(&c, 1));
        }
        // Cut after validation, so dropped characters do not count towards the limit: 3 turns
        // "abcde" into "abc". Zero or less means no limit.
        if (m_CharacterLimit > 0 && m_Text->get_Length() > m_CharacterLimit)
            m_Text = m_Text->Substring(0, m_CharacterLimit);
        const int32_t length = m_Text->get_Length();
        set_caretPosition(length);
        set_caretSelectPos(length);
        // Without this write-back the keyboard's text would differ again next frame and the whole
        // pass would repeat.
        if (!System::String::Equals(m_Text, typed))
            m_Keyboard->set_text(m_Text);
        SendOnValueChanged();
        UpdateLabel();
    }
    // Checked after the text was taken over, so the last characters typed are in before the edit
    // ends.
    if (m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

// ---- Pointer ---------------------------------------------------------------------------------------------

bool InputField::MayDrag(Ref<PointerEventData> eventData)
{
    // An open on-screen keyboard rules out placing the caret or dragging by pointer; OnPointerDown
    // uses this test too.
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left && !IsNone(m_TextComponent) &&
           m_Keyboard == nullptr;
}

void InputField::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Ref<EventSystem> system = EventSystem::get_current();
    if (!IsNone(system))
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Selecting above only requests activation, so m_AllowInput still tells whether editing was on
    // before this press. The press that brings focus leaves the caret alone; a later one places
    // it.
    const bool hadFocusBefore = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    if (TouchScreenKeyboard::get_isSupported() && (m_Keyboard == nullptr || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocusBefore)
    {
        const Vector2 position = ScreenToLocal(eventData->get_position());
        // The hit index counts from the first drawn character, so a hit at 3 with m_DrawStart 10
        // means 13.
        const int32_t index = GetCharacterIndexFromPosition(position) + m_DrawStart;
        set_caretSelectPos(index);
        set_caretPosition(index);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Ref<RectTransform> rect = m_TextComponent->get_rectTransform();
    Vector2 localMousePos;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData->get_position(), eventData->get_pressEventCamera(), localMousePos);
    // Only the select position follows the pointer; the caret stays put and anchors the selection.
    set_caretSelectPos(GetCharacterIndexFromPosition(localMousePos) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(rect, eventData->get_position(), eventData->get_pressEventCamera());
    // The null test keeps further drag events outside the rect from starting a second coroutine.
    if (m_DragPositionOutOfBounds && m_DragCoroutine == nullptr)
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

void InputField::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}
