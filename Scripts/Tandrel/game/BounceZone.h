// Tandrel.BounceZone: the rectangle the ball flies in, centred on its transform's origin, with the bar
// along its bottom edge; and Tandrel.BallManager, which carries the ball's three events.
#pragma once

#include <cstdint>

#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"
#include "Scripts/Tandrel/game/GameEvents.h"

namespace Tandrel
{
class BounceZone : public GameBehaviour
{
    OXBIND_CLASS(BounceZone, GameBehaviour)
public:
    QuarnEngine::Vector2 zoneSize = QuarnEngine::Vector2(5.0F, 8.0F);
    float barHeight = 0.0F;
    // Written only by the bar controller.
    bool barActive = false;

private:
    void OnDrawGizmos();
};

class BallManager : public GameBehaviour
{
    OXBIND_CLASS(BallManager, GameBehaviour)
public:
    Ref<GameEvent> onBallExit;
    Ref<GameEvent> onBallLaunch;
    Ref<BallBounceEvent> onBallBounce;

    void NotifyBallLaunch() { Raise(onBallLaunch); }
    void NotifyBallExit() { Raise(onBallExit); }
    void NotifyBallBounce(int32_t bounceCount, int32_t bounceBackCount, bool bottomBar)
    {
        Raise(onBallBounce, bounceCount, bounceBackCount, bottomBar);
    }
};
} // namespace Tandrel
