// The service components SceneManagers refers to, empty until the issues that fill them:
// ReviewManager (issue 160), AdsManager and ShareManager (issue 161). LeaderboardManager has its own
// file.
#pragma once

#include <cstdint>

#include "Scripts/Tandrel/game/GameBehaviour.h"
#include "Scripts/Tandrel/game/LeaderboardManager.h"

namespace Tandrel
{
class AdsManager : public GameBehaviour
{
    OXBIND_CLASS(AdsManager, GameBehaviour)
};

class ReviewManager : public GameBehaviour
{
    OXBIND_CLASS(ReviewManager, GameBehaviour)
};

class ShareManager : public GameBehaviour
{
    OXBIND_CLASS(ShareManager, GameBehaviour)
};
} // namespace Tandrel
