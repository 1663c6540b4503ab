// Skins: the style look-up (case, custom styles replacing built-in ones, staleness until Apply), the
// error style with its warning, a missing custom-style array, making a skin current, the settings'
// defaults, GUI.skin, an OnGUI pass ended quietly by an ExitGUIException, and a skin asset read
// back through the serialized form.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
// The OnGUI body is supplied per test through the static s_Hooks.onGUI. The hooks belong to the
// class and not to one component, so a hook that is left set would also run for a SkinUser created
// by a later test.
QUARN_TEST_SCRIPT_CLASS(SkinUser, QuarnEngine::MonoBehaviour)
} // namespace
QUARN_DEFINE_TEST_SCRIPT_CLASS(SkinUser, "", "SkinUser", kTestOnGUI)

namespace
{
using Oxbind::New;
using Oxbind::Ref;
namespace QE = QuarnEngine;
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;
using System::String;

// Kept at namespace scope because the delegate wraps a plain function, which has no object to
// count in. It keeps its value between tests, so a test sets it to zero before it subscribes.
int s_SkinChanges = 0;
void CountSkinChange()
{
    ++s_SkinChanges;
}

class GUISkinTest : public GUIDispatchTest
{
protected:
    // The base fixture comes first, then the script manager, then the master event. The
    // missing-style test writes through the pointer behind Event::get_current(), so some event has
    // to be current before a test body runs.
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
        QE::Event::Internal_MakeMasterEventCurrent();
    }
    // The hooks and the OnGUI depth outlive a single test. If the depth stayed at 1, a later test
    // would seem to run inside OnGUI, and GUI.skin would accept an assignment that it should
    // refuse. Both are put back before the base fixture tears down.
    void TearDown() override
    {
        SkinUser::s_Hooks = TestScriptHooks();
        GetGUIState().m_OnGUIDepth = 0;
        GUIDispatchTest::TearDown();
    }
    // CreateInstance also enables the skin, and enabling builds the look-up, so Find works on the
    // result without a call to Apply. The name matters because the missing-style warning quotes
    // it.
    static Ref<QE::GUISkin> NewSkin(const char* name)
    {
        Ref<QE::GUISkin> skin = QE::ScriptableObject::CreateInstance<QE::GUISkin>();
        skin->set_name(String::New(name));
        return skin;
    }
    // The name is what a custom style is looked up by. The built-in fields are instead found under
    // fixed keys.
    static Ref<QE::GUIStyle> Named(const char* name)
    {
        Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
        style->set_name(String::New(name));
        return style;
    }
    // Callers compare the result by pointer, because the question is which style object is found
    // and not whether two styles look alike.
    static Ref<QE::GUIStyle> Find(const Ref<QE::GUISkin>& skin, const char* name) { return skin->FindStyle(String::New(name)); }
};

TEST_F(GUISkinTest, StylesAreFoundIgnoringCaseAndCustomStylesReplaceBuiltinOnes)
{
    Ref<QE::GUISkin> skin = NewSkin("S");
    Ref<QE::GUIStyle> customLabel = Named("label"), foo = Named("Foo"), laterFoo = Named("foo");
    // One array covers three cases: "label" collides with a built-in key, the null slot has to be
    // skipped, and "Foo" and "foo" become the same key. Entries are taken in order, so for "FOO"
    // the entry at index 3 replaces the one at index 2.
    skin->set_customStyles(Oxbind::Array<QE::GUIStyle>::New({customLabel, nullptr, foo, laterFoo}));
    skin->Apply();

    for (const char* name : {"button", "Button", "BUTTON"})
        EXPECT_EQ(Find(skin, name).Get(), skin->get_button().Get()) << name;
    EXPECT_EQ(skin->get_button()->get_name()->ToUTF8(), "button");
    EXPECT_EQ(Find(skin, "label").Get(), customLabel.Get());
    // The custom style takes over only the look-up entry. The label property keeps its own style,
    // so code that reads get_label() and code that asks for "label" by name get different objects
    // here.
    EXPECT_NE(skin->get_label().Get(), customLabel.Get());
    EXPECT_EQ(Find(skin, "FOO").Get(), laterFoo.Get());

    // A reassigned style is found only once the look-up is built again.
    Ref<QE::GUIStyle> oldBox = skin->get_box(), newBox = New<QE::GUIStyle>();
    skin->set_box(newBox);
    // The look-up holds the style objects themselves and not the fields, so it goes on giving the
    // old box until it is rebuilt.
    EXPECT_EQ(Find(skin, "box").Get(), oldBox.Get());
    skin->Apply();
    EXPECT_EQ(Find(skin, "box").Get(), newBox.Get());
    skin->set_box(New<QE::GUIStyle>());
    // Assigning the font rebuilds the look-up as well, even though null replaces null here. That
    // is why the box set on the line before is found without a call to Apply.
    skin->set_font(nullptr);
    EXPECT_EQ(Find(skin, "box").Get(), skin->get_box().Get());
}

