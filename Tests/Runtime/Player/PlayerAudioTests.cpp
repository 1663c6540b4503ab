// Sound from a data folder: a scene with a listener and a source that plays a 1 s 440 Hz clip on
// awake, run by the player headless into the kit's WAV writer, read back from the file.

#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// The module's frame and pause calls (this program's module table is the test seam's).
class FrameAudio : public IAudio
{
public:
    // Only SetPause, FixedUpdate and Update do work, by passing the call to the audio manager. The
    // other overrides return null or false, or do nothing.
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override { return nullptr; }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override { return nullptr; }
    void SetBypassOnDSP(FMOD::DSP*, bool) override {}
    void SetPause(bool pause) override { GetAudioManager().SetPause(pause); }
    void FixedUpdate() override { GetAudioManager().FixedUpdate(); }
    void Update() override { GetAudioManager().Update(); }
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    void StopVideoTextures() override {}
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, bool, AudioKit::SoundType) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char*) override { return false; }
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode) override {}
};

// SetUp routes the audio output to a WAV file before the player fixture is set up, Content
// supplies the scene, and ReadWav reads the file once the test has closed the output.
class PlayerAudio : public PlayerFixture
{
protected:
    void SetUp() override
    {
        // m_Folder is read before the base SetUp runs, so it must already hold the folder by then.
        // The path is kept in a member so that the pointer handed over on the next line stays
        // valid for the whole test.
        m_Wav = m_Folder / "out.wav";
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_WAVWRITER, m_Wav.c_str());
        SetIAudio(&m_Module);
        PlayerFixture::SetUp();
    }

    void TearDown() override
    {
        // The player goes down while the module is still installed. The global pointer is cleared
        // afterwards, because m_Module dies with the fixture.
        PlayerFixture::TearDown();
        SetIAudio(nullptr);
        // The override is static and outlives the fixture, so it is put back for later tests in
        // the same process.
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT);
    }

    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            // The clip: a 16-bit mono WAV kept inline, decoded to a sample when loaded.
            std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
            StoredBytes stored;
            // The order and alignment must match what the clip reads back. The last Int32 is the
            // byte count of the WAV data that follows.
            stored.String("tone").Int32(0).Int32(0).Byte(1).Byte(0).Align().Int32(0).Int32(int32_t(wav.size()));
            for (unsigned char b : wav)
                stored.Byte(b);
            stored.Align();
            AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked));
            ReadObjectFromVector(clip, stored.Bytes());
            writer.AddObject(files.sharedAssets, *clip);

            Quarn::GameObject& ears = NewGameObject("Ears");
            AddComponentOfClass(ears, ClassID_AudioListener);
            Quarn::GameObject& speaker = NewGameObject("Speaker");
            AudioSource& source = AddComponentOfClass<AudioSource>(speaker, ClassID_AudioSource);
            // Neither this code nor the test calls Play, so the sound depends on the source
            // starting by itself.
            source.SetAudioClip(clip);
            for (Quarn::GameObject* gameObject : {&ears, &speaker})
            {
                writer.AddObject(files.mainData, *gameObject);
                for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                    writer.AddObject(files.mainData, *gameObject->GetComponentPtrAtIndex(i));
            }
        };
    }

    // The left channel of the 16-bit stereo file the writer closed, as floats.
    std::vector<float> ReadWav() const
    {
        std::ifstream file(m_Wav, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<float> stereo;
        // Samples start after a 44-byte header, low byte first: FF 7F becomes 32767, then 1.0.
        // Both channels stay interleaved in the result, and a file that cannot be opened gives an
        // empty one.
        for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            stereo.push_back(float(int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8)))) / 32767.0F);
        return stereo;
    }

    std::string m_Wav;
    FrameAudio m_Module;
};

TEST_F(PlayerAudio, APlayOnAwakeSourceSoundsAt440Hz)
{
    ASSERT_TRUE(StartPlayer());
    AudioManager& manager = GetAudioManager();
    ASSERT_NE(nullptr, manager.GetFMODSystem());
    ASSERT_NE(nullptr, manager.GetAudioListener());
    PlayerLoop();
    // The buffer output's clock moves only by what is pulled: 1.5 s, the last half silent.
    std::vector<float> block(2 * 4800);
    // Each pass pulls 4800 stereo frames, so 15 passes give 72000 frames, 1.5 s at 48000 Hz. The
    // block is overwritten every time, as the checks use the file.
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(AudioKit::OK, manager.GetFMODSystem()->mix(block.data(), 4800));
    // The output must be closed before the file is read, so that it is complete.
    manager.CloseFMOD();

    std::vector<float> out = ReadWav();
    ASSERT_EQ(size_t(2 * 72000), out.size());
    EXPECT_NEAR(440.0, MeasureFrequency(out, 48000, 0, 48000), 1.0);
    // A sine with a peak of 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(0.5 / std::sqrt(2.0), LeftRms(out, 0, 48000), 0.01);
    // Exact zero over the last 24000 frames shows that the clip neither loops nor leaves a tail.
    EXPECT_EQ(0.0, LeftRms(out, 48000, 24000));
}
} // namespace
