// The on-screen keyboard: show and hide, text, placement above the system keyboard, hidden
// input, and the single instance.
#include <gtest/gtest.h>

#include "Classes/Keyboard.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
// Starts each test with a launched app, a visible 20-point status bar and no keyboard shown. The
// keyboard is a single object, so a pointer returned by Show stays good through later calls and
// sees each new request.
class KeyboardTest : public QuarnTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Launch(apiOpenGLES2, false);
        // The input's toolbar is placed inside this view, so without it the tests would have
        // nothing to look at.
        ASSERT_NE(QuarnGetGLView(), nullptr);
        UIApplication::SharedApplication().SetStatusBarHidden(false);
        UIApplication::SharedApplication().SetStatusBarHeight(20);
    }
    // QuarnKeyboard_Show leaves the interface work to the main queue. Until that queue has run,
    // the fields do not hold the new request.
    KeyboardDelegate* Show(unsigned type, const char* text, bool multiline = false)
    {
        QuarnKeyboard_Show(type, true, multiline, false, false, text, "your name");
        RunMainQueueOnce(); // showUI
        return KeyboardDelegate::Existing();
    }
    // Stands in for the system's keyboard notifications; `y` is the keyboard's top edge. The info
    // is a local, so receivers can use it only until Post returns.
    static void Post(const char* name, float y, float width = 320, float height = 216)
    {
        UIKeyboardInfo info{CGRectMake(0, y, width, height)};
        NSNotificationCenter::DefaultCenter().Post(name, nullptr, &info);
    }
    static std::string Text()
    {
        std::string text;
        QuarnKeyboard_GetText(&text);
        return text;
    }
};

