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
// the canvas (with its graphic raycaster) with the counter and the game-over screen, the sounds and the music; the English
// translations as the resource "en". Needs the script
// manager awake and the game camera made (AddGameScene); a null asset leaves its reference empty.
void AddGameObjects(SerializedFileWriter& writer, const DataFolderFiles& files, const GameAssets& assets);

// An animator playing the controller, on scaled or unscaled time; not yet on a game object.
Behaviour& NewSceneAnimator(AnimatorController* controller, bool unscaledTime = false);

inline constexpr const char kSceneManagersName[] = "SceneManagers";
inline constexpr const char kGameOverScreenName[] = "Game Over Screen";

// The scene's script components that have a switch meant for tests set, each as
// "<game object>.<class>.<field>"; empty when there is none.
std::string TestSwitchesSet();
// Writes the builder's files unless a test switch is set (then logs which and writes nothing).
bool WriteCheckedDataFolder(SerializedFileWriter& writer, const std::string& folder);
