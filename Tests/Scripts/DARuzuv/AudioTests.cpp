// The audio family and the stab over the audio kit's buffer output: volume and pitch tweens, the
// source a stab adds and reuses, the stab's time from its clip and pitch, the one play at the
// tween's start, the three missing-source errors and AudioUpdate's step.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"
#include "Tests/Support/SceneBuilder.h"

using Oxbind::Ref;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using testing::ElementsAre;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
// The script's source; the engine's is ::AudioSource.
using QuarnEngine::AudioSource;
constexpr int kRate = 48000;

class AudioTweens : public TweenScene
{
protected:
    void SetUp() override
    {
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_BUFFER);
        TweenScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(GetAudioManager().GetFMODSystem(), nullptr);
        AddComponentOfClass<AudioListener>(NewGameObject("Ears"), ClassID_AudioListener);
    }
    void TearDown() override
    {
        TweenScene::TearDown();
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT);
    }

    // A decoded 440 Hz mono clip of that many seconds.
    static Ref<QuarnEngine::AudioClip> Tone(int seconds)
    {
        const std::vector<unsigned char> wav = MakeSineWav(440, kRate, kRate * seconds);
        auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked));
        EXPECT_TRUE(clip->SetAudioData(wav.data(), unsigned(wav.size()), false, false, 0, false, AudioKit::SOUND_TYPE_WAV,
                                       AudioKit::SOUND_FORMAT_PCM16));
        return Ref<QuarnEngine::AudioClip>::FromObject(
            reinterpret_cast<QuarnEngine::AudioClip*>(Scripting::ScriptingWrapperFor(clip)));
    }
    static Ref<AudioSource> Speaker(const char* name, float volume, float pitch)
    {
        Ref<QuarnEngine::GameObject> object = MakeObject(name, Vector3(1, 1, 1));
        Ref<AudioSource> source = object->AddComponent<AudioSource>();
        source->set_volume(volume);
        source->set_pitch(pitch);
        return source;
    }
    // The left channel's level over the next tenth of a second of mixed output.
    static double NextLevel()
    {
        std::vector<float> block(2 * kRate / 10);
        EXPECT_EQ(GetAudioManager().GetFMODSystem()->mix(block.data(), kRate / 10), AudioKit::OK);
        return LeftRms(block);
    }
    static std::array<float, 2> VolumePitch(const Ref<AudioSource>& source) { return {source->get_volume(), source->get_pitch()}; }
};

TEST_F(AudioTweens, AudioFromStartsAtOnceAndTheTweensEndExactlyOnTheirValues)
{
    Ref<AudioSource> from = Speaker("From", 1, 1);
    daRuzuv::AudioFrom(from->get_gameObject(), daRuzuv::Hash("volume", 0));
    EXPECT_EQ(VolumePitch(from), (std::array<float, 2>{0, 1}));
    Ref<daRuzuv> back = from->get_gameObject()->GetComponent<daRuzuv>();
    back->Initialize();
    EXPECT_EQ(Oxbind::Unbox<float>(back->tweenArguments->get_Item("volume"_s)), 1.0F);
    EXPECT_EQ(Oxbind::Unbox<float>(back->tweenArguments->get_Item("pitch"_s)), 1.0F);
    back->SetTweenPercent(0.5F);
    EXPECT_EQ(VolumePitch(from), (std::array<float, 2>{0.5F, 1}));

    // Only "pitch": the end keeps the volume; easeOutBack passes 2 and lands on it at 1.
    Ref<AudioSource> to = Speaker("To", 0.7F, 1);
    Ref<daRuzuv> tween = Started(&daRuzuv::AudioTo, to->get_gameObject(), daRuzuv::Hash("pitch", 2, "easetype", "easeOutBack"));
    EXPECT_EQ((*tween->vector2s)[1].x, 0.7F);
    EXPECT_EQ((*tween->vector2s)[1].y, 2.0F);
    tween->SetTweenPercent(0.7F);
    EXPECT_GT(to->get_pitch(), 2.0F);
    tween->SetTweenPercent(1.0F);
    EXPECT_EQ(VolumePitch(to), (std::array<float, 2>{0.7F, 2}));
}

