// The user authorization dialog under a scripted event stream: its window on small and exact screens,
// the text of each request and the answer of each button, with the answers, the request mode and the
// log taken at the internal calls; and the dialog the user-authorization manager shows for a pending
// request, alone among the GUI's participants until it is answered.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/UserAuthorizationDialog.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
// Each test drives the scripted dialog with made-up GUI events and watches it at the engine's
// internal calls, which SetUp replaces with functions that record into file-level variables.
// RequestMode tells the dialog what is asked for, RecordReply takes its answer and RecordCalcSize
// gathers the texts it lays out. A dialog has to be started, given its first event and laid out
// once more before its buttons are located and clicked. The derived fixture passes mode and answer
// on to the real manager and adds a second script, to see when that one gets events.
QUARN_TEST_SCRIPT_CLASS(Bystander, QuarnEngine::MonoBehaviour)
} // namespace
QUARN_DEFINE_TEST_SCRIPT_CLASS(Bystander, "", "Bystander", kTestOnGUI)

namespace
{
using Oxbind::Ref;
namespace QE = QuarnEngine;
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The order is reply, then remember: {true, false} allows this request, {true, true} allows the
// site from now on.
struct Reply
{
    bool reply;
    bool remember;
    bool operator==(const Reply&) const = default;
};

// The replaced internal calls are plain functions with no fixture to reach, so the data they share
// with the tests lives here, and SetUp resets these four for each test. Mode 0 means no request, 1
// the camera, 2 the microphone and 3 both.
int32_t s_Mode = 0;
std::vector<Reply> s_Replies;
std::vector<std::string> s_Errors;
std::vector<std::string> s_Measured;
using CalcSize = void (*)(intptr_t, QE::GUIContent*, QE::Vector2*);
// Looked up once, before RecordCalcSize is registered under the same name, and kept for later
// tests. A fresh lookup then could return RecordCalcSize itself, which would forward to itself
// without end.
CalcSize s_RealCalcSize = nullptr;

std::string Utf8(System::String* text)
{
    return text != nullptr ? Ref<System::String>(text)->ToUTF8() : std::string();
}

// Whether the dialog's internal calls reach the real user-authorization manager instead of s_Mode.
// Decided inside: a call site keeps the function it resolved first.
bool s_RealManager = false;
int32_t RequestMode()
{
    return s_RealManager ? int32_t(GetUserAuthorizationManager().GetAuthorizationRequestMode()) : s_Mode;
}
// The answer is recorded before it is passed on. Without the real manager, setting s_Mode to 0
// plays its part: the request is no longer pending.
void RecordReply(bool reply, bool remember)
{
    s_Replies.push_back({reply, remember});
    if (s_RealManager)
        GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply, remember);
    else
        s_Mode = 0;
}
void RecordLog(int32_t level, System::String* message, QE::Object*)
{
    if (level == 0)
        return;
    s_Errors.push_back(Utf8(message));
}
QE::Object* NoBuiltinResource(System::Type*, System::String*)
{
    return nullptr;
}
// What the layout measures is what the dialog shows.
void RecordCalcSize(intptr_t style, QE::GUIContent* content, QE::Vector2* size)
{
    if (content != nullptr && content->m_Text != nullptr)
        s_Measured.push_back(content->m_Text->ToUTF8());
    // The real measurement still has to run, since the layout builds the button rectangles from
    // the size it writes.
    Oxbind::CallInternal(s_RealCalcSize, style, content, size);
}

class UserAuthorizationDialogTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
        // A component with Start schedules it through the delayed calls.
        EnsureTestManager(kDelayedCallManager, ClassID_DelayedCallManager);
        QuarnTest::InstallBuiltinSkin();
        QE::Event::Internal_MakeMasterEventCurrent();
        QE::GUIStyle::SetDefaultFont(Ref<QE::Font>::FromObject(Scripting::ScriptingWrapperFor(&QuarnTest::BitmapFont())));
        const char* const calcSize = "QuarnEngine.GUIStyle::Internal_CalcSize";
        if (s_RealCalcSize == nullptr)
            s_RealCalcSize = reinterpret_cast<CalcSize>(const_cast<void*>(oxbind_lookup_internal_call(calcSize)));
        ASSERT_NE(s_RealCalcSize, nullptr);
        oxbind_add_internal_call(calcSize, reinterpret_cast<const void*>(&RecordCalcSize));
        oxbind_add_internal_call("QuarnEngine.Application::GetUserAuthorizationRequestMode_Internal",
                                 reinterpret_cast<const void*>(&RequestMode));
        oxbind_add_internal_call("QuarnEngine.Application::ReplyToUserAuthorizationRequest",
                                 reinterpret_cast<const void*>(&RecordReply));
        oxbind_add_internal_call("QuarnEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&RecordLog));
        oxbind_add_internal_call("QuarnEngine.Resources::GetBuiltinResource", reinterpret_cast<const void*>(&NoBuiltinResource));
        s_Mode = 3;
        s_Replies.clear();
        s_Errors.clear();
        s_Measured.clear();
    }

    // The dialog as the manager makes it, started.
    QE::UserAuthorizationDialog& StartDialog(int width, int height)
    {
        // The size has to be set first, since the dialog's Start checks whether the window fits
        // the screen.
        GetRecordingScreenManager()->SetScreen(width, height, false);
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponent(NewGameObject(""), ClassID_MonoBehaviour, QE::UserAuthorizationDialog::StaticClass()));
        m_Dialog = behaviour->GetInstance();
        Invoke("Start");
        return *static_cast<QE::UserAuthorizationDialog*>(m_Dialog);
    }
    void Invoke(const char* method)
    {
        // Finds the method by name, without parameters, and runs it through the scripting runtime.
        // A failed ASSERT leaves Invoke alone: the test is marked as failed, but the caller goes
        // on.
        MethodInfo* info = oxbind_class_get_method_from_name(QE::UserAuthorizationDialog::StaticClass(), method, 0);
        ASSERT_NE(info, nullptr) << method;
        OxbindException* exception = nullptr;
        oxbind_runtime_invoke(info, m_Dialog, nullptr, &exception);
        ASSERT_EQ(exception, nullptr) << method;
    }
    QE::Rect WindowRect() const
    {
        QE::Rect rect;
        oxbind_field_get_value(m_Dialog, oxbind_class_get_field_from_name(QE::UserAuthorizationDialog::StaticClass(), "windowRect"),
                               &rect);
        return rect;
    }

    template <class T>
    Ref<T> Field(const char* name) const
    {
        // For a field of reference type the runtime writes a pointer. T has to match the field's
        // real type, as nothing here checks it.
        T* value = nullptr;
        oxbind_field_get_value(m_Dialog, oxbind_class_get_field_from_name(QE::UserAuthorizationDialog::StaticClass(), name), &value);
        return Ref<T>(value);
    }
    // The dialog's first GUI event makes its skin; the skin then measures with the test font, as no
    // built-in font exists here.
    void FirstEvent()
    {
        Dispatch(MakeEvent(InputEvent::kLayout));
        // Has to follow the event, because the skin does not exist before it.
        Field<QE::GUISkin>("skin")->m_Font = Ref<QE::Font>::FromObject(Scripting::ScriptingWrapperFor(&QuarnTest::BitmapFont()));
    }
    // The laid-out buttons of the window, left to right, from the last Layout event.
    std::vector<QE::Rect> Buttons() const
    {
        std::vector<QE::Rect> found;
        CollectButtons(QE::GUILayoutUtility::SelectIDList(0, true)->topLevel, Field<QE::GUISkin>("skin")->get_button(), found);
        return found;
    }
    // Walks nested groups depth first in entry order, which gives the buttons of a row from left
    // to right. A button is recognised by being laid out with the skin's own button style object,
    // not by its text.
    static void CollectButtons(Ref<QE::GUILayoutGroup> group, Ref<QE::GUIStyle> button, std::vector<QE::Rect>& found)
    {
        for (int32_t i = 0; i < group->entries->get_Count(); ++i)
        {
            Ref<QE::GUILayoutEntry> entry = group->entries->get_Item(i);
            if (Ref<QE::GUILayoutGroup> inner = Oxbind::As<QE::GUILayoutGroup>(entry))
                CollectButtons(inner, button, found);
            else if (entry->m_Style == button)
                found.push_back(entry->rect);
        }
    }

    OxbindObject* m_Dialog = nullptr;
};

