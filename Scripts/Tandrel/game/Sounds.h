// Tandrel.SoundManager gives the game's one-shot sounds a shared audio source; the five trigger
// components each play a clip at one game event (level start, launch, every rebound with the pitch
// rising with the bar rebounds, bar raise, game over); Tandrel.MusicController turns the music's
// animation forward at the game over and backward at the level start.
#pragma once

#include <cstdint>

#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace QuarnEngine
{
class Animator;
class AudioClip;
class AudioSource;
}

namespace Tandrel
{
class BallManager;
class BounceZoneBarManager;

class SoundManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SoundManager, QuarnEngine::MonoBehaviour)
public:
    Ref<QuarnEngine::AudioSource> soundAudioSource;

    // One-shots: they mix over what the source already plays.
    void PlaySound(Ref<QuarnEngine::AudioClip> clip);
    void PlaySound(Ref<QuarnEngine::AudioClip> clip, Ref<QuarnEngine::AudioSource> audioSource);
    void PlaySound(Ref<QuarnEngine::AudioClip> clip, Ref<QuarnEngine::AudioSource> audioSource, float volumeScale);
};

class SoundOnBallBounce : public GameBehaviour
{
    OXBIND_CLASS(SoundOnBallBounce, GameBehaviour)
public:
    Ref<QuarnEngine::AudioClip> sound;
    Ref<QuarnEngine::AudioSource> audioSource;
    float pitchMultiplierMin = 0.5F;
    float pitchMultiplierMax = 4.0F;
    int32_t bounceCountPitchMultiplierMax = 90;
    float volumeScale = 0.5F;
    float randomVolumeScaleMin = 0.6F;
    float randomVolumeScaleMax = 1.0F;

    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    Ref<BallManager> get_BallManager();
    Ref<SoundManager> get_SoundManager();
    void OnBallBounce(int32_t bounceCount, int32_t bounceBackCount, bool bottomBar);
};

class SoundOnBallLaunch : public GameBehaviour
{
    OXBIND_CLASS(SoundOnBallLaunch, GameBehaviour)
public:
    Ref<QuarnEngine::AudioClip> sound;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    Ref<BallManager> get_BallManager();
    Ref<SoundManager> get_SoundManager();
    void OnBallLaunch();
};

class SoundOnBounceZoneBarActivation : public GameBehaviour
{
    OXBIND_CLASS(SoundOnBounceZoneBarActivation, GameBehaviour)
public:
    Ref<QuarnEngine::AudioClip> sound;
    Ref<QuarnEngine::AudioSource> audioSource;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    Ref<BounceZoneBarManager> get_BounceZoneBarManager();
    Ref<SoundManager> get_SoundManager();
    void OnActiveBar();
};

class SoundOnGameOver : public GameBehaviour
{
    OXBIND_CLASS(SoundOnGameOver, GameBehaviour)
public:
    Ref<QuarnEngine::AudioClip> sound;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    Ref<SoundManager> get_SoundManager();
    void OnGameOver();
};

class SoundOnStartLevel : public GameBehaviour
{
    OXBIND_CLASS(SoundOnStartLevel, GameBehaviour)
public:
    Ref<QuarnEngine::AudioClip> sound;

    void OnStartLevel() override;

private:
    Ref<SoundManager> get_SoundManager();
};

class MusicController : public GameBehaviour
{
    OXBIND_CLASS(MusicController, GameBehaviour)
public:
    Ref<QuarnEngine::Animator> animator;

    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    void OnGameOver();
    void ClampPlay();
};
} // namespace Tandrel