TEST_F(AudioTweens, AStabAddsASilentSourceOnceAndTimesItselfByTheClipAndPitch)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Stabbed", Vector3(1, 1, 1));
    Ref<QuarnEngine::AudioClip> clip = Tone(2);
    struct Case
    {
        float pitch;
        float time;
    };
    for (const Case& c : {Case{0.5F, 4.0F}, Case{2.0F, 1.0F}})
    {
        SCOPED_TRACE(c.pitch);
        Ref<daRuzuv> stab = Started(&daRuzuv::Stab, object, daRuzuv::Hash("audioclip", clip, "pitch", c.pitch, "volume", 0.5F));
        EXPECT_EQ(stab->time, c.time);
        Ref<Oxbind::Array<AudioSource>> sources = object->GetComponents<AudioSource>();
        ASSERT_EQ(sources->get_Length(), 1);
        EXPECT_EQ((*sources)[0]->get_clip(), clip);
        EXPECT_EQ(VolumePitch((*sources)[0]), (std::array<float, 2>{0.5F, c.pitch}));
        stab->SetTweenPercent(0.5F); // changes nothing
        EXPECT_EQ(VolumePitch((*sources)[0]), (std::array<float, 2>{0.5F, c.pitch}));
    }
    auto* native = dynamic_cast<::AudioSource*>(Object::IDToPointerNoThreadCheck(object->GetComponent<AudioSource>()->GetInstanceID()));
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->GetPlayOnAwake());

    // The source comes before the clip's type check: a value that is no clip fails the generation
    // with the silent source already added.
    Ref<QuarnEngine::GameObject> mistyped = MakeObject("Mistyped", Vector3(1, 1, 1));
    daRuzuv::Stab(mistyped, daRuzuv::Hash("audioclip", "not a clip"));
    EXPECT_THROW(mistyped->GetComponent<daRuzuv>()->Initialize(), Oxbind::ScriptException);
    Ref<AudioSource> added = mistyped->GetComponent<AudioSource>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->get_clip(), nullptr);
    native = dynamic_cast<::AudioSource*>(Object::IDToPointerNoThreadCheck(added->GetInstanceID()));
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->GetPlayOnAwake());
}

TEST_F(AudioTweens, TheStabsClipStartsOnceInTheFrameTheTweenStarts)
{
    Ref<AudioSource> source = Speaker("Player", 1, 1);
    daRuzuv::Stab(source->get_gameObject(), Tone(1), 0);
    Ref<daRuzuv> stab = source->get_gameObject()->GetComponent<daRuzuv>();
    RunFrames(1);
    EXPECT_EQ(NextLevel(), 0.0);
    stab->Initialize();
    // One voice of the 1 s tone at amplitude 0.5 for ten tenths, then nothing.
    for (int tenth = 0; tenth < 10; ++tenth)
        EXPECT_NEAR(NextLevel(), 0.5 / std::sqrt(2.0), 0.01) << tenth;
    EXPECT_EQ(NextLevel(), 0.0);
    stab->SetTweenPercent(1.0F);
    EXPECT_EQ(NextLevel(), 0.0);
}

TEST_F(AudioTweens, WithoutASourceEachOperationLogsAndChangesNothing)
{
    Ref<QuarnEngine::GameObject> silent = MakeObject("Silent", Vector3(1, 1, 1));
    daRuzuv::AudioFrom(silent, 0, 2, 1);
    EXPECT_EQ(silent->GetComponent<daRuzuv>(), nullptr);
    Ref<daRuzuv> to = Started(&daRuzuv::AudioTo, silent, daRuzuv::Hash("volume", 0));
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 0);
    to->SetTweenPercent(1.0F); // disposed: ignored
    daRuzuv::AudioUpdate(silent, 0, 2, 1);
    // A given source that was destroyed counts as none; a stab without a clip adds no source.
    Ref<AudioSource> gone = Speaker("Gone", 1, 1);
    QuarnEngine::Object::DestroyImmediate(gone);
    daRuzuv::AudioUpdate(silent, daRuzuv::Hash("audiosource", gone, "volume", 0));
    Started(&daRuzuv::Stab, silent, daRuzuv::Hash("volume", 1));
    // A stab given a destroyed source adds none in its place.
    Started(&daRuzuv::Stab, silent, daRuzuv::Hash("audiosource", gone, "audioclip", Tone(1)));
    EXPECT_EQ(silent->GetComponent<AudioSource>(), nullptr);
    EXPECT_THAT(LogStartingWith("daRuzuv"),
                ElementsAre("daRuzuv Error: AudioFrom requires an AudioSource.", "daRuzuv Error: AudioTo requires an AudioSource.",
                            "daRuzuv Error: AudioUpdate requires an AudioSource.", "daRuzuv Error: AudioUpdate requires an AudioSource.",
                            "daRuzuv Error: Stab requires an 'audioclip'.", "daRuzuv Error: Stab requires an AudioSource."));
}

TEST_F(AudioTweens, AudioUpdateStepsLikeSmoothDamp)
{
    Ref<AudioSource> source = Speaker("Rising", 0, 1);
    daRuzuv::AudioUpdate(source->get_gameObject(), daRuzuv::Hash("volume", 1, "time", 1));
    EXPECT_EQ(source->get_volume(), DampStep(0, 1, 0.05F));
    EXPECT_GT(source->get_volume(), 0.0F);
    EXPECT_LT(source->get_volume(), 1.0F);
    EXPECT_EQ(source->get_pitch(), 1.0F);
}
} // namespace
