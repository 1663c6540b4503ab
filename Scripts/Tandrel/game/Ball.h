// Tandrel.Ball: moves the ball by plain transform motion and rebounds it from the zone's sides, top and
// raised bar in the zone's own frame; Tandrel.BallLauncher launches it at the first press of a level;
// Tandrel.GameStatsForAnalytics keeps the stored count of launches.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace QuarnEngine
{
class Animator;
}

namespace Tandrel
{
class BallManager;
class BounceZone;
class ScoreManager;

class Ball : public GameBehaviour
{
    OXBIND_CLASS(Ball, GameBehaviour)
public:
    float radius = 0.31F;
    Ref<QuarnEngine::Animator> animator;

    void Launch(float launchSpeed, QuarnEngine::Vector2 launchDirection);
    void OnStartLevel() override;

protected:
    void OnAwake() override;

private:
    float bounceDeviationAngleMax = 1.0F;
    QuarnEngine::Vector2 movementDirection;
    float movementSpeed = 0.0F;
    float currentSpeedIncrease = 1.0F;
    int32_t bounceBackCount = 0;
    int32_t bounceCount = 0;
    float logBase = 2.775F;
    bool ballActive = false;
    bool bounceActive = false;
    QuarnEngine::Vector3 restartPosition;

    Ref<ScoreManager> get_ScoreManager();
    Ref<BounceZone> get_BounceZone();
    Ref<BallManager> get_BallManager();
    void Update();
    void UpdateBallMovement();
    void UpdateBallBounce();
    void OnBounceBack();
    void OnBallBounce(bool bottomBar);
    void OnDrawGizmos();
};

class BallLauncher : public GameBehaviour
{
    OXBIND_CLASS(BallLauncher, GameBehaviour)
public:
    Ref<Ball> ball;
    float launchSpeed = 10.0F;
    float halfAngle = 45.0F;

    void OnStartLevel() override;

private:
    bool waitingForLaunchNextFrame = false;
    bool waitingForLaunch = false;

    void Update();
};

class GameStatsForAnalytics : public System::Object
{
    OXBIND_CLASS(GameStatsForAnalytics, System::Object)
public:
    static Ref<System::String> tryCountKeyName();
    // The stored "tryCount", 0 when missing.
    static int32_t get_TryCount();
    static void set_TryCount(int32_t value);
};
} // namespace Tandrel
