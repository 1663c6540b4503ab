/*
 * Audio filter components and reverb zones are driven here through their public fields, and the
 * outcome is read back from the kit objects behind them or measured in the mixed sound. A typical
 * test puts a component beside a source, writes its fields, calls CheckConsistency to clamp them
 * and Update or AwakeFromLoad to send them on, then compares the kit's values. Tests that listen
 * call Play, let m_Manager update, throw away a first stretch of output and take the RMS of the
 * next. The fixture's manager and object list are shared by the helpers, so a test that destroys
 * objects or closes the kit has to leave both in a usable state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Runtime/Audio/AudioTestFixture.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
class AudioFilterTest : public AudioSourceTest
{
protected:
    // The game's classes and the filters and zones, which the game's class list leaves out.
    EngineBootstrapOptions Options() const override
    {
        EngineBootstrapOptions options;
        options.classIDs = GameClassIDs();
        options.classIDs.insert(options.classIDs.end(),
                                {ClassID_AudioFilter, ClassID_AudioReverbFilter, ClassID_AudioHighPassFilter,
                                 ClassID_AudioChorusFilter, ClassID_AudioReverbZone, ClassID_AudioEchoFilter,
                                 ClassID_AudioLowPassFilter, ClassID_AudioDistortionFilter});
        return options;
    }

    // The component goes on the game object that already holds the one passed in, so a filter
    // lands beside its source or listener. T may be a base of the class that classID names: the
    // field table asks for AudioFilter and passes the id of the concrete filter.
    template<class T>
    T& Add(Quarn::Component& on, int classID)
    {
        return AddComponentOfClass<T>(on.GetGameObject(), classID);
    }

    // What the filter's kit unit holds for a parameter.
    static float Param(AudioFilter& filter, int index)
    {
        // NaN compares unequal to everything, itself included. If the unit is missing, EXPECT_NE
        // records a failure and carries on, the null check avoids a crash, and the caller's
        // EXPECT_EQ on the returned NaN fails as well.
        float value = NAN;
        EXPECT_NE(nullptr, filter.GetDSPIfAny());
        if (filter.GetDSPIfAny())
            filter.GetDSPIfAny()->getParameter(index, &value);
        return value;
    }

    // This is the decibel form for amplitudes, fit for RMS levels. With the filtered level first a
    // cut comes out negative: a tenth of the direct level gives -20.
    static double Db(double a, double b) { return 20.0 * std::log10(a / b); }
};

// A 10 kHz tone is measured twice in one run, first through a 1000 Hz low-pass and then with the
// filter disabled, so both levels come from the same source and listener set-up.
TEST_F(AudioFilterTest, LowPassOnASourceCutsHighsUntilDisabled)
{
    AudioSource& source = Source(&Clip(MakeSineWav(10000, 48000, 48000)));
    source.SetLoop(true);
    AudioLowPassFilter& filter = Add<AudioLowPassFilter>(source, ClassID_AudioLowPassFilter);
    filter.m_CutoffFrequency = 1000;
    filter.Update();
    source.Play();
    m_Manager->Update();
    // This output is discarded, which keeps the start of the sound and of the filter's response
    // out of the level measured next.
    Pull(4800);
    double filtered = Rms(Pull(9600));
    // The pointer is taken before disabling, because it serves twice afterwards: to ask the unit
    // for its bypass state, and to show that enabling again did not swap it for another.
    AudioKit::DSP* dsp = filter.GetDSPIfAny();
    filter.SetEnabled(false);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    double direct = Rms(Pull(9600));
    EXPECT_LE(Db(filtered, direct), -20.0);
    // A sine with a peak of 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. Finding that level shows
    // the bypassed path leaves the tone unchanged, so the 20 dB gap above is due to the filter.
    EXPECT_NEAR(0.5 / std::sqrt(2.0), direct, 0.02);

    // Enabling again keeps the unit, applies the fields anew and clears the bypass.
    filter.m_CutoffFrequency = 2000;
    // Update is not called between this line and the parameter check, so the 2000 set just before
    // must be sent by the enabling itself.
    filter.SetEnabled(true);
    EXPECT_EQ(dsp, filter.GetDSPIfAny());
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    EXPECT_EQ(2000.0F, Param(filter, 0));
}

TEST_F(AudioFilterTest, ClampsAndWhatReachesTheKit)
{
    AudioSource& source = Source(nullptr);
    AudioEchoFilter& echo = Add<AudioEchoFilter>(source, ClassID_AudioEchoFilter);
    // Too small goes up to 10 and too large comes down to 5000. The largest unsigned value ends at
    // 10 rather than 5000, as it does when the clamp sees it as the signed number -1. The 700 has
    // to stay last, because the stored record checked below expects that delay.
    struct Case
    {
        uint32_t stored, clamped;
    } delays[] = {{3, 10}, {6000, 5000}, {0xFFFFFFFFu, 10}, {700, 700}};
    for (const Case& c : delays)
    {
        echo.m_Delay = c.stored;
        echo.CheckConsistency();
        echo.Update();
        EXPECT_EQ(c.clamped, echo.m_Delay);
        EXPECT_EQ(float(c.clamped), Param(echo, 0));
    }
    // Stored: the delay, the decay, then wet before dry; the kit gets dry as 3 and wet as 4.
    echo.m_DecayRatio = 0.25F;
    echo.m_WetMix = 0.75F;
    echo.m_DryMix = 0.5F;
    echo.Update();
    // The record starts with the game object's instance ID, a zero and a single byte padded by
    // Align, then come the echo's fields. Decay, wet and dry hold three different values, so a
    // swap of any two changes the bytes.
    StoredBytes expected;
    expected.Int32(echo.GetGameObjectInstanceID()).Int32(0).Byte(1).Align();
    expected.UInt32(700).Float(0.25F).Float(0.75F).Float(0.5F);
    dynamic_array<uint8_t> written = WrittenBytes(echo);
    // Both sides are copied into std::vector, so the two byte containers have one type with an
    // equality operator.
    EXPECT_EQ(std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()),
              std::vector<uint8_t>(written.begin(), written.end()));
    EXPECT_EQ(0.5F, Param(echo, 3));
    EXPECT_EQ(0.75F, Param(echo, 4));

    // A reset low-pass filter has the one key its cut-off gives.
    AudioLowPassFilter& lowPass = Add<AudioLowPassFilter>(source, ClassID_AudioLowPassFilter);
    lowPass.Reset();
    // A fatal check, since the next lines read key 0 and need it to exist.
    ASSERT_EQ(1, lowPass.GetCustomLowpassLevelCurve().GetKeyCount());
    EXPECT_EQ(0.0F, lowPass.GetCustomLowpassLevelCurve().GetKey(0).time);
    // The expected value is 1 - 5000 / 22000 = 0.7727, from the default cut-off of 5000 and the
    // upper limit of 22000.
    EXPECT_NEAR(0.7727F, lowPass.GetCustomLowpassLevelCurve().GetKey(0).value, 1e-4);

    // Chorus and high-pass clamp each field to its range.
    AudioChorusFilter& chorus = Add<AudioChorusFilter>(source, ClassID_AudioChorusFilter);
    // One value lies below its range, one above, and one is NaN. NaN is neither less nor greater
    // than a bound, so a clamp made of two plain comparisons would let it through; this field must
    // end at its low bound of 0 instead.
    chorus.m_Delay = 0;
    chorus.m_Rate = 50;
    chorus.m_DryMix = NAN;
    chorus.CheckConsistency();
    EXPECT_EQ(0.1F, chorus.m_Delay);
    EXPECT_EQ(20.0F, chorus.m_Rate);
    EXPECT_EQ(0.0F, chorus.m_DryMix);
    AudioHighPassFilter& highPass = Add<AudioHighPassFilter>(source, ClassID_AudioHighPassFilter);
    highPass.m_CutoffFrequency = 30000;
    highPass.m_HighpassResonanceQ = 0;
    highPass.CheckConsistency();
    EXPECT_EQ(22000.0F, highPass.m_CutoffFrequency);
    EXPECT_EQ(1.0F, highPass.m_HighpassResonanceQ);
}

// Every float field of the effect filters: its default, its clamp (below the range, above it) and
// the kit parameter it reaches. Fields without a clamp or a kit parameter say so.
TEST_F(AudioFilterTest, EachFilterFieldHasItsDefaultClampAndKitParameter)
{
    // The source has no clip because nothing is played. It gives the filters a game object, and
    // the values are read straight from their units.
    AudioSource& source = Source(nullptr);
    // Put in a row's low and high, this marks a field that has no clamp. The loop tests for it
    // with isnan, as an equality check against NaN would never succeed.
    const float none = NAN;
    struct Case
    {
        const char* name;
        int classID;
        // A plain function pointer lets fields of different filter classes share one table.
        // Lambdas without captures convert to it.
        float& (*field)(AudioFilter&);
        float defaultValue, low, high;
        // This is the index given to getParameter. A value of -1 marks a field that stays in the
        // component, and the kit check is skipped for it.
        int kitParameter;
    };
// The static_cast is unchecked, so the TYPE in a row must be the class that the row's classID
// creates. A mismatch would compile and then access memory as the wrong class.
#define QUARN_FILTER_FIELD(TYPE, MEMBER) [](AudioFilter& f) -> float& { return static_cast<TYPE&>(f).MEMBER; }
    const Case cases[] = {
        {"chorus dry", ClassID_AudioChorusFilter, QUARN_FILTER_FIELD(AudioChorusFilter, m_DryMix), 0.5F, 0, 1, 0},
        {"chorus wet 1", ClassID_AudioChorusFilter, QUARN_FILTER_FIELD(AudioChorusFilter, m_WetMix1), 0.5F, 0, 1, 1},
        {"chorus wet 2", ClassID_AudioChorusFilter, QUARN_FILTER_FIELD(AudioChorusFilter, m_WetMix2), 0.5F, 0, 1, 2},
        {"chorus wet 3", ClassID_AudioChorusFilter, QUARN_FILTER_FIELD(AudioChorusFilter, m_WetMix3), 0.5F, 0, 1, 3},
        {"chorus delay", ClassID_AudioChorusFilter, QUARN_FILTER_FIELD(AudioChorusFilter, m_Delay), 40, 0.1F, 100, 4},
        {"chorus rate", ClassID_AudioChorusFilter, QUARN_FILTER_FIELD(AudioChorusFilter, m_Rate), 0.8F, 0, 20, 5},
        {"chorus depth", ClassID_AudioChorusFilter, QUARN_FILTER_FIELD(AudioChorusFilter, m_Depth), 0.03F, 0, 1, 6},
        {"distortion", ClassID_AudioDistortionFilter, QUARN_FILTER_FIELD(AudioDistortionFilter, m_DistortionLevel), 0.5F, 0, 1, 0},
        {"echo decay", ClassID_AudioEchoFilter, QUARN_FILTER_FIELD(AudioEchoFilter, m_DecayRatio), 0.5F, 0, 1, 1},
        {"echo dry", ClassID_AudioEchoFilter, QUARN_FILTER_FIELD(AudioEchoFilter, m_DryMix), 1, 0, 1, 3},
        {"echo wet", ClassID_AudioEchoFilter, QUARN_FILTER_FIELD(AudioEchoFilter, m_WetMix), 1, 0, 1, 4},
        {"high-pass cutoff", ClassID_AudioHighPassFilter, QUARN_FILTER_FIELD(AudioHighPassFilter, m_CutoffFrequency), 5000, 10, 22000, 0},
        {"high-pass resonance", ClassID_AudioHighPassFilter, QUARN_FILTER_FIELD(AudioHighPassFilter, m_HighpassResonanceQ), 1, 1, 10, 1},
        {"low-pass cutoff", ClassID_AudioLowPassFilter, QUARN_FILTER_FIELD(AudioLowPassFilter, m_CutoffFrequency), 5000, 10, 22000, 0},
        {"low-pass resonance", ClassID_AudioLowPassFilter, QUARN_FILTER_FIELD(AudioLowPassFilter, m_LowpassResonanceQ), 1, 1, 10, 1},
        {"reverb dry", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_DryLevel), 0, -10000, 0, 0},
        {"reverb room", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_Room), 0, -10000, 0, 1},
        {"reverb room HF", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_RoomHF), 0, -10000, 0, 2},
        {"reverb room rolloff", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_RoomRolloff), 10, -10000, 0, -1},
        {"reverb decay", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_DecayTime), 1, 0.1F, 20, 3},
        {"reverb decay HF", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_DecayHFRatio), 0.5F, 0.1F, 2, 4},
        {"reverb reflections", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_ReflectionsLevel), -10000, -10000, 1000, 5},
        {"reverb reflections delay", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_ReflectionsDelay), 0, none, none, 6},
        {"reverb level", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_ReverbLevel), 0, -10000, 2000, 7},
        {"reverb delay", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_ReverbDelay), 0.04F, 0, 0.1F, 8},
        {"reverb diffusion", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_Diffusion), 100, 0, 100, 9},
        {"reverb density", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_Density), 100, 0, 100, 10},
        {"reverb HF reference", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_HFReference), 5000, 20, 20000, 11},
        {"reverb room LF", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_RoomLF), 0, -10000, 0, 12},
        {"reverb LF reference", ClassID_AudioReverbFilter, QUARN_FILTER_FIELD(AudioReverbFilter, m_LFReference), 250, 20, 10000, 13},
    };
#undef QUARN_FILTER_FIELD
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioFilter& filter = Add<AudioFilter>(source, c.classID);
        // Reset comes first, so the default is read before any clamp can alter it. That matters
        // for the reverb room rolloff, whose default of 10 lies above its upper limit of 0.
        filter.Reset();
        EXPECT_EQ(c.defaultValue, c.field(filter));
        if (!std::isnan(c.low))
        {
            // The result is below the range whatever the sign of the bound: a low of 10 gives -1
            // and a low of -10000 gives -20001. The value above the range works the same way, so a
            // high of 22000 gives 44001 and a high of 0 gives 1.
            c.field(filter) = c.low - 1.0F - std::fabs(c.low);
            filter.CheckConsistency();
            EXPECT_EQ(c.low, c.field(filter));
            c.field(filter) = c.high + 1.0F + std::fabs(c.high);
            filter.CheckConsistency();
            EXPECT_EQ(c.high, c.field(filter));
        }
        // A quarter of the way into the range is a value the clamp must leave alone: for a cut-off
        // from 10 to 22000 it is 5507.5. It differs from the default in every row, so a parameter
        // still at its default would be noticed.
        const float inside = std::isnan(c.low) ? 0.05F : c.low + (c.high - c.low) * 0.25F;
        c.field(filter) = inside;
        filter.CheckConsistency();
        EXPECT_EQ(inside, c.field(filter));
        // For the reverb rows this relies on Reset having set the preset to 27, which makes the
        // filter send its own fields. With a preset from 0 to 26 most of the parameters would come
        // from the table instead.
        filter.Update();
        if (c.kitParameter >= 0)
        {
            EXPECT_EQ(inside, Param(filter, c.kitParameter));
        }
        // Each row removes its filter, so the next one starts with a fresh component and no
        // leftover of the same class on the source. The reference must not be used after this
        // call.
        DestroyObjectHighLevel(&filter);
    }
    // The echo's delay is an unsigned count of milliseconds, 500 by default, passed as a float.
    AudioEchoFilter& echo = Add<AudioEchoFilter>(source, ClassID_AudioEchoFilter);
    echo.Reset();
    EXPECT_EQ(500u, echo.m_Delay);
    AudioReverbFilter& reverb = Add<AudioReverbFilter>(source, ClassID_AudioReverbFilter);
    reverb.Reset();
    // The table's entries run from 0 to 26, so the default of 27 is the first number past them and
    // selects the filter's own fields.
    EXPECT_EQ(27, reverb.m_ReverbPreset);
}

// The 27 built-in reverb presets, entry by entry, as the filters and zones hand them to the kit.
TEST_F(AudioFilterTest, TheReverbPresetTableHoldsEveryEntry)
{
    // These are the columns that vary between presets. Instance, RoomLF, DecayLFRatio and the two
    // reference frequencies are the same throughout, so the loop checks them against constants.
    // The first column is the index into ReverbPresets, and environment is one less than it in
    // each row.
    struct Entry
    {
        int entry, environment;
        float envDiffusion;
        int room, roomHF;
        float decayTime, decayHFRatio;
        int reflections;
        float reflectionsDelay;
        int reverb;
        float reverbDelay, modulationTime, modulationDepth, diffusion, density;
        unsigned flags;
    };
    const Entry entries[] = {
        {0, -1, 1.0F, -10000, -10000, 1.0F, 1.0F, -2602, 0.007F, 200, 0.011F, 0.25F, 0.0F, 0.0F, 0.0F, 0x33Fu},
        {1, 0, 1.0F, -1000, -100, 1.49F, 0.83F, -2602, 0.007F, 200, 0.011F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {2, 1, 1.0F, -1000, -6000, 0.17F, 0.1F, -1204, 0.001F, 207, 0.002F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {3, 2, 1.0F, -1000, -454, 0.4F, 0.83F, -1646, 0.002F, 53, 0.003F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {4, 3, 1.0F, -1000, -1200, 1.49F, 0.54F, -370, 0.007F, 1030, 0.011F, 0.25F, 0.0F, 100.0F, 60.0F, 0x3Fu},
        {5, 4, 1.0F, -1000, -6000, 0.5F, 0.1F, -1376, 0.003F, -1104, 0.004F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {6, 5, 1.0F, -1000, -300, 2.31F, 0.64F, -711, 0.012F, 83, 0.017F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {7, 6, 1.0F, -1000, -476, 4.32F, 0.59F, -789, 0.02F, -289, 0.03F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {8, 7, 1.0F, -1000, -500, 3.92F, 0.7F, -1230, 0.02F, -2, 0.029F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {9, 8, 1.0F, -1000, 0, 2.91F, 1.3F, -602, 0.015F, -302, 0.022F, 0.25F, 0.0F, 100.0F, 100.0F, 0x1Fu},
        {10, 9, 1.0F, -1000, -698, 7.24F, 0.33F, -1166, 0.02F, 16, 0.03F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {11, 10, 1.0F, -1000, -1000, 10.05F, 0.23F, -602, 0.02F, 198, 0.03F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {12, 11, 1.0F, -1000, -4000, 0.3F, 0.1F, -1831, 0.002F, -1630, 0.03F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {13, 12, 1.0F, -1000, -300, 1.49F, 0.59F, -1219, 0.007F, 441, 0.011F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {14, 13, 1.0F, -1000, -237, 2.7F, 0.79F, -1214, 0.013F, 395, 0.02F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {15, 14, 0.3F, -1000, -270, 1.49F, 0.86F, -1204, 0.007F, -4, 0.011F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {16, 15, 0.3F, -1000, -3300, 1.49F, 0.54F, -2560, 0.162F, -229, 0.088F, 0.25F, 0.0F, 79.0F, 100.0F, 0x3Fu},
        {17, 16, 0.5F, -1000, -800, 1.49F, 0.67F, -2273, 0.007F, -1691, 0.011F, 0.25F, 0.0F, 50.0F, 100.0F, 0x3Fu},
        {18, 17, 0.27F, -1000, -2500, 1.49F, 0.21F, -2780, 0.3F, -1434, 0.1F, 0.25F, 0.0F, 27.0F, 100.0F, 0x1Fu},
        {19, 18, 1.0F, -1000, -1000, 1.49F, 0.83F, -10000, 0.061F, 500, 0.025F, 0.25F, 0.0F, 100.0F, 100.0F, 0x3Fu},
        {20, 19, 0.21F, -1000, -2000, 1.49F, 0.5F, -2466, 0.179F, -1926, 0.1F, 0.25F, 0.0F, 21.0F, 100.0F, 0x3Fu},
        {21, 20, 1.0F, -1000, 0, 1.65F, 1.5F, -1363, 0.008F, -1153, 0.012F, 0.25F, 0.0F, 100.0F, 100.0F, 0x1Fu},
        {22, 21, 0.8F, -1000, -1000, 2.81F, 0.14F, 429, 0.014F, 1023, 0.021F, 0.25F, 0.0F, 80.0F, 60.0F, 0x3Fu},
        {23, 22, 1.0F, -1000, -4000, 1.49F, 0.1F, -449, 0.007F, 1700, 0.011F, 1.18F, 0.348F, 100.0F, 100.0F, 0x3Fu},
        {24, 23, 0.5F, -1000, 0, 8.39F, 1.39F, -115, 0.002F, 985, 0.03F, 0.25F, 0.0F, 100.0F, 100.0F, 0x1Fu},
        {25, 24, 0.6F, -1000, -400, 17.23F, 0.56F, -1713, 0.02F, -613, 0.03F, 0.25F, 0.31F, 100.0F, 100.0F, 0x1Fu},
        {26, 25, 0.5F, -1000, -151, 7.56F, 0.91F, -626, 0.02F, 774, 0.03F, 0.25F, 0.0F, 100.0F, 100.0F, 0x1Fu},
    };
    // A preset added to or taken from the table stops the test here, before an index could run
    // past its end or a new entry could go unchecked.
    ASSERT_EQ(size_t(kReverbPresetCount), std::size(entries));
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.entry);
        const AudioKit::ReverbProperties& p = ReverbPresets[e.entry];
        EXPECT_EQ(0, p.Instance);
        EXPECT_EQ(e.environment, p.Environment);
        EXPECT_EQ(e.envDiffusion, p.EnvDiffusion);
        EXPECT_EQ(e.room, p.Room);
        EXPECT_EQ(e.roomHF, p.RoomHF);
        EXPECT_EQ(0, p.RoomLF);
        EXPECT_EQ(e.decayTime, p.DecayTime);
        EXPECT_EQ(e.decayHFRatio, p.DecayHFRatio);
        EXPECT_EQ(1.0F, p.DecayLFRatio);
        EXPECT_EQ(e.reflections, p.Reflections);
        EXPECT_EQ(e.reflectionsDelay, p.ReflectionsDelay);
        EXPECT_EQ(e.reverb, p.Reverb);
        EXPECT_EQ(e.reverbDelay, p.ReverbDelay);
        EXPECT_EQ(e.modulationTime, p.ModulationTime);
        EXPECT_EQ(e.modulationDepth, p.ModulationDepth);
        EXPECT_EQ(5000.0F, p.HFReference);
        EXPECT_EQ(250.0F, p.LFReference);
        EXPECT_EQ(e.diffusion, p.Diffusion);
        EXPECT_EQ(e.density, p.Density);
        EXPECT_EQ(e.flags, p.Flags);
    }
}

// Two sources of values are told apart: a preset number inside the table, and one outside it that
// leaves the component's fields in charge.
TEST_F(AudioFilterTest, ReverbFilterTakesAPresetOrItsOwnFields)
{
    AudioSource& source = Source(nullptr);
    AudioReverbFilter& reverb = Add<AudioReverbFilter>(source, ClassID_AudioReverbFilter);
    reverb.m_DryLevel = -300;
    reverb.m_ReflectionsDelay = 0.05F;
    reverb.m_Room = -77;
    reverb.m_ReverbPreset = 3;
    reverb.Update();
    // Preset 3 supplies these values, with two exceptions taken from the component: the dry level
    // of -300 and the reflections delay of 0.05, where the table has 0.002. The component's room
    // of -77 gives way to the preset's -1000.
    const float preset3[14] = {-300, -1000, -454, 0.4F, 0.83F, -1646, 0.05F, 53, 0.003F, 100, 100, 5000, 0, 250};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(preset3[i], Param(reverb, i)) << "parameter " << i;
    // Any number outside 0 to 26 must select the component's fields, whether it is the regular 27,
    // a negative or one far too large. Reset clears what the earlier pass left, and the decay time
    // of 1 is its default, not preset 3's 0.4 still held by the unit.
    for (int preset : {27, -1, 40})
    {
        SCOPED_TRACE(preset);
        reverb.Reset();
        reverb.m_ReverbPreset = preset;
        reverb.m_Room = -77;
        reverb.m_LFReference = 321;
        reverb.Update();
        EXPECT_EQ(-77.0F, Param(reverb, 1));
        EXPECT_EQ(321.0F, Param(reverb, 13));
        EXPECT_EQ(1.0F, Param(reverb, 3));
    }
    // The room rolloff stays with the component, clamped into its range.
    EXPECT_EQ(10.0F, reverb.m_RoomRolloff);
    // Update has run since the last Reset and left the default of 10 in place. The clamp to the
    // range from -10000 to 0 happens in CheckConsistency alone.
    reverb.CheckConsistency();
    EXPECT_EQ(0.0F, reverb.m_RoomRolloff);
}

TEST_F(AudioFilterTest, LowPassDistanceCurveFollowsTheListener)
{
    AudioSource& source = Source(&Clip(MakeSineWav(8000, 48000, 48000), true));
    source.SetLoop(true);
    source.SetMaxDistance(100);
    // The listener jumps between places: no Doppler shift from that.
    source.SetDopplerLevel(0);
    source.SetRolloffMode(AudioSource::kRolloffCustom);
    // A flat curve at 1 keeps the volume the same at every distance, so any drop in level measured
    // below comes from the low-pass filter.
    AnimationCurve& rolloff = source.GetCustomRolloffCurve();
    rolloff.GetKeys().clear();
    rolloff.AddKey(AnimationCurve::Keyframe(0, 1));
    rolloff.AddKey(AnimationCurve::Keyframe(1, 1));
    AudioLowPassFilter& filter = Add<AudioLowPassFilter>(source, ClassID_AudioLowPassFilter);
    AnimationCurve& curve = filter.GetCustomLowpassLevelCurve();
    curve.GetKeys().clear();
    // Two keys with a slope of 1 at both ends make the curve a straight line, so its value equals
    // the share of the maximum distance: 50 of 100 gives 0.5.
    AnimationCurve::Keyframe first(0, 0), last(1, 1);
    first.inSlope = first.outSlope = last.inSlope = last.outSlope = 1;
    curve.AddKey(first);
    curve.AddKey(last);
    AudioListener& listener = Listener();
    source.Play();
    // Starting at infinity lets the first distance pass the falling-level check, with no special
    // case in the loop.
    double previous = INFINITY;
    for (float distance : {10.0F, 50.0F, 90.0F})
    {
        SCOPED_TRACE(distance);
        // Straight ahead of the listener: the pan stays centred.
        listener.GetTransform().SetPosition(Vector3f(0, 0, -distance));
        // The manager's update works out the cut-off from the distance, writes it into the
        // component's field and sends it to the unit. At 10, 50 and 90 the curve gives 0.1, 0.5
        // and 0.9, hence cut-offs of 19801, 11005 and 2209. The filter's Update is not called
        // directly.
        m_Manager->Update();
        float level = curve.Evaluate(distance / 100);
        EXPECT_FLOAT_EQ(22000.0F - 21990.0F * level, filter.m_CutoffFrequency);
        EXPECT_EQ(filter.m_CutoffFrequency, Param(filter, 0));
        Pull(4800);
        double rms = Rms(Pull(4800));

        EXPECT_LT(rms, previous);
        previous = rms;
    }
    EXPECT_LT(previous, 0.5 / std::sqrt(2.0) * 0.1) << "8 kHz is 20 dB down with the cut-off near 2.2 kHz";
}

TEST_F(AudioFilterTest, ReverbZoneFieldsClampToTheirRanges)
{
    AudioSource& source = Source(nullptr);
    AudioReverbZone& zone = Add<AudioReverbZone>(source, ClassID_AudioReverbZone);
    // Pointers to members let one loop write and check many fields. The zone's ranges are not
    // those of the reverb filter: its HF reference starts at 1000 instead of 20, its LF reference
    // ends at 1000 instead of 10000, and its room rolloff runs from 0 to 10.
    const struct
    {
        const char* name;
        int AudioReverbZone::*field;
        int low, high;
    } ints[] = {{"room", &AudioReverbZone::m_Room, -10000, 0},
                {"room HF", &AudioReverbZone::m_RoomHF, -10000, 0},
                {"room LF", &AudioReverbZone::m_RoomLF, -10000, 0},
                {"reflections", &AudioReverbZone::m_Reflections, -10000, 1000},
                {"reverb", &AudioReverbZone::m_Reverb, -10000, 2000}};
    const struct
    {
        const char* name;
        float AudioReverbZone::*field;
        float low, high;
    } floats[] = {{"decay time", &AudioReverbZone::m_DecayTime, 0.1F, 20.0F},
                  {"decay HF ratio", &AudioReverbZone::m_DecayHFRatio, 0.1F, 2.0F},
                  {"reflections delay", &AudioReverbZone::m_ReflectionsDelay, 0.0F, 0.3F},
                  {"reverb delay", &AudioReverbZone::m_ReverbDelay, 0.0F, 0.1F},
                  {"HF reference", &AudioReverbZone::m_HFReference, 1000.0F, 20000.0F},
                  {"LF reference", &AudioReverbZone::m_LFReference, 20.0F, 1000.0F},
                  {"room rolloff", &AudioReverbZone::m_RoomRolloffFactor, 0.0F, 10.0F},
                  {"diffusion", &AudioReverbZone::m_Diffusion, 0.0F, 100.0F},
                  {"density", &AudioReverbZone::m_Density, 0.0F, 100.0F}};
    // Each pass pushes all the listed fields out of range on the same side and calls
    // CheckConsistency once, so the clamp of one field cannot depend on another being valid. The
    // 0.05 step puts a low of 0.1 at 0.05, which is too small yet still positive.
    for (bool below : {true, false})
    {
        for (const auto& f : ints)
            zone.*f.field = below ? f.low - 1 : f.high + 1;
        for (const auto& f : floats)
            zone.*f.field = below ? f.low - 0.05F : f.high + 1.0F;
        zone.CheckConsistency();
        for (const auto& f : ints)
            EXPECT_EQ(below ? f.low : f.high, zone.*f.field) << f.name;
        for (const auto& f : floats)
            EXPECT_FLOAT_EQ(below ? f.low : f.high, zone.*f.field) << f.name;
    }
}

TEST_F(AudioFilterTest, ReverbZoneDefaultsClampsAndRecords)
{
    AudioSource& source = Source(nullptr);
    AudioReverbZone& zone = Add<AudioReverbZone>(source, ClassID_AudioReverbZone);
    // The defaults checked next agree with entry 1 of the preset table: room -1000, room HF -100,
    // decay 1.49, reflections -2602 and reverb 200.
    EXPECT_EQ(1, zone.m_ReverbPreset);
    EXPECT_EQ(-1000, zone.m_Room);
    EXPECT_EQ(-100, zone.m_RoomHF);
    EXPECT_FLOAT_EQ(1.49F, zone.m_DecayTime);
    EXPECT_EQ(-2602, zone.m_Reflections);
    EXPECT_EQ(200, zone.m_Reverb);
    EXPECT_EQ(10.0F, zone.m_MinDistance);
    EXPECT_EQ(15.0F, zone.m_MaxDistance);

    zone.m_MinDistance = -5;
    zone.m_HFReference = 500;
    zone.m_LFReference = 5000;
    zone.CheckConsistency();
    EXPECT_EQ(0.0F, zone.m_MinDistance);
    EXPECT_EQ(1000.0F, zone.m_HFReference);
    EXPECT_EQ(1000.0F, zone.m_LFReference);
    // Each distance is valid alone, but the maximum may not be less than the minimum. The clamp
    // raises the maximum from 3 to 10 and does not lower the minimum.
    zone.m_MinDistance = 10;
    zone.m_MaxDistance = 3;
    zone.CheckConsistency();
    EXPECT_EQ(10.0F, zone.m_MaxDistance);

    // Preset 27: a record of the zone's fields reaches the kit.
    zone.m_ReverbPreset = 27;
    zone.m_Room = -500;
    zone.m_RoomRolloffFactor = 4;
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The 4 was within the clamp range of 0 to 10, so it is the awake that replaces it with 0.
    EXPECT_EQ(0.0F, zone.m_RoomRolloffFactor);
    AudioKit::ReverbProperties sent;
    ASSERT_NE(nullptr, zone.GetReverb());
    zone.GetReverb()->getProperties(&sent);
    // Room is the zone's own value. The environment, diffusion, modulation and flags, for which
    // the zone sets nothing here, are those of entry 0 in the preset table.
    EXPECT_EQ(-1, sent.Environment);
    EXPECT_EQ(-500, sent.Room);
    EXPECT_EQ(1.0F, sent.EnvDiffusion);
    EXPECT_EQ(1.0F, sent.DecayLFRatio);
    EXPECT_EQ(0.25F, sent.ModulationTime);
    EXPECT_EQ(0.0F, sent.ModulationDepth);
    EXPECT_EQ(0x33Fu, sent.Flags);
    // A stored preset overrides stored fields at awake.
    zone.m_ReverbPreset = 9;
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The preset is written back into the zone's fields as well as sent to the kit: room HF 0 and
    // decay 2.91 are entry 9 of the table, as are the flags read next.
    EXPECT_EQ(0, zone.m_RoomHF);
    EXPECT_FLOAT_EQ(2.91F, zone.m_DecayTime);
    zone.GetReverb()->getProperties(&sent);
    EXPECT_EQ(0x1Fu, sent.Flags);

    // Disabled, the reverb is inactive and left alone; enabled again, it follows once more.
    bool active = false;
    zone.GetReverb()->getActive(&active);
    EXPECT_TRUE(active);
    zone.SetEnabled(false);
    zone.GetReverb()->getActive(&active);
    EXPECT_FALSE(active);
    zone.GetTransform().SetPosition(Vector3f(4, 0, 0));
    m_Manager->Update();
    AudioKit::Vector at;
    zone.GetReverb()->get3DAttributes(&at, nullptr, nullptr);
    // The zone has moved to 4, but the reverb still reports 0, because the manager's update skips
    // a disabled zone.
    EXPECT_EQ(0.0F, at.x);
    zone.SetEnabled(true);
    // A position other than the earlier 4 shows that the reverb took the current place, not one
    // saved up while the zone was disabled.
    zone.GetTransform().SetPosition(Vector3f(6, 0, 0));
    m_Manager->Update();
    zone.GetReverb()->get3DAttributes(&at, nullptr, nullptr);
    EXPECT_EQ(6.0F, at.x);
}

// The same short click is played three times: heard inside the zone, heard beyond it, and heard
// inside with the source bypassing reverb zones. Just the first of these may leave a tail.
TEST_F(AudioFilterTest, ReverbZoneTailByListenerPlaceAndSourceBypass)
{
    AudioClip& click = Clip(MakeSineWav(1000, 48000, 480));
    auto tail = [&](float listenerAt, bool bypass) {
        AudioSource& source = Source(&click, Vector3f(listenerAt, 0, 0));
        source.SetBypassReverbZones(bypass);
        // The zone sits on the source's game object, so this moves both to the origin, while the
        // listener stays at listenerAt. With the default distances of 10 and 15, a listener at 2
        // is within the minimum and one at 40 is past the maximum.
        Add<AudioReverbZone>(source, ClassID_AudioReverbZone).GetTransform().SetPosition(Vector3f::zero);
        AudioListener& listener = Listener(Vector3f(listenerAt, 0, 0));
        source.Play();
        m_Manager->Update();
        // The click is 480 samples long and this pull takes as many, so the direct sound is over
        // and the next pull measures what the reverb adds after it.
        Pull(480);
        double rms = Rms(Pull(9600));
        source.Stop(true);
        DestroyObjectHighLevel(&source.GetGameObject());
        DestroyObjectHighLevel(&listener.GetGameObject());
        // The list holds pointers to game objects. Emptying it after the destruction keeps the
        // ones just destroyed from being used again later.
        m_Objects.clear();
        return rms;
    };
    // The kit's reverb bus keeps its tail between the cases: the loud case runs last.
    double bypassed = tail(2, true);
    double beyond = tail(40, false);
    double inside = tail(2, false);
    // The absolute floor proves that there is a tail to compare with. The other two cases must
    // then stay below a hundredth of it, which is 40 dB down.
    EXPECT_GT(inside, 1e-3);
    EXPECT_LT(beyond, inside * 0.01);
    EXPECT_LT(bypassed, inside * 0.01);
}

// A zone whose stored distance is NaN (the design's "below ... becomes" leaves it) weighs nothing
// in the reverb bus: it must not turn the mix of another zone's reverb into NaN.
TEST_F(AudioFilterTest, AZoneWithANaNDistanceLeavesTheReverbOfTheOthersFinite)
{
    AudioClip& click = Clip(MakeSineWav(1000, 48000, 480));
    AudioSource& source = Source(&click, Vector3f(2, 0, 0));
    Add<AudioReverbZone>(source, ClassID_AudioReverbZone).GetTransform().SetPosition(Vector3f::zero);
    Quarn::GameObject& other = NewGameObject("Broken zone");
    AudioReverbZone& broken = AddComponentOfClass<AudioReverbZone>(other, ClassID_AudioReverbZone);
    // NaN is not less than any bound, so the check that raises a low distance passes it over.
    // SetFMODValues then hands the zone's values to the kit with the NaN still in place, which is
    // the state this test needs.
    broken.m_MinDistance = NAN;
    broken.CheckConsistency();
    EXPECT_TRUE(std::isnan(broken.m_MinDistance));
    broken.SetFMODValues();
    Listener(Vector3f(2, 0, 0));
    source.Play();
    m_Manager->Update();
    Pull(480);
    const std::vector<float> out = Pull(9600);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }));
    // Finite samples alone could also mean silence, so the working zone's tail must still be
    // heard.
    EXPECT_GT(Rms(out), 1e-3);
    // This object was not put in m_Objects, so the test destroys it itself.
    DestroyObjectHighLevel(&other);
}

// Wherever a filter is, and whatever its state, it lets go of its unit when the kit closes: a
// unit kept would belong to a kit that no longer exists.
TEST_F(AudioFilterTest, TheKitsShutDownLetsGoOfEveryFilterUnit)
{
    Quarn::GameObject& own = NewGameObject("filter");
    m_Objects.push_back(&own);
    Quarn::GameObject& inactive = NewGameObject("inactive");
    m_Objects.push_back(&inactive);
    // It is created outside the table because the test needs it again by name, to disable it once
    // its unit exists. It shares its game object with a low-pass filter that stays enabled.
    AudioEchoFilter& disabled = AddComponentOfClass<AudioEchoFilter>(own, ClassID_AudioEchoFilter);
    const struct
    {
        const char* where;
        AudioFilter& filter;
    } filters[] = {
        {"beside a source", Add<AudioLowPassFilter>(Source(nullptr), ClassID_AudioLowPassFilter)},
        {"beside the listener", Add<AudioEchoFilter>(Listener(), ClassID_AudioEchoFilter)},
        {"on an object of its own", AddComponentOfClass<AudioLowPassFilter>(own, ClassID_AudioLowPassFilter)},
        {"disabled", disabled},
        {"on an inactive object", AddComponentOfClass<AudioHighPassFilter>(inactive, ClassID_AudioHighPassFilter)},
    };
    // The two states are changed after the components were added, and the check that follows shows
    // that disabling or deactivating them did not release their units. Without it, a null pointer
    // after the close would prove nothing.
    disabled.SetEnabled(false);
    inactive.SetSelfActive(false);
    for (const auto& f : filters)
        ASSERT_NE(nullptr, f.filter.GetDSPIfAny()) << f.where;
    m_Manager->CloseFMOD();
    for (const auto& f : filters)
        EXPECT_EQ(nullptr, f.filter.GetDSPIfAny()) << f.where;
}

TEST_F(AudioFilterTest, AKitRestartRemakesFilterUnitsAndZoneReverbs)
{
    AudioSource& source = Source(&Clip(MakeSineWav(10000, 48000, 48000)));
    source.SetLoop(true);
    AudioLowPassFilter& filter = Add<AudioLowPassFilter>(source, ClassID_AudioLowPassFilter);
    filter.m_CutoffFrequency = 1000;
    AudioReverbZone& zone = Add<AudioReverbZone>(source, ClassID_AudioReverbZone);
    ASSERT_NE(nullptr, filter.GetDSPIfAny());
    ASSERT_NE(nullptr, zone.GetReverb());
    // Setting the speaker mode and awaking the manager restarts the kit. Unit and reverb pointers
    // fetched earlier belong to the old kit, so from here on they are asked for again.
    m_Manager->SetSpeakerMode(1);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The zone is back at once with its values; the filter's unit comes on demand, with its fields.
    ASSERT_NE(nullptr, zone.GetReverb());
    bool active = false;
    zone.GetReverb()->getActive(&active);
    EXPECT_TRUE(active);
    source.Play();
    m_Manager->Update();
    ASSERT_NE(nullptr, filter.GetDSPIfAny());
    // The test never calls the filter's Update, so the 1000 must have been applied when the new
    // unit was made or during the manager's update.
    EXPECT_EQ(1000.0F, Param(filter, 0));
    Pull(4800);
    // Two floats per frame for 9600 frames. The system is fetched from the manager after the
    // restart, so the samples come from the new kit, and their RMS is worked out by hand below.
    std::vector<float> out(9600 * 2);
    m_Manager->GetFMODSystem()->mix(out.data(), 9600);
    double sum = 0;
    for (float x : out)
        sum += double(x) * x;
    // Unfiltered, the tone would measure about 0.354. The limit is a tenth of that, so the test
    // fails if the remade unit exists but is not part of the signal path.
    EXPECT_LT(std::sqrt(sum / double(out.size())), 0.5 / std::sqrt(2.0) * 0.1) << "the low pass is in the new kit's chain";
}
} // namespace
