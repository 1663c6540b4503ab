// The framework's layout shortcuts run from a script component's OnGUI: where the button or label
// lands in its own group or the open one, centred or not, and whether a click counts.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Oxbind/Handle.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayout.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/VX/Utilities/vxGUILayoutUtility.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
// Runs layout shortcuts inside real GUI dispatches: the fixture attaches one script component
// whose static hook supplies the body of OnGUI. Install stores a hook that opens an area, calls
// the shortcut and hands back the layout group that received its entries. Layout sends the layout
// event, after which the placement tests read entry rectangles from that group and compare them
// with CentredCorner. The click test needs no group and counts the passes in which the shortcut
// returns true. Install has to come before the dispatch that should use it.
QUARN_TEST_SCRIPT_CLASS(LayoutShortcutUser, QuarnEngine::MonoBehaviour)
} // namespace
QUARN_DEFINE_TEST_SCRIPT_CLASS(LayoutShortcutUser, "", "LayoutShortcutUser", kTestOnGUI)

namespace
{
using Oxbind::New;
using Oxbind::Ref;
namespace QE = QuarnEngine;
using QE::GUILayout;
using QE::GUILayoutUtility;
using QuarnTest::MakeEvent;
using vx::EGUILayoutOrientation;
using vx::vxGUILayoutUtility;

// With the 40 by 20 button these sizes centre without rounding: x is (200 - 40) / 2 = 80 and y is
// (100 - 20) / 2 = 40, so the tests can compare floats exactly.
constexpr float kAreaWidth = 200;
constexpr float kAreaHeight = 100;
const QE::Vector2 kButtonSize(40, 20);

class GUILayoutUtilityTest : public QuarnTest::GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
        QuarnTest::InstallBuiltinSkin();
        QE::Event::Internal_MakeMasterEventCurrent();
        AddComponent(NewGameObject("shortcuts"), ClassID_MonoBehaviour, LayoutShortcutUser::StaticClass());
        // Marginless, non-stretching button and label styles with a font, so places are exact.
        m_Skin = QE::ScriptableObject::CreateInstance<QE::GUISkin>();
        // The skin's field takes the script-side wrapper of the font, while Plain writes the
        // native font straight into the native style behind m_Ptr.
        m_Skin.Get()->m_Font = Ref<QE::Font>::FromObject(Scripting::ScriptingWrapperFor(&QuarnTest::BitmapFont()));
        m_Skin.Get()->set_button(Plain());
        m_Skin.Get()->set_label(Plain());
    }
    void TearDown() override
    {
        // The hook is static and its lambda holds this fixture and pointers to a test's locals, so
        // it must not outlive the test.
        LayoutShortcutUser::s_Hooks = TestScriptHooks();
        // The depth lives in the global GUI state, so it is put back to zero for whichever test
        // runs next.
        GetGUIState().m_OnGUIDepth = 0;
        GUIDispatchTest::TearDown();
    }
    static Ref<QE::GUIStyle> Plain()
    {
        Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
        static_cast<::GUIStyle*>(style->m_Ptr)->m_Font = &QuarnTest::BitmapFont();
        // A stretching entry could grow to fill its group, and its rectangle would then no longer
        // show the entry's own size.
        style->set_stretchWidth(false);
        style->set_stretchHeight(false);
        return style;
    }
    // Runs `shortcut` in an area, inside a horizontal group of the test's own for `Previous`; sets
    // `placed` to the group the shortcut added to.
    void Install(EGUILayoutOrientation orientation, std::function<void()> shortcut, Ref<QE::GUILayoutGroup>* placed)
    {
        // Everything is captured by value, but `placed` is a copied pointer: the group it points
        // to must still exist whenever OnGUI runs with this hook.
        LayoutShortcutUser::s_Hooks.onGUI = [=, this](MonoBehaviour&) {
            QE::GUI::set_skin(m_Skin.Get());
            GUILayout::BeginArea(QE::Rect(0, 0, kAreaWidth, kAreaHeight));
            const bool previous = orientation == EGUILayoutOrientation::Previous;
            // Previous adds to whatever group is open, so the test opens one here. For the other
            // orientations the shortcut opens and closes a group of its own.
            if (previous)
                GUILayout::BeginHorizontal(nullptr);
            shortcut();
            if (placed)
            {
                // Must be read before the End calls below take groups off the stack. For Previous
                // the top is the test's horizontal group; otherwise it is the area's group, whose
                // last entry is the group the shortcut has just closed.
                Ref<QE::GUILayoutGroup> open = Oxbind::Cast<QE::GUILayoutGroup>(GUILayoutUtility::current->layoutGroups->Peek());
                *placed = previous ? open
                                   : Oxbind::Cast<QE::GUILayoutGroup>(open->entries->get_Item(open->entries->get_Count() - 1));
            }
            if (previous)
                GUILayout::EndHorizontal();
            GUILayout::EndArea();
        };
    }
    // The layout event places every entry once OnGUI returns. (A repaint would draw the texts, which
    // needs the GUI shaders this device lacks.)
    void Layout() { Dispatch(MakeEvent(InputEvent::kLayout)); }

    Oxbind::Handle<QE::GUISkin> m_Skin;
};

struct Placement
{
    const char* name;
    EGUILayoutOrientation orientation;
    bool centred;
};
// Each orientation appears with and without centring. The Previous rows expect the same places as
// the horizontal ones, because Install opens a horizontal group for them.
const Placement kPlacements[] = {
    {"horizontal", EGUILayoutOrientation::Horizontal, false},
    {"horizontal centred", EGUILayoutOrientation::Horizontal, true},
    {"vertical", EGUILayoutOrientation::Vertical, false},
    {"vertical centred", EGUILayoutOrientation::Vertical, true},
    {"previous", EGUILayoutOrientation::Previous, false},
    {"previous centred", EGUILayoutOrientation::Previous, true},
};

