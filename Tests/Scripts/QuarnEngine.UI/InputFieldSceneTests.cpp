// The input field in the player: a field over a label and a placeholder on the dynamic font, on a
// desktop platform (set for the test; keys through the GUI event queue) and on the player's own
// platform 8 (the shell's on-screen keyboard).
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Keyboard.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneTest.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/DynamicFontResource.h"

using ::testing::ElementsAre;
using InteractionSceneScripts::OpenInputField;
using Oxbind::Ref;
using QuarnEngine::TouchScreenKeyboardType;
using QuarnEngine::EventSystems::BaseEventData;
using QuarnEngine::EventSystems::EventSystem;
using QuarnEngine::UI::InputField;
using QuarnEngine::UI::Text;
using ContentType = InputField::ContentType;
using LineType = InputField::LineType;

namespace
{
constexpr char kText[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Text";
constexpr int kWindowsPlayer = 2;
constexpr int kIPhonePlayer = 8;

Ref<System::String> Str(const char* text)
{
    return System::String::New(text);
}

std::string Utf8(Ref<System::String> text)
{
    return text == nullptr ? "null" : text->ToUTF8();
}

// Field (an open input field) over Label and Hint; Other, a second field over Label2.
class InputFields : public InteractionScene
{
protected:
    virtual int Platform() const { return kWindowsPlayer; }
    void SetUp() override
    {
        systeminfo::SetRuntimePlatformOverrideForTests(Platform());
        InteractionScene::SetUp();
    }
    void TearDown() override
    {
        InteractionScene::TearDown();
        systeminfo::SetRuntimePlatformOverrideForTests(-1);
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"Field", "Canvas", true, {kImage, S("OpenInputField")}, {}, Drawn(Vector2f(300, 60), Vector2f(0, 0))},
                {"Label", "Field", true, {kText}, {}, Drawn(Vector2f(280, 50), Vector2f(0, 0))},
                {"Hint", "Field", true, {kText}, {}, Drawn(Vector2f(280, 50), Vector2f(0, 0))},
                {"Other", "Canvas", true, {kImage, S("OpenInputField")}, {}, Drawn(Vector2f(300, 60), Vector2f(0, 200))},
                {"Label2", "Other", true, {kText}, {}, Drawn(Vector2f(280, 50), Vector2f(0, 0))}};
    }
    std::vector<SceneResource> Resources() const override { return {DejaVuDynamicFont()}; }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            auto set = [](const char* field, const char* name, const char* member) {
                Ref<Text> text = ScriptOf<Text>(name, 0);
                oxbind_field_set_value(reinterpret_cast<OxbindObject*>(ScriptOf<OpenInputField>(field, 1).Get()),
                                       oxbind_class_get_field_from_name(InputField::StaticClass(), member), &text);
            };
            set("Field", "Label", "m_TextComponent");
            set("Field", "Hint", "m_Placeholder");
            set("Other", "Label2", "m_TextComponent");
        };
    }
    // The player, and the font on the three texts.
    void Begin()
    {
        InteractionScene::Begin();
        Ref<QuarnEngine::Font> font =
            Oxbind::As<QuarnEngine::Font>(QuarnEngine::Resources::Load(Str("Fonts/Dynamic"), Oxbind::TypeOf<QuarnEngine::Font>()));
        for (const char* name : {"Label", "Hint", "Label2"})
            ScriptOf<Text>(name, 0)->set_font(font);
        Frame();
        ScriptNotes().clear();
    }
    static Ref<OpenInputField> Field(const char* name = "Field") { return ScriptOf<OpenInputField>(name, 1); }
    static std::string Shown(const char* label = "Label") { return Utf8(ScriptOf<Text>(label, 0)->get_text()); }
    // Selected, then activated in the next late update.
    void Focus(const char* name = "Field")
    {
        Field(name)->OnSelect(Oxbind::New<BaseEventData>(EventSystem::get_current()));
        Frame();
    }
    // Key presses as the platform queues them, then handed to the focused field.
    struct Key
    {
        QuarnEngine::KeyCode code;
        char16_t character = 0;
        int modifiers = 0;
    };
    static void Press(std::initializer_list<Key> keys, const char* name = "Field")
    {
        for (const Key& key : keys)
        {
            InputEvent event;
            event.type = InputEvent::kKeyDown;
            event.keycode = uint16_t(key.code);
            event.character = key.character;
            event.modifiers = key.modifiers;
            GetGUIEventManager().QueueEvent(event);
        }
        Field(name)->OnUpdateSelected(Oxbind::New<BaseEventData>(EventSystem::get_current()));
    }
    static Key Char(char c) { return {QuarnEngine::KeyCode::None, char16_t(c)}; }
    static int CaretVertices()
    {
        Quarn::GameObject* caret = FindGameObject("Field Input Caret");
        return caret == nullptr ? -1 : caret->QueryComponent<UI::CanvasRenderer>()->GetVertexCount();
    }
};

