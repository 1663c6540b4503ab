#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace AudioKit;

TEST(AudioKitDecode, FormatsDecodeToTheirLength)
{
    struct Case
    {
        const char* name;
        int sfFormat;
        SoundType type;
        unsigned slack; // frames an encoder may pad or trim
    } cases[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SOUND_TYPE_WAV, 0},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SOUND_TYPE_AIFF, 0},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SOUND_TYPE_FLAC, 0},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, SOUND_TYPE_OGGVORBIS, 0},
        {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, SOUND_TYPE_MPEG, 1152},
    };
    BufferKit kit;
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bytes = EncodeSine(c.sfFormat, 440, 48000, 48000);
        ASSERT_FALSE(bytes.empty()) << c.name;
        AudioKit::Sound* sound = kit.Sound(bytes);
        ASSERT_NE(nullptr, sound) << c.name;
        unsigned frames = 0, ms = 0;
        sound->getLength(&frames, TIMEUNIT_PCM);
        sound->getLength(&ms, TIMEUNIT_MS);
        EXPECT_NEAR(48000.0, double(frames), double(c.slack)) << c.name;
        SoundType type;
        int channels = 0;
        sound->getFormat(&type, nullptr, &channels, nullptr);
        EXPECT_EQ(c.type, type) << c.name;
        EXPECT_EQ(1, channels) << c.name;
        kit.Play(sound);
        EXPECT_NEAR(440.0, MeasureFrequency(kit.Pull(24000), 48000, 2000), 2.0) << c.name;
    }
    // A suggested audio-queue type decodes MPEG in software.
    std::vector<unsigned char> mp3 = EncodeSine(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 440, 48000, 48000);
    CreateSoundExInfo info;
    info.length = unsigned(mp3.size());
    info.suggestedsoundtype = SOUND_TYPE_AUDIOQUEUE;
    AudioKit::Sound* sound = nullptr;
    ASSERT_EQ(OK, kit.system->createSound(mp3.data(), MODE_OPENMEMORY | MODE_CREATESTREAM, &info, &sound));
    SoundType type;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(SOUND_TYPE_AUDIOQUEUE, type);
}

TEST(AudioKitDecode, RawPcmFileSlicesAndUserCallbacks)
{
    BufferKit kit;
    const int16_t samples[] = {0, 16384, -16384, 32767};
    CreateSoundExInfo raw;
    raw.length = sizeof(samples);
    raw.numchannels = 1;
    raw.defaultfrequency = 22050;
    raw.format = SOUND_FORMAT_PCM16;
    AudioKit::Sound* sound = nullptr;
    ASSERT_EQ(OK, kit.system->createSound(samples, MODE_OPENMEMORY | MODE_OPENRAW, &raw, &sound));
    unsigned frames = 0;
    sound->getLength(&frames, TIMEUNIT_PCM);
    EXPECT_EQ(4u, frames);
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(22050.0F, frequency);

    // A file holding other bytes around the sound: the slice is opened on its own.
    std::vector<unsigned char> wav = MakeSineWav(440, 48000, 4800);
    std::string path = TempPath("slice.bin");
    {
        std::ofstream out(path, std::ios::binary);
        out << "0123456789";
        out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        out << "trailing";
    }
    CreateSoundExInfo slice;
    slice.fileoffset = 10;
    slice.length = unsigned(wav.size());
    ASSERT_EQ(OK, kit.system->createSound(path.c_str(), MODE_CREATESTREAM, &slice, &sound));
    sound->getLength(&frames, TIMEUNIT_PCM);
    EXPECT_EQ(4800u, frames);
    slice.length = unsigned(wav.size()) + 100;
    EXPECT_EQ(ERR_FILE_COULDNOTSEEK, kit.system->createSound(path.c_str(), MODE_CREATESTREAM, &slice, &sound));
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(ERR_FILE_NOTFOUND, kit.system->createSound((path + ".none").c_str(), 0, nullptr, &sound));

    // The four user callbacks read the same bytes.
    struct Reader
    {
        const std::vector<unsigned char>* bytes;
        unsigned position = 0;
        bool closed = false;
    } reader{&wav};
    CreateSoundExInfo user;
    user.userdata = &reader;
    user.useropen = [](const char*, int, unsigned* size, void** handle, void** userdata) {
        *handle = *userdata;
        *size = unsigned(static_cast<Reader*>(*userdata)->bytes->size());
        return 0;
    };
    user.userread = [](void* handle, void* buffer, unsigned size, unsigned* read, void*) {
        Reader& r = *static_cast<Reader*>(handle);
        *read = std::min(size, unsigned(r.bytes->size()) - r.position);
        std::memcpy(buffer, r.bytes->data() + r.position, *read);
        r.position += *read;
        return *read ? 0 : int(ERR_FILE_EOF);
    };
    user.userseek = [](void* handle, unsigned pos, void*) {
        static_cast<Reader*>(handle)->position = pos;
        return 0;
    };
    user.userclose = [](void* handle, void*) {
        static_cast<Reader*>(handle)->closed = true;
        return 0;
    };
    ASSERT_EQ(OK, kit.system->createSound("download", MODE_CREATESTREAM, &user, &sound));
    sound->getLength(&frames, TIMEUNIT_PCM);
    EXPECT_EQ(4800u, frames);
    EXPECT_TRUE(reader.closed);
    std::remove(path.c_str());
}

