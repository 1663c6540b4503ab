// Script filters: OnAudioFilterRead of a script component on an audio source's game object, called
// from a mixer thread of the test's own.

#include <gtest/gtest.h>

#include "QuarnConfig.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using namespace MonoTests;

namespace
{
class AudioScriptFilterTest : public MonoTest
{
protected:
    void SetUp() override
    {
        MonoTest::SetUp();
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_BUFFER);
        m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID_AudioManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(nullptr, m_Manager->GetFMODSystem());
        m_Audio = CreateAudioModule();
        SetIAudio(m_Audio);
    }

    void TearDown() override
    {
        g_OnAudioFilterRead = nullptr;
        if (m_GameObject)
            DestroyObjectHighLevel(m_GameObject);
        if (m_Clip)
            DestroySingleObject(m_Clip);
        DestroySingleObject(m_Manager);
        SetManagerPtrInContext(kAudioManager, nullptr);
        SetIAudio(nullptr);
        delete m_Audio;
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT);
        MonoTest::TearDown();
    }

    // A looping 2D sine on a source whose game object carries the script filter.
    MonoBehaviour& SourceWithScriptFilter()
    {
        std::vector<unsigned char> wav = MakeSineWav(375, 48000, 48000);
        m_Clip = static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked));
        EXPECT_TRUE(m_Clip->SetAudioData(wav.data(), unsigned(wav.size()), false, false, 0, false, AudioKit::SOUND_TYPE_WAV,
                                         AudioKit::SOUND_FORMAT_PCM16));
        m_GameObject = &NewGameObject("S");
        m_Source = &AddComponentOfClass<AudioSource>(*m_GameObject, ClassID_AudioSource);
        m_Source->SetAudioClip(m_Clip);
        m_Source->SetLoop(true);
        MonoBehaviour& script = *static_cast<MonoBehaviour*>(AddComponent(*m_GameObject, ClassID_MonoBehaviour, Filter::StaticClass()));
        m_Source->Play();
        m_Manager->Update();
        return script;
    }

    // One stereo block mixed on another thread, as the kit's mixer thread would.
    std::vector<float> PullOnMixerThread(unsigned frames = 1024)
    {
        std::vector<float> out(size_t(frames) * 2);
        std::thread mixer([&] { m_Manager->GetFMODSystem()->mix(out.data(), frames); });
        mixer.join();
        return out;
    }

    static double Rms(const std::vector<float>& v)
    {
        double sum = 0;
        for (float x : v)
            sum += double(x) * x;
        return std::sqrt(sum / double(v.size()));
    }

    AudioManager* m_Manager = nullptr;
    IAudio* m_Audio = nullptr;
    AudioClip* m_Clip = nullptr;
    AudioSource* m_Source = nullptr;
    Quarn::GameObject* m_GameObject = nullptr;
};

TEST_F(AudioScriptFilterTest, ScriptSeesTheStereoBlockOnTheAttachedMixerThreadAndShapesTheOutput)
{
    SourceWithScriptFilter();
    // 375 Hz repeats every 128 frames: every block has the same level.
    const double direct = Rms(PullOnMixerThread());
    ASSERT_GT(direct, 0.1);
    int32_t length = 0, channels = 0, attached = 0;
    std::thread::id thread;
    g_OnAudioFilterRead = [&](Oxbind::Array<float>& data, int32_t channelCount) {
        length = data.get_Length();
        channels = channelCount;
        thread = std::this_thread::get_id();
        attached = GetScriptingThreadAttachCount();
        for (float& x : data)
            x *= 0.5F;
    };
    const double halved = Rms(PullOnMixerThread());
    EXPECT_EQ(2048, length);
    EXPECT_EQ(2, channels);
    EXPECT_NE(std::this_thread::get_id(), thread);
    EXPECT_EQ(1, attached);
    EXPECT_NEAR(0.5, halved / direct, 1e-4);
}

