/*
 * Turns game events into sounds. The trigger components subscribe in OnAwake and unsubscribe in
 * OnAwakeEnd, except SoundOnStartLevel, which needs just the OnStartLevel override; when
 * triggered, each looks up the SoundManager and hands it a clip. Launch, level start and game over
 * use the manager's shared source, while bounces and bar activation pass a source of their own.
 * MusicController does not go through SoundManager: it sets the direction of an animator and
 * restarts it from its current position.
 */
#include "Scripts/Tandrel/game/Sounds.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/SceneManagers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::NewDelegate;
using Oxbind::Overload;
using QuarnEngine::AudioClip;
using QuarnEngine::AudioSource;
using QuarnEngine::Mathf;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace Tandrel
{
// Plays on the shared source, so the pitch and volume set on that source apply to every clip sent
// this way.
void SoundManager::PlaySound(Ref<AudioClip> clip)
{
    soundAudioSource->PlayOneShot(clip);
}

// Plays on the caller's source and leaves soundAudioSource unused, which lets a trigger alter its
// own source without affecting the shared sounds.
void SoundManager::PlaySound(Ref<AudioClip> clip, Ref<AudioSource> audioSource)
{
    audioSource->PlayOneShot(clip);
}

// volumeScale applies to this one shot; the source's own volume setting is not changed.
void SoundManager::PlaySound(Ref<AudioClip> clip, Ref<AudioSource> audioSource, float volumeScale)
{
    audioSource->PlayOneShot(clip, volumeScale);
}

// Looked up at each call rather than kept in a field, so OnAwakeEnd can find out whether the
// manager still exists.
Ref<BallManager> SoundOnBallBounce::get_BallManager()
{
    return LookUp(&SceneManagers::ballManager);
}

Ref<SoundManager> SoundOnBallBounce::get_SoundManager()
{
    return LookUp(&SceneManagers::soundManager);
}

void SoundOnBallBounce::OnAwake()
{
    Subscribe(get_BallManager()->onBallBounce, NewDelegate<BallBounceEvent>(this, &SoundOnBallBounce::OnBallBounce));
}

void SoundOnBallBounce::OnAwakeEnd()
{
    // The ball manager may be gone before this component ends, so the lookup is tested first. The
    // delegate must name the same object and method as the one added in OnAwake.
    Ref<BallManager> ballManager = get_BallManager();
    if (Object::op_Inequality(ballManager, nullptr))
        Unsubscribe(ballManager->onBallBounce, NewDelegate<BallBounceEvent>(this, &SoundOnBallBounce::OnBallBounce));
}

void SoundOnBallBounce::OnStartLevel()
{
    // Undoes the rise of the previous level, so the source is at the lowest pitch before any
    // bounce of the new one.
    audioSource->set_pitch(pitchMultiplierMin);
}

// The total bounce count and the bottom bar flag are ignored; pitch depends on bounceBackCount
// alone. Both operands are cast to float, because an integer division would give 0 until the
// maximum is reached. bounceCountPitchMultiplierMax must be above 0.
void SoundOnBallBounce::OnBallBounce(int32_t, int32_t bounceBackCount, bool)
{
    // Only the bar rebounds of the level raise the pitch; the sides and the top sound at the current one.
    const float t = Mathf::Clamp01(static_cast<float>(bounceBackCount) / static_cast<float>(bounceCountPitchMultiplierMax));
    // With the default fields, 0 rebounds give pitch 0.5, 45 give t = 0.5 and pitch 2.25, and 90
    // or more stay at 4. Pitch belongs to the source and is not passed with the clip, so it has to
    // be set before the sound is played.
    audioSource->set_pitch(Mathf::Lerp(pitchMultiplierMin, pitchMultiplierMax, t));
    // Varies the loudness so that repeated bounces do not sound identical. With the defaults the
    // result lies between 0.5 * 0.6 = 0.3 and 0.5 * 1.0 = 0.5.
    const float volume = volumeScale * QuarnEngine::Random::Range(randomVolumeScaleMin, randomVolumeScaleMax);
    get_SoundManager()->PlaySound(sound, audioSource, volume);
}

Ref<BallManager> SoundOnBallLaunch::get_BallManager()
{
    return LookUp(&SceneManagers::ballManager);
}

Ref<SoundManager> SoundOnBallLaunch::get_SoundManager()
{
    return LookUp(&SceneManagers::soundManager);
}

void SoundOnBallLaunch::OnAwake()
{
    // Launch has an event of its own on the ball manager, separate from onBallBounce, so a launch
    // does not pass through the pitch rule above.
    Subscribe(get_BallManager()->onBallLaunch, NewDelegate<GameEvent>(this, &SoundOnBallLaunch::OnBallLaunch));
}

void SoundOnBallLaunch::OnAwakeEnd()
{
    Ref<BallManager> ballManager = get_BallManager();
    if (Object::op_Inequality(ballManager, nullptr))
        Unsubscribe(ballManager->onBallLaunch, NewDelegate<GameEvent>(this, &SoundOnBallLaunch::OnBallLaunch));
}

void SoundOnBallLaunch::OnBallLaunch()
{
    // Uses the shared source, so the rising bounce pitch does not carry over as long as the bounce
    // component is given a different source.
    get_SoundManager()->PlaySound(sound);
}

Ref<BounceZoneBarManager> SoundOnBounceZoneBarActivation::get_BounceZoneBarManager()
{
    return LookUp(&SceneManagers::bounceZoneBarManager);
}

Ref<SoundManager> SoundOnBounceZoneBarActivation::get_SoundManager()
{
    return LookUp(&SceneManagers::soundManager);
}

void SoundOnBounceZoneBarActivation::OnAwake()
{
    // The event comes from the bar manager, which must be reachable through SceneManagers by the
    // time this runs.
    Subscribe(get_BounceZoneBarManager()->onActiveBar, NewDelegate<GameEvent>(this, &SoundOnBounceZoneBarActivation::OnActiveBar));
}

void SoundOnBounceZoneBarActivation::OnAwakeEnd()
{
    // The same teardown rule as for the ball manager: look up again, test, then unsubscribe.
    Ref<BounceZoneBarManager> barManager = get_BounceZoneBarManager();
    if (Object::op_Inequality(barManager, nullptr))
        Unsubscribe(barManager->onActiveBar, NewDelegate<GameEvent>(this, &SoundOnBounceZoneBarActivation::OnActiveBar));
}

void SoundOnBounceZoneBarActivation::OnActiveBar()
{
    // Plays at full volume scale on the component's own source, whose pitch this class never
    // changes.
    get_SoundManager()->PlaySound(sound, audioSource);
}

Ref<SoundManager> SoundOnGameOver::get_SoundManager()
{
    return LookUp(&SceneManagers::soundManager);
}

void SoundOnGameOver::OnAwake()
{
    // The subscription is to the game itself; the SoundManager is not needed until the event
    // fires.
    Subscribe(get_Game()->onGameOver, NewDelegate<GameEvent>(this, &SoundOnGameOver::OnGameOver));
}

void SoundOnGameOver::OnAwakeEnd()
{
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, NewDelegate<GameEvent>(this, &SoundOnGameOver::OnGameOver));
}