TEST(AudioKitDecode, DamagedBytesGiveNoSoundAndNoCrash)
{
    BufferKit kit;
    std::vector<unsigned char> wav = MakeSineWav(440, 48000, 4800);
    std::vector<unsigned char> ogg = EncodeSine(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 440, 48000, 4800);
    std::vector<std::vector<unsigned char>> damaged = {
        std::vector<unsigned char>(wav.begin(), wav.begin() + 30),
        std::vector<unsigned char>(ogg.begin(), ogg.begin() + 60),
        std::vector<unsigned char>(200, 0xA5),
        {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'},
    };
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        CreateSoundExInfo info;
        info.length = unsigned(damaged[i].size());
        AudioKit::Sound* sound = reinterpret_cast<AudioKit::Sound*>(1);
        Result r = kit.system->createSound(damaged[i].data(), MODE_OPENMEMORY, &info, &sound);
        EXPECT_EQ(ERR_FORMAT, r) << i;
        EXPECT_EQ(nullptr, sound) << i;
    }
    // A header whose data chunk claims more than is there plays what is there.
    std::vector<unsigned char> cut(wav.begin(), wav.begin() + 44 + 2000);
    AudioKit::Sound* sound = kit.Sound(cut);
    ASSERT_NE(nullptr, sound);
    unsigned frames = 0;
    sound->getLength(&frames, TIMEUNIT_PCM);
    EXPECT_EQ(1000u, frames);
}

TEST(AudioKitDecode, ErrorDescriptions)
{
    EXPECT_STREQ("No errors.", ResultText(OK));
    EXPECT_STREQ("Unsupported file or audio format.", ResultText(ERR_FORMAT));
    EXPECT_STREQ("The function was called on a channel handle that ended, was stopped or was reused.",
                 ResultText(ERR_INVALID_HANDLE));
    EXPECT_STRNE("Unknown error.", ResultText(95));
    EXPECT_STREQ("Unknown error.", ResultText(96));
    EXPECT_STREQ("Unknown error.", ResultText(-1));
}

TEST(AudioKitDecode, WavWriterOutputReadsBack)
{
    std::string path = TempPath("out.wav");
    System* system = nullptr;
    ASSERT_EQ(OK, System_Create(&system));
    system->setOutput(OUTPUT_WAVWRITER);
    system->setOutputFile(path.c_str());
    ASSERT_EQ(OK, system->init(4, 0, nullptr));
    std::vector<unsigned char> wav = MakeSineWav(440, 48000, 48000);
    CreateSoundExInfo info;
    info.length = unsigned(wav.size());
    AudioKit::Sound* sound = nullptr;
    ASSERT_EQ(OK, system->createSound(wav.data(), MODE_OPENMEMORY, &info, &sound));
    Channel channel;
    system->playSound(-1, sound, false, &channel);
    std::vector<float> block(2048);
    for (int i = 0; i < 30; ++i)
        system->mix(block.data(), 1024);
    system->release();

    SF_INFO written{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &written);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(30 * 1024, written.frames);
    EXPECT_EQ(2, written.channels);
    std::vector<float> frames(size_t(written.frames) * 2);
    sf_readf_float(f, frames.data(), written.frames);
    sf_close(f);
    EXPECT_NEAR(440.0, MeasureFrequency(frames, 48000), 2.0);
    std::remove(path.c_str());
}
