// QuarnEngine.UI.InputField: the editable text control. It shows its string through a Text, filters
// every typed character through the rule of its content type, scrolls the visible window of long
// text, draws its own caret and selection into a hidden caret object, and takes its characters from
// key events on desktop platforms and from the on-screen keyboard on touch platforms.
//
// InputField.cpp: the model, properties, validation and character entry.
// InputFieldDrawing.cpp: the label and its draw window, the caret and selection geometry, the caret
// blink and hit testing. InputFieldKeys.cpp: keys, caret movement, focus, pointer handling and the
// on-screen keyboard.
#pragma once

#include <string>

#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/TouchScreenKeyboard.h"
#include "Scripts/QuarnEngine/UIVertex.h"

namespace System::Collections
{
class IEnumerator;
}

namespace QuarnEngine
{
class CanvasRenderer;
class Coroutine;
class Event;
class TextGenerator;
} // namespace QuarnEngine

namespace QuarnEngine::UI
{
class Graphic;
class Text;

// The caret and the selection are two indexes into the whole text, while the Text component is
// given just the slice between m_DrawStart and m_DrawEnd. Code that asks that Text's generator
// about a character must therefore subtract m_DrawStart first. Changes to the label go through
// UpdateLabel, which recomputes the slice and then queues the caret geometry for rebuilding.
class InputField : public Selectable,
                   public EventSystems::IPointerClickHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IUpdateSelectedHandler,
                   public EventSystems::ISubmitHandler,
                   public ICanvasElement
{
    OXBIND_CLASS(InputField, Selectable)
public:
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9
    };
    // UpdateLabel tests for Password alone: it swaps each UTF-16 unit for m_AsteriskChar and
    // leaves the length unchanged, so caret indexes mean the same in the masked and the real text.
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5
    };
    // Decides how long text scrolls. SingleLine moves the window sideways by characters; both
    // multi-line values move it up and down by whole lines.
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2
    };
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1
    };

    class SubmitEvent : public Events::QuarnEvent<System::String>
    {
        OXBIND_CLASS(SubmitEvent, Events::QuarnEvent<System::String>)
    public:
        SubmitEvent() = default;
    };
    class OnChangeEvent : public Events::QuarnEvent<System::String>
    {
        OXBIND_CLASS(OnChangeEvent, Events::QuarnEvent<System::String>)
    public:
        OnChangeEvent() = default;
    };
    // char OnValidateInput(string text, int charIndex, char addedChar): the character to insert, or 0.
    class OnValidateInput final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnValidateInput, System::MulticastDelegate)
    public:
        char16_t Invoke(Ref<System::String> text, int32_t charIndex, char16_t addedChar)
        {
            return InvokeTyped<char16_t>(text, charIndex, addedChar);
        }
    };

    InputField();

    // ---- Properties ------------------------------------------------------------------------------
    Ref<System::String> get_text();
    void set_text(Ref<System::String> value);
    // Reports the field's own editing flag. The caret blink coroutine polls it and ends once it
    // turns false.
    bool get_isFocused() { return m_AllowInput; }
    float get_caretBlinkRate() { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    Ref<Text> get_textComponent() { return m_TextComponent; }
    void set_textComponent(Ref<Text> value);
    Ref<Graphic> get_placeholder() { return m_Placeholder; }
    void set_placeholder(Ref<Graphic> value);
    Color get_selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value);
    Ref<SubmitEvent> get_onEndEdit() { return m_EndEdit; }
    void set_onEndEdit(Ref<SubmitEvent> value);
    Ref<OnChangeEvent> get_onValueChange() { return m_OnValueChange; }
    void set_onValueChange(Ref<OnChangeEvent> value);
    Ref<OnValidateInput> get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(Ref<OnValidateInput> value);
    int32_t get_characterLimit() { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    ContentType get_contentType() { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType get_lineType() { return m_LineType; }
    void set_lineType(LineType value);
    InputType get_inputType() { return m_InputType; }
    void set_inputType(InputType value);
    TouchScreenKeyboardType get_keyboardType() { return m_KeyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    // Both multi-line values count here, so layout and hit testing treat them alike.
    bool get_multiLine() { return m_LineType == LineType::MultiLineSubmit || m_LineType == LineType::MultiLineNewline; }
    char16_t get_asteriskChar() { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_wasCanceled() { return m_WasCanceled; }
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value);

    // ---- Focus, keys and pointer -------------------------------------------------------------------
    void ActivateInputField();
    void DeactivateInputField();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void ProcessEvent(Ref<Event> e);
    Vector2 ScreenToLocal(Vector2 screen);

    void OnPointerDown(Ref<PointerEventData> eventData) override;
    virtual void OnBeginDrag(Ref<PointerEventData> eventData) override;
    virtual void OnDrag(Ref<PointerEventData> eventData) override;
    virtual void OnEndDrag(Ref<PointerEventData> eventData) override;
    virtual void OnUpdateSelected(Ref<BaseEventData> eventData) override;
    virtual void OnPointerClick(Ref<PointerEventData> eventData) override;
    virtual void OnSubmit(Ref<BaseEventData> eventData) override;
    void OnSelect(Ref<BaseEventData> eventData) override;
    void OnDeselect(Ref<BaseEventData> eventData) override;
    // Called back by the canvas registry after MarkGeometryAsDirty has registered the field; it
    // does nothing in passes other than LatePreRender.
    virtual void Rebuild(CanvasUpdate update) override;
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    Ref<Transform> get_transform() override { return Component::get_transform(); }

protected:
    int32_t get_caretPosition();
    void set_caretPosition(int32_t value);
    // The moving end of the selection. The draw window follows this end, so extending a selection
    // scrolls towards the end being moved.
    int32_t get_caretSelectPos();
    void set_caretSelectPos(int32_t value);
    // Lays out the whole masked text, including the part scrolled out of view. The Text
    // component's own generator knows just the visible slice, so an index for one generator is
    // wrong for the other once the field has scrolled.
    Ref<TextGenerator> get_cachedInputTextGenerator();

    void ClampPos(int32_t& pos);
    char16_t Validate(Ref<System::String> text, int32_t pos, char16_t ch);
    virtual void Append(Ref<System::String> input);
    virtual void Append(char16_t input);
    void SendOnSubmit();
    void UpdateLabel();
    // Takes a point in the Text's local space and returns an index within the visible slice. It
    // does not add m_DrawStart, so a caller that needs an index into the whole text has to add it.
    int32_t GetCharacterIndexFromPosition(Vector2 pos);

    virtual void LateUpdate();
    EditState KeyPressed(Ref<Event> evt);
    void SelectAll();
    void OnFocus() { SelectAll(); }
    void OnEnable() override;
    void OnDisable() override;
    void DoStateTransition(SelectionState state, bool instant) override;

    // The one keyboard of all input fields; the field that opened it owns it.
    static Ref<TouchScreenKeyboard> m_Keyboard;

private:
    // Both scroll constants are waits in seconds between two steps of a drag outside the field, so
    // a smaller value scrolls faster. 0.05 gives at most about 20 characters a second, and 0.1 at
    // most about 10 lines a second.
    static constexpr float kHScrollSpeed = 0.05f;
    static constexpr float kVScrollSpeed = 0.1f;
    static constexpr char16_t kEmailSpecialCharacters[] = u"!#$%&'*+-/=?^_`{|}~";

    // Equal positions mean a plain caret. The two may differ in either direction, since a
    // selection can be dragged backwards, so code that needs a range has to sort them first.
    bool get_hasSelection() { return get_caretPosition() != get_caretSelectPos(); }
    // The text as a UTF-16 copy and back.
    std::u16string Chars();
    void SetTextChars(const std::u16string& value);
    void EnforceContentType();
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowedContentTypes);
    bool IsValidChar(char16_t c);
    void Insert(char16_t c);
    void SendOnValueChanged();
    // The field owns the class-wide keyboard and it is shown.
    bool KeyboardShownForThisField();

    // Drawing
    void SetDrawRangeToContainCaretPosition(Ref<TextGenerator> gen, int32_t caretPos, int32_t& drawStart, int32_t& drawEnd);
    void MarkGeometryAsDirty();
    void UpdateGeometry();
    void AssignPositioningIfNeeded();
    void OnFillVBO(Ref<System::Collections::Generic::List<UIVertex>> vbo);
    void GenerateCursor(Ref<System::Collections::Generic::List<UIVertex>> vbo, Vector2 roundingOffset);
    void GenerateHightlight(Ref<System::Collections::Generic::List<UIVertex>> vbo, Vector2 roundingOffset);
    void CreateCursorVerts();
    // Adds the heights of the lines before endLine, leaving endLine itself out. The sum is in
    // generator pixels and has to be divided by pixelsPerUnit before it is used in local space.
    float SumLineHeights(int32_t endLine, Ref<TextGenerator> generator);
    void SetCaretVisible();
    void SetCaretActive();
    Ref<System::Collections::IEnumerator> CaretBlink();
    // Unclamped means that a point above the text gives -1 and one below the last line gives the
    // line count; the caller has to handle both before indexing the lines.
    int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, Ref<TextGenerator> generator);
    int32_t DetermineCharacterLine(int32_t charPos, Ref<TextGenerator> generator);
    static int32_t GetLineStartPosition(Ref<TextGenerator> gen, int32_t line);
    // The end is exclusive: it is the index just after the line's last character.
    static int32_t GetLineEndPosition(Ref<TextGenerator> gen, int32_t line);
    Ref<System::Collections::IEnumerator> MouseDragOutsideRect(Ref<PointerEventData> eventData);
    // Tells the input method where the caret is, in screen pixels with the origin at the top left.
    void SetCompositionCursor(float x, float top);

    // Keys and focus
    void Backspace();
    void ForwardSpace();
    void Delete();
    Ref<System::String> GetSelectedString();
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    // The short forms of MoveUp and MoveDown pass true for the second argument.
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveDown(bool shift, bool goToLastChar);
    int32_t FindtNextWordBegin();
    int32_t FindtPrevWordBegin();
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    bool MayDrag(Ref<PointerEventData> eventData);
    void ActivateInputFieldInternal();
    static Ref<System::String> get_clipboard();
    static void set_clipboard(Ref<System::String> value);

protected:
    // Receives the visible, possibly masked slice from UpdateLabel, including any unfinished
    // composition. Its string is therefore not the field's value; that is m_Text.
    Ref<Text> m_TextComponent;
    // Enabled just while there is nothing to show. Text still being composed in the input method
    // hides it too.
    Ref<Graphic> m_Placeholder;

private:
    ContentType m_ContentType = ContentType::Standard;

protected:
    InputType m_InputType = InputType::Standard;
    char16_t m_AsteriskChar = u'*';
    TouchScreenKeyboardType m_KeyboardType = TouchScreenKeyboardType::Default;

private:
    LineType m_LineType = LineType::SingleLine;

protected:
    // On mobile platforms the field draws its own caret and selection just when this is true.
    bool m_HideMobileInput = false;
    CharacterValidation m_CharacterValidation = CharacterValidation::None;
    int32_t m_CharacterLimit = 0;
    Ref<SubmitEvent> m_EndEdit;
    Ref<OnChangeEvent> m_OnValueChange;
    Ref<OnValidateInput> m_OnValidateInput;
    // Becomes the vertex colour of the highlight quads. The caret takes the Text's colour instead.
    Color m_SelectionColor;
    // The full, unmasked text without the input method's unfinished composition. UpdateLabel reads
    // its length without a null check, so it must hold a string by then.
    Ref<System::String> m_Text;
    // Changes of visibility per second, not full cycles. 1.7 flips the caret about every 0.59
    // seconds, so one on-and-off cycle takes about 1.18 seconds. Zero or less gives a steady
    // caret.
    float m_CaretBlinkRate = 1.7f;
    // Also the place where UpdateLabel inserts composition text; it clamps a local copy for that
    // and leaves the field unchanged.
    int32_t m_CaretPosition = 0;
    int32_t m_CaretSelectPosition = 0;

private:
    // Transform of the hidden caret object. It is set together with m_CachedInputRenderer, when
    // UpdateGeometry first creates that object.
    Ref<RectTransform> caretRectTrans;
    // Template of four vertices, built when it is null and holding the text colour of that moment.
    // GenerateCursor copies each vertex before moving it, so the template keeps no positions.
    Ref<Oxbind::Array<UIVertex>> m_CursorVerts;
    Ref<TextGenerator> m_InputTextCache;
    Ref<CanvasRenderer> m_CachedInputRenderer;
    // Scratch list reused by each UpdateGeometry call, which fills it, uploads it and clears it
    // again. It has to be empty between calls, or old quads would be drawn along with new ones.
    Ref<System::Collections::Generic::List<UIVertex>> m_Vbo;
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    // The scroll coroutine for drags keeps running while this and m_DragPositionOutOfBounds are
    // both true; clearing either one ends it at its next step.
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    static constexpr int32_t kSeparatorCount = 3;
    static Ref<Oxbind::Array<char16_t>> kSeparators;

protected:
    // The current blink phase. When it is false GenerateCursor adds no vertices, which empties the
    // caret mesh.
    bool m_CaretVisible = false;

private:
    // Non-null while a blink coroutine is running. SetCaretActive relies on that to avoid starting
    // a second one, so the coroutine clears it as its last act.
    Ref<Coroutine> m_BlickCoroutine;
    // Unscaled time of the last flip or restart, so the caret goes on blinking when the game's
    // time scale is zero.
    float m_BlinkStartTime = 0.0f;

protected:
    // Start of the visible slice, in UTF-16 units of the displayed text. The slice runs up to but
    // not including m_DrawEnd. Both values persist between updates, so the view moves just as far
    // as the caret forces it to.
    int32_t m_DrawStart = 0;
    int32_t m_DrawEnd = 0;

private:
    Ref<Coroutine> m_DragCoroutine;
    Ref<System::String> m_OriginalText;
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
    Ref<Event> m_ProcessingEvent;
    // Which field opened the class-wide keyboard: only that one reads and writes it.
    static Ref<InputField> s_KeyboardOwner;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::InputField::ContentType)
OXBIND_ENUM(QuarnEngine::UI::InputField::InputType)
OXBIND_ENUM(QuarnEngine::UI::InputField::CharacterValidation)
OXBIND_ENUM(QuarnEngine::UI::InputField::LineType)
OXBIND_ENUM(QuarnEngine::UI::InputField::EditState)
