// Button renderers on a logical button: the delayed down look, one subscription however often the
// renderer is switched, kept alpha, objects shared by both activation lists, and default colours.

#include <string>

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Input/Button/vxButtonRenderers.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using namespace vx;
using namespace Oxbind::Literals;

// Tests in this fixture take a disabled renderer from RendererOf, set its fields, enable it, and
// then drive the button directly through Press and Release rather than through input.
class ButtonRendererScene : public FrameworkScene
{
protected:
    void SetUp() override
    {
        FrameworkScene::SetUp();
        RunFrames(2); // past the engine's fixed start-up steps
    }
    // One frame of the given length. The clock is moved by the length less 1/60 s because
    // RunFrames(1) accounts for that last 1/60 s itself; for 0.1 s the explicit advance is about
    // 0.083 s. A length under 1/60 s would pass a negative step to Advance.
    void RunFrameOf(double seconds)
    {
        m_Clock.Advance(seconds - 1.0 / 60.0);
        RunFrames(1);
    }
    // A button and, beside it, a disabled renderer of kind R following it; enabled once set up.
    template <class R>
    Ref<R> RendererOf(Ref<GameObject> object)
    {
        Ref<vxButton> button = object->AddComponent<vxButton>();
        Ref<R> renderer = object->AddComponent<R>();
        // Switched off before the button is assigned, so that the caller's set_enabled(true) is
        // what subscribes the renderer, with the button, delay, alpha flag or lists already in
        // place.
        renderer->set_enabled(false);
        renderer->button = button;
        return renderer;
    }
};

// Reads red alone, which is enough with the default looks: white up has red 1, black down has red
// 0. Alpha plays no part.
bool Down(Ref<QuarnEngine::SpriteRenderer> sprite) { return sprite->get_color().r == 0.0F; }

// Text makes a failed comparison print all four channels at once. std::to_string keeps six
// decimals, so smaller differences do not show.
std::string Rgba(const Color& c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

TEST_F(ButtonRendererScene, EachRendererKindHasItsDefaultLooks)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Defaults"_s);
    // None of the renderers added below is given a button; the object is deactivated first because
    // the test only reads the values their fields start with.
    object->SetActive(false);
    const std::string white = Rgba(Color(1, 1, 1, 1)), black = Rgba(Color(0, 0, 0, 1)), clear = Rgba(Color(0, 0, 0, 0));
    const auto check = [&](const char* kind, const std::string& up, const std::string& down, bool keepsAlpha, const std::string& wantUp,
                           const std::string& wantDown) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(up, wantUp);
        EXPECT_EQ(down, wantDown);
        EXPECT_FALSE(keepsAlpha);
    };
    Ref<vxButtonRenderer_MaterialColor> material = object->AddComponent<vxButtonRenderer_MaterialColor>();
    check("MaterialColor", Rgba(material->colorUp), Rgba(material->colorDown), material->dontControlAlpha, white, black);
    Ref<vxButtonRenderer_SpriteColor> sprite = object->AddComponent<vxButtonRenderer_SpriteColor>();
    check("SpriteColor", Rgba(sprite->colorUp), Rgba(sprite->colorDown), sprite->dontControlAlpha, white, black);
    Ref<vxButtonRenderer_TextColor> text = object->AddComponent<vxButtonRenderer_TextColor>();
    check("TextColor", Rgba(text->colorUp), Rgba(text->colorDown), text->dontControlAlpha, white, black);
    Ref<vxButtonRenderer_VertexColorComponent> component = object->AddComponent<vxButtonRenderer_VertexColorComponent>();
    check("VertexColorComponent", Rgba(component->colorUp), Rgba(component->colorDown), component->dontControlAlpha, white, black);
    Ref<vxButtonRenderer_TextMeshColor> textMesh = object->AddComponent<vxButtonRenderer_TextMeshColor>();
    // This kind and VertexColor start with both looks at (0, 0, 0, 0), unlike the opaque white and
    // black of the four kinds above, so a scene has to set their colours for anything to be
    // visible.
    check("TextMeshColor", Rgba(textMesh->up), Rgba(textMesh->down), textMesh->dontControlAlpha, clear, clear);
    Ref<vxButtonRenderer_VertexColor> vertex = object->AddComponent<vxButtonRenderer_VertexColor>();
    // No alpha flag is read for this kind; the literal false merely satisfies the helper's last
    // expectation.
    check("VertexColor", Rgba(vertex->up), Rgba(vertex->down), false, clear, clear);
    Ref<vxButtonRenderer_VertexColorComponentIntensity> componentIntensity = object->AddComponent<vxButtonRenderer_VertexColorComponentIntensity>();
    EXPECT_EQ(componentIntensity->intensityUp, 1.0F);
    EXPECT_EQ(componentIntensity->intensityDown, 0.75F);
    Ref<vxButtonRenderer_VertexColorIntensity> intensity = object->AddComponent<vxButtonRenderer_VertexColorIntensity>();
    EXPECT_EQ(intensity->intensityUp, 1.0F);
    EXPECT_EQ(intensity->intensityDown, 0.75F);
    EXPECT_EQ(intensity->downDelay, 0.0F);
}

