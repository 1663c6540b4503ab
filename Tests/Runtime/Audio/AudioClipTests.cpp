/*
 * Checks how an audio clip gets from inline bytes, a resource file slice or a download to a sound,
 * and from there to playing channels. Many tests serialize a clip in memory, read it into a new
 * object, and then either wake it, which loads the sound, or leave it asleep to see what its
 * fields alone decide. Download tests feed a fake download by hand. In the assertions load state 0
 * means that loading succeeded, and 3 that it failed or still waits for bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sndfile.h>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Runtime/Audio/AudioTestFixture.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// A download whose received bytes and progress the test sets.
class TestDownload : public WWW
{
public:
    explicit TestDownload(const char* url) : WWW(false, 0, 0), m_Url(url) {}
    // Full and partial data are the same vector, so resizing m_Bytes imitates a download that has
    // grown or shrunk. Changing the vector can move the bytes, so a pointer obtained earlier must
    // not be kept.
    const unsigned char* GetData() override { return m_Bytes.data(); }
    const unsigned char* GetPartialData() const override { return m_Bytes.data(); }
    int GetSize() override { return int(m_Bytes.size()); }
    int GetPartialSize() const override { return int(m_Bytes.size()); }
    double GetETA() const override { return 0; }
    // A plain balance counter: tests expect 0 afterwards, which fails if a lock was left without
    // its unlock.
    void LockPartialData() override { ++m_Locks; }
    void UnlockPartialData() override { --m_Locks; }
    void Cancel() override {}
    float GetProgress() const override { return m_Progress; }
    float GetUploadProgress() const override { return 1; }
    const char* GetUrl() const override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override { return m_Done; }
    // Returns at once, because bytes arrive only when the test assigns them and waiting would
    // never end.
    void BlockUntilDone() override {}
    int GetType() const override { return 0; }
    bool IsDownloadingDone() const override { return m_Done; }
    void FeedQuarnWebStream(bool) override {}
    int GetEstimatedDownloadSize() const override { return int(m_Bytes.size()); }

    std::string m_Url;
    std::vector<unsigned char> m_Bytes;
    // Progress, bytes and the done flag are independent, so a test can set up any stage, such as
    // ten bytes received at a progress of 0.
    float m_Progress = 0;
    bool m_Done = false;
    int m_Locks = 0;
};

class AudioClipTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        AudioManager& manager = NewManager();
        manager.AwakeFromLoad(kDefaultAwakeFromLoad);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a sound
        // system.
        ASSERT_NE(nullptr, manager.GetFMODSystem());
    }

    void TearDown() override
    {
        // Clips go before the base tear-down, the reverse of the order in which SetUp and the
        // tests made things.
        for (AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        AudioManagerTest::TearDown();
    }

    AudioClip& NewClip()
    {
        // The vector holds pointers, so a returned reference stays valid when more clips are
        // added.
        m_Clips.push_back(static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked)));
        return *m_Clips.back();
    }

    // The stored form of a clip named "clip" with the given fields and inline bytes.
    static dynamic_array<uint8_t> Stored(int format, int type, bool threeD, int stream, const std::vector<unsigned char>& bytes,
                                         bool useHardware = false)
    {
        // The order of the writes is the serialized layout and has to match what the clip reads.
        // The two one-byte flags are padded by Align before the next integer, and the byte count
        // precedes the bytes, which are padded in turn.
        StoredBytes stored;
        stored.String("clip").Int32(format).Int32(type).Byte(threeD).Byte(useHardware).Align().Int32(stream).Int32(int32_t(bytes.size()));
        for (unsigned char b : bytes)
            stored.Byte(b);
        return stored.Align().Bytes();
    }

    // With awake false the clip holds just its fields and inline bytes, so a test can inspect them
    // or call the load itself.
    AudioClip& ReadClip(const dynamic_array<uint8_t>& stored, bool awake = true)
    {
        AudioClip& clip = NewClip();
        ReadObjectFromVector(&clip, stored);
        if (awake)
            clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }

    // A playing channel of the clip.
    AudioKit::Channel Start(AudioClip& clip)
    {
        AudioKit::Channel channel = clip.CreateChannel();
        EXPECT_FALSE(channel.isNull());
        channel.setPaused(false);
        return channel;
    }

    std::vector<AudioClip*> m_Clips;
};

TEST_F(AudioClipTest, StoredFormRoundTripsAndAWavSampleDropsItsBytes)
{
    const std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
    dynamic_array<uint8_t> stored = Stored(0, 0, false, 0, wav);
    AudioClip& clip = ReadClip(stored, false);
    // Written before the clip wakes, because waking drops the inline bytes and the comparison
    // would then fail.
    dynamic_array<uint8_t> written = WrittenBytes(clip);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), std::vector<uint8_t>(written.begin(), written.end()));

    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    // 48000 samples at 48000 Hz make one second.
    EXPECT_FLOAT_EQ(1.0F, clip.GetLengthSec());
    EXPECT_EQ(48000u, clip.GetSampleCount());
    EXPECT_EQ(48000, clip.GetFrequency());
    EXPECT_EQ(1, clip.GetChannelCount());
    EXPECT_EQ(16, clip.GetBitsPerSample());
    EXPECT_EQ(AudioKit::SOUND_TYPE_WAV, clip.GetType());
    EXPECT_EQ(0, clip.GetLoadState());
    EXPECT_TRUE(clip.GetAudioData().empty());
    // Zero capacity shows that the memory was released and not merely marked empty.
    EXPECT_EQ(0u, clip.GetAudioData().capacity());
    // The sound's mode decides 3D; a stored type stays.
    EXPECT_FALSE(clip.Get3D());
    // The bytes are still a WAV file, so the MPEG type reported below can come only from the
    // stored field.
    AudioClip& typed = ReadClip(Stored(0, AudioKit::SOUND_TYPE_MPEG, true, 3, wav));
    EXPECT_EQ(AudioKit::SOUND_TYPE_MPEG, typed.GetType());
    EXPECT_TRUE(typed.Get3D());
    EXPECT_TRUE(typed.GetAudioData().empty());

    // A threaded load makes the sound once.
    AudioClip& threaded = ReadClip(stored, false);
    threaded.AwakeFromLoadThreaded();
    AudioKit::Sound* first = threaded.GetSound();
    ASSERT_NE(nullptr, first);
    // The flag says the threaded load already ran; an unchanged pointer shows that no second sound
    // replaced the first.
    threaded.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(first, threaded.GetSound());
}

// Rows are easiest to read in pairs. The first two differ just in threeD, which swaps 0x10 for
// 0x08. Types 20 and 13, both at load mode 1, differ by 0x4000. The last row repeats the second
// with a streaming path, which swaps 0x800 for 0x80.
TEST_F(AudioClipTest, ModeBitsFollowTheLoadModeAndTheType)
{
    struct Case
    {
        bool threeD;
        int stream, type;
        bool streamingPath;
        unsigned mode;
    } cases[] = {
        {true, 0, 0, false, 0x4008852},
        {false, 0, 0, false, 0x400884A},
        {true, 3, 20, false, 0x4008852},
        {true, 1, 20, false, 0x4008A52},
        {true, 2, 2, false, 0x4008A52},
        {true, 1, 14, false, 0x40088D2},
        {true, 1, 13, false, 0x400CA52},
        {true, 0, 21, false, 0x400C852},
        {true, 2, 12, true, 0x400C0D2},
        {false, 0, 0, true, 0x40080CA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.threeD << " " << c.stream << " " << c.type << " " << c.streamingPath);
        // The clip has no bytes and stays asleep, so the mode is worked out from the fields
        // without a sound.
        AudioClip& clip = ReadClip(Stored(0, c.type, c.threeD, c.stream, {}), false);
        if (c.streamingPath)
            clip.SetStreamingInfo({0, 0, "clip.resS"});
        EXPECT_EQ(c.mode, clip.GetMode());
    }
}

TEST_F(AudioClipTest, EachCodecValueFallsInItsCompressedAccurateTimeAndTrackerSets)
{
    // Per stored type: held compressed in memory (load mode 1) as a compressed sample or as a
    // stream, timed accurately or not, and refused as a streamed download when a tracker format.
    const struct
    {
        int type;
        bool compressedSample, accurateTime, tracker;
    } codecs[] = {
        {2, true, false, false},   // AIFF
        {10, true, true, true},    // IT
        {12, true, true, true},    // MOD
        {13, true, true, false},   // MPEG audio
        {14, false, false, false}, // Ogg Vorbis
        {17, true, true, true},    // S3M
        {20, true, false, false},  // WAV
        {21, true, true, true},    // XM
        {22, true, false, false},  // XMA
        {6, false, false, false},  {16, false, false, false}, {24, false, false, false}, {99, false, false, false},
    };
    for (const auto& c : codecs)
    {
        SCOPED_TRACE(c.type);
        AudioClip& clip = ReadClip(Stored(0, c.type, true, 1, {}), false);
        const unsigned base = 0x4008052;
        // For type 13 this gives 0x4008052 | 0xA00 | 0x4000 = 0x400CA52, the value the mode test
        // lists for the same type and load mode. Types outside the named codecs expect the 0x880
        // form, as Ogg Vorbis does.
        EXPECT_EQ(clip.GetMode(), base | (c.compressedSample ? 0xA00u : 0x880u) | (c.accurateTime ? 0x4000u : 0u));

        if (c.type == 14)
            continue; // Ogg Vorbis downloads are refused for a reason of their own
        LogCapture log;
        TestDownload* download = new TestDownload("http://host/sound");
        // The second argument asks for streaming, which is what a tracker format is refused for.
        // Each type gets a new clip and download, so no state carries over.
        EXPECT_EQ(NewClip().InitStream(download, true, false, AudioKit::SoundType(c.type)), !c.tracker);
        download->Release();
    }
}

TEST_F(AudioClipTest, ClipsWithoutUsableBytesStaySilent)
{
    // The truncated cases keep 30 bytes of this file. The RIFF and format headers of a WAV file
    // take at least 36, so the cut comes before any sample data.
    const std::vector<unsigned char> wav = MakeSineWav(440, 48000, 4800);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        int stream;
    } cases[] = {
        {"empty", {}, 0},
        {"garbage", std::vector<unsigned char>(300, 0xA5), 0},
        {"truncated sample", std::vector<unsigned char>(wav.begin(), wav.begin() + 30), 0},
        {"truncated stream", std::vector<unsigned char>(wav.begin(), wav.begin() + 30), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip& clip = ReadClip(Stored(0, 0, true, c.stream, c.bytes), false);
        // Calls the load directly to see its result. Afterwards the getters report zero and a play
        // yields a null channel, so callers need no separate check for a clip that failed.
        EXPECT_FALSE(clip.LoadSound());
        EXPECT_EQ(3, clip.GetLoadState());
        EXPECT_EQ(0.0F, clip.GetLengthSec());
        EXPECT_EQ(0u, clip.GetSampleCount());
        EXPECT_TRUE(clip.CreateChannel().isNull());
    }
}

TEST_F(AudioClipTest, EncodedBytesDecodeToTheirLength)
{
    struct Case
    {
        const char* name;
        int sfFormat;
        int stream;
        // Allowed difference in samples. MP3 stores whole frames of 1152 samples, and 48000 is not
        // a multiple of that (41 frames hold 47232, 42 hold 48384), so the length may be off by up
        // to one frame. Ogg Vorbis has to match exactly.
        unsigned slack;
    } cases[] = {
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, 0},
        {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 1152},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = EncodeSine(c.sfFormat, 440, 48000, 48000);
        ASSERT_FALSE(bytes.empty());
        AudioClip& clip = ReadClip(Stored(0, 0, false, c.stream, bytes));
        EXPECT_NEAR(48000.0, double(clip.GetSampleCount()), double(c.slack));
        EXPECT_EQ(1, clip.GetChannelCount());
    }
}

TEST_F(AudioClipTest, StreamClipPlaysFromAResourceFileSliceThatIsChecked)
{
    TempFolder folder;
    const std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
    // A hundred filler bytes come before the sound, so a read that ignored the offset would start
    // in data that is no WAV file.
    std::vector<unsigned char> image(100, 0x55);
    image.insert(image.end(), wav.begin(), wav.end());
    const std::string path = folder / "level0.resS";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    ResourceImage resource(path, true);
    ResourceImageGroup group;
    group.resourceImages[kResourceImageStreamed] = &resource;

    // Reads a clip whose stored form ends in a size and an offset instead of inline bytes. The
    // reader is set up by hand because the resource images have to be attached before the transfer
    // runs.
    auto read = [&](uint32_t offset, uint32_t size) -> AudioClip& {
        dynamic_array<uint8_t> stored =
            StoredBytes().String("clip").Int32(0).Int32(0).Byte(1).Byte(0).Align().Int32(2).UInt32(size).UInt32(offset).Bytes();
        MemoryCacheReader memory(stored);
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(0);
        cache.InitRead(memory, 0, stored.size());
        cache.InitResourceImages(group);
        AudioClip& clip = NewClip();
        clip.VirtualRedirectTransfer(reader);
        // The end position equals the stored size, so the clip consumed exactly what was written.
        EXPECT_EQ(stored.size(), cache.End());
        EXPECT_EQ(nullptr, cache.GetActiveResourceImage());
        return clip;
    };

    AudioClip& clip = read(100, uint32_t(wav.size()));
    EXPECT_TRUE(clip.GetAudioData().empty());
    EXPECT_EQ(path, clip.GetStreamingInfo().path);
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(1.0F, clip.GetLengthSec());
    EXPECT_NE(0u, clip.GetMode() & AudioKit::MODE_CREATESTREAM);
    Start(clip);
    // Half a second of output is enough to show that the slice holds the 440 Hz tone.
    EXPECT_NEAR(440.0, MeasureFrequency(Pull(24000), 48000, 2000), 2.0);

    // Slices past the end of the file, also through a wrapping 32-bit sum, make no sound.
    const std::pair<uint32_t, uint32_t> outside[] = {{100, uint32_t(wav.size()) + 1}, {0xFFFFFFF0u, 0x20}, {uint32_t(image.size()) + 1, 0}};
    // The first slice ends one byte past the file. The second adds up to 0x10 in 32 bits, which
    // would look like a valid end if the sum were not widened. The third is empty but starts past
    // the end.
    for (auto [offset, size] : outside)
    {
        LogCapture log;
        AudioClip& bad = read(offset, size);
        bad.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(nullptr, bad.GetSound());
        EXPECT_TRUE(bad.CreateChannel().isNull());
        // Logged by the load and again by the play that retried.
        EXPECT_THAT(log.Messages(), testing::AllOf(testing::SizeIs(2), testing::Each(testing::HasSubstr("lies outside its resource file"))));
    }
}

TEST_F(AudioClipTest, StreamInstancesArePooledAndIdleOnesReused)
{
    // Ogg Vorbis loaded compressed streams from the clip's bytes, which therefore stay.
    std::vector<unsigned char> ogg = EncodeSine(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 48000, 4800);
    ASSERT_FALSE(ogg.empty());
    AudioClip& clip = ReadClip(Stored(0, AudioKit::SOUND_TYPE_OGGVORBIS, true, 1, ogg));
    EXPECT_FALSE(clip.GetAudioData().empty());
    EXPECT_EQ(1u, clip.GetCachedSoundCount());
    // The sound made on waking is idle, so this channel takes it; the second one finds it busy and
    // adds another to the pool.
    AudioKit::Channel first = Start(clip);
    AudioKit::Channel second = Start(clip);
    EXPECT_EQ(2u, clip.GetCachedSoundCount());
    AudioKit::Sound *firstSound = nullptr, *secondSound = nullptr;
    first.getCurrentSound(&firstSound);
    second.getCurrentSound(&secondSound);
    EXPECT_NE(firstSound, secondSound);
    // Pulls 1000 of the clip's 4800 samples, so the channels are still in the middle of the sound
    // when checked.
    Pull(1000);
    bool playing = false;
    EXPECT_EQ(AudioKit::OK, first.isPlaying(&playing));
    EXPECT_TRUE(playing);

    // Stopping makes the first sound idle again. The third channel therefore gets that same sound,
    // the pool stays at two, and the second channel plays on.
    first.stop();
    AudioKit::Channel third = Start(clip);
    EXPECT_EQ(2u, clip.GetCachedSoundCount());
    AudioKit::Sound* thirdSound = nullptr;
    third.getCurrentSound(&thirdSound);
    EXPECT_EQ(firstSound, thirdSound);
    EXPECT_EQ(AudioKit::OK, second.isPlaying(&playing));

    // 2D switches the live instances too.
    clip.Set3D(false);
    EXPECT_FALSE(clip.Get3D());
    unsigned mode = 0;
    clip.GetSound()->getMode(&mode);
    EXPECT_NE(0u, mode & AudioKit::MODE_2D);

    // Clean-up stops every pooled channel.
    clip.Cleanup();
    EXPECT_EQ(0u, clip.GetCachedSoundCount());
    EXPECT_EQ(AudioKit::ERR_INVALID_HANDLE, second.isPlaying(&playing));
    EXPECT_EQ(AudioKit::ERR_INVALID_HANDLE, third.isPlaying(&playing));
}

TEST_F(AudioClipTest, AHardwareDecodedStreamPlaysOneInstanceAtATime)
{
    std::vector<unsigned char> ogg = EncodeSine(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 48000, 4800);
    ASSERT_FALSE(ogg.empty());
    AudioClip& clip = ReadClip(Stored(0, AudioKit::SOUND_TYPE_OGGVORBIS, true, 1, ogg, true));
    // The first sound only gave the properties.
    EXPECT_EQ(0, clip.GetLoadState());
    EXPECT_EQ(nullptr, clip.GetSound());
    EXPECT_EQ(0u, clip.GetCachedSoundCount());
    EXPECT_EQ(1, clip.GetChannelCount());

    AudioKit::Channel first = Start(clip);
    // Starting the second channel ends the first, whose handle becomes invalid. The pool count
    // stays 0 throughout, unlike for the software-decoded stream above.
    AudioKit::Channel second = Start(clip);
    bool playing = false;
    EXPECT_EQ(AudioKit::ERR_INVALID_HANDLE, first.isPlaying(&playing));
    EXPECT_EQ(AudioKit::OK, second.isPlaying(&playing));
    EXPECT_EQ(0u, clip.GetCachedSoundCount());
}

TEST_F(AudioClipTest, ExtensionsAndDownloadChecks)
{
    struct Extension
    {
        const char* extension;
        AudioKit::SoundType type;
        bool supported;
    } extensions[] = {
        {"MP3", AudioKit::SOUND_TYPE_MPEG, true}, {"mp2", AudioKit::SOUND_TYPE_MPEG, true},
        {"Mod", AudioKit::SOUND_TYPE_MOD, true},  {"wav", AudioKit::SOUND_TYPE_WAV, true},
        {"it", AudioKit::SOUND_TYPE_IT, true},    {"XM", AudioKit::SOUND_TYPE_XM, true},
        {"s3m", AudioKit::SOUND_TYPE_S3M, true},  {"ogg", AudioKit::SOUND_TYPE_OGGVORBIS, false},
        {"aif", AudioKit::SOUND_TYPE_UNKNOWN, false}, {"mp4", AudioKit::SOUND_TYPE_UNKNOWN, false},
    };
    // The mixed-case entries check that case is ignored. A known type is not always a supported
    // one: ogg maps to Ogg Vorbis yet is refused.
    for (const Extension& e : extensions)
    {
        EXPECT_EQ(e.type, AudioClip::GetFormatFromExtension(e.extension)) << e.extension;
        EXPECT_EQ(e.supported, AudioClip::IsFormatSupportedByPlatform(e.extension)) << e.extension;
    }

    struct Download
    {
        const char* url;
        bool stream;
        AudioKit::SoundType type;
        bool accepted;
        const char* message;
    } downloads[] = {
        {"http://host/sound", false, AudioKit::SOUND_TYPE_UNKNOWN, false,
         "Unable to determine the audio type from the URL (http://host/sound) . Please specify the type."},
        {"http://host/song.XM", false, AudioKit::SOUND_TYPE_UNKNOWN, true, nullptr},
        {"http://host/song.xm", true, AudioKit::SOUND_TYPE_UNKNOWN, false,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/a.OGG", false, AudioKit::SOUND_TYPE_UNKNOWN, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/a.ogg", true, AudioKit::SOUND_TYPE_UNKNOWN, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/sound", false, AudioKit::SOUND_TYPE_WAV, true, nullptr},
    };
    for (const Download& d : downloads)
    {
        SCOPED_TRACE(d.url);
        LogCapture log;
        TestDownload* download = new TestDownload(d.url);
        AudioClip& clip = NewClip();
        EXPECT_EQ(d.accepted, clip.InitStream(download, d.stream, false, d.type));
        if (d.message)
        {
            // ElementsAre demands exactly this one message, so a refusal that logged twice would
            // fail too.
            EXPECT_THAT(log.Messages(), testing::ElementsAre(d.message));
            EXPECT_TRUE(log.HasEntry(d.message, kError));
        }
        else
            EXPECT_TRUE(log.Messages().empty());
        // No byte yet: no sound, and every play retries.
        EXPECT_EQ(3, clip.GetLoadState());
        EXPECT_EQ(0, download->m_Locks);
        download->Release();
    }
}

TEST_F(AudioClipTest, DownloadedClipsRetryUntilTheirBytesArrive)
{
    const std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
    TestDownload* download = new TestDownload("http://host/clip.wav");
    AudioClip& clip = NewClip();
    ASSERT_TRUE(clip.InitStream(download, false, false, AudioKit::SOUND_TYPE_UNKNOWN));
    download->Release(); // the clip holds its own reference
    EXPECT_FALSE(clip.ReadyToPlay());
    EXPECT_EQ(3, clip.GetLoadState());

    // Bytes, progress and the done flag are set together before the next ReadyToPlay, which
    // retries the load. The download pointer stays usable here because of the clip's reference.
    download->m_Bytes = wav;
    download->m_Progress = 1;
    download->m_Done = true;
    ASSERT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(0, clip.GetLoadState());
    EXPECT_FLOAT_EQ(1.0F, clip.GetLengthSec());
    EXPECT_EQ(AudioKit::SOUND_TYPE_WAV, clip.GetType());
    Start(clip);
    EXPECT_NEAR(440.0, MeasureFrequency(Pull(24000), 48000, 2000), 2.0);
    EXPECT_EQ(0, download->m_Locks);
}

TEST_F(AudioClipTest, DownloadFileCallbacks)
{
    TestDownload download("http://host/clip.wav");
    // The callbacks take a file name, but the name passed here is the download's own address in
    // disguise. That is why the handle checked below equals &download.
    const char* name = reinterpret_cast<const char*>(&download);
    unsigned size = 0;
    void* handle = nullptr;
    void* state = nullptr;
    EXPECT_EQ(AudioKit::ERR_INVALID_PARAM, AudioClip::WWWOpen(nullptr, 0, &size, &handle, &state));
    // Nothing has been received yet, so the open reports not ready and leaves the state null.
    EXPECT_EQ(AudioKit::ERR_NOTREADY, AudioClip::WWWOpen(name, 0, &size, &handle, &state));
    EXPECT_EQ(nullptr, state);

    // Progress not yet known: the estimate is what has arrived.
    download.m_Bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(AudioKit::OK, AudioClip::WWWOpen(name, 0, &size, &handle, &state));
    EXPECT_EQ(10u, size);
    EXPECT_EQ(AudioKit::OK, AudioClip::WWWClose(handle, state));

    download.m_Progress = 0.25F;
    ASSERT_EQ(AudioKit::OK, AudioClip::WWWOpen(name, 0, &size, &handle, &state));
    // The size is estimated from progress: 10 bytes at 0.25 give 10 / 0.25 = 40.
    EXPECT_EQ(40u, size);
    EXPECT_EQ(&download, handle);

    unsigned char buffer[16] = {};
    unsigned got = 0;
    EXPECT_EQ(AudioKit::OK, AudioClip::WWWRead(handle, buffer, 4, &got, state));
    EXPECT_EQ(4u, got);
    // Six of the ten bytes are left after the first read. They are copied and counted although the
    // call returns end of file, so the caller must look at the count as well.
    EXPECT_EQ(AudioKit::ERR_FILE_EOF, AudioClip::WWWRead(handle, buffer, 16, &got, state));
    EXPECT_EQ(6u, got);
    EXPECT_EQ(10, buffer[5]);
    // At the received count: nothing copied, end of file.
    EXPECT_EQ(AudioKit::ERR_FILE_EOF, AudioClip::WWWRead(handle, buffer, 1, &got, state));
    EXPECT_EQ(0u, got);

    // Beyond the received bytes fails even within the estimate; the position stays.
    EXPECT_EQ(AudioKit::ERR_FILE_COULDNOTSEEK, AudioClip::WWWSeek(handle, 11, state));
    // Offset 2 is the third byte, whose value is 3, as the read below confirms.
    EXPECT_EQ(AudioKit::OK, AudioClip::WWWSeek(handle, 2, state));
    EXPECT_EQ(AudioKit::OK, AudioClip::WWWRead(handle, buffer, 1, &got, state));
    EXPECT_EQ(3, buffer[0]);
    // Fewer bytes than before the position: not ready.
    download.m_Bytes.resize(1);
    EXPECT_EQ(AudioKit::ERR_NOTREADY, AudioClip::WWWRead(handle, buffer, 1, &got, state));
    EXPECT_EQ(AudioKit::ERR_INVALID_PARAM, AudioClip::WWWRead(nullptr, buffer, 1, &got, state));
    EXPECT_EQ(AudioKit::ERR_INVALID_PARAM, AudioClip::WWWSeek(nullptr, 0, state));
    EXPECT_EQ(AudioKit::ERR_INVALID_PARAM, AudioClip::WWWClose(nullptr, state));
    EXPECT_EQ(AudioKit::OK, AudioClip::WWWClose(handle, state));
    EXPECT_EQ(0, download.m_Locks);
}

TEST_F(AudioClipTest, AKitRestartReloadsClipsFromTheirBytesOrFromDisk)
{
    TempFolder folder;
    // The asset file is named by a relative path here, so the current directory has to be the
    // folder it was written to.
    File::SetCurrentDirectory(folder.Path());
    const std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
    {
        // Left asleep so that its inline bytes are still there to be written to the file.
        AudioClip& written = ReadClip(Stored(0, 0, true, 0, wav), false);
        SerializedFileWriter writer;
        writer.AddObject(writer.AddFile("sharedassets0.assets"), written);
        ASSERT_TRUE(writer.WriteFiles(folder.Path()));
    }
    const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
    AudioClip* stored = dynamic_pptr_cast<AudioClip>(PPtr<Object>(id));
    ASSERT_NE(nullptr, stored);
    ASSERT_NE(nullptr, stored->GetSound());
    // With no bytes left in memory, this clip can only be restored from the file after the
    // restart.
    EXPECT_TRUE(stored->GetAudioData().empty());
    AudioClip& streamed = ReadClip(Stored(0, 0, true, 1, wav));
    ASSERT_NE(nullptr, streamed.GetSound());

    // The new speaker mode takes effect when the manager wakes again, which restarts the audio
    // system and invalidates the existing sounds.
    m_Manager->SetSpeakerMode(1);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1, m_Manager->GetActiveSpeakerMode());
    for (AudioClip* clip : {stored, &streamed})
    {
        ASSERT_NE(nullptr, clip->GetSound());
        EXPECT_FLOAT_EQ(1.0F, clip->GetLengthSec());
        Start(*clip).stop();
    }
    // The open stream and the current directory both refer to the temporary folder, so they are
    // let go before it leaves scope.
    GetPersistentManager().UnloadStream("sharedassets0.assets");
    File::SetCurrentDirectory(std::string());
}
} // namespace
