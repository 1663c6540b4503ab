/*
 * Drives AudioKit through its public calls and checks the result mostly by pulling mixed frames
 * and measuring them. Most tests build a BufferKit, load a generated sine, start a channel, change
 * something and pull, so time advances only by the number of frames asked for and the results are
 * repeatable. The system tests create their own System instead, because they look at what happens
 * before and during init or at outputs that pull the mix themselves. The user sound test replaces
 * the sine with a ramp whose sample values are the frame numbers, so that a wrong position shows
 * up as a wrong value.
 */
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Tests/Support/ScopedEnvironment.h"

using namespace AudioKit;

namespace
{
const std::vector<unsigned char>& Sine440()
{
    // Built once and shared by the tests. It holds exactly one second at 48 kHz, so a pull of
    // 48000 frames plays it to its end.
    static const std::vector<unsigned char> bytes = MakeSineWav(440, 48000, 48000);
    return bytes;
}
} // namespace

TEST(AudioKitMixer, SineKeepsItsPitchAndVolumesAndGroupsMultiply)
{
    BufferKit kit;
    AudioKit::Sound* sound = kit.Sound(Sine440());
    Channel full = kit.Play(sound);
    std::vector<float> reference = kit.Pull(48000);
    // The default window covers the whole second, so an error of one crossing is an error of 1 Hz.
    EXPECT_NEAR(440.0, MeasureFrequency(reference, 48000), 1.0);
    double fullRms = LeftRms(reference);
    // The RMS of a sine is its peak divided by the square root of 2, so a peak of 0.5 gives about
    // 0.354. This also shows that a mono sound reaches the left channel at full gain.
    EXPECT_NEAR(0.5 / std::sqrt(2.0), fullRms, 0.01);
    // The sound ended with the last frame: its handle is gone.
    bool playing = true;
    EXPECT_EQ(ERR_INVALID_HANDLE, full.isPlaying(&playing));
    EXPECT_FALSE(playing);

    ChannelGroup *master = nullptr, *outer = nullptr, *inner = nullptr;
    ASSERT_EQ(OK, kit.system->getMasterChannelGroup(&master));
    ASSERT_EQ(OK, kit.system->createChannelGroup("outer", &outer));
    ASSERT_EQ(OK, kit.system->createChannelGroup("inner", &inner));
    // The tree is now inner inside outer, so a channel placed in inner is scaled by both groups.
    ASSERT_EQ(OK, outer->addGroup(inner));
    EXPECT_EQ(ERR_INVALID_PARAM, inner->addGroup(outer)) << "a cycle is refused";
    struct Case
    {
        // The expected ratio is the product of the three volumes: 0.5 * 0.5 * 1 gives 0.25, and a
        // single 0 silences the channel.
        float channelVolume, outerVolume, innerVolume, expectedRatio;
    } cases[] = {{0.5F, 1, 1, 0.5F}, {1, 0.5F, 1, 0.5F}, {0.5F, 0.5F, 1, 0.25F}, {1, 0.5F, 0.5F, 0.25F}, {1, 0, 1, 0}};
    for (const Case& c : cases)
    {
        outer->setVolume(c.outerVolume);
        inner->setVolume(c.innerVolume);
        // Started paused, so that the group and the volume are in place before the first frame is
        // mixed.
        Channel channel = kit.Play(sound, true);
        channel.setChannelGroup(inner);
        channel.setVolume(c.channelVolume);
        channel.setPaused(false);
        // A full second lets the sound end by itself, so that no voice is left over to add to the
        // next case.
        std::vector<float> out = kit.Pull(48000);
        EXPECT_NEAR(c.expectedRatio, LeftRms(out) / fullRms, 0.005) << c.channelVolume << " " << c.outerVolume << " " << c.innerVolume;
    }
}

