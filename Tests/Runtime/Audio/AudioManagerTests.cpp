/*
 * Runs the audio manager against the AudioKit layer and checks what it asks of the kit, what it
 * logs and what it hands back. Tests set up driver lists, command-line arguments, settings or
 * injected kit failures first, because start-up happens in AwakeFromLoad and reads them there. The
 * kit is then questioned directly through GetFMODSystem, so the manager's own answers and the
 * kit's real state are compared separately. Injected failures are global to the kit and stay armed
 * until cleared, so their place relative to AwakeFromLoad decides what a test proves. Sound is
 * measured by pulling a counted number of samples, which makes levels and pause lengths exact.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"

#include "Tests/Runtime/Audio/AudioTestFixture.h"

namespace
{
TEST_F(AudioManagerTest, StoredSettingsAreTwentyFiveBytes)
{
    AudioManager& manager = NewManager();
    // Four floats take 16 bytes, two 32-bit integers 8 and the last byte 1, which gives 25 with no
    // padding at the end. The values are those of a manager nobody has configured, so a changed
    // default fails here just as a reordered field does.
    dynamic_array<uint8_t> expected =
        StoredBytes().Float(1).Float(1).Float(347).Float(1).Int32(2).Int32(0).Byte(0).Bytes();
    dynamic_array<uint8_t> written = WrittenBytes(manager);
    // Copying both sides into std::vector lets the framework print the bytes on a mismatch; a
    // difference in length fails as well.
    EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()), std::vector<uint8_t>(written.begin(), written.end()));
}

TEST_F(AudioManagerTest, StartUpFollowsTheDriverTheSettingsAndTheCommandLine)
{
    // Each row is one complete start-up: driver, settings and arguments go in, and the kit's state
    // afterwards is compared with the expected columns.
    struct Case
    {
        const char* name;
        // The driver's mode can lower the wanted one: 5 on a driver of mode 2 runs as 2. A smaller
        // wish stays as it is (1 on 2, 2 on 5), and 7 is kept even on a driver of mode 2.
        int wantedMode, driverMode, expectedMode;
        // Zero means the manager leaves the kit's buffer size alone, which then reads 1024; 256 is
        // passed on and reads back as 256.
        int dspBufferSize;
        unsigned expectedLength;
        std::vector<const char*> argv;
        // The level is the argument after -fmoddebuglevel: "3" gives 3, while the switch with
        // nothing after it leaves 0.
        int expectedDebugLevel;
        unsigned expectedFlags;
        // Recording decides the category first: it gives 4 with or without the iPod override.
        // Without recording the override gives 2, and neither gives 1. Mixing with others depends
        // on the override alone and is its opposite.
        bool overrideIPod, recording;
        int expectedCategory;
        bool expectedMix;
    } cases[] = {
        {"5 on a stereo driver", 5, 2, 2, 0, 1024, {}, 0, 0, false, false, 1, true},
        {"1 on a stereo driver", 1, 2, 1, 256, 256, {"-fmodprofiler"}, 0, 0x20, true, false, 2, false},
        {"7 always", 7, 2, 7, 0, 1024, {"-fmoddebuglevel"}, 0, 0, true, true, 4, false},
        {"stereo", 2, 5, 2, 0, 1024, {"-fmoddebuglevel", "3"}, 3, 0, false, true, 4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The capability value 0x4 given here has to come back from GetDriverCaps below, and the
        // third value is the driver's own speaker mode.
        AudioKit::SetDriverList({{"device", 0x4, c.driverMode}});
        std::vector<const char*> argv = {"player"};
        // The switches follow the program name, which takes the first place as in a real argument
        // list.
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        SetupArgv(int(argv.size()), argv.data());
        PlayerSettings& settings = NewPlayerSettings();
        settings.overrideIPodMusic = c.overrideIPod;
        settings.prepareIOSForRecording = c.recording;
        AudioManager& manager = NewManager();
        manager.SetSpeakerMode(c.wantedMode);
        manager.SetDSPBufferSize(c.dspBufferSize);
        AudioKit::InjectFailure("setDSPBufferSize", AudioKit::ERR_INVALID_PARAM); // only a call would meet it
        // With size 0 the failure stays armed during start-up, so a needless setDSPBufferSize call
        // would fail and leave a log entry. The empty log is the proof that no call was made.
        if (c.dspBufferSize == 0)
        {
            LogCapture log;
            manager.AwakeFromLoad(kDefaultAwakeFromLoad);
            EXPECT_EQ(0u, log.EntryCount());
            AudioKit::ClearInjectedFailures();
        }
        else
        {
            // Here the call is expected, so the failure has to go before start-up or the requested
            // size would be refused.
            AudioKit::ClearInjectedFailures();
            manager.AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        AudioKit::System* system = manager.GetFMODSystem();
        ASSERT_NE(nullptr, system);
        int mode = 0;
        system->getSpeakerMode(&mode);
        EXPECT_EQ(c.expectedMode, mode);
        // The manager reports the mode it was asked for, not the one in use: in the first row it
        // answers 5 while the kit runs in 2.
        EXPECT_EQ(c.wantedMode, manager.GetActiveSpeakerMode());
        EXPECT_EQ(0x4u, manager.GetDriverCaps());
        unsigned length = 0;
        int buffers = 0;
        system->getDSPBufferSize(&length, &buffers);
        EXPECT_EQ(c.expectedLength, length);
        EXPECT_EQ(4, buffers);
        EXPECT_EQ(c.expectedDebugLevel, AudioKit::Debug_GetLevel());
        EXPECT_EQ(c.expectedFlags, system->getInitFlags());
        EXPECT_EQ(100, system->getInitMaxChannels());
        const auto* record = static_cast<const AudioManager::SessionRecord*>(system->getExtraDriverData());
        // The addresses are compared: the kit holds a pointer to the manager's own record rather
        // than a copy of it.
        ASSERT_EQ(&manager.GetSessionRecord(), record);
        EXPECT_EQ(c.expectedCategory, record->category);
        EXPECT_FALSE(record->forceSpeakerOutput);
        EXPECT_EQ(c.expectedMix, record->mixWithOthers);

        // The four groups in their tree.
        AudioKit::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        // Two separate branches hang below the master group, one with effects and one without. In
        // each, the group that follows the volume is the child of the one that ignores it.
        struct Group
        {
            AudioKit::ChannelGroup* group;
            const char* name;
            AudioKit::ChannelGroup* parent;
        } groups[] = {{manager.GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master},
                      {manager.GetChannelGroup_FX_UseVolume(), "FX_UseVol", manager.GetChannelGroup_FX_IgnoreVolume()},
                      {manager.GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master},
                      {manager.GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", manager.GetChannelGroup_NoFX_IgnoreVolume()}};
        for (const Group& g : groups)
        {
            ASSERT_NE(nullptr, g.group);
            char name[32] = {};
            g.group->getName(name, sizeof(name));
            EXPECT_STREQ(g.name, name);
            AudioKit::ChannelGroup* parent = nullptr;
            g.group->getParent(&parent);
            EXPECT_EQ(g.parent, parent) << g.name;
        }
        // The next row needs a fresh manager and fresh settings. The members and the context entry
        // are cleared so that nothing reaches the destroyed objects in between.
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
        DestroySingleObject(m_Settings);
        m_Settings = nullptr;
        SetManagerPtrInContext(kPlayerSettings, nullptr);
    }
}

TEST_F(AudioManagerTest, WithoutDriversTheKitRunsOnTheNoSoundOutput)
{
    AudioKit::SetDriverList({});
    AudioManager& manager = NewManager();
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Starting from a value other than the expected one means a getOutput that wrote nothing would
    // fail the check.
    AudioKit::OutputType output = AudioKit::OUTPUT_AUTODETECT;
    manager.GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(AudioKit::OUTPUT_NOSOUND, output);
    EXPECT_NE(nullptr, manager.GetChannelGroup_FX_UseVolume());
}

// Each row makes one kit operation fail during start-up and expects a single log entry: the
// context text followed directly by the kit's own text for the result.
TEST_F(AudioManagerTest, KitFailuresAreLoggedWithTheirContextAndAudioStaysSilent)
{
    struct Case
    {
        const char* operation;
        AudioKit::Result result;
        std::string message;
        bool silent; // later failures leave a working kit behind
    } cases[] = {
        {"System_Create", AudioKit::ERR_MEMORY, std::string("FMOD failed to initialize ... ") + AudioKit::ResultText(AudioKit::ERR_MEMORY), true},
        {"init", AudioKit::ERR_OUTPUT_INIT, std::string("FMOD failed to initialize ... ") + AudioKit::ResultText(AudioKit::ERR_OUTPUT_INIT), true},
        {"getNumDrivers", AudioKit::ERR_OUTPUT_INIT, std::string("FMOD failed to get number of drivers ... ") + AudioKit::ResultText(AudioKit::ERR_OUTPUT_INIT), true},
        {"createChannelGroup", AudioKit::ERR_MEMORY, std::string("FMOD failed to setup channel groups ... ") + AudioKit::ResultText(AudioKit::ERR_MEMORY), false},
        {"setCallback", AudioKit::ERR_INVALID_PARAM, std::string("FMOD failed to setup system callbacks ... ") + AudioKit::ResultText(AudioKit::ERR_INVALID_PARAM), false},
    };
    std::vector<unsigned char> wav = SineWav();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        // The failure stays armed through the updates, the pause and the sound creation below, so
        // these calls also meet the failing operation if they use it.
        AudioKit::InjectFailure(c.operation, c.result);
        AudioManager& manager = NewManager();
        LogCapture log;
        manager.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(1u, log.EntryCount());
        EXPECT_EQ(c.message, log.Messages()[0]);
        EXPECT_EQ(c.result, manager.GetLastFMODErrorResult());
        // Nothing sounds and nothing breaks.
        manager.Update();
        manager.FixedUpdate();
        manager.SetPause(true);
        manager.SetPause(false);
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(wav.size());
        AudioKit::Sound* sound = manager.CreateFMODSound(wav.data(), info, AudioKit::MODE_OPENMEMORY, false);
        // When creation, init or the driver count fails there is no kit to play on, so the channel
        // handle must be null. After the two later failures a channel may exist, so nothing is
        // demanded of it.
        if (c.silent)
        {
            EXPECT_TRUE(manager.GetFreeFMODChannel(sound, false).isNull());
        }
        AudioKit::ClearInjectedFailures();
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }
}

// The refusal costs one log entry but does not stop start-up. The kit ends in mode 2, while the
// manager still reports the 1 it was asked for.
TEST_F(AudioManagerTest, RefusedSpeakerModeFallsBackToStereo)
{
    AudioKit::InjectFailure("setSpeakerMode", AudioKit::ERR_INVALID_PARAM);
    AudioManager& manager = NewManager();
    manager.SetSpeakerMode(1);
    LogCapture log;
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(std::vector<std::string>{"FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."},
              log.Messages());
    int mode = 0;
    manager.GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(2, mode);
    EXPECT_EQ(1, manager.GetActiveSpeakerMode());
}

TEST_F(AudioManagerTest, MasterVolumeAndGlobalPauseOnTheSampleClock)
{
    AudioManager& manager = NewManager();
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    AudioKit::Sound* sound = MemorySound(SineWav());
    ASSERT_NE(nullptr, sound);
    // The channel is obtained paused, so its group is set before any sample is mixed; otherwise
    // the first samples could bypass the volume being measured.
    AudioKit::Channel full = manager.GetFreeFMODChannel(sound, true);
    full.setChannelGroup(manager.GetChannelGroup_FX_UseVolume());
    full.setPaused(false);
    double fullRms = Rms(Pull(4800));
    // The first channel has to end here, or its sound would add to the second measurement and
    // spoil the ratio.
    full.stop();

    manager.SetVolume(0.5F);
    AudioKit::Channel half = manager.GetFreeFMODChannel(sound, true);
    half.setChannelGroup(manager.GetChannelGroup_NoFX_UseVolume());
    half.setPaused(false);
    // Dividing by the level taken before SetVolume removes the sine's own amplitude. The first
    // channel ran through the FX group and this one through the NoFX group, so the volume has to
    // reach both branches.
    EXPECT_NEAR(0.5, Rms(Pull(4800)) / fullRms, 0.005);

    // The pause start stays where the first call put it (what a pause holds: the source tests).
    manager.SetPause(true);
    // The pause covers 3000 + 1000 = 4000 samples. Had the second SetPause(true) restarted it,
    // only 1000 would be counted.
    Pull(3000);
    manager.SetPause(true);
    Pull(1000);
    manager.SetPause(false);
    EXPECT_EQ(4000u, manager.GetAccumulatedPauseTicks());
}

TEST_F(AudioManagerTest, SoundCreationFromPathsAndDamagedBytes)
{
    AudioManager& manager = NewManager();
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The name contains two accented letters as UTF-8 bytes, so a path treated as plain ASCII
    // would not open. The process id keeps parallel runs from sharing a file.
    std::string path = ::testing::TempDir() + "audio-manager-" + std::to_string(getpid()) + "-\xC3\xA9t\xC3\xA9.wav";
    std::vector<unsigned char> wav = SineWav();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(wav.data(), 1, wav.size(), f);
        std::fclose(f);
    }
    AudioKit::CreateSoundExInfo info;
    AudioKit::Sound* sound = manager.CreateFMODSound(path.c_str(), info, AudioKit::MODE_CREATESTREAM, false);
    ASSERT_NE(nullptr, sound) << manager.GetLastError();
    unsigned mode = 0;
    sound->getMode(&mode);
    // The caller passed only MODE_CREATESTREAM, so the Unicode and loop-off flags are added on the
    // way to the finished sound.
    EXPECT_TRUE(mode & AudioKit::MODE_UNICODE);
    EXPECT_TRUE(mode & AudioKit::MODE_LOOP_OFF);
    EXPECT_EQ(1, info.audioqueuepolicy);
    std::remove(path.c_str());

    std::vector<unsigned char> garbage(100, 0x5A);
    LogCapture log;
    EXPECT_EQ(nullptr, MemorySound(garbage));
    EXPECT_EQ(AudioKit::ERR_FORMAT, manager.GetLastFMODErrorResult());
    EXPECT_EQ("Unsupported file or audio format.", manager.GetLastError());
    EXPECT_EQ(0u, log.EntryCount()) << "creation records without logging";
}

TEST_F(AudioManagerTest, DeviceChangesAndErrorTextsAndMemoryLabels)
{
    AudioManager& manager = NewManager();
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    AudioKit::SetDriverList({{"new", 0, 2}});
    EXPECT_EQ(AudioKit::OK, manager.GetFMODSystem()->notifyDeviceListChanged());
    AudioKit::InjectFailure("setDriver", AudioKit::ERR_OUTPUT_INIT);
    LogCapture log;
    EXPECT_EQ(AudioKit::ERR_OUTPUT_INIT, manager.GetFMODSystem()->notifyDeviceListChanged());
    ASSERT_EQ(1u, log.EntryCount());
    // Finding the text at position 0 means the message starts with it; the wording after "This may
    // be" is left open.
    EXPECT_EQ(0u, log.Messages()[0].find(std::string("Default audio device was changed, but the audio system failed to initialize it (") +
                                         AudioKit::ResultText(AudioKit::ERR_OUTPUT_INIT) + "). This may be"));

    // A result number without a text of its own still counts as a failure and gets the general
    // text. The context is put in front unchanged, including its trailing space.
    EXPECT_FALSE(manager.ValidateFMODResult(AudioKit::Result(96), "context "));
    EXPECT_EQ("Unknown error.", manager.GetLastError());
    EXPECT_EQ("context Unknown error.", log.Messages().back());

    // Types 1 and 2 share the stream label, and 3 and 9 the general one. 0x10004 is 0x10000 plus 4
    // and gets the label of 4, so the higher bit does not affect the choice.
    struct Label
    {
        unsigned type;
        int label;
    } labels[] = {{1, kMemFMODStreamId}, {2, kMemFMODStreamId}, {3, kMemFMODId}, {4, kMemFMODSampleId},
                  {8, kMemFMODExtraDSPId}, {9, kMemFMODId}, {0x10004, kMemFMODSampleId}};
    for (const Label& l : labels)
        EXPECT_EQ(l.label, int(AudioManager::LabelForFMODMemoryType(l.type).label)) << l.type;
    void* block = AudioManager::FMODMemoryAlloc(100, 4, "kit");
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    // Reallocation may move the block, so the returned pointer replaces the old one. The 16-byte
    // alignment has to hold for the new block too.
    block = AudioManager::FMODMemoryRealloc(block, 1000, 4, "kit");
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    AudioManager::FMODMemoryFree(block, 4, "kit");
}
TEST_F(AudioManagerTest, ListenersRegisterAndHandTheKitTheirPlaceAndMotion)
{
    ManualClock clock(10.0);
    EnsureTestTimeManager();
    AudioManager& manager = NewManager();
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    AudioKit::System* system = manager.GetFMODSystem();

    Quarn::GameObject& first = NewGameObject("first");
    first.GetComponentTransform().SetPosition(Vector3f(1, 2, 3));
    AudioListener& a = AddComponentOfClass<AudioListener>(first, ClassID_AudioListener);
    Quarn::GameObject& second = NewGameObject("second");
    AudioListener& b = AddComponentOfClass<AudioListener>(second, ClassID_AudioListener);
    EXPECT_EQ(&b, manager.GetAudioListener()) << "the one registered last";
    // Disabling the current listener hands the role back to the one registered before it, which
    // still has to be known to the manager.
    b.SetEnabled(false);
    EXPECT_EQ(&a, manager.GetAudioListener());

    // Not moved since registration: no velocity; the kit gets the object's place and axes.
    manager.Update();
    AudioKit::Vector position, velocity, forward, up;
    system->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(1.0F, position.x);
    EXPECT_EQ(3.0F, position.z);
    EXPECT_EQ(0.0F, velocity.x);
    EXPECT_EQ(1.0F, forward.z);
    EXPECT_EQ(1.0F, up.y);
    EXPECT_EQ(2, a.GetVelocityUpdateMode());

    // The x position goes from 1 to 4 between two updates, so the velocity is 3 units times the
    // inverse frame time; at 50 frames a second that would be 150.
    first.GetComponentTransform().SetPosition(Vector3f(4, 2, 3));
    manager.Update();
    system->get3DListenerAttributes(0, &position, &velocity, nullptr, nullptr);
    EXPECT_EQ(4.0F, position.x);
    EXPECT_FLOAT_EQ(3.0F * GetTimeManager().GetInvDeltaTime(), velocity.x);

    // Under a rigid body the listener moves in the fixed step only.
    Quarn::GameObject& body = NewGameObject("body");
    AddComponentOfClass(body, ClassID_Rigidbody);
    Quarn::GameObject& child = NewGameObject("child", &body.GetComponentTransform());
    child.GetComponentTransform().SetPosition(Vector3f(7, 0, 0));
    AudioListener& c = AddComponentOfClass<AudioListener>(child, ClassID_AudioListener);
    // The rigid body sits on the parent, so the lookup has to climb the hierarchy. Mode 1 means
    // the fixed step and mode 2 the frame update.
    EXPECT_EQ(1, manager.GetAutomaticUpdateMode(&child));
    EXPECT_EQ(2, manager.GetAutomaticUpdateMode(&second));
    manager.Update();
    system->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(4.0F, position.x) << "the frame update leaves the fixed-step listener alone";
    // The new listener became the current one when it was added, but its place reaches the kit
    // only now: x changes from 4 to 7.
    manager.FixedUpdate();
    system->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(7.0F, position.x);
    EXPECT_EQ(1, c.GetVelocityUpdateMode());
}
} // namespace
