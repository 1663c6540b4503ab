// Tandrel.BackgroundColorController: every level gets a new strongly saturated colour, random in hue.
// The blend animation it turns forward at the level start and backward at the game over drives
// gameOverPercent, which it applies every frame to the camera's clear colour, the backdrop's material
// and the score counter's alpha.
#pragma once

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace QuarnEngine
{
class Animator;
class Camera;
class Renderer;
}

namespace Tandrel
{
class ScoreCounterDisplay;

class BackgroundColorController : public GameBehaviour
{
    OXBIND_CLASS(BackgroundColorController, GameBehaviour)
public:
    Ref<QuarnEngine::Camera> backgroundCamera;
    Ref<QuarnEngine::Renderer> backgroundOpaqueShadow;
    Ref<ScoreCounterDisplay> scoreCounterDisplay;
    QuarnEngine::Color gameOverColor = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
    Ref<QuarnEngine::Animator> animator;

private:
    float Hmin = 0.0F;
    float Hmax = 1.0F;
    float Smin = 0.9F;
    float Smax = 1.0F;
    float B = 1.0F;

public:
    // 0 shows gameOverColor and hides the counter, 1 the level's colour and the counter; written by
    // the blend animation only.
    float gameOverPercent = 0.0F;

    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    QuarnEngine::Color currentGameColor;

    void OnGameOver();
    void Update();
    QuarnEngine::Color SelectRandomColor();
};
} // namespace Tandrel
