/*
 * Effect units and 3D reverb zones are created, changed and run here. Parameter setters only store
 * values under the system's mutex; DSP::Process works on a buffer in place and rebuilds
 * coefficients or delay lines when it finds that the values they depend on have changed. A unit
 * sits in the system's list and in at most one group's chain, and release takes it out of both
 * before deleting it. ReverbCore serves both the reverb unit and the shared reverb bus, which
 * ProcessReverbBus feeds from the send buffer and adds to the mix.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Built-in effects, user DSPs and the 3D reverbs.

namespace AudioKit
{
namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
constexpr float kPi = 3.14159265358979F;

// Units and reverbs outlive a released system: their calls then touch only themselves.
std::recursive_mutex gOrphanMutex;
// Being recursive, the mutex lets a read callback that runs inside the mix call setters on its own
// unit.
std::recursive_mutex& MutexOf(System* system)
{
    return system ? system->state()->mutex : gOrphanMutex;
}

// Hundredths of a decibel to a linear gain: 0 gives 1, -2000 gives 0.1 and -10000 gives 0.00001.
float MilliBels(float mB)
{
    return std::pow(10.0F, mB / 2000.0F);
}

// Two-pole filter (RBJ cookbook), one state pair per channel.
struct Biquad
{
    // The defaults pass the signal through unchanged. The coefficients are stored already divided
    // by a0, which is why a0 has no field.
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    void Design(bool highPass, float cutoff, float resonance, int rate)
    {
        // Keeps the cutoff below half the sample rate, at most 23520 Hz for 48000. Beyond half the
        // rate the sine turns negative and the filter would become unstable.
        float f = std::clamp(cutoff, 10.0F, 0.49F * float(rate));
        // A resonance of 1 gives q 0.7071, the flat Butterworth response. The floor keeps q from
        // reaching zero, which alpha divides by.
        float q = std::max(resonance, 0.1F) * 0.70710678F;
        float w = 2 * kPi * f / float(rate);
        float alpha = std::sin(w) / (2 * q), c = std::cos(w);
        float a0 = 1 + alpha;
        // The outer coefficients are equal and the middle one is twice their size. For a high-pass
        // it is negative, so the three sum to zero and a constant input is removed.
        float side = highPass ? (1 + c) / 2 : (1 - c) / 2;
        b0 = side / a0;
        b1 = (highPass ? -(1 + c) : 1 - c) / a0;
        b2 = side / a0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
};
} // namespace

// Working memory that must survive from one buffer to the next; without it, filters and delays
// would restart at every buffer edge.
struct DSPEffect
{
    Biquad biquad;
    // Cutoff, resonance and rate of the current design. A real rate never equals -1, so the first
    // buffer always triggers a design; reverbKey works the same way.
    float designed[3] = {-1, -1, -1};
    std::vector<float> state;  // filters: x1 x2 y1 y2 per channel
    std::vector<float> line;   // echo and chorus delay lines, interleaved
    // Counts frames, not samples; users multiply it by the channel count.
    size_t linePos = 0;
    double phase = 0;
    ReverbCore reverb;
    float reverbKey[4] = {-1, -1, -1, -1};
};

void ReverbCore::Configure(int sampleRate, float decayTime, float decayHFRatio, float wetGain)
{
    // Delay lengths in frames at 44100 Hz, scaled to the actual rate below: 1557 becomes 1694 at
    // 48000. They differ so that the echoes do not pile up on the same frames.
    static const int kComb[4] = {1557, 1617, 1491, 1422};
    static const int kAllpass[2] = {225, 556};
    // Only a new rate resizes and clears the lines. Changing decay, damping or gain leaves the
    // ringing tail intact, so Configure may be called for every buffer.
    if (rate != sampleRate)
    {
        rate = sampleRate;
        for (int i = 0; i < 4; ++i)
        {
            combs[i].assign(size_t(std::max(1, kComb[i] * sampleRate / 44100)), 0.0F);
            combPos[i] = 0;
            combDamp[i] = 0;
        }
        for (int i = 0; i < 2; ++i)
        {
            allpasses[i].assign(size_t(std::max(1, kAllpass[i] * sampleRate / 44100)), 0.0F);
            allpassPos[i] = 0;
        }
    }
    // Each comb loses 60 dB over the decay time.
    float decay = std::max(decayTime, 0.01F);
    // A sample passes a comb decay x rate / length times in the decay time, and the gains of those
    // passes multiply to 0.001. For 1694 frames, 48000 Hz and 1 second the feedback is about
    // 0.784.
    for (int i = 0; i < 4; ++i)
        feedback[i] = std::pow(10.0F, -3.0F * float(combs[i].size()) / (decay * float(sampleRate)));
    // A high-frequency ratio of 1 or more gives no damping, 0.5 gives 0.25, and the cap is 0.45.
    damping = std::clamp(1.0F - decayHFRatio, 0.0F, 0.9F) * 0.5F;
    // The quarter averages the four combs that Tick adds up.
    gain = wetGain * 0.25F;
}

float ReverbCore::Tick(float input)
{
    float sum = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Reads the oldest sample before overwriting it, so the length of the line is its delay.
        float& slot = combs[i][combPos[i]];
        float delayed = slot;
        // A one-pole low-pass inside the feedback loop: each pass dulls the sound further, so high
        // frequencies die away sooner.
        combDamp[i] = delayed * (1 - damping) + combDamp[i] * damping;
        slot = input + combDamp[i] * feedback[i];
        if (++combPos[i] == combs[i].size())
            combPos[i] = 0;
        sum += delayed;
    }
    // The two stages run in series, the second working on the output of the first. The slot must
    // be written before sum is replaced, as it needs the stage's input.
    for (int i = 0; i < 2; ++i)
    {
        float& slot = allpasses[i][allpassPos[i]];
        float delayed = slot;
        slot = sum + delayed * 0.5F;
        sum = delayed - sum * 0.5F;
        if (++allpassPos[i] == allpasses[i].size())
            allpassPos[i] = 0;
    }
    return sum * gain;
}

DSP::DSP(System* system, DSPType type) : m_System(system), m_Type(type)
{
    // Each table is in parameter index order, the same indices setParameter takes. The counts in
    // the switch must agree with ParameterCount.
    static const float kLowPass[] = {5000, 1};
    static const float kEcho[] = {500, 0.5F, 0, 1, 1};
    static const float kChorus[] = {0.5F, 0.5F, 0.5F, 0.5F, 40, 0.8F, 0.03F, 0};
    static const float kReverb[] = {0, -10000, 0, 1, 0.5F, -10000, 0.02F, 0, 0.04F, 100, 100, 5000, 0, 250};
    const float* defaults = nullptr;
    size_t count = 0;
    switch (type)
    {
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS: defaults = kLowPass, count = 2; break;
    case DSP_TYPE_ECHO: defaults = kEcho, count = 5; break;
    case DSP_TYPE_DISTORTION: m_Params[0] = 0.5F; break;
    case DSP_TYPE_CHORUS: defaults = kChorus, count = 8; break;
    case DSP_TYPE_SFXREVERB: defaults = kReverb, count = 14; break;
    default: break;
    }
    if (defaults)
        std::copy(defaults, defaults + count, m_Params);
    m_Effect = new DSPEffect();
}

DSP::~DSP()
{
    delete m_Effect;
}

static void Detach(DSP* dsp, ChannelGroup*& group, std::vector<DSP*>& chain)
{
    (void)dsp;
    // Takes the unit out of the chain without deleting it. The group argument is the unit's own
    // m_Group by reference, so clearing it marks the unit as free.
    chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
    group = nullptr;
}

Result DSP::release()
{
    if (!m_System)
    {
        delete this;
        return OK;
    }
    SystemState& s = *m_System->state();
    // The mixer holds this lock for a whole buffer, so a running read callback finishes first.
    Lock lock(s.mutex);
    // A voice can use the unit as its source instead of a sound; such voices are ended first so
    // that none is left active on a deleted unit.
    for (Voice& v : s.voices)
        if (v.active && v.generator == this)
        {
            v.active = false;
            ++v.generation;
        }
    if (m_Group)
        Detach(this, m_Group, m_Group->m_DSPs);
    s.dsps.erase(std::remove(s.dsps.begin(), s.dsps.end(), this), s.dsps.end());
    delete this;
    return OK;
}

Result DSP::remove()
{
    // Unlike release, the unit stays alive and in the system's list, ready for another addDSP.
    // Without a group this does nothing and still returns OK.
    Lock lock(MutexOf(m_System));
    if (m_Group)
        Detach(this, m_Group, m_Group->m_DSPs);
    return OK;
}

Result DSP::setBypass(bool bypass)
{
    Lock lock(MutexOf(m_System));
    // Process does not look at this flag or at m_Active; honouring them is left to its caller.
    m_Bypass = bypass;
    return OK;
}

Result DSP::getBypass(bool* bypass) const
{
    Lock lock(MutexOf(m_System));
    *bypass = m_Bypass;
    return OK;
}

Result DSP::setActive(bool active)
{
    Lock lock(MutexOf(m_System));
    m_Active = active;
    return OK;
}

Result DSP::getActive(bool* active) const
{
    Lock lock(MutexOf(m_System));
    *active = m_Active;
    return OK;
}

static int ParameterCount(DSPType type)
{
    switch (type)
    {
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS: return 2;
    case DSP_TYPE_ECHO: return 5;
    case DSP_TYPE_DISTORTION: return 1;
    case DSP_TYPE_CHORUS: return 8;
    case DSP_TYPE_SFXREVERB: return 14;
    // Zero has two effects: createDSPByType refuses the type, and a user unit has no index that
    // setParameter would accept.
    default: return 0;
    }
}

Result DSP::setParameter(int index, float value)
{
    // NaN or infinity would stay in a filter's or delay line's feedback for good, so they are
    // stopped here. Ranges are not checked.
    if (index < 0 || index >= ParameterCount(m_Type) || !std::isfinite(value))
        return ERR_INVALID_PARAM;
    Lock lock(MutexOf(m_System));
    // Nothing is recalculated here; Process picks the value up with its next buffer.
    m_Params[index] = value;
    return OK;
}

Result DSP::getParameter(int index, float* value) const
{
    if (index < 0 || index >= ParameterCount(m_Type))
        return ERR_INVALID_PARAM;
    Lock lock(MutexOf(m_System));
    *value = m_Params[index];
    return OK;
}

Result DSP::getType(DSPType* type) const
{
    *type = m_Type;
    return OK;
}

Result DSP::setUserData(void* userdata)
{
    Lock lock(MutexOf(m_System));
    m_UserData = userdata;
    return OK;
}

Result DSP::getUserData(void** userdata) const
{
    *userdata = m_UserData;
    return OK;
}

// The buffer is interleaved and is both input and output. State carries over between calls, so a
// unit's buffers have to arrive in playing order.
void DSP::Process(float* buffer, unsigned frames, int channels, int rate)
{
    const size_t samples = size_t(frames) * size_t(channels);
    DSPEffect& e = *m_Effect;
    switch (m_Type)
    {
    case DSP_TYPE_UNKNOWN:
        if (m_Read)
        {
            // The callback gets separate input and output, hence the copy; m_In is a member so its
            // memory can be reused. Without a callback the buffer passes through unchanged.
            m_In.assign(buffer, buffer + samples);
            DSPState state;
            state.instance = this;
            m_Read(&state, m_In.data(), buffer, frames, channels, channels);
        }
        break;
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS:
    {
        // Compares with the values last designed for, so the sine and cosine are recomputed only
        // after a change.
        if (e.designed[0] != m_Params[0] || e.designed[1] != m_Params[1] || e.designed[2] != float(rate))
        {
            e.biquad.Design(m_Type == DSP_TYPE_HIGHPASS, m_Params[0], m_Params[1], rate);
            e.designed[0] = m_Params[0], e.designed[1] = m_Params[1], e.designed[2] = float(rate);
        }
        // Existing history is kept when the size is unchanged, so consecutive buffers join
        // smoothly; added channels start from silence.
        e.state.resize(size_t(channels) * 4, 0.0F);
        const Biquad& b = e.biquad;
        for (int c = 0; c < channels; ++c)
        {
            float* st = &e.state[size_t(c) * 4];
            for (size_t i = size_t(c); i < samples; i += size_t(channels))
            {
                float x = buffer[i];
                float y = b.b0 * x + b.b1 * st[0] + b.b2 * st[1] - b.a1 * st[2] - b.a2 * st[3];
                // The order matters: each older value is moved on before the newer one replaces
                // it.
                st[1] = st[0], st[0] = x, st[3] = st[2], st[2] = y;
                buffer[i] = y;
            }
        }
        break;
    }
    case DSP_TYPE_ECHO:
    {
        // The line holds what comes out one delay later: (input + earlier echo) x decay.
        size_t delay = std::max<size_t>(1, size_t(std::lround(m_Params[0] * float(rate) / 1000.0F)));
        // A new delay time or channel count changes the line's size and drops the echoes in it.
        // 500 ms at 48000 Hz is 24000 frames.
        if (e.line.size() != delay * size_t(channels))
        {
            e.line.assign(delay * size_t(channels), 0.0F);
            e.linePos = 0;
        }
        const float decay = m_Params[1], dry = m_Params[3], wet = m_Params[4];
        for (unsigned f = 0; f < frames; ++f)
        {
            float* slot = &e.line[e.linePos * size_t(channels)];
            for (int c = 0; c < channels; ++c)
            {
                float x = buffer[size_t(f) * size_t(channels) + size_t(c)];
                float echo = slot[c];
                // With decay 0.5 and dry and wet at 1, a single sample of 1 comes out as 1, then
                // 0.5 one delay later, then 0.25.
                slot[c] = (x + echo) * decay;
                buffer[size_t(f) * size_t(channels) + size_t(c)] = x * dry + echo * wet;
            }
            if (++e.linePos == delay)
                e.linePos = 0;
        }
        break;
    }
    case DSP_TYPE_DISTORTION:
    {
        // Stops short of 1 because the next line divides by 1 - level.
        float level = std::clamp(m_Params[0], 0.0F, 0.999F);
        // Level 0.5 gives k = 2, which lifts a sample of 0.5 to 0.75 and leaves 1 at 1. Level 0
        // gives k = 0, which changes nothing.
        float k = 2 * level / (1 - level);
        for (size_t i = 0; i < samples; ++i)
            buffer[i] = (1 + k) * buffer[i] / (1 + k * std::fabs(buffer[i]));
        break;
    }
    case DSP_TYPE_CHORUS:
    {
        // Three taps whose delays swing around the centre delay, a third of a cycle apart.
        const float centre = std::max(m_Params[4], 0.1F) * float(rate) / 1000.0F;
        // At full depth a tap swings out to twice the centre delay; the extra length leaves room
        // for that and for interpolation.
        const size_t length = size_t(centre * 2.1F) + 4;
        if (e.line.size() != length * size_t(channels))
        {
            e.line.assign(length * size_t(channels), 0.0F);
            e.linePos = 0;
        }
        const double step = 2.0 * 3.141592653589793 * double(m_Params[5]) / double(rate);
        for (unsigned f = 0; f < frames; ++f)
        {
            float* in = buffer + size_t(f) * size_t(channels);
            // The dry frame goes into the line first, since the loop below overwrites the buffer
            // with the result.
            std::memcpy(&e.line[e.linePos * size_t(channels)], in, sizeof(float) * size_t(channels));
            float taps[3];
            for (int t = 0; t < 3; ++t)
            {
                float d = centre * (1.0F + std::min(m_Params[6], 1.0F) * float(std::sin(e.phase + t * 2.0943951)));
                // At least one frame back, so the second interpolation point is never newer than
                // the frame just written; the upper limit keeps the tap from wrapping past the
                // oldest one.
                taps[t] = std::clamp(d, 1.0F, float(length - 2));
            }
            for (int c = 0; c < channels; ++c)
            {
                float out = in[c] * m_Params[0];
                for (int t = 0; t < 3; ++t)
                {
                    // Adding the length keeps the value positive before the unsigned cast.
                    // Position 10, tap 20.25 and length 100 give 89.75: frames 89 and 90, blended
                    // at 0.75.
                    float back = float(e.linePos) - taps[t] + float(length);
                    size_t i0 = size_t(back) % length, i1 = (i0 + 1) % length;
                    float frac = back - std::floor(back);
                    float a = e.line[i0 * size_t(channels) + size_t(c)], b = e.line[i1 * size_t(channels) + size_t(c)];
                    out += (a + (b - a) * frac) * m_Params[1 + t];
                }
                in[c] = out;
            }
            e.phase += step;
            if (++e.linePos == length)
                e.linePos = 0;
        }
        // Wrapping by whole turns leaves the sine unchanged and keeps the phase small enough to
        // stay precise.
        e.phase = std::fmod(e.phase, 2.0 * 3.141592653589793);
        break;
    }
    case DSP_TYPE_SFXREVERB:
    {
        // The two levels can share one key entry because their gains are multiplied: equal sums in
        // millibels mean equal gain.
        float key[4] = {m_Params[3], m_Params[4], m_Params[1] + m_Params[7], float(rate)};
        if (!std::equal(key, key + 4, e.reverbKey))
        {
            e.reverb.Configure(rate, m_Params[3], m_Params[4], MilliBels(m_Params[1]) * MilliBels(m_Params[7]));
            std::copy(key, key + 4, e.reverbKey);
        }
        const float dry = MilliBels(m_Params[0]);
        for (unsigned f = 0; f < frames; ++f)
        {
            float* frame = buffer + size_t(f) * size_t(channels);
            float mono = 0;
            for (int c = 0; c < channels; ++c)
                mono += frame[c];
            // The core takes the average of the channels, so its input level does not grow with
            // their number; the same tail is then added to each.
            float tail = e.reverb.Tick(mono / float(channels));
            for (int c = 0; c < channels; ++c)
                frame[c] = frame[c] * dry + tail;
        }
        break;
    }
    default: break;
    }
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    *dsp = nullptr;
    // The result pointer is already null by now, so an early return leaves the caller with no
    // unit.
    if (Result injected = TakeInjectedFailure("createDSPByType"))
        return injected;
    // Types without parameters, user units among them, cannot be made this way; createDSP makes
    // the latter.
    if (ParameterCount(type) == 0)
        return ERR_UNSUPPORTED;
    Lock lock(m_State->mutex);
    *dsp = new DSP(this, type);
    m_State->dsps.push_back(*dsp);
    return OK;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    *dsp = nullptr;
    if (Result injected = TakeInjectedFailure("createDSP"))
        return injected;
    if (!description)
        return ERR_INVALID_PARAM;
    Lock lock(m_State->mutex);
    *dsp = new DSP(this, DSP_TYPE_UNKNOWN);
    (*dsp)->m_Read = description->read;
    (*dsp)->m_UserData = description->userdata;
    m_State->dsps.push_back(*dsp);
    return OK;
}

Result ChannelGroup::addDSP(DSP* dsp)
{
    if (!dsp)
        return ERR_INVALID_PARAM;
    Lock lock(MutexOf(m_System));
    // A unit is in one chain at most, so it leaves the old one first. Adding it again to the same
    // group moves it to the end.
    if (dsp->m_Group)
        Detach(dsp, dsp->m_Group, dsp->m_Group->m_DSPs);
    m_DSPs.push_back(dsp);
    dsp->m_Group = this;
    return OK;
}

Result ChannelGroup::getNumDSPs(int* count) const
{
    Lock lock(MutexOf(m_System));
    *count = int(m_DSPs.size());
    return OK;
}

Result ChannelGroup::getDSP(int index, DSP** dsp) const
{
    Lock lock(MutexOf(m_System));
    // Tested under the lock, so the chain cannot change between the check and the read.
    if (index < 0 || size_t(index) >= m_DSPs.size())
        return ERR_INVALID_PARAM;
    *dsp = m_DSPs[size_t(index)];
    return OK;
}

// 3D reverbs.

Result System::createReverb(Reverb** reverb)
{
    *reverb = nullptr;
    if (Result injected = TakeInjectedFailure("createReverb"))
        return injected;
    Lock lock(m_State->mutex);
    *reverb = new Reverb(this);
    m_State->reverbs.push_back(*reverb);
    return OK;
}

Result Reverb::release()
{
    if (!m_System)
    {
        delete this;
        return OK;
    }
    SystemState& s = *m_System->state();
    Lock lock(s.mutex);
    // Leaves the list before deletion, since ProcessReverbBus walks it for every buffer.
    s.reverbs.erase(std::remove(s.reverbs.begin(), s.reverbs.end(), this), s.reverbs.end());
    delete this;
    return OK;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    Lock lock(MutexOf(m_System));
    // A null position keeps the old place, but both distances are always replaced.
    if (position)
        m_Position = *position;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return OK;
}

Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const
{
    Lock lock(MutexOf(m_System));
    if (position)
        *position = m_Position;
    if (minDistance)
        *minDistance = m_MinDistance;
    if (maxDistance)
        *maxDistance = m_MaxDistance;
    return OK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (!properties)
        return ERR_INVALID_PARAM;
    Lock lock(MutexOf(m_System));
    m_Properties = *properties;
    return OK;
}

Result Reverb::getProperties(ReverbProperties* properties) const
{
    Lock lock(MutexOf(m_System));
    *properties = m_Properties;
    return OK;
}

Result Reverb::setActive(bool active)
{
    Lock lock(MutexOf(m_System));
    m_Active = active;
    return OK;
}

Result Reverb::getActive(bool* active) const
{
    Lock lock(MutexOf(m_System));
    *active = m_Active;
    return OK;
}

// The reverb bus: the strongest active reverb's character, at the summed weight of all of them.
void ProcessReverbBus(SystemState& s, float* out, unsigned frames)
{
    // Reads the listener and the zones without locking, so the caller must hold the state's mutex.
    float weight = 0, best = 0;
    const Reverb* strongest = nullptr;
    for (const Reverb* r : s.reverbs)
    {
        if (!r->m_Active)
            continue;
        float dx = r->m_Position.x - s.listenerPosition.x, dy = r->m_Position.y - s.listenerPosition.y,
              dz = r->m_Position.z - s.listenerPosition.z;
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Full weight inside the minimum, none beyond the maximum, linear between: with 10 and 30,
        // a distance of 25 weighs 0.25. Equal limits never reach the division, as one of the first
        // two tests then applies.
        float w = d <= r->m_MinDistance ? 1.0F
                  : d >= r->m_MaxDistance ? 0.0F
                                          : (r->m_MaxDistance - d) / (r->m_MaxDistance - r->m_MinDistance);
        // A NaN distance or place weighs nothing: summed, it would turn the whole mix to NaN.
        if (!(w >= 0.0F))
            continue;
        weight += w;
        // The strict comparison keeps the earlier zone on a tie and means a zone of weight 0 is
        // never picked.
        if (w > best)
            best = w, strongest = r;
    }
    // The rate stays 0 until Configure has run once; before that the delay lines are empty and
    // Tick must not be called.
    if (!strongest)
    {
        // Nothing audible: the tail still drains so a zone re-entered later starts clean.
        for (unsigned f = 0; f < frames && s.reverbBus.rate; ++f)
            s.reverbBus.Tick(0);
        return;
    }
    const ReverbProperties& p = strongest->m_Properties;
    // Overlapping zones add up but stop at full level: two at 0.75 count as 1. Decay and damping
    // come from the strongest zone alone.
    s.reverbBus.Configure(s.rate, p.DecayTime, p.DecayHFRatio,
                          std::min(weight, 1.0F) * MilliBels(float(p.Room)) * MilliBels(float(p.Reverb)));
    const int channels = s.outputChannels;
    for (unsigned f = 0; f < frames; ++f)
    {
        // The send buffer is mono and must hold at least this many frames. The tail is added to
        // the mix, leaving the dry sound as it is.
        float tail = s.reverbBus.Tick(s.reverbSend[f]);
        for (int c = 0; c < channels; ++c)
            out[size_t(f) * size_t(channels) + size_t(c)] += tail;
    }
}
} // namespace AudioKit