using QuarnEngine::KeyCode;

// ---- Model -----------------------------------------------------------------------------------------

// Each content type writes its four settings; a later keyboard type makes the field Custom and keeps
// the rest. A multi-line type keeps Standard and Autocorrected, not EmailAddress.
TEST_F(InputFields, ContentTypesAndWhatMakesThemCustom)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_contentType(ContentType::Pin);
    EXPECT_EQ(LineType::SingleLine, f->get_lineType());
    EXPECT_EQ(InputField::InputType::Password, f->get_inputType());
    EXPECT_EQ(TouchScreenKeyboardType::NumberPad, f->get_keyboardType());
    EXPECT_EQ(InputField::CharacterValidation::Integer, f->get_characterValidation());
    f->set_keyboardType(TouchScreenKeyboardType::Default);
    EXPECT_EQ(ContentType::Custom, f->get_contentType());
    EXPECT_EQ(InputField::InputType::Password, f->get_inputType());
    EXPECT_EQ(InputField::CharacterValidation::Integer, f->get_characterValidation());

    const struct
    {
        ContentType before;
        ContentType after;
    } multiLine[] = {{ContentType::Standard, ContentType::Standard},
                     {ContentType::Autocorrected, ContentType::Autocorrected},
                     {ContentType::EmailAddress, ContentType::Custom}};
    for (const auto& c : multiLine)
    {
        f->set_contentType(c.before);
        f->set_lineType(LineType::SingleLine);
        f->set_lineType(LineType::MultiLineNewline);
        EXPECT_EQ(c.after, f->get_contentType()) << int(c.before);
    }
}

// The integer, decimal and e-mail rules on a text and an insertion point.
TEST_F(InputFields, TheValidationTables)
{
    Begin();
    Ref<OpenInputField> f = Field();
    using V = InputField::CharacterValidation;
    const struct
    {
        V validation;
        const char* text;
        int pos;
        char ch;
        bool accepted;
    } cases[] = {
        {V::Integer, "", 0, '-', true},     {V::Integer, "-3", 0, '5', false},   {V::Integer, "-3", 1, '-', false},
        {V::Integer, "12", 2, '7', true},   {V::Integer, "12", 2, '.', false},   {V::Integer, "12", 1, 'a', false},
        {V::Decimal, "1", 1, '.', true},    {V::Decimal, "1.5", 3, '.', false},  {V::Decimal, "-", 0, '1', false},
        {V::EmailAddress, "a", 1, '.', true}, {V::EmailAddress, "a.", 2, '.', false}, {V::EmailAddress, "a@b", 3, '@', false},
        {V::EmailAddress, "ab", 2, '@', true}, {V::EmailAddress, "", 0, '~', true}, {V::EmailAddress, "a", 1, ' ', false},
        {V::Alphanumeric, "", 0, 'Z', true}, {V::Alphanumeric, "", 0, '_', false},
    };
    for (const auto& c : cases)
    {
        f->set_characterValidation(c.validation);
        EXPECT_EQ(c.accepted, f->Check(Str(c.text), c.pos, char16_t(c.ch)) != 0) << c.text << " at " << c.pos << " + " << c.ch;
    }

    f->set_contentType(ContentType::Name);
    f->Type("mary  ann o'ne'il");
    EXPECT_EQ("Mary Ann O'neil", Utf8(f->get_text())) << "one space, one apostrophe, capitals after spaces";
    f->set_text(Str(""));
    f->Type("d' Arcy");
    EXPECT_EQ("D'Arcy", Utf8(f->get_text())) << "no space after the apostrophe; a capital after it stays";
    f->set_text(Str(""));
    f->set_contentType(ContentType::EmailAddress);
    f->Type("a.b@c..d@");
    EXPECT_EQ("a.b@c.d", Utf8(f->get_text()));
}

