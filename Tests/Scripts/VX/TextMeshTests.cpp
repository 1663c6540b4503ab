// The text-mesh components on text meshes loaded from a scene: the colour tag and its hexadecimal
// colour, forced case from Start and after each change, and the fitting components that only shrink.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/TextMesh/vxTextMeshCase.h"
#include "Scripts/VX/TextMesh/vxTextMeshColor.h"
#include "Scripts/VX/TextMesh/vxTextMeshHeight.h"
#include "Scripts/VX/TextMesh/vxTextMeshSize.h"
#include "Scripts/VX/TextMesh/vxTextMeshUtility.h"
#include "Tests/Scripts/VX/GizmoRecording.h"
#include "Tests/Support/DynamicFontResource.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

namespace
{
// The text, and the local scale the fitting components start from.
SceneObject::Setup WithText(const char* text, Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F))
{
    // The closure keeps the pointer, not a copy of the characters, so the text must outlive the
    // scene's construction; string literals do. The object needs a TextMesh among its classes,
    // because the query's result is used unchecked.
    return [text, scale](Quarn::GameObject& gameObject) {
        gameObject.QueryComponent<TextMesh>()->SetText(text);
        gameObject.GetComponentTransform().SetLocalScale(scale);
    };
}

// Wraps the instance of the one script the object carries as T. T has to be the class that
// SceneObjects lists for that name, and the name has to exist in the scene.
template <class T>
Ref<T> ScriptOn(const char* gameObject)
{
    return Ref<T>::FromObject(reinterpret_cast<System::Object*>(FindGameObject(gameObject)->QueryComponent<MonoBehaviour>()->GetInstance()));
}

// Goes through the script-side Find, unlike ScriptOn, so it works only while the object is active.
Ref<QuarnEngine::TextMesh> TextMeshOn(const char* gameObject)
{
    return QuarnEngine::GameObject::Find(System::String::New(gameObject))->GetComponent<QuarnEngine::TextMesh>();
}

// Gives the text as UTF-8 bytes, which is why accented letters appear as byte escapes in the
// expectations.
std::string TextOf(const char* gameObject)
{
    return TextMeshOn(gameObject)->get_text()->ToUTF8();
}

// The fitting components measure real glyphs: a dynamic font over the system's DejaVu Sans.
class TextMeshScripts : public ScriptSceneFixture
{
protected:
    std::vector<SceneResource> Resources() const override
    {
        return {DejaVuDynamicFont({.path = "Fonts/Measured", .name = "Measured", .textureName = "Glyphs"})};
    }
    // After the load; the test scene has no built-in font.
    void UseMeasuredFont()
    {
        // The path has to match the one given in Resources(). Only the three objects with a
        // fitting component get the font; the colour and case tests never measure.
        Ref<QuarnEngine::Font> font = QuarnEngine::Resources::Load<QuarnEngine::Font>("Fonts/Measured"_s);
        for (const char* name : {"Tall", "Narrow", "Wide"})
            TextMeshOn(name)->set_font(font);
    }

    // The internal calls and the gizmo recorder are registered ahead of the base SetUp, so they
    // are in place for whatever the base fixture runs.
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        RegisterUIInternalCalls();
        GizmoRecording::Register();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        // Each object gets a renderer beside its text mesh. The scale (2, 3, 5) differs on every
        // axis, so a test can tell which axis was changed or mixed up with another.
        const std::vector<int> textMesh = {ClassID_MeshRenderer, ClassID_TextMesh};
        return {{"Colored", "", true, {"[VX.dll]vx.vxTextMeshColor"}, textMesh},
                {"Cased", "", true, {"[VX.dll]vx.vxTextMeshCase"}, textMesh, WithText("Mixed Case")},
                {"Tall", "", true, {"[VX.dll]vx.vxTextMeshHeight"}, textMesh, WithText("Tall", Vector3f(2.0F, 3.0F, 5.0F))},
                {"Narrow", "", true, {"[VX.dll]vx.vxTextMeshHeight"}, textMesh, WithText("Tall", Vector3f(2.0F, 3.0F, 5.0F))},
                {"Wide", "", true, {"[VX.dll]vx.vxTextMeshSize"}, textMesh, WithText("Short")}};
    }
    std::function<void()> ScriptFields() const override
    {
        // Finds the scripts by name and fills in their fields before any test runs a frame. "Wide"
        // is left out and keeps the default limit of 1.
        return [] {
            Ref<vx::vxTextMeshColor> colored = ScriptOn<vx::vxTextMeshColor>("Colored");
            colored->text = "Hi"_s;
            colored->color = Color(1.0F, 0.0F, 0.0F, 1.0F);
            ScriptOn<vx::vxTextMeshCase>("Cased")->textCase = vx::ETextCase::UpperCase;
            // "Tall" and "Narrow" share text, scale and limit; this flag is their only difference,
            // so the height test can compare them side by side.
            ScriptOn<vx::vxTextMeshHeight>("Narrow")->keepRatio = false;
            // Room for a line of the font: the texts fit until a test lowers the limit.
            for (const char* name : {"Tall", "Narrow"})
                ScriptOn<vx::vxTextMeshHeight>(name)->maxHeight = 10.0F;
        };
    }
};

