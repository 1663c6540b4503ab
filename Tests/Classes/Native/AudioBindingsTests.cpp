// Audio from scripts: one-shots, volume and pitch with their refusals, the source's clip, a destroyed
// clip, and the camera record.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Tests/Classes/Native/MediaBindingsFixture.h"
#include "Tests/Classes/Native/NativeTestSupport.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
class AudioBindings : public MediaBindingsTest
{
protected:
    // A clip of one second, the length the clip test reads back. It is registered with Own, so a
    // test that destroys it early has to take it out of m_Owned first.
    AudioClip& NewSine()
    {
        std::vector<unsigned char> wav = MakeSineWav(375, 48000, 48000);
        AudioClip& clip = Own(*static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked)));
        EXPECT_TRUE(clip.SetAudioData(wav.data(), unsigned(wav.size()), false, false, 0, false, AudioKit::SOUND_TYPE_WAV,
                                      AudioKit::SOUND_FORMAT_PCM16));
        return clip;
    }
    AudioSource& NewSource(const char* name)
    {
        Quarn::GameObject& gameObject = Own(NewObject(name));
        return AddComponentOfClass<AudioSource>(gameObject, ClassID_AudioSource);
    }
};

TEST_F(AudioBindings, OneShotsVolumeAndPitchAsScriptsSetThem)
{
    AudioClip& clip = NewSine();
    QuarnEngine::AudioClip* script = Script<QuarnEngine::AudioClip>(&clip);
    AudioSource& source = NewSource("S");
    QuarnEngine::AudioSource* audio = Script<QuarnEngine::AudioSource>(&source);

    // The one-argument form plays at the full volume scale, exactly as an explicit 1.
    audio->PlayOneShot(script);
    audio->PlayOneShot(script, 1.0f);
    // A null clip adds no one-shot and raises nothing, so the count below stays at 2.
    audio->PlayOneShot(nullptr);
    ASSERT_EQ(source.GetOneShots().size(), 2u);
    EXPECT_EQ(source.GetOneShots()[0]->volumeScale, 1.0f);
    EXPECT_EQ(source.GetOneShots()[1]->volumeScale, 1.0f);

    // Volume is clamped by the engine; a non-finite pitch is refused here with the scripting warning.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order on one source, and the refused pitches depend on that: "below range"
    // leaves the pitch at 0.5, and the three rows after it must still read 0.5. Volume is clamped
    // instead of refused, so 2 reads 1 and -1 reads 0. A null warning means the row must log
    // nothing.
    struct
    {
        const char* what;
        float volume, pitch;
        float readVolume, readPitch;
        const char* warning;
    } cases[] = {
        {"above range", 2.0f, 1.5f, 1.0f, 1.5f, nullptr},
        {"below range", -1.0f, 0.5f, 0.0f, 0.5f, nullptr},
        {"infinite pitch", 0.5f, inf, 0.5f, 0.5f, "Attempt to set pitch to infinite value from script ignored!"},
        {"negative infinite pitch", 0.5f, -inf, 0.5f, 0.5f, "Attempt to set pitch to infinite value from script ignored!"},
        {"NaN pitch", 0.5f, nan, 0.5f, 0.5f, "Attempt to set pitch to NaN value from script ignored!"},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each row, so the entry count covers that row's two setters alone.
        LogCapture log;
        audio->set_volume(c.volume);
        audio->set_pitch(c.pitch);
        EXPECT_EQ(audio->get_volume(), c.readVolume) << c.what;
        EXPECT_EQ(audio->get_pitch(), c.readPitch) << c.what;
        if (c.warning == nullptr)
            EXPECT_EQ(log.EntryCount(), 0u) << c.what;
        else
        {
            // ASSERT rather than EXPECT, because the next lines index the first entry.
            ASSERT_EQ(log.EntryCount(), 1u) << c.what;
            EXPECT_EQ(log.Entries()[0].message, c.warning);
            EXPECT_EQ(log.Entries()[0].mode, kWarning);
            EXPECT_EQ(log.Entries()[0].objectInstanceID, source.GetInstanceID());
        }
    }
    audio->set_playOnAwake(false);
    EXPECT_FALSE(source.GetPlayOnAwake());
    audio->set_playOnAwake(true);
    EXPECT_TRUE(source.GetPlayOnAwake());
}

