// Sounds and music through a level: which event plays which clip on which source, the rebound pitch
// rising with the bar rebounds only, the random volume, a scene without its sound manager, and the
// music animation turning from where it stands.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/Tandrel/game/Sounds.h"
#include "Tests/Scripts/Tandrel/GameAnimators.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using Oxbind::Ref;
using QuarnEngine::AudioClip;
using QuarnEngine::AudioSource;
using namespace Oxbind::Literals;

namespace
{
// What one PlayOneShot call asked of the engine.
struct OneShot
{
    // Plain pointers used for comparison. They do not keep the objects alive; the clips and
    // sources are held by the components in the fixture's statics.
    AudioSource* source;
    AudioClip* clip;
    float volumeScale;
    // Copied at the moment of the call, because a later rebound or level start changes the pitch
    // of the same source.
    float pitch;
};

// Filled by the recording call and emptied by TakeOneShots; SetUp clears it as well, because it
// outlives a test.
std::vector<OneShot> gOneShots;
using PlayOneShotCall = void (*)(AudioSource*, AudioClip*, float);
// The engine's own function, stored here by RouteInternalCall so that the recorder can pass the
// call on.
PlayOneShotCall gPlayOneShot = nullptr;
// The key under which the call is routed: type, method and parameter types have to match the
// registered name to the letter.
constexpr const char kPlayOneShot[] = "QuarnEngine.AudioSource::PlayOneShot(QuarnEngine.AudioClip,System.Single)";

// Notes the request first and then forwards it, so the sound still takes its normal way through
// the engine. A null source is noted with pitch 0 instead of being read.
void RecordedPlayOneShot(AudioSource* source, AudioClip* clip, float volumeScale)
{
    gOneShots.push_back({source, clip, volumeScale, source != nullptr ? source->get_pitch() : 0.0F});
    Oxbind::CallInternal(gPlayOneShot, source, clip, volumeScale);
}

// Fixture that puts a recorder in front of PlayOneShot and builds the sound components. A test
// raises a game event, the trigger asks for its clip, and TakeOneShots turns the recorded pointers
// into readable names. AddSounds has to run before that, since the names are found by comparing
// with its components.
class SoundScripts : public GameScripts
{
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        // Before any script plays a sound, so the scripts' slot resolves to the recording call.
        RouteInternalCall(kPlayOneShot, &RecordedPlayOneShot, gPlayOneShot);
        gOneShots.clear();
    }

    // A new object for each call: clips are told apart by identity, not by content.
    static Ref<AudioClip> Clip() { return Oxbind::New<AudioClip>(); }

    // The sound manager with its shared source, and each trigger with a clip of its own; the bounce
    // and bar sounds on sources of their own.
    void AddSounds(GameScene& scene)
    {
        using namespace Tandrel;
        // Everything is created inactive and activated at the end, so no component wakes with its
        // clip or source unset. Launch, game over and level start get no source of their own and
        // play on the manager's shared one.
        s_Manager = Inactive("Sounds")->AddComponent<SoundManager>();
        s_Manager->soundAudioSource = s_Manager->get_gameObject()->AddComponent<AudioSource>();
        scene.managers->soundManager = s_Manager;
        s_Bounce = Inactive("Bounce")->AddComponent<SoundOnBallBounce>();
        s_Bounce->audioSource = s_Bounce->get_gameObject()->AddComponent<AudioSource>();
        s_Bounce->sound = Clip();
        s_Launch = Inactive("Launch")->AddComponent<SoundOnBallLaunch>();
        s_Launch->sound = Clip();
        s_Bar = Inactive("Bar sound")->AddComponent<SoundOnBounceZoneBarActivation>();
        s_Bar->audioSource = s_Bar->get_gameObject()->AddComponent<AudioSource>();
        s_Bar->sound = Clip();
        s_GameOver = Inactive("Game over")->AddComponent<SoundOnGameOver>();
        s_GameOver->sound = Clip();
        s_StartLevel = Inactive("Start level")->AddComponent<SoundOnStartLevel>();
        s_StartLevel->sound = Clip();
        Activate(s_Manager);
        Activate(s_Bounce);
        Activate(s_Launch);
        Activate(s_Bar);
        Activate(s_GameOver);
        Activate(s_StartLevel);
    }

    // "<clip> on <source>" for each one-shot since the last call.
    std::vector<std::string> TakeOneShots()
    {
        // Reading also empties the list, so each step of a test is compared with its own sounds
        // and not with those of earlier steps.
        std::vector<std::string> played;
        for (const OneShot& shot : gOneShots)
            played.push_back(ClipName(shot.clip) + " on " + SourceName(shot.source));
        gOneShots.clear();
        return played;
    }

