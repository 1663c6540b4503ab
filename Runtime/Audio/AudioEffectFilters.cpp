/*
 * Turns the stored fields of six effect components into parameters of kit effect units. A
 * constructor picks the unit type and the starting values, loading fills the fields through
 * Transfer, CheckConsistency pulls them into range, and Update sends them by parameter index. The
 * unit belongs to the base class, which makes it on demand and then calls Update, so Update must
 * cope with having no unit. The order of values in Update is the kit's numbering and is separate
 * from the order in Transfer, which is what the serializer sees.
 */
#include "Runtime/Audio/AudioEffectFilters.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Internal/AudioUtility.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Used after the class's Transfer body and in the same file, because a template's definition must
// be present in the translation unit that instantiates it.
#define QUARN_IMPLEMENT_AUDIO_FILTER(NAME)        \
    IMPLEMENT_CLASS(NAME)                          \
    QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(NAME) \
    QUARN_INSTANTIATE_TEMPLATE_TRANSFER(NAME)

namespace
{
// A stored NaN gives the lower bound.
float Clamp(float value, float lower, float upper)
{
    return ClampNaNToLower(value, lower, upper);
}
} // namespace

// Chorus.

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // AudioFilter::Init reads this when it creates the unit; left at kNoDSPType, no unit would be
    // made.
    m_Type = AudioKit::DSP_TYPE_CHORUS;
    // The qualified name binds the call to this class. Virtual dispatch inside a constructor would
    // not reach a subclass anyway.
    AudioChorusFilter::Reset();
}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
QUARN_IMPLEMENT_AUDIO_FILTER(AudioChorusFilter)

void AudioChorusFilter::Reset()
{
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5F;
    m_Delay = 40.0F;
    m_Rate = 0.8F;
    m_Depth = 0.03F;
}

// The delay has a floor of 0.1, so a stored 0 becomes 0.1, while the mixes, rate and depth may be
// 0.
void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = Clamp(m_DryMix, 0, 1);
    m_WetMix1 = Clamp(m_WetMix1, 0, 1);
    m_WetMix2 = Clamp(m_WetMix2, 0, 1);
    m_WetMix3 = Clamp(m_WetMix3, 0, 1);
    m_Delay = Clamp(m_Delay, 0.1F, 100);
    m_Rate = Clamp(m_Rate, 0, 20);
    m_Depth = Clamp(m_Depth, 0, 1);
}

void AudioChorusFilter::Update()
{
    // The kit's feedback (parameter 7) is left alone.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    // The position in the array is the kit's parameter index: the dry mix goes to 0 and the depth
    // to 6. The count has to match the array, because SendParameters gets only a pointer.
    SendParameters(values, 7);
}

// Distortion.

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = AudioKit::DSP_TYPE_DISTORTION;
    AudioDistortionFilter::Reset();
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
QUARN_IMPLEMENT_AUDIO_FILTER(AudioDistortionFilter)

void AudioDistortionFilter::Reset()
{
    m_DistortionLevel = 0.5F;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = Clamp(m_DistortionLevel, 0, 1);
}

void AudioDistortionFilter::Update()
{
    // The single field is passed as an array of one and lands in parameter 0.
    SendParameters(&m_DistortionLevel, 1);
}

// Echo.

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = AudioKit::DSP_TYPE_ECHO;
    AudioEchoFilter::Reset();
}

// The wet mix is transferred before the dry mix, the reverse of Update, where dry is parameter 3
// and wet is parameter 4.
template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
QUARN_IMPLEMENT_AUDIO_FILTER(AudioEchoFilter)

void AudioEchoFilter::Reset()
{
    m_Delay = 500;
    m_DecayRatio = 0.5F;
    m_DryMix = 1.0F;
    m_WetMix = 1.0F;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as a signed value: a stored 0xFFFFFFFF is -1, below the range.
    int32_t delay = int32_t(m_Delay);
    // So that stored value ends at 10 and not at 5000; 6000 becomes 5000 and 500 stays as it is.
    m_Delay = delay < 10 ? 10u : delay > 5000 ? 5000u : uint32_t(delay);
    m_DecayRatio = Clamp(m_DecayRatio, 0, 1);
    m_DryMix = Clamp(m_DryMix, 0, 1);
    m_WetMix = Clamp(m_WetMix, 0, 1);
}

void AudioEchoFilter::Update()
{
    // The indices skip 2, so SendParameters, which numbers without gaps from 0, does not fit here.
    // Its test for a missing unit is repeated for that reason.
    if (!m_DSP)
        return;
    // Parameter 2 (maximum channels) is the kit's.
    m_DSP->setParameter(0, float(m_Delay));
    m_DSP->setParameter(1, m_DecayRatio);
    m_DSP->setParameter(3, m_DryMix);
    m_DSP->setParameter(4, m_WetMix);
}

// High pass.

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = AudioKit::DSP_TYPE_HIGHPASS;
    AudioHighPassFilter::Reset();
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
QUARN_IMPLEMENT_AUDIO_FILTER(AudioHighPassFilter)

void AudioHighPassFilter::Reset()
{
    m_CutoffFrequency = 5000.0F;
    m_HighpassResonanceQ = 1.0F;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored cutoff of 0 becomes 10, and 48000 becomes 22000.
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10, 22000);
    m_HighpassResonanceQ = Clamp(m_HighpassResonanceQ, 1, 10);
}

