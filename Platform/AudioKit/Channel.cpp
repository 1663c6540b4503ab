/*
 * Channel handles, channel groups and sounds are all controlled here through one SystemState
 * guarded by its mutex. A Channel carries only a system, an index and a generation; its calls look
 * the voice up again under the lock and then read or write that voice. Ending a voice bumps its
 * generation, which is what turns older handles stale. Groups form a tree through m_Parent and
 * m_Children, while voices and DSP units point at their group, so releasing a group or a sound
 * must first repair or end whatever still refers to it.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
// The mutex is recursive, so a thread that already holds it can make these calls without
// deadlocking itself.
typedef std::lock_guard<std::recursive_mutex> ChannelLock;
}

// Every channel call finds its voice under the lock; a stale handle answers ERR_INVALID_HANDLE.
#define WITH_VOICE(body)                                                   \
    if (!m_System)                                                         \
        return ERR_INVALID_HANDLE;                                         \
    ChannelLock lock(m_System->state()->mutex);                            \
    Voice* v = FindVoice(m_System, m_Index, m_Generation);                 \
    if (!v)                                                                \
        return ERR_INVALID_HANDLE;                                         \
    body;                                                                  \
    return OK;

Result Channel::stop()
{
    // Bumping the generation makes this handle and its copies stale, so a second stop answers
    // ERR_INVALID_HANDLE and cannot hit a later voice in the same slot.
    WITH_VOICE(v->active = false; ++v->generation)
}

Result Channel::setPaused(bool paused) { WITH_VOICE(v->paused = paused) }
Result Channel::getPaused(bool* paused) const { WITH_VOICE(*paused = v->paused) }
Result Channel::isPlaying(bool* playing) const
{
    *playing = false;
    // Finding the voice is the whole test. The false written beforehand stands when the handle is
    // stale, and the result is then ERR_INVALID_HANDLE, not OK.
    WITH_VOICE(*playing = true)
}
Result Channel::setVolume(float volume)
{
    // NaN compares false with both bounds, so the clamp below would not stop it. Infinities are
    // refused too, while a finite 1.5 is stored as 1.
    if (!std::isfinite(volume))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->volume = std::clamp(volume, 0.0F, 1.0F))
}
Result Channel::getVolume(float* volume) const { WITH_VOICE(*volume = v->volume) }
Result Channel::setFrequency(float frequency)
{
    // Only finiteness is required; unlike volume and pan, the value is stored without clamping.
    if (!std::isfinite(frequency))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->frequency = frequency)
}
Result Channel::getFrequency(float* frequency) const { WITH_VOICE(*frequency = v->frequency) }
Result Channel::setPan(float pan)
{
    if (!std::isfinite(pan))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->pan = std::clamp(pan, -1.0F, 1.0F))
}
Result Channel::setMute(bool mute) { WITH_VOICE(v->mute = mute) }
Result Channel::setPriority(int priority)
{
    // Both ends are valid, 0 and 256; anything outside is refused instead of clamped.
    if (priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->priority = priority)
}
Result Channel::getPriority(int* priority) const { WITH_VOICE(*priority = v->priority) }
Result Channel::setMode(unsigned mode)
{
    // Each flag clears its opposite, so a pair never ends up with both bits set by this call. A
    // pair not mentioned in mode keeps its setting: MODE_3D alone leaves looping as it was. If
    // both flags of a pair are passed, the later test wins, giving MODE_LOOP_NORMAL or MODE_3D.
    WITH_VOICE(if (mode & MODE_LOOP_OFF) v->mode = (v->mode & ~MODE_LOOP_NORMAL) | MODE_LOOP_OFF;
               if (mode & MODE_LOOP_NORMAL) v->mode = (v->mode & ~MODE_LOOP_OFF) | MODE_LOOP_NORMAL;
               if (mode & MODE_2D) v->mode = (v->mode & ~MODE_3D) | MODE_2D;
               if (mode & MODE_3D) v->mode = (v->mode & ~MODE_2D) | MODE_3D)
}
Result Channel::setLoopCount(int count) { WITH_VOICE(v->loopCount = count) }
Result Channel::setPosition(unsigned position, TimeUnit unit)
{
    // Milliseconds become frames at the sound's own rate: 500 ms at 44100 Hz is frame 22050. Any
    // other unit is taken as frames. The exact end is accepted, one frame past it is not. A voice
    // fed by a generator has no sound to seek in, so the call succeeds without effect. A user
    // stream must be moved as well, or its data would not match the new position.
    WITH_VOICE(if (!v->sound) return OK; double frames = unit == TIMEUNIT_MS ? position * 0.001 * v->sound->m_Rate : double(position);
               if (v->sound->m_Channels == 0 || frames > double(v->sound->LengthFrames()))
                   return ERR_INVALID_PARAM;
               v->position = frames;
               if (v->sound->IsUserStream()) v->sound->SeekUserStream(unsigned(frames)))
}
Result Channel::getPosition(unsigned* position, TimeUnit unit) const
{
    // The inverse of setPosition, with the fraction dropped: frame 22050 at 44100 Hz reads as 500
    // ms. Voices without a sound report 0.
    WITH_VOICE(if (!v->sound) { *position = 0; return OK; } *position = unsigned(unit == TIMEUNIT_MS ? v->position * 1000.0 / v->sound->m_Rate : v->position))
}
Result Channel::setDelay(DelayType type, unsigned hi, unsigned lo)
{
    if (type != DELAYTYPE_DSPCLOCK_START)
        return ERR_INVALID_PARAM;
    // The two halves form one 64-bit clock value; hi 1 and lo 0 mean 4294967296. The cast has to
    // come before the shift, because shifting a 32-bit value by 32 is undefined.
    WITH_VOICE(v->delayStart = (uint64_t(hi) << 32) | lo)
}
Result Channel::getDelay(DelayType type, unsigned* hi, unsigned* lo) const
{
    if (type != DELAYTYPE_DSPCLOCK_START)
        return ERR_INVALID_PARAM;
    WITH_VOICE(*hi = unsigned(v->delayStart >> 32); *lo = unsigned(v->delayStart))
}
Result Channel::setChannelGroup(ChannelGroup* group)
{
    // Null means the master group, not "no group".
    WITH_VOICE(v->group = group ? group : m_System->state()->master)
}
Result Channel::getChannelGroup(ChannelGroup** group) const { WITH_VOICE(*group = v->group) }
Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    // Voices not in 3D mode refuse the call. Either pointer may be null to leave that part
    // unchanged. The whole body is one macro argument, so a comma outside parentheses would break
    // it.
    WITH_VOICE(if (!(v->mode & MODE_3D)) return ERR_INVALID_PARAM; if (position) v->position3D = *position;
               if (velocity) v->velocity3D = *velocity)
}
Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    // Written as negated comparisons so that NaN fails as well. Equal distances are allowed.
    if (!(minDistance >= 0) || !(maxDistance >= minDistance))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->minDistance = minDistance; v->maxDistance = maxDistance)
}
Result Channel::set3DPanLevel(float level)
{
    // The negated range test also turns away NaN, which a plain "level < 0 || level > 1" would let
    // through. The setters below use the same form.
    if (!(level >= 0 && level <= 1))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->panLevel = level)
}
Result Channel::get3DPanLevel(float* level) const { WITH_VOICE(*level = v->panLevel) }
Result Channel::get3DSpread(float* degrees) const { WITH_VOICE(*degrees = v->spread) }
Result Channel::set3DSpread(float degrees)
{
    if (!(degrees >= 0 && degrees <= 360))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->spread = degrees)
}
Result Channel::set3DDopplerLevel(float level)
{
    if (!(level >= 0 && level <= 5))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->dopplerLevel = level)
}
Result Channel::setLowPassGain(float gain)
{
    if (!(gain >= 0 && gain <= 1))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->lowPassGain = gain)
}
Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    // The outer angle may equal the inner one but not be smaller: 90 inside with 60 outside is
    // refused. All three values are checked before any is stored, so a failed call changes
    // nothing.
    if (!(insideAngle >= 0 && insideAngle <= 360) || !(outsideAngle >= insideAngle && outsideAngle <= 360) ||
        !(outsideVolume >= 0 && outsideVolume <= 1))
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->coneInside = insideAngle; v->coneOutside = outsideAngle; v->coneOutsideVolume = outsideVolume)
}
Result Channel::set3DConeOrientation(const Vector* orientation)
{
    if (!orientation || !std::isfinite(orientation->x) || !std::isfinite(orientation->y) || !std::isfinite(orientation->z))
        return ERR_INVALID_PARAM;
    // The vector is stored as given, without being normalised.
    WITH_VOICE(v->coneOrientation = *orientation)
}
Result Channel::get3DConeOrientation(Vector* orientation) const { WITH_VOICE(*orientation = v->coneOrientation) }
Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    if (!properties)
        return ERR_INVALID_PARAM;
    WITH_VOICE(v->reverb = *properties)
}
Result Channel::getReverbProperties(ReverbChannelProperties* properties) const { WITH_VOICE(*properties = v->reverb) }
Result Channel::get3DAttributes(Vector* position, Vector* velocity) const
{
    WITH_VOICE(if (position) *position = v->position3D; if (velocity) *velocity = v->velocity3D)
}
Result Channel::getCurrentSound(Sound** sound) const { WITH_VOICE(*sound = v->sound) }
Result Channel::setUserData(void* userdata) { WITH_VOICE(v->userData = userdata) }
Result Channel::getUserData(void** userdata) const { WITH_VOICE(*userdata = v->userData) }
// Product of the distance and cone gains last worked out for the voice, so 0.5 and 0.4 give 0.2.
// Voice volume, group volume and mute are not part of it.
Result Channel::getAudibility(float* audibility) const { WITH_VOICE(*audibility = v->attenuation * v->coneGain) }

// Channel groups.

Result ChannelGroup::release()
{
    SystemState& s = *m_System->state();
    ChannelLock lock(s.mutex);
    // The master group takes over the voices of released groups, so it cannot be released itself.
    if (this == s.master)
        return ERR_INVALID_PARAM;
    // Voices keep playing but move to the master group, even when this group has another parent.
    for (Voice& v : s.voices)
        if (v.group == this)
            v.group = s.master;
    // Units are only unlinked, not deleted; they stay in the system's list and can be added to
    // another group.
    for (DSP* dsp : m_DSPs)
        dsp->m_Group = nullptr;
    // Children move up one level to this group's parent, unlike the voices above.
    for (ChannelGroup* child : m_Children)
    {
        child->m_Parent = m_Parent;
        if (m_Parent)
            m_Parent->m_Children.push_back(child);
    }
    if (m_Parent)
        m_Parent->m_Children.erase(std::remove(m_Parent->m_Children.begin(), m_Parent->m_Children.end(), this),
                                   m_Parent->m_Children.end());
    s.groups.erase(std::remove(s.groups.begin(), s.groups.end(), this), s.groups.end());
    // Deleting while locked is fine because the mutex lives in the system's state, not in the
    // group.
    delete this;
    return OK;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
    if (!group || group == this)
        return ERR_INVALID_PARAM;
    ChannelLock lock(m_System->state()->mutex);
    // Walks from this group up to the root. If A holds B, then B.addGroup(A) meets A on the way
    // and is refused; a loop would keep parent walks such as the one in stop from ending.
    for (ChannelGroup* p = this; p; p = p->m_Parent)
        if (p == group)
            return ERR_INVALID_PARAM; // would make a cycle
    // A group has one parent at most, so the old link goes first. Adding a child again to the same
    // parent just moves it to the end of the list.
    if (group->m_Parent)
        group->m_Parent->m_Children.erase(
            std::remove(group->m_Parent->m_Children.begin(), group->m_Parent->m_Children.end(), group),
            group->m_Parent->m_Children.end());
    group->m_Parent = this;
    m_Children.push_back(group);
    return OK;
}

Result ChannelGroup::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return ERR_INVALID_PARAM;
    ChannelLock lock(m_System->state()->mutex);
    m_Volume = std::clamp(volume, 0.0F, 1.0F);
    return OK;
}

Result ChannelGroup::getVolume(float* volume) const
{
    *volume = m_Volume;
    return OK;
}

Result ChannelGroup::setPaused(bool paused)
{
    ChannelLock lock(m_System->state()->mutex);
    // Only the group's flag changes; a voice paused on its own keeps its own flag when the group
    // resumes.
    m_Paused = paused;
    return OK;
}

Result ChannelGroup::setMute(bool mute)
{
    ChannelLock lock(m_System->state()->mutex);
    m_Mute = mute;
    return OK;
}

Result ChannelGroup::getName(char* name, int length) const
{
    if (!name || length <= 0)
        return ERR_INVALID_PARAM;
    // Cuts a long name to fit and always terminates it: "Music" into 4 bytes gives "Mus".
    std::snprintf(name, size_t(length), "%s", m_Name.c_str());
    return OK;
}

Result ChannelGroup::getParent(ChannelGroup** parent) const
{
    *parent = m_Parent;
    return OK;
}

Result ChannelGroup::getNumGroups(int* count) const
{
    *count = int(m_Children.size());
    return OK;
}

Result ChannelGroup::getGroup(int index, ChannelGroup** group) const
{
    if (index < 0 || index >= int(m_Children.size()))
        return ERR_INVALID_PARAM;
    *group = m_Children[index];
    return OK;
}

Result ChannelGroup::stop()
{
    SystemState& s = *m_System->state();
    ChannelLock lock(s.mutex);
    // Climbs from each voice's group towards the root, so voices in nested subgroups are ended
    // too.
    for (Voice& v : s.voices)
        for (ChannelGroup* g = v.group; g; g = g->m_Parent)
            if (g == this && v.active)
            {
                v.active = false;
                ++v.generation;
                break;
            }
    return OK;
}

// Sounds.

Result Sound::release()
{
    SystemState& s = *m_System->state();
    ChannelLock lock(s.mutex);
    // Voices hold a plain pointer to the sound, so those playing it are ended before it is
    // deleted.
    for (Voice& v : s.voices)
        if (v.active && v.sound == this)
        {
            v.active = false;
            ++v.generation;
        }
    s.sounds.erase(std::remove(s.sounds.begin(), s.sounds.end(), this), s.sounds.end());
    delete this;
    return OK;
}

Result Sound::setMode(unsigned mode)
{
    // Same pairing and precedence as Channel::setMode, but on the sound's own mode; voices already
    // playing keep theirs.
    if (mode & MODE_LOOP_OFF)
        m_Mode = (m_Mode & ~MODE_LOOP_NORMAL) | MODE_LOOP_OFF;
    if (mode & MODE_LOOP_NORMAL)
        m_Mode = (m_Mode & ~MODE_LOOP_OFF) | MODE_LOOP_NORMAL;
    if (mode & MODE_2D)
        m_Mode = (m_Mode & ~MODE_3D) | MODE_2D;
    if (mode & MODE_3D)
        m_Mode = (m_Mode & ~MODE_2D) | MODE_3D;
    return OK;
}

Result Sound::getMode(unsigned* mode) const
{
    *mode = m_Mode;
    return OK;
}

Result Sound::getLength(unsigned* length, TimeUnit unit) const
{
    // The millisecond branch widens to 64 bits before multiplying; in 32 bits the product would
    // overflow after about 89 seconds at 48000 Hz.
    size_t frames = LengthFrames();
    if (unit == TIMEUNIT_PCM)
        *length = unsigned(frames);
    else if (unit == TIMEUNIT_MS)
        *length = unsigned(uint64_t(frames) * 1000 / unsigned(m_Rate));
    else
        return ERR_INVALID_PARAM;
    return OK;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits) const
{
    if (type)
        *type = m_Type;
    if (format)
        *format = m_Format;
    if (channels)
        *channels = m_Channels;
    // PCM32 and every format numbered above it count as 32 bits; what is left after the 8, 24 and
    // 32 tests reports 16.
    if (bits)
        *bits = m_Format == SOUND_FORMAT_PCM8 ? 8 : m_Format == SOUND_FORMAT_PCM24 ? 24 : m_Format >= SOUND_FORMAT_PCM32 ? 32 : 16;
    return OK;
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority) const
{
    if (frequency)
        *frequency = m_DefaultFrequency;
    if (volume)
        *volume = m_DefaultVolume;
    // Pan has no stored default: setDefaults ignores its pan argument, so this is constantly 0.
    if (pan)
        *pan = 0;
    if (priority)
        *priority = m_DefaultPriority;
    return OK;
}

Result Sound::setDefaults(float frequency, float volume, float, int priority)
{
    // The first test rejects zero, negative and NaN frequencies in one go.
    if (!(frequency > 0) || priority < 0 || priority > 256)
        return ERR_INVALID_PARAM;
    m_DefaultFrequency = frequency;
    m_DefaultVolume = std::clamp(volume, 0.0F, 1.0F);
    m_DefaultPriority = priority;
    return OK;
}

Result Sound::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (!(minDistance >= 0) || !(maxDistance >= minDistance))
        return ERR_INVALID_PARAM;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return OK;
}

Result Sound::getUserData(void** userdata) const
{
    *userdata = m_UserData;
    return OK;
}

Result Sound::setUserData(void* userdata)
{
    m_UserData = userdata;
    return OK;
}
} // namespace AudioKit
