// The colour family on GUI textures, renderers with several materials and lights: the tweens of the
// descendants, the end colour from "color", channels, "alpha" and "amount", the named material
// property, ColorFrom's immediate start, and the immediate ColorUpdate and FadeUpdate.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"
#include "Tests/Support/SceneBuilder.h"

using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using testing::ElementsAre;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
// Paints known colours on lamps (objects with a light) or on mesh renderers, runs one colour call
// and compares the channels read back. Colours are turned into arrays so that one comparison
// covers all four channels and a failure prints them. Tweens are started, initialised and moved by
// percentage, so their results don't depend on time, while the update calls take a single step at
// once and are compared with DampStep. A tween's colors array holds three entries per coloured
// slot, the start at 3 * slot and the end right after it, and the tests index it that way.
std::array<float, 4> Channels(Color c)
{
    return {c.r, c.g, c.b, c.a};
}

class ColorTweens : public TweenScene
{
protected:
    // A light of the colour on a new object, under the parent when given.
    static Ref<QuarnEngine::GameObject> Lamp(const char* name, Color color, const Ref<QuarnEngine::GameObject>& parent = nullptr)
    {
        // The parent's transform is asked for only when there is a parent; without one a null
        // transform is passed on.
        Ref<QuarnEngine::GameObject> object = MakePosed(name, Vector3(0, 0, 0), Vector3(0, 0, 0), parent ? parent->get_transform() : nullptr);
        object->AddComponent<QuarnEngine::Light>()->set_color(color);
        return object;
    }
    // A mesh renderer whose slots hold one material each, of "_Color" and "_Emission" as given.
    Ref<QuarnEngine::GameObject> Painted(const char* name, const std::vector<std::pair<Color, Color>>& slots)
    {
        // The shader is made on the first call and shared by the later ones of the same test. Each
        // test has its own fixture object, so the pointer starts as null again.
        if (m_Shader == nullptr)
        {
            m_Shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
            // Two colour properties let a test tell the named property from the main one; the pass
            // itself uses only "_Color".
            m_Shader->SetScript("Shader \"Test/Tint\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) _Emission (\"Glow\", "
                                         "Color) = (0, 0, 0, 0) } SubShader { Pass { Color [_Color] } } }");
        }
        Quarn::GameObject& native = NewGameObject(name);
        MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(native, ClassID_MeshRenderer);
        // The slots must exist before SetMaterial() can fill them by index.
        renderer.SetMaterialCount(int(slots.size()));
        for (size_t i = 0; i < slots.size(); ++i)
        {
            Quarn::Material* material = static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
            material->Reset();
            // The shader goes on before the colours because it declares the two properties they
            // are stored under.
            material->SetShader(m_Shader);
            material->SetColor(MainColor(), ColorRGBAf(slots[i].first.r, slots[i].first.g, slots[i].first.b, slots[i].first.a));
            material->SetColor(Emission(), ColorRGBAf(slots[i].second.r, slots[i].second.g, slots[i].second.b, slots[i].second.a));
            renderer.SetMaterial(PPtr<Quarn::Material>(material), int(i));
        }
        // The script object is looked up by name, so every painted object in a test needs a name
        // of its own, or the lookup could return another one.
        return QuarnEngine::GameObject::Find(System::String::New(name));
    }
    static Lumaform::FastPropertyName MainColor() { return Named("_Color"); }
    static Lumaform::FastPropertyName Emission() { return Named("_Emission"); }
    static Lumaform::FastPropertyName Named(const char* name)
    {
        Lumaform::FastPropertyName property;
        property.Init(name);
        return property;
    }
    // The colour of the renderer's material in the slot under the property.
    static std::array<float, 4> SlotColor(const Ref<QuarnEngine::GameObject>& object, int slot, const char* property)
    {
        // The slot must lie within the renderer's current materials; a test that shrinks them may
        // ask only for those left.
        return Channels((*object->get_renderer()->get_materials())[slot]->GetColor(System::String::New(property)));
    }
    static MeshRenderer& NativeRenderer(const Ref<QuarnEngine::GameObject>& object)
    {
        // Gives the native renderer, whose slot count the tests change directly. The result is
        // dereferenced at once, so the object must hold a live mesh renderer.
        return *dynamic_cast<MeshRenderer*>(Object::IDToPointerNoThreadCheck(object->get_renderer()->GetInstanceID()));
    }

    Shader* m_Shader = nullptr;
};

