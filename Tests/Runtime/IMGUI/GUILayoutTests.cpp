// The automatic layout: groups sizing and placing their entries (margins, spacing, spaces, stretch,
// options, fixed styles, padding), the text form of a tree, rectangle requests per event and the
// mismatches between passes, scroll groups and word-wrap sizers, the GUI utility's pass entry and
// exit, and buttons laid out through a script component's OnGUI.
#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Handle.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Platform/Oxbind/ICall.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
// Exercises the script-side layout classes, mostly on small trees built by hand, and then through
// a component's OnGUI. Hand-built trees go through CalcWidth, SetHorizontal, CalcHeight and, where
// needed, SetVertical in that order, because each step reads what the one before it stored.
// Request tests go through GUILayoutUtility instead, where the type of the master event decides
// whether a call records an entry, answers a dummy or hands out a laid-out rectangle. The tests
// share static state (the current layout cache, the master event, the OnGUI depth, the hooks of
// LayoutUser), so a test sets the event type before it makes requests.
QUARN_TEST_SCRIPT_CLASS(LayoutUser, QuarnEngine::MonoBehaviour)
} // namespace
QUARN_DEFINE_TEST_SCRIPT_CLASS(LayoutUser, "", "LayoutUser", kTestOnGUI)

namespace
{
using Oxbind::New;
using Oxbind::Ref;
namespace QE = QuarnEngine;
namespace ICalls = QuarnEngine::ICalls;
using QE::GUILayoutEntry;
using QE::GUILayoutGroup;
using QE::GUILayoutOption;
using QE::GUILayoutUtility;
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;
using Options = Ref<Oxbind::Array<GUILayoutOption>>;

// Adds what script-side GUI code needs to the dispatch fixture. The helpers build entries with
// known margins and no stretch, so the expected sizes are plain sums that can be checked by hand.
class GUILayoutTest : public GUIDispatchTest
{
protected:
    // The base runs first because it creates the engine and the GUI state that the later steps
    // work on. The master event becomes current last, and SetEventType depends on that.
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
        QuarnTest::InstallBuiltinSkin();
        QE::Event::Internal_MakeMasterEventCurrent();
    }
    // The hook is static and captures locals of a test by reference, so it must be gone before
    // another test runs a LayoutUser. The depth is cleared before the base class, which takes the
    // GUI state down.
    void TearDown() override
    {
        LayoutUser::s_Hooks = TestScriptHooks();
        GetGUIState().m_OnGUIDepth = 0;
        GUIDispatchTest::TearDown();
    }
    // The master event, which Event.current reads, as the given type.
    static void SetEventType(int type) { static_cast<InputEvent*>(QE::Event::get_current()->m_Ptr)->type = type; }

    // The script style is a front for a native one held in m_Ptr. Margins, padding and fixed sizes
    // written through this reference are the values the layout code then reads.
    static ::GUIStyle& Native(const Ref<QE::GUIStyle>& style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }
    // A style with the given margins (left, right, top, bottom), no stretching.
    static Ref<QE::GUIStyle> MarginStyle(int left, int right, int top = 0, int bottom = 0)
    {
        Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
        Native(style).m_Margin = ::RectOffset{left, right, top, bottom};
        // A new style stretches in width, which would add to the weight of its entry and change
        // how surplus space is shared out.
        style->set_stretchWidth(false);
        return style;
    }
    // Minimum and maximum are equal on both axes, so placement has no range to scale within and
    // the entry keeps the given size.
    static Ref<GUILayoutEntry> Fixed(float width, float height, Ref<QE::GUIStyle> style = nullptr)
    {
        return New<GUILayoutEntry>(width, width, height, height, style != nullptr ? style : MarginStyle(0, 0));
    }
    // A new group is vertical, so the direction is switched before the children go in. The group
    // keeps the style "none", which is why the margins of its children pass outward.
    static Ref<GUILayoutGroup> Row(std::initializer_list<Ref<GUILayoutEntry>> children)
    {
        Ref<GUILayoutGroup> group = New<GUILayoutGroup>();
        group->isVertical = false;
        for (const Ref<GUILayoutEntry>& child : children)
            group->Add(child);
        return group;
    }
    // The boxed type of the value matters: sizes are floats, while the stretch weights and the
    // spacing are int32 values.
    static Options Option(QE::GUILayoutOptionType type, Ref<System::Object> value)
    {
        return Oxbind::Array<GUILayoutOption>::New({New<GUILayoutOption>(type, value)});
    }
    static Ref<GUILayoutEntry> Space(float size, int32_t stretch = 0)
    {
        // The height is 0, so in a row a space takes up width only. It has the shared space style,
        // which has no stretch of its own; a flexible space gets its weight from the argument.
        Ref<GUILayoutEntry> space = New<GUILayoutEntry>(size, size, 0.0f, 0.0f, GUILayoutUtility::get_spaceStyle());
        space->stretchWidth = stretch;
        return space;
    }
    // Answers the message of the script exception that the call raised, or "nothing" when it
    // returned normally, so one comparison covers both outcomes. Another kind of exception is not
    // caught and fails the test.
    template<class F>
    static std::string Raised(F&& call)
    {
        try
        {
            call();
        }
        catch (const Oxbind::ScriptException& e)
        {
            return e.Object()->get_Message()->ToUTF8();
        }
        return "nothing";
    }
};

