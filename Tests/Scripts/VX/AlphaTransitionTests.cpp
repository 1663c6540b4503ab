// Alpha transitions at given times: eased alphas written into sprite renderers and vertex colours,
// rendering switched with the alpha, one shared material copy or one per renderer; and the canvas
// renderer alpha component without a canvas renderer.

#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Runtime/UI/UIModule.h"
#include "Scripts/VX/Transition/vxAlphaTransitions.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using ScriptObject = QuarnEngine::Object;
using vx::vxInterpolate;
using namespace Oxbind::Literals;

// Ease-in-out over t = 0.25, 0.5, 0.75 and 1: the first half is 2t², so 0.25 gives 0.125, and the
// second half is 1 - 2(1 - t)², so 0.75 gives 0.875. A linear fade would miss the first and third
// values, so the curve is tested along with the end points.
constexpr float kEasedAlphas[] = {0.125F, 0.5F, 0.875F, 1.0F}; // EaseInOutQuad over 1 s at 0.25 s steps

class AlphaTransitionScene : public FrameworkScene
{
protected:
    void SetUp() override
    {
        FrameworkScene::SetUp();
        RunFrames(2); // past the engine's fixed start-up steps
    }
    // One frame that lasts the given time: the clock is moved ahead by all but a sixtieth of a
    // second, and the frame run afterwards supplies that sixtieth. For 0.25 the advance is about
    // 0.2333. A value under 1/60 would make the advance negative.
    void RunFrameOf(double seconds)
    {
        m_Clock.Advance(seconds - 1.0 / 60.0);
        RunFrames(1);
    }
};

