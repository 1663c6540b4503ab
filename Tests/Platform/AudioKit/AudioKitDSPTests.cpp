#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace AudioKit;

namespace
{
// Mono float samples at 48 kHz as a kit sound.
AudioKit::Sound* RawSound(BufferKit& kit, const std::vector<float>& samples)
{
    CreateSoundExInfo info;
    info.length = unsigned(samples.size() * sizeof(float));
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = SOUND_FORMAT_PCMFLOAT;
    AudioKit::Sound* sound = nullptr;
    EXPECT_EQ(OK, kit.system->createSound(samples.data(), MODE_OPENMEMORY | MODE_OPENRAW | MODE_LOOP_OFF, &info, &sound));
    return sound;
}

// Level in dB of a sine through the unit against the same sine with the unit bypassed.
double GainDb(DSPType type, float cutoff, float frequency)
{
    BufferKit kit;
    ChannelGroup* group = nullptr;
    EXPECT_EQ(OK, kit.system->createChannelGroup("fx", &group));
    DSP* dsp = nullptr;
    EXPECT_EQ(OK, kit.system->createDSPByType(type, &dsp));
    EXPECT_EQ(OK, dsp->setParameter(0, cutoff));
    EXPECT_EQ(OK, group->addDSP(dsp));
    AudioKit::Sound* sound = kit.Sound(MakeSineWav(frequency, 48000, 48000), MODE_LOOP_NORMAL);
    Channel channel = kit.Play(sound, true);
    channel.setChannelGroup(group);
    channel.setPaused(false);
    kit.Pull(4800); // the filter settles
    double filtered = LeftRms(kit.Pull(9600));
    dsp->setBypass(true);
    double direct = LeftRms(kit.Pull(9600));
    dsp->release();
    return 20.0 * std::log10(filtered / direct);
}
} // namespace

TEST(AudioKitDSP, LowAndHighPassCutAndPassByFrequency)
{
    struct Case
    {
        DSPType type;
        float frequency;
        double minDb, maxDb;
    } cases[] = {
        {DSP_TYPE_LOWPASS, 10000, -200, -20},
        {DSP_TYPE_LOWPASS, 100, -1, 1},
        {DSP_TYPE_HIGHPASS, 100, -200, -20},
        {DSP_TYPE_HIGHPASS, 10000, -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.frequency << " Hz");
        double db = GainDb(c.type, 1000, c.frequency);
        EXPECT_GE(db, c.minDb);
        EXPECT_LE(db, c.maxDb);
    }
}

TEST(AudioKitDSP, EchoRepeatsAnImpulseAfterItsDelayScaledByTheDecay)
{
    BufferKit kit;
    ChannelGroup* group = nullptr;
    ASSERT_EQ(OK, kit.system->createChannelGroup("fx", &group));
    DSP* echo = nullptr;
    ASSERT_EQ(OK, kit.system->createDSPByType(DSP_TYPE_ECHO, &echo));
    echo->setParameter(0, 500);
    echo->setParameter(1, 0.25F);
    ASSERT_EQ(OK, group->addDSP(echo));
    std::vector<float> impulse(64, 0.0F);
    impulse[0] = 1;
    Channel channel = kit.Play(RawSound(kit, impulse), true);
    channel.setChannelGroup(group);
    channel.setPaused(false);
    std::vector<float> out = kit.Pull(48000 + 100);
    // Centred pan keeps full gain: the impulse, then its echoes every 24000 frames.
    EXPECT_FLOAT_EQ(1.0F, out[0]);
    long peak = 10;
    for (size_t i = 10; i < 30000; ++i)
        if (std::fabs(out[2 * i]) > std::fabs(out[2 * size_t(peak)]))
            peak = long(i);
    EXPECT_NEAR(24000, peak, 48) << "500 ms within 1 ms";
    EXPECT_NEAR(0.25F, out[2 * size_t(peak)], 1e-6);
    EXPECT_NEAR(0.0625F, out[2 * 48000], 1e-6) << "each round scales by the decay again";

    float value = 0;
    EXPECT_EQ(OK, echo->getParameter(0, &value));
    EXPECT_EQ(500.0F, value);
    EXPECT_EQ(ERR_INVALID_PARAM, echo->setParameter(5, 1.0F));
    EXPECT_EQ(ERR_INVALID_PARAM, echo->getParameter(-1, &value));
    EXPECT_EQ(OK, echo->release());
}