// ---- Groups ---------------------------------------------------------------------------------------

TEST_F(GUILayoutTest, GroupsSizeAndPlaceTheirChildren)
{
    struct Case
    {
        const char* name;
        // A function rather than a finished group, so each tree is built when its case runs.
        std::function<Ref<GUILayoutGroup>()> make;
        // The width handed to SetHorizontal, which may be larger than the minimum that CalcWidth
        // found.
        float placeAt;
        float expectedMin;
        std::vector<std::pair<float, float>> placed; // x and width of each child
    };
    const Case cases[] = {
        {"margins collapse and spacing counts between children",
         [] {
             // Touching margins 4 and 6 collapse to the larger one, and the spacing comes on top:
             // 6 + 2 = 8. The second child starts at 50 + 8 = 58 and the minimum is 50 + 8 + 70 =
             // 128.
             Ref<GUILayoutGroup> g = Row({Fixed(50, 10, MarginStyle(0, 4)), Fixed(70, 10, MarginStyle(6, 0))});
             g->spacing = 2;
             return g;
         },
         128, 128, {{0, 50}, {58, 70}}},
        {"a space adds its size but placement puts spacing after it too",
         [] {
             // The minimum counts the spacing once: 30 + 5 + 10 + 40 = 85. Placement steps by 5
             // after the space too, giving 0, 35 and 50, so the last child ends at 90 in a row
             // placed at 85.
             Ref<GUILayoutGroup> g = Row({Fixed(30, 10), Space(10), Fixed(40, 10)});
             g->spacing = 5;
             return g;
         },
         85, 85, {{0, 30}, {35, 10}, {50, 40}}},
        {"a flexible space takes its weight's share of the surplus",
         [] {
             // Placed at 10051 with a minimum of 50, the row has 10001 to give away over a total
             // weight of 1 + 10000, which is 1 per unit. The button grows to 51 and the space
             // takes 10000.
             Ref<GUILayoutEntry> button = Fixed(50, 10);
             button->stretchWidth = 1;
             return Row({button, Space(0, 10000)});
         },
         50 + 10001, 50, {{0, 51}, {51, 10000}}},
    };
    for (const Case& c : cases)
    {
        Ref<GUILayoutGroup> g = c.make();
        // Has to come before SetHorizontal, which shares out the width using the sums found here.
        g->CalcWidth();
        EXPECT_EQ(g->minWidth, c.expectedMin) << c.name;
        g->SetHorizontal(0, c.placeAt);
        // Stops the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(size_t(g->entries->get_Count()), c.placed.size()) << c.name;
        for (size_t i = 0; i < c.placed.size(); ++i)
        {
            const QE::Rect& r = (*g->entries)[int32_t(i)]->rect;
            EXPECT_EQ(r.m_XMin, c.placed[i].first) << c.name << " child " << i;
            EXPECT_EQ(r.m_Width, c.placed[i].second) << c.name << " child " << i;
        }
    }
}

// Margins passed outward by unstyled groups; styled groups turn them into padding.
TEST_F(GUILayoutTest, MarginsPassedOutwardByUnstyledGroups)
{
    Ref<GUILayoutGroup> row = Row({Fixed(50, 10, MarginStyle(3, 4)), Fixed(70, 10, MarginStyle(6, 5))});
    row->CalcWidth();
    // The outermost margins, 3 on the left and 5 on the right, become the margin of the group and
    // are not part of its width: 50 + max(4, 6) + 70 = 126.
    EXPECT_EQ(row->get_margin()->get_left(), 3);
    EXPECT_EQ(row->get_margin()->get_right(), 5);
    EXPECT_EQ(row->minWidth, 126.0f);

    // Styled: the outer margins become padding (at least the style's own).
    Ref<QE::GUIStyle> padded = MarginStyle(0, 0);
    Native(padded).m_Padding = ::RectOffset{1, 8, 0, 0};
    Ref<GUILayoutGroup> styled = Row({Fixed(50, 10, MarginStyle(3, 4)), Fixed(70, 10, MarginStyle(6, 5))});
    styled->set_style(padded);
    styled->CalcWidth();
    // Each side takes the larger of the child's margin and the style's padding: max(3, 1) = 3 on
    // the left and max(5, 8) = 8 on the right, so the width is 137. The margin of the group is
    // then that of its style, 0.
    EXPECT_EQ(styled->minWidth, 3 + 126.0f + 8);
    EXPECT_EQ(styled->get_margin()->get_left(), 0);
}

