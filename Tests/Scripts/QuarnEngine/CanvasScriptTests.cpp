// Canvases, canvas groups, canvas renderers and rect transforms from a script in the player loop:
// rect geometry and layout helpers, the root canvas's values, the vertex limit of canvas renderers
// (counts read engine-side) and the frame's notification before the canvases render; the classes'
// records: the internal-call members and their marks, the static utility class, the flags text.

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
// The defaults describe a 100 x 100 rect centred on its parent's middle, so a scene object sets
// only the values that matter to its case.
struct RectValues
{
    Vector2f anchorMin{0.5F, 0.5F};
    Vector2f anchorMax{0.5F, 0.5F};
    Vector2f sizeDelta{100, 100};
    Vector2f pivot{0.5F, 0.5F};
    Vector2f anchoredPosition{0, 0};
};

// A rect transform with these values, plus the listed canvas components.
SceneObject::Setup Rect(RectValues values, std::vector<int> components = {})
{
    // Captures by value, because the returned function runs after Rect has returned and its
    // parameters are gone.
    return [=](Quarn::GameObject& gameObject) {
        // Through the engine's component adding, which puts the rect transform in the transform's place.
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(values.anchorMin);
        rect.SetAnchorMax(values.anchorMax);
        rect.SetSizeDelta(values.sizeDelta);
        rect.SetPivot(values.pivot);
        rect.SetAnchoredPosition(values.anchoredPosition);
        // Added in the order listed and after the rect transform, so each finds it already in
        // place.
        for (int classID : components)
        {
            Quarn::Component& added = AddComponentOfClass(gameObject, classID);
            // A canvas is given its render mode here, so the scene does not depend on the default
            // one.
            if (classID == ClassID_Canvas)
                static_cast<UI::Canvas&>(added).SetRenderMode(UI::kScreenSpaceOverlay);
        }
    };
}

class CanvasScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // As the UI module's entry does in the player and the builder programs.
        RegisterUIInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        // Comes last: the scene's objects use the canvas classes, which therefore have to be
        // registered by now.
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        const std::vector<int> renderer = {ClassID_CanvasRenderer};
        // The values differ between the axes and are off centre, so a mirrored or swapped one
        // shows. The script's steps build on each other. Mirroring with positions kept turns pivot
        // x 0.2 into 0.8. The full mirroring turns it back, makes anchors 0.1 and 0.3 into 1 - 0.3
        // = 0.7 and 1 - 0.1 = 0.9, and x 5 into -5. Swapping the axes then gives pivot (0.5, 0.2)
        // and size (20, 10).
        RectValues flip;
        flip.anchorMin = Vector2f(0.1F, 0.2F);
        flip.anchorMax = Vector2f(0.3F, 0.4F);
        flip.pivot = Vector2f(0.2F, 0.5F);
        flip.anchoredPosition = Vector2f(5, 6);
        flip.sizeDelta = Vector2f(10, 20);
        // The anchors span half of Parent's 400 units, that is 200, and the size delta adds
        // nothing. A width of 200 thus needs a delta of 200 - 400 * (0.75 - 0.25) = 0 here, while
        // with no parent rect nothing is subtracted and the delta is 200. These are the two sizes
        // in the expected note.
        RectValues quarter;
        quarter.anchorMin = Vector2f(0.25F, 0.5F);
        quarter.anchorMax = Vector2f(0.75F, 0.5F);
        quarter.sizeDelta = Vector2f(0, 0);
        // With the pivot in the middle, the rect starts at -0.5 * 100 = -50 and -0.5 * 50 = -25,
        // the first values in the expected notes.
        RectValues panel;
        panel.sizeDelta = Vector2f(100, 50);
        RectValues parent;
        parent.sizeDelta = Vector2f(400, 100);
        // Nested has a canvas inside a canvas, for the root canvas checks. Loose has a renderer
        // but no canvas above it, and Plain gets no rect transform.
        std::vector<SceneObject> objects = {
            {"Canvas", "", true, {}, {}, Rect({}, {ClassID_Canvas})},
            {"Nested", "Canvas", true, {}, {}, Rect({}, {ClassID_Canvas, ClassID_CanvasGroup})},
            {"Panel", "Canvas", true, {}, {}, Rect(panel, renderer)},
            {"Edge", "Canvas", true, {}, {}, Rect({})},
            {"Parent", "Canvas", true, {}, {}, Rect(parent)},
            {"Quarter", "Parent", true, {}, {}, Rect(quarter)},
            {"Flip", "Canvas", true, {}, {}, Rect(flip)},
            {"Loose", "", true, {}, {}, Rect({}, renderer)},
            {"Plain", "", true, {}},
        };
        // One renderer for each vertex case, so every final count can still be read by name after
        // the run.
        for (const char* name : {"Limit", "Over", "OverArray", "Four", "Ten", "Emptied"})
            objects.push_back({name, "Canvas", true, {}, {}, Rect({}, renderer)});
        objects.push_back({"Root", "", true, {"CanvasTable"}});
        return objects;
    }
    int VertexCount(const char* name)
    {
        // A missing renderer gives -2, which cannot be mistaken for a renderer with 0 vertices.
        const UI::CanvasRenderer* renderer = FindGameObject(name)->QueryComponent<UI::CanvasRenderer>();
        return renderer != nullptr ? renderer->GetVertexCount() : -2;
    }
};