TEST(AudioKitDSP, TypesParametersAndChains)
{
    BufferKit kit;
    DSP* dsp = nullptr;
    EXPECT_EQ(ERR_UNSUPPORTED, kit.system->createDSPByType(DSPType(7), &dsp));
    EXPECT_EQ(nullptr, dsp);
    ChannelGroup* a = nullptr;
    ChannelGroup* b = nullptr;
    kit.system->createChannelGroup("a", &a);
    kit.system->createChannelGroup("b", &b);
    // Defaults per type, in the kit's parameter numbering.
    struct Case
    {
        DSPType type;
        int index;
        float value;
    } defaults[] = {{DSP_TYPE_LOWPASS, 0, 5000}, {DSP_TYPE_HIGHPASS, 1, 1},     {DSP_TYPE_ECHO, 4, 1},
                    {DSP_TYPE_DISTORTION, 0, 0.5F}, {DSP_TYPE_CHORUS, 4, 40}, {DSP_TYPE_SFXREVERB, 13, 250}};
    for (const Case& c : defaults)
    {
        ASSERT_EQ(OK, kit.system->createDSPByType(c.type, &dsp));
        float value = -1;
        EXPECT_EQ(OK, dsp->getParameter(c.index, &value));
        EXPECT_EQ(c.value, value) << "type " << c.type;
        DSPType type = DSP_TYPE_UNKNOWN;
        dsp->getType(&type);
        EXPECT_EQ(c.type, type);
        // A unit is in one chain at a time.
        a->addDSP(dsp);
        b->addDSP(dsp);
        int count = -1;
        a->getNumDSPs(&count);
        EXPECT_EQ(0, count);
        b->getNumDSPs(&count);
        EXPECT_EQ(1, count);
        dsp->release();
        b->getNumDSPs(&count);
        EXPECT_EQ(0, count);
    }
    // A released group leaves its units valid and unattached.
    kit.system->createDSPByType(DSP_TYPE_ECHO, &dsp);
    a->addDSP(dsp);
    EXPECT_EQ(OK, a->release());
    EXPECT_EQ(OK, dsp->remove());
    EXPECT_EQ(OK, dsp->release());
}

TEST(AudioKitDSP, ReleaseWaitsForARunningReadCallback)
{
    BufferKit kit;
    static std::atomic<int> entered{0}, left{0};
    entered = 0;
    left = 0;
    DSPDescription description;
    description.read = [](DSPState* state, float* in, float* out, unsigned length, int inChannels, int) -> Result {
        entered.fetch_add(1);
        void* user = nullptr;
        state->instance->getUserData(&user);
        for (size_t i = 0; i < size_t(length) * size_t(inChannels); ++i)
            out[i] = in[i] * *static_cast<float*>(user);
        left.fetch_add(1);
        return OK;
    };
    static float half = 0.5F;
    description.userdata = &half;
    DSP* dsp = nullptr;
    ASSERT_EQ(OK, kit.system->createDSP(&description, &dsp));
    ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    master->addDSP(dsp);
    kit.Play(kit.Sound(MakeSineWav(440, 48000, 48000), MODE_LOOP_NORMAL));
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<float> out(2048);
        while (!stop)
            kit.system->mix(out.data(), 1024);
    });
    while (entered.load() < 3)
        std::this_thread::yield();
    for (int i = 0; i < 50; ++i)
        dsp->setBypass(i % 2 == 0);
    dsp->setBypass(false);
    EXPECT_EQ(OK, dsp->release());
    EXPECT_EQ(entered.load(), left.load()) << "no callback runs on after release";
    stop = true;
    mixer.join();
}

TEST(AudioKitDSP, UserDSPSeesTheMixAndPassesItWhenItLeavesTheOutput)
{
    BufferKit kit;
    DSPDescription description;
    static unsigned seenLength = 0;
    static int seenChannels = 0;
    description.read = [](DSPState*, float*, float*, unsigned length, int inChannels, int) -> Result {
        seenLength = length;
        seenChannels = inChannels;
        return OK;
    };
    DSP* dsp = nullptr;
    ASSERT_EQ(OK, kit.system->createDSP(&description, &dsp));
    ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    master->addDSP(dsp);
    kit.Play(kit.Sound(MakeSineWav(440, 48000, 48000)));
    std::vector<float> out = kit.Pull(1024);
    EXPECT_EQ(1024u, seenLength);
    EXPECT_EQ(2, seenChannels);
    EXPECT_NEAR(0.5 / std::sqrt(2.0), LeftRms(out, 0, 1024), 0.02);
    dsp->release();
}

TEST(AudioKitReverb, TailFollowsTheListenerDistanceAndTheChannelSend)
{
    // Energy in the 0.2 s after a click has ended, with the listener at a distance from the reverb.
    auto tail = [](float listenerDistance, int room, bool active) {
        BufferKit kit;
        Reverb* reverb = nullptr;
        EXPECT_EQ(OK, kit.system->createReverb(&reverb));
        Vector at{0, 0, 0};
        reverb->set3DAttributes(&at, 5, 20);
        ReverbProperties properties;
        properties.DecayTime = 2;
        reverb->setProperties(&properties);
        reverb->setActive(active);
        Vector listener{listenerDistance, 0, 0};
        kit.system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
        std::vector<float> click(480, 0.0F);
        for (size_t i = 0; i < click.size(); ++i)
            click[i] = (i % 2) ? 0.8F : -0.8F;
        Channel channel = kit.Play(RawSound(kit, click), true);
        ReverbChannelProperties send;
        send.room = room;
        channel.setReverbProperties(&send);
        channel.setPaused(false);
        kit.Pull(480);
        double rms = LeftRms(kit.Pull(9600));
        reverb->release();
        return rms;
    };
    double inside = tail(2, 0, true);
    EXPECT_GT(inside, 1e-3);
    double halfway = tail(12.5F, 0, true);
    EXPECT_LT(halfway, inside);
    EXPECT_GT(halfway, inside * 0.2);
    EXPECT_EQ(0.0, tail(25, 0, true)) << "beyond the maximum distance";
    EXPECT_EQ(0.0, tail(2, -10000, true)) << "a channel whose send is off";
    EXPECT_EQ(0.0, tail(2, 0, false)) << "an inactive reverb";
}
