// Tandrel.UIButtonAction: what a menu button stands for. A button's click calls ExecuteButtonAction of
// its action; each action forwards to one service and holds no state.
#pragma once

#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace Tandrel
{
// Usable as it stands, since it is not abstract: a component of this plain type is a button whose
// click does nothing.
class UIButtonAction : public GameBehaviour
{
    OXBIND_CLASS(UIButtonAction, GameBehaviour)
public:
    // An empty body instead of a pure virtual, so the base can be created and a derived action has
    // no base behaviour to call.
    virtual void ExecuteButtonAction() {}
};

// Uses the same leaderboardManager as LeaderboardButtonAction; only the method called on it
// differs.
class AchievementsButtonAction : public UIButtonAction
{
    OXBIND_CLASS(AchievementsButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

class LeaderboardButtonAction : public UIButtonAction
{
    OXBIND_CLASS(LeaderboardButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

// Reads the page ID and name at the click, so a change to them on the manager takes effect without
// touching the button.
class FacebookButtonAction : public UIButtonAction
{
    OXBIND_CLASS(FacebookButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

// Calls StartLevel on the game that get_Game gives and needs no entry in SceneManagers.
class RestartButtonAction : public UIButtonAction
{
    OXBIND_CLASS(RestartButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

// The manager is resolved at the click, so it need not exist when the button awakes, only when it
// is pressed.
class ReviewButtonAction : public UIButtonAction
{
    OXBIND_CLASS(ReviewButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

// Share is called without arguments: what gets shared is up to the share manager, and the button
// has nothing to configure.
class ShareButtonAction : public UIButtonAction
{
    OXBIND_CLASS(ShareButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};
} // namespace Tandrel

// The class record of an action that only overrides ExecuteButtonAction, offered as "Tandrel/<Action>".
#define TANDREL_BUTTON_ACTION(Action)                                                                                                      \
    OXBIND_DEFINE_CLASS(Tandrel, Action)                                                                                                   \
    void Tandrel::Action::Bind(ClassBuilder<Action>& c)                                                                                    \
    {                                                                                                                                      \
        c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/" #Action ""_s);                                                               \
        c.Override("ExecuteButtonAction", &Action::ExecuteButtonAction);                                                                   \
    }