TEST_F(CanvasScripts, RectLayoutCanvasValuesVertexLimitAndTheFramesNotification)
{
    RunFrames(3);
    // The whole list has to match in number and order. The last six notes are three pairs, one for
    // each frame run, with the script's update ahead of the canvas notification. The fifth point
    // after the local corners, (7, 7, 7), is no corner of the 100 x 50 rect.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("rect (-50.0000, -25.0000, 100.0000, 50.0000) local corners (-50.0000, -25.0000, 0.0000) (-50.0000, 25.0000, "
                            "0.0000) (50.0000, 25.0000, 0.0000) (50.0000, -25.0000, 0.0000) (7.0000, 7.0000, 7.0000)",
                            "right edge: anchors (1.0000, 0.5000) (1.0000, 0.5000) size 100.0000 x -60.0000", "left edge: x 60.0000",
                            "sizes with current anchors: under a 400-wide parent 0.0000, without a rect parent 200.0000",
                            "bad axis: System.IndexOutOfRangeException|Invalid Vector2 index!, size still 200.0000",
                            "ray without camera: (10.0000, 20.0000, -100.0000) along (0.0000, 0.0000, 1.0000)",
                            "flip keeping positions: pivot (0.8000, 0.5000) anchors (0.1000, 0.2000) (0.3000, 0.4000) x 5.0000",
                            "flip: pivot (0.2000, 0.5000) anchors (0.7000, 0.2000) (0.9000, 0.4000) x -5.0000",
                            "axes swapped: pivot (0.5000, 0.2000) anchors (0.2000, 0.7000) (0.4000, 0.9000) size (20.0000, 10.0000)",
                            "nested scale 2: root 2.0000 root? yes/no", "scale 0 stores 0.000100",
                            "reference pixels per unit -3 stores 0.000100; mode 0, camera null yes",
                            "alpha 0.5 on red: (1.0000, 0.0000, 0.0000, 0.5000); depth without canvas -1",
                            "group: blocks yes valid anywhere yes", "over the limit: list count 0, array length 65536",
                            "update, frame 1", "will render canvases, frame 1", "update, frame 2", "will render canvases, frame 2",
                            "update, frame 3", "will render canvases, frame 3"));
    const std::string rectParent =
        "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with the "
        "worldPositionStays argument set to false. This will retain local orientation and scale rather than world orientation and "
        "scale, which can prevent common UI scaling issues.";
    // Expected twice in the log, matching the two objects over the limit, Over and OverArray.
    const std::string overLimit = "Number of vertices set exceeds 65535, rendering of this element will be skipped";
    // After the data folder's own complaints (no built-in resources here, so the GUI's default font
    // cannot be loaded at start-up either).
    const std::vector<std::string> log = LogMessages();
    // Stops the test before a short log is indexed at 3 or cut at 4 below.
    ASSERT_GE(log.size(), 4U);
    EXPECT_EQ(log[0], MissingBuiltinResourcesMessage());
    EXPECT_EQ(log[3], "The resource Arial.ttf could not be loaded from the resource file!");
    // All that follows the first four messages is compared exactly, so one extra warning from the
    // canvas code fails the test.
    EXPECT_THAT(std::vector<std::string>(log.begin() + 4, log.end()), ElementsAre("Calling GetLocalCorners with an array that is null or has less than 4 elements.",
                                           "Calling GetWorldCorners with an array that is null or has less than 4 elements.", overLimit,
                                           overLimit, rectParent, rectParent));
    // 65,535 vertices pass; over it nothing is drawn; an array hands over at most its length.
    EXPECT_EQ(VertexCount("Limit"), 65535);
    // Too many vertices leave none at all; the list is not cut down to the limit.
    EXPECT_EQ(VertexCount("Over"), 0);
    EXPECT_EQ(VertexCount("OverArray"), 0);
    EXPECT_EQ(VertexCount("Four"), 4);
    EXPECT_EQ(VertexCount("Ten"), 10);
    // 0 and not -2: the renderer is still there and only its vertices are gone.
    EXPECT_EQ(VertexCount("Emptied"), 0);
}