// A new skin has no font, one empty custom slot and settings of their own defaults; enabling it built
// its look-up, which gave each built-in style field a style of its own named by its key.
TEST_F(GUISkinTest, ANewSkinsFieldsSettingsAndBuiltinStyleKeys)
{
    Ref<QE::GUISkin> skin = NewSkin("S");
    using Getter = Ref<QE::GUIStyle> (QE::GUISkin::*)();
    // Pairs each look-up key with the getter of its field, so that one loop can check all twenty.
    // A built-in style added to the skin needs a row here to be covered.
    const std::pair<const char*, Getter> keys[] = {
        {"box", &QE::GUISkin::get_box},
        {"button", &QE::GUISkin::get_button},
        {"toggle", &QE::GUISkin::get_toggle},
        {"label", &QE::GUISkin::get_label},
        {"window", &QE::GUISkin::get_window},
        {"textfield", &QE::GUISkin::get_textField},
        {"textarea", &QE::GUISkin::get_textArea},
        {"horizontalslider", &QE::GUISkin::get_horizontalSlider},
        {"horizontalsliderthumb", &QE::GUISkin::get_horizontalSliderThumb},
        {"verticalslider", &QE::GUISkin::get_verticalSlider},
        {"verticalsliderthumb", &QE::GUISkin::get_verticalSliderThumb},
        {"horizontalscrollbar", &QE::GUISkin::get_horizontalScrollbar},
        {"horizontalscrollbarthumb", &QE::GUISkin::get_horizontalScrollbarThumb},
        {"horizontalscrollbarleftbutton", &QE::GUISkin::get_horizontalScrollbarLeftButton},
        {"horizontalscrollbarrightbutton", &QE::GUISkin::get_horizontalScrollbarRightButton},
        {"verticalscrollbar", &QE::GUISkin::get_verticalScrollbar},
        {"verticalscrollbarthumb", &QE::GUISkin::get_verticalScrollbarThumb},
        {"verticalscrollbarupbutton", &QE::GUISkin::get_verticalScrollbarUpButton},
        {"verticalscrollbardownbutton", &QE::GUISkin::get_verticalScrollbarDownButton},
        {"scrollview", &QE::GUISkin::get_scrollView},
    };
    EXPECT_EQ(skin->get_font(), nullptr);
    ASSERT_NE(skin->get_customStyles(), nullptr);
    ASSERT_EQ(skin->get_customStyles()->get_Length(), 1);
    // The default array has one slot but no style in it, so building the look-up has to cope with
    // a null entry even for an untouched skin.
    EXPECT_EQ((*skin->get_customStyles())[0], nullptr);

    Ref<QE::GUISettings> settings = skin->get_settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->get_doubleClickSelectsWord());
    EXPECT_TRUE(settings->get_tripleClickSelectsLine());
    const QE::Color cursor = settings->get_cursorColor(), selection = settings->get_selectionColor();
    EXPECT_EQ((std::vector<float>{cursor.r, cursor.g, cursor.b, cursor.a}), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(settings->get_cursorFlashSpeed(), -1.0f);
    EXPECT_EQ((std::vector<float>{selection.r, selection.g, selection.b, selection.a}), (std::vector<float>{0.5f, 0.5f, 1, 1}));

    // Holds the styles met so far, to show that no two fields share one; with a shared style, a
    // change to one control would alter another. The pointers are only compared, never
    // dereferenced.
    std::vector<const QE::GUIStyle*> seen;
    for (const auto& [key, get] : keys)
    {
        Ref<QE::GUIStyle> style = ((*skin).*get)();
        ASSERT_NE(style, nullptr) << key;
        EXPECT_EQ(Find(skin, key).Get(), style.Get()) << key;
        EXPECT_STRCASEEQ(style->get_name()->ToUTF8().c_str(), key);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), style.Get()), 0) << key;
        seen.push_back(style.Get());
    }
}

