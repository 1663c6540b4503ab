/*
 * Manages the life of one kit effect unit: it is made when first asked for and an audio system
 * exists, bypassed while the component is disabled, and released by Cleanup. Cleanup also clears
 * the pointer, so a filter can outlast a kit shutdown and get a new unit at the next Init.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(AudioFilter)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioFilter)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioFilter)

AudioFilter::~AudioFilter()
{
    Cleanup();
}

void AudioFilter::Init()
{
    if (m_DSP || m_Type == kNoDSPType)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager ? manager->GetFMODSystem() : nullptr;
    if (!system)
        return;
    // A failure leaves the filter without an effect; it is not reported.
    system->createDSPByType(AudioKit::DSPType(m_Type), &m_DSP);
    if (!m_DSP)
        return;
    // GetDSP can make a unit for a disabled component, so the bypass has to follow the enabled
    // state here.
    m_DSP->setBypass(!GetEnabled());
    // A unit made again after a kit restart would otherwise play with the kit's defaults.
    Update();
}

AudioKit::DSP* AudioFilter::GetDSP()
{
    Init();
    return m_DSP;
}

void AudioFilter::Cleanup()
{
    if (m_DSP)
        m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    if (!m_DSP)
        Init();
    // Covers a unit that existed before, for which Init was skipped.
    Update();
    if (m_DSP)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP)
        m_DSP->setBypass(true);
}

void AudioFilter::SendParameters(const float* values, int count)
{
    if (!m_DSP)
        return;
    for (int i = 0; i < count; ++i)
        m_DSP->setParameter(i, values[i]);
}
