// The background's colours: a saturated level colour drawn hue first, the blend value applied to the
// camera's clear colour, the backdrop's material and the counter's alpha, and the blend animation turning
// from where it stands.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Mesh.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Resources.h"
#include "Scripts/Tandrel/game/BackgroundColorController.h"
#include "Scripts/Tandrel/game/HSBColor.h"
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"
#include "Tests/Scripts/Tandrel/GameAnimators.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using Oxbind::Ref;
using QuarnEngine::Color;
using namespace Oxbind::Literals;

namespace
{
// What the scripts last asked of the camera's clear colour and of a material's colour.
Color gClearColor;
// Counts the clear colour calls, so a test can set it to 0 and then tell that a step made exactly
// one.
int gClearColorSets = 0;
Color gMaterialColor;
using SetClearColor = void (*)(QuarnEngine::Camera*, Color*);
using SetMaterialColor = void (*)(QuarnEngine::Material*, int32_t, Color*);
// The calls that the recorders stand in front of. RouteInternalCall is handed these to fill in,
// and the recorders pass every call on through them, so the camera and the material still receive
// their colours.
SetClearColor gSetClearColor = nullptr;
SetMaterialColor gSetMaterialColor = nullptr;
constexpr const char kSetClearColor[] = "QuarnEngine.Camera::INTERNAL_set_backgroundColor(QuarnEngine.Color&)";
constexpr const char kSetMaterialColor[] = "QuarnEngine.Material::INTERNAL_CALL_SetColor(QuarnEngine.Material,System.Int32,QuarnEngine.Color&)";

void RecordedSetClearColor(QuarnEngine::Camera* camera, Color* color)
{
    gClearColor = *color;
    ++gClearColorSets;
    Oxbind::CallInternal(gSetClearColor, camera, color);
}

void RecordedSetMaterialColor(QuarnEngine::Material* material, int32_t id, Color* color)
{
    gMaterialColor = *color;
    Oxbind::CallInternal(gSetMaterialColor, material, id, color);
}

class BackgroundScripts : public GameScripts
{
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        // Before any script sets a colour, so the scripts' slots resolve to the recording calls.
        RouteInternalCall(kSetClearColor, &RecordedSetClearColor, gSetClearColor);
        RouteInternalCall(kSetMaterialColor, &RecordedSetMaterialColor, gSetMaterialColor);
    }

    // The backdrop's material, from the build's resources.
    std::vector<SceneResource> Resources() const override
    {
        // Builds the material as an object in the serialized file, so that Background can load it
        // by this path like any other resource. The path here and the one given to Resources::Load
        // must stay the same.
        return {{"Materials/Backdrop", [](SerializedFileWriter& writer, int file) -> Object& {
                     Quarn::Material& material =
                         *static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
                     material.Reset();
                     material.SetName("Backdrop");
                     writer.AddObject(file, material);
                     return material;
                 }}};
    }

    // The controller over a camera, a backdrop, the in-game counter and a blend animator of one second.
    Ref<Tandrel::BackgroundColorController> Background()
    {
        Ref<Tandrel::ScoreCounterDisplay> counter = ScoreCounter();
        // The object stays inactive while its components are added and the controller's fields are
        // filled in. Activate comes last, so the controller wakes with its camera, backdrop,
        // counter and animator already in place.
        Ref<QuarnEngine::GameObject> object = Inactive("Background");
        Ref<QuarnEngine::MeshRenderer> backdrop = object->AddComponent<QuarnEngine::MeshRenderer>();
        backdrop->set_sharedMaterial(QuarnEngine::Resources::Load<QuarnEngine::Material>("Materials/Backdrop"_s));
        Ref<QuarnEngine::Animator> blend = object->AddComponent<QuarnEngine::Animator>();
        // With a clip of one second, normalized time equals the seconds played, which the frame
        // counts in the tests rely on.
        GiveOneStateController(blend->GetInstanceID(), 1.0F);
        Ref<Tandrel::BackgroundColorController> background = object->AddComponent<Tandrel::BackgroundColorController>();
        background->backgroundCamera = object->AddComponent<QuarnEngine::Camera>();
        background->backgroundOpaqueShadow = backdrop;
        background->scoreCounterDisplay = counter;
        background->animator = blend;
        Activate(background);
        return background;
    }
};

