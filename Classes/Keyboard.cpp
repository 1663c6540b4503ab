#include "Classes/Keyboard.h"

#include <cmath>

#include "Classes/Quarn/DeviceSettings.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NotificationCenter.h"

namespace
{
KeyboardDelegate* s_Keyboard = nullptr;
bool s_InputHiddenRequest = false;
bool s_InputHiddenChanged = false;

const int keyboardTypes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const int keyboardAppearances[2] = {0, 1};

// A rectangle in the window's coordinates in the view's (frames along the superview chain).
CGRect ConvertFromWindow(const CGRect& rect, UIView* view)
{
    CGRect out = rect;
    for (UIView* v = view; v; v = v->Superview())
    {
        out.origin.x -= v->Frame().origin.x;
        out.origin.y -= v->Frame().origin.y;
    }
    return out;
}

CGRect Union(const CGRect& a, const CGRect& b)
{
    float x0 = std::fmin(a.origin.x, b.origin.x), y0 = std::fmin(a.origin.y, b.origin.y);
    float x1 = std::fmax(a.origin.x + a.size.width, b.origin.x + b.size.width);
    float y1 = std::fmax(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool EndFrame(const NSNotification& notification, CGRect* frame)
{
    if (!notification.userInfo)
        return false;
    UIView* view = QuarnGetGLView();
    *frame = view ? ConvertFromWindow(static_cast<const UIKeyboardInfo*>(notification.userInfo)->endFrame, view) : CGRect();
    return true;
}
} // namespace

void KeyboardDelegate::Initialize()
{
    PLATFORM_ASSERT(!s_Keyboard, "[KeyboardDelegate Initialize] called after creating keyboard");
    if (!s_Keyboard)
        s_Keyboard = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (!s_Keyboard)
        s_Keyboard = new KeyboardDelegate();
    return s_Keyboard;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return s_Keyboard;
}

KeyboardDelegate::KeyboardDelegate()
{
    PLATFORM_ASSERT(!s_Keyboard, "You can have only one instance of KeyboardDelegate");
    viewToolbar = std::make_shared<UIToolbar>(CGRectMake(0, 0, 0, 48));
    viewToolbar->SetItems({std::make_shared<UIBarButtonItem>("Done", nullptr, [this] { textInputDone(); }),
                           std::make_shared<UIBarButtonItem>("Cancel", nullptr, [this] { textInputCancel(); })});

    textView = std::make_shared<UITextView>(CGRect());
    textView->fontSize = 18;
    textView->SetHidden(true);
    textView->inputAccessoryView = viewToolbar;

    textField = std::make_shared<UITextField>(CGRectMake(0, 0, 0, 30));
    textField->delegate = this;
    textField->roundedBorder = true;
    textField->fontSize = 20;
    textField->clearButtonWhileEditing = true;

    fieldToolbar = std::make_shared<UIToolbar>(CGRect());
    fieldToolbar->SetHidden(true);
    QuarnSetViewTouchProcessing(fieldToolbar.get(), 0);
    fieldToolbar->SetItems({std::make_shared<UIBarButtonItem>("", textField, nullptr),
                            std::make_shared<UIBarButtonItem>("Done", nullptr, [this] { textInputDone(); }),
                            std::make_shared<UIBarButtonItem>("Cancel", nullptr, [this] { textInputCancel(); })});

    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(this, UIKeyboardDidShowNotification, nullptr, [this](const NSNotification& n) { keyboardDidShow(n); });
    center.AddObserver(this, UIKeyboardWillHideNotification, nullptr, [this](const NSNotification& n) { keyboardWillHide(n); });
    center.AddObserver(this, UIKeyboardDidChangeFrameNotification, nullptr, [this](const NSNotification& n) { keyboardDidChangeFrame(n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    if (s_Keyboard == this)
        s_Keyboard = nullptr;
}

void KeyboardDelegate::show(const KeyboardShowRequest& request)
{
    if (_active)
        hide();
    initialText = request.text ? request.text : "";
    multiline = request.multiline != 0;
    keyboardType = request.keyboardType;
    UITextInputView* input = multiline ? static_cast<UITextInputView*>(textView.get()) : textField.get();
    if (!multiline)
        textField->placeholder = request.placeholder ? request.placeholder : "";
    input->text = initialText;
    input->traits.keyboardType = request.keyboardType;
    input->traits.autocorrectionType = request.autocorrectionType;
    input->traits.secureTextEntry = request.secure != 0;
    input->traits.keyboardAppearance = request.keyboardAppearance;
    inputView = input;
    editView = multiline ? std::static_pointer_cast<UIView>(textView) : std::static_pointer_cast<UIView>(fieldToolbar);
    shouldHideInput(s_InputHiddenRequest);
    _done = _canceled = false;
    _active = true;
    DispatchAsyncMain([this] { showUI(); });
}

void KeyboardDelegate::showUI()
{
    if (!editView)
        return;
    editView->SetHidden(true);
    if (UIView* view = QuarnGetGLView())
    {
        editView->RemoveFromSuperview();
        view->AddSubview(editView);
    }
    inputView->BecomeFirstResponder();
}

void KeyboardDelegate::hideUI()
{
    if (inputView)
        inputView->ResignFirstResponder();
    if (editView)
    {
        editView->RemoveFromSuperview();
        editView->SetHidden(true);
    }
}

void KeyboardDelegate::hide()
{
    hideUI();
    _done = true;
}

void KeyboardDelegate::keyboardDidShow(const NSNotification& notification)
{
    CGRect frame;
    if (!inputView || !EndFrame(notification, &frame))
        return;
    positionInput(frame, frame.origin.x, frame.origin.y);
    _active = true;
}

void KeyboardDelegate::keyboardWillHide(const NSNotification&)
{
    systemHideKeyboard();
}

void KeyboardDelegate::keyboardDidChangeFrame(const NSNotification& notification)
{
    _active = true;
    CGRect frame;
    if (!EndFrame(notification, &frame))
        return;
    UIView* view = QuarnGetGLView();
    float height = view ? view->Bounds().size.height : 0;
    if (frame.origin.y >= height)
        systemHideKeyboard();
    else
        positionInput(frame, frame.origin.x, frame.origin.y);
}

bool KeyboardDelegate::isInputViewStillEditing() const
{
    return inputView && inputView->IsFirstResponder();
}

void KeyboardDelegate::systemHideKeyboard()
{
    _active = isInputViewStillEditing();
    if (editView)
        editView->SetHidden(true);
    _area = CGRect();
}

void KeyboardDelegate::positionInput(const CGRect& keyboard, float x, float y)
{
    if (multiline)
    {
        float h = QuarnDeviceDPI() > 300 ? 75.0f : 100.0f;
        textView->SetFrame(CGRectMake(0, y - h, keyboard.size.width, h));
    }
    else
    {
        float s = std::trunc(UIApplication::SharedApplication().StatusBarHeight());
        fieldToolbar->SetFrame(CGRectMake(0, y - 48 - s, keyboard.size.width, 48));
        CGRect field = textField->Frame();
        field.size.width = keyboard.size.width - 154; // room for Done and Cancel
        textField->SetFrame(field);
    }
    _area = CGRectMake(x, y, keyboard.size.width, keyboard.size.height);
    updateInputHidden();
}

void KeyboardDelegate::updateInputHidden()
{
    if (s_InputHiddenChanged)
    {
        shouldHideInput(s_InputHiddenRequest);
        s_InputHiddenChanged = false;
    }
    textField->traits.returnKeyType = _inputHidden ? UIReturnKeyDone : UIReturnKeyDefault;
    if (_rotating)
        return;
    if (multiline)
        viewToolbar->SetHidden(_inputHidden);
    if (editView)
        editView->SetHidden(_inputHidden);
}

void KeyboardDelegate::shouldHideInput(bool requested)
{
    // Only keyboards with a return key can do without the input view.
    bool hasReturnKey = keyboardType == 0 || keyboardType == 1 || keyboardType == 2 || keyboardType == 3 || keyboardType == 7;
    _inputHidden = requested && hasReturnKey;
}

CGRect KeyboardDelegate::queryArea() const
{
    return !editView || editView->IsHidden() ? _area : Union(_area, editView->Frame());
}

std::string KeyboardDelegate::getText() const
{
    if (_canceled)
        return initialText;
    return multiline ? textView->text : textField->text;
}

void KeyboardDelegate::setText(const std::string& text)
{
    (multiline ? static_cast<UITextInputView*>(textView.get()) : textField.get())->text = text;
}

bool KeyboardDelegate::TextFieldShouldReturn(UITextField*)
{
    hide();
    return true;
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    _canceled = true;
    hide();
}

void KeyboardDelegate::StartReorientation()
{
    if (s_Keyboard && s_Keyboard->_active)
    {
        UIView::BeginAnimations();
        s_Keyboard->hideUI();
        UIView::CommitAnimations();
        s_Keyboard->_rotating = true;
    }
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Keyboard && s_Keyboard->_rotating)
    {
        UIView::BeginAnimations();
        s_Keyboard->showUI();
        UIView::CommitAnimations();
        s_Keyboard->_rotating = false;
    }
}

extern "C" {
void QuarnKeyboard_Show(unsigned type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder)
{
    KeyboardShowRequest request;
    request.text = text;
    request.placeholder = placeholder;
    // Types past the table's end take the default keyboard.
    request.keyboardType = keyboardTypes[type < 8 ? type : 0];
    request.autocorrectionType = autocorrection ? 0 : 1;
    request.keyboardAppearance = keyboardAppearances[alert ? 1 : 0];
    request.multiline = multiline;
    request.secure = secure;
    KeyboardDelegate::Instance()->show(request);
}

void QuarnKeyboard_Hide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->hide();
}

void QuarnKeyboard_SetText(const char* text)
{
    KeyboardDelegate::Instance()->setText(text ? text : "");
}

void QuarnKeyboard_GetText(std::string* text)
{
    *text = KeyboardDelegate::Instance()->getText();
}

bool QuarnKeyboard_IsActive()
{
    return KeyboardDelegate::Existing() && KeyboardDelegate::Existing()->active();
}

bool QuarnKeyboard_IsDone()
{
    return KeyboardDelegate::Existing() && KeyboardDelegate::Existing()->done();
}

bool QuarnKeyboard_WasCanceled()
{
    return KeyboardDelegate::Existing() && KeyboardDelegate::Existing()->canceled();
}

void QuarnKeyboard_SetInputHidden(bool hidden)
{
    s_InputHiddenRequest = hidden;
    s_InputHiddenChanged = true;
    if (QuarnKeyboard_IsActive())
        KeyboardDelegate::Existing()->updateInputHidden();
}
}
