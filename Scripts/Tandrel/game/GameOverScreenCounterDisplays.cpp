/*
 * Fills a text component with a number from the score manager when the engine enables the display.
 * The two classes differ only in the score they read. The value is pulled in OnEnable and not
 * followed afterwards, so a display that stays enabled keeps its text until it is disabled and
 * enabled again.
 */
#include "Scripts/Tandrel/game/GameOverScreenCounterDisplays.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreManager.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using namespace Oxbind::Literals;

namespace Tandrel
{
// The values as they are when the screen is shown; nothing changes them before the next level start.
void GameOverScreenScoreCounterDisplay::OnEnable()
{
    // Neither the manager nor uiText is tested for null here, so a live SceneManagers and an
    // assigned text must be in place before the screen is enabled.
    uiText->set_text(DecimalText(LookUp(&SceneManagers::scoreManager)->get_Score()));
}

void GameOverScreenBestScoreCounterDisplay::OnEnable()
{
    uiText->set_text(DecimalText(LookUp(&SceneManagers::scoreManager)->get_BestScore()));
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, GameOverScreenScoreCounterDisplay)
void Tandrel::GameOverScreenScoreCounterDisplay::Bind(ClassBuilder<GameOverScreenScoreCounterDisplay>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/GameOverScreenScoreCounterDisplay"_s);
    c.Field("uiText", &GameOverScreenScoreCounterDisplay::uiText);
    c.Method("OnEnable", &GameOverScreenScoreCounterDisplay::OnEnable, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, GameOverScreenBestScoreCounterDisplay)
void Tandrel::GameOverScreenBestScoreCounterDisplay::Bind(ClassBuilder<GameOverScreenBestScoreCounterDisplay>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/GameOverScreenBestScoreCounterDisplay"_s);
    c.Field("uiText", &GameOverScreenBestScoreCounterDisplay::uiText);
    c.Method("OnEnable", &GameOverScreenBestScoreCounterDisplay::OnEnable, Access::Private);
}
