/*
 * Keeps the text, caret and input rules of an editable text field and registers the class with
 * Oxbind. A typed character passes through Append to the custom validator or Validate, and then to
 * Insert, which replaces the selection, applies the length limit, stores the text and raises the
 * change event. Reads go through get_text, which returns the on-screen keyboard's text instead of
 * m_Text while that keyboard is shown for this field. The keyboard and its owner are static, so
 * the fields share one keyboard and compare themselves with the owner before using it. A content
 * type is a preset over line type, input type, keyboard and validation, and changing one of these
 * by itself can turn the preset into Custom.
 */
#include "Scripts/QuarnEngine.UI/UI/InputField.h"

#include <algorithm>
#include <cwctype>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/Internal/InputFieldPlatform.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/TextGenerator.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Serialization::FormerlySerializedAsAttribute;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;

Ref<TouchScreenKeyboard> InputField::m_Keyboard;
// Tells which field m_Keyboard currently belongs to; a non-null keyboard alone does not mean that
// it is editing this field.
Ref<InputField> InputField::s_KeyboardOwner;
Ref<Oxbind::Array<char16_t>> InputField::kSeparators;

// The text and the original text start as the empty string rather than null, so length reads work
// on a new field. The events exist from the start, so listeners can be added without a null check.
// The selection colour is given in bytes over 255, for example 192 / 255, about 0.75, for alpha.
InputField::InputField()
    : m_EndEdit(Oxbind::New<SubmitEvent>()), m_OnValueChange(Oxbind::New<OnChangeEvent>()),
      m_SelectionColor(168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f), m_Text(System::String::get_Empty()),
      m_Vbo(Oxbind::New<System::Collections::Generic::List<UIVertex>>()), m_OriginalText(System::String::get_Empty()),
      m_ProcessingEvent(Oxbind::New<Event>())
{
    // The array is static: the first field constructed creates it and later ones reuse it.
    if (kSeparators == nullptr)
        kSeparators = Oxbind::Array<char16_t>::New({u' ', u'.', u','});
}

// Returns an editable copy of what get_text reports, so it may hold the keyboard's text rather
// than m_Text. Changes to the copy reach the field only through SetTextChars.
std::u16string InputField::Chars()
{
    Ref<System::String> current = get_text();
    return current == nullptr ? std::u16string() : std::u16string(current->View());
}

// Replaces m_Text and nothing else: no change event, no keyboard update, no label refresh and no
// caret clamp. The caller has to do whichever of these it needs, as Insert does for the caret and
// the event.
void InputField::SetTextChars(const std::u16string& value)
{
    m_Text = System::String::NewUtf16(value);
}

// ---- Properties --------------------------------------------------------------------------------------

bool InputField::KeyboardShownForThisField()
{
    // The null test comes first because the later get_active call goes through the pointer. An
    // inactive keyboard fails the test even when this field still owns it, and get_text then falls
    // back to m_Text.
    return m_Keyboard != nullptr && s_KeyboardOwner.Get() == this && m_Keyboard->get_active() && TouchScreenKeyboard::get_isSupported();
}

Ref<System::String> InputField::get_text()
{
    // Only the field that opened the keyboard sees what is typed there.
    if (KeyboardShownForThisField())
        return m_Keyboard->get_text();
    return m_Text;
}

