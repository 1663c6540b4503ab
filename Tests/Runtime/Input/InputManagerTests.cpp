/*
 * Checks the input manager in two parts: its state during a frame, and the axis list in its
 * default and stored forms. The first part sets keys, joystick positions or mouse movement, then
 * queries them before and after the end of the frame, since pressed and released flags last only
 * until then. The second part compares the axes with a table of defaults and with bytes laid out
 * by hand, so a change in field order, key names or padding shows up. The byte helpers and the
 * reading tests share one layout and must change together with it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Input/InputTestFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
class InputManagerTest : public InputTestFixture
{
};

TEST_F(InputManagerTest, AKeyDownAndUpInOneFrameIsHeldPressedAndReleasedUntilTheEndOfTheFrame)
{
    // A keyboard key, a mouse button and 569, the highest key code with a name, all follow the
    // same rule.
    for (int key : {StringToKey("space"), kMouseButtonKey0 + 1, 569})
    {
        SCOPED_TRACE(key);
        m_Input->SetKeyState(key, true);
        m_Input->SetKeyState(key, false);
        // The key is already up, yet it reads as held: a tap shorter than a frame would otherwise
        // be missed by code that polls once per frame.
        EXPECT_TRUE(m_Input->GetKey(key));
        EXPECT_TRUE(m_Input->GetKeyDown(key));
        EXPECT_TRUE(m_Input->GetKeyUp(key));
        m_Input->InputEndFrame();
        EXPECT_FALSE(m_Input->GetKey(key));
        EXPECT_FALSE(m_Input->GetKeyDown(key));
        EXPECT_FALSE(m_Input->GetKeyUp(key));
    }
}

TEST_F(InputManagerTest, KeyStateChangesAreEdges)
{
    const int key = StringToKey("a");
    // Up for a key that is not held gives no released bit.
    m_Input->SetKeyState(key, false);
    EXPECT_FALSE(m_Input->GetKeyUp(key));
    m_Input->SetKeyState(key, true);
    // Clears the pressed flag but leaves the key held, which is the state that the second down
    // needs.
    m_Input->InputEndFrame();
    // Down again while held is not a new press.
    m_Input->SetKeyState(key, true);
    EXPECT_TRUE(m_Input->GetKey(key));
    EXPECT_FALSE(m_Input->GetKeyDown(key));
    // Out-of-range codes are ignored and read as false.
    for (int code : {-1, 570, 100000})
    {
        m_Input->SetKeyState(code, true);
        EXPECT_FALSE(m_Input->GetKey(code));
        EXPECT_FALSE(m_Input->GetKeyDown(code));
    }
}

TEST_F(InputManagerTest, KeyCodeZeroNeverReadsAsHeld)
{
    // The unused keys of the default buttons are code 0; setting "no key" must not press them.
    m_Input->SetKeyState(0, true);
    EXPECT_FALSE(m_Input->GetKey(0));
    EXPECT_FALSE(m_Input->GetKeyDown(0));
    // Processing the input updates the axes, so that the axis queries below would show a press of
    // code 0.
    BeginFrame();
    EXPECT_FALSE(m_Input->GetButtonDown("Jump"));
    EXPECT_EQ(m_Input->GetAxis("Jump"), 0.0F);
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0F);
}

TEST_F(InputManagerTest, ButtonDownCountsOnlyKeyAxesOfTheExactName)
{
    // "left" is the negative key of "Horizontal"; it counts as a press of that button just as the
    // positive key does.
    m_Input->SetKeyState(StringToKey("left"), true);
    m_Input->GetMouseDelta() = Vector4f(10.0F, 0.0F, 0.0F, 0.0F);
    BeginFrame();
    EXPECT_TRUE(m_Input->GetButtonDown("Horizontal"));
    EXPECT_FALSE(m_Input->GetButtonDown("horizontal"));
    // The mouse moved in this frame, but a movement axis has no key to press and so never counts
    // as a button.
    EXPECT_FALSE(m_Input->GetButtonDown("Mouse X"));
    EXPECT_FALSE(m_Input->GetButtonDown("Vertical"));
    EXPECT_FALSE(m_Input->GetButtonDown("Nothing"));
    // Names are compared with their case, and a name that isn't found reads as 0.
    EXPECT_EQ(m_Input->GetAxis("horizontal"), 0.0F);
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), -1.0F);
    EndFrame();
    BeginFrame();
    // Still held, no longer pressed.
    EXPECT_FALSE(m_Input->GetButtonDown("Horizontal"));
}

TEST_F(InputManagerTest, GetAxisPicksTheLargerMagnitudeAndTheEarlierOnATie)
{
    struct Case
    {
        float keyValue;
        float joystick;
        float expected;
    };
    // For 0.5 and -0.7 the larger magnitude wins and keeps its sign, giving -0.7. For 0.5 and -0.5
    // neither is larger, so the key axis, which comes first in the list, gives the result.
    const Case cases[] = {{0.5F, -0.5F, 0.5F}, {0.5F, -0.7F, -0.7F}, {-0.3F, 0.2F, -0.3F}, {0.0F, 0.0F, 0.0F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.joystick);
        // The default list holds the key "Horizontal" first and the joystick one later.
        for (InputAxis& axis : m_Input->GetAxes())
            if (axis.GetName() == "Horizontal")
                axis.m_Value = axis.m_Type == InputAxis::kKeyOrButton ? c.keyValue : c.joystick;
        // No input is processed between writing the values and this query; an update would compute
        // them anew from the devices.
        EXPECT_EQ(m_Input->GetAxis("Horizontal"), c.expected);
    }
}

TEST_F(InputManagerTest, JoystickRowZeroCombinesTheJoysticks)
{
    m_Input->SetJoystickPosition(1, 0, 0.3F);
    m_Input->SetJoystickPosition(2, 0, -0.7F);
    m_Input->SetJoystickPosition(3, 1, 0.4F);
    m_Input->SetJoystickPosition(4, 1, -0.4F);
    m_Input->SetJoystickPosition(0, 5, 0.9F);
    // Rebuilds row 0 from the other rows. Of 0.3 and -0.7 it keeps -0.7, the larger magnitude with
    // its sign; of 0.4 and -0.4 it keeps the value of the lower joystick number.
    m_Input->ProcessInput();
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 0), -0.7F);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 1), 0.4F);
    // What was written into row 0 directly is lost.
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 5), 0.0F);

    // Each pair is just outside the table, whose joystick rows run from 0 to 11 and whose axes run
    // from 0 to 19. Writing there does nothing and reading gives 0.
    for (auto [joystick, axis] : {std::pair{12, 0}, {0, 20}, {-1, 0}, {0, -1}})
    {
        m_Input->SetJoystickPosition(joystick, axis, 1.0F);
        EXPECT_EQ(m_Input->GetJoystickPosition(joystick, axis), 0.0F);
    }
}

TEST_F(InputManagerTest, ResetInputAxesKeepsOnlyTheMousePosition)
{
    m_Input->SetKeyState(StringToKey("right"), true);
    m_Input->SetJoystickPosition(3, 2, 0.5F);
    m_Input->GetMousePosition() = Vector2f(12.0F, 34.0F);
    m_Input->GetMouseDelta() = Vector4f(1.0F, 2.0F, 3.0F, 4.0F);
    BeginFrame();
    // Makes sure that there is a value to reset; otherwise the zeros below would prove nothing.
    ASSERT_NE(m_Input->GetAxis("Horizontal"), 0.0F);
    m_Input->ResetInputAxes();
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(12.0F, 34.0F));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector4f());
    EXPECT_FALSE(m_Input->GetKey(StringToKey("right")));
    EXPECT_FALSE(m_Input->GetKeyDown(StringToKey("right")));
    EXPECT_EQ(m_Input->GetJoystickPosition(3, 2), 0.0F);
    for (const InputAxis& axis : m_Input->GetAxes())
    {
        EXPECT_EQ(axis.GetValue(), 0.0F) << axis.GetName();
        EXPECT_EQ(axis.m_RawValue, 0.0F) << axis.GetName();
    }
}

// ---- The default set and the stored form ----------------------------------------------------------

struct DefaultRow
{
    const char* name;
    // Compared with m_Type as a number: 0 is a key or button axis, 1 mouse movement and 2 a
    // joystick axis.
    int type;
    // Key codes, with 0 for no key. The order differs from the stored form, where each negative
    // key comes before its positive one.
    int positive, negative, altPositive, altNegative;
    float gravity, dead, sensitivity;
    bool snap, invert;
    // For mouse rows 0 is x, 1 is y and 2 the vertical scroll; for joystick rows it is the column
    // of the joystick table. Key rows leave it at 0.
    int axis;
};

// The order is part of what is checked, because a query by name settles ties in favour of the
// earlier row. Several names occur twice, so a row can't be identified by its name alone.
const DefaultRow kDefaultAxes[] = {
    {"Horizontal", 0, 275, 276, 100, 97, 3, 0.001F, 3, true, false, 0},
    {"Vertical", 0, 273, 274, 119, 115, 3, 0.001F, 3, true, false, 0},
    {"Fire1", 0, 306, 0, 323, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Fire2", 0, 308, 0, 324, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Fire3", 0, 310, 0, 325, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Jump", 0, 32, 0, 0, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Mouse X", 1, 0, 0, 0, 0, 0, 0, 0.1F, false, false, 0},
    {"Mouse Y", 1, 0, 0, 0, 0, 0, 0, 0.1F, false, false, 1},
    {"Mouse ScrollWheel", 1, 0, 0, 0, 0, 0, 0, 0.1F, false, false, 2},
    {"Horizontal", 2, 0, 0, 0, 0, 0, 0.19F, 1, false, false, 0},
    {"Vertical", 2, 0, 0, 0, 0, 0, 0.19F, 1, false, true, 1},
    {"Fire1", 0, 330, 0, 0, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Fire2", 0, 331, 0, 0, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Fire3", 0, 332, 0, 0, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Jump", 0, 333, 0, 0, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Submit", 0, 13, 0, 330, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Submit", 0, 271, 0, 32, 0, 1000, 0.001F, 1000, false, false, 0},
    {"Cancel", 0, 27, 0, 331, 0, 1000, 0.001F, 1000, false, false, 0},
};

void ExpectDefaultAxes(const std::vector<InputAxis>& axes)
{
    // Stops this helper if the sizes differ, since the loop indexes the table with the position in
    // the list. A fatal failure here returns only from the helper, not from the calling test.
    ASSERT_EQ(axes.size(), std::size(kDefaultAxes));
    for (size_t i = 0; i < axes.size(); ++i)
    {
        const DefaultRow& row = kDefaultAxes[i];
        const InputAxis& a = axes[i];
        SCOPED_TRACE(testing::Message() << i << " " << row.name);
        EXPECT_EQ(a.GetName(), row.name);
        EXPECT_EQ(a.m_DescriptiveName, "");
        EXPECT_EQ(a.m_Type, row.type);
        EXPECT_EQ(a.m_PositiveButton, row.positive);
        EXPECT_EQ(a.m_NegativeButton, row.negative);
        EXPECT_EQ(a.m_AltPositiveButton, row.altPositive);
        EXPECT_EQ(a.m_AltNegativeButton, row.altNegative);
        EXPECT_EQ(a.m_Gravity, row.gravity);
        EXPECT_EQ(a.m_Dead, row.dead);
        EXPECT_EQ(a.m_Sensitivity, row.sensitivity);
        EXPECT_EQ(a.m_Snap, row.snap);
        EXPECT_EQ(a.m_Invert, row.invert);
        EXPECT_EQ(a.m_Axis, row.axis);
        // The table has no column for the joystick number because it is 0 in every default axis.
        EXPECT_EQ(a.m_JoyNum, 0);
    }
}

// One stored axis, laid out by hand.
void StoreAxis(StoredBytes& bytes, const char* name, const char* negative, const char* positive, const char* altNegative,
               const char* altPositive, float gravity, float dead, float sensitivity, bool snap, bool invert, int type,
               int axis, int joyNum)
{
    // Name first, then two descriptive strings, which this helper always leaves empty.
    bytes.String(name).String("").String("");
    bytes.String(negative).String(positive).String(altNegative).String(altPositive);
    // The two flags take one byte each, so padding follows them before the 32-bit numbers; without
    // it each later field would be read from the wrong place.
    bytes.Float(gravity).Float(dead).Float(sensitivity).Byte(snap).Byte(invert).Align();
    bytes.Int32(type).Int32(axis).Int32(joyNum);
}

std::vector<uint8_t> AsVector(const dynamic_array<uint8_t>& bytes)
{
    // A std::vector can be compared with == and is printed element by element when a comparison
    // fails.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(InputManagerTest, TheDefaultSetHasEighteenAxesAndResetRestoresIt)
{
    ExpectDefaultAxes(m_Input->GetAxes());
    StoredBytes other;
    // The array starts with its element count; the axes follow directly after it.
    other.Int32(1);
    StoreAxis(other, "Action", "", "space", "", "mouse 0", 1000, 0.001F, 1000, false, false, 0, 0, 0);
    ReadObjectFromVector(m_Input, other.Bytes());
    // Confirms that reading replaced the eighteen defaults, so that Reset really has something to
    // restore.
    ASSERT_EQ(m_Input->GetAxes().size(), 1u);
    m_Input->Reset();
    ExpectDefaultAxes(m_Input->GetAxes());
}

TEST_F(InputManagerTest, AxesAreStoredWithKeyNames)
{
    // Refers to the manager's own list, so after the later Reset and read the same reference shows
    // the entries that were read back.
    std::vector<InputAxis>& axes = m_Input->GetAxes();
    axes.assign(2, InputAxis());
    axes[0] = InputAxis("Action");
    axes[0].MakeButton(StringToKey("space"), StringToKey("mouse 0"));
    axes[0].m_NegativeButton = 65; // a code without a name
    axes[1] = InputAxis("Stick");
    axes[1].MakeJoystick(3);
    axes[1].m_Invert = true;
    axes[1].m_JoyNum = 2;
    axes[1].m_DescriptiveName = "stick";

    StoredBytes expected;
    expected.Int32(2);
    StoreAxis(expected, "Action", "", "space", "", "mouse 0", 1000, 0.001F, 1000, false, false, 0, 0, 0);
    // Laid out without the helper because this axis has a descriptive name, which the helper can't
    // store.
    expected.String("Stick").String("stick").String("");
    expected.String("").String("").String("").String("");
    // Gravity 0, dead zone 0.19 and sensitivity 1 come from MakeJoystick; then snap off, invert
    // on, type 2, axis 3 and joystick number 2.
    expected.Float(0).Float(0.19F).Float(1).Byte(0).Byte(1).Align().Int32(2).Int32(3).Int32(2);
    const dynamic_array<uint8_t> written = WrittenBytes(*m_Input);
    EXPECT_EQ(AsVector(written), AsVector(expected.Bytes()));

    // Read back: names become codes again; the unnamed code was stored as "" and reads as 0.
    m_Input->Reset();
    // The list was set back to the defaults first, so the values checked below can only come from
    // the bytes.
    ReadObjectFromVector(m_Input, written);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[0].m_PositiveButton, 32);
    EXPECT_EQ(axes[0].m_AltPositiveButton, 323);
    EXPECT_EQ(axes[0].m_NegativeButton, 0);
    EXPECT_EQ(axes[1].m_Type, InputAxis::kJoystickAxis);
    EXPECT_EQ(axes[1].m_Axis, 3);
    EXPECT_EQ(axes[1].m_JoyNum, 2);
    EXPECT_TRUE(axes[1].m_Invert);
    EXPECT_EQ(axes[1].m_DescriptiveName, "stick");
}

TEST_F(InputManagerTest, UnknownStoredKeyNamesReadAsNoKey)
{
    StoredBytes stored;
    stored.Int32(1);
    // Three names miss by a detail: a capital letter, a trailing space and a joystick number of 0.
    // "escape" is valid and shows that an unknown name doesn't disturb the fields after it.
    StoreAxis(stored, "Odd", "Left", "left ctrl ", "joystick 0 button 1", "escape", 3, 0.1F, 3, true, false, 0, 0, 0);
    ReadObjectFromVector(m_Input, stored.Bytes());
    const InputAxis& axis = m_Input->GetAxes().at(0);
    EXPECT_EQ(axis.m_NegativeButton, 0);
    EXPECT_EQ(axis.m_PositiveButton, 0);
    EXPECT_EQ(axis.m_AltNegativeButton, 0);
    EXPECT_EQ(axis.m_AltPositiveButton, 27);
}

TEST_F(InputManagerTest, ReadingKeepsTheValuesOfEntriesThatExisted)
{
    // The current value isn't part of the stored form. Reading shrinks the list to two and fills
    // the entries in place, so entry 0 takes the name "A" and keeps its 0.75.
    m_Input->GetAxes()[0].m_Value = 0.75F;
    StoredBytes stored;
    stored.Int32(2);
    StoreAxis(stored, "A", "", "a", "", "", 3, 0.1F, 3, true, false, 0, 0, 0);
    StoreAxis(stored, "B", "", "b", "", "", 3, 0.1F, 3, true, false, 0, 0, 0);
    ReadObjectFromVector(m_Input, stored.Bytes());
    ASSERT_EQ(m_Input->GetAxes().size(), 2u);
    EXPECT_EQ(m_Input->GetAxes()[0].GetName(), "A");
    EXPECT_EQ(m_Input->GetAxes()[0].GetValue(), 0.75F);
    EXPECT_EQ(m_Input->GetAxes()[1].GetValue(), 0.0F);
}

TEST_F(InputManagerTest, DamagedAxisCountsAreRefusedWithoutAllocating)
{
    // A negative count, a count of 2 with one axis present, and the largest and smallest 32-bit
    // values.
    for (int32_t count : {-1, 2, 0x7FFFFFFF, int32_t(0x80000000)})
    {
        SCOPED_TRACE(count);
        // Fills the list again before each count, so that an empty list afterwards is the result
        // of the refused read.
        m_Input->Reset();
        StoredBytes stored;
        stored.Int32(count);
        StoreAxis(stored, "Only", "", "a", "", "", 3, 0.1F, 3, true, false, 0, 0, 0);
        LogCapture log;
        ReadObjectFromVector(m_Input, stored.Bytes());
        EXPECT_TRUE(m_Input->GetAxes().empty());
        // Zero capacity is stronger than an empty list: it shows that no storage was reserved for
        // the damaged count and that the old storage was given up.
        EXPECT_EQ(m_Input->GetAxes().capacity(), 0u);
        ASSERT_GE(log.EntryCount(), 1u);
        EXPECT_NE(log.Entries()[0].message.find("is corrupted!"), std::string::npos) << log.Entries()[0].message;
    }
}

TEST_F(InputManagerTest, TypeTreeNamesTheAxesArray)
{
    TypeTree tree;
    GenerateTypeTree(*m_Input, &tree);
    const TypeTree* axes = FindAttributeInTypeTreeNoArrays(tree, "m_Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_Type, "vector");
    // Any bit of the mask is enough; the check doesn't depend on which one is set.
    EXPECT_NE(axes->m_MetaFlag & kSettingsFieldMask, 0);
    EXPECT_EQ(tree.m_Type, "InputManager");
    EXPECT_EQ(tree.m_Name, "Base");
    // Type name, root name and version describe the stored form, so changing one of them has to be
    // a deliberate step.
    EXPECT_EQ(tree.m_Version, 2);
}
} // namespace