TEST_F(GUISkinTest, AMissingStyleWarnsWithTheEventTypeAndGivesTheRedErrorStyle)
{
    Ref<QE::GUISkin> skin = NewSkin("S");
    // The warning ends with the type of the current event, so the type is fixed on the native
    // event to make the expected text end in "Repaint".
    static_cast<InputEvent*>(QE::Event::get_current()->m_Ptr)->type = InputEvent::kRepaint;
    // Opened after the skin is made, so the single expected message can only come from GetStyle or
    // what it calls.
    LogCapture log;
    Ref<QE::GUIStyle> error = skin->GetStyle(String::New("nope"));
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Unable to find style 'nope' in skin 'S' Repaint"));
    EXPECT_EQ(log.Entries()[0].type, LogType_Warning);
    // The error style is one shared object: the failed look-up returns the same instance as
    // get_error().
    EXPECT_EQ(error.Get(), QE::GUISkin::get_error().Get());
    EXPECT_TRUE(error->get_stretchHeight());
    EXPECT_EQ(static_cast<::GUIStyle*>(error->m_Ptr)->m_Normal.m_TextColor, ColorRGBAf(1, 0, 0, 1));
}

// A string names a style of the current skin; with no current skin (none made current, or the
// current one destroyed) the conversion reports it and gives the error style.
TEST_F(GUISkinTest, AStringNamesAStyleOfTheCurrentSkinOrGivesTheErrorStyle)
{
    const char* const kNoSkin = "Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle "
                                "initialization code to OnGUI";
    // The current skin is static, and an earlier test may have left one behind.
    QE::GUISkin::current = nullptr;
    {
        LogCapture log;
        EXPECT_EQ(QE::GUIStyle::op_Implicit(String::New("button")).Get(), QE::GUISkin::get_error().Get());
        EXPECT_THAT(log.Messages(), ::testing::ElementsAre(kNoSkin));
        EXPECT_EQ(log.Entries()[0].type, LogType_Error);
    }

    Ref<QE::GUISkin> skin = NewSkin("S");
    {
        LogCapture quiet; // a skin without a font reaches for the built-in font file
        skin->MakeCurrent();
    }
    LogCapture log;
    EXPECT_EQ(QE::GUIStyle::op_Implicit(String::New("Button")).Get(), skin->get_button().Get());
    EXPECT_EQ(log.EntryCount(), 0u);

    // Nothing here clears GUISkin::current after the destruction, so the conversion itself has to
    // treat a destroyed skin as no skin. The log has been open since before the successful
    // look-up, which added nothing, so the one message belongs to the second conversion.
    QE::Object::DestroyImmediate(skin);
    EXPECT_EQ(QE::GUIStyle::op_Implicit(String::New("button")).Get(), QE::GUISkin::get_error().Get());
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre(kNoSkin));
    // Leaves no destroyed skin current for the tests that follow.
    QE::GUISkin::current = nullptr;
}

