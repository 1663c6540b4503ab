// The script-side style objects over their native records: defaults, the cached part wrappers, the
// margin copy, line height, rectangle offsets, shared contents, drawing with a null content, the
// range of part indices and who frees a record.
#include <gmock/gmock.h>

#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScripting.h"

namespace
{
using Oxbind::New;
using Oxbind::Ref;
namespace QE = QuarnEngine;
using QuarnTest::GUIDispatchTest;

// Adds a script manager to the GUI dispatch fixture. The tests compare what a script object
// returns with the native record behind its m_Ptr, so a getter working on a stale copy fails here.
class ScriptStyleTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
    }
    // Casts m_Ptr without a null check and returns a reference into the record, so the style must
    // still have its record for as long as the reference is used.
    static ::GUIStyle& Native(const Ref<QE::GUIStyle>& style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }
    // E comes first so that a caller names only the exception type and F is deduced from the
    // lambda. The result tells the expected type, another script exception and no exception apart;
    // a C++ exception of another kind passes through.
    template<class E, class F>
    static std::string Raised(F&& call)
    {
        try
        {
            call();
        }
        catch (const Oxbind::ScriptException& e)
        {
            return e.As<E>() != nullptr ? "raised" : "other exception";
        }
        return "nothing";
    }
};

TEST_F(ScriptStyleTest, ANewStyleHasAnEmptyNameBlackTextAndCachedPartWrappers)
{
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    EXPECT_EQ(style->get_name()->ToUTF8(), "");
    EXPECT_EQ(style->ToString()->ToUTF8(), "GUIStyle ''");
    EXPECT_EQ(Native(style).m_Normal.m_TextColor, ColorRGBAf(0, 0, 0, 1));
    style->set_name(System::String::New("button"));
    EXPECT_EQ(Native(style).m_Name, "button");

    // Equal object pointers show that the second call hands back the same wrapper. The next two
    // lines show that a wrapper points at the part inside the style's record.
    EXPECT_EQ(style->get_border().Get(), style->get_border().Get());
    EXPECT_EQ(style->get_border()->m_Ptr, &Native(style).m_Border);
    EXPECT_EQ(style->get_onFocused()->m_Ptr, &Native(style).m_OnFocused);
    EXPECT_EQ(style->get_normal()->m_SourceStyle.Get(), style.Get());

    // Assigning the margin copies the values; the cached wrapper shows them.
    Ref<QE::RectOffset> margin = style->get_margin();
    // The arguments are left, right, top and bottom, so the wrapper fetched before the assignment
    // now reports 4 as its bottom.
    style->set_margin(New<QE::RectOffset>(1, 2, 3, 4));
    EXPECT_EQ(style->get_margin().Get(), margin.Get());
    EXPECT_EQ(margin->get_bottom(), 4);
    EXPECT_EQ(Native(style).m_Margin.m_Left, 1);
    EXPECT_EQ(Raised<System::NullReferenceException>([&] { style->set_margin(nullptr); }), "raised");
}

TEST_F(ScriptStyleTest, HeightDependenceAndLineHeightRoundedHalfAwayFromZero)
{
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    Font& font = QuarnTest::BitmapFont();
    Native(style).m_Font = &font;
    // 14.5 tells the rounding rules apart: half away from zero gives 15, half to even would give
    // 14. The spacing changes after the style got its font, so the getter has to follow the font.
    for (const auto& [spacing, expected] : {std::pair{14.5f, 15.0f}, std::pair{14.4f, 14.0f}})
    {
        font.SetLineSpacing(spacing);
        EXPECT_EQ(style->get_lineHeight(), expected) << spacing;
    }

    // Height depends on width when the fixed height is 0, word wrap is on and the position is not
    // image-only. The first row meets all three conditions; each later row breaks one.
    struct Case
    {
        float fixedHeight;
        bool wordWrap;
        int imagePosition;
        bool dependent;
    } const cases[] = {{0, true, kImageLeft, true}, {20, true, kImageLeft, false}, {0, true, kImageOnly, false},
                       {0, false, kImageLeft, false}};
    for (const Case& c : cases)
    {
        style->set_fixedHeight(c.fixedHeight);
        style->set_wordWrap(c.wordWrap);
        Native(style).m_ImagePosition = c.imagePosition;
        EXPECT_EQ(style->get_isHeightDependantOnWidth(), c.dependent) << c.fixedHeight << " " << c.imagePosition;
    }
}

