/*
 * Collects key, joystick and mouse state and serves it through named axes. The key and joystick
 * setters record state as it arrives; ProcessInput then combines the joysticks and updates the
 * axes, and the getters read the result until InputEndFrame drops what belongs to one frame. A
 * key's held state lives apart from its pressed and released marks, so short taps are not lost.
 * The axis list comes from MakeDefault or from stored data.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// A stored axis takes at least 56 bytes (seven empty strings, three floats, two bools with padding,
// three ints): counts the data cannot hold are refused before the list grows.
template<>
struct SerializeTraits<InputAxis>
{
    static const char* GetTypeString() { return InputAxis::GetTypeString(); }
    static constexpr bool kMightContainPPtr = false;
    // Seven 4-byte string lengths, 12 bytes of floats, 4 for the padded flags and 12 of integers:
    // 28 + 12 + 4 + 12 = 56.
    static constexpr size_t kMinStoredSize = 56;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(InputAxis& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

IMPLEMENT_CLASS_HAS_INIT(InputManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(InputManager)

void InputManager::KeyBits::Clear()
{
    std::memset(words, 0, sizeof words);
}

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_TextFieldInput(false)
    , m_IMECompositionMode(0)
    , m_ShouldQuit(false)
    , m_SimulateMouseWithTouches(true)
{
    MakeDefault();
    // The bit sets and the joystick table have no initialisers of their own.
    m_CurrentKeyState.Clear();
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    std::memset(m_JoystickPos, 0, sizeof m_JoystickPos);
}

InputManager::~InputManager() {}

void InputManager::InitializeClass()
{
    SetupKeyNameMapping();
}

void InputManager::CleanupClass()
{
    CleanupKeyNameMapping();
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else if constexpr (TransferFunction::kIsReading)
    {
        // Entries that already exist keep their values: resize to the stored count, then read in place.
        int32_t count = 0;
        transfer.TransferBasicData(count);
        if (!transfer.GetCachedReader().CheckStoredCount(count, SerializeTraits<InputAxis>::kMinStoredSize))
            count = 0;
        m_Axes.resize(size_t(count));
        // The constructor has already added 18 defaults, so a shorter stored list would otherwise
        // keep their memory.
        if (m_Axes.capacity() > m_Axes.size())
            m_Axes.shrink_to_fit();
        for (InputAxis& axis : m_Axes)
            transfer.Transfer(axis, "data");
    }
    else
        transfer.Transfer(m_Axes, "m_Axes", kSettingsFieldMask);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(InputManager)

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefault appends; without clearing, a reset of the default list would give 36 axes.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Reading leaves each axis's current and raw value as it was, so they are zeroed here with the
    // other input state.
    ResetInputAxes();
}

namespace
{
void AppendAxis(std::vector<InputAxis>& axes, const char* name, void (*preset)(InputAxis&))
{
    axes.emplace_back(name);
    preset(axes.back());
}
} // namespace

void InputManager::MakeDefault()
{
    std::vector<InputAxis>& a = m_Axes;
    // One name can have several entries, keys here and a joystick further down; GetAxis picks the
    // strongest and GetButtonDown accepts a press on any key entry.
    AppendAxis(a, "Horizontal", [](InputAxis& x) { x.MakeAnalogKey(StringToKey("right"), StringToKey("left"), StringToKey("d"), StringToKey("a")); });
    AppendAxis(a, "Vertical", [](InputAxis& x) { x.MakeAnalogKey(StringToKey("up"), StringToKey("down"), StringToKey("w"), StringToKey("s")); });
    AppendAxis(a, "Fire1", [](InputAxis& x) { x.MakeButton(StringToKey("left ctrl"), StringToKey("mouse 0")); });
    AppendAxis(a, "Fire2", [](InputAxis& x) { x.MakeButton(StringToKey("left alt"), StringToKey("mouse 1")); });
    AppendAxis(a, "Fire3", [](InputAxis& x) { x.MakeButton(StringToKey("left cmd"), StringToKey("mouse 2")); });
    AppendAxis(a, "Jump", [](InputAxis& x) { x.MakeButton(StringToKey("space"), 0); });
    AppendAxis(a, "Mouse X", [](InputAxis& x) { x.MakeMouse(0); });
    AppendAxis(a, "Mouse Y", [](InputAxis& x) { x.MakeMouse(1); });
    AppendAxis(a, "Mouse ScrollWheel", [](InputAxis& x) { x.MakeMouse(2); });
    AppendAxis(a, "Horizontal", [](InputAxis& x) { x.MakeJoystick(0); });
    AppendAxis(a, "Vertical", [](InputAxis& x) { x.MakeJoystick(1); x.m_Invert = true; });
    AppendAxis(a, "Fire1", [](InputAxis& x) { x.MakeButton(StringToKey("joystick button 0"), 0); });
    AppendAxis(a, "Fire2", [](InputAxis& x) { x.MakeButton(StringToKey("joystick button 1"), 0); });
    AppendAxis(a, "Fire3", [](InputAxis& x) { x.MakeButton(StringToKey("joystick button 2"), 0); });
    AppendAxis(a, "Jump", [](InputAxis& x) { x.MakeButton(StringToKey("joystick button 3"), 0); });
    // The axes of the GUI's navigation.
    AppendAxis(a, "Submit", [](InputAxis& x) { x.MakeButton(StringToKey("return"), StringToKey("joystick button 0")); });
    // A button entry has room for two keys, so the four keys of Submit take two entries.
    AppendAxis(a, "Submit", [](InputAxis& x) { x.MakeButton(StringToKey("enter"), StringToKey("space")); });
    AppendAxis(a, "Cancel", [](InputAxis& x) { x.MakeButton(StringToKey("escape"), StringToKey("joystick button 1")); });
}

void InputManager::SetKeyState(int key, bool down)
{
    // Code 0 is "no key": the unused keys of an axis must never read as held.
    if (key <= 0 || key >= kKeyCodeCount)
        return;
    if (down)
    {
        // Tested before the bit is set, so repeated down reports for a held key mark only one
        // press.
        if (!GetKey(key))
            m_ThisFrameKeyDown.Set(key);
        m_CurrentKeyState.Set(key);
    }
    else
    {
        // Tested before the held bit is cleared. After a tap within one frame both marks are set
        // and the held bit is clear; releasing a key that was not down marks nothing.
        if (GetKey(key))
            m_ThisFrameKeyUp.Set(key);
        m_CurrentKeyState.Reset(key);
    }
}

bool InputManager::GetKey(int key) const
{
    if (key < 0 || key >= kKeyCodeCount)
        return false;
    // The pressed mark counts as held, so a key tapped between two updates still moves its axis
    // for one frame.
    return m_CurrentKeyState.Test(key) || m_ThisFrameKeyDown.Test(key);
}

bool InputManager::GetKeyDown(int key) const
{
    return key >= 0 && key < kKeyCodeCount && m_ThisFrameKeyDown.Test(key);
}

bool InputManager::GetKeyUp(int key) const
{
    return key >= 0 && key < kKeyCodeCount && m_ThisFrameKeyUp.Test(key);
}

namespace
{
// The value of largest magnitude among the axes of that name; the earliest wins a tie.
template<class Value>
float PickAxis(const std::vector<InputAxis>& axes, std::string_view name, Value value)
{
    float best = 0.0F;
    for (const InputAxis& axis : axes)
    {
        if (axis.GetName() != name)
            continue;
        const float v = value(axis);
        // 0.4 and -0.7 give -0.7; 0.5 followed by -0.5 stays 0.5. A name without axes gives 0,
        // just like an axis at rest.
        if (std::fabs(v) > std::fabs(best))
            best = v;
    }
    return best;
}
} // namespace

float InputManager::GetAxis(std::string_view name) const
{
    return PickAxis(m_Axes, name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return PickAxis(m_Axes, name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    // Asks for the press itself, not the axis value, so sensitivity has no say. The negative keys
    // count too: pressing left is a press of Horizontal.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Type == InputAxis::kKeyOrButton && axis.GetName() == name &&
            (GetKeyDown(axis.m_PositiveButton) || GetKeyDown(axis.m_NegativeButton) ||
             GetKeyDown(axis.m_AltPositiveButton) || GetKeyDown(axis.m_AltNegativeButton)))
            return true;
    return false;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    if (joystick < 0 || joystick >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0F;
    return m_JoystickPos[joystick][axis];
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    // A value written to row 0 lasts until the next ProcessInput, which rebuilds that row.
    m_JoystickPos[joystick][axis] = value;
}

void InputManager::ProcessInput()
{
    // Row 0: per axis the value of largest magnitude over joysticks 1 to 11, the lowest number winning ties.
    for (int i = 0; i < kJoystickAxisCount; ++i)
        m_JoystickPos[0][i] = 0.0F;
    // Row 0 was zeroed first, or a strong old value would outlast the stick's return to centre.
    // Joystick 2 at -0.8 and joystick 5 at 0.8 give -0.8.
    for (int row = 1; row < kJoystickRowCount; ++row)
        for (int i = 0; i < kJoystickAxisCount; ++i)
            if (std::fabs(m_JoystickPos[row][i]) > std::fabs(m_JoystickPos[0][i]))
                m_JoystickPos[0][i] = m_JoystickPos[row][i];
    // Runs after the combining step, because axes with joystick number 0 read row 0.
    for (InputAxis& axis : m_Axes)
        axis.Update();
}

void InputManager::InputEndFrame()
{
    // Held bits and joystick values carry over to the next frame; a key tapped within this one now
    // reads as up.
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    m_MouseDelta = Vector4f();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    // No release is marked. A key still held down reads as up until its next down report, which
    // then counts as a new press.
    m_CurrentKeyState.Clear();
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    std::memset(m_JoystickPos, 0, sizeof m_JoystickPos);
    m_MouseDelta = Vector4f();
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromContext(kInputManager));
}