// A new controller's colour ranges and blend, before anything wakes it.
TEST_F(BackgroundScripts, ANewControllerHoldsItsRangesAndTheWhiteGameOverColour)
{
    Start();
    Ref<Tandrel::BackgroundColorController> background = Inactive("Background")->AddComponent<Tandrel::BackgroundColorController>();
    const std::pair<const char*, float> values[] = {{"Hmin", 0.0F}, {"Hmax", 1.0F}, {"Smin", 0.9F},
                                                    {"Smax", 1.0F}, {"B", 1.0F},    {"gameOverPercent", 0.0F}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(value, ScriptField<float>(background, name)) << name;
    EXPECT_FALSE(background->gameOverColor != Color(1.0F, 1.0F, 1.0F, 1.0F));
}

TEST_F(BackgroundScripts, EachLevelGetsASaturatedColourAndTheBlendTurnsFromWhereItStands)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<Tandrel::BackgroundColorController> background = Background();
    const int blend = background->animator->GetInstanceID();
    Frame();
    std::vector<float> hues;
    for (int level = 0; level < 3; ++level)
    {
        // Peeked before StartLevel, because the level start uses up the draw. Any new random draw
        // placed ahead of the hue in the level start would make this comparison fail.
        SCOPED_TRACE(testing::Message() << "level " << level);
        // The hue is the level start's first draw.
        const float hue = PeekRange(0.0F, 1.0F);
        gClearColorSets = 0;
        scene.game->StartLevel();
        // No frame has run since StartLevel, so the level start itself applies the colour, once,
        // and does so at the white end of the blend.
        ASSERT_EQ(gClearColorSets, 1);
        EXPECT_FALSE(gClearColor != Color(1.0F, 1.0F, 1.0F, 1.0F)) << "the game-over colour first";
        const Color picked = ScriptField<Color>(background, "currentGameColor");
        const HSBColor hsb = HSBColor::FromColor(picked);
        EXPECT_NEAR(hsb.h, hue, 2e-6F);
        // With brightness 1 the largest channel is 1 and the smallest is 1 - s. The saturation
        // range of 0.9 to 1 therefore keeps the smallest channel at 0.1 or less: s = 0.95 gives
        // 0.05. The small margins allow for rounding in the conversion back to HSB.
        EXPECT_GE(hsb.s, 0.9F - 1e-6F);
        EXPECT_LE(hsb.s, 1.0F + 1e-6F);
        EXPECT_EQ(std::max({picked.r, picked.g, picked.b}), 1.0F);
        EXPECT_LE(std::min({picked.r, picked.g, picked.b}), 0.1F);
        EXPECT_EQ(picked.a, 1.0F);
        hues.push_back(hue);
        EXPECT_EQ(AnimatorSpeed(blend), 1.0F);
        // Frames last 1/60 s and the first of these does not advance the clip, so 31 frames give
        // 30/60 = 0.5.
        Frames(31);
        EXPECT_NEAR(AnimatorNormalizedTime(blend), 0.5F, 1e-3F) << "forward from its start";
        // The game over turns it back from halfway.
        scene.ballManager->NotifyBallExit();
        // Again one frame goes by before the new direction counts: 12 steps back from 0.5 give 0.5
        // - 12/60 = 0.3. Had the blend restarted from its end, it would stand at 0.8 here.
        Frames(13);
        EXPECT_EQ(AnimatorSpeed(blend), -1.0F);
        EXPECT_NEAR(AnimatorNormalizedTime(blend), 0.3F, 1e-3F) << "backward from where it stood";
    }
    EXPECT_NE(hues[0], hues[1]);
    EXPECT_EQ(NullReferenceErrors(), 0);
}

TEST_F(BackgroundScripts, TheBlendValueColoursTheCameraAndBackdropAndFadesTheCounter)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<Tandrel::BackgroundColorController> background = Background();
    Frame();
    scene.game->StartLevel();
    // Holds the blend animation still, so the values written to gameOverPercent below are the ones
    // under test.
    background->animator->set_speed(0.0F);
    const Color white(1.0F, 1.0F, 1.0F, 1.0F);
    const Color level = ScriptField<Color>(background, "currentGameColor");
    // Halfway between white and the level's colour, channel by channel: a level red of 0.1 gives
    // (1 + 0.1) * 0.5 = 0.55.
    const Color mid((1.0F + level.r) * 0.5F, (1.0F + level.g) * 0.5F, (1.0F + level.b) * 0.5F, 1.0F);
    const struct
    {
        // 0 stands for the white game-over colour and 1 for the level's colour. The last two cases
        // go beyond that range: 1.5 must give the same colours as 1, and -0.5 the same as 0, while
        // the counter's alpha is expected to be 1.5 and -0.5 unchanged.
        float percent;
        Color colour;
    } cases[] = {{0.0F, white}, {1.0F, level}, {0.5F, mid}, {1.5F, level}, {-0.5F, white}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gameOverPercent " << c.percent);
        background->gameOverPercent = c.percent;
        Frame();
        // The camera and the backdrop must show the same colour in the same frame, so both
        // recorded values are held against one expectation.
        for (const Color& applied : {gClearColor, gMaterialColor})
        {
            EXPECT_NEAR(applied.r, c.colour.r, 1e-6F);
            EXPECT_NEAR(applied.g, c.colour.g, 1e-6F);
            EXPECT_NEAR(applied.b, c.colour.b, 1e-6F);
            EXPECT_EQ(applied.a, 1.0F);
        }
        // The counter's alpha takes the raw value.
        EXPECT_EQ(background->scoreCounterDisplay->canvasRenderer->GetColor().a, c.percent);
    }
    EXPECT_EQ(NullReferenceErrors(), 0);
}
} // namespace