TEST_F(GUILayoutTest, OptionsFixedStylesAndEmptyGroupsSetTheSizes)
{
    // A minWidth option on an entry without a maximum sets the maximum too.
    Ref<GUILayoutEntry> entry =
        New<GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, MarginStyle(0, 0), Option(QE::GUILayoutOptionType::minWidth, Oxbind::Box(40.0f)));
    EXPECT_EQ(entry->minWidth, 40.0f);
    EXPECT_EQ(entry->maxWidth, 40.0f);
    // A maxWidth below the minimum pulls it down; a size option given an int is refused.
    entry->ApplyOptions(Option(QE::GUILayoutOptionType::maxWidth, Oxbind::Box(25.0f)));
    EXPECT_EQ(entry->minWidth, 25.0f);
    // Unboxing needs the exact type, so a boxed int32 is not converted to the float that a size
    // option expects.
    EXPECT_THROW(entry->ApplyOptions(Option(QE::GUILayoutOptionType::fixedWidth, Oxbind::Box(int32_t(5)))),
                 Oxbind::ScriptException);

    // A group given a maximum does not stretch; one of a fixed-width style is exactly that wide.
    Ref<GUILayoutGroup> limited = Row({Fixed(50, 10)});
    limited->ApplyOptions(Option(QE::GUILayoutOptionType::maxWidth, Oxbind::Box(200.0f)));
    limited->CalcWidth();
    // The option has already cleared the weight, and CalcWidth must not bring it back.
    EXPECT_EQ(limited->stretchWidth, 0);
    Ref<QE::GUIStyle> eighty = MarginStyle(0, 0);
    Native(eighty).m_FixedWidth = 80;
    Ref<GUILayoutGroup> fixed = Row({Fixed(200, 10)});
    fixed->set_style(eighty);
    fixed->CalcWidth();
    // The child's minimum of 200 does not widen the group: the fixed width of the style wins over
    // the content for both limits.
    EXPECT_EQ(fixed->minWidth, 80.0f);
    EXPECT_EQ(fixed->maxWidth, 80.0f);

    // An empty group sizes to its padding and keeps its stretch.
    Ref<QE::GUIStyle> padded = New<QE::GUIStyle>();
    // The order is left, right, top, bottom, so the empty group is 3 + 4 = 7 wide and 5 + 6 = 11
    // high.
    Native(padded).m_Padding = ::RectOffset{3, 4, 5, 6};
    Ref<GUILayoutGroup> empty = New<GUILayoutGroup>();
    empty->set_style(padded);
    // Read after set_style, because setting a style can change the weight.
    const int32_t stretch = empty->stretchWidth;
    empty->CalcWidth();
    empty->CalcHeight();
    EXPECT_EQ(empty->minWidth, 7.0f);
    EXPECT_EQ(empty->maxWidth, 7.0f);
    EXPECT_EQ(empty->maxHeight, 11.0f);
    EXPECT_EQ(empty->stretchWidth, stretch);
}

