/*
 * Gives the menu buttons their effects. The achievements, leaderboard, review and share actions
 * look up their manager at the click and keep no reference to it, the Facebook action reads its
 * page from a manager singleton, and restart goes to the game. A new action needs its class in the
 * header, its method here and a macro line at the end for its class record.
 */
#include "Scripts/Tandrel/game/UIButtonAction.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/Tandrel/Services/vxFacebookManager.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/LeaderboardManager.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ShareManager.h"

using Oxbind::ClassBuilder;
using namespace Oxbind::Literals;

// A missing manager is a set-up error of the scene: the member access on null throws.
namespace Tandrel
{
void AchievementsButtonAction::ExecuteButtonAction()
{
    LookUp(&SceneManagers::leaderboardManager)->ShowAchievements();
}

void LeaderboardButtonAction::ExecuteButtonAction()
{
    LookUp(&SceneManagers::leaderboardManager)->ShowLeaderboard();
}

void FacebookButtonAction::ExecuteButtonAction()
{
    // The manager only supplies the page's ID and name; the static utility does the opening.
    Ref<vx::vxFacebookManager> facebook = vx::vxFacebookManager::get_Instance();
    vx::vxFacebookUtility::OpenFacebook(facebook->facebookPageID, facebook->facebookPageName);
}

void RestartButtonAction::ExecuteButtonAction()
{
    get_Game()->StartLevel();
}

void ReviewButtonAction::ExecuteButtonAction()
{
    LookUp(&SceneManagers::reviewManager)->Review();
}

void ShareButtonAction::ExecuteButtonAction()
{
    LookUp(&SceneManagers::shareManager)->Share();
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, UIButtonAction)
void Tandrel::UIButtonAction::Bind(ClassBuilder<UIButtonAction>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/UIButtonAction"_s);
    c.Virtual("ExecuteButtonAction", &UIButtonAction::ExecuteButtonAction);
}

// The macro names ClassBuilder unqualified and uses the _s literal, so it relies on the two using
// lines at the top.
TANDREL_BUTTON_ACTION(AchievementsButtonAction)
TANDREL_BUTTON_ACTION(LeaderboardButtonAction)
TANDREL_BUTTON_ACTION(FacebookButtonAction)
TANDREL_BUTTON_ACTION(RestartButtonAction)
TANDREL_BUTTON_ACTION(ReviewButtonAction)
TANDREL_BUTTON_ACTION(ShareButtonAction)