TEST(AudioKitMixer, PitchTwoDoublesTheFrequencyAndEndsAtHalfTheLength)
{
    BufferKit kit;
    AudioKit::Sound* sound = kit.Sound(Sine440());
    Channel channel = kit.Play(sound);
    // The sound was made at 48000, so 96000 steps two source frames per output frame. Its 48000
    // frames are used up after 24000 output frames.
    ASSERT_EQ(OK, channel.setFrequency(96000));
    std::vector<float> out = kit.Pull(48000);
    // The window stops 10 frames short of the end at 24000, so the silence that follows does not
    // lower the count.
    EXPECT_NEAR(880.0, MeasureFrequency(out, 48000, 0, 23990), 1.0);
    // Frames 23000 to 23899 still sound, which rules out an early end.
    EXPECT_GT(LeftRms(out, 23000, 900), 0.1);
    // From frame 24001 to the last one pulled the output must be exactly zero, not just quiet.
    EXPECT_EQ(0.0, LeftRms(out, 24001, 23999));
    bool paused = false;
    EXPECT_EQ(ERR_INVALID_HANDLE, channel.getPaused(&paused));
}

TEST(AudioKitMixer, NegativeFrequencyPlaysBackwardsWithinTheSound)
{
    // Looping, backwards playback wraps to the end; without a loop it ends at the start.
    BufferKit kit;
    AudioKit::Sound* sound = kit.Sound(Sine440(), MODE_LOOP_NORMAL);
    Channel looping = kit.Play(sound);
    // The channel stands at frame 0, so the first backward step already has to wrap to the end of
    // the sound.
    ASSERT_EQ(OK, looping.setFrequency(-96000));
    std::vector<float> out = kit.Pull(48000);
    // The first 100 frames are left out, which keeps the start at the wrap point out of the
    // measurement.
    EXPECT_NEAR(880.0, MeasureFrequency(out, 48000, 100, 47000), 2.0);
    bool playing = false;
    EXPECT_EQ(OK, looping.isPlaying(&playing));
    looping.stop();
    AudioKit::Sound* once = kit.Sound(Sine440());
    Channel single = kit.Play(once);
    ASSERT_EQ(OK, single.setFrequency(-48000));
    // Backwards from frame 0 there is nothing left to play without a loop, so a few frames are
    // enough to end the voice.
    kit.Pull(10);
    EXPECT_EQ(ERR_INVALID_HANDLE, single.isPlaying(&playing));
}

TEST(AudioKitMixer, PauseAndResumeContinueWithTheNextSample)
{
    BufferKit kit;
    AudioKit::Sound* sound = kit.Sound(Sine440());
    Channel first = kit.Play(sound);
    // The uninterrupted run that the paused one is compared with.
    std::vector<float> straight = kit.Pull(3000);
    first.stop();

    Channel channel = kit.Play(sound);
    std::vector<float> before = kit.Pull(1234);
    channel.setPaused(true);
    std::vector<float> during = kit.Pull(777);
    EXPECT_EQ(-1, FirstSoundingFrame(during));
    channel.setPaused(false);
    // The two parts, 1234 and 1766 frames, add up to the 3000 of the straight run.
    std::vector<float> after = kit.Pull(3000 - 1234);
    before.insert(before.end(), after.begin(), after.end());
    // The samples are compared exactly. A pause that lost, repeated or faded even one frame would
    // fail here.
    EXPECT_EQ(straight, before);

    channel.stop();
    // A voice started paused makes no sound and does not advance.
    Channel held = kit.Play(sound, true);
    EXPECT_EQ(-1, FirstSoundingFrame(kit.Pull(500)));
    // Starts at 1 so that the 0 checked below must have been written by getPosition().
    unsigned position = 1;
    EXPECT_EQ(OK, held.getPosition(&position, TIMEUNIT_PCM));
    EXPECT_EQ(0u, position);
}

