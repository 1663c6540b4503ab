#pragma once
// Text input as the shell uses it: a single-line text field, a multi-line text view, toolbars
// with bar-button items, the first responder, and the system keyboard's notifications (which the
// host, or a test, posts: the keyboard itself is not drawn).
//
// Implements: text, placeholder and input traits, first-responder changes, the return key
// asking the field's delegate, toolbar items with actions, keyboard notification names and info.
// Does not implement: editing by key presses, selection, fonts beyond their sizes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/Toolbar.h"
#include "Platform/UIKit/View.h"

extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification;

// The user info of a keyboard notification: the keyboard's end frame in window coordinates.
struct UIKeyboardInfo
{
    CGRect endFrame;
};

enum UIReturnKeyType
{
    UIReturnKeyDefault = 0,
    UIReturnKeyDone = 9,
};

struct UITextInputTraits
{
    int keyboardType = 0;
    int autocorrectionType = 0;
    int keyboardAppearance = 0;
    bool secureTextEntry = false;
    int returnKeyType = UIReturnKeyDefault;
};

class UITextInputView : public UIView
{
public:
    using UIView::UIView;
    ~UITextInputView() override { ResignFirstResponder(); }
    std::string text;
    UITextInputTraits traits;
    float fontSize = 17;

    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;
    static UITextInputView* FirstResponder();
};

class UITextField;
class UITextFieldDelegate
{
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool TextFieldShouldReturn(UITextField* field) = 0;
};

class UITextField : public UITextInputView
{
public:
    using UITextInputView::UITextInputView;
    std::string placeholder;
    bool roundedBorder = false;
    bool clearButtonWhileEditing = false;
    UITextFieldDelegate* delegate = nullptr;
    // The user pressing the return key.
    void PressReturn();
};

class UITextView : public UITextInputView
{
public:
    using UITextInputView::UITextInputView;
    std::shared_ptr<UIView> inputAccessoryView;
};