// Setting the text that get_text already reports does nothing, so a listener that writes the same
// value back does not start another round of events. Null is stored as the empty string.
void InputField::set_text(Ref<System::String> value)
{
    if (System::String::Equals(get_text(), value))
        return;
    m_Text = value == nullptr ? System::String::get_Empty() : value;
    // Ownership is enough here; the keyboard need not be active. It has to be updated before the
    // event below, because get_text reads from the keyboard while it is shown and listeners would
    // otherwise receive the old text.
    if (m_Keyboard != nullptr && s_KeyboardOwner.Get() == this)
        m_Keyboard->set_text(m_Text);
    // Both ends move together, which also drops the selection. With the caret at 5 in "hello",
    // setting "hi" puts both at 2.
    if (m_CaretPosition > m_Text->get_Length())
        m_CaretPosition = m_CaretSelectPosition = m_Text->get_Length();
    // Raised after the text and caret are stored, so a listener that reads the field back sees the
    // new state.
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::set_textComponent(Ref<Text> value)
{
    SetPropertyUtility::SetClass(m_TextComponent, value);
}

void InputField::set_placeholder(Ref<Graphic> value)
{
    SetPropertyUtility::SetClass(m_Placeholder, value);
}

void InputField::set_selectionColor(Color value)
{
    SetPropertyUtility::SetColor(m_SelectionColor, value);
}

void InputField::set_onEndEdit(Ref<SubmitEvent> value)
{
    SetPropertyUtility::SetClass(m_EndEdit, value);
}

void InputField::set_onValueChange(Ref<OnChangeEvent> value)
{
    SetPropertyUtility::SetClass(m_OnValueChange, value);
}

void InputField::set_onValidateInput(Ref<OnValidateInput> value)
{
    SetPropertyUtility::SetClass(m_OnValidateInput, value);
}

// Text already in the field is not shortened. The limit is applied in Insert, when the next
// character arrives, and set_text does not check it.
void InputField::set_characterLimit(int32_t value)
{
    SetPropertyUtility::SetStruct(m_CharacterLimit, value);
}

void InputField::set_contentType(ContentType value)
{
    // The preset is applied only when the value really changes, so assigning the current content
    // type again does not reset the dependent settings.
    if (SetPropertyUtility::SetStruct(m_ContentType, value))
        EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    // Standard and Autocorrected leave the line type open, so they survive a change of it. The
    // other presets force a single line and therefore become Custom: Password set to
    // MultiLineNewline is no longer Password.
    if (SetPropertyUtility::SetStruct(m_LineType, value))
        SetToCustomIfContentTypeIsNot({ContentType::Standard, ContentType::Autocorrected});
}

void InputField::set_inputType(InputType value)
{
    // Every preset fixes the input type, so a new one always leads to Custom. The same holds for
    // the keyboard type and the character validation below.
    if (SetPropertyUtility::SetStruct(m_InputType, value))
        SetToCustom();
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
        SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
        SetToCustom();
}

void InputField::set_asteriskChar(char16_t value)
{
    SetPropertyUtility::SetStruct(m_AsteriskChar, value);
}

bool InputField::get_shouldHideMobileInput()
{
    // Off mobile platforms the answer is true whatever was set. The setter still stores its value
    // there, but it shows only on mobile.
    return InputFieldPlatform::IsMobile() ? m_HideMobileInput : true;
}

void InputField::set_shouldHideMobileInput(bool value)
{
    SetPropertyUtility::SetStruct(m_HideMobileInput, value);
}

// Adds the length of the text still being composed in an input method, so the result lies behind
// that text. The setter subtracts nothing: with m_CaretPosition 3 and two composed characters this
// returns 5, while setting 3 stores 3.
int32_t InputField::get_caretPosition()
{
    return m_CaretPosition + Input::get_compositionString()->get_Length();
}

void InputField::set_caretPosition(int32_t value)
{
    // The value is stored first and then clamped in place, since ClampPos works on a reference.
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}

int32_t InputField::get_caretSelectPos()
{
    return m_CaretSelectPosition + Input::get_compositionString()->get_Length();
}

void InputField::set_caretSelectPos(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}

// The generator is created on first use, so code should go through this getter rather than read
// m_InputTextCache, which may still be null.
Ref<TextGenerator> InputField::get_cachedInputTextGenerator()
{
    if (m_InputTextCache == nullptr)
        m_InputTextCache = Oxbind::New<TextGenerator>();
    return m_InputTextCache;
}

// Limits a caret index to 0 through the text length, both included, because the caret may stand
// behind the last character. For "abc" the valid positions are 0 to 3, so 7 becomes 3. The length
// comes from get_text, so new text must be stored before a caret is moved into it.
void InputField::ClampPos(int32_t& pos)
{
    const int32_t length = get_text()->get_Length();
    if (pos < 0)
        pos = 0;
    else if (pos > length)
        pos = length;
}

// ---- Content types -------------------------------------------------------------------------------------

void InputField::EnforceContentType()
{
    // One row of a preset. singleLine false means that the line type is left as it is, not that
    // the field becomes multi-line.
    struct Settings
    {
        bool singleLine;
        InputType input;
        TouchScreenKeyboardType keyboard;
        CharacterValidation validation;
    };
    using K = TouchScreenKeyboardType;
    using V = CharacterValidation;
    Settings settings{};
    switch (m_ContentType)
    {
    case ContentType::Standard:
        settings = {false, InputType::Standard, K::Default, V::None};
        break;
    case ContentType::Autocorrected:
        settings = {false, InputType::AutoCorrect, K::Default, V::None};
        break;
    case ContentType::IntegerNumber:
        settings = {true, InputType::Standard, K::NumberPad, V::Integer};
        break;
    case ContentType::DecimalNumber:
        settings = {true, InputType::Standard, K::NumbersAndPunctuation, V::Decimal};
        break;
    case ContentType::Alphanumeric:
        settings = {true, InputType::Standard, K::ASCIICapable, V::Alphanumeric};
        break;
    case ContentType::Name:
        settings = {true, InputType::Standard, K::Default, V::Name};
        break;
    case ContentType::EmailAddress:
        settings = {true, InputType::Standard, K::EmailAddress, V::EmailAddress};
        break;
    case ContentType::Password:
        settings = {true, InputType::Password, K::Default, V::None};
        break;
    case ContentType::Pin:
        settings = {true, InputType::Password, K::NumberPad, V::Integer};
        break;
    // Custom ends here and changes nothing, so the settings in force at that moment are kept.
    default:
        return;
    }
    if (settings.singleLine)
        m_LineType = LineType::SingleLine;
    // The fields are written directly. Going through the setters would call SetToCustom and throw
    // away the content type that is being applied.
    m_InputType = settings.input;
    m_KeyboardType = settings.keyboard;
    m_CharacterValidation = settings.validation;
}

// Called after a single setting has been changed. Switching to Custom runs EnforceContentType,
// which returns early for Custom, so the new setting is not overwritten.
void InputField::SetToCustom()
{
    if (m_ContentType != ContentType::Custom)
        set_contentType(ContentType::Custom);
}

// Keeps the current content type if it is in the list and otherwise switches to Custom. Used for
// settings that some presets leave open.
void InputField::SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowedContentTypes)
{
    if (m_ContentType == ContentType::Custom)
        return;
    for (ContentType allowed : allowedContentTypes)
        if (m_ContentType == allowed)
            return;
    set_contentType(ContentType::Custom);
}