TEST_F(TextMeshScripts, NewComponentsTakeTheirDefaults)
{
    RunFrames(1);
    // An object made at run time carries none of the values ScriptFields sets, so what is read
    // here comes from the components alone.
    Ref<QuarnEngine::GameObject> object = Oxbind::New<QuarnEngine::GameObject>("Fresh"_s);
    EXPECT_EQ(object->AddComponent<vx::vxTextMeshCase>()->textCase, vx::ETextCase::Free);
    Ref<vx::vxTextMeshColor> colored = object->AddComponent<vx::vxTextMeshColor>();
    EXPECT_EQ(colored->text->ToUTF8(), "Hello World");
    const Color white = colored->color;
    EXPECT_EQ((std::vector<float>{white.r, white.g, white.b, white.a}), (std::vector<float>{1, 1, 1, 1}));
    Ref<vx::vxTextMeshHeight> height = object->AddComponent<vx::vxTextMeshHeight>();
    EXPECT_TRUE(height->keepRatio);
    EXPECT_EQ(height->maxHeight, 1.0F);
    Ref<vx::vxTextMeshSize> size = object->AddComponent<vx::vxTextMeshSize>();
    EXPECT_TRUE(size->keepRatio);
    EXPECT_EQ(size->maxLength, 1.0F);
    EXPECT_FALSE(size->update);
    EXPECT_FALSE(size->editLive);
}

TEST_F(TextMeshScripts, ComponentsFloorToLowerCaseHexadecimalOfAtLeastTwoDigits)
{
    RunFrames(1);
    // The component times 255 is floored and written in hexadecimal without clamping: 0.999 gives
    // 254.7, so 254 or fe; 1.5 gives 382.5, so 382 or 17e, three digits. A negative one shows as
    // 32-bit two's complement: -0.01 gives -2.55, floored to -3, or fffffffd.
    const struct
    {
        float component;
        const char* hex;
    } cases[] = {{0.999F, "fe"}, {0.002F, "00"}, {0.02F, "05"}, {1.5F, "17e"}, {1.0F, "ff"}, {0.0F, "00"}, {-0.01F, "fffffffd"}};
    for (const auto& c : cases)
        EXPECT_EQ(vx::vxTextMeshUtility::ConvertColorComponentToHexadecimal(c.component)->ToUTF8(), c.hex) << c.component;
    // The green 0.5 gives 127.5, floored to 127 or 7f, where rounding would give 80. Alpha is
    // always the last pair, even when opaque.
    EXPECT_EQ(vx::vxTextMeshUtility::ConvertColorToHexadecimal(Color(1.0F, 0.5F, 0.0F, 1.0F))->ToUTF8(), "#ff7f00ff");
}

TEST_F(TextMeshScripts, TheColourTagIsWrittenOnceAndOnlyOnAChange)
{
    RunFrames(1);
    EXPECT_EQ(TextOf("Colored"), "<color=#ff0000ff>Hi</color>");
    Ref<vx::vxTextMeshColor> colored = ScriptOn<vx::vxTextMeshColor>("Colored");
    EXPECT_EQ(colored->get_TextMesh(), TextMeshOn("Colored"));

    // The same colour again (within the engine's colour equality) rewrites nothing.
    TextMeshOn("Colored")->set_text("marker"_s);
    // This alpha is a different float from 1, yet it counts as equal. The marker survives only if
    // neither the setter nor the frame after it writes the tag.
    colored->set_Color(Color(1.0F, 0.0F, 0.0F, 1.0F - 1e-6F));
    RunFrames(1);
    EXPECT_EQ(TextOf("Colored"), "marker");

    // No frame runs between the setter and the check: set_Color and SetText write the tag
    // themselves, each keeping the other's last value.
    colored->set_Color(Color(0.0F, 0.5F, 1.0F, 1.0F));
    EXPECT_EQ(TextOf("Colored"), "<color=#007fffff>Hi</color>");
    colored->SetText("Yo"_s);
    EXPECT_EQ(TextOf("Colored"), "<color=#007fffff>Yo</color>");
    // A field changed directly shows on the next frame.
    colored->text = "Direct"_s;
    RunFrames(1);
    EXPECT_EQ(TextOf("Colored"), "<color=#007fffff>Direct</color>");
}