TEST(AudioKitMixer, DelayedStartSoundsOnItsClockTick)
{
    BufferKit kit;
    AudioKit::Sound* sound = kit.Sound(MakeSineWav(440, 48000, 4800, 0.5F));
    // Moves the mixer clock away from 0, so that a start time taken as relative to now would be
    // noticed.
    kit.Pull(1000);
    // The nines make sure that both halves are really written.
    unsigned hi = 9, lo = 9;
    ASSERT_EQ(OK, kit.system->getDSPClock(&hi, &lo));
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(1000u, lo);
    Channel channel = kit.Play(sound);
    // The start is an absolute clock value. The next pull begins at tick 1000, so tick 3501 falls
    // on its output frame 2501, and the first nonzero sample follows at 2502.
    ASSERT_EQ(OK, channel.setDelay(DELAYTYPE_DSPCLOCK_START, 0, 1000 + 2500 + 1));
    std::vector<float> out = kit.Pull(4096);
    // Sample 0 of a sine is zero: the first sounding frame is the start tick's second sample.
    EXPECT_EQ(2500 + 1 + 1, FirstSoundingFrame(out));
    // A high word of 1 shows that both halves of the 64-bit clock value are stored and returned in
    // the right order.
    ASSERT_EQ(OK, channel.setDelay(DELAYTYPE_DSPCLOCK_START, 1, 5));
    ASSERT_EQ(OK, channel.getDelay(DELAYTYPE_DSPCLOCK_START, &hi, &lo));
    EXPECT_EQ(1u, hi);
    EXPECT_EQ(5u, lo);
}

TEST(AudioKitChannels, StaleHandlesAnswerInvalidHandle)
{
    BufferKit kit(2);
    AudioKit::Sound* sound = kit.Sound(Sine440());
    Channel stopped = kit.Play(sound);
    ASSERT_EQ(OK, stopped.stop());
    // The new voice takes the index of the old handle, so the index alone cannot tell the two
    // apart. The calls below check that the old handle still fails and cannot change the new
    // voice.
    Channel reused = kit.Play(sound);
    EXPECT_EQ(stopped.getIndex(), reused.getIndex()) << "the freed voice is taken again";
    float volume = 0;
    EXPECT_EQ(ERR_INVALID_HANDLE, stopped.setVolume(0.5F));
    EXPECT_EQ(ERR_INVALID_HANDLE, stopped.getVolume(&volume));
    EXPECT_EQ(ERR_INVALID_HANDLE, stopped.stop());
    EXPECT_EQ(OK, reused.getVolume(&volume));
    // A handle that never belonged to a voice answers in the same way as a stale one.
    EXPECT_EQ(ERR_INVALID_HANDLE, Channel().setPaused(true));
}

TEST(AudioKitChannels, PriorityStealingAtTheVoiceLimit)
{
    BufferKit kit;
    AudioKit::Sound* sound = kit.Sound(Sine440());
    std::vector<Channel> channels;
    for (int i = 0; i < 100; ++i)
        channels.push_back(kit.Play(sound));
    // A larger number means less important. This makes voice 37 the one to give up when a more
    // important sound needs room.
    ASSERT_EQ(OK, channels[37].setPriority(200));
    int playing = 0;
    kit.system->getChannelsPlaying(&playing);
    EXPECT_EQ(100, playing);

    AudioKit::Sound* important = kit.Sound(Sine440());
    // The last argument is the priority that new channels of this sound start with. At 10 it
    // outranks the voice at 200.
    important->setDefaults(48000, 1, 0, 10);
    Channel stolen;
    ASSERT_EQ(OK, kit.system->playSound(-1, important, false, &stolen));
    EXPECT_EQ(37, stolen.getIndex()) << "the least important voice goes";
    EXPECT_EQ(ERR_INVALID_HANDLE, channels[37].setPaused(false));

    AudioKit::Sound* minor = kit.Sound(Sine440());
    // At 250 this sound is less important than the voices now playing, so none of them is given up
    // for it.
    minor->setDefaults(48000, 1, 0, 250);
    Channel refused;
    EXPECT_EQ(ERR_CHANNEL_ALLOC, kit.system->playSound(-1, minor, false, &refused));
    // The handle must stay null, so that a caller who ignores the error does not control some
    // other voice.
    EXPECT_TRUE(refused.isNull());
}

TEST(AudioKitChannels, AStreamPlaysOnOneChannelAtATime)
{
    BufferKit kit;
    AudioKit::Sound* stream = kit.Sound(Sine440(), MODE_CREATESTREAM | MODE_LOOP_OFF);
    Channel first = kit.Play(stream);
    // Playing the stream again ends its first channel, although the kit has many free voices.
    Channel second = kit.Play(stream);
    bool playing = false;
    EXPECT_EQ(ERR_INVALID_HANDLE, first.isPlaying(&playing));
    EXPECT_EQ(OK, second.isPlaying(&playing));
    EXPECT_TRUE(playing);
}

