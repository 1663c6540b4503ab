/*
 * Drives AudioSource objects and compares their stored bytes, property values, kit channels and
 * rendered samples with exact expectations. A typical test makes a clip and a source, starts
 * playback, calls m_Manager->Update() so that the source's state reaches its channels, and then
 * pulls frames from the mixer. The clock advances with the frames pulled, at 48000 to the second,
 * so start times, pauses and clip ends can be checked to the frame. Tables of cases cover
 * clamping, rolloff, routing and what is heard; in many of them a row names just the fields it
 * changes. Rows may share a source or the manager, so settings are put back or set again in a
 * fixed order before each check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"

namespace
{

// The stored form after the Behaviour part, curves included.
void AppendCurve(StoredBytes& stored, std::initializer_list<std::pair<float, float>> keys)
{
    // The key count comes first, then four floats per key (time, value and two zeros), then the
    // two wrap modes. An empty list still writes the zero count and both modes, which the empty
    // rolloff case below depends on.
    stored.Int32(int32_t(keys.size()));
    for (const auto& [time, value] : keys)
        stored.Float(time).Float(value).Float(0).Float(0);
    stored.Int32(kInternalClamp).Int32(kInternalClamp);
}

// First pins the byte layout of a source with default settings, then feeds out-of-range values
// through the same layout, and last tries the setters. Reading and setting do not clamp alike in
// each case: see the maximum distance below.
TEST_F(AudioSourceTest, StoredFormDefaultsAndConsistencyClamps)
{
    AudioSource& source = Source(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    StoredBytes expected;
    // The first field is the owner's instance ID, taken from the source itself because it differs
    // from run to run. Align() pads after the single bytes so that the next four-byte field starts
    // where the reader expects it.
    expected.Int32(source.GetGameObjectInstanceID()).Int32(0).Byte(1).Align();
    expected.Int32(0).Int32(0).Byte(1).Align();
    expected.Float(1).Float(1).Byte(0).Byte(0).Align();
    expected.Int32(128).Float(1).Float(1).Float(500).Float(0).Int32(0);
    expected.Byte(0).Byte(0).Byte(0).Align();
    // The three default curves in stored order: the rolloff falling from 1 at time 0 to 0 at time
    // 1, then the pan level with one key of 1, then the spread with one key of 0.
    AppendCurve(expected, {{0, 1}, {1, 0}});
    AppendCurve(expected, {{0, 1}});
    AppendCurve(expected, {{0, 0}});
    dynamic_array<uint8_t> written = WrittenBytes(source);
    EXPECT_EQ(std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()),
              std::vector<uint8_t>(written.begin(), written.end()));

    // Stored values out of range, read back and made consistent.
    struct Case
    {
        // The defaults are values the consistency check leaves alone, and the expected fields
        // default to the same numbers. A row therefore names one bad input and its result, and
        // still proves that the other fields came through unchanged.
        const char* name;
        float volume = 1, pitch = 1, doppler = 1, minDistance = 1, maxDistance = 500;
        int priority = 128;
        float panKey = 1;
        bool emptyRolloff = false;
        // Expected.
        float eVolume = 1, ePitch = 1, eDoppler = 1, eMin = 1, eMax = 500, ePan = 1;
        int ePriority = 128;
    } cases[] = {
        {.name = "volume", .volume = -0.5F, .eVolume = 0},
        {.name = "priority", .priority = 300, .ePriority = 255},
        {.name = "pitch up", .pitch = 4, .ePitch = 3},
        {.name = "pitch down", .pitch = -5, .ePitch = -3},
        {.name = "doppler", .doppler = 9, .eDoppler = 5},
        {.name = "min", .minDistance = -2, .eMin = 0},
        {.name = "max below min", .maxDistance = 0.5F, .eMax = 1.000001F},
        {.name = "pan key", .panKey = 3, .ePan = 1},
        {.name = "empty rolloff", .emptyRolloff = true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredBytes stored;
        // Same layout as the default form above, with 0 for the owner, since this object is not
        // attached to a game object. The order of the fields must follow that form exactly, or
        // later values land in the wrong members.
        stored.Int32(0).Int32(0).Byte(1).Align();
        stored.Int32(0).Int32(0).Byte(0).Align();
        stored.Float(c.volume).Float(c.pitch).Byte(0).Byte(0).Align();
        stored.Int32(c.priority).Float(c.doppler).Float(c.minDistance).Float(c.maxDistance).Float(0).Int32(0);
        stored.Byte(0).Byte(0).Byte(0).Align();
        if (c.emptyRolloff)
            AppendCurve(stored, {});
        else
            AppendCurve(stored, {{0, 0.5F}, {2, 0.25F}});
        AppendCurve(stored, {{0, c.panKey}});
        AppendCurve(stored, {{0, 0}});
        // Made directly by class ID rather than through Source(), so it has no owner and the loop
        // has to destroy it itself at the end of each row.
        AudioSource& loaded = *static_cast<AudioSource*>(Object::Produce(ClassID_AudioSource, 0, kMemBaseObject, kObjectCreateLocked));
        ReadObjectFromVector(&loaded, stored.Bytes());
        loaded.CheckConsistency();
        EXPECT_EQ(c.eVolume, loaded.GetVolume());
        EXPECT_EQ(c.ePitch, loaded.GetPitch());
        EXPECT_EQ(c.eDoppler, loaded.GetDopplerLevel());
        EXPECT_EQ(c.ePriority, loaded.GetPriority());
        EXPECT_EQ(c.eMin, loaded.GetMinDistance());
        // With a minimum of 1 and a stored maximum of 0.5, the check lifts the maximum to just
        // above the minimum, 1.000001. That sum is subject to float rounding, so this comparison
        // allows a few units in the last place while the others are exact.
        EXPECT_FLOAT_EQ(c.eMax, loaded.GetMaxDistance());
        EXPECT_EQ(c.ePan, loaded.GetPanLevelCurve().GetKey(0).value);
        AnimationCurve& rolloff = loaded.GetCustomRolloffCurve();
        // A stored curve with keys keeps them (0.5 and 0.25). An empty one is replaced by the
        // default fall from 1 to 0. The count is asserted first because the next two lines index
        // keys 0 and 1.
        ASSERT_EQ(2, rolloff.GetKeyCount());
        EXPECT_EQ(c.emptyRolloff ? 1.0F : 0.5F, rolloff.GetKey(0).value);
        EXPECT_EQ(c.emptyRolloff ? 0.0F : 0.25F, rolloff.GetKey(1).value);
        EXPECT_FALSE(loaded.IsPlaying());
        DestroySingleObject(&loaded);
    }

    // The minimum is still its default of 1 here, so the setter raises 0.5 to exactly 1, without
    // the small margin that the consistency check adds.
    source.SetMaxDistance(0.5F);
    EXPECT_EQ(1.0F, source.GetMaxDistance());
    source.SetMaxDistance(7);
    // A negative minimum becomes 0, and lowering the minimum leaves the maximum of 7 as it was.
    source.SetMinDistance(-1);
    EXPECT_EQ(0.0F, source.GetMinDistance());
    EXPECT_EQ(7.0F, source.GetMaxDistance());

    // Capturing starts here so that the list holds the two refusals and nothing logged earlier.
    // Both calls leave the pitch at its default of 1.
    LogCapture log;
    source.SetPitch(INFINITY);
    source.SetPitch(NAN);
    EXPECT_EQ(1.0F, source.GetPitch());
    EXPECT_EQ((std::vector<std::string>{"Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                                        "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"}),
              log.Messages());
}

// A NaN is neither below nor above a range: a setter stores it, the kit refuses it and the channel
// keeps what it had; infinities are clamped. Pitch alone refuses both.
TEST_F(AudioSourceTest, SettersAndStoredFieldsWithNotANumberAndInfinities)
{
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000));
    AudioSource& source = Source(&clip);
    source.Play();
    AudioKit::Channel channel = source.GetChannel();
    ASSERT_FALSE(channel.isNull());
    const float nan = NAN, inf = INFINITY;
    struct Case
    {
        const char* name;
        void (AudioSource::*set)(float);
        float (AudioSource::*get)() const;
        // The value the getter must return after each of the three inputs. Minimum distance
        // differs from the other rows: NaN and minus infinity both give 0, while plus infinity is
        // kept as it is.
        float forNaN, forInf, forMinusInf;
    } cases[] = {
        {"volume", &AudioSource::SetVolume, &AudioSource::GetVolume, nan, 1, 0},
        {"pan", &AudioSource::SetPan, &AudioSource::GetPan, nan, 1, -1},
        {"doppler", &AudioSource::SetDopplerLevel, &AudioSource::GetDopplerLevel, nan, 5, 0},
        {"pitch", &AudioSource::SetPitch, &AudioSource::GetPitch, 1, 1, 1},
        {"min distance", &AudioSource::SetMinDistance, &AudioSource::GetMinDistance, 0, inf, 0},
    };
    for (const Case& c : cases)
    {
        const float inputs[] = {nan, inf, -inf};
        const float expected[] = {c.forNaN, c.forInf, c.forMinusInf};
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(inputs[i]));
            // Puts the fields back so that a NaN or infinity from the previous input cannot leak
            // into this one. The minimum goes before the maximum: with an infinite minimum still
            // in place, the maximum could not come down to 500. Pitch needs no reset because the
            // refused inputs leave it at 1.
            source.SetVolume(0.5F);
            source.SetPan(0.25F);
            source.SetDopplerLevel(1);
            source.SetMinDistance(1);
            source.SetMaxDistance(500);
            LogCapture log;
            (source.*c.set)(inputs[i]);
            const float stored = (source.*c.get)();
            // NaN is unequal to itself, so an equality check could not pass for it even when the
            // setter did store it.
            if (std::isnan(expected[i]))
                EXPECT_TRUE(std::isnan(stored)) << stored;
            else
                EXPECT_EQ(expected[i], stored);
        }
    }
    // What the kit was handed last stays finite.
    float volume = 0;
    ASSERT_EQ(AudioKit::OK, channel.getVolume(&volume));
    source.SetVolume(NAN);
    float after = 0;
    ASSERT_EQ(AudioKit::OK, channel.getVolume(&after));
    // Equality also rules out a NaN in the channel, since the comparison would then fail. The
    // source itself now holds NaN, which is why the volume is set to 1 again afterwards.
    EXPECT_EQ(volume, after);
    source.SetVolume(1);

    // Stored values: a NaN stays through the consistency check, which its comparisons leave alone.
    source.Stop(true);
    StoredBytes stored;
    stored.Int32(0).Int32(0).Byte(1).Align();
    stored.Int32(0).Int32(0).Byte(0).Align();
    stored.Float(NAN).Float(NAN).Byte(0).Byte(0).Align();
    // In order: priority, doppler, minimum, maximum, pan and rolloff mode. The pan is minus
    // infinity, so it shows what reading does with a value that SetPan would have clamped to -1.
    stored.Int32(128).Float(INFINITY).Float(NAN).Float(NAN).Float(-INFINITY).Int32(0);
    stored.Byte(0).Byte(0).Byte(0).Align();
    AppendCurve(stored, {{0, 1}, {1, 0}});
    AppendCurve(stored, {{0, NAN}});
    AppendCurve(stored, {{0, INFINITY}});
    AudioSource& loaded = *static_cast<AudioSource*>(Object::Produce(ClassID_AudioSource, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(&loaded, stored.Bytes());
    loaded.CheckConsistency();
    EXPECT_TRUE(std::isnan(loaded.GetVolume()));
    EXPECT_TRUE(std::isnan(loaded.GetPitch()));
    EXPECT_EQ(5.0F, loaded.GetDopplerLevel());
    // The minimum is the exception to NaN staying: it becomes 0 here just as it does in the
    // setter. The maximum beside it keeps its NaN, because comparing NaN with the minimum is
    // false.
    EXPECT_EQ(0.0F, loaded.GetMinDistance());
    EXPECT_TRUE(std::isnan(loaded.GetMaxDistance()));
    // The consistency check leaves the pan as stored, unlike the setter, while the infinite spread
    // key two lines down is clamped to 1.
    EXPECT_EQ(-INFINITY, loaded.GetPan());
    EXPECT_TRUE(std::isnan(loaded.GetPanLevelCurve().GetKey(0).value));
    EXPECT_EQ(1.0F, loaded.GetSpreadCurve().GetKey(0).value);
    DestroySingleObject(&loaded);
}

TEST_F(AudioSourceTest, RolloffByModeScaleAndDistance)
{
    AudioSource& source = Source(nullptr);
    struct Case
    {
        const char* name;
        AudioSource::RolloffMode mode;
        // The logarithmic rows beyond the minimum follow min / (min + scale * (distance - min)):
        // with scale 2 at distance 2 that is 1 / (1 + 2 * 1) = 1/3. The linear ones follow 1 -
        // (distance - min) / (max - min): at 6 of 1..11 that is 1 - 5/10 = 0.5. Rows with a zero
        // range or a zero maximum pin the results where these divisions have no value.
        float minDistance, maxDistance, scale, distance, expected;
    } cases[] = {
        {"log inside min", AudioSource::kRolloffLogarithmic, 1, 500, 1, 0.5F, 1},
        {"log at 2", AudioSource::kRolloffLogarithmic, 1, 500, 1, 2, 0.5F},
        {"log at 4", AudioSource::kRolloffLogarithmic, 1, 500, 1, 4, 0.25F},
        {"log scaled", AudioSource::kRolloffLogarithmic, 1, 500, 2, 2, 1.0F / 3.0F},
        {"log min 0 at 0", AudioSource::kRolloffLogarithmic, 0, 500, 1, 0, 0},
        {"linear half", AudioSource::kRolloffLinear, 1, 11, 1, 6, 0.5F},
        {"linear beyond", AudioSource::kRolloffLinear, 1, 11, 1, 20, 0},
        {"linear inside", AudioSource::kRolloffLinear, 1, 11, 1, 0.5F, 1},
        {"linear no range", AudioSource::kRolloffLinear, 0, 0, 1, 3, 1},
        {"custom max 0", AudioSource::kRolloffCustom, 0, 0, 1, 3, 1},
        {"custom curve", AudioSource::kRolloffCustom, 0, 10, 1, 5, 0.5F},
        // The curve's time is the distance over the maximum alone, whatever the minimum.
        {"custom curve past min", AudioSource::kRolloffCustom, 2, 10, 1, 5, 0.5F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        source.SetRolloffMode(c.mode);
        // One source serves all rows, so the minimum drops to 0 first. Otherwise a minimum of 1
        // left by an earlier row would raise this row's maximum of 0 to 1, and the rows without a
        // range would test something else.
        source.SetMinDistance(0);
        source.SetMaxDistance(c.maxDistance);
        source.SetMinDistance(c.minDistance);
        m_Manager->SetRolloffScale(c.scale);
        EXPECT_FLOAT_EQ(c.expected, source.CalculateVolumeModifierForDistance(c.distance));
    }
}

// Follows one source through a single long run, so each block starts from the state the previous
// one left: which channel is the main one, how many one-shots are listed and whether the manager
// still counts the source as live.
TEST_F(AudioSourceTest, OneShotsMixWithTheSourceAndEndOnTheirOwn)
{
    AudioClip& long_ = Clip(MakeSineWav(440, 48000, 48000));
    AudioClip& short_ = Clip(MakeSineWav(880, 48000, 4800));
    AudioSource& source = Source(&long_);
    source.Play();
    AudioKit::Channel main = source.GetChannel();
    ASSERT_FALSE(main.isNull());
    source.PlayOneShot(short_, 0.6F);
    ASSERT_EQ(1u, source.GetOneShots().size());
    AudioKit::Channel shot = source.GetOneShots()[0]->channel;
    source.SetVolume(0.5F);
    EXPECT_FLOAT_EQ(0.5F, Volume(main));
    // The one-shot's own scale is multiplied by the source's volume, 0.6 * 0.5 = 0.3, and the new
    // volume reaches a one-shot that is already playing.
    EXPECT_FLOAT_EQ(0.3F, Volume(shot));
    // The kit decides which channels to drop by the priority each channel gets, clamped to 0..255.
    for (const auto& [asked, kept] : {std::pair{40, 40}, std::pair{300, 255}, std::pair{-5, 0}})
    {
        source.SetPriority(asked);
        for (AudioKit::Channel channel : {main, shot})
        {
            // -1 is outside the range a channel can report, so a getter that wrote nothing would
            // not pass for a priority of 0.
            int priority = -1;
            ASSERT_EQ(AudioKit::OK, channel.getPriority(&priority));
            EXPECT_EQ(kept, priority) << "asked " << asked;
        }
    }
    EXPECT_EQ(&source, AudioSource::GetAudioSourceFromChannel(main));
    EXPECT_EQ(&source, AudioSource::GetAudioSourceFromChannel(shot));

    // A channel of no source is silenced by the rolloff; a source's channel gets the source's value.
    AudioKit::Channel stray = m_Manager->GetFreeFMODChannel(long_.GetSound(), true);
    EXPECT_EQ(0.0F, AudioSource::rolloffCallback(stray, 1));
    // At distance 2 with the default minimum of 1 the source's own rolloff gives 1/2, and the
    // callback finds that source through the one-shot's channel.
    EXPECT_EQ(0.5F, AudioSource::rolloffCallback(shot, 2));
    stray.stop();

    // Looping reaches the main channel only: after 1.2 s the main channel plays on, the one-shot
    // has ended and the next update drops it alone.
    source.SetLoop(true);
    m_Manager->Update();
    // 57600 frames are 48000 + 9600: the looping clip has wrapped once and stands at 9600, and the
    // 4800-frame one-shot is long over. Until the next update the source still lists it.
    Pull(57600);
    m_Manager->Update();
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(main, source.GetChannel());
    EXPECT_EQ(9600u, Position(main));
    EXPECT_TRUE(m_Manager->IsSourceLive(&source));

    // Play while playing restarts the main channel and keeps the one-shots.
    source.PlayOneShot(short_, 1);
    Pull(100);
    source.Play();
    // The restart takes a new channel, so a channel kept from before Play no longer belongs to the
    // main sound. Its position is 0 because nothing has been pulled since, and the one-shot has
    // played just 100 of its 4800 frames.
    EXPECT_NE(main, source.GetChannel());
    EXPECT_EQ(0u, Position(source.GetChannel()));
    EXPECT_EQ(1u, source.GetOneShots().size());

    // Stop(false) keeps the source registered while a one-shot plays; the same clip does not stop.
    source.Stop(false);
    EXPECT_TRUE(m_Manager->IsSourceLive(&source));
    source.SetAudioClip(&long_);
    EXPECT_EQ(1u, source.GetOneShots().size());
    // A different clip stops everything, one-shots included, and the source leaves the manager's
    // live sources. Setting the clip it already has, as above, changes nothing.
    source.SetAudioClip(&short_);
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_FALSE(m_Manager->IsSourceLive(&source));

    // A disabled source refuses both ways of playing.
    source.SetEnabled(false);
    LogCapture log;
    source.Play();
    source.PlayOneShot(long_, 1);
    // One message from each call. The clip was changed before the source was disabled, so the
    // empty channel and list below show that neither call started anything.
    EXPECT_EQ(std::vector<std::string>(2, "Can not play a disabled audio source"), log.Messages());
    EXPECT_TRUE(source.GetChannel().isNull());
    EXPECT_TRUE(source.GetOneShots().empty());
}

// A one-shot that ended since the last update is no channel any more: the next one-shot sets up the
// source's groups without an error for it, and the update drops it.
TEST_F(AudioSourceTest, AOneShotAfterAnEndedOneLogsNothing)
{
    AudioClip& short_ = Clip(MakeSineWav(880, 48000, 480));
    AudioSource& source = Source(&short_);
    source.PlayOneShot(short_, 1);
    // Runs well past the 480 frames of the clip but makes no update, so the source still lists a
    // one-shot whose channel has ended.
    Pull(4800);
    LogCapture log;
    source.PlayOneShot(short_, 1);
    // The streamed message is evaluated only when the check fails, that is when the list is not
    // empty, so indexing its first entry is valid.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
    // Two entries are the ended one and the new one. The update then removes the ended one, and
    // the new one stays because no frame has been pulled since it started.
    EXPECT_EQ(2u, source.GetOneShots().size());
    m_Manager->Update();
    EXPECT_EQ(1u, source.GetOneShots().size());
}

// Checks the chain of groups by asking each for its parent. Normally it runs channel, dry group,
// wet group, output; bypassing the effects takes the wet group out, so the dry group hangs
// directly on the output. Bypassing the listener's effects changes which output group that is.
TEST_F(AudioSourceTest, GroupsFollowTheBypassFlags)
{
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000));
    struct Case
    {
        const char* name;
        bool effects, listenerEffects, reverb;
    } cases[] = {{"none", false, false, false}, {"effects", true, false, false}, {"listener", false, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = Source(&clip);
        source.SetBypassEffects(c.effects);
        source.SetBypassListenerEffects(c.listenerEffects);
        source.SetBypassReverbZones(c.reverb);
        source.Play();
        AudioKit::ChannelGroup* output =
            c.listenerEffects ? m_Manager->GetChannelGroup_NoFX_UseVolume() : m_Manager->GetChannelGroup_FX_UseVolume();
        AudioKit::ChannelGroup *dryParent = nullptr, *wetParent = nullptr, *channelGroup = nullptr;
        source.GetDryGroup()->getParent(&dryParent);
        source.GetWetGroup()->getParent(&wetParent);
        source.GetChannel().getChannelGroup(&channelGroup);
        EXPECT_EQ(source.GetDryGroup(), channelGroup);
        EXPECT_EQ(c.effects ? output : source.GetWetGroup(), dryParent);
        // With the effects bypassed the sound does not pass through the wet group, so its parent
        // is left unchecked.
        if (!c.effects)
        {
            EXPECT_EQ(output, wetParent);
        }
        AudioKit::ReverbChannelProperties reverb;
        source.GetChannel().getReverbProperties(&reverb);
        EXPECT_EQ(c.reverb ? -10000 : 0, reverb.room);
    }
}

// Renders the clip once without a break and once with pauses in the middle, then compares the two
// sample by sample. The other sources use the same clip and must be stopped before the second half
// is pulled, or their samples would be mixed into it.
TEST_F(AudioSourceTest, PauseAndResumeAreSampleExact)
{
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000));
    AudioSource& source = Source(&clip);
    source.Play();
    m_Manager->Update();
    std::vector<float> straight = Pull(2000);
    source.Play();
    m_Manager->Update();
    // Half of the 2000 frames of the unbroken run; the other half is pulled after the resume and
    // appended.
    std::vector<float> first = Pull(1000);
    m_Manager->SetPause(true);
    EXPECT_TRUE(m_Manager->IsSourcePaused(&source));
    EXPECT_EQ(0.0, Rms(Pull(500)));

    // Started during the pause: held until the resume.
    AudioSource& late = Source(&clip);
    late.Play();
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->IsSourcePaused(&late));
    EXPECT_EQ(0.0, Rms(Pull(10)));
    late.Stop(true);

    // Paused by request before the global pause: stays paused after it.
    AudioSource& held = Source(&clip);
    held.Play();
    m_Manager->SetPause(false);
    m_Manager->Update();
    held.Pause();
    m_Manager->SetPause(true);
    m_Manager->SetPause(false);
    // No frames are pulled between the second pause and its end, so this block adds neither
    // samples nor paused ticks.
    EXPECT_FALSE(held.IsPlaying());
    held.Stop(true);

    std::vector<float> second = Pull(1000);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(straight, first) << "the resume continues with the next sample";
    // 500 ticks pulled after the pause began plus the 10 pulled for the late source.
    EXPECT_EQ(510u, m_Manager->GetAccumulatedPauseTicks());
}

TEST_F(AudioSourceTest, ScheduledStartsOnThePauseFreeClock)
{
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000));
    // Pausing first sets the mixer clock and the pause-free clock 72000 ticks apart. Without that
    // gap a start placed on the wrong clock would still pass.
    m_Manager->SetPause(true);
    Pull(72000);
    m_Manager->SetPause(false);
    ASSERT_EQ(72000u, m_Manager->GetAccumulatedPauseTicks());

    // +2.0 s on the pause-free clock: tick 96000 + 72000. A sine starts at zero: its first audible
    // sample is the one after the start.
    AudioSource& source = Source(&clip);
    source.Play(2.0);
    m_Manager->Update();
    EXPECT_TRUE(source.HasScheduledStartDelay());
    // Pulls up to 100 frames past the expected start. Frame numbers count from the beginning of
    // this pull, when the clock stands at 72000, hence 168000 - 72000 = 96000, plus one for the
    // silent first sample.
    std::vector<float> out = Pull(unsigned(168000 + 100 - Clock()));
    EXPECT_EQ(long(168000 - 72000) + 1, FirstSoundingFrame(out));

    // −0.5 s: 24000 ticks after the clock that update reads.
    source.Play(-0.5);
    m_Manager->Update();
    out = Pull(25000);
    EXPECT_EQ(24000 + 1, FirstSoundingFrame(out));

    // 0: no delay; a pause before the start moves it later by the pause's length.
    source.Play(0.0);
    m_Manager->Update();
    EXPECT_FALSE(source.HasScheduledStartDelay());
    EXPECT_EQ(1, FirstSoundingFrame(Pull(10)));
    source.Play(-0.1);
    m_Manager->Update();
    m_Manager->SetPause(true);
    // The 1000 paused frames are thrown away. Counted from the resume, the start is still the full
    // 4800 ticks off (0.1 s); had it not been moved it would sound at frame 3801.
    Pull(1000);
    m_Manager->SetPause(false);
    out = Pull(7000);
    EXPECT_EQ(4800 + 1, FirstSoundingFrame(out)) << "the start moved later by the 1000 paused ticks";

    // A pending start moved across 2^32 ticks carries into the high word.
    source.Play(1.0);
    m_Manager->Update();
    AudioKit::Channel channel = source.GetChannel();
    channel.setDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, 0, 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 = 0x100000010, so the high word becomes 1 and the low word 0x10. Adding to
    // the low word alone would put the start far in the past.
    source.CorrectScheduledTimeAfterUnpause(0x20);
    unsigned hi = 0, lo = 0;
    channel.getDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(1u, hi);
    EXPECT_EQ(0x10u, lo);

    // Times past the clock's range start on its last tick, never; a NaN time starts at once.
    for (double time : {double(INFINITY), -double(INFINITY), 1e30, -1e30})
    {
        SCOPED_TRACE(time);
        source.Play(time);
        m_Manager->Update();
        EXPECT_TRUE(source.HasScheduledStartDelay());
        source.GetChannel().getDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, &hi, &lo);
        EXPECT_EQ(0xFFFFFFFFu, hi);
        EXPECT_EQ(0xFFFFFFFFu, lo);
        // -1 means that no frame in the pulled stretch sounds.
        EXPECT_EQ(-1, FirstSoundingFrame(Pull(1000)));
    }
    source.Play(NAN);
    m_Manager->Update();
    EXPECT_FALSE(source.HasScheduledStartDelay());
    EXPECT_EQ(1, FirstSoundingFrame(Pull(10)));
}

class FixedVelocityPhysics : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    void GetRigidBodyState(const Rigidbody&, RigidBodyState*) override {}
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return velocity; }
    Vector3f GetGravity() override { return Vector3f::zero; }
    int GetColliderMaterialInstanceID(Quarn::Component&) override { return 0; }
    Vector3f velocity = Vector3f(0, 0, -30);
};

// Measures the rendered output instead of reading properties back: loudness relative to the first
// row, and frequency. Each row has its own source, so a rigid body or setting from one row does
// not carry over, but the manager's volume is shared and is set each time and restored at the end.
TEST_F(AudioSourceTest, VolumePitchDistanceAndMotionAsHeard)
{
    Listener();
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000), true);
    FixedVelocityPhysics physics;
    SetIPhysics(&physics);
    enum Pitch
    {
        k440,
        // At double pitch the 48000-frame clip is used up after 24000 output frames.
        k880EndingAtHalf,
        kAbove,
        kBelow
    };
    struct Case
    {
        const char* name;
        float z = 0;
        float volume = 1, master = 1, pitch = 1, doppler = 1;
        bool mute = false;
        AudioSource::RolloffMode mode = AudioSource::kRolloffLogarithmic;
        float minDistance = 1, maxDistance = 500;
        float bodyVelocity = 0; // along z, with a rigid body when not 0
        // A negative value means the loudness is not compared, as in the moving rows, where the
        // frequency is what counts. Zero means silence, and the frequency is then not measured.
        double rms;             // relative to the plain case
        Pitch heard = k440;
    } cases[] = {
        {.name = "plain", .rms = 1},
        {.name = "volume 0.5", .volume = 0.5F, .rms = 0.5},
        {.name = "master 0.5 too", .volume = 0.5F, .master = 0.5F, .rms = 0.25},
        {.name = "muted", .mute = true, .rms = 0},
        {.name = "pitch 2", .pitch = 2, .rms = 1, .heard = k880EndingAtHalf},
        {.name = "logarithmic at 2", .z = 2, .rms = 0.5},
        {.name = "linear at 6", .z = 6, .mode = AudioSource::kRolloffLinear, .maxDistance = 11, .rms = 0.5},
        {.name = "linear beyond", .z = 12, .mode = AudioSource::kRolloffLinear, .maxDistance = 11, .rms = 0},
        {.name = "approaching", .z = 5, .bodyVelocity = -30, .rms = -1, .heard = kAbove},
        {.name = "receding", .z = 5, .bodyVelocity = 30, .rms = -1, .heard = kBelow},
        {.name = "doppler level 0", .z = 5, .doppler = 0, .bodyVelocity = -30, .rms = -1},
    };
    // Filled by the first row, which must stay first because the later rows divide by it.
    double plain = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = Source(&clip, Vector3f(0, 0, c.z));
        if (c.bodyVelocity != 0)
        {
            physics.velocity = Vector3f(0, 0, c.bodyVelocity);
            AddComponentOfClass(source.GetGameObject(), ClassID_Rigidbody);
        }
        m_Manager->SetVolume(c.master);
        source.SetVolume(c.volume);
        source.SetPitch(c.pitch);
        source.SetDopplerLevel(c.doppler);
        source.SetMute(c.mute);
        source.SetRolloffMode(c.mode);
        source.SetMaxDistance(c.maxDistance);
        source.SetMinDistance(c.minDistance);
        source.Play();
        // Under a rigid body the source moves in the fixed step.
        m_Manager->FixedUpdate();
        m_Manager->Update();
        std::vector<float> out = Pull(48000);
        source.Stop(true);
        // The window ends just before frame 24000, where the double-pitch row falls silent, so the
        // same window serves all rows.
        const double rms = LeftRms(out, 0, 23900);
        // Double pitch also expects a ratio of 1; the check on the frequency keeps it from
        // replacing the reference.
        if (c.rms == 1 && c.heard == k440)
            plain = rms;
        if (c.rms >= 0)
        {
            EXPECT_NEAR(c.rms, rms / plain, 0.01);
        }
        if (c.rms == 0)
            continue;
        switch (c.heard)
        {
        case k440: EXPECT_NEAR(440.0, MeasureFrequency(out, 48000, 0, 47000), 1.0); break;
        case k880EndingAtHalf:
            EXPECT_NEAR(880.0, MeasureFrequency(out, 48000, 0, 23900), 2.0);
            EXPECT_EQ(0.0, LeftRms(out, 24001, 23999));
            break;
        // 340 / (340 -+ 30) times 440: about 482 and 404 Hz.
        case kAbove: EXPECT_NEAR(482.6, MeasureFrequency(out, 48000, 0, 40000), 2.0); break;
        case kBelow: EXPECT_NEAR(404.3, MeasureFrequency(out, 48000, 0, 40000), 2.0); break;
        }
    }
    m_Manager->SetVolume(1);
    SetIPhysics(nullptr);
}

TEST_F(AudioSourceTest, EveryChannelGetsThePlaceMotionAndForwardCone)
{
    Listener();
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000), true);
    AudioSource& source = Source(&clip, Vector3f(0, 0, 5));
    source.Play();
    source.PlayOneShot(clip, 1);
    m_Manager->Update();
    source.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 0, 4));
    m_Manager->Update();
    const float expected = -1.0F * GetTimeManager().GetInvDeltaTime();
    // Going from z 5 to z 4 in one update gives a velocity of -1 divided by the frame time. If
    // that came out as 0, a channel that was never given a velocity would pass the loop below.
    ASSERT_NE(0.0F, expected);
    AudioKit::Channel channels[] = {source.GetOneShots()[0]->channel, source.GetChannel()};
    for (AudioKit::Channel channel : channels)
    {
        AudioKit::Vector position, velocity;
        ASSERT_EQ(AudioKit::OK, channel.get3DAttributes(&position, &velocity));
        EXPECT_EQ(4.0F, position.z);
        EXPECT_FLOAT_EQ(expected, velocity.z) << "the main channel keeps its velocity while a one-shot plays";
    }

    // The cone faces the transform's forward vector: turned 90 degrees about y it faces +x (the
    // rotation's Euler-angle vector would face +y).
    Transform& transform = source.GetGameObject().GetComponentTransform();
    transform.SetRotation(EulerToQuaternion(Vector3f(0, float(M_PI) / 2.0F, 0)));
    m_Manager->Update();
    AudioKit::Vector cone;
    source.GetChannel().get3DConeOrientation(&cone);
    // The angles are in radians, and a quarter turn leaves tiny rounding remains in the sine and
    // cosine, hence the tolerance.
    EXPECT_NEAR(1.0F, cone.x, 1e-6F);
    EXPECT_NEAR(0.0F, cone.y, 1e-6F);
    // Facing away from the listener behind a closed cone: silent; facing it: heard.
    source.SetInsideConeAngle(90);
    source.SetOutsideConeAngle(90);
    source.SetOutsideConeVolume(0);
    struct Facing
    {
        // The source is at z 4 and the listener at the origin. At angle 0 the cone points along
        // +z, away from the listener; at pi it points back, and what remains is the distance
        // rolloff, 1/4 = 0.25.
        float angle;
        float audibility;
    } facings[] = {{0, 0}, {float(M_PI), 0.25F}};
    for (const Facing& f : facings)
    {
        transform.SetRotation(EulerToQuaternion(Vector3f(0, f.angle, 0)));
        m_Manager->Update();
        float audibility = -1;
        source.GetChannel().getAudibility(&audibility);
        EXPECT_NEAR(f.audibility, audibility, 1e-6F) << f.angle;
    }

    // With a rigid body the physics module's velocity.
    FixedVelocityPhysics physics;
    SetIPhysics(&physics);
    AddComponentOfClass(source.GetGameObject(), ClassID_Rigidbody);
    m_Manager->Update();
    AudioKit::Vector velocity;
    source.GetChannel().get3DAttributes(nullptr, &velocity);
    // The source has not moved since the last updates, so a velocity worked out from its positions
    // would be 0; -30 can come only from the physics object.
    EXPECT_EQ(-30.0F, velocity.z);
    SetIPhysics(nullptr);
}

TEST_F(AudioSourceTest, MaximumDistanceZeroKeepsTheCurvesFinite)
{
    AudioListener& listener = Listener();
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000), true);
    AudioSource& source = Source(&clip, Vector3f(0, 0, 3));
    AnimationCurve& pan = source.GetPanLevelCurve();
    // The default key has to go first, or it would stay in the curve beside the new ones. The new
    // curves have different values at their two ends, which lets the checks tell which end was
    // used.
    pan.GetKeys().clear();
    pan.AddKey(AnimationCurve::Keyframe(0, 0.25F));
    pan.AddKey(AnimationCurve::Keyframe(1, 0.75F));
    AnimationCurve& spread = source.GetSpreadCurve();
    spread.GetKeys().clear();
    spread.AddKey(AnimationCurve::Keyframe(0, 0.5F));
    spread.AddKey(AnimationCurve::Keyframe(1, 0.0F));
    // The minimum must reach 0 before the maximum, since the maximum cannot be set below the
    // minimum.
    source.SetMinDistance(0);
    source.SetMaxDistance(0);
    source.Play();
    // Past the maximum: the curves' ends.
    m_Manager->Update();
    float level = -1, degrees = -1;
    source.GetChannel().get3DPanLevel(&level);
    source.GetChannel().get3DSpread(&degrees);
    EXPECT_FLOAT_EQ(0.75F, level);
    EXPECT_FLOAT_EQ(0.0F, degrees);
    // At the listener: the curves' starts (0 / 0 would leave the last values in place).
    listener.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 0, 3));
    m_Manager->Update();
    m_Manager->Update();
    source.GetChannel().get3DPanLevel(&level);
    source.GetChannel().get3DSpread(&degrees);
    // The variables still hold 0.75 and 0 from the first check, so values that were not refreshed
    // would show up. The spread of 0.5 at the curve's start is a share of the full circle: 0.5 *
    // 360 = 180 degrees.
    EXPECT_FLOAT_EQ(0.25F, level);
    EXPECT_FLOAT_EQ(180.0F, degrees);
}

// Changing the speaker mode and waking the manager again restarts the kit, which ends the
// channels. The source must come out stopped and no longer live, yet with usable groups.
TEST_F(AudioSourceTest, AKitRestartStopsSourcesAndRebuildsTheirGroups)
{
    AudioClip& clip = Clip(MakeSineWav(440, 48000, 48000));
    AudioSource& source = Source(&clip);
    source.Play();
    source.PlayOneShot(clip, 1);
    ASSERT_TRUE(source.IsPlaying());
    m_Manager->SetSpeakerMode(1);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.GetOneShots().empty());
    // The groups must exist again without another Play. Stopping here if they do not avoids
    // calling into a null group below.
    ASSERT_NE(nullptr, source.GetDryGroup());
    AudioKit::ChannelGroup* parent = nullptr;
    source.GetWetGroup()->getParent(&parent);
    // The manager's group is asked for after the restart, so the wet group is compared with the
    // current output and not with a pointer kept from before.
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), parent);
    EXPECT_FALSE(m_Manager->IsSourceLive(&source));
}
} // namespace