// Shows the order of checks inside the bindings: an argument that is refused returns before the
// receiver is looked at, so a destroyed source raises only when the call would really have used
// it.
TEST_F(AudioBindings, MissingReceiversRaiseExceptOnTheRefusalPaths)
{
    AudioClip& clip = NewSine();
    AudioSource& source = NewSource("Gone");
    QuarnEngine::AudioSource* gone = Script<QuarnEngine::AudioSource>(&source);
    // The script object is used after its engine object is gone; the handle keeps the collector
    // from taking it meanwhile.
    Oxbind::Handle<System::Object> keep(Oxbind::Ref<System::Object>::FromObject(reinterpret_cast<System::Object*>(gone)));
    DestroyObjectHighLevel(&source);

    LogCapture log;
    // Infinity is refused first, so nothing is raised. The warning has no source left to point at
    // and carries instance id 0, where the live source's own id stood in the test above.
    EXPECT_EQ(Outcome([&] { gone->set_pitch(std::numeric_limits<float>::infinity()); }), "ok");
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].objectInstanceID, 0);
    EXPECT_EQ(Outcome([&] { gone->set_pitch(1.5f); }), kNullReference);
    // A null clip ends the call early; the same call with a real clip, next, needs the source and
    // raises.
    EXPECT_EQ(Outcome([&] { gone->PlayOneShot(nullptr, 1.0f); }), "ok");
    EXPECT_EQ(Outcome([&] { gone->PlayOneShot(Script<QuarnEngine::AudioClip>(&clip), 1.0f); }), kNullReference);
    // For set_clip null is an ordinary value that clears the clip, not a refusal, so the missing
    // source does raise.
    EXPECT_EQ(Outcome([&] { gone->set_clip(nullptr); }), kNullReference);
}

TEST_F(AudioBindings, ClipChangesStopTheSourceAndADestroyedClipReadsAsNull)
{
    AudioClip& clip = NewSine();
    QuarnEngine::AudioClip* script = Script<QuarnEngine::AudioClip>(&clip);
    AudioSource& source = NewSource("S");
    QuarnEngine::AudioSource* audio = Script<QuarnEngine::AudioSource>(&source);
    audio->set_clip(script);
    EXPECT_EQ(audio->get_clip().GetObject(), reinterpret_cast<System::Object*>(script));
    EXPECT_NEAR(script->get_length(), 1.0f, 1e-3f);

    // Looping keeps the one-second clip from running out, so a stop seen below comes from
    // set_clip.
    source.SetLoop(true);
    source.Play();
    m_Audio->Update();
    ASSERT_TRUE(source.IsPlaying());
    // Setting the clip the source already has is no change and must not interrupt playback; only
    // the null after it stops the source.
    audio->set_clip(script);
    EXPECT_TRUE(source.IsPlaying());
    audio->set_clip(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(audio->get_clip(), nullptr);

    audio->set_clip(script);
    // Taken off the fixture's list before it is destroyed, so that the list holds no pointer to a
    // dead clip.
    m_Owned.erase(std::find(m_Owned.begin(), m_Owned.end(), &clip));
    DestroySingleObject(&clip);
    EXPECT_EQ(audio->get_clip(), nullptr);
}

TEST(WebCamDevice, FrontFacingIsBitZeroOfTheFlags)
{
    // 2 and 3 set the next bit as well, to show it has no say: 2 reads false, 3 reads true.
    for (int32_t flags : {0, 1, 2, 3})
    {
        QuarnEngine::WebCamDevice device;
        device.m_Flags = flags;
        EXPECT_EQ(device.get_isFrontFacing(), (flags & 1) != 0) << flags;
    }
}
} // namespace