// Where a centred entry of the given size sits along its group: in the middle of the area's
// width (horizontal groups) or height (vertical ones).
QE::Vector2 CentredCorner(const Placement& p, float width, float height)
{
    if (!p.centred)
        return QE::Vector2(0, 0);
    // Previous falls through to the width formula below. A centred 40 by 20 button is expected at
    // (0, 40) in a vertical group and at (80, 0) in the others.
    if (p.orientation == EGUILayoutOrientation::Vertical)
        return QE::Vector2(0, (kAreaHeight - height) / 2);
    return QE::Vector2((kAreaWidth - width) / 2, 0);
}

TEST_F(GUILayoutUtilityTest, AButtonTakesItsFixedSizeAndSitsBetweenFlexibleSpacesWhenCentred)
{
    for (const Placement& p : kPlacements)
    {
        Ref<QE::GUILayoutGroup> group;
        // `p` is copied into the shortcut, but the hook also keeps the address of `group`, which
        // lives for one iteration only; the next Install replaces the hook before OnGUI runs
        // again.
        Install(p.orientation, [p] { vxGUILayoutUtility::Button(System::String::New("Go"), kButtonSize, p.orientation, p.centred); },
                &group);
        Layout();
        // Still null if OnGUI never reached the shortcut, so this stops the test before the group
        // is dereferenced.
        ASSERT_TRUE(group) << p.name;
        // Only the button, or the button between its two spaces.
        ASSERT_EQ(group->entries->get_Count(), p.centred ? 3 : 1) << p.name;
        // When centred, entry 0 is the leading flexible space and the button is entry 1.
        const QE::Rect rect = group->entries->get_Item(p.centred ? 1 : 0)->rect;
        const QE::Vector2 corner = CentredCorner(p, kButtonSize.x, kButtonSize.y);
        EXPECT_EQ(rect.m_XMin, corner.x) << p.name;
        EXPECT_EQ(rect.m_YMin, corner.y) << p.name;
        EXPECT_EQ(rect.m_Width, kButtonSize.x) << p.name;
        EXPECT_EQ(rect.m_Height, kButtonSize.y) << p.name;
    }
}

TEST_F(GUILayoutUtilityTest, AButtonAnswersTrueOnlyInThePassOfAClickReleasedOverIt)
{
    // A centred horizontal button spans x 80..120; an uncentred one 0..40.
    const struct
    {
        bool centred;
        float x;
        bool pressed;
    } cases[] = {{true, 100, true}, {true, 30, false}, {false, 30, true}, {false, 100, false}};
    // At y 10 the pointer is within the button's height of 20, so x alone decides: 100 hits the
    // centred button and misses the other, and 30 does the reverse.
    for (const auto& c : cases)
    {
        int presses = 0;
        bool centred = c.centred;
        Install(EGUILayoutOrientation::Horizontal,
                [&presses, centred] {
                    if (vxGUILayoutUtility::Button(System::String::New("Go"), kButtonSize, EGUILayoutOrientation::Horizontal, centred))
                        ++presses;
                },
                nullptr);
        // Each click event is preceded by a layout event, so the button already has its place when
        // the pointer is tested against it.
        Dispatch(MakeEvent(InputEvent::kLayout));
        Dispatch(MakeEvent(InputEvent::kMouseDown, c.x, 10));
        // Pressing the mouse button down is not yet a click; only the release may count.
        EXPECT_EQ(presses, 0);
        Dispatch(MakeEvent(InputEvent::kLayout));
        Dispatch(MakeEvent(InputEvent::kMouseUp, c.x, 10));
        EXPECT_EQ(presses, c.pressed ? 1 : 0) << (c.centred ? "centred at " : "at ") << c.x;
        Layout();
        // The point (190, 90) is inside the area but off the button in both layouts. The count has
        // to stay as it was, which shows that the answer true does not linger after the release.
        Dispatch(MakeEvent(InputEvent::kMouseDown, 190, 90));
        EXPECT_EQ(presses, c.pressed ? 1 : 0) << "a later pass";
    }
}

TEST_F(GUILayoutUtilityTest, ALabelKeepsItsOwnSizeAndIsCentredAlongItsGroup)
{
    for (const Placement& p : kPlacements)
    {
        Ref<QE::GUILayoutGroup> group;
        Install(p.orientation, [p] { vxGUILayoutUtility::Label(System::String::New("Score"), p.orientation, p.centred); }, &group);
        Layout();
        ASSERT_TRUE(group) << p.name;
        ASSERT_EQ(group->entries->get_Count(), p.centred ? 3 : 1) << p.name;
        const QE::Rect rect = group->entries->get_Item(p.centred ? 1 : 0)->rect;
        // The label's size comes from its text and font, so the expected corner is computed from
        // the measured size. Without these two checks an empty rectangle could satisfy the corner
        // comparison as well.
        ASSERT_GT(rect.m_Width, 0) << p.name;
        ASSERT_GT(rect.m_Height, 0) << p.name;
        const QE::Vector2 corner = CentredCorner(p, rect.m_Width, rect.m_Height);
        EXPECT_EQ(rect.m_XMin, corner.x) << p.name;
        EXPECT_EQ(rect.m_YMin, corner.y) << p.name;
    }
}
} // namespace
