#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
// Balance panning law: a centred voice keeps full gain on both sides, and a fully panned voice
// keeps full gain on its side and none on the other.
static void PanGains(float pan, float& left, float& right)
{
    left = std::min(1.0F, 1.0F - pan);
    right = std::min(1.0F, 1.0F + pan);
}

// Only groups that run effects keep a buffer of their own: a voice mixes straight into the nearest
// such group above it (or the output), scaled by the volumes of the groups in between.
bool RunsEffects(const ChannelGroup& g)
{
    for (const DSP* dsp : g.m_DSPs)
        if (!dsp->m_Bypass && dsp->m_Active)
            return true;
    return false;
}

ChannelGroup* EffectTarget(ChannelGroup* g, float& gain)
{
    gain = 1;
    for (; g; g = g->m_Parent)
    {
        if (RunsEffects(*g))
            return g;
        gain *= g->m_Mute ? 0.0F : g->m_Volume;
    }
    return nullptr;
}

void MixLocked(SystemState& s, float* out, unsigned frames)
{
    const int outChannels = s.outputChannels;
    const size_t samples = size_t(frames) * size_t(outChannels);
    std::memset(out, 0, sizeof(float) * samples);
    // Effect groups, deepest first, each with a cleared buffer.
    std::vector<std::pair<int, ChannelGroup*>>& effectGroups = s.effectGroups;
    effectGroups.clear();
    auto collect = [&](ChannelGroup* g) {
        if (!RunsEffects(*g))
            return;
        int depth = 0;
        bool paused = false;
        for (const ChannelGroup* p = g; p; p = p->m_Parent, ++depth)
            paused = paused || p->m_Paused;
        if (paused)
            return;
        g->m_Buffer.assign(samples, 0.0F);
        effectGroups.emplace_back(-depth, g);
    };
    collect(s.master);
    for (ChannelGroup* g : s.groups)
        collect(g);
    std::stable_sort(effectGroups.begin(), effectGroups.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Without an active reverb nothing listens to the sends: the voices skip them.
    bool anyReverb = false;
    for (const Reverb* r : s.reverbs)
        anyReverb = anyReverb || r->m_Active;
    s.reverbSend.assign(frames, 0.0F);
    float* send = s.reverbSend.data();
    for (Voice& v : s.voices)
    {
        if (!v.active || v.paused)
            continue;
        float groupVolume = 1;
        bool groupPaused = false;
        // Volume and pause of a group apply to everything below it.
        for (const ChannelGroup* g = v.group; g; g = g->m_Parent)
        {
            groupVolume *= g->m_Mute ? 0.0F : g->m_Volume;
            groupPaused = groupPaused || g->m_Paused;
        }
        if (groupPaused)
            continue;
        if (v.generator)
        {
            // A unit's output from silence, at the voice's gain; a bypassed unit gives silence.
            float genGain = 1;
            ChannelGroup* genTarget = EffectTarget(v.group ? v.group : s.master, genGain);
            float* genOut = genTarget ? genTarget->m_Buffer.data() : out;
            const bool threeD = (v.mode & MODE_3D) != 0;
            genGain *= v.mute ? 0.0F : v.volume * (threeD ? v.attenuation * v.coneGain : 1.0F);
            s.scratch.assign(samples, 0.0F);
            if (!v.generator->m_Bypass)
                v.generator->Process(s.scratch.data(), frames, outChannels, s.rate);
            for (size_t i = 0; i < samples; ++i)
                genOut[i] += s.scratch[i] * genGain;
            continue;
        }
        Sound& sound = *v.sound;
        const int channels = sound.m_Channels;
        const size_t length = sound.LengthFrames();
        if (length == 0)
        {
            v.active = false;
            ++v.generation;
            continue;
        }
        unsigned first = 0;
        if (v.delayStart > s.clock)
        {
            uint64_t wait = v.delayStart - s.clock;
            if (wait >= frames)
                continue;
            first = unsigned(wait);
        }
        float pathGain = 1;
        ChannelGroup* target = EffectTarget(v.group ? v.group : s.master, pathGain);
        float* dst = target ? target->m_Buffer.data() : out;
        bool is3D = (v.mode & MODE_3D) != 0;
        // Group volumes apply to the group's submix; the reverb send takes them here.
        float gain = v.mute ? 0.0F : v.volume * pathGain * (is3D ? v.attenuation * v.coneGain : 1.0F);
        const float sendGain = !anyReverb || v.reverb.room <= -10000 ? 0.0F : gain * groupVolume * std::pow(10.0F, float(v.reverb.room) / 2000.0F);
        float pan = is3D ? v.pan * (1 - v.panLevel) + v.pan3D * v.panLevel : v.pan;
        // Spread widens a 3D voice toward the centre.
        if (is3D && v.spread > 0)
            pan *= 1.0F - std::min(v.spread, 180.0F) / 180.0F;
        float left, right;
        PanGains(pan, left, right);
        if (outChannels == 1)
            left = right = 1;
        const float gl = gain * left, gr = gain * right;
        const double step = double(v.frequency) * (is3D ? v.dopplerPitch : 1.0F) / double(s.rate);
        const bool loop = (v.mode & MODE_LOOP_NORMAL) && v.loopCount != 0;
        const float* data = sound.m_Frames.data();
        const float lowPass = v.lowPassGain;
        double pos = v.position;
        bool ended = false;
        // One frame of the voice (left, right) into the target and the reverb send.
        auto mixFrame = [&](unsigned i, float sl, float sr) {
            if (outChannels == 2)
            {
                dst[2 * size_t(i)] += sl * gl;
                dst[2 * size_t(i) + 1] += sr * gr;
            }
            else
                dst[i] += (sl + sr) * 0.5F * gain;
            if (sendGain > 0.0F)
                send[i] += (sl + sr) * 0.5F * sendGain;
        };
        if (sound.IsUserStream())
        {
            // Blocks read as the voice reaches them, nearest frame below the position.
            for (unsigned i = first; i < frames; ++i)
            {
                float sl = 0, sr = 0;
                if (!UserStreamFrame(sound, pos, loop, sl, sr))
                {
                    ended = true;
                    break;
                }
                mixFrame(i, sl, sr);
                pos += step;
            }
        }
        else if (step == 1.0 && pos == std::floor(pos) && lowPass >= 1.0F && channels == 1 && outChannels == 2)
        {
            // The common case: no resampling, mono into stereo.
            size_t p = size_t(pos);
            for (unsigned i = first; i < frames;)
            {
                size_t run = std::min<size_t>(frames - i, length - p);
                float* o = dst + size_t(i) * 2;
                const float* d = data + p;
                for (size_t k = 0; k < run; ++k)
                {
                    o[2 * k] += d[k] * gl;
                    o[2 * k + 1] += d[k] * gr;
                }
                if (sendGain > 0.0F)
                    for (size_t k = 0; k < run; ++k)
                        send[i + k] += d[k] * sendGain;
                i += unsigned(run);
                p += run;
                if (p >= length)
                {
                    if (!loop)
                    {
                        ended = true;
                        break;
                    }
                    p = 0;
                }
            }
            pos = double(p);
        }
        else
        {
            for (unsigned i = first; i < frames; ++i)
            {
                // A negative frequency plays backwards: both ends wrap or end the voice.
                if (pos < 0.0 || pos >= double(length))
                {
                    if (!loop)
                    {
                        ended = true;
                        break;
                    }
                    pos = std::fmod(pos, double(length));
                    if (pos < 0.0)
                        pos += double(length);
                }
                size_t i0 = std::min(size_t(pos), length - 1);
                size_t i1 = i0 + 1 < length ? i0 + 1 : (loop ? 0 : i0);
                float t = float(pos - double(i0));
                float sl = data[i0 * channels] + (data[i1 * channels] - data[i0 * channels]) * t;
                float sr = channels > 1 ? data[i0 * channels + 1] + (data[i1 * channels + 1] - data[i0 * channels + 1]) * t : sl;
                if (lowPass < 1.0F)
                {
                    // One-pole low pass whose coefficient follows the gain the engine gives.
                    v.lowPassState[0] += (sl - v.lowPassState[0]) * lowPass;
                    v.lowPassState[1] += (sr - v.lowPassState[1]) * lowPass;
                    sl = v.lowPassState[0];
                    sr = v.lowPassState[1];
                }
                mixFrame(i, sl, sr);
                pos += step;
            }
        }
        if (ended)
        {
            v.active = false;
            ++v.generation;
        }
        else
            v.position = pos;
    }
    // Groups outside the master's tree still reach the output, as their voices did before.
    for (const auto& entry : effectGroups)
    {
        ChannelGroup& g = *entry.second;
        for (DSP* dsp : g.m_DSPs)
            if (!dsp->m_Bypass && dsp->m_Active)
                dsp->Process(g.m_Buffer.data(), frames, outChannels, s.rate);
        float gain = 1;
        ChannelGroup* target = EffectTarget(g.m_Parent, gain);
        gain *= g.m_Mute ? 0.0F : g.m_Volume;
        float* dst = target ? target->m_Buffer.data() : out;
        for (size_t i = 0; i < samples; ++i)
            dst[i] += g.m_Buffer[i] * gain;
    }
    ProcessReverbBus(s, out, frames);
    s.clock += frames;
}

} // namespace AudioKit