TEST_F(ColorTweens, EveryDescendantGetsASilentChildTweenUnlessChildrenAreExcluded)
{
    Ref<QuarnEngine::GameObject> parent = Lamp("Parent", Color(1, 1, 1, 1));
    Ref<QuarnEngine::GameObject> left = Lamp("Left", Color(1, 1, 1, 1), parent);
    Ref<QuarnEngine::GameObject> right = Lamp("Right", Color(1, 1, 1, 1), parent);
    for (const Ref<QuarnEngine::GameObject>& object : {parent, left, right})
        object->AddComponent<DARuzuvTests::TweenReceiver>();
    // Start and update both call the same method, so the receiver's log shows how many callbacks
    // ran, whichever tween they came from.
    daRuzuv::ColorTo(parent, daRuzuv::Hash("color", Color(0, 0, 1, 1), "onstart", "OnTweenPing", "onupdate", "OnTweenPing"));
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 3);
    for (const Ref<QuarnEngine::GameObject>& object : {parent, left, right})
    {
        Ref<daRuzuv> tween = object->GetComponent<daRuzuv>();
        ASSERT_NE(tween, nullptr);
        tween->Initialize();
        tween->SetTweenPercent(1.0F);
        EXPECT_EQ(Channels(object->get_light()->get_color()), (std::array<float, 4>{0, 0, 1, 1}));
        // Only the tweens made for descendants carry the "ischild" key, which tells them from the
        // one on the object that was asked for.
        EXPECT_EQ(tween->tweenArguments->Contains("ischild"_s), object != parent);
    }
    // Three tweens with two callbacks each would give six pings; two means that only the parent's
    // tween reported its start and its update.
    EXPECT_THAT(DARuzuvTests::TweenReceiver::Calls(), ElementsAre("ping", "ping"));

    Ref<QuarnEngine::GameObject> alone = Lamp("Alone", Color(1, 1, 1, 1));
    Lamp("Kid", Color(1, 1, 1, 1), alone);
    daRuzuv::FadeTo(alone, daRuzuv::Hash("alpha", 0, "includechildren", false));
    // The three tweens from above are still registered, so one more makes 4; a tween on the kid
    // would have made it 5.
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 4);
    EXPECT_EQ(QuarnEngine::GameObject::Find("Kid"_s)->GetComponent<daRuzuv>(), nullptr);
}