// The shader is built from text so that the material has a _Color property for the fades to write.
// Its default is opaque white, which is why an untouched material reads alpha 1 in the checks
// below.
Ref<QuarnEngine::Material> TintedMaterial()
{
    Shader& shader = *static_cast<Shader*>(::Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader.SetScript("Shader \"Tinted\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }");
    return Ref<QuarnEngine::Material>::FromObject(Scripting::ScriptingWrapperFor(Quarn::Material::CreateMaterial(shader, 0)));
}

TEST_F(AlphaTransitionScene, ASpriteFadeWritesTheEasedAlphasAndKeepsTheColour)
{
    Ref<QuarnEngine::SpriteRenderer> sprite = Oxbind::New<GameObject>("Sprite"_s)->AddComponent<QuarnEngine::SpriteRenderer>();
    // Three different channels, so a fade that rewrote or swapped them would show, and alpha 1, so
    // the 0 read after initializing must have been written by the transition.
    sprite->set_color(Color(0.2F, 0.4F, 0.6F, 1));
    Ref<vx::vxAlphaTransition_SpriteRenderer> fade = vx::vxAlphaTransition_SpriteRenderer::CreateTransition(sprite, nullptr);
    EXPECT_FALSE(fade->manageActivation);
    // A first argument of 0 puts the fade at its beginning, alpha 0, before any play. The material
    // fades below pass 1 and stand at their third argument straight away.
    fade->InitializeTransition(0, 0, 1, 1, vxInterpolate::EaseType::EaseInOutQuad);
    EXPECT_EQ(sprite->get_color().a, 0.0F);
    fade->PlayTransition();
    for (float alpha : kEasedAlphas)
    {
        RunFrameOf(0.25);
        const Color c = sprite->get_color();
        EXPECT_NEAR(c.a, alpha, 1e-5) << alpha;
        EXPECT_FLOAT_EQ(c.r, 0.2F);
        EXPECT_FLOAT_EQ(c.g, 0.4F);
        EXPECT_FLOAT_EQ(c.b, 0.6F);
    }
}

TEST_F(AlphaTransitionScene, AVertexColourFadeWritesTheSameAlphasIntoEveryVertex)
{
    Ref<vx::vxVertexColor> tint = Oxbind::New<GameObject>("Tinted"_s)->AddComponent<vx::vxVertexColor>();
    tint->set_SharedMesh(vx::vxQuadMeshUtility::CreateQuadMesh(vx::EMeshCreationAxis::Up));
    tint->set_RGB(Color(1, 0.6F, 0.2F, 1));
    Ref<vx::vxAlphaTransition_VertexColor> fade = vx::vxAlphaTransition_VertexColor::CreateTransition(tint, tint->get_gameObject());
    fade->InitializeTransition(0, 0, 1, 1, vxInterpolate::EaseType::EaseInOutQuad);
    fade->PlayTransition();
    for (float alpha : kEasedAlphas)
    {
        RunFrameOf(0.25);
        for (const Color& c : *tint->get_MeshInstance()->get_colors())
        {
            // The tolerance is just over half of a 1/255 step, so colours rounded to eight bits
            // pass and truncated ones do not: 0.125 is 31.875 steps, 0.125 off when rounded to 32
            // but 0.875 off when cut to 31.
            EXPECT_NEAR(c.a, alpha, 0.6 / 255) << alpha;
            EXPECT_NEAR(c.g, 0.6F, 0.6 / 255);
        }
    }
}

// No frame runs in this test, so the renderers must be switched inside InitializeTransition and
// set_TransitionPercent themselves, not in a later update.
TEST_F(AlphaTransitionScene, ManagedActivationFollowsTheAlphaInTheSameCall)
{
    Ref<GameObject> host = Oxbind::New<GameObject>("Host"_s);
    auto sprites = Oxbind::New<vx::ListOf<QuarnEngine::SpriteRenderer>>();
    for (const char* name : {"A", "B"})
        sprites->Add(Oxbind::New<GameObject>(System::String::New(name))->AddComponent<QuarnEngine::SpriteRenderer>());
    Ref<vx::vxAlphaTransition_SpriteRenderer> fade = vx::vxAlphaTransition_SpriteRenderer::CreateTransition(sprites, host, true);
    fade->InitializeTransition(0, 0, 1, 1);
    for (const auto& sprite : *sprites->ToArray())
        EXPECT_FALSE(sprite->get_enabled());
    // No easing was passed, and half way from 0 to 1 gives exactly 0.5, so the alpha can be
    // compared without a tolerance.
    fade->set_TransitionPercent(0.5F);
    for (const auto& sprite : *sprites->ToArray())
    {
        EXPECT_TRUE(sprite->get_enabled());
        EXPECT_EQ(sprite->get_color().a, 0.5F);
    }
}

TEST_F(AlphaTransitionScene, RendererMaterialsShareOneCopyOrEachFadeTheirOwn)
{
    Ref<QuarnEngine::Material> shared = TintedMaterial();
    auto renderers = Oxbind::New<vx::ListOf<QuarnEngine::Renderer>>();
    for (const char* name : {"A", "B", "C"})
    {
        Ref<QuarnEngine::MeshRenderer> renderer = Oxbind::New<GameObject>(System::String::New(name))->AddComponent<QuarnEngine::MeshRenderer>();
        renderer->set_sharedMaterial(shared);
        renderers->Add(renderer);
    }
    Ref<vx::vxAlphaTransition_RendererMaterial> one = vx::vxAlphaTransition_RendererMaterial::CreateTransition(renderers, true, nullptr);
    // Starting at the end of the fade applies alpha 0.5 at once, so the materials can be checked
    // without playing or running a frame.
    one->InitializeTransition(1, 0, 0.5F, 1);
    Ref<QuarnEngine::Material> copy = (*renderers)[0]->get_sharedMaterial();
    EXPECT_FALSE(copy == shared);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE((*renderers)[i]->get_sharedMaterial() == copy);
    EXPECT_FLOAT_EQ(copy->get_color().a, 0.5F);
    // The source material keeps its alpha; other users of it would otherwise fade too.
    EXPECT_FLOAT_EQ(shared->get_color().a, 1.0F);

    // Each renderer's own copy instead.
    for (int i = 0; i < 3; ++i)
        (*renderers)[i]->set_sharedMaterial(shared);
    // The renderers were given the source material again first, otherwise this transition would
    // start from the copy made by the previous one.
    Ref<vx::vxAlphaTransition_RendererMaterial> each = vx::vxAlphaTransition_RendererMaterial::CreateTransition(renderers, false, nullptr);
    each->InitializeTransition(1, 0, 0.25F, 1);
    EXPECT_FALSE((*renderers)[0]->get_sharedMaterial() == (*renderers)[1]->get_sharedMaterial());
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ((*renderers)[i]->get_sharedMaterial()->get_color().a, 0.25F);

    // A destroyed first renderer: no copy, and nothing written.
    for (int i = 0; i < 3; ++i)
        (*renderers)[i]->set_sharedMaterial(shared);
    // The list still holds the destroyed renderer at index 0, with two live ones behind it.
    ScriptObject::DestroyImmediate((*renderers)[0]);
    Ref<vx::vxAlphaTransition_RendererMaterial> orphan = vx::vxAlphaTransition_RendererMaterial::CreateTransition(renderers, true, nullptr);
    orphan->InitializeTransition(1, 0, 0.75F, 1);
    // The live renderers keep the source material as well: a missing first entry stops the copy
    // for the whole list, and the 0.75 must not land in the source instead.
    EXPECT_TRUE((*renderers)[1]->get_sharedMaterial() == shared);
    EXPECT_FLOAT_EQ(shared->get_color().a, 1.0F);
}

TEST_F(AlphaTransitionScene, ACanvasRendererAlphaWithoutACanvasRendererRemovesItself)
{
    Ref<GameObject> object = Oxbind::New<GameObject>("Bare"_s);
    object->AddComponent<CanvasRendererAlpha>();
    // The component gets one frame to notice that its object has no canvas renderer and to go
    // away.
    RunFrames(1);
    EXPECT_FALSE(ScriptObject::op_Implicit(object->GetComponent<CanvasRendererAlpha>()));
}

// With the canvas classes, as the UI module registers them in the player.
class CanvasAlphaScene : public AlphaTransitionScene
{
protected:
    void SetUp() override
    {
        // Both registrations come before the base SetUp, which already runs frames, so the canvas
        // classes are known by the time a test adds their components.
        RegisterUIInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        AlphaTransitionScene::SetUp();
    }
};

// The alpha component writes its alpha into its canvas renderer every late update; the link copies
// one canvas renderer's colour into the other's.
TEST_F(CanvasAlphaScene, CanvasRendererAlphaAndColourLinkWriteEveryLateUpdate)
{
    Ref<GameObject> from = Oxbind::New<GameObject>("From"_s);
    Ref<QuarnEngine::CanvasRenderer> fromRenderer = from->AddComponent<QuarnEngine::CanvasRenderer>();
    Ref<GameObject> to = Oxbind::New<GameObject>("To"_s);
    Ref<QuarnEngine::CanvasRenderer> toRenderer = to->AddComponent<QuarnEngine::CanvasRenderer>();
    Ref<CanvasRendererAlpha> alpha = to->AddComponent<CanvasRendererAlpha>();
    alpha->alpha = 0.25F;
    RunFrames(1);
    EXPECT_FLOAT_EQ(toRenderer->GetColor().a, 0.25F);

    // This component writes to the same canvas renderer as the link's target. Left enabled, it
    // would go on writing 0.25 there each late update and compete with the copied alpha of 0.4.
    alpha->set_enabled(false);
    Ref<LinkCanvasRenderersColor> link = from->AddComponent<LinkCanvasRenderersColor>();
    link->canvasFrom = fromRenderer;
    link->canvasTo = toRenderer;
    // Four different values, so a channel that is skipped or swapped in the copy fails its own
    // check. The alpha also differs from the 0.25 left by the first half of the test.
    fromRenderer->SetColor(Color(0.1F, 0.2F, 0.3F, 0.4F));
    RunFrames(1);
    const Color copied = toRenderer->GetColor();
    EXPECT_FLOAT_EQ(copied.r, 0.1F);
    EXPECT_FLOAT_EQ(copied.g, 0.2F);
    EXPECT_FLOAT_EQ(copied.b, 0.3F);
    EXPECT_FLOAT_EQ(copied.a, 0.4F);
}
} // namespace
