#pragma once

// The engine with an audio manager over the kit's buffer output, which tests pull frames from, and
// the test sounds the audio tests play.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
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
        if (m_Manager)
            DestroySingleObject(m_Manager);
        SetManagerPtrInContext(kAudioManager, nullptr);
        SetManagerPtrInContext(kPlayerSettings, nullptr);
        AudioKit::ResetDriverList();
        AudioKit::ClearInjectedFailures();
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT);
        SetupArgv(0, nullptr);
        EngineFixture::TearDown();
    }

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

    static double Rms(const std::vector<float>& stereo)
    {
        double sum = 0;
        for (size_t i = 0; i < stereo.size(); i += 2)
            sum += double(stereo[i]) * stereo[i];
        return std::sqrt(sum / double(stereo.size() / 2));
    }

    std::vector<float> Pull(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(AudioKit::OK, m_Manager->GetFMODSystem()->mix(out.data(), frames));
        return out;
    }

    AudioKit::Sound* MemorySound(const std::vector<unsigned char>& bytes)
    {
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(bytes.size());
        return m_Manager->CreateFMODSound(bytes.data(), info, AudioKit::MODE_OPENMEMORY | AudioKit::MODE_CREATESAMPLE, false);
    }

    AudioManager* m_Manager = nullptr;
    PlayerSettings* m_Settings = nullptr;
};