// At limit 3 a fully selected text is replaced, an unselected one refuses; a refusal after deleting
// a selection still reports the deletion. Pasting drops line breaks; setting the same text is quiet.
TEST_F(InputFields, TheLimitPastingAndTheTextSetter)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_text(Str("abc"));
    f->set_characterLimit(3);
    f->SetCaret(3, 0);
    f->Type("x");
    f->Type("y");
    f->set_characterLimit(2);
    f->set_text(Str("abc"));
    f->SetCaret(3, 2);
    f->Type("z");
    EXPECT_EQ("ab", Shown()) << "the label follows the deletion";
    f->set_text(Str("ab"));
    EXPECT_THAT(ScriptNotes(), ElementsAre("Field change abc", "Field change x", "Field change xy", "Field change abc", "Field change ab"));

    ScriptNotes().clear();
    f->set_characterLimit(0);
    f->set_lineType(LineType::MultiLineNewline);
    Focus();
    QuarnEngine::GUIUtility::set_systemCopyBuffer(Str("1\n2"));
    Press({{KeyCode::End}, {KeyCode::V, 0, InputEvent::kControl}});
    EXPECT_EQ("ab12", Utf8(f->get_text()));
}

// ---- Desktop keys ----------------------------------------------------------------------------------

// Escape restores the text from before the edit: the change event, then the end of the edit.
TEST_F(InputFields, EscapeRestoresRaisesChangeThenEndEdit)
{
    Begin();
    Field()->set_text(Str("before"));
    Focus();
    ScriptNotes().clear();
    Press({Char('x'), {KeyCode::Escape}});
    EXPECT_FALSE(Field()->get_isFocused());
    EXPECT_TRUE(Field()->get_wasCanceled());
    EXPECT_THAT(ScriptNotes(), ElementsAre("Field change x", "Field change before", "Field end before"));
}

// Return and the keypad's enter end a single-line or submit edit; in a newline field they insert one.
TEST_F(InputFields, ReturnEndsTheEditOrInsertsALine)
{
    Begin();
    const struct
    {
        LineType type;
        KeyCode key;
        bool ends;
    } cases[] = {{LineType::SingleLine, KeyCode::Return, true},
                 {LineType::MultiLineSubmit, KeyCode::KeypadEnter, true},
                 {LineType::MultiLineNewline, KeyCode::Return, false}};
    for (const auto& c : cases)
    {
        Ref<OpenInputField> f = Field();
        f->set_lineType(c.type);
        f->set_text(Str("a"));
        Focus();
        Press({{KeyCode::End}, {c.key, u'\r'}});
        EXPECT_EQ(!c.ends, f->get_isFocused()) << int(c.type);
        EXPECT_EQ(c.ends ? "a" : "a\n", Utf8(f->get_text())) << int(c.type);
        f->DeactivateInputField();
    }
}

// Ctrl+X cuts the selection into the system copy buffer with one change event; an empty selection
// copies nothing; in a password field copy and cut do nothing.
TEST_F(InputFields, CutRaisesOneChangeAndAPasswordNeverReachesTheCopyBuffer)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_text(Str("secret"));
    Focus();
    ScriptNotes().clear();
    Press({{KeyCode::X, 0, InputEvent::kControl}});
    EXPECT_EQ("secret", Utf8(QuarnEngine::GUIUtility::get_systemCopyBuffer()));
    EXPECT_THAT(ScriptNotes(), ElementsAre("Field change "));
    // Copying an empty selection copies nothing: the buffer keeps the cut text.
    Press({{KeyCode::C, 0, InputEvent::kControl}});
    EXPECT_EQ("secret", Utf8(QuarnEngine::GUIUtility::get_systemCopyBuffer()));

    f->DeactivateInputField();
    QuarnEngine::GUIUtility::set_systemCopyBuffer(Str("kept"));
    f->set_contentType(ContentType::Password);
    f->set_text(Str("hidden"));
    Focus();
    Press({{KeyCode::C, 0, InputEvent::kControl}, {KeyCode::X, 0, InputEvent::kControl}});
    EXPECT_EQ("kept", Utf8(QuarnEngine::GUIUtility::get_systemCopyBuffer()));
    EXPECT_EQ("hidden", Utf8(f->get_text()));
}

