// The system's achievements and leaderboard views, presented on the application's root view
// controller and dismissed when the player closes them.
#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"

namespace GameCenter
{
namespace
{
// Null until SetRootViewControllerProvider is called, and until then no view can be presented.
RootViewControllerProvider s_RootProvider = nullptr;

UIViewController* RootViewController()
{
    return s_RootProvider != nullptr ? s_RootProvider() : nullptr;
}

void Present(const std::shared_ptr<UIViewController>& controller)
{
    // With no provider, or a provider that returns null, the request ends here without a message.
    // The wrapper still holds the view it made until a later request replaces it.
    if (UIViewController* root = RootViewController())
        root->PresentModalViewController(controller, true);
}

void DismissFinished(UIViewController* controller)
{
    // The finished controller is asked who presented it, so the dismissal reaches the right one
    // even if the provider would by now return a different root.
    if (UIViewController* presenting = controller->PresentingViewController())
        presenting->DismissModalViewController(true);
}

// The view is handed a raw pointer to this object as its delegate, so the wrapper has to outlive
// each view it opens.
class AchievementWrapper : public GKAchievementViewControllerDelegate
{
public:
    void showAchievementsUI()
    {
        std::shared_ptr<GKAchievementViewController> view = GKAchievementViewController::Create();
        if (!view)
            return;
        m_AchievementsView = view;
        view->setAchievementDelegate(this);
        Present(view);
    }
    void achievementViewControllerDidFinish(GKAchievementViewController* controller) override
    {
        // Kept alive by the presenting controller until dismissed.
        m_AchievementsView.reset();
        DismissFinished(controller);
    }

private:
    std::shared_ptr<GKAchievementViewController> m_AchievementsView;
};

class LeaderboardWrapper : public GKLeaderboardViewControllerDelegate
{
public:
    void showLeaderboardUI(const std::string* category, int timeScope)
    {
        std::shared_ptr<GKLeaderboardViewController> view = GKLeaderboardViewController::Create();
        if (!view)
            return;
        m_LeaderboardController = view;
        view->setLeaderboardDelegate(this);
        // A null category leaves the controller's own category and scope untouched, and timeScope
        // is then ignored.
        if (category != nullptr)
        {
            view->setCategory(*category);
            view->setTimeScope(timeScope);
        }
        Present(view);
    }
    void leaderboardViewControllerDidFinish(GKLeaderboardViewController* controller) override
    {
        // The dismissal comes before the reset because the member may hold a reference that keeps
        // `controller` alive.
        DismissFinished(controller);
        m_LeaderboardController.reset();
    }

private:
    std::shared_ptr<GKLeaderboardViewController> m_LeaderboardController;
};

// Made on the first request for a view and kept for the process.
AchievementWrapper& Achievements()
{
    // Allocated once and not deleted, so the delegate pointer held by a view stays valid even
    // during process exit.
    static AchievementWrapper* wrapper = new AchievementWrapper();
    return *wrapper;
}

LeaderboardWrapper& Leaderboards()
{
    static LeaderboardWrapper* wrapper = new LeaderboardWrapper();
    return *wrapper;
}
} // namespace

void SetRootViewControllerProvider(RootViewControllerProvider provider)
{
    s_RootProvider = provider;
}

void ShowAchievementsUI()
{
    Achievements().showAchievementsUI();
}

void ShowLeaderboardUI()
{
    Leaderboards().showLeaderboardUI(nullptr, GKLeaderboardTimeScopeAllTime);
}

void ShowLeaderboardUI(const std::string& category, int timeScope)
{
    // The address is never null, so even an empty category is set on the controller, together with
    // the scope.
    Leaderboards().showLeaderboardUI(&category, timeScope);
}
} // namespace GameCenter