// The records alone: the player started, no frame run.
class CanvasRecords : public ScriptSceneFixture
{
protected:
    // One object without scripts is enough, since these tests read class records and nothing from
    // the scene.
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
};

// "QuarnEngine.Class::member(Argument.Types)" of a method record, as internal calls are named.
std::string InternalCallName(MethodInfo* method)
{
    // The class is taken from the method record and not passed in, so the name shows where the
    // method is declared.
    TypeInfo* klass = oxbind_method_get_class(method);
    std::string name = std::string(oxbind_class_get_namespace(klass)) + "." + oxbind_class_get_name(klass) + "::" +
                       oxbind_method_get_name(method) + "(";
    for (int i = 0; i < oxbind_method_get_param_count(method); ++i)
    {
        // The caller owns the returned type name, so it is copied into the result and then freed
        // on every pass.
        char* type = oxbind_type_get_name(oxbind_method_get_param(method, i));
        // Types are joined by a comma without a space; the expected names in the table below have
        // to be written the same way.
        name += (i == 0 ? "" : ",") + std::string(type);
        oxbind_free(type);
    }
    return name + ")";
}

// The member a name of that form stands for, found by name and parameter count.
MethodInfo* MemberNamed(TypeInfo* klass, const std::string& internalCallName)
{
    // The name must contain "::" and end with the closing parenthesis, as the positions below are
    // worked out from both.
    const size_t open = internalCallName.find('(');
    const size_t member = internalCallName.find("::") + 2;
    // The length leaves out everything up to the opening parenthesis and the closing one:
    // "get_rect()" gives an empty string.
    const std::string arguments = internalCallName.substr(open + 1, internalCallName.size() - open - 2);
    // One more than the number of commas, so "QuarnEngine.Material,QuarnEngine.Texture" counts 2.
    // Without the test for empty text, a member with no parameters would be looked up with 1.
    const int count = arguments.empty() ? 0 : 1 + static_cast<int>(std::count(arguments.begin(), arguments.end(), ','));
    // The argument types play no part in the lookup, so overloads with equally many parameters are
    // not told apart here; the caller compares the full name afterwards. The two PixelAdjustPoint
    // wrappers differ in count, 3 and 4, and are each found.
    return oxbind_class_get_method_from_name(klass, internalCallName.substr(member, open - member).c_str(), count);
}