TEST_F(GUISkinTest, ANullCustomStyleArrayIsReportedAndTheBuiltinStylesStillWork)
{
    Ref<QE::GUISkin> skin = NewSkin("S");
    skin->set_customStyles(nullptr);
    // Opened after the assignment, so the one message expected below is the one that Apply gives.
    LogCapture log;
    skin->Apply();
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("custom styles is null"));
    EXPECT_EQ(Find(skin, "toggle").Get(), skin->get_toggle().Get());
}

TEST_F(GUISkinTest, MakingASkinCurrentSetsItsFontAsTheDefaultAndNotifies)
{
    Font& font = QuarnTest::BitmapFont();
    Ref<QE::GUISkin> withFont = NewSkin("F"), without = NewSkin("N");
    // Written straight to the field, so the rebuild that set_font brings does not take place and
    // MakeCurrent alone has to install the font.
    withFont->m_Font = Ref<QE::Font>::FromObject(Scripting::ScriptingWrapperFor(&font));
    ::GUIStyle plain;
    s_SkinChanges = 0;
    QE::GUISkin::m_SkinChanged = Oxbind::NewDelegate<QE::SkinChangedDelegate>(&CountSkinChange);
    withFont->MakeCurrent();
    // Unsubscribed before the second MakeCurrent, so the count stays at 1 and the static delegate
    // does not keep the callback after the test.
    QE::GUISkin::m_SkinChanged = nullptr;
    EXPECT_EQ(s_SkinChanges, 1);
    EXPECT_EQ(QE::GUISkin::current.Get(), withFont.Get());
    // The plain style has no font of its own, so the font it reports is the default one. This is
    // how the effect of MakeCurrent is observed.
    EXPECT_EQ(plain.GetCurrentFont(), static_cast<ITextFont*>(&font));
    {
        LogCapture quiet; // the built-in font file is not part of this program
        without->MakeCurrent();
        // A skin without a font still replaces the default; the font of the previous skin does not
        // linger.
        EXPECT_NE(plain.GetCurrentFont(), static_cast<ITextFont*>(&font));
    }
    Ref<QE::GUISettings> settings = without->get_settings();
    EXPECT_EQ(settings->get_cursorFlashSpeed(), -1.0f);
    EXPECT_EQ(settings->get_selectionColor().b, 1.0f);
    EXPECT_EQ(settings->get_selectionColor().r, 0.5f);
    EXPECT_TRUE(settings->get_doubleClickSelectsWord());
}

TEST_F(GUISkinTest, SettingGUISkinToNullInsideOnGUIMakesTheDefaultSkinCurrent)
{
    MonoBehaviour& builtin = QuarnTest::InstallBuiltinSkin();
    // The depth is still 0 here, and outside OnGUI the setter throws.
    EXPECT_THROW(QE::GUI::set_skin(nullptr), Oxbind::ScriptException);
    // Stands in for a running OnGUI pass without dispatching an event. TearDown sets it back to 0.
    GetGUIState().m_OnGUIDepth = 1;
    {
        LogCapture quiet; // a skin without a font reaches for the built-in font file
        // Another skin is made current first, so the check below can only pass if
        // set_skin(nullptr) really switches to the built-in one.
        NewSkin("other")->MakeCurrent();
    }
    QE::GUI::set_skin(nullptr);
    // The two sides have unrelated static types, so both are compared as the address of the same
    // script object.
    EXPECT_EQ(reinterpret_cast<ScriptingObject*>(QE::GUISkin::current.Get()), builtin.GetInstance());
    EXPECT_EQ(reinterpret_cast<ScriptingObject*>(QE::GUI::get_skin().Get()), builtin.GetInstance());
}