TEST_F(UserAuthorizationDialogTest, AScreenTooSmallDeniesAtStartYetStillPlacesTheWindow)
{
    // 385 × 155 is the smallest screen that fits, so the first case is one pixel too narrow. Its
    // window is centred all the same: (600 - 155) / 2 = 222.5 is placed at 223, and (384 - 385) /
    // 2 = -0.5 at 0.
    const struct
    {
        int width, height;
        std::vector<std::string> errors;
        std::vector<Reply> replies;
        QE::Rect rect;
    } cases[] = {
        {384, 600, {"Screen is to small to display authorization dialog. Authorization denied."}, {{false, false}}, QE::Rect(0, 223, 385, 155)},
        {385, 155, {}, {}, QE::Rect(0, 0, 385, 155)},
    };
    for (const auto& c : cases)
    {
        s_Errors.clear();
        s_Replies.clear();
        StartDialog(c.width, c.height);
        EXPECT_EQ(s_Errors, c.errors) << c.width << " x " << c.height;
        EXPECT_EQ(s_Replies, c.replies) << c.width << " x " << c.height;
        const QE::Rect rect = WindowRect();
        EXPECT_EQ(rect.m_XMin, c.rect.m_XMin);
        EXPECT_EQ(rect.m_YMin, c.rect.m_YMin);
        EXPECT_EQ(rect.m_Width, c.rect.m_Width);
        EXPECT_EQ(rect.m_Height, c.rect.m_Height);
    }
}

TEST_F(UserAuthorizationDialogTest, EachRequestModeShowsItsText)
{
    StartDialog(385, 155);
    FirstEvent();
    const struct
    {
        int32_t mode;
        const char* text;
    } cases[] = {
        {3, "The content on this site would like to use your\ncomputer's web camera and microphone.\nThese images and sounds may be recorded."},
        {1, "The content on this site would like to use\nyour computer's web camera. The images\nfrom your web camera may be recorded."},
        {2, "The content on this site would like to use\nyour computer's microphone. The sounds\nfrom your microphone may be recorded."},
    };
    for (const auto& c : cases)
    {
        // One started dialog serves all three cases, so it has to take its text from the mode at
        // each event, not once at Start.
        s_Mode = c.mode;
        s_Measured.clear();
        Dispatch(MakeEvent(InputEvent::kLayout));
        EXPECT_THAT(s_Measured, ::testing::Contains(std::string(c.text))) << c.mode;
        for (const auto& other : cases)
        {
            if (other.mode != c.mode)
            {
                EXPECT_THAT(s_Measured, ::testing::Not(::testing::Contains(std::string(other.text)))) << c.mode;
            }
        }
        EXPECT_THAT(s_Measured, ::testing::IsSupersetOf({"Deny", "Always Allow for this Site", "Allow"})) << c.mode;
    }
    EXPECT_THAT(s_Replies, IsEmpty());
}
TEST_F(UserAuthorizationDialogTest, EachButtonGivesItsAnswer)
{
    StartDialog(385, 155);
    FirstEvent();
    Dispatch(MakeEvent(InputEvent::kLayout));
    // Taken after a second Layout event, because the first one ran before the skin had the test
    // font. The order is Deny, Always Allow, Allow, and the rectangles serve all three cases.
    const std::vector<QE::Rect> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    const struct
    {
        const char* name;
        QE::Rect rect;
        Reply reply;
    } cases[] = {
        {"Always Allow for this Site", buttons[1], {true, true}},
        {"Allow", buttons[2], {true, false}},
        {"Deny", buttons[0], {false, false}},
    };
    for (const auto& c : cases)
    {
        // The previous case's answer set the mode to 0, so each case needs its request pending
        // again.
        s_Mode = 3;
        s_Replies.clear();
        // The test font is wider than the real one: "Allow" runs past the window's right edge, so the
        // click goes to the middle of the part the window shows.
        const float right = std::min(c.rect.m_XMin + c.rect.m_Width, 385.0f);
        // A button starting at 300 and 120 wide would end at 420; right is then 385 and the click
        // lands at (300 + 385) / 2 = 342.5.
        const float x = (c.rect.m_XMin + right) / 2, y = c.rect.m_YMin + c.rect.m_Height / 2;
        // Each mouse event follows a Layout event of its own, which rebuilds the rectangles the
        // event is tested against. The press alone gives no answer; the release over the same
        // button gives exactly one.
        Dispatch(MakeEvent(InputEvent::kLayout));
        Dispatch(MakeEvent(InputEvent::kMouseDown, x, y));
        EXPECT_THAT(s_Replies, IsEmpty()) << c.name;
        Dispatch(MakeEvent(InputEvent::kLayout));
        Dispatch(MakeEvent(InputEvent::kMouseUp, x, y));
        EXPECT_THAT(s_Replies, ElementsAre(c.reply)) << c.name;
    }
    // One skin for the dialog's life, kept across its GUI events.
    Ref<QE::GUISkin> skin = Field<QE::GUISkin>("skin");
    // The last click left s_Mode at 0, so the skin also has to survive an event with no request
    // pending.
    Dispatch(MakeEvent(InputEvent::kLayout));
    EXPECT_EQ(Field<QE::GUISkin>("skin"), skin);
}

