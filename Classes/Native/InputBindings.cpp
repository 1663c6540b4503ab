// QuarnEngine.Input: direct reads of the input manager's key sets, axes and mouse state, and the
// touches of the frame's snapshot that the platform layer made before scripts run; and
// QuarnEngine.TouchScreenKeyboard over the shell's one keyboard (a released keyboard answers quietly).
#include <cstddef>
#include <string_view>

#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/ValueTypeLayouts.h"
#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/TouchScreenKeyboard.h"

// The touch record crosses whole: the script's Touch has the platform layer's layout.
template<>
struct ScriptValueOf<Touch>
{
    using Type = QuarnEngine::Touch;
};
// Touch records are handed to scripts as raw bytes, so both structures must agree in size,
// alignment and the place of the fields named here. If a change to one of them shifts such a
// field, the build stops.
static_assert(sizeof(Touch) == sizeof(QuarnEngine::Touch) && alignof(Touch) == alignof(QuarnEngine::Touch));
static_assert(offsetof(Touch, pos) == offsetof(QuarnEngine::Touch, m_Position));
static_assert(offsetof(Touch, deltaPos) == offsetof(QuarnEngine::Touch, m_PositionDelta));
static_assert(offsetof(Touch, deltaTime) == offsetof(QuarnEngine::Touch, m_TimeDelta));
static_assert(offsetof(Touch, phase) == offsetof(QuarnEngine::Touch, m_Phase));

namespace
{
// Key code of mouse button 0; the other buttons follow it in order, so button 2 is 325.
const int kMouseButtonKeyCode = 323;
// Highest key code that the key members accept.
const int kLastKeyCode = 569;
// Works out as 569 - 323 = 246.
const int kLastMouseButton = kLastKeyCode - kMouseButtonKeyCode;

// The key code's bit test, "Invalid KeyCode enum." outside 1 to 569, false for 0.
bool CheckedKey(int key)
{
    // Subtracting 1 and comparing unsigned tests both ends at once: 1 becomes 0 and 569 becomes
    // 568, which pass, while 570 becomes 569 and fails. Zero and -1 wrap to huge numbers and fail
    // as well.
    if (static_cast<unsigned>(key - 1) <= static_cast<unsigned>(kLastKeyCode - 1))
        return true;
    // Zero failed the range test by wrapping, so it has to be picked out before the raise.
    if (key == 0)
        return false;
    // Raising does not come back to this function, which is why no return value follows.
    Scripting::RaiseMonoException("Invalid KeyCode enum.");
}

// Axis names are ASCII in practice: those are compared from a stack copy; anything else goes
// through UTF-8 on the heap.
template<class F>
auto WithAxisName(ICallString name, F&& use)
{
    // The view passed to the callback points into this buffer or into the local string further
    // down, so the callback must not keep it after returning.
    char buffer[128];
    const int length = scripting_string_length(name.str);
    // No terminator is stored, so a name of exactly 128 characters still fits. One of 129 takes
    // the heap path even if it is plain ASCII.
    if (length <= static_cast<int>(sizeof(buffer)))
    {
        const uint16_t* chars = scripting_string_chars(name.str);
        // Declared outside the loop because its final value tells whether the loop ran to the end.
        int i = 0;
        // Below 0x80 a UTF-16 unit and its UTF-8 byte have the same value, so the narrowing loses
        // nothing.
        for (; i < length && chars[i] < 0x80; ++i)
            buffer[i] = static_cast<char>(chars[i]);
        // Equal means that no character stopped the loop. With "Año" it stops at 1 of 3 and the
        // partial copy is dropped; an empty name passes as an empty view.
        if (i == length)
            return use(std::string_view(buffer, static_cast<size_t>(length)));
    }
    // Kept in a named local so that the bytes outlive the callback that reads them.
    const std::string utf8 = name.AsUTF8();
    return use(std::string_view(utf8));
}

bool Input_CUSTOM_GetKeyInt(int key)
{
    // The check has to come first: it keeps codes outside the key range, 0 included, from reaching
    // the key sets.
    return CheckedKey(key) && GetInputManager().GetKey(key);
}

bool Input_CUSTOM_GetKeyDownInt(int key)
{
    return CheckedKey(key) && GetInputManager().GetKeyDown(key);
}

float Input_CUSTOM_GetAxis(ICallString name)
{
    return WithAxisName(name, [](std::string_view axis) { return GetInputManager().GetAxis(axis); });
}

float Input_CUSTOM_GetAxisRaw(ICallString name)
{
    return WithAxisName(name, [](std::string_view axis) { return GetInputManager().GetAxisRaw(axis); });
}

bool Input_CUSTOM_GetButtonDown(ICallString name)
{
    // Buttons are looked up by the same kind of name as the axes, so they share the conversion.
    return WithAxisName(name, [](std::string_view axis) { return GetInputManager().GetButtonDown(axis); });
}

// Buttons 0 to 246 are the key codes 323 to 569; any other number reads false rather than another
// key or past the key sets.
bool IsMouseButton(int button)
{
    return button >= 0 && button <= kLastMouseButton;
}

bool Input_CUSTOM_GetMouseButton(int button)
{
    // Button 247 would give code 570, one past the last, and the range test stops it. Unlike a bad
    // key code, a bad button number does not raise.
    return IsMouseButton(button) && GetInputManager().GetKey(kMouseButtonKeyCode + button);
}

bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    return IsMouseButton(button) && GetInputManager().GetKeyDown(kMouseButtonKeyCode + button);
}

bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    return IsMouseButton(button) && GetInputManager().GetKeyUp(kMouseButtonKeyCode + button);
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    // The manager keeps two components; scripts expect three, so z is filled with 0.
    const Vector2f& position = GetInputManager().GetMousePosition();
    return Vector3f(position.x, position.y, 0.0f);
}

Vector3f Input_Get_Custom_PropMouseScrollDelta()
{
    // The scroll amounts sit in z and w of the manager's delta vector and move to x and y for the
    // script.
    const Vector4f& delta = GetInputManager().GetMouseDelta();
    return Vector3f(delta.z, delta.w, 0.0f);
}

int Input_Get_Custom_PropTouchCount()
{
    // One more than the highest index that GetTouch accepts.
    return static_cast<int>(GetTouchCount());
}

Touch Input_CUSTOM_GetTouch(int index)
{
    Touch touch;
    touch.phase = kTouchBegan;
    // With two touches, 0 and 1 pass while 2 and -1 raise.
    if (index < 0 || static_cast<unsigned>(index) >= GetTouchCount())
        Scripting::RaiseMonoException("Index out of bounds.");
    // The index was in range but no record came back. That raises too, so a script does not
    // receive a record that was never filled in.
    if (!GetTouch(static_cast<unsigned>(index), touch))
        Scripting::RaiseMonoException("Internal error.");
    return touch;
}

bool Input_Get_Custom_PropMultiTouchEnabled()
{
    return IsMultiTouchEnabled();
}

void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    GetInputManager().SetIMECompositionMode(mode);
}

ScriptingString* Input_Get_Custom_PropCompositionString()
{
    const std::string& text = GetInputManager().GetCompositionString();
    // The length is passed along with the bytes, so the text does not depend on a terminator.
    return scripting_string_new(text.data(), static_cast<unsigned>(text.size()));
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f& position)
{
    GetInputManager().SetCompositionCursorPos(position);
}

// ---- TouchScreenKeyboard ------------------------------------------------------------------------------
using KeyboardObject = ScriptingObjectWithIntPtrField<KeyboardOnScreen>;

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(
    KeyboardObject self, QuarnEngine::TouchScreenKeyboard_InternalConstructorHelperArguments* arguments, ICallString text,
    ICallString placeholder)
{
    // Without a script object there is no field to keep the keyboard in, so none is created.
    if (self.IsNull())
        return;
    // From here the script object's pointer field is what reaches the keyboard, and Destroy is
    // what deletes it. The switches come as numbers in the arguments and count as on when they are
    // not 0.
    self.SetPtr(new KeyboardOnScreen(text.AsUTF8(), arguments->keyboardType, arguments->autocorrection != 0, arguments->multiline != 0,
                                     arguments->secure != 0, arguments->alert != 0, placeholder.AsUTF8()));
}

void TouchScreenKeyboard_CUSTOM_Destroy(KeyboardObject self)
{
    if (KeyboardOnScreen* keyboard = self.GetPtr())
    {
        // Cleared before the delete, so the other members find null and not a dead keyboard, and a
        // second Destroy does nothing.
        self.SetPtr(nullptr);
        delete keyboard;
    }
}

ScriptingString* TouchScreenKeyboard_Get_Custom_PropText(KeyboardObject self)
{
    KeyboardOnScreen* keyboard = self.GetPtr();
    // A released keyboard gives an empty string and not null.
    const std::string text = keyboard != nullptr ? keyboard->getText() : std::string();
    return scripting_string_new(text.data(), static_cast<unsigned>(text.size()));
}

void TouchScreenKeyboard_Set_Custom_PropText(KeyboardObject self, ICallString text)
{
    if (KeyboardOnScreen* keyboard = self.GetPtr())
        keyboard->setText(text.AsUTF8());
}

// Takes no keyboard object: the setting belongs to the class and can be made before a keyboard
// exists.
void TouchScreenKeyboard_Set_Custom_PropHideInput(unsigned char hidden)
{
    KeyboardOnScreen::setInputHidden(hidden != 0);
}

bool TouchScreenKeyboard_Get_Custom_PropActive(KeyboardObject self)
{
    KeyboardOnScreen* keyboard = self.GetPtr();
    return keyboard != nullptr && keyboard->isActive();
}

void TouchScreenKeyboard_Set_Custom_PropActive(KeyboardObject self, unsigned char active)
{
    if (KeyboardOnScreen* keyboard = self.GetPtr())
        keyboard->setActive(active != 0);
}

bool TouchScreenKeyboard_Get_Custom_PropDone(KeyboardObject self)
{
    KeyboardOnScreen* keyboard = self.GetPtr();
    // False once the keyboard is released, even if editing had finished, so a script has to read
    // this before it calls Destroy.
    return keyboard != nullptr && keyboard->isDone();
}

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(KeyboardObject self)
{
    KeyboardOnScreen* keyboard = self.GetPtr();
    // Follows the same rule: after release the answer is false, whatever happened before.
    return keyboard != nullptr && keyboard->wasCanceled();
}
} // namespace

// Has to stand in this file, because the bindings above are in an unnamed namespace and cannot be
// named from elsewhere.
QUARN_ICALLS_INPUT(QUARN_DEFINE_ICALL_REGISTRAR)