TEST_F(ColorTweens, TheEndColourTakesColorOrChannelsThenAlphaWithAmountWinning)
{
    struct Case
    {
        const char* name;
        Ref<Hashtable> args;
        std::array<float, 4> end;
    };
    // A "color" sets all four channels and "r" beside it is ignored. Without it the lamp's own
    // channels stay, as 0.2, 0.3 and 0.4 do in "r alone". Alpha is settled last: "alpha" replaces
    // it, and "amount" wins over both, giving 0.2 and not 0.5.
    const Case cases[] = {
        {"color and alpha", daRuzuv::Hash("color", Color(1, 0, 0, 1), "alpha", 0.5F), {1, 0, 0, 0.5F}},
        {"amount beats alpha", daRuzuv::Hash("color", Color(1, 0, 0, 1), "alpha", 0.5F, "amount", 0.2F), {1, 0, 0, 0.2F}},
        {"r alone", daRuzuv::Hash("r", 0.9F), {0.9F, 0.2F, 0.3F, 0.4F}},
        {"color over r", daRuzuv::Hash("color", Color(0, 1, 0, 1), "r", 0.9F), {0, 1, 0, 1}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counter gives each lamp its own name. The temporary string lives until Lamp()
        // returns, so its c_str() stays valid for the call.
        Ref<QuarnEngine::GameObject> lamp = Lamp(("Lamp" + std::to_string(index++)).c_str(), Color(0.1F, 0.2F, 0.3F, 0.4F));
        Ref<daRuzuv> tween = Started(&daRuzuv::ColorTo, lamp, c.args);
        // The start is the lamp's own colour, whatever the arguments say about the end.
        EXPECT_EQ(Channels((*tween->colors)[0]), (std::array<float, 4>{0.1F, 0.2F, 0.3F, 0.4F}));
        EXPECT_EQ(Channels((*tween->colors)[1]), c.end);
        tween->SetTweenPercent(1.0F);
        EXPECT_EQ(Channels(lamp->get_light()->get_color()), c.end);
    }
    // easeOutBack passes the end on the way and lands on it at 1.
    Ref<QuarnEngine::GameObject> back = Lamp("Back", Color(0, 0, 0, 1));
    Ref<daRuzuv> tween = Started(&daRuzuv::ColorTo, back, daRuzuv::Hash("r", 1, "easetype", "easeOutBack"));
    tween->SetTweenPercent(0.7F);
    // At 0.7 the curve gives 0.09 * (2.70158 * -0.3 + 1.70158) + 1, about 1.08, so the light must
    // take a red above 1 without clamping.
    EXPECT_GT(back->get_light()->get_color().r, 1.0F);
    tween->SetTweenPercent(1.0F);
    EXPECT_EQ(Channels(back->get_light()->get_color()), (std::array<float, 4>{1, 0, 0, 1}));
}

TEST_F(ColorTweens, ARendererGetsARowPerMaterialUnderTheNamedProperty)
{
    Ref<QuarnEngine::GameObject> pair = Painted("Pair", {{Color(1, 0, 0, 1), Color()}, {Color(0, 0, 1, 1), Color()}});
    Ref<daRuzuv> fade = Started(&daRuzuv::FadeTo, pair, daRuzuv::Hash("alpha", 0));
    // Two materials with three entries each make 6, so the second material's start is at 3 and its
    // end at 4.
    ASSERT_EQ(fade->colors->get_Length(), 6);
    // A fade changes only alpha: each material keeps its own red or blue.
    EXPECT_EQ(Channels((*fade->colors)[1]), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(Channels((*fade->colors)[4]), (std::array<float, 4>{0, 0, 1, 0}));
    fade->SetTweenPercent(1.0F);
    EXPECT_EQ(SlotColor(pair, 0, "_Color"), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(SlotColor(pair, 1, "_Color"), (std::array<float, 4>{0, 0, 1, 0}));

    // The tween works on "_Emission"; ColorFrom's immediate start goes to the main colour.
    Ref<QuarnEngine::GameObject> glow = Painted("Glow", {{Color(1, 1, 1, 1), Color(0, 0, 0, 1)}});
    // Green is put on the object at once, and the tween then has to bring a colour back.
    daRuzuv::ColorFrom(glow, daRuzuv::Hash("color", Color(0, 1, 0, 1), "namedcolorvalue", "_Emission"));
    EXPECT_EQ(SlotColor(glow, 0, "_Color"), (std::array<float, 4>{0, 1, 0, 1}));
    Ref<daRuzuv> emission = glow->GetComponent<daRuzuv>();
    emission->Initialize();
    // The start is read from "_Emission", which the immediate change did not touch.
    EXPECT_EQ(Channels((*emission->colors)[0]), (std::array<float, 4>{0, 0, 0, 1}));
    emission->SetTweenPercent(1.0F);
    // The end is the white that the main colour had before the jump, now written to "_Emission",
    // while "_Color" keeps the green.
    EXPECT_EQ(SlotColor(glow, 0, "_Emission"), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(SlotColor(glow, 0, "_Color"), (std::array<float, 4>{0, 1, 0, 1}));

    // A renderer that lost a slot while the tween runs: the slot it kept is written, nothing else.
    Ref<QuarnEngine::GameObject> two = Painted("Two", {{Color(), Color()}, {Color(), Color()}});
    Ref<daRuzuv> shrinking = Started(&daRuzuv::ColorTo, two, daRuzuv::Hash("g", 1));
    // The tween was initialised with two rows of colours and now meets one slot, so the write has
    // to follow the slots there are and not the rows.
    NativeRenderer(two).SetMaterialCount(1);
    shrinking->SetTweenPercent(1.0F);
    EXPECT_EQ(SlotColor(two, 0, "_Color"), (std::array<float, 4>{0, 1, 0, 0}));
}

TEST_F(ColorTweens, OnlyTheFirstKindIsColouredAndColorFromStartsAtOnce)
{
    Ref<QuarnEngine::GameObject> both = Painted("Both", {{Color(1, 1, 1, 1), Color()}});
    Ref<QuarnEngine::GUITexture> element = both->AddComponent<QuarnEngine::GUITexture>();
    element->set_color(Color(0.5F, 0.5F, 0.5F, 1));
    Ref<daRuzuv> tween = Started(&daRuzuv::ColorTo, both, daRuzuv::Hash("color", Color(1, 0, 0, 1)));
    tween->SetTweenPercent(1.0F);
    EXPECT_EQ(Channels(element->get_color()), (std::array<float, 4>{1, 0, 0, 1}));
    // The GUI texture takes the colour, and the material on the same object must stay white.
    EXPECT_EQ(SlotColor(both, 0, "_Color"), (std::array<float, 4>{1, 1, 1, 1}));

    Ref<QuarnEngine::GameObject> lamp = Lamp("White", Color(1, 1, 1, 1));
    Ref<Hashtable> args = daRuzuv::Hash("amount", 0);
    daRuzuv::ColorFrom(lamp, args);
    // Only alpha jumps to 0; red, green and blue stay as they were.
    EXPECT_EQ(Channels(lamp->get_light()->get_color()), (std::array<float, 4>{1, 1, 1, 0}));
    Ref<daRuzuv> from = lamp->GetComponent<daRuzuv>();
    from->Initialize();
    // "amount" decides the end alpha when present, so had it stayed in the table the tween would
    // end at 0 again and not at the lamp's earlier 1.
    EXPECT_FALSE(from->tweenArguments->Contains("amount"_s));
    EXPECT_EQ(Channels((*from->colors)[1]), (std::array<float, 4>{1, 1, 1, 1}));
    from->SetTweenPercent(1.0F);
    EXPECT_EQ(Channels(lamp->get_light()->get_color()), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(ColorTweens, ColorUpdateAndFadeUpdateTakeOneDampedStep)
{
    const float dt = QuarnEngine::Time::get_deltaTime();
    // A step over no time could not be told from no step at all, so the frame time is checked
    // first.
    ASSERT_GT(dt, 0.0F);
    const auto step = &DampStep;
    Ref<QuarnEngine::GameObject> timed = Lamp("Timed", Color(0, 0, 0, 1));
    daRuzuv::ColorUpdate(timed, daRuzuv::Hash("color", Color(1, 1, 1, 1), "time", 2));
    // DampStep takes the current value, the target and a smoothing time. A "time" of 2 is smoothed
    // over 0.1, a twentieth of it; the call below, with no "time", uses 0.05.
    EXPECT_EQ(timed->get_light()->get_color().r, step(0, 1, 0.1F));
    Ref<QuarnEngine::GameObject> untimed = Lamp("Untimed", Color(0, 0, 0, 1));
    daRuzuv::ColorUpdate(untimed, daRuzuv::Hash("r", 1));
    // Only red moves, because the missing channels take the light's present values as their
    // targets.
    EXPECT_EQ(Channels(untimed->get_light()->get_color()), (std::array<float, 4>{step(0, 1, 0.05F), 0, 0, 1}));
    // Keys are matched as they stand: "Color" is not "color".
    Ref<QuarnEngine::GameObject> upper = Lamp("Upper", Color(0.5F, 0.5F, 0.5F, 1));
    daRuzuv::ColorUpdate(upper, daRuzuv::Hash("Color", Color(1, 1, 1, 1)));
    EXPECT_EQ(Channels(upper->get_light()->get_color()), (std::array<float, 4>{0.5F, 0.5F, 0.5F, 1}));

    // FadeUpdate leaves "a" behind and fades the descendants too.
    Ref<QuarnEngine::GameObject> parent = Lamp("Parent", Color(1, 1, 1, 1));
    Ref<QuarnEngine::GameObject> child = Lamp("Child", Color(1, 1, 1, 1), parent);
    Ref<Hashtable> args = daRuzuv::Hash("alpha", 0.5F);
    daRuzuv::FadeUpdate(parent, args);
    // The key is written into the caller's own table, so a table that is used again still carries
    // it.
    EXPECT_EQ(Oxbind::Unbox<float>(args->get_Item("a"_s)), 0.5F);
    // Parent and child each take one step from alpha 1 towards 0.5.
    for (const Ref<QuarnEngine::GameObject>& object : {parent, child})
        EXPECT_EQ(object->get_light()->get_color().a, step(1, 0.5F, 0.05F));

    // Without "alpha" there is nothing to fade to.
    Ref<Hashtable> none = daRuzuv::Hash("time", 1);
    daRuzuv::FadeUpdate(child, none);
    EXPECT_FALSE(none->Contains("a"_s));
    // The same value as after the step above, so the refused call did not move the child.
    EXPECT_EQ(child->get_light()->get_color().a, step(1, 0.5F, 0.05F));
    // One entry in all: the unknown key "Color" further up was passed over without an error.
    EXPECT_THAT(LogStartingWith("daRuzuv"), ElementsAre("daRuzuv Error: FadeUpdate requires an 'alpha' value."));
}
} // namespace
