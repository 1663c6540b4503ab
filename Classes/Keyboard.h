/*
 * Declares a class that is both the owner of the input views and the text field's delegate, with
 * C-linkage functions for callers that hold no instance. The settings of a session travel to show
 * in one KeyboardShowRequest. Its outcome is read back through getText and the active, done and
 * canceled flags, whose getters are const, so polling changes nothing.
 */
#pragma once
// The on-screen keyboard: one delegate per process that shows a single-line field (in a toolbar
// with Done and Cancel) or a multi-line view just above the system keyboard, follows the
// keyboard's frame and the screen's rotation, and keeps the flags the engine polls.

#include <memory>
#include <string>

#include "Platform/UIKit/CoreGraphics.h"
#include "Platform/UIKit/TextInput.h"

struct NSNotification;

struct KeyboardShowRequest
{
    // Both strings are borrowed: the request neither copies nor frees them, so they must stay
    // valid while it is in use. No field has an initialiser, so fill them all or start from an
    // empty brace list, which zeroes them.
    const char* text;
    const char* placeholder;
    int keyboardType;
    int autocorrectionType;
    int keyboardAppearance;
    char multiline;
    char secure;
};

class KeyboardDelegate : public NSObject, public UITextFieldDelegate
{
public:
    static void Initialize();
    static KeyboardDelegate* Instance();
    static KeyboardDelegate* Existing(); // null before the first use
    static void StartReorientation();
    static void FinishReorientation();

    KeyboardDelegate();
    ~KeyboardDelegate() override;

    void show(const KeyboardShowRequest& request);
    void hide();
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    void updateInputHidden();
    void positionInput(const CGRect& keyboard, float x, float y);
    CGRect queryArea() const;
    std::string getText() const;
    void setText(const std::string& text);
    void shouldHideInput(bool requested);
    bool isInputViewStillEditing() const;

    bool TextFieldShouldReturn(UITextField* field) override;
    void textInputDone();
    void textInputCancel();
    void keyboardDidShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);
    void keyboardDidChangeFrame(const NSNotification& notification);

    bool active() const { return _active; }
    bool done() const { return _done; }
    bool canceled() const { return _canceled; }
    bool inputHidden() const { return _inputHidden; }

    std::shared_ptr<UITextView> textView;
    std::shared_ptr<UITextField> textField;
    // A plain pointer among shared ones: it keeps no view alive, so it must not be used after the
    // view it points to is released.
    UITextInputView* inputView = nullptr;
    std::shared_ptr<UIView> editView;
    std::shared_ptr<UIToolbar> viewToolbar;
    std::shared_ptr<UIToolbar> fieldToolbar;

private:
    CGRect _area;
    std::string initialText;
    int keyboardType = 0;
    bool multiline = false;
    bool _inputHidden = false;
    bool _active = false;
    bool _done = false;
    bool _canceled = false;
    bool _rotating = false;
};

extern "C" {
void QuarnKeyboard_Show(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder);
void QuarnKeyboard_Hide();
void QuarnKeyboard_SetText(const char* text);
// C linkage only fixes the symbol's name; the std::string parameter still limits callers to C++
// built with the same library.
void QuarnKeyboard_GetText(std::string* text);
bool QuarnKeyboard_IsActive();
bool QuarnKeyboard_IsDone();
bool QuarnKeyboard_WasCanceled();
void QuarnKeyboard_SetInputHidden(bool hidden);
}
