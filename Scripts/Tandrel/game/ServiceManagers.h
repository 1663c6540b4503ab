// The service components SceneManagers refers to, each in its own file.
#pragma once

#include "Scripts/Tandrel/game/AdsManager.h"
#include "Scripts/Tandrel/game/LeaderboardManager.h"
#include "Scripts/Tandrel/game/ShareManager.h"