TEST_F(GUISkinTest, AnOnGUIEndedByAnExitGUIExceptionInsideAnotherLogsNothing)
{
    QuarnTest::InstallBuiltinSkin();
    // The ExitGUIException is the inner exception of an ordinary one, so the dispatcher has to
    // look inside what it catches; testing only the outer type would log an error.
    SkinUser::s_Hooks.onGUI = [](MonoBehaviour&) {
        Oxbind::Throw(New<System::Exception>(String::New("wrapped"), New<QE::ExitGUIException>()));
    };
    AddComponent(NewGameObject("exits"), ClassID_MonoBehaviour, SkinUser::StaticClass());
    LogCapture log;
    Dispatch(MakeEvent(InputEvent::kRepaint));
    EXPECT_EQ(log.EntryCount(), 0u);
    // The script leaves its pass by throwing, yet the clip stack has to be empty again, or the
    // leftover clips would carry into the next pass.
    EXPECT_EQ(GetGUIState().m_ClipState.GetCount(), 0);
}
// A skin asset read from its stored form: its styles, custom-style array and settings come back, and
// the load enables it, which builds the look-up before anything asks for a style.
TEST_F(GUISkinTest, ASkinAssetReadsItsStylesAndSettingsAndIsEnabledOnLoad)
{
    MonoScript& script = CreateScriptAsset(QE::GUISkin::StaticClass());
    // Produces the component directly and gives it the skin script, without CreateInstance or
    // AwakeFromLoad. The skin is therefore not enabled yet, which lets the test watch the load do
    // it.
    const auto newComponent = [&script]() -> MonoBehaviour& {
        auto& component = *static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateLocked));
        component.SetScript(&script);
        return component;
    };
    MonoBehaviour& source = newComponent();
    Ref<QE::GUISkin> written = Ref<QE::GUISkin>::FromObject(source.GetInstance());
    Ref<QE::GUIStyle> button = Named("button");
    // The stored values are picked to be recognised after the load: flash speed 2.5 against a
    // default of -1, and double-click selection false against true. A field that was not read back
    // would show its default.
    static_cast<::GUIStyle*>(button->m_Ptr)->m_Padding.m_Left = 11;
    written->set_button(button);
    written->set_customStyles(Oxbind::Array<QE::GUIStyle>::New({Named("Mine"), Named("other")}));
    written->m_Settings->m_CursorFlashSpeed = 2.5f;
    written->m_Settings->m_DoubleClickSelectsWord = false;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(source, &data);

    LogCapture log;
    MonoBehaviour& loaded = newComponent();
    ReadObjectFromVector(&loaded, data);
    Ref<QE::GUISkin> skin = Ref<QE::GUISkin>::FromObject(loaded.GetInstance());
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin.Get(), written.Get());
    // Reading only fills the fields. The look-up does not exist until AwakeFromLoad enables the
    // skin.
    EXPECT_EQ(skin->styles, nullptr);
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(skin->styles, nullptr) << "OnEnable runs on load";
    Ref<QE::GUIStyle> mine;
    // Asks the dictionary directly and not through FindStyle, so a look-up built on demand could
    // not hide one that was missing after the load. "MINE" finds "Mine", so the loaded look-up
    // ignores case too.
    EXPECT_TRUE(skin->styles->TryGetValue(String::New("MINE"), mine));
    ASSERT_NE(skin->get_button(), nullptr);
    EXPECT_EQ(static_cast<::GUIStyle*>(skin->get_button()->m_Ptr)->m_Padding.m_Left, 11);
    ASSERT_NE(skin->get_customStyles(), nullptr);
    ASSERT_EQ(skin->get_customStyles()->get_Length(), 2);
    // The look-up refers to the very object in the loaded array and not to a copy, so changes made
    // through either are seen by both.
    EXPECT_EQ(mine.Get(), (*skin->get_customStyles())[0].Get());
    EXPECT_EQ(static_cast<::GUIStyle*>((*skin->get_customStyles())[1]->m_Ptr)->m_Name, "other");
    EXPECT_EQ(skin->get_settings()->get_cursorFlashSpeed(), 2.5f);
    EXPECT_FALSE(skin->get_settings()->get_doubleClickSelectsWord());
    EXPECT_EQ(log.EntryCount(), 0u);
    // Skins stored before the field took its present name still read their custom styles.
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("GUISkin", "customStyles", "m_CustomStyles"));
}
} // namespace