// The spacings sit in the children's sums and are taken off the space to distribute as well.
TEST_F(GUILayoutTest, EachOptionKindByItsNumberChangesAnEntryAndAGroupAsItsKindSays)
{
    // Every entry starts at widths 10-20 and heights 30-40, stretching both ways.
    struct Case
    {
        // Kept as a plain number and cast to the enum only at use, so the table ties each
        // behaviour to its number and a reordered enum fails here.
        int32_t type;
        Ref<System::Object> value;
        std::array<float, 4> sizes; // minWidth, maxWidth, minHeight, maxHeight
        int32_t stretchWidth, stretchHeight;
        bool userWidth, userHeight; // a group's flags: a width option marks the height
        float spacing;
    };
    // The paired rows show both sides of a limit. For type 2, a minimum, 15 lies within 10-20 and
    // leaves the maximum alone, while 25 lifts the maximum to 25 as well. Type 3, a maximum,
    // mirrors it: 15 leaves the minimum, while 5 pulls it down to 5. A maximum also clears the
    // stretch of its axis and a minimum does not. Types 8 to 12 change none of the checked values,
    // and type 13 only matters to a group.
    const Case cases[] = {
        {0, Oxbind::Box(15.0f), {15, 15, 30, 40}, 0, 1, false, true, 0},
        {1, Oxbind::Box(35.0f), {10, 20, 35, 35}, 1, 0, true, false, 0},
        {2, Oxbind::Box(15.0f), {15, 20, 30, 40}, 1, 1, false, true, 0},
        {2, Oxbind::Box(25.0f), {25, 25, 30, 40}, 1, 1, false, true, 0},
        {3, Oxbind::Box(15.0f), {10, 15, 30, 40}, 0, 1, false, true, 0},
        {3, Oxbind::Box(5.0f), {5, 5, 30, 40}, 0, 1, false, true, 0},
        {4, Oxbind::Box(35.0f), {10, 20, 35, 40}, 1, 1, true, false, 0},
        {4, Oxbind::Box(45.0f), {10, 20, 45, 45}, 1, 1, true, false, 0},
        {5, Oxbind::Box(35.0f), {10, 20, 30, 35}, 1, 0, true, false, 0},
        {5, Oxbind::Box(25.0f), {10, 20, 25, 25}, 1, 0, true, false, 0},
        {6, Oxbind::Box(int32_t(3)), {10, 20, 30, 40}, 3, 1, false, false, 0},
        {7, Oxbind::Box(int32_t(3)), {10, 20, 30, 40}, 1, 3, false, false, 0},
        {8, nullptr, {10, 20, 30, 40}, 1, 1, false, false, 0},
        {9, nullptr, {10, 20, 30, 40}, 1, 1, false, false, 0},
        {10, nullptr, {10, 20, 30, 40}, 1, 1, false, false, 0},
        {11, nullptr, {10, 20, 30, 40}, 1, 1, false, false, 0},
        {12, nullptr, {10, 20, 30, 40}, 1, 1, false, false, 0},
        {13, Oxbind::Box(int32_t(7)), {10, 20, 30, 40}, 1, 1, false, false, 7},
    };
    for (const Case& c : cases)
    {
        const Options options = Option(QE::GUILayoutOptionType(c.type), c.value);
        Ref<GUILayoutEntry> entry = New<GUILayoutEntry>(10.0f, 20.0f, 30.0f, 40.0f, MarginStyle(0, 0));
        Ref<GUILayoutGroup> group = New<GUILayoutGroup>();
        // The group is handled through its base type, so the flags and the spacing checked after
        // the loop show that ApplyOptions reaches the group's own version.
        for (const Ref<GUILayoutEntry>& e : {entry, Ref<GUILayoutEntry>(group)})
        {
            // The group's constructor takes no sizes, so both objects are set to the same start by
            // hand.
            e->minWidth = 10, e->maxWidth = 20, e->minHeight = 30, e->maxHeight = 40;
            // Both weights start at 1, so an option that clears one is visible.
            e->stretchWidth = e->stretchHeight = 1;
            e->ApplyOptions(options);
            const bool isGroup = e == Ref<GUILayoutEntry>(group);
            SCOPED_TRACE(::testing::Message() << "type " << c.type << (isGroup ? " on a group" : " on an entry"));
            EXPECT_EQ((std::array<float, 4>{e->minWidth, e->maxWidth, e->minHeight, e->maxHeight}), c.sizes);
            EXPECT_EQ(e->stretchWidth, c.stretchWidth);
            EXPECT_EQ(e->stretchHeight, c.stretchHeight);
        }
        SCOPED_TRACE(::testing::Message() << "type " << c.type);
        EXPECT_EQ(group->userSpecifiedWidth, c.userWidth);
        EXPECT_EQ(group->userSpecifiedHeight, c.userHeight);
        EXPECT_EQ(group->spacing, c.spacing);
    }
}

