/*
 * Holds the mixer's settings, voices, groups and sounds, and runs their life cycle: most settings
 * are fixed before init, init starts an output backend, and close stops it before freeing what it
 * mixes. Playing claims a slot in the voice table and returns a Channel made of index and
 * generation, which FindVoice compares so that a handle to a reused slot finds nothing. update
 * works out the 3D values that the mixer reads. The state mutex stands between callers and the
 * mixing thread, while the driver list and injected failures are process-wide under a mutex of
 * their own.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace AudioKit
{
namespace
{
std::mutex gGlobalsMutex;
// Starts with one default driver, so a process that sets no list still reports a device.
std::vector<DriverCaps> gDrivers(1);
// Operation name to the result its next call returns. The names must match the strings passed to
// TakeInjectedFailure.
std::map<std::string, Result> gInjected;
int gDebugLevel = 0;

// The mutex is recursive, so a thread that already holds it can enter another locking method
// without deadlock.
typedef std::lock_guard<std::recursive_mutex> StateLock;

} // namespace

void SetDriverList(const std::vector<DriverCaps>& drivers)
{
    std::lock_guard<std::mutex> lock(gGlobalsMutex);
    gDrivers = drivers;
}

void ResetDriverList()
{
    SetDriverList(std::vector<DriverCaps>(1));
}

void InjectFailure(const char* operation, Result result)
{
    std::lock_guard<std::mutex> lock(gGlobalsMutex);
    gInjected[operation] = result;
}

void ClearInjectedFailures()
{
    std::lock_guard<std::mutex> lock(gGlobalsMutex);
    gInjected.clear();
}

// Takes the entry out as it reads it, so an injected failure strikes once and the following call
// runs normally. Injecting twice before a call keeps only the later result.
Result TakeInjectedFailure(const char* operation)
{
    std::lock_guard<std::mutex> lock(gGlobalsMutex);
    auto it = gInjected.find(operation);
    if (it == gInjected.end())
        return OK;
    Result result = it->second;
    gInjected.erase(it);
    return result;
}

Result Debug_SetLevel(int level)
{
    gDebugLevel = level;
    return OK;
}

int Debug_GetLevel()
{
    return gDebugLevel;
}

Result Memory_Initialize(void*, int, MemoryAllocCallback, MemoryReallocCallback, MemoryFreeCallback, unsigned)
{
    // Sample data lives in the kit's own vectors; the callbacks are accepted for the call's shape.
    return TakeInjectedFailure("Memory_Initialize");
}

Result System_Create(System** system)
{
    if (!system)
        return ERR_INVALID_PARAM;
    *system = nullptr;
    // OK is zero, so the condition holds only for a real error. The same pattern serves all
    // through the kit.
    if (Result r = TakeInjectedFailure("System_Create"))
        return r;
    *system = new System();
    return OK;
}

// The master group lives as long as the System and is not in the groups list, so it survives close
// and is there again for the next init.
System::System() : m_State(new SystemState())
{
    m_State->master = new ChannelGroup(this, "master");
}

System::~System()
{
    // Comes first, because the mixing thread uses the state and the master group deleted below.
    close();
    // Units and reverbs stay the caller's to release; they no longer reach the system.
    for (DSP* dsp : m_State->dsps)
        dsp->m_System = nullptr, dsp->m_Group = nullptr;
    for (Reverb* reverb : m_State->reverbs)
        reverb->m_System = nullptr;
    delete m_State->master;
    delete m_State;
}

Result System::release()
{
    delete this;
    return OK;
}

// Returns from the method that uses it. It stands ahead of the state lock and the argument checks,
// so an injected failure wins over both.
#define KIT_INJECT(name)                          \
    if (Result injected = TakeInjectedFailure(name)) \
        return injected;

Result System::setOutput(OutputType output)
{
    KIT_INJECT("setOutput");
    StateLock lock(m_State->mutex);
    if (m_State->initialised)
        return ERR_INITIALIZED;
    m_State->output = output;
    return OK;
}

// Before init this gives the requested type, afterwards the one in use: an autodetect request then
// reads as SDL2 or, without a device, as no sound.
Result System::getOutput(OutputType* output) const
{
    StateLock lock(m_State->mutex);
    *output = m_State->initialised ? m_State->activeOutput : m_State->output;
    return OK;
}

Result System::setOutputFile(const char* path)
{
    StateLock lock(m_State->mutex);
    if (m_State->initialised)
        return ERR_INITIALIZED;
    m_State->outputFile = path ? path : "";
    return OK;
}

Result System::getNumDrivers(int* count)
{
    KIT_INJECT("getNumDrivers");
    std::lock_guard<std::mutex> lock(gGlobalsMutex);
    *count = m_State->output == OUTPUT_NOSOUND ? 0 : int(gDrivers.size());
    return OK;
}

Result System::getDriver(int* driver) const
{
    *driver = m_State->driver;
    return OK;
}

Result System::setDriver(int driver)
{
    KIT_INJECT("setDriver");
    std::lock_guard<std::mutex> lock(gGlobalsMutex);
    if (driver < 0 || driver >= int(gDrivers.size()))
        return ERR_INVALID_PARAM;
    m_State->driver = driver;
    return OK;
}

// An index outside the list is an error only while the list has entries; with an empty list any
// index gets the default caps. Each output pointer may be null to skip that value.
Result System::getDriverCaps(int driver, unsigned* caps, int* controlPanelRate, int* speakerMode)
{
    KIT_INJECT("getDriverCaps");
    std::lock_guard<std::mutex> lock(gGlobalsMutex);
    // Without drivers the no-sound output answers as a stereo device.
    DriverCaps found;
    if (driver >= 0 && driver < int(gDrivers.size()))
        found = gDrivers[driver];
    else if (!gDrivers.empty())
        return ERR_INVALID_PARAM;
    if (caps)
        *caps = found.caps;
    if (controlPanelRate)
        *controlPanelRate = 48000;
    if (speakerMode)
        *speakerMode = found.speakerMode;
    return OK;
}

// Only stored here. init turns mode 1 into one output channel and every other mode into two.
Result System::setSpeakerMode(int speakerMode)
{
    KIT_INJECT("setSpeakerMode");
    StateLock lock(m_State->mutex);
    if (m_State->initialised)
        return ERR_INITIALIZED;
    if (speakerMode < 0 || speakerMode > 9)
        return ERR_INVALID_PARAM;
    m_State->speakerMode = speakerMode;
    return OK;
}

Result System::getSpeakerMode(int* speakerMode) const
{
    *speakerMode = m_State->speakerMode;
    return OK;
}

Result System::setDSPBufferSize(unsigned length, int numBuffers)
{
    KIT_INJECT("setDSPBufferSize");
    StateLock lock(m_State->mutex);
    if (m_State->initialised)
        return ERR_INITIALIZED;
    // The length comes from stored settings: a damaged one must not make the mixer allocate gigabytes.
    if (length == 0 || length > kMaxDSPBufferLength || numBuffers < 2)
        return ERR_INVALID_PARAM;
    m_State->dspLength = length;
    m_State->dspBuffers = numBuffers;
    return OK;
}

Result System::getDSPBufferSize(unsigned* length, int* numBuffers) const
{
    if (length)
        *length = m_State->dspLength;
    if (numBuffers)
        *numBuffers = m_State->dspBuffers;
    return OK;
}

Result System::setStreamBufferSize(unsigned size, TimeUnit unit)
{
    KIT_INJECT("setStreamBufferSize");
    if (unit != TIMEUNIT_RAWBYTES && unit != TIMEUNIT_MS && unit != TIMEUNIT_PCM)
        return ERR_INVALID_PARAM;
    m_State->streamBufferSize = size;
    return OK;
}

Result System::setSoftwareFormat(int rate)
{
    StateLock lock(m_State->mutex);
    if (m_State->initialised)
        return ERR_INITIALIZED;
    if (rate < 8000 || rate > 192000)
        return ERR_INVALID_PARAM;
    m_State->rate = rate;
    return OK;
}

Result System::getSoftwareFormat(int* rate, int* outputChannels, int* maxInputChannels) const
{
    if (rate)
        *rate = m_State->rate;
    if (outputChannels)
        *outputChannels = m_State->outputChannels;
    if (maxInputChannels)
        *maxInputChannels = 6;
    return OK;
}

Result System::setCallback(SystemCallback callback)
{
    KIT_INJECT("setCallback");
    m_State->callback = callback;
    return OK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    KIT_INJECT("set3DRolloffCallback");
    m_State->rolloffCallback = callback;
    return OK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    KIT_INJECT("set3DSettings");
    // The negated comparisons also catch NaN, which fails every comparison. The distance factor
    // must be above zero because update divides by it.
    if (!(distanceFactor > 0) || !(dopplerScale >= 0) || !(rolloffScale >= 0))
        return ERR_INVALID_PARAM;
    StateLock lock(m_State->mutex);
    m_State->dopplerScale = dopplerScale;
    m_State->distanceFactor = distanceFactor;
    m_State->rolloffScale = rolloffScale;
    return OK;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    *dopplerScale = m_State->dopplerScale;
    *distanceFactor = m_State->distanceFactor;
    *rolloffScale = m_State->rolloffScale;
    return OK;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return ERR_INVALID_PARAM;
    StateLock lock(m_State->mutex);
    // A null pointer leaves that attribute as it was, so a caller can move the listener without
    // restating its orientation.
    if (position)
        m_State->listenerPosition = *position;
    if (velocity)
        m_State->listenerVelocity = *velocity;
    if (forward)
        m_State->listenerForward = *forward;
    if (up)
        m_State->listenerUp = *up;
    return OK;
}

Result System::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward,
                                       Vector* up) const
{
    if (listener != 0)
        return ERR_INVALID_PARAM;
    StateLock lock(m_State->mutex);
    if (position)
        *position = m_State->listenerPosition;
    if (velocity)
        *velocity = m_State->listenerVelocity;
    if (forward)
        *forward = m_State->listenerForward;
    if (up)
        *up = m_State->listenerUp;
    return OK;
}

// Works in three steps: check and prepare the state under the lock, start the backend without it,
// then record the outcome under the lock again.
Result System::init(int maxChannels, unsigned flags, void* extraDriverData)
{
    KIT_INJECT("init");
    OutputType output;
    {
        StateLock lock(m_State->mutex);
        if (m_State->initialised)
            return ERR_INITIALIZED;
        if (maxChannels <= 0 || maxChannels > 4093)
            return ERR_INVALID_PARAM;
        // Sizes the voice table once for the whole session; playing reuses these slots and does
        // not add any.
        m_State->voices.assign(maxChannels, Voice());
        m_State->initMaxChannels = maxChannels;
        m_State->initFlags = flags;
        m_State->extraDriverData = extraDriverData;
        m_State->clock = 0;
        m_State->outputChannels = m_State->speakerMode == 1 ? 1 : 2;
        output = m_State->output;
        if (output == OUTPUT_WAVWRITER && !m_State->wav.open(m_State->outputFile, m_State->outputChannels, m_State->rate))
            return ERR_OUTPUT_INIT;
        // Set before the lock is dropped, so a second init arriving during the backend's start
        // gets ERR_INITIALIZED. The last step takes it back if the start fails.
        m_State->initialised = true;
    }
    // Started outside the lock: a device layer holds locks of its own while its thread mixes, which
    // takes this one.
    OutputBackend* backend = nullptr;
    OutputType active = output;
    if (output == OUTPUT_AUTODETECT)
    {
        // As the platform would: the machine's audio device when one opens, else silence at a
        // device's pace. A machine without a device is no failure of the kit.
        backend = CreateSDL2Output();
        active = OUTPUT_SDL2;
        if (backend->start(*this) != OK)
        {
            std::printf("AudioKit: no audio device (%s); mixing to the null output\n", backend->failure().c_str());
            std::fflush(stdout);
            delete backend;
            backend = nullptr;
            active = OUTPUT_NOSOUND;
        }
    }
    Result result = OK;
    // Reached with no backend either because the caller named one of these outputs or because
    // autodetect fell back to silence. Other outputs, such as the WAV writer, go without a backend
    // and advance through mix.
    if (backend == nullptr && (active == OUTPUT_NOSOUND || active == OUTPUT_SDL2))
    {
        backend = active == OUTPUT_NOSOUND ? CreateNullOutput() : CreateSDL2Output();
        result = backend->start(*this);
        if (result != OK)
        {
            delete backend;
            backend = nullptr;
        }
    }
    StateLock lock(m_State->mutex);
    m_State->initialised = result == OK;
    m_State->backend = backend;
    m_State->activeOutput = active;
    return result;
}

// Calling it again, or before init, does nothing and returns OK, which lets the destructor call it
// unconditionally.
Result System::close()
{
    OutputBackend* backend = nullptr;
    {
        StateLock lock(m_State->mutex);
        if (!m_State->initialised)
            return OK;
        // Cleared before the backend stops, so that calls which check it refuse new work while the
        // shutdown is under way.
        m_State->initialised = false;
        backend = m_State->backend;
        m_State->backend = nullptr;
    }
    // Stopped outside the lock: the mixer thread takes it.
    if (backend)
    {
        // Once this returns, no mixing runs any more. Voices, groups and sounds can only be freed
        // after that, since the mixer follows pointers to them.
        backend->stop();
        delete backend;
    }
    StateLock lock(m_State->mutex);
    m_State->wav.close();
    m_State->voices.clear();
    for (ChannelGroup* group : m_State->groups)
        delete group;
    m_State->groups.clear();
    // The master group stays, so its lists must drop the pointers to the groups just deleted.
    m_State->master->m_Children.clear();
    m_State->master->m_DSPs.clear();
    // Units outlive the groups; the caller releases them.
    for (DSP* dsp : m_State->dsps)
        dsp->m_Group = nullptr;
    // Sounds belong to the system: pointers that createSound handed out end here, and so do those
    // to channel groups.
    for (Sound* sound : m_State->sounds)
        delete sound;
    m_State->sounds.clear();
    return OK;
}

namespace
{
float Length(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Cross(const Vector& a, const Vector& b)
{
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// For a distance factor of 1; update multiplies it by the factor to match the world's units.
constexpr float kSpeedOfSound = 340.0F;

// Full gain while the listener is inside the inner cone, the outside volume beyond the outer one,
// linear in the angle between them. d runs from the listener to the source.
float ConeGain(const Voice& v, const Vector& d, float len)
{
    // Two full circles mean the source has no cone, which spares the trigonometry below.
    if (v.coneInside >= 360.0F && v.coneOutside >= 360.0F)
        return 1.0F;
    float orientationLength = Length(v.coneOrientation);
    // With the listener at the source, or without an orientation, there is no angle to measure and
    // the division below would be by zero.
    if (len <= 1e-6F || orientationLength <= 1e-6F)
        return 1.0F;
    // d points at the source while the cone opens away from it, hence the minus: a source facing
    // the listener gives 1.
    float cosine = -Dot(v.coneOrientation, d) / (orientationLength * len);
    // Cone angles span the full opening, so the angle off the axis is doubled: a listener 45
    // degrees off compares as 90. The clamp keeps rounding from pushing the cosine past 1, where
    // acos gives NaN.
    float angle = 2.0F * std::acos(std::clamp(cosine, -1.0F, 1.0F)) * (180.0F / 3.14159265F);
    if (angle <= v.coneInside)
        return 1.0F;
    if (angle >= v.coneOutside)
        return v.coneOutsideVolume;
    // The two returns above leave only angles strictly between the limits, so the divisor is
    // positive. With limits 60 and 120, outside volume 0.2 and angle 90, t is 0.5 and the gain
    // 0.6.
    float t = (angle - v.coneInside) / (v.coneOutside - v.coneInside);
    return 1.0F + (v.coneOutsideVolume - 1.0F) * t;
}
} // namespace

// The 3D values of a voice change only here or through its Channel, so between calls the mixer
// goes on with the last ones.
Result System::update()
{
    KIT_INJECT("update");
    // Rolloff callbacks run engine code: they are called here, on the caller's thread, and the
    // results are handed to the mixer under the lock.
    struct Pending
    {
        // Index and generation instead of a pointer: the lock is released before the callbacks
        // run, and the slot may hold another sound by the time the result is stored.
        int index;
        unsigned generation;
        float distance;
    };
    std::vector<Pending> custom;
    {
        StateLock lock(m_State->mutex);
        if (!m_State->initialised)
            return ERR_INITIALIZATION;
        SystemState& s = *m_State;
        // Up (0,1,0) and forward (0,0,1) give (1,0,0), so a positive pan lies toward positive x
        // for that listener.
        Vector right = Cross(s.listenerUp, s.listenerForward);
        float rightLength = Length(right);
        for (size_t i = 0; i < s.voices.size(); ++i)
        {
            Voice& v = s.voices[i];
            if (!v.active || !(v.mode & MODE_3D))
                continue;
            Vector d{v.position3D.x - s.listenerPosition.x, v.position3D.y - s.listenerPosition.y,
                     v.position3D.z - s.listenerPosition.z};
            float distance = Length(d) / s.distanceFactor;
            if (v.mode & MODE_3D_CUSTOMROLLOFF)
                custom.push_back({int(i), v.generation, distance});
            else
            {
                // The floor keeps the division below defined when both the minimum distance and
                // the distance are zero.
                float minD = std::max(v.minDistance, 1e-6F);
                // Inverse falloff beyond the minimum distance: with minimum 1, rolloff scale 1 and
                // distance 4 the gain is 1 / (1 + 3) = 0.25. A rolloff scale of 0 keeps full gain
                // everywhere.
                v.attenuation = distance <= minD ? 1.0F : minD / (minD + s.rolloffScale * (distance - minD));
            }
            float len = Length(d);
            v.coneGain = ConeGain(v, d, len);
            // The cosine between the source's direction and the listener's right: 1 fully right,
            // -1 fully left, 0 straight ahead or behind. If either vector has no length, the voice
            // is centred.
            if (len > 1e-6F && rightLength > 1e-6F)
                v.pan3D = std::clamp(Dot(d, right) / (len * rightLength), -1.0F, 1.0F);
            else
                v.pan3D = 0;
            float scale = s.dopplerScale * v.dopplerLevel;
            if (len > 1e-6F && scale > 0)
            {
                // Listener moving toward the source and source moving toward the listener raise the pitch.
                Vector dir{d.x / len, d.y / len, d.z / len};
                float towardSource = Dot(s.listenerVelocity, dir) * scale;
                float awayFromListener = Dot(v.velocity3D, dir) * scale;
                float c = kSpeedOfSound * s.distanceFactor;
                // A source approaching at 34 with factor and scales of 1 gives 340 / 306, about
                // 1.11 times the pitch. The floor of one hundredth of c keeps the divisor positive
                // when the source nears or passes the speed of sound.
                float denominator = std::max(c + awayFromListener, c * 0.01F);
                v.dopplerPitch = std::clamp((c + towardSource) / denominator, 0.0F, 10.0F);
            }
            else
                v.dopplerPitch = 1;
        }
    }
    // Without a callback the custom voices keep the attenuation they had.
    if (!custom.empty() && m_State->rolloffCallback)
    {
        std::vector<float> gains(custom.size());
        for (size_t i = 0; i < custom.size(); ++i)
            gains[i] = m_State->rolloffCallback(Channel(this, custom[i].index, custom[i].generation), custom[i].distance);
        StateLock lock(m_State->mutex);
        // Voices that ended or were replaced during the callbacks are skipped by the lookup. A NaN
        // or infinite gain becomes silence, since it would otherwise spread through the whole mix.
        for (size_t i = 0; i < custom.size(); ++i)
            if (Voice* v = FindVoice(this, custom[i].index, custom[i].generation))
                v->attenuation = std::isfinite(gains[i]) ? gains[i] : 0.0F;
    }
    return OK;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    KIT_INJECT("getMasterChannelGroup");
    if (!m_State->initialised)
        return ERR_INITIALIZATION;
    *group = m_State->master;
    return OK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    KIT_INJECT("createChannelGroup");
    StateLock lock(m_State->mutex);
    if (!group)
        return ERR_INVALID_PARAM;
    *group = new ChannelGroup(this, name ? name : "");
    m_State->groups.push_back(*group);
    // A new group feeds the master until it is added elsewhere.
    (*group)->m_Parent = m_State->master;
    m_State->master->m_Children.push_back(*group);
    return OK;
}

namespace
{
// Gathers the encoded bytes from memory, from the caller's file callbacks or from a path, tested
// in that order. MODE_OPENUSER turns the file callbacks off, because it stands for samples
// supplied directly.
Result ReadAll(const void* nameOrData, unsigned mode, const CreateSoundExInfo* info, std::vector<unsigned char>& bytes)
{
    bool user = (mode & MODE_OPENUSER) == 0 && info && info->useropen && info->userread;
    if (mode & (MODE_OPENMEMORY | MODE_OPENMEMORY_POINT))
    {
        if (!nameOrData || !info || info->length == 0)
            return ERR_INVALID_PARAM;
        const unsigned char* p = static_cast<const unsigned char*>(nameOrData);
        // Both memory modes copy the bytes, so decoding does not depend on the caller's buffer
        // afterwards.
        bytes.assign(p, p + info->length);
        return OK;
    }
    if (user)
    {
        unsigned size = 0;
        void* handle = nullptr;
        // A local copy that the open callback may replace; the later callbacks receive whatever it
        // left there.
        void* userdata = info->userdata;
        if (int r = info->useropen(static_cast<const char*>(nameOrData), 0, &size, &handle, &userdata))
            return Result(r);
        if (info->fileoffset && info->userseek)
            info->userseek(handle, info->fileoffset, userdata);
        // Without a length, the rest of the file is read: size 1000 and offset 200 give 800. The
        // minimum makes an offset past the end yield 0 instead of wrapping round.
        unsigned want = info->length ? info->length : size - std::min(size, info->fileoffset);
        bytes.resize(want);
        unsigned got = 0;
        // A callback may deliver less than asked, so reading goes on until the buffer is full, an
        // error comes or nothing more arrives. What came before the stop is kept, and DecodeSound
        // refuses an empty result.
        while (got < want)
        {
            unsigned n = 0;
            int r = info->userread(handle, bytes.data() + got, want - got, &n, userdata);
            got += n;
            if (r != OK || n == 0)
                break;
        }
        bytes.resize(got);
        if (info->userclose)
            info->userclose(handle, userdata);
        return OK;
    }
    if (mode & MODE_OPENUSER)
        return ERR_INVALID_PARAM;
    if (!nameOrData)
        return ERR_INVALID_PARAM;
    std::string path;
    if (mode & MODE_UNICODE)
    {
        // UTF-16 with a zero terminator; paths here are plain ASCII or multi-byte through UTF-8.
        const uint16_t* w = static_cast<const uint16_t*>(nameOrData);
        for (; *w; ++w)
        {
            // Each 16-bit unit becomes one to three bytes: 0x00E9 gives C3 A9.
            uint32_t c = *w;
            if (c < 0x80)
                path += char(c);
            else if (c < 0x800)
            {
                path += char(0xC0 | (c >> 6));
                path += char(0x80 | (c & 0x3F));
            }
            else
            {
                path += char(0xE0 | (c >> 12));
                path += char(0x80 | ((c >> 6) & 0x3F));
                path += char(0x80 | (c & 0x3F));
            }
        }
    }
    else
        path = static_cast<const char*>(nameOrData);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return ERR_FILE_NOTFOUND;
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    unsigned offset = info ? info->fileoffset : 0;
    // A length of 0 means everything from the offset to the end. The check below adds in 64 bits,
    // so a large offset plus a large length cannot wrap and pass as small.
    unsigned length = info ? info->length : 0;
    // A slice must lie inside the file.
    if (size < 0 || offset > uint64_t(size) || (length && uint64_t(offset) + length > uint64_t(size)))
        return ERR_FILE_COULDNOTSEEK;
    if (!length)
        length = unsigned(size - offset);
    bytes.resize(length);
    file.seekg(offset);
    file.read(reinterpret_cast<char*>(bytes.data()), length);
    if (std::streamsize(file.gcount()) != std::streamsize(length))
        return ERR_FILE_BAD;
    return OK;
}
} // namespace

Result System::createSound(const void* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound)
{
    KIT_INJECT("createSound");
    if (!sound)
        return ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!m_State->initialised)
        return ERR_INITIALIZATION;
    // Stays private to this call until it is complete, so the error paths only have to delete it
    // and the mixer cannot meet a half-filled sound.
    Sound* made = new Sound(this);
    // The caller's callback supplies the samples, so there are no bytes to read or decode up
    // front.
    if ((mode & MODE_OPENUSER) && info && info->pcmreadcallback)
    {
        if (Result r = OpenUserSound(*made, mode, *info))
        {
            delete made;
            return r;
        }
    }
    else
    {
        std::vector<unsigned char> bytes;
        Result r = ReadAll(nameOrData, mode, info, bytes);
        if (r == OK)
            r = DecodeSound(*made, bytes.data(), bytes.size(), mode, info);
        if (r != OK)
        {
            delete made;
            return r;
        }
    }
    made->m_Mode = mode;
    // playSound copies this into the voice, so a new voice starts at the sound's own rate.
    made->m_DefaultFrequency = float(made->m_Rate);
    made->m_UserData = info ? info->userdata : nullptr;
    StateLock lock(m_State->mutex);
    m_State->sounds.push_back(made);
    *sound = made;
    return OK;
}

// Returns a pointer into the voice table, so the caller must hold the state lock for as long as it
// uses it. Null means that the handle is out of range or that its voice has ended or been
// replaced.
Voice* FindVoice(System* system, int index, unsigned generation)
{
    SystemState& s = *system->state();
    if (index < 0 || index >= int(s.voices.size()))
        return nullptr;
    Voice& v = s.voices[index];
    return v.active && v.generation == generation ? &v : nullptr;
}

// A fresh voice at the index asked for, or any free one, or one stolen by priority.
static Result AllocateVoice(SystemState& s, int channelIndex, int priority, int& index)
{
    // A negative index asks for any slot. A given index takes that slot even if something is
    // playing there.
    index = channelIndex;
    if (index < 0)
    {
        for (size_t i = 0; i < s.voices.size() && index < 0; ++i)
            if (!s.voices[i].active)
                index = int(i);
        if (index < 0)
        {
            // Steal the least important voice (largest priority value) when it is not more important.
            int worst = -1;
            // The strict comparison keeps the first of equals, so among voices of the same
            // priority the lowest index is taken.
            for (size_t i = 0; i < s.voices.size(); ++i)
                if (worst < 0 || s.voices[i].priority > s.voices[worst].priority)
                    worst = int(i);
            // Equal priority is enough to steal: with 128 as the largest value playing, a new 128
            // takes that slot, while a new 200 gets ERR_CHANNEL_ALLOC.
            if (worst < 0 || s.voices[worst].priority < priority)
                return ERR_CHANNEL_ALLOC;
            index = worst;
        }
    }
    else if (index >= int(s.voices.size()))
        return ERR_INVALID_PARAM;
    Voice& v = s.voices[index];
    // Carried over the reset, which would otherwise restart the count. Going from 5 to 6 makes the
    // handles of the previous occupant fail in FindVoice.
    unsigned generation = v.generation + 1;
    v = Voice();
    v.generation = generation;
    v.active = true;
    return OK;
}

// Plays a unit as a source: a voice with a generator has its samples produced by the unit's
// Process instead of read from a sound. The 128 only weighs in when a slot has to be stolen; it is
// not stored in the voice here.
Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel)
{
    KIT_INJECT("playDSP");
    StateLock lock(m_State->mutex);
    SystemState& s = *m_State;
    if (!s.initialised)
        return ERR_INITIALIZATION;
    if (!dsp || !channel)
        return ERR_INVALID_PARAM;
    int index = 0;
    if (Result r = AllocateVoice(s, channelIndex, 128, index))
        return r;
    Voice& v = s.voices[index];
    v.generator = dsp;
    v.paused = paused;
    v.mode = MODE_2D;
    v.group = s.master;
    *channel = Channel(this, index, v.generation);
    return OK;
}

Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    KIT_INJECT("playSound");
    StateLock lock(m_State->mutex);
    SystemState& s = *m_State;
    if (!s.initialised)
        return ERR_INITIALIZATION;
    if (!sound || !channel)
        return ERR_INVALID_PARAM;
    // A stream has one read position: a new play takes it from the one playing.
    if (sound->m_Mode & MODE_CREATESTREAM)
        for (Voice& v : s.voices)
            if (v.active && v.sound == sound)
            {
                // Done ahead of the allocation, so the freed slot can serve the new play. It also
                // means that the old play has stopped even if the allocation then fails.
                v.active = false;
                ++v.generation;
            }
    int index = 0;
    if (Result r = AllocateVoice(s, channelIndex, sound->m_DefaultPriority, index))
        return r;
    Voice& v = s.voices[index];
    unsigned generation = v.generation;
    v.sound = sound;
    v.paused = paused;
    // AllocateVoice has reset the slot, so the sound's defaults go in after it. They are copies:
    // changing the sound's defaults later does not touch this voice.
    v.volume = sound->m_DefaultVolume;
    v.frequency = sound->m_DefaultFrequency;
    v.priority = sound->m_DefaultPriority;
    v.mode = sound->m_Mode;
    v.minDistance = sound->m_MinDistance;
    v.maxDistance = sound->m_MaxDistance;
    v.group = s.master;
    *channel = Channel(this, index, generation);
    return OK;
}

Result System::getDSPClock(unsigned* hi, unsigned* lo) const
{
    // The lock makes both halves come from the same clock value. A clock of 4294967301 frames
    // splits into hi 1 and lo 5.
    StateLock lock(m_State->mutex);
    *hi = unsigned(m_State->clock >> 32);
    *lo = unsigned(m_State->clock & 0xFFFFFFFFu);
    return OK;
}

Result System::getChannelsPlaying(int* count) const
{
    // Paused voices count too, as they still hold their slots.
    StateLock lock(m_State->mutex);
    *count = int(std::count_if(m_State->voices.begin(), m_State->voices.end(), [](const Voice& v) { return v.active; }));
    return OK;
}

Result System::getUserData(void** userdata) const
{
    *userdata = m_State->userData;
    return OK;
}

Result System::setUserData(void* userdata)
{
    m_State->userData = userdata;
    return OK;
}

// Lets the caller drive the mixer when no backend does. The buffer must hold frames times the
// output channel count floats.
Result System::mix(float* out, unsigned frames)
{
    StateLock lock(m_State->mutex);
    if (!m_State->initialised)
        return ERR_INITIALIZATION;
    // A running backend already advances the clock and the voices; mixing here as well would take
    // frames away from its output.
    if (m_State->backend)
        return ERR_UNSUPPORTED;
    MixLocked(*m_State, out, frames);
    if (m_State->wav.file)
        m_State->wav.write(out, frames);
    return OK;
}

const void* System::getExtraDriverData() const
{
    return m_State->extraDriverData;
}

int System::getInitMaxChannels() const
{
    return m_State->initMaxChannels;
}

unsigned System::getInitFlags() const
{
    return m_State->initFlags;
}

// Passes the callback's own result back. The state lock is not taken here, so this method does not
// hold it while the callback runs.
Result System::notifyDeviceListChanged()
{
    if (!m_State->callback)
        return OK;
    return m_State->callback(this, SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
}
} // namespace AudioKit