TEST_F(KeyboardTest, ShowHideAndTheTextThatComesBack)
{
    EXPECT_FALSE(QuarnKeyboard_IsActive());
    KeyboardDelegate* keyboard = Show(0, "first");
    EXPECT_TRUE(keyboard->textField->IsFirstResponder());
    EXPECT_EQ(keyboard->fieldToolbar->Superview(), QuarnGetGLView());
    EXPECT_EQ(keyboard->textField->placeholder, "your name");

    // Show while shown: the first input is taken down, the second request replaces it.
    QuarnKeyboard_Show(0, true, false, false, false, "second", "");
    // The call above skips the helper so that the state before the main queue runs can be seen:
    // the old input is already gone, while the keyboard counts as active for the request still
    // waiting.
    EXPECT_FALSE(keyboard->textField->IsFirstResponder());
    EXPECT_EQ(keyboard->fieldToolbar->Superview(), nullptr);
    EXPECT_TRUE(QuarnKeyboard_IsActive());
    EXPECT_FALSE(QuarnKeyboard_IsDone());
    RunMainQueueOnce();
    EXPECT_EQ(Text(), "second");

    struct Case
    {
        const char* finish;
        bool canceled;
        std::string text;
    } cases[] = {
        {"Done", false, "typed"},
        {"Cancel", true, "initial"}, // cancelled: the text given to show comes back
        {"return", false, "typed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.finish);
        Show(0, "initial");
        // Written after Show, so the field differs from the initial text and the two outcomes can
        // be told apart: Done and return keep "typed", and Cancel goes back to "initial".
        keyboard->textField->text = "typed";
        if (std::string(c.finish) == "return")
            keyboard->textField->PressReturn();
        else
            keyboard->fieldToolbar->Tap(c.finish);
        EXPECT_TRUE(QuarnKeyboard_IsDone());
        EXPECT_EQ(QuarnKeyboard_WasCanceled(), c.canceled);
        EXPECT_EQ(Text(), c.text);
        EXPECT_FALSE(keyboard->textField->IsFirstResponder());
    }

    // A null text is taken as an empty one.
    Show(0, nullptr);
    EXPECT_EQ(Text(), "");
    QuarnKeyboard_SetText("set");
    EXPECT_EQ(Text(), "set");
    // A multiline request uses the text view in place of the single-line field, and both belong to
    // the same keyboard object.
    Show(0, "lines", true);
    EXPECT_EQ(keyboard->textView->text, "lines");
    EXPECT_TRUE(keyboard->textView->IsFirstResponder());
    QuarnKeyboard_Hide();
    EXPECT_TRUE(QuarnKeyboard_IsDone());
}

TEST_F(KeyboardTest, InputSitsAboveTheKeyboardAndLeavesWithIt)
{
    KeyboardDelegate* keyboard = Show(0, "x");
    Post(UIKeyboardDidShowNotification, 500);
    // The toolbar starts 68 points above the keyboard's top at 500, which matches its own height
    // of 48 plus the 20 of the status bar set in SetUp.
    EXPECT_EQ(keyboard->fieldToolbar->Frame(), CGRectMake(0, 432, 320, 48));
    EXPECT_EQ(keyboard->textField->Frame().size.width, 166);
    EXPECT_EQ(keyboard->textField->Frame().size.height, 30);
    EXPECT_FALSE(keyboard->fieldToolbar->IsHidden());
    EXPECT_TRUE(keyboard->active());
    // The area covers the keyboard and the toolbar above it.
    EXPECT_EQ(keyboard->queryArea(), CGRectMake(0, 432, 320, 284));

    // A frame at or below the view's height: the keyboard has left.
    float height = QuarnGetGLView()->Bounds().size.height;
    // The top edge now lies exactly on the view's bottom, the smallest value that counts as gone.
    Post(UIKeyboardDidChangeFrameNotification, height);
    EXPECT_TRUE(keyboard->fieldToolbar->IsHidden());
    EXPECT_EQ(keyboard->queryArea(), CGRect());
    EXPECT_TRUE(keyboard->active()) << "the field still has the focus";

    // Hiding gives up the focus, which a keyboard moving out of sight did not do, so the keyboard
    // is no longer active after this.
    keyboard->hide();
    Post(UIKeyboardWillHideNotification, height);
    EXPECT_FALSE(keyboard->active());
}

TEST_F(KeyboardTest, HiddenInputOnlyForKeyboardsWithAReturnKey)
{
    struct Case
    {
        unsigned type;
        bool inputHidden;
        int returnKey;
    } cases[] = {
        // The types with a return key (default, ASCII, numbers and punctuation, URL, e-mail) hide the
        // input; the number, phone and name-phone pads keep it.
        {0, true, 9}, {1, true, 9}, {2, true, 9}, {3, true, 9},  {4, false, 0},
        {5, false, 0}, {6, false, 0}, {7, true, 9},
        {12, true, 9}, // past the table: the default keyboard
    };
    // Asked for once, before anything is shown; the request holds for every keyboard the loop
    // brings up.
    QuarnKeyboard_SetInputHidden(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        KeyboardDelegate* keyboard = Show(c.type, "x");
        Post(UIKeyboardDidShowNotification, 500);
        // Type 12 has no entry and falls back to 0, while types 0 to 7 reach the field unchanged.
        EXPECT_EQ(keyboard->textField->traits.keyboardType, c.type > 7 ? 0 : int(c.type));
        EXPECT_EQ(keyboard->fieldToolbar->IsHidden(), c.inputHidden);
        EXPECT_EQ(keyboard->textField->traits.returnKeyType, c.returnKey);
    }
    // Turning the request off while active shows the input again.
    QuarnKeyboard_SetInputHidden(false);
    // This means something only because the last row left the input hidden with return key 9. A
    // row that keeps its input visible, if put last, would make both checks pass without any
    // change.
    EXPECT_FALSE(KeyboardDelegate::Existing()->fieldToolbar->IsHidden());
    EXPECT_EQ(KeyboardDelegate::Existing()->textField->traits.returnKeyType, 0);
}

TEST_F(KeyboardTest, AutocorrectionSecureEntryAndTheAlertAppearanceReachTheInput)
{
    // The two rows flip every flag, so a trait left over from the first request would fail in the
    // second. Autocorrection runs the other way round from the rest: on gives 0, the default type,
    // and off gives 1.
    struct Case
    {
        bool autocorrection, secure, alert;
        int autocorrectionType, appearance;
    } const cases[] = {
        {true, false, false, 0, 0},
        {false, true, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        QuarnKeyboard_Show(0, c.autocorrection, false, c.secure, c.alert, "x", "");
        RunMainQueueOnce();
        const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
        EXPECT_EQ(keyboard->textField->traits.autocorrectionType, c.autocorrectionType) << c.autocorrection;
        EXPECT_EQ(keyboard->textField->traits.secureTextEntry, c.secure);
        EXPECT_EQ(keyboard->textField->traits.keyboardAppearance, c.appearance) << c.alert;
    }
}

TEST_F(KeyboardTest, OneInstancePerProcess)
{
    // Launching has not created the keyboard, so the first call succeeds and only the second trips
    // the assertion.
    KeyboardDelegate::Initialize();
    EXPECT_TRUE(QuarnTest::Assertions().empty());
    KeyboardDelegate::Initialize();
    EXPECT_EQ(QuarnTest::Assertions(), (std::vector<std::string>{"[KeyboardDelegate Initialize] called after creating keyboard"}));
    EXPECT_EQ(KeyboardDelegate::Instance(), KeyboardDelegate::Existing());
    // One call in total shows that the refused second Initialize did not repeat the setup.
    EXPECT_EQ(QuarnTest::Engine().Count("SetViewTouchProcessing(0)"), 1) << "touches on the field's toolbar stay out of the engine";
}
} // namespace
