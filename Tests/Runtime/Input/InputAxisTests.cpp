/*
 * Checks how an axis turns key, joystick and mouse state into a value. Each test puts device state
 * into the input manager, runs a frame through the fixture and reads the axis afterwards. Frames
 * last 1/60 second, so a sensitivity or gravity of 3 moves a key axis by 3 / 60 = 0.05 per frame.
 * Key axes carry their value from frame to frame, while the joystick and mouse tests expect a
 * value that follows the current input alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Tests/Runtime/Input/InputTestFixture.h"

namespace
{
class InputAxisTest : public InputTestFixture
{
protected:
    // The first axis of that name in the manager's list.
    InputAxis& Axis(const char* name, int type)
    {
        // The type is part of the match because a name can occur more than once: the default list
        // has a key axis and a joystick axis called "Horizontal". The result refers into the
        // manager's vector, so replacing or resizing the list invalidates it.
        for (InputAxis& axis : m_Input->GetAxes())
            if (axis.GetName() == name && axis.m_Type == type)
                return axis;
        // Records the failure without leaving the function; the first axis is then returned just
        // to have a valid reference, which needs a list that isn't empty.
        ADD_FAILURE() << name;
        return m_Input->GetAxes()[0];
    }
};

TEST_F(InputAxisTest, HorizontalRisesAndFallsByTheFrameStep)
{
    const int right = StringToKey("right");
    const InputAxis& axis = Axis("Horizontal", InputAxis::kKeyOrButton);
    m_Input->SetKeyState(right, true);
    for (int frame = 1; frame <= 25; ++frame)
    {
        SCOPED_TRACE(frame);
        Frame();
        // After 7 frames 0.35 is expected; frame 20 reaches 1 and the later frames check that the
        // value stays there.
        EXPECT_NEAR(axis.GetValue(), std::min(0.05F * frame, 1.0F), 1e-5);
        EXPECT_EQ(axis.GetValueRaw(), 1.0F);
        if (frame >= 20)
        {
            // Compared exactly: the sum of the steps may be slightly off, but the clamped value
            // must be 1 itself.
            EXPECT_EQ(axis.GetValue(), 1.0F);
        }
    }
    m_Input->SetKeyState(right, false);
    for (int frame = 1; frame <= 25; ++frame)
    {
        SCOPED_TRACE(frame);
        Frame();
        EXPECT_NEAR(axis.GetValue(), std::max(1.0F - 0.05F * frame, 0.0F), 1e-5);
        EXPECT_EQ(axis.GetValueRaw(), 0.0F);
    }
    EXPECT_EQ(axis.GetValue(), 0.0F);
}

struct KeyAxisCase
{
    const char* name;
    float sensitivity, gravity;
    bool snap;
    // Written straight into m_Value before the first frame, as if earlier frames had led there.
    float start;
    bool positive, negative;
    std::vector<float> values; // after each frame at 60 fps
    float raw;
};

TEST_F(InputAxisTest, KeyAxesFollowSnapSensitivityAndGravity)
{
    // Worked steps: without snap, 0.6 with the negative key held loses 0.05 for sensitivity and
    // 0.05 for gravity, giving 0.5. From 0.04 the sensitivity step alone gives -0.01; the value
    // has then left the positive side, so no gravity is added, and the next frame gives -0.06. The
    // button preset's step of 1000 / 60 is far above 1, so the clamp makes it a jump.
    const KeyAxisCase cases[] = {
        // The opposite key snaps the value to 0 first.
        {"snap", 3.0F, 3.0F, true, 0.6F, false, true, {0.0F, -0.05F, -0.1F}, -1.0F},
        {"snap towards the positive side", 3.0F, 3.0F, true, -0.6F, true, false, {0.0F, 0.05F}, 1.0F},
        // Without snap the gravity helps while the value is still on the other side.
        {"no snap", 3.0F, 3.0F, false, 0.6F, false, true, {0.5F, 0.4F}, -1.0F},
        {"no snap, crossing zero", 3.0F, 3.0F, false, 0.04F, false, true, {-0.01F, -0.06F}, -1.0F},
        {"both keys keep the value", 3.0F, 3.0F, true, 0.6F, true, true, {0.6F, 0.6F}, 0.0F},
        {"button preset jumps", 1000.0F, 1000.0F, false, 0.0F, true, false, {1.0F, 1.0F}, 1.0F},
        {"button preset falls at once", 1000.0F, 1000.0F, false, 1.0F, false, false, {0.0F}, 0.0F},
        {"no gravity keeps the value", 3.0F, 0.0F, false, 0.3F, false, false, {0.3F}, 0.0F},
    };
    for (const KeyAxisCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Releases the keys held by the previous case; without it they would also act in this one.
        m_Input->ResetInputAxes();
        std::vector<InputAxis>& axes = m_Input->GetAxes();
        axes.assign(1, InputAxis("Test"));
        axes[0].MakeAnalogKey(StringToKey("right"), StringToKey("left"), 0, 0);
        axes[0].m_Sensitivity = c.sensitivity;
        axes[0].m_Gravity = c.gravity;
        axes[0].m_Snap = c.snap;
        axes[0].m_Value = c.start;
        m_Input->SetKeyState(StringToKey("right"), c.positive);
        m_Input->SetKeyState(StringToKey("left"), c.negative);
        for (float expected : c.values)
        {
            Frame();
            EXPECT_NEAR(axes[0].GetValue(), expected, 1e-5);
            EXPECT_EQ(axes[0].GetValueRaw(), c.raw);
        }
    }
}

TEST_F(InputAxisTest, JoystickAxesApplySensitivityThenDeadZone)
{
    struct Case
    {
        float position;
        float expected;
    };
    // With a dead zone of 0.19 and a sensitivity of 1, the rest of the range is stretched to reach
    // 1: (0.595 - 0.19) / (1 - 0.19) = 0.5. Exactly 0.19 still gives 0, and 1.2 is clamped to 1.
    const Case cases[] = {{0.1F, 0.0F}, {0.19F, 0.0F}, {0.595F, 0.5F}, {-0.595F, -0.5F}, {1.2F, 1.0F}, {-3.0F, -1.0F}, {0.0F, 0.0F}};
    InputAxis& axis = Axis("Horizontal", InputAxis::kJoystickAxis);
    for (bool invert : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.position << (invert ? " inverted" : ""));
            axis.m_Invert = invert;
            // Written to joystick 1, although the default axis has joystick number 0: processing
            // the input combines the joysticks into row 0.
            m_Input->SetJoystickPosition(1, 0, c.position);
            Frame();
            const float expected = invert ? -c.expected : c.expected;
            EXPECT_NEAR(axis.GetValue(), expected, 1e-6);
            // The raw query of a joystick axis answers the processed value.
            EXPECT_NEAR(axis.GetValueRaw(), expected, 1e-6);
            // The key axis of the same name has no key held and stays at 0, so the joystick's
            // value wins the query by name.
            EXPECT_NEAR(m_Input->GetAxisRaw("Horizontal"), expected, 1e-6);
        }
}

TEST_F(InputAxisTest, MouseAxesScaleTheFrameMovementWithoutClamp)
{
    m_Input->GetMouseDelta() = Vector4f(25.0F, -4.0F, 7.0F, 3.0F);
    // Only the first half of a frame, because the movement is per-frame state and is gone after
    // EndFrame.
    BeginFrame();
    const InputAxis& x = Axis("Mouse X", InputAxis::kMouseMovement);
    // 25 * 0.1 = 2.5, which a clamp to 1 would have cut off; the raw value below stays at the
    // unscaled 25.
    EXPECT_FLOAT_EQ(x.GetValue(), 2.5F);
    EXPECT_EQ(x.m_RawValue, 25.0F);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse X"), 2.5F);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse Y"), -0.4F);
    // Axis 2 is the vertical scroll, 3 the horizontal one.
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse ScrollWheel"), 0.3F);
    InputAxis horizontalScroll("Scroll X");
    horizontalScroll.MakeMouse(3);
    // This axis isn't in the manager's list, so ProcessInput doesn't reach it and it is updated by
    // hand, while the movement is still there. It reads the third component: 7 * 0.1 = 0.7.
    horizontalScroll.Update();
    EXPECT_FLOAT_EQ(horizontalScroll.GetValue(), 0.7F);
    EndFrame();
    Frame();
    // No movement in the new frame gives 0 at once; a mouse axis doesn't glide back as a key axis
    // does.
    EXPECT_EQ(x.GetValue(), 0.0F);
}
} // namespace