TEST_F(AudioScriptFilterTest, AThrowingScriptLogsEachCallAndLeavesTheSoundAlone)
{
    SourceWithScriptFilter();
    const double direct = Rms(PullOnMixerThread());
    g_OnAudioFilterRead = [](Oxbind::Array<float>& data, int32_t) {
        data[0] = 100;
        Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("filter broke"));
    };
    LogCapture log;
    EXPECT_NEAR(direct, Rms(PullOnMixerThread()), 1e-6);
    EXPECT_NEAR(direct, Rms(PullOnMixerThread()), 1e-6);
    ASSERT_EQ(2u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("filter broke"));
}

TEST_F(AudioScriptFilterTest, DisabledScriptIsSkippedAndTogglingWhileMixingIsSafe)
{
    MonoBehaviour& script = SourceWithScriptFilter();
    std::atomic<int> calls{0};
    g_OnAudioFilterRead = [&](Oxbind::Array<float>& data, int32_t) {
        calls.fetch_add(1);
        for (float& x : data)
            x = 0;
    };
    script.SetEnabled(false);
    EXPECT_GT(Rms(PullOnMixerThread()), 0.1);
    EXPECT_EQ(0, calls.load());
    script.SetEnabled(true);
    EXPECT_EQ(0.0, Rms(PullOnMixerThread()));
    EXPECT_EQ(1, calls.load());

    // The collector stops attached threads by signals, which ThreadSanitizer holds back while the
    // main thread waits in an intercepted call (the join below): a collection then would never
    // complete. What this checks is the toggling against the mixer, so no collection runs meanwhile.
    GC_disable();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread mixer([&] {
        std::vector<float> out(2048);
        while (!stop.load())
        {
            m_Manager->GetFMODSystem()->mix(out.data(), 1024);
            blocks.fetch_add(1);
        }
    });
    // Toggle until the mixer has run a good number of blocks across the changes.
    for (int i = 0; blocks.load() < 64; ++i)
        script.SetEnabled(i % 2 == 0);
    stop = true;
    mixer.join();
    GC_enable();
    EXPECT_GE(blocks.load(), 64);
}

TEST_F(AudioScriptFilterTest, WithoutAClipTheSourcePlaysItsScriptFilterUntilTheFilterGoes)
{
    m_GameObject = &NewGameObject("G");
    AudioSource& source = AddComponentOfClass<AudioSource>(*m_GameObject, ClassID_AudioSource);
    MonoBehaviour& script = *static_cast<MonoBehaviour*>(AddComponent(*m_GameObject, ClassID_MonoBehaviour, Filter::StaticClass()));
    g_OnAudioFilterRead = [](Oxbind::Array<float>& data, int32_t) {
        for (float& x : data)
            x = 0.25F;
    };
    source.Play();
    m_Manager->Update();
    ASSERT_NE(nullptr, source.GetGeneratorDSP());
    std::vector<float> out = PullOnMixerThread();
    EXPECT_FLOAT_EQ(0.25F, out[0]);
    EXPECT_FLOAT_EQ(0.25F, out[2047]);
    // The filter's clean-up stops the source before its unit goes.
    DestroyObjectHighLevel(&script);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(nullptr, source.GetGeneratorDSP());
    EXPECT_EQ(0.0, Rms(PullOnMixerThread()));

    // A built-in filter first is no generator.
    Quarn::GameObject& other = NewGameObject("Echoing");
    AudioSource& echoing = AddComponentOfClass<AudioSource>(other, ClassID_AudioSource);
    AddComponentOfClass<AudioEchoFilter>(other, ClassID_AudioEchoFilter);
    LogCapture log;
    echoing.Play();
    EXPECT_EQ(std::vector<std::string>{"Only custom filters can be played. Please add a custom filter or an audioclip to the "
                                       "audiosource (Echoing)."},
              log.Messages());
    EXPECT_FALSE(echoing.IsPlaying());
    DestroyObjectHighLevel(&other);
}

