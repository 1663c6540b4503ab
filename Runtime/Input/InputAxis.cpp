/*
 * Turns the input manager's raw state into one value per axis, once a frame. Update picks the rule
 * by axis type: joystick and mouse values are computed afresh from the current input, while key
 * values move step by step from the previous frame's value, with DoGravity bringing them back to
 * zero. The presets fill in the settings these rules read, and Transfer stores the settings but
 * neither the current value nor the raw one.
 */
#include "Runtime/Input/InputAxis.h"

#include <algorithm>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

InputAxis::InputAxis() : InputAxis(std::string()) {}

InputAxis::InputAxis(const std::string& name)
    : m_Name(name)
    , m_PositiveButton(0)
    , m_NegativeButton(0)
    , m_AltPositiveButton(0)
    , m_AltNegativeButton(0)
    , m_JoyNum(0)
    , m_Type(kKeyOrButton)
    , m_Value(0.0F)
    , m_RawValue(0.0F)
    , m_Axis(0)
    , m_Gravity(0.0F)
    , m_Dead(0.001F)
    , m_Sensitivity(0.1F)
    , m_Snap(false)
    , m_Invert(false)
{
}

namespace
{
// Keys are stored by name: a code without a name writes "", an unknown name reads as 0.
template<class TransferFunction>
void TransferKey(TransferFunction& transfer, int& key, const char* name)
{
    std::string keyName;
    if constexpr (!TransferFunction::kIsReading)
        keyName = KeyToString(key);
    transfer.Transfer(keyName, name, kSettingsFieldMask);
    if constexpr (TransferFunction::kIsReading)
        key = StringToKey(keyName);
}
} // namespace

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    // The call order is the stored layout, so the fields must not be reordered to match the class.
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_DescriptiveName, "descriptiveName");
    transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, m_NegativeButton, "negativeButton");
    TransferKey(transfer, m_PositiveButton, "positiveButton");
    TransferKey(transfer, m_AltNegativeButton, "altNegativeButton");
    TransferKey(transfer, m_AltPositiveButton, "altPositiveButton");
    transfer.Transfer(m_Gravity, "gravity");
    transfer.Transfer(m_Dead, "dead");
    transfer.Transfer(m_Sensitivity, "sensitivity", kSettingsFieldMask);
    transfer.Transfer(m_Snap, "snap");
    transfer.Transfer(m_Invert, "invert");
    transfer.Align();
    transfer.Transfer(m_Type, "type", kSettingsFieldMask);
    transfer.Transfer(m_Axis, "axis");
    transfer.Transfer(m_JoyNum, "joyNum");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(InputAxis)

void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    m_PositiveButton = positive;
    m_NegativeButton = negative;
    m_AltPositiveButton = altPositive;
    m_AltNegativeButton = altNegative;
    m_Type = kKeyOrButton;
    // Three units per second: a held key takes a third of a second from 0 to 1, and the same to
    // fall back.
    m_Sensitivity = 3.0F;
    m_Gravity = 3.0F;
    m_Snap = true;
}

void InputAxis::MakeButton(int positive, int altPositive)
{
    m_PositiveButton = positive;
    m_AltPositiveButton = altPositive;
    m_NegativeButton = 0;
    m_AltNegativeButton = 0;
    m_Type = kKeyOrButton;
    // So steep that a frame of a millisecond or more covers the full range: 0.016 s gives a step
    // of 16, which is then clamped.
    m_Gravity = 1000.0F;
    m_Sensitivity = 1000.0F;
    m_Snap = false;
}

void InputAxis::MakeMouse(int axis)
{
    m_Type = kMouseMovement;
    m_Axis = axis;
    m_Dead = 0.0F;
    m_Sensitivity = 0.1F;
}