TEST_F(ButtonRendererScene, ADelayedDownLookShowsOnlyForPressesLongerThanTheDelay)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Button"_s);
    Ref<QuarnEngine::SpriteRenderer> sprite = object->AddComponent<QuarnEngine::SpriteRenderer>();
    Ref<vxButtonRenderer_SpriteColor> renderer = RendererOf<vxButtonRenderer_SpriteColor>(object);
    renderer->downDelay = 0.2F;
    renderer->set_enabled(true);
    EXPECT_TRUE(renderer->spriteRenderer == sprite); // resolved at the first Initialize, before Start
    Ref<vxButton> button = renderer->button;

    // A 0.1 s tap.
    button->Press();
    RunFrameOf(0.1);
    EXPECT_FALSE(Down(sprite));
    button->Release();
    // These frames run to 0.5 s after the press, well past the 0.2 s delay. A pending down look
    // that the release had failed to drop would appear in one of them.
    for (int i = 0; i < 4; ++i)
    {
        RunFrameOf(0.1);
        EXPECT_FALSE(Down(sprite));
    }

    // A 0.5 s press: down from 0.2 s until the release.
    button->Press();
    std::vector<bool> looks;
    for (int i = 0; i < 5; ++i)
    {
        RunFrameOf(0.1);
        looks.push_back(Down(sprite));
    }
    button->Release();
    EXPECT_FALSE(looks[0]);
    // Entry i is the look after (i + 1) * 0.1 s. Entry 1 falls at 0.2 s, on the delay itself,
    // where float rounding decides the outcome, so it is left unchecked; entries 2 to 4, at 0.3 to
    // 0.5 s, must all be down.
    EXPECT_EQ(std::vector<bool>(looks.begin() + 2, looks.end()), std::vector<bool>(3, true));
    // No frame has run since the release: the delay holds back the down look only, and the up look
    // returns within Release itself.
    EXPECT_FALSE(Down(sprite));
}

TEST_F(ButtonRendererScene, EnableCyclesLeaveOneReactionPerEvent)
{
    Ref<vxButtonRenderer_VertexColor> renderer = RendererOf<vxButtonRenderer_VertexColor>(Oxbind::New<GameObject>("Button"_s));
    for (int i = 0; i < 5; ++i)
    {
        renderer->set_enabled(true);
        renderer->set_enabled(false);
    }
    // A delegate whose last subscriber is removed becomes null, so a single subscription left over
    // from the five cycles would fail here.
    EXPECT_TRUE(renderer->button->onDown == nullptr);
    EXPECT_TRUE(renderer->button->onUp == nullptr);
    renderer->set_enabled(true);
    // If disabling did not unsubscribe, the count would be 6: five from the loop and one from the
    // last enable.
    EXPECT_EQ(renderer->button->onDown->GetInvocationList()->get_Length(), 1);
    EXPECT_EQ(renderer->button->onUp->GetInvocationList()->get_Length(), 1);
}