// ---- Validation and character entry ---------------------------------------------------------------

namespace
{
// Accepts only the ASCII digits; digits of other scripts fail, so they cannot enter numeric
// fields.
bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsAsciiLetterOrDigit(char16_t ch)
{
    return IsDigit(ch) || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

// Unlike the ASCII tests above, this depends on the current C locale. It looks at one UTF-16 unit
// at a time, so the halves of a surrogate pair are tested separately.
bool IsLetter(char16_t ch)
{
    return std::iswalpha(wint_t(ch)) != 0;
}
} // namespace

// Returns the character to insert, which may differ from ch in case, or 0 to refuse it. Append
// calls it before Insert removes the selection, so text still contains the selected characters and
// pos refers to that text.
char16_t InputField::Validate(Ref<System::String> text, int32_t pos, char16_t ch)
{
    // A disabled field filters nothing and passes the character through, just as one without
    // validation does.
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const std::u16string_view t = text == nullptr ? std::u16string_view() : text->View();
    const int32_t length = int32_t(t.size());
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
        // Nothing in front of a leading minus.
        if (pos == 0 && length > 0 && t[0] == u'-')
            return 0;
        // The test above has already refused everything in front of a minus. In "-5" a 3 is
        // refused at position 0 but accepted at position 1, giving "-35".
        if (IsDigit(ch))
            return ch;
        if (ch == u'-' && pos == 0)
            return ch;
        // Only one decimal point fits in the text, but it may stand anywhere, even first: ".5" can
        // be typed, while a second point in "1.5" is refused.
        if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal && t.find(u'.') == std::u16string_view::npos)
            return ch;
        return 0;
    case CharacterValidation::Alphanumeric:
        return IsAsciiLetterOrDigit(ch) ? ch : char16_t(0);
    case CharacterValidation::Name:
    {
        // prev is the character at index pos, or the last one when the caret is at the end; next
        // is one further, with the same limit. For "Jo" with the caret at 2 both are the "o". An
        // empty text counts as having a space before it, so the first letter is capitalised.
        const char16_t prev = length > 0 ? t[size_t(std::clamp(pos, 0, length - 1))] : u' ';
        const char16_t next = length > 0 ? t[size_t(std::clamp(pos + 1, 0, length - 1))] : u'\n';
        if (IsLetter(ch))
        {
            // Builds capitalised words: typing "jOHN sMITH" from empty gives "John Smith".
            if (std::iswlower(wint_t(ch)) && prev == u' ')
                return char16_t(std::towupper(wint_t(ch)));
            // A capital after an apostrophe stays, so "O'B" can be typed. A lower-case letter
            // there is not raised either and stays as typed.
            if (std::iswupper(wint_t(ch)) && prev != u' ' && prev != u'\'')
                return char16_t(std::towlower(wint_t(ch)));
            return ch;
        }
        // Refuses a space that would touch another space or an apostrophe, as far as prev and next
        // can tell.
        if (ch == u' ')
            return prev == u' ' || prev == u'\'' || next == u' ' || next == u'\'' ? char16_t(0) : ch;
        // The whole text may hold one apostrophe, so a second is refused wherever it stands.
        if (ch == u'\'')
            return prev == u' ' || prev == u'\'' || next == u'\'' || t.find(u'\'') != std::u16string_view::npos ? char16_t(0) : ch;
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsAsciiLetterOrDigit(ch))
            return ch;
        // One @ per text, at any position; whether the finished address is complete is not
        // checked.
        if (ch == u'@')
            return t.find(u'@') == std::u16string_view::npos ? ch : char16_t(0);
        // These characters are accepted at any position, without a look at their neighbours.
        if (std::u16string_view(kEmailSpecialCharacters).find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.')
        {
            const char16_t prev = length > 0 ? t[size_t(std::clamp(pos, 0, length - 1))] : u' ';
            const bool hasNext = length > 0;
            const char16_t next = hasNext ? t[size_t(std::clamp(pos + 1, 0, length - 1))] : u'\n';
            // Keeps two dots from standing together: after "a." another dot is refused, since prev
            // is then the last character. In an empty text a dot is accepted, as prev is a space
            // and there is no next.
            return prev == u'.' || (hasNext && next == u'.') ? char16_t(0) : ch;
        }
        return 0;
    }
    default:
        return ch;
    }
}

