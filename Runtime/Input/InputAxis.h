#pragma once
// One named virtual axis or button of the input manager: a value driven by up to four keys (moved
// over time by a sensitivity and a gravity), by the mouse (scaled movement) or by a joystick axis
// (scaled, with a dead zone). Several axes may share a name.

#include <string>

class InputAxis
{
public:
    enum Type
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis();
    explicit InputAxis(const std::string& name);
    virtual ~InputAxis() {}
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    static const char* GetTypeString() { return "InputAxis"; }
    static constexpr bool kMightContainPPtr = false;
    // Version 3; the keys are stored by name.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Once per frame, from InputManager::ProcessInput.
    virtual void Update();
    void DoGravity(float deltaTime);

    // Presets: each sets only its own fields.
    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouse(int axis);
    void MakeJoystick(int axis);

    const std::string& GetName() const { return m_Name; }
    float GetValue() const { return m_Value; }
    // The raw value for the key type; the processed value for the others.
    float GetValueRaw() const { return m_Type == kKeyOrButton ? m_RawValue : m_Value; }
    void ResetValue() { m_Value = m_RawValue = 0.0F; }

    // Fields in declaration order (the stored order differs).
    std::string m_Name;
    std::string m_DescriptiveName;
    std::string m_DescriptiveNegativeName;
    int m_PositiveButton;
    int m_NegativeButton;
    int m_AltPositiveButton;
    int m_AltNegativeButton;
    int m_JoyNum;
    int m_Type;
    float m_Value;
    float m_RawValue;
    int m_Axis;
    float m_Gravity;
    float m_Dead;
    float m_Sensitivity;
    bool m_Snap;
    bool m_Invert;
};