void SoundOnGameOver::OnGameOver()
{
    // The SoundManager is looked up here without a null test, so it has to exist whenever the game
    // can end.
    get_SoundManager()->PlaySound(sound);
}

Ref<SoundManager> SoundOnStartLevel::get_SoundManager()
{
    return LookUp(&SceneManagers::soundManager);
}

// Reached through the virtual call for a level start, so this class has no delegate to remove at
// its end.
void SoundOnStartLevel::OnStartLevel()
{
    get_SoundManager()->PlaySound(sound);
}

void MusicController::OnAwake()
{
    // Only the game over needs a delegate; the turn back to the start arrives through
    // OnStartLevel.
    Subscribe(get_Game()->onGameOver, NewDelegate<GameEvent>(this, &MusicController::OnGameOver));
}

void MusicController::OnAwakeEnd()
{
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, NewDelegate<GameEvent>(this, &MusicController::OnGameOver));
}

void MusicController::OnStartLevel()
{
    // A negative speed runs the animation backward, undoing what the game over played forward. If
    // the level restarts midway, it turns around from the point reached instead of jumping.
    animator->set_speed(-1.0F);
    ClampPlay();
}

void MusicController::OnGameOver()
{
    // Speed sets the direction and ClampPlay the position, so both are needed for a clean turn.
    animator->set_speed(1.0F);
    ClampPlay();
}

void MusicController::ClampPlay()
{
    // A finished or not yet started animation turns from its end, not from beyond it.
    const float t = Mathf::Clamp01(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime());
    // Normalized time counts whole lengths and can pass 1. If it had reached 2.6, playing backward
    // from there would take 1.6 lengths before anything changed; clamped to 1, the reverse shows
    // at once. A value of -0.4 becomes 0 in the same way, and 0.3 is kept.
    animator->Play(0, 0, t);
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, SoundManager)
void Tandrel::SoundManager::Bind(ClassBuilder<SoundManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/SoundManager"_s);
    c.Field("soundAudioSource", &SoundManager::soundAudioSource);
    // The name PlaySound alone is ambiguous as a member pointer, so Overload picks each version by
    // its signature. All three are bound under the same name and differ by their parameters.
    c.Method("PlaySound", Overload<void(Ref<AudioClip>), SoundManager>(&SoundManager::PlaySound));
    c.Method("PlaySound", Overload<void(Ref<AudioClip>, Ref<AudioSource>), SoundManager>(&SoundManager::PlaySound));
    c.Method("PlaySound", Overload<void(Ref<AudioClip>, Ref<AudioSource>, float), SoundManager>(&SoundManager::PlaySound));
}