// Tab and newline pass without asking the font, while 127, the delete control code, is always
// refused. Any other character needs a glyph in the text component's font, so without a component
// or font it is refused.
bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    return m_TextComponent != nullptr && m_TextComponent->get_font() != nullptr && m_TextComponent->get_font()->HasCharacter(c);
}

void InputField::Append(Ref<System::String> input)
{
    if (TouchScreenKeyboard::get_isSupported() || input == nullptr)
        return;
    // Works on a copy, because each Append below can run validators and listeners while the loop
    // is still going.
    const std::u16string characters(input->View());
    for (char16_t c : characters)
        if (c >= u' ')
            Append(c);
}

// Does nothing where a touch keyboard is supported, since text is then typed into that keyboard.
void InputField::Append(char16_t input)
{
    if (TouchScreenKeyboard::get_isSupported())
        return;
    // A custom validator replaces the built-in one: when it is set, Validate is not called,
    // whatever the character validation says. Both return 0 to refuse and may return a different
    // character.
    if (m_OnValidateInput != nullptr)
        input = m_OnValidateInput->Invoke(get_text(), get_caretPosition(), input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(get_text(), get_caretPosition(), input);
    if (input == 0)
        return;
    Insert(input);
}

void InputField::Insert(char16_t c)
{
    // Must be read before Delete, since the selection is gone afterwards.
    const bool deleted = get_hasSelection();
    Delete();
    // Checked after the deletion, so typing over a selection works in a full field: with limit 3
    // and "b" selected in "abc", the text is down to "ac" and the new character fits. A limit of 0
    // or less means no limit.
    if (m_CharacterLimit > 0 && get_text()->get_Length() >= m_CharacterLimit)
    {
        // The deleted selection is a change even when the character is refused.
        if (deleted)
        {
            SendOnValueChanged();
            UpdateLabel();
        }
        return;
    }
    std::u16string chars = Chars();
    // Uses the stored caret rather than the property, which would add the length of composed text.
    // The clamp keeps the insertion index valid if the caret lies beyond the current text.
    chars.insert(size_t(std::clamp(m_CaretPosition, 0, int32_t(chars.size()))), 1, c);
    SetTextChars(chars);
    // The new text is already stored, so the setters clamp to the longer length; before that, a
    // caret at the end could not move on. The value is read once and given to both ends, which
    // leaves no selection. Inserting "x" at 1 in "ab" gives "axb" with the caret at 2.
    const int32_t caret = get_caretPosition() + 1;
    set_caretSelectPos(caret);
    set_caretPosition(caret);
    SendOnValueChanged();
}

// Passes what get_text reports, so listeners receive the keyboard's text while it is shown for
// this field.
void InputField::SendOnValueChanged()
{
    if (m_OnValueChange != nullptr)
        m_OnValueChange->Invoke(get_text());
}

// Passes m_Text and not get_text, so text typed on the keyboard has to be copied into m_Text
// before this is called.
void InputField::SendOnSubmit()
{
    if (m_EndEdit != nullptr)
        m_EndEdit->Invoke(m_Text);
}

// ---- Records --------------------------------------------------------------------------------------------

OXBIND_DEFINE_ENUM(QuarnEngine::UI::InputField, ContentType)
{
    using T = InputField::ContentType;
    // The registered names are plain strings, separate from the C++ enumerators, so renaming an
    // enumerator does not change them by itself.
    c.Value("Standard", T::Standard);
    c.Value("Autocorrected", T::Autocorrected);
    c.Value("IntegerNumber", T::IntegerNumber);
    c.Value("DecimalNumber", T::DecimalNumber);
    c.Value("Alphanumeric", T::Alphanumeric);
    c.Value("Name", T::Name);
    c.Value("EmailAddress", T::EmailAddress);
    c.Value("Password", T::Password);
    c.Value("Pin", T::Pin);
    c.Value("Custom", T::Custom);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::InputField, InputType)
{
    c.Value("Standard", InputField::InputType::Standard);
    c.Value("AutoCorrect", InputField::InputType::AutoCorrect);
    c.Value("Password", InputField::InputType::Password);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::InputField, CharacterValidation)
{
    using V = InputField::CharacterValidation;
    c.Value("None", V::None);
    c.Value("Integer", V::Integer);
    c.Value("Decimal", V::Decimal);
    c.Value("Alphanumeric", V::Alphanumeric);
    c.Value("Name", V::Name);
    c.Value("EmailAddress", V::EmailAddress);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::InputField, LineType)
{
    c.Value("SingleLine", InputField::LineType::SingleLine);
    c.Value("MultiLineSubmit", InputField::LineType::MultiLineSubmit);
    c.Value("MultiLineNewline", InputField::LineType::MultiLineNewline);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::InputField, EditState)
{
    c.Value("Continue", InputField::EditState::Continue);
    c.Value("Finish", InputField::EditState::Finish);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::InputField, SubmitEvent)

void InputField::SubmitEvent::Bind(ClassBuilder<SubmitEvent>& c)
{
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::InputField, OnChangeEvent)

void InputField::OnChangeEvent::Bind(ClassBuilder<OnChangeEvent>& c)
{
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::InputField, OnValidateInput)

void InputField::OnValidateInput::Bind(ClassBuilder<OnValidateInput>& c)
{
    c.Sealed();
    // The return type comes first, then the text, the caret position and the typed character, in
    // the order in which Append invokes it.
    c.DelegateInvoke<char16_t, Ref<System::String>, int32_t, char16_t>();
}

// Registers interfaces, fields, properties and methods under string names. The strings are not
// tied to the members by the compiler, so a renamed or added member needs its entry changed here
// by hand.
OXBIND_DEFINE_CLASS(QuarnEngine::UI, InputField)

void InputField::Bind(ClassBuilder<InputField>& c)
{
    using namespace QuarnEngine::EventSystems;
    using Former = FormerlySerializedAsAttribute;
    c.Implements<IPointerClickHandler>().Implements<IBeginDragHandler>().Implements<IDragHandler>().Implements<IEndDragHandler>();
    c.Implements<IUpdateSelectedHandler>().Implements<ISubmitHandler>().Implements<ICanvasElement>();
    c.Attribute<AddComponentMenu>(System::String::New("UI/Input Field"), 31);
    c.StaticField("m_Keyboard", &InputField::m_Keyboard, Access::Protected);
    c.StaticField("kSeparators", &InputField::kSeparators, Access::Private).ReadOnly();
    c.StaticField("s_KeyboardOwner", &InputField::s_KeyboardOwner, Access::Private);
    // Former gives a further serialized name, so data stored under "text" still loads into this
    // field. Removing it would lose the value from such data.
    c.Field("m_TextComponent", &InputField::m_TextComponent, Access::Protected).Attribute<Former>("text").Attribute<SerializeField>();
    c.Field("m_Placeholder", &InputField::m_Placeholder, Access::Protected).Attribute<SerializeField>();
    c.Field("m_ContentType", &InputField::m_ContentType, Access::Private).Attribute<SerializeField>();
    c.Field("m_InputType", &InputField::m_InputType, Access::Protected).Attribute<Former>("inputType").Attribute<SerializeField>();
    c.Field("m_AsteriskChar", &InputField::m_AsteriskChar, Access::Protected).Attribute<Former>("asteriskChar").Attribute<SerializeField>();
    c.Field("m_KeyboardType", &InputField::m_KeyboardType, Access::Protected).Attribute<Former>("keyboardType").Attribute<SerializeField>();
    c.Field("m_LineType", &InputField::m_LineType, Access::Private).Attribute<SerializeField>();
    c.Field("m_HideMobileInput", &InputField::m_HideMobileInput, Access::Protected)
        .Attribute<Former>("hideMobileInput")
        .Attribute<SerializeField>();
    c.Field("m_CharacterValidation", &InputField::m_CharacterValidation, Access::Protected)
        .Attribute<Former>("validation")
        .Attribute<SerializeField>();
    c.Field("m_CharacterLimit", &InputField::m_CharacterLimit, Access::Protected)
        .Attribute<Former>("characterLimit")
        .Attribute<SerializeField>();
    // Two former names are accepted here, so data stored under either one still finds its
    // listeners.
    c.Field("m_EndEdit", &InputField::m_EndEdit, Access::Protected)
        .Attribute<Former>("m_OnSubmit")
        .Attribute<Former>("onSubmit")
        .Attribute<SerializeField>();
    c.Field("m_OnValueChange", &InputField::m_OnValueChange, Access::Protected).Attribute<Former>("onValueChange").Attribute<SerializeField>();
    c.Field("m_OnValidateInput", &InputField::m_OnValidateInput, Access::Protected)
        .Attribute<Former>("onValidateInput")
        .Attribute<SerializeField>();
    c.Field("m_SelectionColor", &InputField::m_SelectionColor, Access::Protected).Attribute<Former>("selectionColor").Attribute<SerializeField>();
    c.Field("m_Text", &InputField::m_Text, Access::Protected).Attribute<Former>("mValue").Attribute<SerializeField>();
    c.Field("m_CaretBlinkRate", &InputField::m_CaretBlinkRate, Access::Protected)
        .Attribute<RangeAttribute>(0.0f, 8.0f)
        .Attribute<SerializeField>();
    // From here on the fields are editing state such as caret, drag, blink and focus. They carry
    // no SerializeField, unlike the settings above.
    c.Field("m_CaretPosition", &InputField::m_CaretPosition, Access::Protected);
    c.Field("m_CaretSelectPosition", &InputField::m_CaretSelectPosition, Access::Protected);
    c.Field("caretRectTrans", &InputField::caretRectTrans, Access::Private);
    c.Field("m_CursorVerts", &InputField::m_CursorVerts, Access::Protected);
    c.Field("m_InputTextCache", &InputField::m_InputTextCache, Access::Private);
    c.Field("m_CachedInputRenderer", &InputField::m_CachedInputRenderer, Access::Private);
    c.Field("m_Vbo", &InputField::m_Vbo, Access::Private).ReadOnly();
    c.Field("m_AllowInput", &InputField::m_AllowInput, Access::Private);
    c.Field("m_ShouldActivateNextUpdate", &InputField::m_ShouldActivateNextUpdate, Access::Private);
    c.Field("m_UpdateDrag", &InputField::m_UpdateDrag, Access::Private);
    c.Field("m_DragPositionOutOfBounds", &InputField::m_DragPositionOutOfBounds, Access::Private);
    c.Field("m_CaretVisible", &InputField::m_CaretVisible, Access::Protected);
    c.Field("m_BlickCoroutine", &InputField::m_BlickCoroutine, Access::Private);
    c.Field("m_BlinkStartTime", &InputField::m_BlinkStartTime, Access::Private);
    c.Field("m_DrawStart", &InputField::m_DrawStart, Access::Protected);
    c.Field("m_DrawEnd", &InputField::m_DrawEnd, Access::Protected);
    c.Field("m_DragCoroutine", &InputField::m_DragCoroutine, Access::Private);
    c.Field("m_OriginalText", &InputField::m_OriginalText, Access::Private);
    c.Field("m_WasCanceled", &InputField::m_WasCanceled, Access::Private);
    c.Field("m_HasDoneFocusTransition", &InputField::m_HasDoneFocusTransition, Access::Private);
    c.Field("m_ProcessingEvent", &InputField::m_ProcessingEvent, Access::Private);

    // A property given a getter alone, such as isFocused or wasCanceled, is registered without a
    // way to set it.
    c.Property("text", &InputField::get_text, &InputField::set_text);
    c.Property("isFocused", &InputField::get_isFocused);
    c.Property("caretBlinkRate", &InputField::get_caretBlinkRate, &InputField::set_caretBlinkRate);
    c.Property("textComponent", &InputField::get_textComponent, &InputField::set_textComponent);
    c.Property("placeholder", &InputField::get_placeholder, &InputField::set_placeholder);
    c.Property("selectionColor", &InputField::get_selectionColor, &InputField::set_selectionColor);
    c.Property("onEndEdit", &InputField::get_onEndEdit, &InputField::set_onEndEdit);
    c.Property("onValueChange", &InputField::get_onValueChange, &InputField::set_onValueChange);
    c.Property("onValidateInput", &InputField::get_onValidateInput, &InputField::set_onValidateInput);
    c.Property("characterLimit", &InputField::get_characterLimit, &InputField::set_characterLimit);
    c.Property("contentType", &InputField::get_contentType, &InputField::set_contentType);
    c.Property("lineType", &InputField::get_lineType, &InputField::set_lineType);
    c.Property("inputType", &InputField::get_inputType, &InputField::set_inputType);
    c.Property("keyboardType", &InputField::get_keyboardType, &InputField::set_keyboardType);
    c.Property("characterValidation", &InputField::get_characterValidation, &InputField::set_characterValidation);
    c.Property("multiLine", &InputField::get_multiLine);
    c.Property("asteriskChar", &InputField::get_asteriskChar, &InputField::set_asteriskChar);
    c.Property("wasCanceled", &InputField::get_wasCanceled);
    c.Property("shouldHideMobileInput", &InputField::get_shouldHideMobileInput, &InputField::set_shouldHideMobileInput);
    c.Property("caretPosition", &InputField::get_caretPosition, &InputField::set_caretPosition, Access::Protected);
    c.Property("caretSelectPos", &InputField::get_caretSelectPos, &InputField::set_caretSelectPos, Access::Protected);
    c.Property("hasSelection", &InputField::get_hasSelection, Access::Private);
    c.Property("cachedInputTextGenerator", &InputField::get_cachedInputTextGenerator, Access::Protected);
    c.Property("clipboard", &InputField::get_clipboard, &InputField::set_clipboard, Access::Private);

    // Override marks methods that replace one of a base class, Virtual those that a subclass may
    // replace in turn, and Method plain ones. Entries without an access argument differ from those
    // marked Protected or Private, so keep the argument when moving a line.
    c.Override("OnEnable", &InputField::OnEnable, Access::Protected);
    c.Override("OnDisable", &InputField::OnDisable, Access::Protected);
    c.Override("OnPointerDown", &InputField::OnPointerDown);
    c.Override("OnSelect", &InputField::OnSelect);
    c.Override("OnDeselect", &InputField::OnDeselect);
    c.Override("DoStateTransition", &InputField::DoStateTransition, Access::Protected);
    c.Virtual("LateUpdate", &InputField::LateUpdate, Access::Protected);
    c.Virtual("OnBeginDrag", &InputField::OnBeginDrag);
    c.Virtual("OnDrag", &InputField::OnDrag);
    c.Virtual("OnEndDrag", &InputField::OnEndDrag);
    c.Virtual("OnUpdateSelected", &InputField::OnUpdateSelected);
    // Append has two overloads, so its address alone is ambiguous; the signature picks the one
    // meant.
    c.Virtual("Append", Oxbind::Overload<void(Ref<System::String>)>(&InputField::Append), Access::Protected);
    c.Virtual("Append", Oxbind::Overload<void(char16_t)>(&InputField::Append), Access::Protected);
    c.Virtual("Rebuild", &InputField::Rebuild);
    c.Virtual("OnPointerClick", &InputField::OnPointerClick);
    c.Virtual("OnSubmit", &InputField::OnSubmit);

    // The C++ helpers Chars, SetTextChars, KeyboardShownForThisField and
    // SetToCustomIfContentTypeIsNot have no entry in this list.
    c.Method("ActivateInputField", &InputField::ActivateInputField);
    c.Method("DeactivateInputField", &InputField::DeactivateInputField);
    c.Method("MoveTextStart", &InputField::MoveTextStart);
    c.Method("MoveTextEnd", &InputField::MoveTextEnd);
    c.Method("ProcessEvent", &InputField::ProcessEvent);
    c.Method("ScreenToLocal", &InputField::ScreenToLocal);
    c.Method("ClampPos", &InputField::ClampPos, Access::Protected);
    c.Method("Validate", &InputField::Validate, Access::Protected);
    c.Method("SendOnSubmit", &InputField::SendOnSubmit, Access::Protected);
    c.Method("UpdateLabel", &InputField::UpdateLabel, Access::Protected);
    c.Method("GetCharacterIndexFromPosition", &InputField::GetCharacterIndexFromPosition, Access::Protected);
    c.Method("KeyPressed", &InputField::KeyPressed, Access::Protected);
    c.Method("SelectAll", &InputField::SelectAll, Access::Protected);
    c.Method("OnFocus", &InputField::OnFocus, Access::Protected);
    c.Method("EnforceContentType", &InputField::EnforceContentType, Access::Private);
    c.Method("SetToCustom", &InputField::SetToCustom, Access::Private);
    c.Method("IsValidChar", &InputField::IsValidChar, Access::Private);
    c.Method("Insert", &InputField::Insert, Access::Private);
    c.Method("SendOnValueChanged", &InputField::SendOnValueChanged, Access::Private);
    c.Method("MarkGeometryAsDirty", &InputField::MarkGeometryAsDirty, Access::Private);
    c.Method("UpdateGeometry", &InputField::UpdateGeometry, Access::Private);
    c.Method("AssignPositioningIfNeeded", &InputField::AssignPositioningIfNeeded, Access::Private);
    c.Method("CreateCursorVerts", &InputField::CreateCursorVerts, Access::Private);
    c.Method("SetCaretVisible", &InputField::SetCaretVisible, Access::Private);
    c.Method("SetCaretActive", &InputField::SetCaretActive, Access::Private);
    c.Method("CaretBlink", &InputField::CaretBlink, Access::Private);
    c.Method("MouseDragOutsideRect", &InputField::MouseDragOutsideRect, Access::Private);
    c.Method("Backspace", &InputField::Backspace, Access::Private);
    c.Method("ForwardSpace", &InputField::ForwardSpace, Access::Private);
    c.Method("Delete", &InputField::Delete, Access::Private);
    c.Method("GetSelectedString", &InputField::GetSelectedString, Access::Private);
    c.Method("MoveLeft", &InputField::MoveLeft, Access::Private);
    c.Method("MoveRight", &InputField::MoveRight, Access::Private);
    c.Method("FindtNextWordBegin", &InputField::FindtNextWordBegin, Access::Private);
    c.Method("FindtPrevWordBegin", &InputField::FindtPrevWordBegin, Access::Private);
    c.Method("LineUpCharacterPosition", &InputField::LineUpCharacterPosition, Access::Private);
    c.Method("LineDownCharacterPosition", &InputField::LineDownCharacterPosition, Access::Private);
    c.Method("MayDrag", &InputField::MayDrag, Access::Private);
    c.Method("ActivateInputFieldInternal", &InputField::ActivateInputFieldInternal, Access::Private);
}