void InputAxis::MakeJoystick(int axis)
{
    // The joystick number is left alone; its initial 0 selects the row that combines all
    // joysticks.
    m_Type = kJoystickAxis;
    m_Axis = axis;
    m_Gravity = 0.0F;
    m_Dead = 0.19F;
    m_Sensitivity = 1.0F;
    m_Snap = false;
}

void InputAxis::DoGravity(float deltaTime)
{
    if (m_Gravity == 0.0F)
        return;
    const float step = deltaTime * m_Gravity;
    if (m_Value > 0.0F)
    {
        m_Value -= step;
        // Stops at zero instead of crossing it: 0.02 less a step of 0.06 gives -0.04, stored as 0.
        if (m_Value < 0.0F)
            m_Value = 0.0F;
    }
    else if (m_Value < 0.0F)
    {
        m_Value += step;
        if (m_Value > 0.0F)
            m_Value = 0.0F;
    }
}

void InputAxis::Update()
{
    const InputManager& input = GetInputManager();
    // The stored value is kept inverted between frames; undo that first.
    if (m_Invert)
        m_Value = -m_Value;

    switch (m_Type)
    {
        case kJoystickAxis:
        {
            m_RawValue = input.GetJoystickPosition(m_JoyNum, m_Axis);
            const float v = m_RawValue * m_Sensitivity;
            // The part outside the dead zone is stretched over the full range, so the value leaves
            // zero without a jump. With a dead zone of 0.19, 0.595 becomes (0.595 - 0.19) / 0.81 =
            // 0.5.
            if (v > 1.0F)
                m_Value = 1.0F;
            else if (v < -1.0F)
                m_Value = -1.0F;
            else if (v > -m_Dead && v < m_Dead)
                m_Value = 0.0F;
            else if (v > 0.0F)
                m_Value = (v - m_Dead) / (1.0F - m_Dead);
            else
                m_Value = -((-v - m_Dead) / (1.0F - m_Dead));
            break;
        }
        case kMouseMovement:
        {
            const Vector4f& delta = input.GetMouseDelta();
            // Axis 2, used by the default scroll wheel axis, takes w, as does every value other
            // than 0, 1 and 3.
            const float component = m_Axis == 0 ? delta.x : m_Axis == 1 ? delta.y : m_Axis == 3 ? delta.z : delta.w;
            m_RawValue = component;
            m_Value = component * m_Sensitivity;
            break;
        }
        case kKeyOrButton:
        {
            const float dt = GetTimeManager().GetDeltaTime();
            const bool positive = input.GetKey(m_PositiveButton) || input.GetKey(m_AltPositiveButton);
            const bool negative = input.GetKey(m_NegativeButton) || input.GetKey(m_AltNegativeButton);
            m_RawValue = 0.0F;
            // Opposite keys cancel in the raw value only; the smoothed value stays where it was.
            if (positive && negative)
                break;
            if (positive)
            {
                // Snapping spends this frame at zero and the climb starts on the next. Without it,
                // both rates work together until zero is passed: from -0.5 with rates of 3 and a
                // 0.1 s frame, -0.5 + 0.3 = -0.2, then + 0.3 gives 0.1.
                if (m_Snap && m_Value < 0.0F)
                    m_Value = 0.0F;
                else
                {
                    m_Value += dt * m_Sensitivity;
                    if (m_Value < 0.0F)
                        m_Value += dt * m_Gravity;
                }
                m_Value = std::min(m_Value, 1.0F);
                m_RawValue = 1.0F;
            }
            else if (negative)
            {
                if (m_Snap && m_Value > 0.0F)
                    m_Value = 0.0F;
                else
                {
                    m_Value -= dt * m_Sensitivity;
                    if (m_Value > 0.0F)
                        m_Value -= dt * m_Gravity;
                }
                m_Value = std::max(m_Value, -1.0F);
                m_RawValue = -1.0F;
            }
            else
                DoGravity(dt);
            break;
        }
        default:
            break;
    }

    // Needed even when the value did not change, to put back the sign flipped at the top.
    if (m_Invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}
