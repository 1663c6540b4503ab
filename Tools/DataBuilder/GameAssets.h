#pragma once
// The game's assets in "sharedassets0.assets", made from code: sprites drawn into textures, the
// backdrop's own material, DejaVu Sans Bold as a dynamic font, short PCM tones and the music loop
// (WAV bytes stored inline in the clips), and the one-state animator controllers the game's
// components play by state hash 0 on layer 0. Every curve binds to the animator's own game object
// (path ""), so each animator sits on the object its clip moves.

struct DataFolderFiles;
class AnimationClip;
class AnimatorController;
class AudioClip;
class Font;
class MonoScript;
class SerializedFileWriter;
class Shader;
class Sprite;
class Texture2D;
namespace Quarn { class Material; }

struct GameAnimation
{
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
};

struct GameAssets
{
    // Sprites on the default sprite material (a sprite renderer without a material takes it).
    Sprite* ballSprite = nullptr;     // a dark disc 0.62 units across (the ball's radius 0.31), pivot at its centre
    Sprite* barSprite = nullptr;      // the closed border: a dark strip 5 x 0.25 units, pivot at its bottom centre
    Sprite* wallSprite = nullptr;     // a dark square of 1 x 1 unit, pivot at its centre, scaled into the walls
    Sprite* backdropSprite = nullptr; // a light grey square of 1 x 1 unit, pivot at its centre, scaled to the backdrop

    // The backdrop's own material ("_Color" white, its texture the backdrop sprite's), on "Diffuse":
    // the background colour controller sets its colour every frame.
    Quarn::Material* backdropMaterial = nullptr;

    // DejaVu Sans Bold, dynamic, for canvas texts and text meshes; its material on "GUI/Text Shader".
    Font* font = nullptr;
    Quarn::Material* fontMaterial = nullptr;
    Texture2D* fontTexture = nullptr;
    Shader* fontShader = nullptr;

    // Mono 16-bit PCM at kGameAudioFrequency.
    AudioClip* startSound = nullptr;    // level start
    AudioClip* launchSound = nullptr;   // ball launch
    AudioClip* bounceSound = nullptr;   // every rebound (its source's pitch rises with the bar rebounds)
    AudioClip* barSound = nullptr;      // bar raise
    AudioClip* gameOverSound = nullptr; // game over
    AudioClip* music = nullptr;         // a loop for a looping source

    // The ball's rebound squash: local scale (1.25, 0.8) back to 1 over kBallSquashLength; rests on
    // its last frame (scale 1).
    GameAnimation ballSquash;
    // The bar's lowering: normalized time 0 is the raised pose (local scale 1), the clip shrinks its
    // height to 0 over kBarLowerLength.
    GameAnimation bar;
    // The score counter's pop: local scale 1.4 back to 1 over kScorePopLength. The counter sets its
    // own object's scale, so the animator goes on another object (a parent or child of the text).
    GameAnimation scorePop;
    // The tutorial text's show: local scale 0 (hidden) to 1 over kTutorialTextLength; for an animator
    // on unscaled time (update mode 2), since it plays while the game is frozen.
    GameAnimation tutorialText;
    // The tap hint: shown (local scale 1) at time 0, gone (scale 0) at the end of kTapHintLength;
    // waits on its first frame until the first launch.
    GameAnimation tapHint;
    // The music: the AudioSource's "m_Volume" from kMusicPlayVolume (normalized time 0, in play) to
    // kMusicGameOverVolume (time 1, after a game over) over kMusicFadeLength.
    GameAnimation musicVolume;
    // The background blend: the script field "gameOverPercent" of the background colour controller
    // from 0 to 1 over kBackgroundBlendLength.
    GameAnimation backgroundBlend;
    // The script asset of "Tandrel.BackgroundColorController" the blend's binding names (written into
    // "mainData"); a scene component may use it as its script.
    MonoScript* backgroundColorScript = nullptr;
};

// DejaVu Sans Bold from the build machine's DejaVu fonts (fonts-dejavu-core), embedded in the font.
inline constexpr const char kGameFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char kGameFontName[] = "DejaVu Sans Bold";
inline constexpr int kGameAudioFrequency = 22050;
inline constexpr float kBallSquashLength = 0.2f;
inline constexpr float kBarLowerLength = 0.15f;
inline constexpr float kScorePopLength = 0.25f;
inline constexpr float kTutorialTextLength = 0.4f;
inline constexpr float kTapHintLength = 0.3f;
inline constexpr float kMusicFadeLength = 1.0f;
inline constexpr float kMusicPlayVolume = 0.6f;
inline constexpr float kMusicGameOverVolume = 0.15f;
inline constexpr float kBackgroundBlendLength = 0.5f;

// Makes the assets and adds them to the shared assets (the script asset to "mainData"). Needs the
// script manager awake (the blend's script asset binds to its class) and the animation and sprite
// classes registered. A null field means that asset could not be made (with an error): the font
// when its file cannot be read.
GameAssets AddGameAssets(SerializedFileWriter& writer, const DataFolderFiles& files);
