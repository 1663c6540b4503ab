// The audio module's interface as the engine reaches it (GetIAudio): clips made from downloads of a
// loopback server (streamed as it arrives, Ogg Vorbis kept compressed and named after the URL),
// their refusals, the platform's format answers, and the manager's awake for a settings reload.

#include <gmock/gmock.h>

#include <sndfile.h>
#include <string>
#include <vector>

#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Tests/Runtime/Audio/AudioTestFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHTTPServer.h"

using QuarnTest::LoopbackHTTPServer;
using QuarnTest::ScriptedReply;

namespace
{
class AudioModuleTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        RegisterIPhoneWWW();
        m_Module = CreateAudioModule();
        SetIAudio(m_Module);
    }

    void TearDown() override
    {
        for (WWW* download : m_Downloads)
            download->Release();
        RunMainQueueOnce();
        WWW::SetPlatformFactory(nullptr);
        SetIAudio(nullptr);
        delete m_Module;
        AudioSourceTest::TearDown();
    }

    // The server answers the path with the bytes.
    void Serve(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        ScriptedReply reply;
        reply.body.assign(bytes.begin(), bytes.end());
        m_Server.Script(path, reply);
    }

    WWW& Download(const std::string& path)
    {
        m_Downloads.push_back(WWW::Create(m_Server.URL(path).c_str(), nullptr, 0, WWWHeaders(), false, false, 0, 0));
        return *m_Downloads.back();
    }

    static void RunUntilDone(WWW& download)
    {
        while (!download.IsDownloadingDone())
        {
            WaitForMainQueueBlocks();
            RunMainQueueOnce();
        }
    }

    // A download clip the test destroys with the others.
    AudioClip* Keep(AudioClip* clip)
    {
        if (clip)
            m_Clips.push_back(clip);
        return clip;
    }

    static size_t ClipCount()
    {
        std::vector<Object*> clips;
        Object::FindObjectsOfType(ClassID_AudioClip, &clips, false);
        return clips.size();
    }

    // What a 2D source playing the clip gives the buffer output, from its start.
    std::vector<float> Played(AudioClip& clip, unsigned frames)
    {
        AudioSource& source = Source(&clip);
        source.Play();
        m_Manager->Update();
        std::vector<float> out = Pull(frames);
        source.Stop(true);
        m_Manager->Update();
        return out;
    }

    LoopbackHTTPServer m_Server;
    std::vector<WWW*> m_Downloads;
    IAudio* m_Module = nullptr;
};
} // namespace

TEST_F(AudioModuleTest, FormatAnswersOfThePlatform)
{
    const std::pair<const char*, bool> answers[] = {{"ogg", false}, {"OGG", false}, {"mp3", true}, {"MP3", true}, {"wav", true}, {"", false}};
    for (const auto& [extension, supported] : answers)
        EXPECT_EQ(GetIAudio()->IsFormatSupportedByPlatform(extension), supported) << extension;
    EXPECT_FALSE(GetIAudio()->IsFormatSupportedByPlatform(nullptr));
}

// A finished WAV download, streamed or not, plays through a source into the output sample for sample
// as a clip of the same bytes does.
TEST_F(AudioModuleTest, AClipOfAFinishedWavDownloadPlaysItsSamples)
{
    const std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
    Serve("/tone.wav", wav);
    const std::vector<float> reference = Played(Clip(wav), 4800);
    ASSERT_NEAR(440.0, MeasureFrequency(reference, 48000, 0, 4800), 5.0);

    for (bool stream : {false, true})
    {
        SCOPED_TRACE(stream);
        WWW& download = Download("/tone.wav");
        RunUntilDone(download);
        AudioClip* clip = Keep(GetIAudio()->CreateAudioClipFromWWW(download, false, stream, false, AudioKit::SOUND_TYPE_UNKNOWN));
        ASSERT_NE(clip, nullptr);
        EXPECT_LT(clip->GetInstanceID(), 0) << "made at run time";
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(clip->GetInstanceID()), clip);
        EXPECT_FALSE(clip->Get3D());
        ASSERT_TRUE(clip->ReadyToPlay());
        EXPECT_EQ(clip->GetType(), AudioKit::SOUND_TYPE_WAV);
        EXPECT_EQ(clip->GetSampleCount(), 48000u);
        EXPECT_EQ(Played(*clip, 4800), reference);
    }
}