// These values are what a group has before a calculation has run. Its own sizes start at 0, while
// the child sums and the stretchable counts start at 100.
TEST_F(GUILayoutTest, ANewGroupHoldsItsStartingValues)
{
    Ref<GUILayoutGroup> group = New<GUILayoutGroup>();
    EXPECT_EQ(group->entries->get_Count(), 0);
    EXPECT_TRUE(group->isVertical);
    EXPECT_FALSE(group->resetCoords);
    EXPECT_EQ(group->spacing, 0.0f);
    EXPECT_TRUE(group->sameSize);
    EXPECT_FALSE(group->isWindow);
    EXPECT_EQ(group->windowID, -1);
    EXPECT_EQ(group->cursor, 0);
    EXPECT_EQ(group->stretchableCountX, 100);
    EXPECT_EQ(group->stretchableCountY, 100);
    EXPECT_FALSE(group->userSpecifiedWidth);
    EXPECT_FALSE(group->userSpecifiedHeight);
    EXPECT_EQ((std::array<float, 4>{group->childMinWidth, group->childMaxWidth, group->childMinHeight, group->childMaxHeight}),
              (std::array<float, 4>{100, 100, 100, 100}));
    EXPECT_EQ((std::array<float, 4>{group->minWidth, group->maxWidth, group->minHeight, group->maxHeight}),
              (std::array<float, 4>{0, 0, 0, 0}));
    // Compares the objects, not their contents: a group without a style of its own shares the one
    // "none" style.
    EXPECT_EQ(group->get_style().Get(), QE::GUIStyle::get_none().Get());
    Ref<QE::RectOffset> margin = group->get_margin();
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ((std::array<int32_t, 4>{margin->get_left(), margin->get_right(), margin->get_top(), margin->get_bottom()}),
              (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(GUILayoutTest, SpacingCountedTwiceInTheDistributionScale)
{
    Ref<GUILayoutEntry> a = New<GUILayoutEntry>(10.0f, 30.0f, 5.0f, 5.0f, MarginStyle(0, 0));
    Ref<GUILayoutEntry> b = New<GUILayoutEntry>(10.0f, 30.0f, 5.0f, 5.0f, MarginStyle(0, 0));
    Ref<GUILayoutGroup> row = Row({a, b});
    row->spacing = 10;
    row->CalcWidth();
    // One spacing of 10 lies between the two children and counts in both limits: 10 + 10 + 10 = 30
    // and 30 + 10 + 30 = 70.
    EXPECT_EQ(row->minWidth, 30.0f);
    EXPECT_EQ(row->maxWidth, 70.0f);
    // (50 - 10 - 30) / (70 - 30) = 0.25 of the way from 10 to 30, not half.
    row->SetHorizontal(0, 50);
    EXPECT_EQ(a->rect.m_Width, 15.0f);
    // The first child is 15 wide and the spacing 10, so the second starts at 25. It ends at 40,
    // which leaves 10 of the 50 unused.
    EXPECT_EQ(b->rect.m_XMin, 25.0f);
    EXPECT_EQ(b->rect.m_Width, 15.0f);
}

// A stretching style is counted once by its settings and once more when the group sizes.
TEST_F(GUILayoutTest, StretchingStyleCountedTwiceInTheStretchWeight)
{
    Ref<QE::GUIStyle> stretching = New<QE::GUIStyle>();
    Ref<GUILayoutGroup> group = New<GUILayoutGroup>();
    group->set_style(stretching);
    EXPECT_EQ(group->stretchWidth, 1);
    Ref<GUILayoutEntry> child = Fixed(10, 10);
    // A weight of 3 rather than 1 tells the child's part of the sum apart from the two ones that
    // come from the style.
    child->stretchWidth = 3;
    group->Add(child);
    group->CalcWidth();
    EXPECT_EQ(group->stretchWidth, 1 + 3 + 1);
}

TEST_F(GUILayoutTest, ToStringIndentsEachLevelByFour)
{
    // No calculation has run on either group, so the text shows rectangles and group sizes of 0;
    // only the innermost entry has sizes, 1 and 2, from its constructor.
    Ref<GUILayoutGroup> inner = Row({Fixed(1, 2)});
    Ref<GUILayoutGroup> outer = New<GUILayoutGroup>();
    outer->Add(inner);
    const std::string text = outer->ToString()->ToUTF8();
    // Class name, then the style's name (none has an empty one); "+" marks a stretching axis.
    EXPECT_THAT(text, ::testing::StartsWith("QuarnEngine.GUILayoutGroup- (x:0-0, y:0-0)   -   W: 0-0+, H: 0-0 Margins: 100 {\n"
                                             "    QuarnEngine.GUILayoutGroup- (x:0-0"));
    EXPECT_THAT(text, ::testing::EndsWith("\n        QuarnEngine.GUILayoutEntry- (x:0-0, y:0-0)   -   W: 1-1, H: 2-2\n    }\n}"));
    // The indent is static and shared by all entries. Nested text raises it, so it has to be back
    // at 0 or the next ToString would start shifted to the right.
    EXPECT_EQ(GUILayoutEntry::indent, 0);
}

// ---- Requests per event ----------------------------------------------------------------------------

TEST_F(GUILayoutTest, LayoutEventsRecordUsedEventsConsumeNothingAndMismatchesThrow)
{
    // Zero margins and no stretch, so the recorded control is later placed exactly 20 wide.
    Ref<QE::GUIStyle> style = MarginStyle(0, 0);
    SetEventType(InputEvent::kLayout);
    GUILayoutUtility::Begin(77);
    const QE::Rect dummy = GUILayoutUtility::GetRect(20.0f, 10.0f, style, nullptr);
    EXPECT_EQ(dummy.m_XMin + dummy.m_YMin, 0.0f);
    EXPECT_EQ(dummy.m_Width * dummy.m_Height, 1.0f);
    // Runs just the horizontal half of the layout by hand. That is enough for the width of 20
    // checked further down; the heights stay uncalculated.
    GUILayoutUtility::current->topLevel->CalcWidth();
    GUILayoutUtility::current->topLevel->SetHorizontal(0, 100);

    SetEventType(InputEvent::kUsed);
    GUILayoutUtility::Begin(77);
    // A used event gets the 1 by 1 dummy, although a laid-out entry of width 20 exists.
    EXPECT_EQ(GUILayoutUtility::GetRect(20.0f, 10.0f, style, nullptr).m_Width, 1.0f);

    SetEventType(InputEvent::kRepaint);
    GUILayoutUtility::Begin(77);
    // The recorded entry is a plain control, so asking for a group in its place is a mismatch
    // between the passes. The message ends with the type of the current event.
    EXPECT_EQ(Raised([] { GUILayoutUtility::BeginLayoutGroup(QE::GUIStyle::get_none(), nullptr, Oxbind::TypeOf<GUILayoutGroup>()); }),
              "GUILayout: Mismatched LayoutGroup.Repaint");
    // The root's cursor is not reset by Begin: every event relies on a Layout event before it.
    GUILayoutUtility::Begin(77);
    // Goes back to the single recorded entry. The next request takes it and gets its real width of
    // 20.
    GUILayoutUtility::current->topLevel->ResetCursor();
    EXPECT_EQ(GUILayoutUtility::GetRect(20.0f, 10.0f, style, nullptr).m_Width, 20.0f);
    // The second request finds the tree used up. The position in the message counts from 0, so
    // control 1 is the second one asked for.
    EXPECT_EQ(Raised([&] { GUILayoutUtility::GetRect(20.0f, 10.0f, style, nullptr); }),
              "Getting control 1's position in a group with only 1 controls when doing Repaint\nAborting");
    EXPECT_EQ(Raised([] { GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(Oxbind::TypeOf<System::String>()); }),
              "LayoutType needs to be of type GUILayoutGroup");
}

TEST_F(GUILayoutTest, AreasKeepTheirGivenSizeAndWindowsTakeTheNativeRectangleAndResizeIt)
{
    Ref<QE::GUIStyle> style = MarginStyle(0, 0);
    SetEventType(InputEvent::kLayout);
    GUILayoutUtility::Begin(91);
    // The area becomes the current group, so the GetRect below is recorded inside it until
    // EndLayoutGroup.
    Ref<GUILayoutGroup> area = GUILayoutUtility::BeginLayoutArea(QE::GUIStyle::get_none(), Oxbind::TypeOf<GUILayoutGroup>());
    // As an area front gives it: its rectangle and its sizes.
    area->rect = QE::Rect(15, 25, 200, 50);
    // Equal limits leave the layout no room: the 20 by 10 content does not shrink the area.
    area->minWidth = area->maxWidth = 200;
    area->minHeight = area->maxHeight = 50;
    GUILayoutUtility::GetRect(20.0f, 10.0f, style, nullptr);
    GUILayoutUtility::EndLayoutGroup();
    GUILayoutUtility::Layout();
    EXPECT_EQ(area->rect.m_XMin, 15.0f);
    EXPECT_EQ(area->rect.m_Width, 200.0f);
    EXPECT_EQ(area->rect.m_Height, 50.0f);
    // Layout leaves the cursor at the first entry, ready for the requests of the next event.
    EXPECT_EQ(area->cursor, 0);

    // A window's tree marked as a window: the native rectangle, clamped to the tree's sizes, goes back to the window.
    QE::Rect shown(10, 20, 100, 50);
    // Creates native window 5, whose rectangle is the starting point for laying out the tree
    // below.
    ICalls::GUI_INTERNAL_CALL_DoWindow(5, &shown, nullptr, nullptr, nullptr, nullptr, false);
    Ref<GUILayoutGroup> window = New<GUILayoutGroup>();
    window->isWindow = true;
    // Links the tree to the native window. The id has to match the one given to DoWindow, since
    // the rectangle is read from and written back to that window.
    window->windowID = 5;
    window->Add(Fixed(30, 12, style));
    // The content fixes the limits at 30 by 12, so the window's 100 by 50 is clamped to that while
    // its position stays.
    GUILayoutUtility::LayoutSingleGroup(window);
    EXPECT_EQ(window->rect.m_XMin, 10.0f);
    EXPECT_EQ(window->rect.m_Width, 30.0f);
    const QE::Rect moved = GUILayoutUtility::Internal_GetWindowRect(5);
    EXPECT_EQ(moved.m_Width, 30.0f);
    EXPECT_EQ(moved.m_Height, 12.0f);
}

// Asking again with the same id and kind answers the same cache object, which is how a Repaint
// finds the tree that Layout recorded. The same number used by a script and by a window must not
// share one, or their trees would overwrite each other.
TEST_F(GUILayoutTest, InstanceAndWindowIdsKeepSeparateCachesAndTheSpaceStyleNeverStretches)
{
    Ref<QE::LayoutCache> script = GUILayoutUtility::SelectIDList(5, false);
    Ref<QE::LayoutCache> window = GUILayoutUtility::SelectIDList(5, true);
    EXPECT_NE(script.Get(), window.Get());
    EXPECT_EQ(GUILayoutUtility::SelectIDList(5, false).Get(), script.Get());
    // Stretching set on the space style does not last: the next get_spaceStyle answers a style
    // with it off.
    GUILayoutUtility::get_spaceStyle()->set_stretchWidth(true);
    EXPECT_FALSE(GUILayoutUtility::get_spaceStyle()->get_stretchWidth());
}

// ---- Scroll groups and word-wrap sizers -----------------------------------------------------------

TEST_F(GUILayoutTest, ScrollGroupsAskForLittleAndShowScrollbarsWhenPlacedSmall)
{
    // Builds a scroll group around one entry of fixed size. One bar style serves both directions:
    // a vertical bar takes 15 + 1 off the width and a horizontal one adds 12 + 2 to the height.
    auto scroll = [](float contentWidth, float contentHeight) {
        Ref<QE::GUIScrollGroup> g = New<QE::GUIScrollGroup>();
        g->resetCoords = true;
        g->Add(New<GUILayoutEntry>(contentWidth, contentWidth, contentHeight, contentHeight, QE::GUIStyle::get_none()));
        Ref<QE::GUIStyle> bar = New<QE::GUIStyle>();
        Native(bar).m_FixedWidth = 15;
        Native(bar).m_FixedHeight = 12;
        Native(bar).m_Margin = ::RectOffset{1, 0, 2, 0};
        g->horizontalScrollbar = g->verticalScrollbar = bar;
        return g;
    };
    Ref<QE::GUIScrollGroup> wide = scroll(500, 10), narrow = scroll(20, 10);
    wide->CalcWidth();
    narrow->CalcWidth();
    // A scroll group asks for at most 32, since it can scroll the rest; content narrower than
    // that, like the 20, is asked for in full. The real minimum of 500 is kept in calcMinWidth.
    EXPECT_EQ(wide->minWidth, 32.0f);
    EXPECT_EQ(wide->calcMinWidth, 500.0f);
    EXPECT_EQ(narrow->minWidth, 20.0f);

    // A maxWidth option stops the stretch while the minimum follows the content.
    Ref<QE::GUIScrollGroup> limited = scroll(500, 10);
    limited->ApplyOptions(Option(QE::GUILayoutOptionType::maxWidth, Oxbind::Box(200.0f)));
    limited->CalcWidth();
    EXPECT_EQ(limited->maxWidth, 200.0f);
    EXPECT_EQ(limited->stretchWidth, 0);
    EXPECT_EQ(limited->minWidth, 32.0f);

    // Narrower than its content: a horizontal scrollbar, the content at its own width, and its height grows by the bar.
    wide->SetHorizontal(0, 100);
    EXPECT_TRUE(wide->needsHorizontalScrollbar);
    EXPECT_EQ(wide->clientWidth, 500.0f);
    EXPECT_EQ(wide->rect.m_Width, 100.0f);
    // Follows SetHorizontal because only placement decides whether the horizontal bar is needed,
    // and its height counts only then: 10 + 12 + 2 = 24.
    wide->CalcHeight();
    EXPECT_EQ(wide->minHeight, 10.0f + 12 + 2);

    // Too short: it re-flows once at the width less the vertical scrollbar, and scrolls the content.
    Ref<QE::GUIScrollGroup> tall = scroll(20, 300);
    tall->CalcWidth();
    tall->SetHorizontal(0, 100);
    tall->CalcHeight();
    // Only here is the height of 50 known to be too small for 300, after the width was already
    // placed. The client width therefore drops from 100 to 84, which still holds the 20 wide
    // content, so no horizontal bar appears.
    tall->SetVertical(0, 50);
    EXPECT_FALSE(tall->needsHorizontalScrollbar);
    EXPECT_EQ(tall->clientWidth, 100.0f - 15 - 1);
    EXPECT_EQ(tall->clientHeight, 300.0f);
    EXPECT_EQ(tall->rect.m_Width, 100.0f);
    EXPECT_EQ(tall->rect.m_Height, 50.0f);
}

TEST_F(GUILayoutTest, AWordWrapSizerMeasuresAtItsPlacedWidthUnlessItsHeightIsForced)
{
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    Native(style).m_Font = &QuarnTest::BitmapFont();
    style->set_wordWrap(true);
    Ref<QE::GUIContent> text = New<QE::GUIContent>(System::String::New("aaa bbb"));

    Ref<QE::GUIWordWrapSizer> sizer = New<QE::GUIWordWrapSizer>(style, text, nullptr);
    sizer->CalcWidth();
    // Without wrapping, the seven characters of the text take 10 each in the bitmap font.
    EXPECT_EQ(sizer->maxWidth, 70.0f);
    for (const auto& [width, height] : {std::pair{100.0f, 20.0f}, std::pair{30.0f, 40.0f}})
    {
        // The height depends on the width, so the sizer has to be placed before CalcHeight. At 100
        // the text fits on one line of 20; at 30 it breaks at the space into two lines, 40 high.
        sizer->SetHorizontal(0, width);
        sizer->CalcHeight();
        EXPECT_EQ(sizer->minHeight, height) << width;
        EXPECT_EQ(sizer->maxHeight, height) << width;
    }
    Ref<QE::GUIWordWrapSizer> forced =
        New<QE::GUIWordWrapSizer>(style, text, Option(QE::GUILayoutOptionType::fixedHeight, Oxbind::Box(33.0f)));
    // At this width the text would need 40, so the 33 below can only come from the option.
    forced->SetHorizontal(0, 30);
    forced->CalcHeight();
    EXPECT_EQ(forced->minHeight, 33.0f);
    EXPECT_EQ(forced->maxHeight, 33.0f);
}

// ---- Passes ---------------------------------------------------------------------------------------

TEST_F(GUILayoutTest, ThePassFrontChecksOnGUIEndsQuietlyOnExitGUIAndClearsTheScratchContents)
{
    EXPECT_EQ(Raised([] { QE::GUIUtility::CheckOnGUI(); }), "You can only call GUI functions from inside OnGUI.");
    // CheckOnGUI goes by this depth, so raising it stands in for being inside a real OnGUI call.
    // TearDown puts it back to 0.
    GetGUIState().m_OnGUIDepth = 1;
    EXPECT_EQ(Raised([] { QE::GUIUtility::CheckOnGUI(); }), "nothing");

    Ref<System::Exception> exit = New<QE::ExitGUIException>();
    Ref<System::Exception> wrapped = New<System::Exception>(System::String::New("outer"), exit);
    // The exit is looked for through the inner exceptions, so it still ends the pass quietly when
    // other code has wrapped it.
    EXPECT_TRUE(QE::GUIUtility::EndGUIFromException(wrapped));
    EXPECT_TRUE(QE::GUIUtility::EndGUIFromException(exit));
    EXPECT_FALSE(QE::GUIUtility::EndGUIFromException(New<System::Exception>(System::String::New("other"))));
    EXPECT_FALSE(QE::GUIUtility::EndGUIFromException(nullptr));

    // A pass begins with the default skin current and the changed flag clear.
    GetGUIState().m_OnGUIState.m_Changed = 1;
    QE::GUIUtility::BeginGUI(0, 99, 0);
    EXPECT_EQ(GetGUIState().m_OnGUIState.m_Changed, 0);
    EXPECT_EQ(reinterpret_cast<ScriptingObject*>(QE::GUISkin::current.Get()), QuarnTest::InstallBuiltinSkin().GetInstance());

    // A repaint skips the layout step but clears the scratch contents.
    SetEventType(InputEvent::kRepaint);
    // Temp hands out a reusable content object. EndGUI clears its text, so a reference kept beyond
    // the pass no longer shows it.
    Ref<QE::GUIContent> scratch = QE::GUIContent::Temp(System::String::New("left over"));
    QE::GUIUtility::EndGUI(1);
    EXPECT_EQ(scratch->get_text(), nullptr);

    // The hot control is kept across frames.
    QE::GUIUtility::set_hotControl(31);
    Dispatch(MakeEvent(InputEvent::kRepaint));
    EXPECT_EQ(QE::GUIUtility::get_hotControl(), 31);
    QE::GUIUtility::set_hotControl(0);
}

// ---- Through a script component ------------------------------------------------------------------

TEST_F(GUILayoutTest, ButtonRectanglesFollowTheScreenWidthThroughOnGUI)
{
    Ref<QE::GUIStyle> button = New<QE::GUIStyle>();
    Native(button).m_Font = &QuarnTest::BitmapFont();
    Native(button).m_Padding = ::RectOffset{6, 6, 3, 3};
    Native(button).m_Margin = ::RectOffset{4, 4, 4, 4};
    // Holds the style across all the dispatches, in which the hook fetches it again for each
    // label.
    Oxbind::Handle<QE::GUIStyle> keep(button);
    std::vector<std::string> labels;
    std::vector<QE::Rect> rects;
    // Runs twice per dispatch, for Layout and then for Repaint, and has to make the same requests
    // both times. Only the Repaint rectangles are real, so the dummies from Layout are left out.
    LayoutUser::s_Hooks.onGUI = [&](MonoBehaviour&) {
        for (const std::string& label : labels)
        {
            const QE::Rect r = GUILayoutUtility::GetRect(QE::GUIContent::Temp(System::String::New(label.c_str())), keep.Get(), nullptr);
            if (QE::Event::get_current()->get_type() == QE::EventType::Repaint)
                rects.push_back(r);
        }
    };
    AddComponent(NewGameObject("layout"), ClassID_MonoBehaviour, LayoutUser::StaticClass());
    struct Case
    {
        int screenWidth;
        std::vector<std::string> labels;
        // "OK" needs 2 * 10 + 12 = 32 and "Cancel" 6 * 10 + 12 = 72; both are 20 + 6 = 26 high. In
        // a column the narrower button stretches to the wider one, and a screen narrower than 72
        // cuts both. The second starts at 26 + 4 = 30 as the margins between them collapse. The
        // outer margins pass to the root, so the first sits at 0, 0.
        std::vector<std::array<float, 4>> expected;
    } const cases[] = {
        {320, {"OK", "Cancel"}, {{0, 0, 72, 26}, {0, 30, 72, 26}}},
        {50, {"OK", "Cancel"}, {{0, 0, 50, 26}, {0, 30, 50, 26}}},
        {320, {"OK"}, {{0, 0, 32, 26}}},
        {20, {"OK"}, {{0, 0, 20, 26}}},
    };
    for (const Case& c : cases)
    {
        // Set before the dispatch, because the layout pass inside it takes the available width
        // from the screen.
        GetRecordingScreenManager()->SetScreen(c.screenWidth, 480, false);
        labels = c.labels;
        rects.clear();
        Dispatch(MakeEvent(InputEvent::kRepaint));
        // Stops the test here, because the loop indexes the expected list by the rectangles that
        // were collected.
        ASSERT_EQ(rects.size(), c.expected.size()) << c.screenWidth;
        for (size_t i = 0; i < rects.size(); ++i)
        {
            EXPECT_EQ(rects[i].m_XMin, c.expected[i][0]) << c.screenWidth << " " << c.labels[i];
            EXPECT_EQ(rects[i].m_YMin, c.expected[i][1]) << c.screenWidth << " " << c.labels[i];
            EXPECT_EQ(rects[i].m_Width, c.expected[i][2]) << c.screenWidth << " " << c.labels[i];
            EXPECT_EQ(rects[i].m_Height, c.expected[i][3]) << c.screenWidth << " " << c.labels[i];
        }
    }
}
} // namespace
