/*
 * Moves the ball, bounces it inside the zone and launches it. BallLauncher waits for the button
 * and calls Ball::Launch; from then on Ball::Update moves the ball each frame and tests it against
 * walls, bar and exit. Launch, bounces and exit are reported to the BallManager, and catches on
 * the bar go to the ScoreManager. Two flags hold the ball's state: ballActive lets it move,
 * bounceActive lets it collide, and OnStartLevel clears both. Each launch also raises a stored
 * counter of tries.
 */
#include "Scripts/Tandrel/game/Ball.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreManager.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Mathf;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

namespace Tandrel
{
namespace
{
// (x, y) of (x, y, 0) turned by `degrees` about z, as the engine's matrix turns it.
Vector2 Turned(Vector2 direction, float degrees)
{
    // A pure rotation at unit scale keeps the vector's length, so turning a direction doesn't
    // change the ball's speed.
    const Matrix4x4 turn = Matrix4x4::TRS(Vector3::get_zero(), Quaternion::Euler(0.0F, 0.0F, degrees), Vector3::get_one());
    const Vector3 turned = turn.MultiplyVector(Vector3(direction.x, direction.y, 0.0F));
    return Vector2(turned.x, turned.y);
}
} // namespace

Ref<ScoreManager> Ball::get_ScoreManager()
{
    return LookUp(&SceneManagers::scoreManager);
}

Ref<BounceZone> Ball::get_BounceZone()
{
    return LookUp(&SceneManagers::bounceZone);
}

Ref<BallManager> Ball::get_BallManager()
{
    return LookUp(&SceneManagers::ballManager);
}

void Ball::OnAwake()
{
    // Taken before any movement, as OnStartLevel returns the ball to this place and each rebound
    // restores its depth from it.
    restartPosition = get_transform()->get_localPosition();
}

void Ball::OnStartLevel()
{
    get_transform()->set_localPosition(restartPosition);
    ballActive = false;
    bounceActive = false;
    currentSpeedIncrease = 1.0F;
    bounceBackCount = 0;
    bounceCount = 0;
    // The rebound animation rests on its last frame.
    animator->Play(0, 0, 1.0F);
    // Speed 0 holds that frame until OnBallBounce starts the animation again.
    animator->set_speed(0.0F);
}

// The direction is used as given, not normalised, so its length would multiply the speed;
// BallLauncher passes a unit vector. The state is complete before the BallManager hears of the
// launch.
void Ball::Launch(float launchSpeed, Vector2 launchDirection)
{
    movementDirection = launchDirection;
    movementSpeed = launchSpeed;
    ballActive = true;
    bounceActive = true;
    get_BallManager()->NotifyBallLaunch();
}

void Ball::Update()
{
    if (!ballActive)
        return;
    // Movement comes first, so that a step past a wall is put right within the same frame.
    UpdateBallMovement();
    UpdateBallBounce();
}

void Ball::UpdateBallMovement()
{
    Ref<Transform> transform = get_transform();
    // Distance grows with frame time: a unit direction at speed 5 with an increase of 1.2 covers
    // 0.12 units in a frame of 0.02 seconds.
    const Vector3 step = Vector3(movementDirection.x, movementDirection.y, 0.0F) * movementSpeed * currentSpeedIncrease *
                         QuarnEngine::Time::get_deltaTime();
    transform->set_localPosition(transform->get_localPosition() + step);
}

void Ball::UpdateBallBounce()
{
    if (!bounceActive)
        return;
    Ref<BounceZone> zone = get_BounceZone();
    Ref<Transform> zoneTransform = zone->get_transform();
    Ref<Transform> transform = get_transform();
    // The tests run in the zone's own space, where its centre is the origin. They all read this
    // one position p; corrections are collected in nx, ny, dx and dy and applied together at the
    // end.
    const Vector3 p = zoneTransform->InverseTransformPoint(transform->get_position());
    float dx = movementDirection.x;
    float dy = movementDirection.y;
    // The radius in zone units: both the ball's and the zone's scale count.
    const float r = zoneTransform->InverseTransformVector(transform->TransformVector(Vector3(0.0F, radius, 0.0F))).get_magnitude();
    // These limits are for the ball's centre. In a zone 10 wide with r = 0.5, ex is 4.5, the point
    // where the ball's edge touches the wall at 5.
    const float ex = zone->zoneSize.x * 0.5F - r;
    const float ey = zone->zoneSize.y * 0.5F - r;
    // The centre's height when the ball rests on the bar. With a zone 16 high, barHeight 1 and r =
    // 0.5 this is 0.5 + (-8 + 1) = -6.5.
    const float barLine = r + (-0.5F * zone->zoneSize.y + zone->barHeight);
    // One radius below the bottom edge, -8.5 with the same numbers, so the ball is wholly outside
    // before it counts as lost.
    const float exitLine = -0.5F * zone->zoneSize.y - r;

    bool bounced = false;
    float nx = p.x;
    float ny = p.y;
    // The walls are tested separately, so a ball in a corner has both components reversed, yet the
    // frame still counts as one bounce.
    if (p.x < -ex)
    {
        nx = -ex;
        dx = -dx;
        bounced = true;
    }
    if (p.x > ex)
    {
        nx = ex;
        dx = -dx;
        bounced = true;
    }
    if (p.y > ey)
    {
        ny = ey;
        dy = -dy;
        bounced = true;
    }
    // The raised bar catches the ball however it moves and however deep it is, until it has exited.
    bool onBar = false;
    if (zone->barActive && p.y < barLine)
    {
        // Raises the score, the catch count and the speed before OnBallBounce reports the bounce
        // below, so that report carries the new count.
        OnBounceBack();
        ny = barLine;
        dy = -dy;
        onBar = true;
    }
    if (!bounced && !onBar)
    {
        // The exit is tested only in frames without a rebound.
        if (p.y < exitLine)
        {
            // Cleared so that one exit is reported once. ballActive stays true, and the ball goes
            // on falling out of view until the next level start.
            bounceActive = false;
            get_BallManager()->NotifyBallExit();
        }
        return;
    }
    // Every rebound, on a wall or on the bar, is bent by a random angle of up to
    // bounceDeviationAngleMax degrees to either side, which keeps the path from repeating.
    const Vector2 direction = Turned(Vector2(dx, dy), QuarnEngine::Random::Range(bounceDeviationAngleMax, -bounceDeviationAngleMax));
    transform->set_position(zoneTransform->TransformPoint(Vector3(nx, ny, 0.0F)));
    Vector3 local = transform->get_localPosition();
    // The point was built with z = 0 in the zone's plane; this gives the ball its own depth back.
    local.z = restartPosition.z;
    transform->set_localPosition(local);
    movementDirection = direction;
    OnBallBounce(onBar);
}

void Ball::OnBounceBack()
{
    ++bounceBackCount;
    // The factor is computed afresh from the count, not multiplied up, and rises ever more slowly.
    // With logBase 10 it is 1 for no catches, about 1.3 after 10 and 2 after 90. logBase must be
    // above 1, as the divisor is zero at 1.
    currentSpeedIncrease = Mathf::Log(logBase + static_cast<float>(bounceBackCount)) / Mathf::Log(logBase);
    get_ScoreManager()->IncrementScore();
}

// Counts wall and bar rebounds alike and restarts the rebound animation from its first frame, even
// if the last one is still playing.
void Ball::OnBallBounce(bool bottomBar)
{
    ++bounceCount;
    animator->Play(0, 0, 0.0F);
    animator->set_speed(1.0F);
    get_BallManager()->NotifyBallBounce(bounceCount, bounceBackCount, bottomBar);
}

void Ball::OnDrawGizmos()
{
    QuarnEngine::Gizmos::set_color(QuarnEngine::Color::get_green());
    // The ball's own matrix scales the sphere, so the drawing matches the radius the bounce test
    // uses.
    QuarnEngine::Gizmos::set_matrix(get_transform()->get_localToWorldMatrix());
    QuarnEngine::Gizmos::DrawWireSphere(Vector3::get_zero(), radius);
}

void BallLauncher::OnStartLevel()
{
    // Does not arm the launcher itself; Update does that on its next run, which ignores the
    // button.
    waitingForLaunchNextFrame = true;
}

void BallLauncher::Update()
{
    // Neither the press of the level start nor that of the arming frame launches.
    if (!waitingForLaunch)
    {
        if (waitingForLaunchNextFrame)
        {
            waitingForLaunchNextFrame = false;
            waitingForLaunch = true;
        }
        return;
    }
    if (!QuarnEngine::Input::GetButtonDown("Action"_s))
        return;
    // Straight up, turned by up to halfAngle degrees to either side.
    const float angle = QuarnEngine::Random::Range(halfAngle, -halfAngle);
    ball->Launch(launchSpeed, Turned(Vector2(0.0F, 1.0F), angle));
    // Disarms the launcher, so that further presses don't launch a ball in flight.
    waitingForLaunch = false;
    // Counts launches, not level starts: a level left before the launch adds nothing.
    GameStatsForAnalytics::set_TryCount(GameStatsForAnalytics::get_TryCount() + 1);
}

// One source for the key, shared by the getter, the setter and the constant in Bind. The count is
// stored under this text, so changing it would start players again from 0.
Ref<System::String> GameStatsForAnalytics::tryCountKeyName()
{
    return "tryCount"_s;
}

int32_t GameStatsForAnalytics::get_TryCount()
{
    // Reads 0 when nothing is stored, so the first launch writes 1.
    return QuarnEngine::PlayerPrefs::GetInt(tryCountKeyName(), 0);
}

void GameStatsForAnalytics::set_TryCount(int32_t value)
{
    QuarnEngine::PlayerPrefs::SetInt(tryCountKeyName(), value);
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, Ball)
void Tandrel::Ball::Bind(ClassBuilder<Ball>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/Ball"_s);
    c.Field("radius", &Ball::radius);
    c.Field("animator", &Ball::animator);
    c.Field("bounceDeviationAngleMax", &Ball::bounceDeviationAngleMax, Access::Private);
    c.Field("movementDirection", &Ball::movementDirection, Access::Private);
    c.Field("movementSpeed", &Ball::movementSpeed, Access::Private);
    c.Field("currentSpeedIncrease", &Ball::currentSpeedIncrease, Access::Private);
    c.Field("bounceBackCount", &Ball::bounceBackCount, Access::Private);
    c.Field("bounceCount", &Ball::bounceCount, Access::Private);
    c.Field("logBase", &Ball::logBase, Access::Private);
    c.Field("ballActive", &Ball::ballActive, Access::Private);
    c.Field("bounceActive", &Ball::bounceActive, Access::Private);
    c.Field("restartPosition", &Ball::restartPosition, Access::Private);
    c.Override("OnStartLevel", &Ball::OnStartLevel);
    c.Override("OnAwake", &Ball::OnAwake, Access::Protected);
    c.Property("ScoreManager", &Ball::get_ScoreManager, Access::Private);
    c.Property("BounceZone", &Ball::get_BounceZone, Access::Private);
    c.Property("BallManager", &Ball::get_BallManager, Access::Private);
    c.Method("Launch", &Ball::Launch);
    c.Method("Update", &Ball::Update, Access::Private);
    c.Method("UpdateBallMovement", &Ball::UpdateBallMovement, Access::Private);
    c.Method("UpdateBallBounce", &Ball::UpdateBallBounce, Access::Private);
    c.Method("OnBounceBack", &Ball::OnBounceBack, Access::Private);
    c.Method("OnBallBounce", &Ball::OnBallBounce, Access::Private);
    c.Method("OnDrawGizmos", &Ball::OnDrawGizmos, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, BallLauncher)
void Tandrel::BallLauncher::Bind(ClassBuilder<BallLauncher>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/BallLauncher"_s);
    c.Field("ball", &BallLauncher::ball);
    c.Field("launchSpeed", &BallLauncher::launchSpeed);
    c.Field("halfAngle", &BallLauncher::halfAngle);
    c.Field("waitingForLaunchNextFrame", &BallLauncher::waitingForLaunchNextFrame, Access::Private);
    c.Field("waitingForLaunch", &BallLauncher::waitingForLaunch, Access::Private);
    c.Override("OnStartLevel", &BallLauncher::OnStartLevel);
    c.Method("Update", &BallLauncher::Update, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, GameStatsForAnalytics)
void Tandrel::GameStatsForAnalytics::Bind(ClassBuilder<GameStatsForAnalytics>& c)
{
    c.Constant("tryCountKeyName", tryCountKeyName(), Access::Public);
    c.Property("TryCount", &GameStatsForAnalytics::get_TryCount, &GameStatsForAnalytics::set_TryCount);
}