TEST(AudioKit3D, DopplerFollowsTheMotionAndRolloffRunsOnTheCallersThread)
{
    struct Case
    {
        // The source sits at z = 5, so a velocity of -30 brings it towards the origin and raises
        // the pitch, while +30 lowers it. A Doppler level of 0 switches the shift off even though
        // the source moves.
        float sourceVelocityZ, dopplerLevel;
        int expected; // -1 below 440, 0 exactly 440, 1 above
    } cases[] = {{-30, 1, 1}, {30, 1, -1}, {-30, 0, 0}};
    for (const Case& c : cases)
    {
        BufferKit kit;
        AudioKit::Sound* sound = kit.Sound(Sine440(), MODE_LOOP_OFF | MODE_3D);
        // Held until position, velocity and Doppler level are set and update() has run, so the
        // measured frames all carry the final pitch.
        Channel channel = kit.Play(sound, true);
        Vector position{0, 0, 5}, velocity{0, 0, c.sourceVelocityZ};
        ASSERT_EQ(OK, channel.set3DAttributes(&position, &velocity));
        ASSERT_EQ(OK, channel.set3DDopplerLevel(c.dopplerLevel));
        channel.setPaused(false);
        ASSERT_EQ(OK, kit.system->update());
        double frequency = MeasureFrequency(kit.Pull(24000), 48000);
        if (c.expected == 0)
            EXPECT_NEAR(440.0, frequency, 1.0);
        else if (c.expected > 0)
            EXPECT_GT(frequency, 470.0);
        else
            EXPECT_LT(frequency, 410.0);
    }

    // The callback is a lambda without captures, so what it records has to go into static
    // variables.
    static std::thread::id calledOn;
    static float seenDistance;
    BufferKit kit;
    kit.system->set3DRolloffCallback([](Channel, float distance) {
        calledOn = std::this_thread::get_id();
        seenDistance = distance;
        return 0.25F;
    });
    AudioKit::Sound* sound = kit.Sound(Sine440(), MODE_LOOP_OFF | MODE_3D | MODE_3D_CUSTOMROLLOFF);
    Channel channel = kit.Play(sound);
    // The distance to the origin is sqrt(9 + 16) = 5, the value the callback must receive.
    Vector position{3, 0, 4};
    channel.set3DAttributes(&position, nullptr);
    // Pan level 0 takes the direction out of the result, so the left level shows the callback's
    // gain alone: 0.25 * 0.354 is about 0.088.
    channel.set3DPanLevel(0);
    kit.system->update();
    // Checked before any frames are pulled, so the callback must already have run on this thread
    // by the time update() returned.
    EXPECT_EQ(std::this_thread::get_id(), calledOn);
    EXPECT_FLOAT_EQ(5.0F, seenDistance);
    EXPECT_NEAR(0.25 * 0.5 / std::sqrt(2.0), LeftRms(kit.Pull(48000)), 0.005);
}

TEST(AudioKit3D, PanLawKeepsTheCentreAtFullGainAndMovesSoundToOneSide)
{
    BufferKit kit;
    AudioKit::Sound* sound = kit.Sound(Sine440(), MODE_LOOP_OFF | MODE_3D);
    Channel channel = kit.Play(sound);
    Vector right{10, 0, 0};
    channel.set3DAttributes(&right, nullptr);
    // At distance 10 the source is well inside the minimum distance of 100, so only panning can
    // change its level.
    channel.set3DMinMaxDistance(100, 1000);
    kit.system->update();
    std::vector<float> out = kit.Pull(4800);
    double left = LeftRms(out);
    // LeftRms() reads the left channel only, so the channels are swapped to measure the right one.
    std::vector<float> swapped(out.size());
    for (size_t i = 0; i + 1 < out.size(); i += 2)
    {
        swapped[i] = out[i + 1];
        swapped[i + 1] = out[i];
    }
    EXPECT_NEAR(0.0, left, 1e-6) << "a source straight to the right is silent on the left";
    EXPECT_NEAR(0.5 / std::sqrt(2.0), LeftRms(swapped), 0.01);
}

