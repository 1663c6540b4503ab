// The service components SceneManagers refers to, empty until the issues that fill them:
// LeaderboardManager (issue 160), AdsManager and ShareManager (issue 161). ReviewManager has its own file.
#pragma once

#include <cstdint>

#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace Tandrel
{
class LeaderboardManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LeaderboardManager, QuarnEngine::MonoBehaviour)
public:
    // Stand-in until issue 160: posts nothing; the score's game-over step calls it.
    void PostScore(int32_t score);
};

class AdsManager : public GameBehaviour
{
    OXBIND_CLASS(AdsManager, GameBehaviour)
};

class ShareManager : public GameBehaviour
{
    OXBIND_CLASS(ShareManager, GameBehaviour)
};
} // namespace Tandrel