TEST_F(TextMeshScripts, UpperCaseFromTheFirstStartAndAfterEachChangeFromTheNextLateUpdate)
{
    RunFrames(1);
    EXPECT_EQ(TextOf("Cased"), "MIXED CASE");
    // The text stays as given until a frame runs, so a reader in between sees the unforced case.
    // The two-byte escapes also check that letters outside ASCII change case.
    TextMeshOn("Cased")->set_text("new Text \xC3\xA9t\xC3\xA9"_s);
    EXPECT_EQ(TextOf("Cased"), "new Text \xC3\xA9t\xC3\xA9");
    RunFrames(1);
    EXPECT_EQ(TextOf("Cased"), "NEW TEXT \xC3\x89T\xC3\x89");
    Ref<vx::vxTextMeshCase> cased = ScriptOn<vx::vxTextMeshCase>("Cased");
    // Assigning the field does not touch the text; the explicit ApplyConstraint applies it without
    // waiting for a frame.
    cased->textCase = vx::ETextCase::LowerCase;
    cased->ApplyConstraint();
    EXPECT_EQ(TextOf("Cased"), "new text \xC3\xA9t\xC3\xA9");
}

TEST_F(TextMeshScripts, TextTwiceTheMaximumHeightHalvesTheScaleAndKeepsZ)
{
    RunFrames(1);
    UseMeasuredFont();
    RunFrames(1);
    Ref<vx::vxTextMeshHeight> tall = ScriptOn<vx::vxTextMeshHeight>("Tall");
    const float height = tall->GetTextMeshHeight();
    // A zero height would turn every limit derived from it below into zero and leave the test
    // without meaning.
    ASSERT_GT(height, 0.0F);
    // Fits already: the initial scale, never enlarged.
    Vector3 scale = tall->get_transform()->get_localScale();
    EXPECT_EQ((std::vector<float>{scale.x, scale.y, scale.z}), (std::vector<float>{2.0F, 3.0F, 5.0F}));
    // Filling this limit would take four times the height, so an unchanged scale shows that the
    // fit has a ceiling at the initial scale.
    tall->maxHeight = height * 4.0F;
    RunFrames(1);
    scale = tall->get_transform()->get_localScale();
    EXPECT_EQ((std::vector<float>{scale.x, scale.y, scale.z}), (std::vector<float>{2.0F, 3.0F, 5.0F}));

    for (const char* name : {"Tall", "Narrow"})
    {
        Ref<vx::vxTextMeshHeight> fitted = ScriptOn<vx::vxTextMeshHeight>(name);
        fitted->maxHeight = height / 2.0F;
        // Measuring ignores the current scale and placement.
        EXPECT_FLOAT_EQ(fitted->GetTextMeshHeight(), height) << name;
    }
    // The new limits act in this frame: limit over height is 0.5, so y goes from 3 to 1.5 on both
    // objects. With keepRatio x follows, from 2 to 1; z takes no part.
    RunFrames(1);
    scale = ScriptOn<vx::vxTextMeshHeight>("Tall")->get_transform()->get_localScale();
    EXPECT_FLOAT_EQ(scale.x, 1.0F);
    EXPECT_FLOAT_EQ(scale.y, 1.5F);
    EXPECT_EQ(scale.z, 5.0F) << "a zero z scale would make the transform singular";
    scale = ScriptOn<vx::vxTextMeshHeight>("Narrow")->get_transform()->get_localScale();
    EXPECT_EQ(scale.x, 2.0F) << "without keepRatio";
    EXPECT_FLOAT_EQ(scale.y, 1.5F);
}