TEST_F(AudioScriptFilterTest, StoppingTheGeneratorChannelLetsGoOfTheScriptFilter)
{
    m_GameObject = &NewGameObject("G");
    AudioSource& source = AddComponentOfClass<AudioSource>(*m_GameObject, ClassID_AudioSource);
    AddComponent(*m_GameObject, ClassID_MonoBehaviour, Filter::StaticClass());
    source.Play();
    m_Manager->Update();
    AudioKit::DSP* generator = source.GetGeneratorDSP();
    ASSERT_NE(nullptr, generator);
    void* userData = nullptr;
    ASSERT_EQ(AudioKit::OK, generator->getUserData(&userData));
    AudioCustomFilterDSP& filter = *static_cast<AudioCustomFilterDSP*>(userData);
    ASSERT_EQ(&source, filter.GetPlayingSource());

    // The channel a clip hands on is stopped by itself; a generator's goes with its unit.
    source.Stop(source.GetChannel());
    EXPECT_EQ(nullptr, source.GetGeneratorDSP());
    EXPECT_EQ(nullptr, filter.GetPlayingSource());
    EXPECT_FALSE(source.IsPlaying());
}
} // namespace

namespace
{
TEST_F(AudioScriptFilterTest, ASourcesCleanupReleasesTheScriptFilterOfItsGameObject)
{
    MonoBehaviour& script = SourceWithScriptFilter();
    ASSERT_NE(nullptr, script.GetDSP());
    m_Source->Cleanup();
    EXPECT_EQ(nullptr, script.GetDSP());
    EXPECT_EQ(nullptr, m_Source->GetDryGroup());
    EXPECT_FALSE(m_Source->IsPlaying());
}
} // namespace

namespace
{
// The arrays a script was handed in two blocks, where the collector sees them.
Oxbind::Ref<Oxbind::Array<float>> g_HandedArrays[2];

TEST_F(AudioScriptFilterTest, TheKitsShutDownLetsGoOfEveryScriptFilterAndOfTheSharedArray)
{
    SourceWithScriptFilter();
    int handed = 0;
    g_OnAudioFilterRead = [&](Oxbind::Array<float>& data, int32_t) {
        if (handed < 2)
            g_HandedArrays[handed] = &data;
        ++handed;
    };
    // Stereo blocks of the shared array's length (the kit's buffer length times its widest input,
    // 1024 x 6 samples) are all handed that one array.
    auto twoBlocks = [&](unsigned frames) {
        handed = 0;
        g_HandedArrays[0] = g_HandedArrays[1] = nullptr;
        PullOnMixerThread(frames);
        PullOnMixerThread(frames);
        EXPECT_EQ(2, handed);
    };
    twoBlocks(3072);
    ASSERT_NE(nullptr, g_HandedArrays[0].Get());
    EXPECT_EQ(g_HandedArrays[0].Get(), g_HandedArrays[1].Get());

    // A script filter beside the listener, which no source's clean-up reaches.
    Quarn::GameObject& ears = NewGameObject("Ears");
    AddComponentOfClass<AudioListener>(ears, ClassID_AudioListener);
    MonoBehaviour& heard = *static_cast<MonoBehaviour*>(AddComponent(ears, ClassID_MonoBehaviour, Filter::StaticClass()));
    ASSERT_NE(nullptr, heard.GetDSP());
    m_Manager->CloseFMOD();
    EXPECT_EQ(nullptr, heard.GetDSP());

    // The restarted kit mixes 512 frames a buffer: the shared array is made anew for that length.
    m_Manager->SetDSPBufferSize(512);
    m_Manager->ReloadFMODSounds();
    m_Source->Play();
    m_Manager->Update();
    twoBlocks(1536);
    ASSERT_NE(nullptr, g_HandedArrays[0].Get());
    EXPECT_EQ(3072, g_HandedArrays[0]->get_Length());
    EXPECT_EQ(g_HandedArrays[0].Get(), g_HandedArrays[1].Get()) << "the array of the closed kit's length was kept";
    g_HandedArrays[0] = g_HandedArrays[1] = nullptr;
    DestroyObjectHighLevel(&ears);
}
} // namespace
