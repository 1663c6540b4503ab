// The service components SceneManagers refers to, empty until the issue that fills it: ShareManager
// (issue 161). AdsManager, LeaderboardManager and ReviewManager have their own files.
#pragma once

#include <cstdint>

#include "Scripts/Tandrel/game/AdsManager.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"
#include "Scripts/Tandrel/game/LeaderboardManager.h"

namespace Tandrel
{
class ShareManager : public GameBehaviour
{
    OXBIND_CLASS(ShareManager, GameBehaviour)
};
} // namespace Tandrel