TEST(AudioKitSystem, DriversCapsInjectedFailuresAndTheDeviceCallback)
{
    // Two made-up drivers replace the machine's own list, so the counts and caps below do not
    // depend on the hardware.
    SetDriverList({{"A", 0x10, 5}, {"B", 0, 2}});
    System* system = nullptr;
    ASSERT_EQ(OK, System_Create(&system));
    int count = 0;
    EXPECT_EQ(OK, system->getNumDrivers(&count));
    EXPECT_EQ(2, count);
    unsigned caps = 0;
    int mode = 0;
    EXPECT_EQ(OK, system->getDriverCaps(0, &caps, nullptr, &mode));
    EXPECT_EQ(0x10u, caps);
    EXPECT_EQ(5, mode);
    // Two drivers have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(ERR_INVALID_PARAM, system->getDriverCaps(2, &caps, nullptr, &mode));

    // Buffer lengths come from stored settings, so absurd ones are refused before they cost memory.
    unsigned length = 0;
    int buffers = 0;
    // Besides 0 and the first value past the limit, the list has lengths that overflow 32-bit
    // sizes: 0x40000001 times 4 buffers wraps around to 4 and would look harmless.
    for (unsigned bad : {0u, kMaxDSPBufferLength + 1, 0x40000001u, 0xFFFFFFFFu})
        EXPECT_EQ(ERR_INVALID_PARAM, system->setDSPBufferSize(bad, 4)) << bad;
    // The length is fine here, so it is the single buffer that is refused.
    EXPECT_EQ(ERR_INVALID_PARAM, system->setDSPBufferSize(256, 1));
    EXPECT_EQ(OK, system->setDSPBufferSize(kMaxDSPBufferLength, 4));
    EXPECT_EQ(OK, system->getDSPBufferSize(&length, &buffers));
    EXPECT_EQ(kMaxDSPBufferLength, length);
    EXPECT_EQ(4, buffers);

    // Injected before init, which uses it up. The second init on the same System must then
    // succeed, so a failed start leaves the object usable.
    InjectFailure("init", ERR_OUTPUT_INIT);
    system->setOutput(OUTPUT_BUFFER);
    EXPECT_EQ(ERR_OUTPUT_INIT, system->init(100, 0, nullptr));
    EXPECT_EQ(OK, system->init(100, INIT_ENABLE_PROFILE, nullptr)) << "an injected failure happens once";
    EXPECT_EQ(ERR_INITIALIZED, system->init(100, 0, nullptr));
    // Once init has succeeded, the speaker mode and the buffer size can no longer be changed.
    EXPECT_EQ(ERR_INITIALIZED, system->setSpeakerMode(2));
    EXPECT_EQ(ERR_INITIALIZED, system->setDSPBufferSize(256, 4));

    static int calls;
    // Set again on entry because a static keeps its value when the test is repeated in one
    // process.
    calls = 0;
    // The callback calls back into the System that is notifying it, so setDriver() has to work
    // from inside the notification.
    system->setCallback([](System* s, SystemCallbackType type, void*, void*) {
        ++calls;
        return type == SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED ? s->setDriver(0) : OK;
    });
    EXPECT_EQ(OK, system->notifyDeviceListChanged());
    EXPECT_EQ(1, calls);
    system->release();
    // The list is shared by the whole process and no BufferKit is here to restore it.
    ResetDriverList();
}

TEST(AudioKitSystem, NullOutputMixesOnItsOwnThread)
{
    System* system = nullptr;
    ASSERT_EQ(OK, System_Create(&system));
    ASSERT_EQ(OK, system->setOutput(OUTPUT_NOSOUND));
    ASSERT_EQ(OK, system->init(8, 0, nullptr));
    float out[4];
    EXPECT_EQ(ERR_UNSUPPORTED, system->mix(out, 2)) << "only the buffer outputs are pulled";
    // Closing directly after the start also checks that the mixing thread can be stopped at once.
    EXPECT_EQ(OK, system->close());
    EXPECT_EQ(OK, system->release());
}