void AudioHighPassFilter::Update()
{
    const float values[] = {m_CutoffFrequency, m_HighpassResonanceQ};
    SendParameters(values, 2);
}

// Low pass.

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = AudioKit::DSP_TYPE_LOWPASS;
    // The curve is not touched here, since this constructor does not call Reset; CheckConsistency
    // gives an empty curve its key.
    m_CutoffFrequency = 5000.0F;
    m_LowpassResonanceQ = 1.0F;
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version of this class's saved layout. No older layout is converted in this method.
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(lowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}
QUARN_IMPLEMENT_AUDIO_FILTER(AudioLowPassFilter)

void AudioLowPassFilter::Reset()
{
    m_CutoffFrequency = 5000.0F;
    m_LowpassResonanceQ = 1.0F;
    lowpassLevelCustomCurve.GetKeys().clear();
    // The keys were cleared through the raw container, so the curve's cached state has to be
    // dropped by hand.
    lowpassLevelCustomCurve.InvalidateCache();
    // Runs after the clear, so the empty curve gets one key from the default cutoff: 1 - 5000 /
    // 22000, about 0.773.
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10, 22000);
    m_LowpassResonanceQ = Clamp(m_LowpassResonanceQ, 1, 10);
    // An empty curve gets one key whose value falls as the cutoff rises: 22000 gives 0 and 11000
    // gives 0.5. The cutoff is clamped first, which keeps the value between 0 and 1. A curve that
    // already has keys is left alone, so it does not follow a later change of the cutoff.
    if (lowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        AnimationCurve::Keyframe key(0.0F, 1.0F - m_CutoffFrequency / 22000.0F);
        key.inSlope = key.outSlope = 0.0F;
        lowpassLevelCustomCurve.AddKey(key);
    }
}

void AudioLowPassFilter::Update()
{
    // The curve is not sent from here; the unit gets the plain cutoff and resonance.
    const float values[] = {m_CutoffFrequency, m_LowpassResonanceQ};
    SendParameters(values, 2);
}

// Reverb.

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = AudioKit::DSP_TYPE_SFXREVERB;
    AudioReverbFilter::Reset();
}

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
QUARN_IMPLEMENT_AUDIO_FILTER(AudioReverbFilter)

void AudioReverbFilter::Reset()
{
    m_DryLevel = 0;
    m_Room = 0;
    m_RoomHF = 0;
    m_RoomRolloff = 10.0F;
    m_DecayTime = 1.0F;
    m_DecayHFRatio = 0.5F;
    m_ReflectionsLevel = -10000;
    m_ReflectionsDelay = 0;
    m_ReverbLevel = 0;
    m_ReverbDelay = 0.04F;
    m_Diffusion = 100;
    m_Density = 100;
    m_HFReference = 5000;
    m_RoomLF = 0;
    m_LFReference = 250;
    // Preset 27 lies just past the table's 0 to 26, so ChangeProperties leaves the values above in
    // force.
    m_ReverbPreset = 27;
}

// The preset number is not clamped; ChangeProperties checks it before using it as an index.
void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = Clamp(m_DryLevel, -10000, 0);
    m_Room = Clamp(m_Room, -10000, 0);
    m_RoomHF = Clamp(m_RoomHF, -10000, 0);
    m_RoomRolloff = Clamp(m_RoomRolloff, -10000, 0);
    m_DecayTime = Clamp(m_DecayTime, 0.1F, 20);
    m_DecayHFRatio = Clamp(m_DecayHFRatio, 0.1F, 2);
    m_ReflectionsLevel = Clamp(m_ReflectionsLevel, -10000, 1000);
    m_ReverbLevel = Clamp(m_ReverbLevel, -10000, 2000);
    m_ReverbDelay = Clamp(m_ReverbDelay, 0, 0.1F);
    m_Diffusion = Clamp(m_Diffusion, 0, 100);
    m_Density = Clamp(m_Density, 0, 100);
    m_HFReference = Clamp(m_HFReference, 20, 20000);
    m_RoomLF = Clamp(m_RoomLF, -10000, 0);
    m_LFReference = Clamp(m_LFReference, 20, 10000);
}

// Writes the preset into the fields themselves, so while a preset is selected, a value set by hand
// on one of them is replaced at the next Update. The dry level, room rolloff and reflections delay
// do not come from the preset and keep their own values.
void AudioReverbFilter::ChangeProperties()
{
    if (m_ReverbPreset < 0 || m_ReverbPreset >= kReverbPresetCount)
        return;
    const AudioKit::ReverbProperties& p = ReverbPresets[m_ReverbPreset];
    m_Room = float(p.Room);
    m_RoomHF = float(p.RoomHF);
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_ReflectionsLevel = float(p.Reflections);
    m_ReverbLevel = float(p.Reverb);
    m_ReverbDelay = p.ReverbDelay;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
    m_HFReference = p.HFReference;
    m_RoomLF = float(p.RoomLF);
    m_LFReference = p.LFReference;
}

void AudioReverbFilter::Update()
{
    // Has to come before the array is built, or the unit would get the values from before the
    // preset.
    ChangeProperties();
    // The room rolloff stays with the component.
    const float values[] = {m_DryLevel,        m_Room,        m_RoomHF,      m_DecayTime,      m_DecayHFRatio,
                            m_ReflectionsLevel, m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion,
                            m_Density,          m_HFReference, m_RoomLF,      m_LFReference};
    // The fourteen values fill parameters 0 to 13, with the dry level first and the low-frequency
    // reference last.
    SendParameters(values, 14);
}