    // Statics: the collector scans them, not the fixture on the C++ heap.
    static inline Ref<Tandrel::SoundManager> s_Manager;
    static inline Ref<Tandrel::SoundOnBallBounce> s_Bounce;
    static inline Ref<Tandrel::SoundOnBallLaunch> s_Launch;
    static inline Ref<Tandrel::SoundOnBounceZoneBarActivation> s_Bar;
    static inline Ref<Tandrel::SoundOnGameOver> s_GameOver;
    static inline Ref<Tandrel::SoundOnStartLevel> s_StartLevel;

private:
    // A clip that belongs to none of the five triggers gives "?", which matches no expected text
    // and so shows up as a failure.
    std::string ClipName(AudioClip* clip) const
    {
        const std::pair<Ref<AudioClip>, const char*> names[] = {{s_Bounce->sound, "bounce"},
                                                                {s_Launch->sound, "launch"},
                                                                {s_Bar->sound, "bar"},
                                                                {s_GameOver->sound, "game over"},
                                                                {s_StartLevel->sound, "start"}};
        for (const auto& [known, name] : names)
            if (known.Get() == clip)
                return name;
        return "?";
    }
    // Tells the three sources apart by pointer; a null or foreign source gives "?".
    std::string SourceName(AudioSource* source) const
    {
        if (source == s_Manager->soundAudioSource.Get())
            return "shared";
        if (source == s_Bounce->audioSource.Get())
            return "bounce source";
        if (source == s_Bar->audioSource.Get())
            return "bar source";
        return "?";
    }
};

TEST_F(SoundScripts, EachEventPlaysItsClipOnceOnItsSource)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    AddSounds(scene);
    // The order of the rows matters, as they share one scene. The second exit finds the level
    // already over and plays nothing, and the level start after it plays again. The lambdas
    // capture nothing, which lets them be stored as plain function pointers.
    const struct
    {
        const char* event;
        void (*raise)(GameScene&);
        std::vector<std::string> played;
    } steps[] = {
        {"level start", [](GameScene& s) { s.game->StartLevel(); }, {"start on shared"}},
        {"launch", [](GameScene& s) { s.ballManager->NotifyBallLaunch(); }, {"launch on shared"}},
        {"bar raise", [](GameScene& s) { s.barManager->NotifyActiveBar(); }, {"bar on bar source"}},
        {"rebound", [](GameScene& s) { s.ballManager->NotifyBallBounce(1, 0, false); }, {"bounce on bounce source"}},
        {"game over", [](GameScene& s) { s.ballManager->NotifyBallExit(); }, {"game over on shared"}},
        {"second exit of the level", [](GameScene& s) { s.ballManager->NotifyBallExit(); }, {}},
        {"next level start", [](GameScene& s) { s.game->StartLevel(); }, {"start on shared"}},
    };
    for (const auto& step : steps)
    {
        step.raise(scene);
        EXPECT_EQ(TakeOneShots(), step.played) << step.event;
    }
    EXPECT_EQ(NullReferenceErrors(), 0);
}

TEST_F(SoundScripts, TheReboundPitchRisesWithTheBarReboundsOnlyUpToItsMaximum)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    AddSounds(scene);
    scene.game->StartLevel();
    // Drops the level start's sound, so the loop can demand exactly one entry per rebound.
    TakeOneShots();
    Ref<AudioSource> source = s_Bounce->audioSource;
    EXPECT_EQ(source->get_pitch(), 0.5F) << "the level start sets the minimum";
    // Rebounds as the ball reports them: the count of all rebounds, of the bar rebounds, and which.
    const struct
    {
        int bounceCount, bounceBackCount;
        bool bottomBar;
        float pitch;
    } rebounds[] = {
        {1, 0, false, 0.5F},
        {2, 1, true, 0.5F + 3.5F / 90.0F},
        {3, 1, false, 0.5F + 3.5F / 90.0F},
        {7, 45, true, 2.25F},
        {8, 89, true, 0.5F + 3.5F * 89.0F / 90.0F},
        {9, 90, true, 4.0F},
        {10, 90, false, 4.0F},
        {11, 150, true, 4.0F},
    };
    for (const auto& r : rebounds)
    {
        SCOPED_TRACE(testing::Message() << r.bounceCount << " rebounds, " << r.bounceBackCount << " on the bar");
        // Looks ahead at the random number that the trigger is about to draw, so it has to come
        // before the notification. The volume is half of a value between 0.6 and 1.0, hence the
        // bounds 0.3 and 0.5 below.
        const float volume = 0.5F * PeekRange(0.6F, 1.0F);
        scene.ballManager->NotifyBallBounce(r.bounceCount, r.bounceBackCount, r.bottomBar);
        ASSERT_EQ(gOneShots.size(), 1u);
        EXPECT_NEAR(gOneShots[0].pitch, r.pitch, 1e-6F) << "the rebound's own sound at the new pitch";
        EXPECT_NEAR(source->get_pitch(), r.pitch, 1e-6F);
        EXPECT_EQ(gOneShots[0].volumeScale, volume);
        EXPECT_GT(gOneShots[0].volumeScale, 0.3F);
        EXPECT_LE(gOneShots[0].volumeScale, 0.5F);
        EXPECT_EQ(TakeOneShots(), std::vector<std::string>{"bounce on bounce source"});
    }
    // Compared without tolerance, unlike the steps on the way up: the limit has to be met exactly.
    EXPECT_EQ(source->get_pitch(), 4.0F) << "exactly the maximum from the 90th bar rebound";
    scene.game->StartLevel();
    EXPECT_EQ(source->get_pitch(), 0.5F) << "back to the minimum at the next level start";
}

