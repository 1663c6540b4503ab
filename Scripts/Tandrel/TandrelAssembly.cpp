/*
 * Tells the Oxbind run time which script classes make up the game's assembly. The work is done by
 * one function of chained Class calls, each naming a C++ type as its template argument, on a
 * builder that the caller passes in. What a class exposes under which name is settled elsewhere,
 * in its own Bind function, such as Ball::Bind beside the ball's code. The includes supply the
 * declarations behind the names, so a new script class needs its header here as well as an entry
 * in the list.
 */
#include "Scripts/Tandrel/TandrelAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/Tandrel/game/AdsManager.h"
#include "Scripts/Tandrel/game/BackgroundColorController.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/FontLocalisation.h"
#include "Scripts/Tandrel/game/GameEvents.h"
#include "Scripts/Tandrel/game/GameOverScreenCounterDisplays.h"
#include "Scripts/Tandrel/game/HSBColor.h"
#include "Scripts/Tandrel/game/LeaderboardManager.h"
#include "Scripts/Tandrel/game/Localisation.h"
#include "Scripts/Tandrel/game/ReplaceByUtility.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/Tandrel/game/RestartOnGameOver.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"
#include "Scripts/Tandrel/game/ScoreManager.h"
#include "Scripts/Tandrel/game/ServiceManagers.h"
#include "Scripts/Tandrel/game/Sounds.h"
#include "Scripts/Tandrel/game/StartComponents.h"
#include "Scripts/Tandrel/game/Tutorial.h"
#include "Scripts/Tandrel/game/UIButtonAction.h"
#include "Scripts/Tandrel/Services/NativeDialogPlugin.h"
#include "Scripts/Tandrel/Services/vxFacebookManager.h"
#include "Scripts/Tandrel/Services/vxLeaderBoardManager.h"
#include "Scripts/Tandrel/Services/vxNativePopUpManager.h"
#include "Scripts/Tandrel/Services/vxSharing.h"

// The builder belongs to the caller and is used just for the length of the call. Class hands back
// an object that takes the next Class call, so the entries of a chain run in the order they are
// written.
void RegisterTandrelAssembly(Oxbind::AssemblyBuilder& assembly)
{
    using namespace Tandrel;
    // GameBehaviour stands ahead of Ball, BackgroundColorController and AdsManager, which derive
    // from it. Keep a base above its derived classes when adding an entry.
    assembly.Class<GameEvent>()
        .Class<BallBounceEvent>()
        .Class<GameBehaviour>()
        .Class<Game>()
        .Class<SceneManagers>()
        .Class<ApplicationManagers>()
        .Class<ApplicationTargetFramerate>()
        .Class<FirstStartLevelOnStart>()
        .Class<RestartOnGameOver>()
        .Class<BounceZone>()
        .Class<BallManager>()
        .Class<Ball>()
        .Class<BallLauncher>()
        .Class<GameStatsForAnalytics>()
        .Class<BounceZoneBarController>()
        .Class<BounceZoneBarManager>()
        .Class<PlayAnimationOnBallLaunch>()
        .Class<ScoreManager>()
        .Class<GameOverScreenController>()
        .Class<ScoreCounterDisplay>()
        .Class<GameOverScreenScoreCounterDisplay>()
        .Class<GameOverScreenBestScoreCounterDisplay>()
        .Class<SoundManager>()
        .Class<SoundOnBallBounce>()
        .Class<SoundOnBallLaunch>()
        .Class<SoundOnBounceZoneBarActivation>()
        .Class<SoundOnGameOver>()
        .Class<SoundOnStartLevel>()
        .Class<MusicController>()
        .Class<EState>()
        .Class<TutorialStateEvent>()
        .Class<Tutorial>()
        .Class<TutorialText>()
        .Class<HSBColor>()
        .Class<BackgroundColorController>()
        .Class<ReplaceBy::ReplaceByUtility>()
        .Class<LeaderboardManager>()
        .Class<AdsManager>()
        .Class<ReviewManager>()
        .Class<ShareManager>()
        .Class<ScreenshotOnGameOver>();
    // The using directive opens Tandrel alone. GeneralSharing and ScreenshotHandler are found
    // without a prefix because they are global, while the manager needs its vx.
    assembly.Class<GeneralSharing>().Class<ScreenshotHandler>().Class<vx::vxSharingManager>();
    assembly.Class<vx::LeaderBoardID>()
        .Class<vx::AchievementID>()
        .Class<vx::ScoreReport>()
        .Class<vx::AchievementReport>()
        .Class<vx::vxLeaderBoardManager>();
    assembly.Class<LanguageDefinition>().Class<Language>().Class<Localisation>().Class<LocalisedString>();
    // A type nested in a class gets an entry of its own, written through the outer class.
    assembly.Class<LocalisedUIText>().Class<LocalisedUIText::ECaseMode>();
    assembly.Class<LanguageFont>().Class<FontLocalisationScheme>().Class<LanguageFonts>().Class<TextMeshFontParameters>();
    assembly.Class<FontLocalisation>().Class<LocalisedTextMeshFont>().Class<LocalisedTextMesh>();
    assembly.Class<AnalyticsManager>().Class<vx::NativeDialogPlugin>().Class<vx::NativeDialogPlugin::ButtonPressedEvent>();
    // The base of the button actions comes first; the three ad buttons in the next statement
    // derive from it too.
    assembly.Class<UIButtonAction>()
        .Class<AchievementsButtonAction>()
        .Class<LeaderboardButtonAction>()
        .Class<FacebookButtonAction>()
        .Class<RestartButtonAction>()
        .Class<ReviewButtonAction>()
        .Class<ShareButtonAction>();
    // These six come from AdsManager.h; AdsManager itself, from the same header, is in the first
    // chain.
    assembly.Class<AdsCallManager>()
        .Class<OnPlayerDeath_InterstitialOpportunity>()
        .Class<BannerButtonAction>()
        .Class<InterstitialButtonAction>()
        .Class<TestAdsButtonAction>()
        .Class<TestAdsButtonPanel>();
    assembly.Class<vx::vxNativePopUpManager>().Class<vx::vxNativeActivityUtility>().Class<vx::vxFacebookManager>().Class<vx::vxFacebookUtility>();
}