TEST_F(ScriptStyleTest, RectOffsetPrintsAndRemovesItsFourValues)
{
    Ref<QE::RectOffset> offset = New<QE::RectOffset>(1, 2, 3, 4);
    EXPECT_EQ(offset->ToString()->ToUTF8(), "RectOffset (l:1 r:2 t:3 b:4)");
    EXPECT_EQ(offset->get_horizontal(), 3);
    EXPECT_EQ(offset->get_vertical(), 7);
    // The left and top offsets move the origin to (1, 3); the width becomes 10 − (1 + 2) = 7 and
    // the height 10 − (3 + 4) = 3.
    const QE::Rect removed = offset->Remove(QE::Rect(0, 0, 10, 10));
    EXPECT_EQ(removed.m_XMin, 1.0f);
    EXPECT_EQ(removed.m_YMin, 3.0f);
    EXPECT_EQ(removed.m_Width, 7.0f);
    EXPECT_EQ(removed.m_Height, 3.0f);
}

TEST_F(ScriptStyleTest, TempContentsAreSharedAndAStyleDrawsNoNullContent)
{
    Ref<QE::GUIContent> first = QE::GUIContent::Temp(System::String::New("one"));
    // This call overwrites the object the first one returned, so a temporary content holds its
    // text only until the next Temp.
    Ref<QE::GUIContent> second = QE::GUIContent::Temp(System::String::New("two"));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second->get_text()->ToUTF8(), "two");
    // Clearing empties the shared object in place: a reference taken earlier sees its text become
    // null.
    QE::GUIContent::ClearStaticCache();
    EXPECT_EQ(second->get_text(), nullptr);

    LogCapture log;
    New<QE::GUIStyle>()->Draw(QE::Rect(0, 0, 10, 10), nullptr, 1);
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Style.Draw may not be called with GUIContent that is null."));
}

TEST_F(ScriptStyleTest, PartIndicesOutsideTheStyleRaiseAnArgumentError)
{
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    // 7 is the last state index and reaches the focused "on" state; 8 is the first one refused.
    const intptr_t inside = QE::ICalls::GUIStyle_GetStyleStatePtr(style.Get(), 7);
    EXPECT_EQ(reinterpret_cast<void*>(inside), &Native(style).m_OnFocused);
    EXPECT_EQ(Raised<System::ArgumentException>([&] { QE::ICalls::GUIStyle_GetStyleStatePtr(style.Get(), 8); }), "raised");
    EXPECT_EQ(Raised<System::ArgumentException>([&] { QE::ICalls::GUIStyle_GetRectOffsetPtr(style.Get(), -1); }), "raised");
    // The source is a valid record, so the index 4 alone can cause the error.
    Ref<QE::RectOffset> source = New<QE::RectOffset>(5, 5, 5, 5);
    EXPECT_EQ(Raised<System::ArgumentException>([&] {
                  QE::ICalls::GUIStyle_AssignRectOffset(style.Get(), 4, reinterpret_cast<intptr_t>(source->m_Ptr));
              }),
              "raised");
}

// Made in a frame of its own, so no reference to the style is left on the test's stack.
__attribute__((noinline)) uint32_t StateOfAForgottenStyle(uint32_t& weakStyle)
{
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    // A weak handle does not keep the style alive; its target turns null once the style is
    // collected.
    weakStyle = oxbind_gchandle_new_weakref(reinterpret_cast<OxbindObject*>(style.Get()), false);
    // The strong handle holds only the state wrapper, which leaves its m_SourceStyle as the
    // style's one remaining link. The caller frees both handles.
    return scripting_gchandle_new(reinterpret_cast<ScriptingObject*>(style->get_normal().Get()));
}

TEST_F(ScriptStyleTest, AStateWrapperKeepsItsStyleAndAnOwnerFreesItsRecordOnce)
{
    uint32_t weakStyle = 0;
    const uint32_t state = StateOfAForgottenStyle(weakStyle);
    // Each round collects and then runs finalisers, so a style that nothing held would be gone by
    // the check below.
    for (int i = 0; i < 3; ++i)
    {
        oxbind_gc_collect(0);
        scripting_gc_invoke_finalizers();
    }
    ASSERT_NE(oxbind_gchandle_get_target(weakStyle), nullptr);
    Ref<QE::GUIStyleState> wrapper = Ref<QE::GUIStyleState>::FromObject(scripting_gchandle_get_target(state));
    // The record is still the style's: writing through the part wrapper is sound (ASan watches).
    wrapper->set_textColor(QE::Color(1, 0, 0, 1));
    EXPECT_EQ(static_cast<GUIStyleState*>(wrapper->m_Ptr)->m_TextColor, ColorRGBAf(1, 0, 0, 1));
    // A part wrapper's finaliser frees nothing of the style's.
    wrapper->Finalize();
    // The pointer survives because the record belongs to the style; an owner's finaliser, tested
    // below, sets it to null.
    EXPECT_NE(wrapper->m_Ptr, nullptr);
    scripting_gchandle_free(state);
    oxbind_gchandle_free(weakStyle);

    // An owner frees its record once: a second release finds nothing.
    Ref<QE::GUIStyleState> owned = New<QE::GUIStyleState>();
    owned->Finalize();
    EXPECT_EQ(owned->m_Ptr, nullptr);
    owned->Finalize();
}
} // namespace