// Autodetect takes the device SDL opens (its file driver and its silent one open on any machine);
// when none opens, the null output with one line that says why. The output asked for comes back
// after a close, so the next start detects again.
TEST(AudioKitSystem, AutodetectTakesTheDeviceThatOpensElseTheNullOutput)
{
    const std::string file = TempPath("device.raw");
    // The first two cases open a device. The other two fail for different reasons, an unknown
    // driver and a file in a folder that does not exist.
    const struct
    {
        const char* driver;
        std::string diskFile;
        OutputType expected;
        const char* line; // the start of what init prints, or null for nothing
    } cases[] = {
        {"disk", file, OUTPUT_SDL2, nullptr},
        {"dummy", file, OUTPUT_SDL2, nullptr},
        {"no-such-driver", file, OUTPUT_NOSOUND, "AudioKit: no audio device (Audio target 'no-such-driver' not available); mixing to the null output\n"},
        {"disk", "/nonexistent-folder/device.raw", OUTPUT_NOSOUND, "AudioKit: no audio device ("},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.driver) + " " + c.diskFile);
        // SDL's driver choice for the case; the test main's comes back after it.
        const ScopedEnvironment driver("SDL_AUDIODRIVER", c.driver);
        const ScopedEnvironment diskFile("SDL_DISKAUDIOFILE", c.diskFile.c_str());
        // Removes what an earlier case may have written, so that each one starts without the file.
        std::remove(file.c_str());
        System* system = nullptr;
        ASSERT_EQ(OK, System_Create(&system));
        testing::internal::CaptureStdout();
        const Result started = system->init(8, 0, nullptr);
        // The capture ends before the result of init is asserted. A failed assertion leaves the
        // test at once and would otherwise keep stdout captured.
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(OK, started);
        // Starts as the value that was asked for, so the check below passes only if getOutput()
        // reports the output actually chosen.
        OutputType output = OUTPUT_AUTODETECT;
        system->getOutput(&output);
        EXPECT_EQ(c.expected, output);
        if (c.line == nullptr)
            EXPECT_EQ("", printed);
        else
        {
            // rfind() with position 0 matches only at the start of the text, so this is a prefix
            // test. The last case needs that because the reason in the brackets is left open.
            EXPECT_EQ(0u, printed.rfind(c.line, 0)) << printed;
            EXPECT_EQ(1, std::count(printed.begin(), printed.end(), '\n')) << printed;
        }
        float out[4];
        EXPECT_EQ(ERR_UNSUPPORTED, system->mix(out, 2)) << "a device pulls the mix itself";
        EXPECT_EQ(OK, system->close());
        system->getOutput(&output);
        EXPECT_EQ(OUTPUT_AUTODETECT, output);
        EXPECT_EQ(OK, system->release());
    }
    std::remove(file.c_str());
}

namespace
{
// A user sound's source: frame f of channel c is f + c / 2, and every read and move is recorded.
struct Ramp
{
    // The frame the next read begins with. RampRead advances it and RampMoved sets it.
    unsigned next = 0;
    std::vector<unsigned> reads, moves;
};

Result RampRead(AudioKit::Sound* sound, void* data, unsigned datalen)
{
    // The callback receives only the sound, so it finds its Ramp through the user data set in
    // RampInfo().
    void* user = nullptr;
    sound->getUserData(&user);
    Ramp& ramp = *static_cast<Ramp*>(user);
    float* out = static_cast<float*>(data);
    // The length arrives in bytes and a stereo float frame takes 8, so 2048 bytes are 256 frames.
    const unsigned frames = datalen / unsigned(2 * sizeof(float));
    ramp.reads.push_back(frames);
    // The counter carries on from the previous call, so successive blocks join without a gap.
    for (unsigned f = 0; f < frames; ++f, ++ramp.next)
    {
        out[2 * f] = float(ramp.next);
        out[2 * f + 1] = float(ramp.next) + 0.5F;
    }
    return OK;
}

Result RampMoved(AudioKit::Sound* sound, int, unsigned position, TimeUnit)
{
    void* user = nullptr;
    sound->getUserData(&user);
    Ramp& ramp = *static_cast<Ramp*>(user);
    ramp.moves.push_back(position);
    // The next read continues from the new position, as a real source would after a seek.
    ramp.next = position;
    return OK;
}

CreateSoundExInfo RampInfo(Ramp& ramp, unsigned frames, unsigned block)
{
    CreateSoundExInfo info;
    info.format = SOUND_FORMAT_PCMFLOAT;
    info.numchannels = 2;
    info.defaultfrequency = 48000;
    // The length is given in bytes, so 1000 frames are 8000.
    info.length = frames * 2 * unsigned(sizeof(float));
    info.decodebuffersize = block;
    // This is a pointer to the caller's Ramp, so the test can inspect what the callbacks recorded.
    info.userdata = &ramp;
    info.pcmreadcallback = &RampRead;
    info.pcmsetposcallback = &RampMoved;
    return info;
}
} // namespace