// Ctrl+Right from 0 in "one two,three" lands behind the space, behind the comma, then at the end;
// Left with a selection and no shift collapses it to its left end.
TEST_F(InputFields, WordsByCtrlArrows)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_text(Str("one two,three"));
    Focus();
    f->SetCaret(0, 0);
    std::vector<int> stops;
    for (int i = 0; i < 3; ++i)
    {
        Press({{KeyCode::RightArrow, 0, InputEvent::kControl}});
        stops.push_back(f->Moving());
    }
    EXPECT_THAT(stops, ElementsAre(4, 8, 13));
    f->SetCaret(2, 6);
    Press({{KeyCode::LeftArrow}});
    EXPECT_EQ(2, f->Anchor());
    EXPECT_EQ(2, f->Moving());
}

// On a focused field a press on the left half of a character places the caret before it, on the right
// half after it. In a single-line field Up goes to 0 and Down to the end; Backspace at 0 changes nothing.
TEST_F(InputFields, PressesByCharacterHalvesAndTheArrowsAtTheEnds)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_text(Str("abcd"));
    Focus();
    Ref<Text> label = ScriptOf<Text>("Label", 0);
    const QuarnEngine::UICharInfo c = (*label->get_cachedTextGenerator()->get_characters())[2];
    const float left = m_Centre.x + c.cursorPos.x / label->get_pixelsPerUnit();
    const float width = c.charWidth / label->get_pixelsPerUnit();
    std::vector<int> carets;
    for (float x : {left + 0.25F * width, left + 0.75F * width})
    {
        Ref<QuarnEngine::EventSystems::PointerEventData> press = Pointer();
        press->set_position(QuarnEngine::Vector2(x, m_Centre.y));
        f->OnPointerDown(press);
        carets.push_back(f->Moving());
    }
    EXPECT_THAT(carets, ElementsAre(2, 3));
    ScriptNotes().clear();
    Press({{KeyCode::UpArrow}});
    EXPECT_EQ(0, f->Moving());
    Press({{KeyCode::Backspace}});
    EXPECT_EQ("abcd", Utf8(f->get_text()));
    Press({{KeyCode::DownArrow}});
    EXPECT_EQ(4, f->Moving());
    EXPECT_THAT(ScriptNotes(), ElementsAre());
}

// In a multi-line field Up and Down keep the column on the neighbouring line; past the first line
// Up goes to 0, past the last Down goes to the end.
TEST_F(InputFields, UpAndDownBetweenLines)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_lineType(LineType::MultiLineNewline);
    ScriptOf<Text>("Label", 0)->set_fontSize(12);
    f->set_text(Str("ab\ncd\nef"));
    Focus();
    std::vector<int> stops;
    for (KeyCode key : {KeyCode::UpArrow, KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::DownArrow})
    {
        if (stops.empty())
            f->SetCaret(4, 4);
        Press({{key}});
        stops.push_back(f->Moving());
    }
    EXPECT_THAT(stops, ElementsAre(1, 0, 3, 6, 8));
}

// A multi-line field shows the lines that fit its label's height, taken as an integer: a normal label
// shows a window of the lines, one taller than any int shows them all.
TEST_F(InputFields, AMultiLineWindowFitsTheLabelsHeightWhateverItsSize)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_lineType(LineType::MultiLineNewline);
    ScriptOf<Text>("Label", 0)->set_fontSize(12);
    const std::string text = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj";
    f->set_text(Str(text.c_str()));
    Focus();
    f->MoveTextStart(false);
    Frame();
    EXPECT_LT(Shown().size(), text.size()) << "the label is 50 high";
    Ref<Text> label = ScriptOf<Text>("Label", 0);
    label->get_rectTransform()->set_sizeDelta(QuarnEngine::Vector2(label->get_rectTransform()->get_sizeDelta().x, 1e10F));
    f->MoveTextEnd(false);
    f->MoveTextStart(false);
    Frame();
    EXPECT_EQ(text, Shown());
}

// The first press on an unfocused field focuses it without placing the caret; the activation in the
// next late update selects all, the anchor at the end.
TEST_F(InputFields, TheFirstPressOnlyFocusesAndActivationSelectsAll)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_text(Str("hello"));
    Ref<QuarnEngine::EventSystems::PointerEventData> press = Pointer();
    press->set_position(QuarnEngine::Vector2(m_Centre.x, m_Centre.y));
    f->OnPointerDown(press);
    EXPECT_FALSE(f->get_isFocused());
    EXPECT_EQ(0, f->Anchor());
    Frame();
    EXPECT_TRUE(f->get_isFocused());
    EXPECT_EQ(5, f->Anchor());
    EXPECT_EQ(0, f->Moving());
}

