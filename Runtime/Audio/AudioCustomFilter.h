#pragma once

// Script filters: the kit DSP made for a script component that implements OnAudioFilterRead, and
// the shared script float array through which the mixer hands it samples.

#include <atomic>
#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AudioSource;
class MonoBehaviour;

// The engine's filter object behind IAudio's AudioCustomFilter handle.
class AudioCustomFilterDSP : public AudioCustomFilter
{
public:
    explicit AudioCustomFilterDSP(MonoBehaviour* owner);
    ~AudioCustomFilterDSP() override;

    void Init();
    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    // Stops a source that plays this filter, then releases the DSP (after a running read callback).
    void Cleanup();
    // Cleanup of every script filter (the kit is closing).
    static void CleanupAll();
    // The owner's enabled state as the mixer thread reads it: set with the bypass, on the main thread.
    void SetEnabled(bool enabled) { m_Enabled.store(enabled, std::memory_order_release); }

    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }

    static AudioKit::Result readCallback(AudioKit::DSPState* state, float* in, float* out, unsigned length,
                                         int inChannels, int outChannels);

private:
    ScriptingDomain* m_Domain = nullptr;
    AudioKit::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Owner;
    AudioSource* m_PlayingSource = nullptr;
    std::atomic<bool> m_Enabled{false};
};

// The filter array, pinned by a collector handle for the manager's life.
class AudioScriptBufferManager
{
public:
    explicit AudioScriptBufferManager(unsigned length);
    // Frees the collector handle, so each kit restart does not leave a pinned array behind.
    ~AudioScriptBufferManager();
    // A float array of exactly that length: the stored one when the length matches, else a new one.
    void GetDSPFilterArray(unsigned length, ScriptingArray*& array);

private:
    void Init(unsigned length);
    ScriptingArray* m_FilterArray = nullptr;
    uint32_t m_FilterArrayHandle = 0;
    unsigned m_Length = 0;
};
