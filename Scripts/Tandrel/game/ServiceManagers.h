// The service components SceneManagers refers to, empty until the issues that fill them:
// AdsManager and ShareManager (issue 161). LeaderboardManager and ReviewManager have their own files.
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

class ShareManager : public GameBehaviour
{
    OXBIND_CLASS(ShareManager, GameBehaviour)
};
} // namespace Tandrel
