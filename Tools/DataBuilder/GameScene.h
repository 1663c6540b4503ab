// The game's scene: every object of play with its engine components and its script components,
// their fields wired to the other objects. Written in awake order: a loaded scene awakes its script
// components by ascending instance id, which follows the order they are written in.
#pragma once

#include <string>

class AnimatorController;
class Behaviour;
class SerializedFileWriter;
struct DataFolderFiles;
struct GameAssets;

// The scene's objects after the camera, in this order: "EventSystem" (the UI library's event system
// and touch input module, updated before the game's scripts), "SceneManagers" (the lookup object, the level
// controller, RestartOnGameOver first among the game-over listeners, then the managers and services),
// the language and the font localisation with its scheme "FontScheme_en" (before every text), the play
// zone with its walls and bar (the bar controller before the ball and the tutorial), the ball, the
// launcher, the tutorial with its text and the tap hint, the backdrop and its colour controller,
// the canvas (with its graphic raycaster and scaler) with the counter and the game-over screen (the
// round's score, the best and the menu buttons), the sounds and the music; the English
// translations as the resource "en". Needs the script
// manager awake and the game camera made (AddGameScene), which gains the scene's audio listener; a
// null asset leaves its reference empty.
void AddGameObjects(SerializedFileWriter& writer, const DataFolderFiles& files, const GameAssets& assets);

// An animator playing the controller, on scaled or unscaled time; not yet on a game object.
Behaviour& NewSceneAnimator(AnimatorController* controller, bool unscaledTime = false);

inline constexpr const char kSceneManagersName[] = "SceneManagers";
inline constexpr const char kGameOverScreenName[] = "Game Over Screen";

// The canvas is laid out for the phone it is made for and scaled to keep all of that area in view
// on any other screen (its scaler's "Expand" match), so what does not overlap here overlaps nowhere.
inline constexpr float kCanvasReferenceWidth = 640.0F;
inline constexpr float kCanvasReferenceHeight = 1136.0F;

// The game-over screen's menu buttons: a shape each (a UI image, the button's target graphic, tinted
// while pressed) with its text on a child object over it; the click calls ExecuteButtonAction of
// the action beside it. Centres in canvas units from the screen's middle (y up), two columns of
// three rows under the best score, clear of the banner's strip at the bottom.
struct GameOverButton
{
    const char* name;      // the game object of the shape and the button
    const char* labelName; // its child, the text
    const char* label;     // the text
    const char* action;    // the Tandrel class of the action
    float x, y;
};
inline constexpr float kGameOverButtonWidth = 260.0F;
inline constexpr float kGameOverButtonHeight = 84.0F;
inline constexpr int kGameOverButtonFontSize = 44;
// The shapes' grey: darker than the backdrop behind them, light under the dark labels.
inline constexpr float kGameOverButtonShade = 0.75F;
inline constexpr GameOverButton kGameOverButtons[] = {
    {"Share Button", "Share Label", "SHARE", "ShareButtonAction", -140.0F, -192.0F},
    {"Restart Button", "Restart Label", "RESTART", "RestartButtonAction", 140.0F, -192.0F},
    {"Leaderboard Button", "Leaderboard Label", "RANKING", "LeaderboardButtonAction", -140.0F, -292.0F},
    {"Achievements Button", "Achievements Label", "AWARDS", "AchievementsButtonAction", 140.0F, -292.0F},
    {"Social Page Button", "Social Page Label", "LIKE", "FacebookButtonAction", -140.0F, -392.0F},
    {"Review Button", "Review Label", "RATE", "ReviewButtonAction", 140.0F, -392.0F},
};

// The scene's script components that have a switch meant for tests set, each as
// "<game object>.<class>.<field>"; empty when there is none.
std::string TestSwitchesSet();
// Writes the builder's files unless a test switch is set (then logs which and writes nothing).
bool WriteCheckedDataFolder(SerializedFileWriter& writer, const std::string& folder);