// Every internal call of the canvas classes is a member of its own, marked; the members that wrap
// one (the value-type properties and methods, the vertex limit) are not.
TEST_F(CanvasRecords, TheInternalCallsAreMarkedMembersAndTheirWrappersAreNot)
{
    RunFrames(0);
    TypeInfo* const rectTransform = QuarnEngine::RectTransform::StaticClass();
    TypeInfo* const utility = QuarnEngine::RectTransformUtility::StaticClass();
    TypeInfo* const canvas = QuarnEngine::Canvas::StaticClass();
    TypeInfo* const group = QuarnEngine::CanvasGroup::StaticClass();
    TypeInfo* const renderer = QuarnEngine::CanvasRenderer::StaticClass();
    const struct
    {
        TypeInfo* klass;
        const char* member;
        // Whether the record has to carry the mark. Members that pass a vector, rect or colour
        // come as a marked one taking it by reference, such as
        // INTERNAL_set_pivot(QuarnEngine.Vector2&), and an unmarked one taking it by value, such
        // as set_pivot(QuarnEngine.Vector2). Members with plain values, such as get_scaleFactor,
        // carry the mark themselves.
        bool internalCall;
    } members[] = {
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_get_rect(QuarnEngine.Rect&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_get_anchorMin(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_set_anchorMin(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_get_anchorMax(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_set_anchorMax(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_get_anchoredPosition(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_set_anchoredPosition(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_get_sizeDelta(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_set_sizeDelta(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_get_pivot(QuarnEngine.Vector2&)", true},
        {rectTransform, "QuarnEngine.RectTransform::INTERNAL_set_pivot(QuarnEngine.Vector2&)", true},
        {utility,
         "QuarnEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(QuarnEngine.RectTransform,QuarnEngine.Vector2&,"
         "QuarnEngine.Camera)",
         true},
        {utility,
         "QuarnEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(QuarnEngine.Vector2&,QuarnEngine.Transform,QuarnEngine.Canvas,"
         "QuarnEngine.Vector2&)",
         true},
        {utility, "QuarnEngine.RectTransformUtility::PixelAdjustRect(QuarnEngine.RectTransform,QuarnEngine.Canvas)", true},
        {canvas, "QuarnEngine.Canvas::get_renderMode()", true},
        {canvas, "QuarnEngine.Canvas::get_isRootCanvas()", true},
        {canvas, "QuarnEngine.Canvas::get_worldCamera()", true},
        {canvas, "QuarnEngine.Canvas::get_scaleFactor()", true},
        {canvas, "QuarnEngine.Canvas::set_scaleFactor(System.Single)", true},
        {canvas, "QuarnEngine.Canvas::get_referencePixelsPerUnit()", true},
        {canvas, "QuarnEngine.Canvas::set_referencePixelsPerUnit(System.Single)", true},
        {canvas, "QuarnEngine.Canvas::get_pixelPerfect()", true},
        {canvas, "QuarnEngine.Canvas::get_renderOrder()", true},
        {canvas, "QuarnEngine.Canvas::get_sortingOrder()", true},
        {canvas, "QuarnEngine.Canvas::get_sortingLayerID()", true},
        {canvas, "QuarnEngine.Canvas::GetDefaultCanvasMaterial()", true},
        {canvas, "QuarnEngine.Canvas::GetDefaultCanvasTextMaterial()", true},
        {group, "QuarnEngine.CanvasGroup::get_interactable()", true},
        {group, "QuarnEngine.CanvasGroup::get_blocksRaycasts()", true},
        {group, "QuarnEngine.CanvasGroup::get_ignoreParentGroups()", true},
        {renderer, "QuarnEngine.CanvasRenderer::INTERNAL_CALL_SetColor(QuarnEngine.CanvasRenderer,QuarnEngine.Color&)", true},
        {renderer, "QuarnEngine.CanvasRenderer::GetColor()", true},
        {renderer, "QuarnEngine.CanvasRenderer::SetAlpha(System.Single)", true},
        {renderer, "QuarnEngine.CanvasRenderer::set_isMask(System.Boolean)", true},
        {renderer, "QuarnEngine.CanvasRenderer::SetMaterial(QuarnEngine.Material,QuarnEngine.Texture)", true},
        {renderer, "QuarnEngine.CanvasRenderer::Clear()", true},
        {renderer, "QuarnEngine.CanvasRenderer::get_absoluteDepth()", true},
        {renderer, "QuarnEngine.CanvasRenderer::SetVerticesInternal(System.Object)", true},
        {renderer, "QuarnEngine.CanvasRenderer::SetVerticesInternalArray(QuarnEngine.UIVertex[],System.Int32)", true},
        {rectTransform, "QuarnEngine.RectTransform::get_rect()", false},
        {rectTransform, "QuarnEngine.RectTransform::set_pivot(QuarnEngine.Vector2)", false},
        {utility,
         "QuarnEngine.RectTransformUtility::RectangleContainsScreenPoint(QuarnEngine.RectTransform,QuarnEngine.Vector2,QuarnEngine.Camera)",
         false},
        {utility, "QuarnEngine.RectTransformUtility::PixelAdjustPoint(QuarnEngine.Vector2,QuarnEngine.Transform,QuarnEngine.Canvas)", false},
        {utility,
         "QuarnEngine.RectTransformUtility::PixelAdjustPoint(QuarnEngine.Vector2,QuarnEngine.Transform,QuarnEngine.Canvas,QuarnEngine.Vector2&)",
         false},
        {canvas, "QuarnEngine.Canvas::ForceUpdateCanvases()", false},
        {group, "QuarnEngine.CanvasGroup::IsRaycastLocationValid(QuarnEngine.Vector2,QuarnEngine.Camera)", false},
        {renderer, "QuarnEngine.CanvasRenderer::SetColor(QuarnEngine.Color)", false},
        {renderer, "QuarnEngine.CanvasRenderer::SetVertices(QuarnEngine.UIVertex[],System.Int32)", false},
    };
    TypeInfo* const mark = QuarnEngine::WrapperlessIcall::StaticClass();
    for (const auto& m : members)
    {
        MethodInfo* method = MemberNamed(m.klass, m.member);
        // A missing member is reported and skipped, so the remaining rows are still checked and no
        // null method reaches the calls below.
        if (method == nullptr)
        {
            ADD_FAILURE() << "no member " << m.member;
            continue;
        }
        // Confirms the parameter types, which the lookup by name and count left open.
        EXPECT_EQ(m.member, InternalCallName(method));
        // Checks both ways: a marked wrapper fails just as an unmarked internal call does.
        EXPECT_EQ(m.internalCall, oxbind_method_has_attribute(method, mark)) << m.member;
    }
}

// A static class: abstract and sealed, without an instance constructor; its static constructor
// makes the corner array of 4.
TEST_F(CanvasRecords, RectTransformUtilityIsAStaticClassWithItsCornerArray)
{
    RunFrames(0);
    TypeInfo* const utility = QuarnEngine::RectTransformUtility::StaticClass();
    // 0x80 is the abstract bit and 0x100 the sealed one. Comparing with the whole mask asks for
    // both: a class that is only sealed gives 0x100 and fails, though it would pass a test for
    // non-zero.
    EXPECT_EQ(0x180u, oxbind_class_get_flags(utility) & 0x180u) << "abstract sealed";
    // Has to start as null; each call moves it on, and a null method ends the loop.
    void* iterator = nullptr;
    // An instance constructor is named ".ctor" and a static one ".cctor", so the static
    // constructor does not trip this comparison.
    while (MethodInfo* method = oxbind_class_get_methods(utility, &iterator))
        EXPECT_STRNE(".ctor", oxbind_method_get_name(method));

    FieldInfo* corners = oxbind_class_get_field_from_name(utility, "s_Corners");
    ASSERT_NE(nullptr, corners);
    // The field holds a reference, so the read below stores the array's pointer here; starting
    // from null, a field that was never filled is caught by the assertion.
    Oxbind::Array<QuarnEngine::Vector3>* array = nullptr;
    oxbind_field_static_get_value(corners, &array);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(4, array->get_Length());
}

// A flags enumeration reads as the names of its members, largest first taken out of the value and
// listed from the smallest; a value they do not make up reads as its number.
TEST_F(CanvasRecords, DrivenTransformPropertiesReadAsTheirMembersNames)
{
    RunFrames(0);
    // The attribute is what makes an enumeration's text a list of names, so it is checked before
    // the texts that depend on it.
    TypeInfo* flags = oxbind_class_from_name(oxbind_get_corlib(), "System", "FlagsAttribute");
    ASSERT_NE(nullptr, flags);
    EXPECT_TRUE(oxbind_class_has_attribute(Oxbind::ClassOf<QuarnEngine::DrivenTransformProperties>::Get(), flags));
    // 262 is 256 + 6: AnchorMinX is taken out first, 6 is left for AnchoredPosition, and the
    // smaller is listed first. 3841 is 3840 + 1: after Anchors a 1 remains that no member covers,
    // so the whole value reads as a number, as 1 does by itself. 0 and -1 have members of their
    // own.
    const struct
    {
        int32_t value;
        const char* text;
    } cases[] = {
        {262, "AnchoredPosition, AnchorMinX"}, {0, "None"},   {-1, "All"}, {3840, "Anchors"}, {49168, "Rotation, Pivot"},
        {230, "AnchoredPosition, Scale"},     {3841, "3841"}, {1, "1"},
    };
    // Boxing sends the value through the same ToString a script would call; the number is added to
    // a failure to tell which case it was.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Oxbind::Box(static_cast<QuarnEngine::DrivenTransformProperties>(c.value))->ToString()->ToUTF8()) << c.value;
}
} // namespace