// The label of a password field holds one '#' per character; the placeholder shows only while empty.
TEST_F(InputFields, APasswordShowsItsMaskAndThePlaceholderTheEmptyField)
{
    Begin();
    Ref<OpenInputField> f = Field();
    EXPECT_TRUE(ScriptOf<Text>("Hint", 0)->get_enabled());
    f->set_contentType(ContentType::Password);
    f->set_asteriskChar(u'#');
    f->set_text(Str("abcd"));
    EXPECT_EQ("####", Shown());
    EXPECT_FALSE(ScriptOf<Text>("Hint", 0)->get_enabled());
}

// With the time scale at 0 the caret keeps each phase for 1 / 1.7 s of unscaled time: six frames of
// 0.1 s visible, six hidden, then visible again.
TEST_F(InputFields, TheCaretBlinksOnUnscaledTime)
{
    Begin();
    GetTimeManager().SetTimeScale(0.0F);
    Frames(2, 0.1);
    Focus();
    std::string phases;
    for (int i = 0; i < 13; ++i)
    {
        phases += Field()->CaretVisible() ? '1' : '0';
        Frame(0.1);
    }
    EXPECT_EQ("1111110000001", phases);
}

// What a new field holds, besides the text and placeholder the scene gives it.
TEST_F(InputFields, ANewFieldHoldsTheDefaults)
{
    Begin();
    Ref<OpenInputField> field = Field("Other");
    EXPECT_EQ(InputField::ContentType::Standard, field->get_contentType());
    EXPECT_EQ(InputField::InputType::Standard, field->get_inputType());
    EXPECT_EQ(u'*', field->get_asteriskChar());
    EXPECT_EQ(QuarnEngine::TouchScreenKeyboardType::Default, field->get_keyboardType());
    EXPECT_EQ(InputField::LineType::SingleLine, field->get_lineType());
    EXPECT_EQ(InputField::CharacterValidation::None, field->get_characterValidation());
    EXPECT_EQ(0, field->get_characterLimit());
    EXPECT_NE(nullptr, field->get_onEndEdit());
    EXPECT_NE(nullptr, field->get_onValueChange());
    EXPECT_EQ(nullptr, field->get_onValidateInput());
    EXPECT_EQ(nullptr, field->get_placeholder());
    const QuarnEngine::Color selection = field->get_selectionColor();
    EXPECT_EQ(168.0f / 255.0f, selection.r);
    EXPECT_EQ(206.0f / 255.0f, selection.g);
    EXPECT_EQ(1.0f, selection.b);
    EXPECT_EQ(192.0f / 255.0f, selection.a);
    EXPECT_EQ("", Utf8(field->get_text()));
    EXPECT_EQ(1.7f, field->get_caretBlinkRate());
    EXPECT_FALSE(field->get_isFocused());
}

// A blink rate that is not above 0 shows a steady caret: NaN too. An infinite one has a period of
// 0 and toggles at every frame.
TEST_F(InputFields, NaNAndInfiniteBlinkRates)
{
    Begin();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float rate;
        const char* phases;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), "11111"}, {-inf, "11111"}, {inf, "10101"}};
    for (const auto& c : cases)
    {
        Field()->set_caretBlinkRate(c.rate);
        Focus();
        std::string phases;
        for (int i = 0; i < 5; ++i)
        {
            phases += Field()->CaretVisible() ? '1' : '0';
            Frame(0.1);
        }
        EXPECT_EQ(c.phases, phases) << c.rate;
        Field()->DeactivateInputField();
        Frame();
    }
}

// A selection over three lines draws one rectangle per line; one character, one rectangle.
TEST_F(InputFields, ASelectionDrawsOneRectanglePerLine)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_lineType(LineType::MultiLineNewline);
    ScriptOf<Text>("Label", 0)->set_fontSize(12);
    f->set_text(Str("ab\ncd\nef"));
    Focus();
    Frame();
    EXPECT_EQ(12, CaretVertices());
    f->SetCaret(1, 2);
    ScriptOf<Text>("Label", 0)->SetVerticesDirty();
    Frame();
    EXPECT_EQ(4, CaretVertices());
}

