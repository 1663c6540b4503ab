/*
 * Declares the effect components through one macro that gives each the same engine overrides, so a
 * class body adds just its own fields and, for the low pass and the reverb, one extra method.
 */
#pragma once

// The six built-in effect filter components. Each clamps its fields in CheckConsistency and hands
// them, as they are, to its kit unit in Update.

#include <cstdint>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Math/AnimationCurve.h"

// Ends in a public section, so the fields written after it are public. The destructor is
// protected, so outside code cannot delete a filter directly or put one on the stack. The macro is
// undefined at the end of the header to keep it from reaching files that include it.
#define QUARN_AUDIO_FILTER_COMMON(NAME)                                       \
    REGISTER_DERIVED_CLASS(NAME, AudioFilter)                                 \
public:                                                                       \
    NAME(MemLabelId label, ObjectCreationMode mode);                          \
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER                                   \
    template<class TransferFunction> void Transfer(TransferFunction& transfer); \
    void CheckConsistency() override;                                         \
    void Reset() override;                                                    \
    void Update() override;                                                   \
                                                                              \
protected:                                                                    \
    ~NAME() override {}                                                       \
                                                                              \
public:

// The fields have no initial values here; the constructor sets them through Reset.
class AudioChorusFilter : public AudioFilter
{
    QUARN_AUDIO_FILTER_COMMON(AudioChorusFilter)
    float m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth;
};

class AudioDistortionFilter : public AudioFilter
{
    QUARN_AUDIO_FILTER_COMMON(AudioDistortionFilter)
    float m_DistortionLevel;
};

// The delay is a whole number, kept between 10 and 5000, and becomes a float only when it is sent.
class AudioEchoFilter : public AudioFilter
{
    QUARN_AUDIO_FILTER_COMMON(AudioEchoFilter)
    uint32_t m_Delay;
    float m_DecayRatio, m_DryMix, m_WetMix;
};

class AudioHighPassFilter : public AudioFilter
{
    QUARN_AUDIO_FILTER_COMMON(AudioHighPassFilter)
    float m_CutoffFrequency, m_HighpassResonanceQ;
};

class AudioLowPassFilter : public AudioFilter
{
    QUARN_AUDIO_FILTER_COMMON(AudioLowPassFilter)
    AnimationCurve& GetCustomLowpassLevelCurve() { return lowpassLevelCustomCurve; }

    // CheckConsistency gives it one key derived from the cutoff when it has none.
    AnimationCurve lowpassLevelCustomCurve;
    float m_CutoffFrequency, m_LowpassResonanceQ;
};

class AudioReverbFilter : public AudioFilter
{
    QUARN_AUDIO_FILTER_COMMON(AudioReverbFilter)
    // With a preset of 0 to 26, takes twelve of its values into the fields.
    void ChangeProperties();

    float m_DryLevel, m_Room, m_RoomHF, m_RoomRolloff, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel,
        m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF,
        m_LFReference;
    // Index into the preset table; a value outside it, such as the default 27, leaves the fields
    // as they are.
    int32_t m_ReverbPreset;
};

#undef QUARN_AUDIO_FILTER_COMMON

void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioLowPassFilter();
void RegisterClass_AudioReverbFilter();