// Puts the object into an awkward state, with a parent, an offset, inactive and its renderer off,
// then checks that measuring gives the same height and leaves each of these as it was.
TEST_F(TextMeshScripts, MeasuringPutsTheObjectBackAsItWas)
{
    RunFrames(1);
    UseMeasuredFont();
    Ref<vx::vxTextMeshHeight> tall = ScriptOn<vx::vxTextMeshHeight>("Tall");
    const float height = tall->GetTextMeshHeight();
    Ref<QuarnEngine::Transform> parent = QuarnEngine::GameObject::Find("Wide"_s)->get_transform();
    Ref<QuarnEngine::Transform> transform = tall->get_transform();
    transform->set_parent(parent);
    // Set after the parent, so that reparenting cannot alter the local values compared at the end.
    transform->set_localPosition(Vector3(1.0F, 2.0F, 3.0F));
    // Found before it goes inactive: Find passes over inactive objects.
    Ref<QuarnEngine::Renderer> renderer = TextMeshOn("Tall")->get_renderer();
    tall->get_gameObject()->SetActive(false);
    renderer->set_enabled(false);

    EXPECT_FLOAT_EQ(tall->GetTextMeshHeight(), height);
    EXPECT_EQ(transform->get_parent(), parent);
    EXPECT_FALSE(tall->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(renderer->get_enabled());
    const Vector3 position = transform->get_localPosition();
    EXPECT_EQ((std::vector<float>{position.x, position.y, position.z}), (std::vector<float>{1.0F, 2.0F, 3.0F}));
}

TEST_F(TextMeshScripts, ACalibrationTextSetsTheScaleAndTheShownTextStays)
{
    RunFrames(1);
    UseMeasuredFont();
    Ref<vx::vxTextMeshSize> wide = ScriptOn<vx::vxTextMeshSize>("Wide");
    const float shortLength = wide->GetTextMeshLength();
    ASSERT_GT(shortLength, 0.0F);
    // The limit is exactly the length of "Short", so the shown text fits at full scale and only
    // the longer calibration text calls for shrinking.
    wide->maxLength = shortLength;
    // The static call accepts a component of another class and finds the size component on its
    // object; the transform stands for such a caller.
    Ref<QuarnEngine::Component> anyComponent = wide->get_transform();
    // "Short" twice is about twice as long: the scale about halves, and the text shown is "Short" again.
    vx::vxTextMeshSize::UpdateTextMeshSize(anyComponent, "ShortShort"_s);
    EXPECT_EQ(TextOf("Wide"), "Short");
    const Vector3 scale = wide->get_transform()->get_localScale();
    // The range is loose because doubling the text does not exactly double its measured length:
    // the spacing where the two halves meet counts too.
    EXPECT_LT(scale.x, 0.6F);
    EXPECT_GT(scale.x, 0.4F);
    EXPECT_FLOAT_EQ(scale.y, scale.x) << "keepRatio";
    EXPECT_EQ(scale.z, 1.0F);
    // Without a calibration text it fits what is shown: already within the limit.
    vx::vxTextMeshSize::UpdateTextMeshSize(anyComponent);
    // The scale comes back from about a half to 1, so each fit starts from the initial scale and
    // repeated calls do not shrink the text further.
    EXPECT_EQ(wide->get_transform()->get_localScale().x, 1.0F);
    // No component, or none on the object: nothing.
    vx::vxTextMeshSize::UpdateTextMeshSize(nullptr);
    // "Tall" has a height component but no size component, so the calibration text must not reach
    // its text mesh.
    vx::vxTextMeshSize::UpdateTextMeshSize(QuarnEngine::GameObject::Find("Tall"_s)->get_transform(), "x"_s);
    EXPECT_EQ(TextOf("Tall"), "Tall");
}
} // namespace

namespace
{
// The fitting box: the limit over the current scale one way, the measured text the other, laid out
// from the origin as the anchor lays out the text (lower right: to the left and up).
TEST_F(TextMeshScripts, TheFittingBoxGizmoFollowsTheLimitAndTheAnchor)
{
    RunFrames(1);
    UseMeasuredFont();
    FindGameObject("Tall")->QueryComponent<TextMesh>()->SetAnchor(8);
    RunFrames(1);
    Ref<vx::vxTextMeshHeight> tall = ScriptOn<vx::vxTextMeshHeight>("Tall");
    const float width = tall->GetTextMeshSize().x;
    Ref<QuarnEngine::Transform> transform = tall->get_transform();
    // The box is drawn in local space, so the limit is divided by the scale: at a y scale of 3 it
    // is 10 / 3, and the transform brings it back to 10.
    const float height = 10.0F / transform->get_localScale().y;
    // Formats the expected corners with the recorder's own function, so the strings can be
    // compared exactly.
    auto at = [&](float x, float y) { return GizmoRecording::Text(transform->TransformPoint(Vector3(x, y, 0.0F))); };
    // Drops whatever was recorded earlier, so the list below holds this one drawing.
    GizmoRecording::Calls().clear();
    tall->get_gameObject()->SendMessage("OnDrawGizmos"_s, nullptr, QuarnEngine::SendMessageOptions::DontRequireReceiver);
    // Four lines form a closed loop from the lower left corner, and the colour is set back to
    // white afterwards so that later gizmos are not drawn red.
    EXPECT_EQ(GizmoRecording::Calls(),
              (std::vector<std::string>{"color (1, 0, 0, 1)", "line " + at(-width, 0) + " " + at(-width, height), "line " + at(-width, height) + " " + at(0, height),
                                        "line " + at(0, height) + " " + at(0, 0), "line " + at(0, 0) + " " + at(-width, 0), "color (1, 1, 1, 1)"}));
}
} // namespace