class UserAuthorizationManagerDialogTest : public UserAuthorizationDialogTest
{
protected:
    void SetUp() override
    {
        UserAuthorizationDialogTest::SetUp();
        // The functions registered by the base SetUp stay in place and from here on pass their
        // calls to the manager. The screen is the smallest that fits, so Start does not deny the
        // request.
        s_RealManager = true;
        GetRecordingScreenManager()->SetScreen(385, 155, false);
        Bystander::s_Hooks.onGUI = [this](MonoBehaviour&) { ++m_BystanderEvents; };
        AddComponent(NewGameObject("bystander"), ClassID_MonoBehaviour, Bystander::StaticClass());
    }
    void TearDown() override
    {
        // The hooks are static and the lambda holds this fixture, so they are cleared before it
        // goes. The flag is static too: left set, it would send later tests to the real manager.
        Bystander::s_Hooks = TestScriptHooks();
        s_RealManager = false;
        UserAuthorizationDialogTest::TearDown();
    }
    // The press and release at the middle of the laid-out button.
    void Click(const QE::Rect& button)
    {
        const float x = button.m_XMin + button.m_Width / 2, y = button.m_YMin + button.m_Height / 2;
        for (int type : {InputEvent::kMouseDown, InputEvent::kMouseUp})
        {
            Dispatch(MakeEvent(InputEvent::kLayout));
            Dispatch(MakeEvent(type, x, y));
        }
    }

    int m_BystanderEvents = 0;
};

TEST_F(UserAuthorizationManagerDialogTest, APendingRequestShowsOneHiddenDialogAloneAndItsAnswerRemovesIt)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    Dispatch(MakeEvent(InputEvent::kLayout));
    EXPECT_GT(m_BystanderEvents, 0);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);

    AsyncOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
    // Zeroed before the first event with the request pending, so the later check for 0 covers
    // every event up to the answer.
    m_BystanderEvents = 0;
    Dispatch(MakeEvent(InputEvent::kLayout));
    MonoBehaviour* dialog = manager.GetAuthorizationDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetClass(), QE::UserAuthorizationDialog::StaticClass());
    Quarn::GameObject& object = dialog->GetGameObject();
    // Kept because object and dialog dangle once the dialog is removed, while the ID can still be
    // looked up.
    const int objectID = object.GetInstanceID();
    EXPECT_STREQ(object.GetName(), "");
    EXPECT_EQ(object.GetHideFlags(), int(Object::kHideInHierarchy));
    ASSERT_EQ(object.GetComponentCount(), 2);
    EXPECT_EQ(object.GetComponentClassIDAtIndex(0), int(ClassID_Transform));
    EXPECT_EQ(object.GetComponentClassIDAtIndex(1), int(ClassID_MonoBehaviour));

    // The manager made this dialog, not StartDialog, so m_Dialog is set by hand for Invoke and
    // Field to work on it.
    m_Dialog = dialog->GetInstance();
    Invoke("Start");
    FirstEvent();
    Dispatch(MakeEvent(InputEvent::kLayout));
    EXPECT_EQ(manager.GetAuthorizationDialog(), dialog) << "one dialog while the request is pending";
    const std::vector<QE::Rect> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    Click(buttons[0]); // "Deny"
    EXPECT_THAT(s_Replies, ElementsAre(Reply{false, false}));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(m_BystanderEvents, 0) << "scripts get nothing while the dialog shows";

    // The next event finds nothing pending: the dialog goes and the scripts have the events again.
    Dispatch(MakeEvent(InputEvent::kLayout));
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(objectID), nullptr);
    EXPECT_GT(m_BystanderEvents, 0);
    EXPECT_EQ(manager.GetAuthorizationDialog(), nullptr);
    operation->Release();
}

} // namespace