TEST_F(ButtonRendererScene, KeptAlphaSurvivesBothLooks)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Button"_s);
    Ref<QuarnEngine::SpriteRenderer> sprite = object->AddComponent<QuarnEngine::SpriteRenderer>();
    // Red 0.3 matches neither look and alpha 0.5 differs from the alpha 1 of both default colours,
    // so a missing colour write and an unwanted alpha write are both visible.
    sprite->set_color(Color(0.3F, 0.3F, 0.3F, 0.5F));
    Ref<vxButtonRenderer_SpriteColor> renderer = RendererOf<vxButtonRenderer_SpriteColor>(object);
    renderer->dontControlAlpha = true;
    renderer->set_enabled(true);
    EXPECT_EQ(sprite->get_color().r, 1.0F);
    EXPECT_EQ(sprite->get_color().a, 0.5F);
    // With the default delay the down look is applied inside Press, so no frame is needed before
    // the checks.
    renderer->button->Press();
    EXPECT_EQ(sprite->get_color().r, 0.0F);
    EXPECT_EQ(sprite->get_color().a, 0.5F);
}

TEST_F(ButtonRendererScene, AnObjectInBothActivationListsIsActiveInBothLooks)
{
    Ref<GameObject> shared = Oxbind::New<GameObject>("Shared"_s), upOnly = Oxbind::New<GameObject>("Up"_s), downOnly = Oxbind::New<GameObject>("Down"_s);
    Ref<vxButtonRenderer_GameObjectActivation> renderer = RendererOf<vxButtonRenderer_GameObjectActivation>(Oxbind::New<GameObject>("Button"_s));
    // The null entry stands for an empty slot in the list; enabling and pressing must both get
    // past it.
    renderer->activateOnUp = Oxbind::Array<GameObject>::New({shared, upOnly, nullptr});
    renderer->activateOnDown = Oxbind::Array<GameObject>::New({shared, downOnly});
    renderer->set_enabled(true);
    EXPECT_TRUE(shared->get_activeSelf());
    EXPECT_TRUE(upOnly->get_activeSelf());
    EXPECT_FALSE(downOnly->get_activeSelf());
    renderer->button->Press();
    // The press turns off the up list and turns on the down list. Were the turning off done last,
    // the shared object would end inactive.
    EXPECT_TRUE(shared->get_activeSelf());
    EXPECT_FALSE(upOnly->get_activeSelf());
    EXPECT_TRUE(downOnly->get_activeSelf());
}

TEST_F(ButtonRendererScene, DefaultVertexColourLooksAreTransparentBlackAndIntensitiesFollowThePress)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Button"_s);
    Ref<vxVertexColor> tint = object->AddComponent<vxVertexColor>();
    tint->set_SharedMesh(vxQuadMeshUtility::CreateQuadMesh(EMeshCreationAxis::Up));
    Ref<vxButtonRenderer_VertexColor> colour = RendererOf<vxButtonRenderer_VertexColor>(object);
    colour->buttonVertexColor = tint;
    colour->set_enabled(true);
    for (const Color& c : *tint->get_MeshInstance()->get_colors())
        EXPECT_TRUE(!(c != Color(0, 0, 0, 0)));

    Ref<vxButtonRenderer_VertexColorComponentIntensity> intensity = object->AddComponent<vxButtonRenderer_VertexColorComponentIntensity>();
    intensity->button = colour->button;
    // Replaces the transparent black left by the other renderer. Scaling black by 0.75 gives black
    // again, which would hide whether the intensity was applied.
    tint->set_VertexColor(Color(1, 1, 1, 1));
    intensity->AfterRuntimeCreation();
    // Both renderers follow the same button and tint the same mesh; left enabled, this one would
    // write its own down colour on the press.
    colour->set_enabled(false);
    colour->button->Press();
    // The tolerance allows for colours held in steps of 1/255: 0.75 * 255 = 191.25, and 191 / 255
    // is about 0.7490, within 0.0024 of 0.75. Full intensity is 255 / 255, so the check after the
    // release can be exact.
    EXPECT_NEAR((*tint->get_MeshInstance()->get_colors())[0].r, 0.75F, 0.6 / 255);
    colour->button->Release();
    EXPECT_EQ((*tint->get_MeshInstance()->get_colors())[0].r, 1.0F);
}
} // namespace
