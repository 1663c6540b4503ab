/*
 * Blends the background between the game-over colour and a colour drawn for each level.
 * OnStartLevel draws the colour and plays the blend forward, OnGameOver plays the same animation
 * backward, and Update turns the resulting gameOverPercent into what is seen. The two events
 * therefore steer the animator, while the mixing happens in one place. The camera, renderer,
 * counter and animator are used without null tests and must be assigned in the scene.
 */
#include "Scripts/Tandrel/game/BackgroundColorController.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/HSBColor.h"
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::NewDelegate;
using QuarnEngine::Color;
using namespace Oxbind::Literals;

namespace Tandrel
{
void BackgroundColorController::OnAwake()
{
    Subscribe(get_Game()->onGameOver, NewDelegate<GameEvent>(this, &BackgroundColorController::OnGameOver));
}

void BackgroundColorController::OnAwakeEnd()
{
    // The game can be destroyed before this component, and then there is no event left to leave.
    Ref<Game> game = get_Game();
    if (QuarnEngine::Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, NewDelegate<GameEvent>(this, &BackgroundColorController::OnGameOver));
}

void BackgroundColorController::OnStartLevel()
{
    // Shows the starting colour at once, without waiting for the next Update.
    backgroundCamera->set_backgroundColor(gameOverColor);
    currentGameColor = SelectRandomColor();
    // A game over leaves the speed at -1, so it has to be set back before the blend restarts from
    // time 0.
    animator->set_speed(1.0F);
    animator->Play(0, 0, 0.0F);
}

Color BackgroundColorController::SelectRandomColor()
{
    // Hue first, then saturation: the order of the draws fixes the colours of a seeded round.
    const float hue = QuarnEngine::Random::Range(Hmin, Hmax);
    // With the default limits the saturation lies between 0.9 and 1 at full brightness, while the
    // hue may fall anywhere on the circle.
    const float saturation = QuarnEngine::Random::Range(Smin, Smax);
    return HSBColor::ToColor(HSBColor(hue, saturation, B, 1.0F));
}

void BackgroundColorController::OnGameOver()
{
    animator->set_speed(-1.0F);
    // Rewinds from wherever the blend stands: a game over at 0.4 starts back from 0.4. A time that
    // has run past the end, such as 3.2, is clamped to 1, so the fade begins at the last frame
    // without first running down the surplus.
    const float t = QuarnEngine::Mathf::Clamp01(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime());
    animator->Play(0, 0, t);
}

void BackgroundColorController::Update()
{
    scoreCounterDisplay->ProgessivlyHide(gameOverPercent);
    // At 0.25, with white as the game-over colour and pure red for the level, the mix is (1, 0.75,
    // 0.75). Camera and backdrop receive the same value, so no edge shows between them.
    const Color c = Color::Lerp(gameOverColor, currentGameColor, gameOverPercent);
    backgroundCamera->set_backgroundColor(c);
    backgroundOpaqueShadow->get_material()->set_color(c);
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, BackgroundColorController)
void Tandrel::BackgroundColorController::Bind(ClassBuilder<BackgroundColorController>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/BackgroundColorController"_s);
    c.Field("backgroundCamera", &BackgroundColorController::backgroundCamera);
    c.Field("backgroundOpaqueShadow", &BackgroundColorController::backgroundOpaqueShadow);
    c.Field("scoreCounterDisplay", &BackgroundColorController::scoreCounterDisplay);
    c.Field("gameOverColor", &BackgroundColorController::gameOverColor);
    c.Field("animator", &BackgroundColorController::animator);
    // The limits used by SelectRandomColor are private in C++, yet listed here as fields too.
    c.Field("Hmin", &BackgroundColorController::Hmin, Access::Private);
    c.Field("Hmax", &BackgroundColorController::Hmax, Access::Private);
    c.Field("Smin", &BackgroundColorController::Smin, Access::Private);
    c.Field("Smax", &BackgroundColorController::Smax, Access::Private);
    c.Field("B", &BackgroundColorController::B, Access::Private);
    c.Field("gameOverPercent", &BackgroundColorController::gameOverPercent);
    c.Field("currentGameColor", &BackgroundColorController::currentGameColor, Access::Private);
    c.Override("OnStartLevel", &BackgroundColorController::OnStartLevel);
    c.Override("OnAwake", &BackgroundColorController::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &BackgroundColorController::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &BackgroundColorController::OnGameOver, Access::Private);
    c.Method("Update", &BackgroundColorController::Update, Access::Private);
    c.Method("SelectRandomColor", &BackgroundColorController::SelectRandomColor, Access::Private);
}