// A text wider than the field: at the end the window shows the last characters that fit, at index 0
// it starts again from the first. The input method hears the caret's place in screen pixels, the
// origin at the top left: through the label's transform, not in the label's own coordinates.
TEST_F(InputFields, TheDrawWindowFollowsTheCaretAndTheInputMethodHearsItsScreenPoint)
{
    Begin();
    Ref<OpenInputField> f = Field();
    std::string digits;
    for (int i = 0; i < 60; ++i)
        digits += char('0' + i % 10);
    f->set_text(Str(digits.c_str()));
    Focus();
    f->MoveTextEnd(false);
    const std::string tail = Shown();
    EXPECT_GT(f->DrawStart(), 0);
    EXPECT_LT(tail.size(), digits.size());
    EXPECT_EQ(digits.substr(digits.size() - tail.size()), tail);
    f->MoveTextStart(false);
    EXPECT_EQ(0, f->DrawStart());
    EXPECT_EQ(digits.substr(0, Shown().size()), Shown());

    f->set_text(Str("ab"));
    f->MoveTextEnd(false);
    Frame();
    Ref<Text> label = ScriptOf<Text>("Label", 0);
    const float x = (*label->get_cachedTextGenerator()->get_characters())[2].cursorPos.x / label->get_pixelsPerUnit();
    const Vector2f heard = GetInputManager().GetCompositionCursorPos();
    EXPECT_NEAR(m_Centre.x + x, heard.x, 0.01);
    EXPECT_NEAR(m_Centre.y - 25.0F, heard.y, 0.01) << "the label's top, 25 above the centre";
}

// A drag held right of a single-line field puts the moving end at the window's end, then extends it
// by one character per 0.05 s step (frames of 0.06 s: one step each) until the drag ends.
TEST_F(InputFields, ADragHeldOutsideExtendsTheSelectionStepByStep)
{
    Begin();
    Ref<OpenInputField> f = Field();
    std::string digits(60, '7');
    f->set_text(Str(digits.c_str()));
    Focus();
    f->MoveTextStart(false);
    const int window = int(Shown().size());
    ASSERT_LT(window, 60);
    Ref<QuarnEngine::EventSystems::PointerEventData> drag = Pointer();
    drag->set_position(QuarnEngine::Vector2(m_Centre.x + 200.0F, m_Centre.y));
    f->OnBeginDrag(drag);
    f->OnDrag(drag);
    EXPECT_EQ(window + 1, f->Moving()) << "the window's end, and the first step at once";
    Frames(4, 0.06);
    EXPECT_EQ(window + 5, f->Moving());
    f->OnEndDrag(drag);
    Frames(4, 0.06);
    EXPECT_EQ(window + 5, f->Moving());
    EXPECT_EQ(0, f->Anchor());
}

// The same field on a canvas a camera draws, 10 in front of it and turned about y: a screen point
// maps through the camera's ray onto the label's plane, into the label's own coordinates.
class CameraInputField : public InputFields
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        static Camera* s_Camera = nullptr;
        auto camera = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0, 0, -10));
            s_Camera = &static_cast<Camera&>(AddComponentOfClass(gameObject, ClassID_Camera));
        };
        auto canvas = [](Quarn::GameObject& gameObject) {
            AddComponent(gameObject, ClassID_RectTransform, nullptr);
            auto& drawn = static_cast<UI::Canvas&>(AddComponentOfClass(gameObject, ClassID_Canvas));
            drawn.SetRenderMode(UI::kScreenSpaceCamera);
            drawn.SetCamera(s_Camera);
            drawn.SetPlaneDistance(10);
        };
        std::vector<SceneObject> objects = InputFields::SceneObjects();
        objects[1] = {"Canvas", "", true, {kRaycaster}, {}, canvas};
        objects.insert(objects.begin() + 1, {"Camera", "", true, {}, {}, camera});
        return objects;
    }
};