OXBIND_DEFINE_CLASS(Tandrel, SoundOnBallBounce)
void Tandrel::SoundOnBallBounce::Bind(ClassBuilder<SoundOnBallBounce>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/SoundOnBallBounce"_s);
    c.Field("sound", &SoundOnBallBounce::sound);
    c.Field("audioSource", &SoundOnBallBounce::audioSource);
    // The pitch and volume settings are bound as fields, so the header's numbers are just defaults
    // and the results can differ per component.
    c.Field("pitchMultiplierMin", &SoundOnBallBounce::pitchMultiplierMin);
    c.Field("pitchMultiplierMax", &SoundOnBallBounce::pitchMultiplierMax);
    c.Field("bounceCountPitchMultiplierMax", &SoundOnBallBounce::bounceCountPitchMultiplierMax);
    c.Field("volumeScale", &SoundOnBallBounce::volumeScale);
    c.Field("randomVolumeScaleMin", &SoundOnBallBounce::randomVolumeScaleMin);
    c.Field("randomVolumeScaleMax", &SoundOnBallBounce::randomVolumeScaleMax);
    c.Override("OnStartLevel", &SoundOnBallBounce::OnStartLevel);
    c.Override("OnAwake", &SoundOnBallBounce::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &SoundOnBallBounce::OnAwakeEnd, Access::Protected);
    c.Property("BallManager", &SoundOnBallBounce::get_BallManager, Access::Private);
    c.Property("SoundManager", &SoundOnBallBounce::get_SoundManager, Access::Private);
    // Private members carry Access::Private here to match the header; public ones omit the
    // argument.
    c.Method("OnBallBounce", &SoundOnBallBounce::OnBallBounce, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, SoundOnBallLaunch)
void Tandrel::SoundOnBallLaunch::Bind(ClassBuilder<SoundOnBallLaunch>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/SoundOnBallLaunch"_s);
    c.Field("sound", &SoundOnBallLaunch::sound);
    c.Override("OnAwake", &SoundOnBallLaunch::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &SoundOnBallLaunch::OnAwakeEnd, Access::Protected);
    c.Property("BallManager", &SoundOnBallLaunch::get_BallManager, Access::Private);
    c.Property("SoundManager", &SoundOnBallLaunch::get_SoundManager, Access::Private);
    c.Method("OnBallLaunch", &SoundOnBallLaunch::OnBallLaunch, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, SoundOnBounceZoneBarActivation)
void Tandrel::SoundOnBounceZoneBarActivation::Bind(ClassBuilder<SoundOnBounceZoneBarActivation>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/SoundOnBounceZoneBarActivation"_s);
    c.Field("sound", &SoundOnBounceZoneBarActivation::sound);
    c.Field("audioSource", &SoundOnBounceZoneBarActivation::audioSource);
    c.Override("OnAwake", &SoundOnBounceZoneBarActivation::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &SoundOnBounceZoneBarActivation::OnAwakeEnd, Access::Protected);
    c.Property("BounceZoneBarManager", &SoundOnBounceZoneBarActivation::get_BounceZoneBarManager, Access::Private);
    c.Property("SoundManager", &SoundOnBounceZoneBarActivation::get_SoundManager, Access::Private);
    c.Method("OnActiveBar", &SoundOnBounceZoneBarActivation::OnActiveBar, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, SoundOnGameOver)
void Tandrel::SoundOnGameOver::Bind(ClassBuilder<SoundOnGameOver>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/SoundOnGameOver"_s);
    c.Field("sound", &SoundOnGameOver::sound);
    c.Override("OnAwake", &SoundOnGameOver::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &SoundOnGameOver::OnAwakeEnd, Access::Protected);
    c.Property("SoundManager", &SoundOnGameOver::get_SoundManager, Access::Private);
    c.Method("OnGameOver", &SoundOnGameOver::OnGameOver, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, SoundOnStartLevel)
void Tandrel::SoundOnStartLevel::Bind(ClassBuilder<SoundOnStartLevel>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/SoundOnStartLevel"_s);
    c.Field("sound", &SoundOnStartLevel::sound);
    c.Override("OnStartLevel", &SoundOnStartLevel::OnStartLevel);
    // No OnAwake or OnAwakeEnd is bound, since this class overrides neither.
    c.Property("SoundManager", &SoundOnStartLevel::get_SoundManager, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, MusicController)
void Tandrel::MusicController::Bind(ClassBuilder<MusicController>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/MusicController"_s);
    c.Field("animator", &MusicController::animator);
    c.Override("OnStartLevel", &MusicController::OnStartLevel);
    c.Override("OnAwake", &MusicController::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &MusicController::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &MusicController::OnGameOver, Access::Private);
    // Bound although OnStartLevel and OnGameOver call it directly in C++.
    c.Method("ClampPlay", &MusicController::ClampPlay, Access::Private);
}