TEST(AudioKitUserSounds, ASampleIsReadWholeAStreamBlockByBlockAndMovesAreReported)
{
    BufferKit kit;
    Ramp whole;
    CreateSoundExInfo info = RampInfo(whole, 1000, 256);
    AudioKit::Sound* sample = nullptr;
    ASSERT_EQ(OK, kit.system->createSound(nullptr, MODE_OPENUSER | MODE_2D | MODE_LOOP_OFF, &info, &sample));
    // Creating a sample reads it completely: three blocks of 256 make 768 frames, and the last
    // read takes the remaining 232.
    EXPECT_EQ(whole.reads, (std::vector<unsigned>{256, 256, 256, 232}));
    unsigned length = 0;
    sample->getLength(&length, TIMEUNIT_PCM);
    EXPECT_EQ(length, 1000u);

    Ramp streamed;
    info = RampInfo(streamed, 1000, 256);
    AudioKit::Sound* stream = nullptr;
    ASSERT_EQ(OK, kit.system->createSound(nullptr, MODE_OPENUSER | MODE_CREATESTREAM | MODE_2D | MODE_LOOP_OFF, &info, &stream));
    // Creating a stream reads nothing yet. Its length is known all the same, because it comes from
    // the info.
    EXPECT_TRUE(streamed.reads.empty());
    stream->getLength(&length, TIMEUNIT_PCM);
    EXPECT_EQ(length, 1000u);
    Channel channel = kit.Play(stream);
    std::vector<float> out = kit.Pull(300);
    // 300 frames need a second block, so 512 frames have been read while only 300 were heard.
    EXPECT_EQ(streamed.reads, (std::vector<unsigned>{256, 256}));
    // Frame 299 lies in the second block, so its value also shows that the blocks were joined
    // correctly.
    EXPECT_EQ(out[2 * 299], 299.0F);
    EXPECT_EQ(out[2 * 299 + 1], 299.5F);
    // A move reads again from there; the last block is cut at the end, and the voice ends with it.
    ASSERT_EQ(OK, channel.setPosition(900, TIMEUNIT_PCM));
    EXPECT_EQ(streamed.moves, std::vector<unsigned>{900});
    out = kit.Pull(200);
    // Only 100 frames are left between 900 and 1000, so the source is asked for those and not for
    // a full block of 256.
    EXPECT_EQ(streamed.reads.back(), 100u);
    EXPECT_EQ(out[0], 900.0F);
    EXPECT_EQ(out[2 * 99], 999.0F);
    // The first frame after the end is silent, and the rest of the pull does not start the sound
    // over.
    EXPECT_EQ(out[2 * 100], 0.0F);
    bool playing = true;
    EXPECT_EQ(ERR_INVALID_HANDLE, channel.isPlaying(&playing));

    // Only float samples with channels, a rate and a length.
    info = RampInfo(streamed, 1000, 256);
    info.format = SOUND_FORMAT_PCM16;
    AudioKit::Sound* refused = nullptr;
    EXPECT_EQ(ERR_INVALID_PARAM, kit.system->createSound(nullptr, MODE_OPENUSER | MODE_CREATESTREAM, &info, &refused));
    // Only the length differs from the accepted stream, so this refusal is due to the zero.
    info = RampInfo(streamed, 0, 256);
    EXPECT_EQ(ERR_INVALID_PARAM, kit.system->createSound(nullptr, MODE_OPENUSER | MODE_CREATESTREAM, &info, &refused));
    EXPECT_EQ(refused, nullptr);
}