// Made while the download is under way, the clip waits for its bytes and then plays them.
TEST_F(AudioModuleTest, AStreamedClipMadeBeforeItsDownloadEndsPlaysOnceItArrives)
{
    const std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
    Serve("/late.wav", wav);
    const std::vector<float> reference = Played(Clip(wav), 4800);
    WWW& download = Download("/late.wav");
    ASSERT_FALSE(download.IsDownloadingDone());
    AudioClip* clip = Keep(GetIAudio()->CreateAudioClipFromWWW(download, true, true, false, AudioKit::SOUND_TYPE_UNKNOWN));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->Get3D());
    EXPECT_FALSE(clip->ReadyToPlay()) << "no byte yet";
    RunUntilDone(download);
    ASSERT_TRUE(clip->ReadyToPlay());
    clip->Set3D(false);
    EXPECT_EQ(Played(*clip, 4800), reference);
}

// A download the clip refuses leaves no clip behind.
TEST_F(AudioModuleTest, ARefusedDownloadGivesNoClip)
{
    WWW& download = Download("/sound");
    const size_t clips = ClipCount();
    LogCapture log;
    EXPECT_EQ(GetIAudio()->CreateAudioClipFromWWW(download, false, false, false, AudioKit::SOUND_TYPE_UNKNOWN), nullptr);
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Unable to determine the audio type from the URL (" + m_Server.URL("/sound") +
                                                       ") . Please specify the type."));
    EXPECT_EQ(ClipCount(), clips);
    RunUntilDone(download);
    EXPECT_EQ(GetIAudio()->CreateAudioClipFromWWW(download, false, true, false, AudioKit::SOUND_TYPE_OGGVORBIS), nullptr);
    EXPECT_EQ(ClipCount(), clips);
}

// The Ogg clip of a finished download keeps the encoded bytes (load mode 1, 16-bit PCM), is named
// after the URL's last path component and plays; bytes that are no Ogg Vorbis give no clip.
TEST_F(AudioModuleTest, AnOggDownloadIsKeptCompressedAndNamedAfterItsURL)
{
    const std::vector<unsigned char> ogg = EncodeSine(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 48000, 4800);
    ASSERT_FALSE(ogg.empty());
    Serve("/sounds/hit.ogg", ogg);
    WWW& download = Download("/sounds/hit.ogg");
    RunUntilDone(download);
    AudioClip* clip = Keep(GetIAudio()->CreateAudioClipOGGFromWWW(download));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip->GetName()), "hit.ogg");
    EXPECT_EQ(clip->GetStreamMode(), 1);
    EXPECT_EQ(clip->GetType(), AudioKit::SOUND_TYPE_OGGVORBIS);
    EXPECT_EQ(clip->GetFormat(), AudioKit::SOUND_FORMAT_PCM16);
    EXPECT_FALSE(clip->Get3D());
    EXPECT_EQ(clip->GetAudioData(), std::vector<uint8_t>(ogg.begin(), ogg.end()));
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
    EXPECT_NEAR(440.0, MeasureFrequency(Played(*clip, 4800), 48000, 0, 4800), 5.0);

    Serve("/sounds/broken.ogg", std::vector<unsigned char>(300, 0xA5));
    WWW& broken = Download("/sounds/broken.ogg");
    RunUntilDone(broken);
    const size_t clips = ClipCount();
    EXPECT_EQ(GetIAudio()->CreateAudioClipOGGFromWWW(broken), nullptr);
    EXPECT_EQ(ClipCount(), clips);
}

// A settings reload starts the manager's kit, as loading it does.
TEST_F(AudioModuleTest, TheManagersAwakeThroughTheInterface)
{
    DestroySingleObject(m_Manager);
    AudioManager& manager = NewManager();
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    GetIAudio()->AudioManagerAwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(manager.GetFMODSystem(), nullptr);
}