TEST_F(CameraInputField, ScreenPointsMeetTheLabelsPlane)
{
    Begin();
    Ref<OpenInputField> f = Field();
    Ref<QuarnEngine::RectTransform> label = ScriptOf<Text>("Label", 0)->get_rectTransform();
    label->set_localRotation(QuarnEngine::Quaternion::Euler(0.0f, 30.0f, 0.0f));
    Ref<QuarnEngine::Camera> camera = ScriptOf<Text>("Label", 0)->get_canvas()->get_worldCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(QuarnEngine::RenderMode::ScreenSpaceCamera, ScriptOf<Text>("Label", 0)->get_canvas()->get_renderMode());
    for (const QuarnEngine::Vector3 local : {QuarnEngine::Vector3(0, 0, 0), QuarnEngine::Vector3(40, -10, 0)})
    {
        const QuarnEngine::Vector3 screen = camera->WorldToScreenPoint(label->TransformPoint(local));
        const QuarnEngine::Vector2 back = f->ScreenToLocal(QuarnEngine::Vector2(screen.x, screen.y));
        EXPECT_NEAR(local.x, back.x, 0.05) << local.x;
        EXPECT_NEAR(local.y, back.y, 0.05) << local.y;
    }
}

// ---- The on-screen keyboard ------------------------------------------------------------------------

class KeyboardFields : public InputFields
{
protected:
    int Platform() const override { return kIPhonePlayer; }
    static KeyboardDelegate& Keyboard() { return *KeyboardDelegate::Existing(); }
    // Each keyboard the focus opened is held, to be released as its finaliser would: nothing collects
    // the keyboards before the process ends.
    void Focus()
    {
        InputFields::Focus();
        if (Ref<QuarnEngine::TouchScreenKeyboard> keyboard = OpenInputField::OpenKeyboard(); keyboard != nullptr)
            m_Keyboards.push_back(oxbind_gchandle_new(reinterpret_cast<OxbindObject*>(keyboard.Get()), false));
    }
    void TearDown() override
    {
        for (uint32_t handle : m_Keyboards)
        {
            QuarnEngine::ICalls::TouchScreenKeyboard_Destroy(reinterpret_cast<QuarnEngine::TouchScreenKeyboard*>(oxbind_gchandle_get_target(handle)));
            oxbind_gchandle_free(handle);
        }
        InputFields::TearDown();
    }
    std::vector<uint32_t> m_Keyboards;
};

// A digit field takes what the keyboard holds, refusing the letter and writing the result back in
// the same late update; the field's own text is what another field neither reads nor overwrites.
TEST_F(KeyboardFields, ARejectedCharacterLeavesTheKeyboardInTheSameLateUpdate)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_contentType(ContentType::IntegerNumber);
    Focus();
    ASSERT_NE(KeyboardDelegate::Existing(), nullptr);
    Keyboard().setText("12a3");
    Frame();
    EXPECT_EQ("123", Utf8(f->get_text()));
    EXPECT_EQ("123", Keyboard().getText());
    Field("Other")->set_text(Str("other"));
    EXPECT_EQ("other", Utf8(Field("Other")->get_text()));
    EXPECT_EQ("123", Keyboard().getText());
    EXPECT_EQ(-1, CaretVertices()) << "no caret while the keyboard's own field shows the text";
}

// While a keyboard is open drags are refused and the record stays unused.
TEST_F(KeyboardFields, DragsWaitForTheKeyboardToClose)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_text(Str("kept"));
    Focus();
    ASSERT_NE(OpenInputField::OpenKeyboard(), nullptr);
    f->SetCaret(2, 2);
    Ref<QuarnEngine::EventSystems::PointerEventData> drag = Pointer();
    drag->set_position(QuarnEngine::Vector2(m_Centre.x, m_Centre.y));
    f->OnBeginDrag(drag);
    f->OnDrag(drag);
    EXPECT_FALSE(drag->get_used());
    EXPECT_EQ(2, f->Moving());
}

// In a submit field a line break from the keyboard ends the edit with the text before it; a cancel
// restores the text the edit began with.
TEST_F(KeyboardFields, ALineBreakSubmitsAndACancelRestores)
{
    Begin();
    Ref<OpenInputField> f = Field();
    f->set_lineType(LineType::MultiLineSubmit);
    Focus();
    Keyboard().setText("ab\ncd");
    Frame();
    EXPECT_FALSE(f->get_isFocused());
    EXPECT_EQ("ab", Keyboard().getText());

    f->set_text(Str("start"));
    ScriptNotes().clear();
    Focus();
    Keyboard().setText("typed");
    Frame();
    Keyboard().textInputCancel();
    Frame();
    EXPECT_EQ("start", Utf8(f->get_text()));
    EXPECT_THAT(ScriptNotes(), ElementsAre("Field change typed", "Field change start", "Field end start"));
}
} // namespace