TEST_F(SoundScripts, WithoutASoundManagerEachTriggerFailsAloneAndTheLevelGoesOn)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    AddSounds(scene);
    // Taken away after the triggers are active, so the lookup fails when an event arrives and not
    // while the scene is set up.
    scene.managers->soundManager = nullptr;
    // Gives the score a value other than 0, without which the check after the level start would
    // prove nothing.
    scene.score->IncrementScore();
    scene.game->StartLevel();
    EXPECT_EQ(scene.score->get_Score(), 0) << "the later hooks still ran";
    // The reset to the lowest pitch does not depend on the manager either.
    EXPECT_EQ(s_Bounce->audioSource->get_pitch(), 0.5F);
    scene.ballManager->NotifyBallLaunch();
    scene.ballManager->NotifyBallBounce(1, 1, true);
    scene.barManager->NotifyActiveBar();
    scene.ballManager->NotifyBallExit();
    // The bounce sound set its pitch before it looked the manager up.
    EXPECT_NEAR(s_Bounce->audioSource->get_pitch(), 0.5F + 3.5F / 90.0F, 1e-6F);
    // The bounce and bar triggers have sources of their own, yet they too play nothing without the
    // manager.
    EXPECT_TRUE(gOneShots.empty());
    // One error for each of the five events raised: level start, launch, rebound, bar raise and
    // exit.
    EXPECT_EQ(NullReferenceErrors(), 5);
}

TEST_F(SoundScripts, TheMusicTurnsForwardAtTheGameOverAndBackAtTheLevelStartFromWhereItStands)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<QuarnEngine::GameObject> musicObject = Inactive("Music");
    Ref<QuarnEngine::Animator> animator = musicObject->AddComponent<QuarnEngine::Animator>();
    // The animator helpers below find the engine's side of the animator by this id.
    const int id = animator->GetInstanceID();
    GiveOneStateController(id, 1.0F);
    Ref<Tandrel::MusicController> music = musicObject->AddComponent<Tandrel::MusicController>();
    music->animator = animator;
    Activate(music);
    Frame();

    // Each turn starts from the time the animation stands at, brought into [0, 1]: frames of 1/60 s
    // between the turns, a clip of one second; the play lands at the first evaluation after the turn,
    // which does not yet advance it.
    const struct
    {
        const char* step;
        void (*raise)(GameScene&);
        int framesAfter;
        float speed;
    } steps[] = {
        {"first level start: backward from where it stands", [](GameScene& s) { s.game->StartLevel(); }, 6, -1.0F},
        {"game over: forward from its start, not from before it", [](GameScene& s) { s.ballManager->NotifyBallExit(); }, 30, 1.0F},
        {"level start: backward from where it got to", [](GameScene& s) { s.game->StartLevel(); }, 12, -1.0F},
        {"game over right after: forward from where it got to", [](GameScene& s) { s.ballManager->NotifyBallExit(); }, 120, 1.0F},
        {"level start after the end: backward from its end", [](GameScene& s) { s.game->StartLevel(); }, 15, -1.0F},
    };
    for (const auto& step : steps)
    {
        // Read before the event, because the turn replaces the time the animation stands at.
        const float before = AnimatorNormalizedTime(id);
        step.raise(scene);
        Frames(step.framesAfter);
        // The time runs on below 0 and above 1, so the expected starting point is clamped here in
        // the same way as the turn does it.
        const float from = before < 0.0F ? 0.0F : (before > 1.0F ? 1.0F : before);
        EXPECT_EQ(AnimatorSpeed(id), step.speed) << step.step;
        // One frame fewer than were run, because the first evaluation only places the animation at
        // its starting point.
        EXPECT_NEAR(AnimatorNormalizedTime(id), from + step.speed * static_cast<float>(step.framesAfter - 1) / 60.0F, 1e-3F)
            << step.step << ", from " << before;
    }
    // The last turn came from beyond the end. Had it started from 2.283 unclamped, fourteen frames
    // back would still leave the time above 1.
    EXPECT_LT(AnimatorNormalizedTime(id), 1.0F);
    EXPECT_EQ(NullReferenceErrors(), 0);
}
} // namespace
