#include "Platform/UIKit/TextInput.h"

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
UITextInputView* s_FirstResponder = nullptr;
}

bool UITextInputView::BecomeFirstResponder()
{
    s_FirstResponder = this;
    return true;
}

bool UITextInputView::ResignFirstResponder()
{
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
    return true;
}

bool UITextInputView::IsFirstResponder() const
{
    return s_FirstResponder == this;
}

UITextInputView* UITextInputView::FirstResponder()
{
    return s_FirstResponder;
}

void UITextField::PressReturn()
{
    if (delegate)
        delegate->TextFieldShouldReturn(this);
}

