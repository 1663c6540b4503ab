/*
 * Brings up an engine for each test with audio sent to the kit's buffer output, so sound is
 * computed when a test asks for frames instead of being played. The base fixture sets the output
 * override before it can make a manager, and its helpers measure and mix through the manager kept
 * in m_Manager. The derived fixture starts a manager during set-up and records the game objects
 * and clips it makes, because they have to be destroyed while that manager still exists. Tear-down
 * therefore runs from scene objects to clips, then the manager, and the engine last.
 */
#pragma once

// The engine with an audio manager over the kit's buffer output, which tests pull frames from, and
// the test sounds the audio tests play.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Support/EngineFixture.h"

class AudioManagerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // gtest's per-thread trace list is made on the first trace; made inside a test, it would
        // live in the engine's memory, which each test's run-time clean-up takes down.
        {
            SCOPED_TRACE("");
        }
        EngineFixture::SetUp();
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_BUFFER);
        SetupArgv(0, nullptr);
    }

    void TearDown() override
    {
        // A test may end without having made a manager, so the pointer can still be null here.
        if (m_Manager)
            DestroySingleObject(m_Manager);
        // Empties the slot after the manager is destroyed, so the rest of tear-down cannot reach
        // the dead object through it.
        SetManagerPtrInContext(kAudioManager, nullptr);
        SetManagerPtrInContext(kPlayerSettings, nullptr);
        AudioKit::ResetDriverList();
        AudioKit::ClearInjectedFailures();
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT);
        SetupArgv(0, nullptr);
        EngineFixture::TearDown();
    }

    // Makes and registers the manager but does not wake it; a test that needs the sound system
    // calls AwakeFromLoad itself. TearDown destroys just the manager held in m_Manager, so call
    // this once per test.
    AudioManager& NewManager()
    {
        m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID_AudioManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kAudioManager, m_Manager);
        return *m_Manager;
    }

    PlayerSettings& NewPlayerSettings()
    {
        Object* settings = Object::Produce(ClassID_PlayerSettings, 0, kMemBaseObject, kObjectCreateLocked);
        SetManagerPtrInContext(kPlayerSettings, settings);
        m_Settings = static_cast<PlayerSettings*>(settings);
        return *m_Settings;
    }

    // A 1 s 440 Hz sine, 16-bit mono at 48 kHz, as WAV bytes.
    static std::vector<unsigned char> SineWav() { return MakeSineWav(440, 48000, 48000); }

    // Measures the left channel only: the samples are interleaved, so the step of two skips the
    // right one. For {0.5, 0, -0.5, 0} the sum is 0.5 over two frames, giving 0.5. Needs at least
    // one frame, since the sum is divided by the frame count.
    static double Rms(const std::vector<float>& stereo)
    {
        double sum = 0;
        for (size_t i = 0; i < stereo.size(); i += 2)
            sum += double(stereo[i]) * stereo[i];
        return std::sqrt(sum / double(stereo.size() / 2));
    }

    // Mixes the next frames on the calling thread. The buffer holds two floats per frame, so 480
    // frames return 960 values.
    std::vector<float> Pull(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(AudioKit::OK, m_Manager->GetFMODSystem()->mix(out.data(), frames));
        return out;
    }

    AudioKit::Sound* MemorySound(const std::vector<unsigned char>& bytes)
    {
        AudioKit::CreateSoundExInfo info;
        // A memory pointer carries no size, so the length has to travel in the info struct.
        info.length = unsigned(bytes.size());
        return m_Manager->CreateFMODSound(bytes.data(), info, AudioKit::MODE_OPENMEMORY | AudioKit::MODE_CREATESAMPLE, false);
    }

    AudioManager* m_Manager = nullptr;
    PlayerSettings* m_Settings = nullptr;
};

// A started manager with sources, listeners and clips made by the test and destroyed after it.
class AudioSourceTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        EnsureTestTimeManager();
        AudioManager& manager = NewManager();
        manager.AwakeFromLoad(kDefaultAwakeFromLoad);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use the system
        // without checking it; TearDown still runs.
        ASSERT_NE(nullptr, manager.GetFMODSystem());
    }

    void TearDown() override
    {
        // Sources go before the clips they were given, and both before the base class destroys the
        // manager.
        for (Quarn::GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        AudioManagerTest::TearDown();
    }

    // A decoded 2D or 3D clip of the WAV bytes.
    AudioClip& Clip(const std::vector<unsigned char>& wav, bool threeD = false)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked));
        // Recorded before the decode is checked, so a clip that fails to load is destroyed as
        // well.
        m_Clips.push_back(clip);
        EXPECT_TRUE(clip->SetAudioData(wav.data(), unsigned(wav.size()), threeD, false, 0, false, AudioKit::SOUND_TYPE_WAV,
                                       AudioKit::SOUND_FORMAT_PCM16));
        return *clip;
    }

    AudioSource& Source(AudioClip* clip, const Vector3f& position = Vector3f::zero)
    {
        Quarn::GameObject& gameObject = NewGameObject("source");
        m_Objects.push_back(&gameObject);
        gameObject.GetComponentTransform().SetPosition(position);
        AudioSource& source = AddComponentOfClass<AudioSource>(gameObject, ClassID_AudioSource);
        source.SetAudioClip(clip);
        return source;
    }

    AudioListener& Listener(const Vector3f& position = Vector3f::zero)
    {
        Quarn::GameObject& gameObject = NewGameObject("listener");
        m_Objects.push_back(&gameObject);
        gameObject.GetComponentTransform().SetPosition(position);
        return AddComponentOfClass<AudioListener>(gameObject, ClassID_AudioListener);
    }

    static float Volume(AudioKit::Channel channel)
    {
        // Starts below any valid volume, so a failed read cannot pass for silence.
        float volume = -1;
        EXPECT_EQ(AudioKit::OK, channel.getVolume(&volume));
        return volume;
    }

    // Counts in samples, not milliseconds: half a second into a 48 kHz clip is 24000.
    static unsigned Position(AudioKit::Channel channel)
    {
        unsigned position = 0;
        channel.getPosition(&position, AudioKit::TIMEUNIT_PCM);
        return position;
    }

    uint64_t Clock() const { return m_Manager->GetDSPClock(); }

    std::vector<Quarn::GameObject*> m_Objects;
    std::vector<AudioClip*> m_Clips;
};
