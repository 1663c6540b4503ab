/*
 * Owns the kit system, its channel groups and the lists of sources, listeners and reverb zones.
 * AwakeFromLoad starts the kit; after that, Update starts scheduled sources, updates listeners,
 * sources and zones, and finally the kit itself. Before the kit closes, engine objects must let go
 * of their kit handles, which CloseFMOD sees to; ReloadFMODSounds closes, starts again and has the
 * objects rebuild what they need. A source uses one node for the live or paused list and another
 * for the scheduled list. A null system means there is no audio, and the frame updates then do
 * nothing.
 */
#include "Runtime/Audio/AudioManager.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/Internal/AudioUtility.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Members may leave the list while they update: the next node is taken first.
template<class T, class Call>
void ForEachIn(List<T>& list, Call call)
{
    for (ListNode<T>* node = list.begin(); node != list.end();)
    {
        ListNode<T>* next = node->GetNext();
        // The call may move this node to another list, as SetPause does with a playing source.
        // Reading the next pointer after that would carry on in the wrong list.
        call(*node->GetData());
        node = next;
    }
}
} // namespace

IMPLEMENT_CLASS_HAS_INIT(AudioManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioManager)

namespace
{
// Kit paths are UTF-8 here; the kit is given UTF-16 with two zero terminators, as it is asked for names.
std::vector<uint16_t> Utf8ToUtf16Name(const char* text)
{
    std::vector<uint16_t> out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        uint32_t c = *p++;
        // The lead byte gives the number of bytes that follow: 0xC3 has one, 0xE2 two and 0xF0
        // three. The mask on the next line strips the length bits.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        // Stops at the first byte that is not a continuation. The closing zero fails that test
        // too, so a sequence cut short cannot read past the end of the text.
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i)
            c = (c << 6) | (*p++ & 0x3F);
        // Values above the 16-bit range become a surrogate pair. 0x1F3B5 less 0x10000 is 0xF3B5;
        // its upper bits 0x3C give 0xD83C and its lower ten bits 0x3B5 give 0xDFB5.
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out.push_back(uint16_t(0xD800 | (c >> 10)));
            out.push_back(uint16_t(0xDC00 | (c & 0x3FF)));
        }
        else
            out.push_back(uint16_t(c));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}
} // namespace

// The kit is not started here but in AwakeFromLoad, once the settings have been read. The default
// and active speaker modes begin equal, so only a different loaded setting counts as a change.
AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Volume(1.0F)
    , m_RolloffScale(1.0F)
    , m_SpeedOfSound(347.0F)
    , m_DopplerFactor(1.0F)
    , m_DefaultSpeakerMode(2)
    , m_DSPBufferSize(0)
    , m_DisableAudio(false)
    , m_AppliedVolume(1.0F)
    , m_IsPaused(false)
    , m_FMODSystem(nullptr)
    , m_MasterGroup(nullptr)
    , m_GroupFXIgnoreVol(nullptr)
    , m_GroupFXUseVol(nullptr)
    , m_GroupNoFXIgnoreVol(nullptr)
    , m_GroupNoFXUseVol(nullptr)
    , m_ActiveSpeakerMode(2)
    , m_DriverCaps(0)
    , m_DriverSpeakerMode(2)
    , m_LastFMODErrorResult(AudioKit::OK)
    , m_AccumulatedPauseTicks(0)
    , m_PauseStartTicks(0)
{
}

AudioManager::~AudioManager()
{
    // Engine objects drop their kit handles while the system still exists; the system is released
    // after that.
    CloseFMOD();
    if (m_FMODSystem)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    m_Sources.clear();
    m_PausedSources.clear();
    m_Listeners.clear();
    m_ScheduledSources.clear();
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The fields below are plain numbers and flags, so a pass that only remaps object references
    // has nothing to do with them.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_Volume, "m_Volume", kSettingsFieldMask);
        transfer.Transfer(m_RolloffScale, "Rolloff Scale");
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
        transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioManager)

void AudioManager::RecordError(AudioKit::Result result)
{
    // Stores the error without logging it. The sound and channel functions below use this alone,
    // so their failures show only in these two members, while ValidateFMODResult also writes to
    // the log.
    m_LastErrorString = AudioKit::ResultText(result);
    m_LastFMODErrorResult = result;
}

bool AudioManager::ValidateFMODResult(AudioKit::Result result, const char* context)
{
    if (result == AudioKit::OK)
        return true;
    RecordError(result);
    ErrorString(std::string(context) + m_LastErrorString);
    return false;
}

// Stops at the first step that fails and returns false; the steps already done are not undone.
bool AudioManager::InitFMOD()
{
    std::string level = GetFirstValueForARGV("fmoddebuglevel");
    // Without the option the level is 0; text that is not a number also gives 0.
    AudioKit::Debug_SetLevel(level.empty() ? 0 : std::atoi(level.c_str()));

    // CloseFMOD keeps the system object, so a reload comes through here without creating it again.
    // The memory hooks are installed before the system is created, so that its own memory already
    // comes from them.
    if (!m_FMODSystem)
    {
        AudioKit::Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, 0xFFFFFFFFu);
        if (!ValidateFMODResult(AudioKit::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
            return false;
    }
    if (!InitNormal())
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setStreamBufferSize(64000, AudioKit::TIMEUNIT_RAWBYTES),
                            "FMOD failed to initialize ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setCallback(&systemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->set3DRolloffCallback(&AudioSource::rolloffCallback),
                            "FMOD failed to setup channel callbacks ... "))
        return false;
    const char* groups = "FMOD failed to setup channel groups ... ";
    if (!ValidateFMODResult(m_FMODSystem->getMasterChannelGroup(&m_MasterGroup), groups))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_GroupFXIgnoreVol), groups) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_GroupFXUseVol), groups) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_GroupNoFXIgnoreVol), groups) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_GroupNoFXUseVol), groups))
        return false;
    // The master holds the two IgnoreVol groups, and each of those holds its UseVol group. The
    // volume is set on the UseVol groups only, so a sound placed directly in an IgnoreVol group is
    // not affected by it. Listener filters are chained on FX_IgnoreVol and so also cover the
    // FX_UseVol group inside it.
    if (!ValidateFMODResult(m_MasterGroup->addGroup(m_GroupFXIgnoreVol), groups) ||
        !ValidateFMODResult(m_GroupFXIgnoreVol->addGroup(m_GroupFXUseVol), groups) ||
        !ValidateFMODResult(m_MasterGroup->addGroup(m_GroupNoFXIgnoreVol), groups) ||
        !ValidateFMODResult(m_GroupNoFXIgnoreVol->addGroup(m_GroupNoFXUseVol), groups))
        return false;
    // Records the requested mode, not the one the driver allowed. AwakeFromLoad compares the two,
    // and with the driver's mode here a machine that cannot provide the requested one would reload
    // the kit at every load.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    return true;
}

namespace
{
// Both values are read by InitNormal, so an override must be set before the kit starts; set later,
// it waits for the next reload.
AudioKit::OutputType gOutputOverride = AudioKit::OUTPUT_AUTODETECT;
std::string gOutputFile;
} // namespace

void AudioManager::SetOutputOverride(AudioKit::OutputType output, const char* wavPath)
{
    gOutputOverride = output;
    gOutputFile = wavPath ? wavPath : "";
}

// Output, driver and speaker mode come first, then the buffer size, and init last, because init
// starts the kit with what has been set up to then.
bool AudioManager::InitNormal()
{
    if (gOutputOverride != AudioKit::OUTPUT_AUTODETECT)
    {
        m_FMODSystem->setOutput(gOutputOverride);
        m_FMODSystem->setOutputFile(gOutputFile.c_str());
    }
    int drivers = 0;
    if (!ValidateFMODResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // A machine without an audio device still gets a running kit, just without sound.
    if (drivers == 0 &&
        !ValidateFMODResult(m_FMODSystem->setOutput(AudioKit::OUTPUT_NOSOUND), "FMOD failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    m_FMODSystem->getDriver(&driver);
    if (!ValidateFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                            "FMOD failed to get driver capabilities ... "))
        return false;

    int wanted = m_DefaultSpeakerMode;
    // The wanted mode is used when the driver's mode number is at least as high, else the driver's
    // own: wanted 6 on a driver at 2 gives 2. A wanted 7 is passed on whatever the driver reports.
    m_ActiveSpeakerMode = (wanted == 7 || m_DriverSpeakerMode >= wanted) ? wanted : m_DriverSpeakerMode;
    AudioKit::Result result = m_FMODSystem->setSpeakerMode(m_ActiveSpeakerMode);
    if (result != AudioKit::OK)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        // Replaces the failed result, so the check below judges the stereo attempt and the start
        // goes on if that worked.
        result = m_FMODSystem->setSpeakerMode(2);
    }
    if (!ValidateFMODResult(result, "FMOD failed to set speaker mode ... "))
        return false;

    unsigned flags = HasARGV("fmodprofiler") ? AudioKit::INIT_ENABLE_PROFILE : AudioKit::INIT_NORMAL;

    const PlayerSettings* settings = GetPlayerSettingsPtr();
    bool overrideIPod = settings && settings->overrideIPodMusic;
    bool recording = settings && settings->prepareIOSForRecording;
    // Recording takes precedence over the music setting: with both on, the category is 4. Mixing
    // with other audio depends on the music setting alone.
    m_SessionRecord.category = recording ? 4 : overrideIPod ? 2 : 1;
    m_SessionRecord.forceSpeakerOutput = false;
    m_SessionRecord.mixWithOthers = !overrideIPod;

    // A size of 0 keeps the kit's own buffer settings.
    if (m_DSPBufferSize != 0 &&
        !ValidateFMODResult(m_FMODSystem->setDSPBufferSize(unsigned(m_DSPBufferSize), 4), "FMOD failed to set DSP Buffer size ... "))
        return false;
    return ValidateFMODResult(m_FMODSystem->init(100, flags, &m_SessionRecord), "FMOD failed to initialize ... ");
}

// Works from the users of kit objects towards the kit: sources, listeners, filters and zones
// first, then the channel groups, then the clips, and the system last. The system is closed but
// not released, so InitFMOD can start it again.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID_AudioSource, &objects, false);
        for (Object* source : objects)
            static_cast<AudioSource*>(source)->Cleanup();
        objects.clear();
        Object::FindObjectsOfType(ClassID_AudioListener, &objects, false);
        for (Object* listener : objects)
            static_cast<AudioListener*>(listener)->Cleanup();
        // Every filter, script filter and zone, wherever it is and enabled or not, lets go of its
        // kit object before the kit closes: a source's clean-up reaches only the filters beside it,
        // a listener's only the built-in ones beside it.
        objects.clear();
        Object::FindObjectsOfType(ClassID_AudioFilter, &objects, false);
        for (Object* filter : objects)
            static_cast<AudioFilter*>(filter)->Cleanup();
        objects.clear();
        Object::FindObjectsOfType(ClassID_AudioReverbZone, &objects, false);
        for (Object* zone : objects)
            static_cast<AudioReverbZone*>(zone)->Cleanup();
        AudioCustomFilterDSP::CleanupAll();
        AudioKit::ChannelGroup** groups[] = {&m_GroupFXIgnoreVol, &m_GroupNoFXIgnoreVol, &m_GroupFXUseVol, &m_GroupNoFXUseVol};
        for (AudioKit::ChannelGroup** group : groups)
        {
            if (*group)
                (*group)->release();
            *group = nullptr;
        }
        // Fetched from the kit and not created here, so it is forgotten without a release.
        m_MasterGroup = nullptr;
        std::vector<Object*> clips;
        Object::FindObjectsOfType(ClassID_AudioClip, &clips, false);
        for (Object* clip : clips)
            static_cast<AudioClip*>(clip)->Cleanup();
        m_FMODSystem->close();
    }
    // Deleted after the close and not before, since script filters get their samples through its
    // array. A new one is made on demand, sized for the settings of the restarted kit.
    delete m_ScriptBufferManager;
    m_ScriptBufferManager = nullptr;
}

AudioScriptBufferManager* AudioManager::GetScriptBufferManager()
{
    // Made on first use, because the buffer length and channel counts come from the kit. The array
    // holds one buffer for the larger of the two channel counts: 1024 frames with 2 outputs and 1
    // input need 2048 floats.
    if (!m_ScriptBufferManager && m_FMODSystem)
    {
        unsigned length = 0;
        int buffers = 0, rate = 0, outputChannels = 0, inputChannels = 0;
        m_FMODSystem->getDSPBufferSize(&length, &buffers);
        m_FMODSystem->getSoftwareFormat(&rate, &outputChannels, &inputChannels);
        m_ScriptBufferManager = new AudioScriptBufferManager(length * unsigned(std::max(outputChannels, inputChannels)));
    }
    return m_ScriptBufferManager;
}

// The restarted kit has none of the earlier objects, so they are built again in order of need:
// clips before the sources that play them, then the listeners' filter chains and the zones.
void AudioManager::ReloadFMODSounds()
{
    CloseFMOD();
    InitFMOD();
    std::vector<Object*> clips;
    Object::FindObjectsOfType(ClassID_AudioClip, &clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->Reload();
    std::vector<Object*> scripts;
    Object::FindObjectsOfType(ClassID_MonoBehaviour, &scripts, false);
    // Puts each script's bypass back in line with its enabled state.
    for (Object* script : scripts)
        static_cast<MonoBehaviour*>(script)->SetByPassOnDSP(!static_cast<MonoBehaviour*>(script)->GetEnabled());
    std::vector<Object*> sources;
    Object::FindObjectsOfType(ClassID_AudioSource, &sources, false);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Covers only the listeners in the manager's list, not every listener object.
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end(); node = node->GetNext())
        node->GetData()->ApplyFilters();
    ForEachIn(m_ReverbZones, [](AudioReverbZone& zone) { zone.Init(); });
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_FMODSystem)
    {
        InitFMOD();
        m_IsPaused = false;
        if (!m_FMODSystem)
            return;
    }
    // InitFMOD sets the active mode to the default one when it succeeds, so the next load finds
    // them equal and does not reload again.
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadFMODSounds();
        if (!m_FMODSystem)
            return;
    }
    // Applied on each load, since the setting may have changed and a reload has made new groups.
    m_AppliedVolume = m_Volume;
    if (m_GroupFXUseVol)
        m_GroupFXUseVol->setVolume(m_AppliedVolume);
    if (m_GroupNoFXUseVol)
        m_GroupNoFXUseVol->setVolume(m_AppliedVolume);
    m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0F, m_RolloffScale);
}

// Without groups the value is just stored, and AwakeFromLoad applies it once the kit runs.
void AudioManager::SetVolume(float volume)
{
    m_Volume = volume;
    m_AppliedVolume = volume;
    if (m_GroupFXUseVol)
        m_GroupFXUseVol->setVolume(volume);
    if (m_GroupNoFXUseVol)
        m_GroupNoFXUseVol->setVolume(volume);
}

AudioKit::Result AudioManager::systemCallback(AudioKit::System* system, AudioKit::SystemCallbackType type, void*, void*)
{
    // Other events are accepted and ignored.
    if (type != AudioKit::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return AudioKit::OK;
    int drivers = 0;
    AudioKit::Result result = system->getNumDrivers(&drivers);
    if (result != AudioKit::OK)
        return result;
    // After a device change the kit is moved to driver 0. With no driver left nothing is switched
    // and the call still reports success.
    if (drivers > 0)
    {
        result = system->setDriver(0);
        if (result != AudioKit::OK)
        {
            ErrorString(std::string("Default audio device was changed, but the audio system failed to initialize it (") +
                        AudioKit::ResultText(result) +
                        "). This may be because the audio device that Quarn was started on and the device switched to "
                        "have different sampling rates or speaker configurations. To get sound back you can either "
                        "adjust the sampling rate on the new device (on Windows using the control panel, on Mac via the "
                        "Audio MIDI Setup application), switch back to the old device or restart Quarn.");
            return result;
        }
    }
    return AudioKit::OK;
}

MemLabelId AudioManager::LabelForFMODMemoryType(unsigned type)
{
    // Only the low 16 bits are compared, so higher bits do not change the label. A combination
    // such as 6 matches no case and gets the general label.
    switch (type & 0xFFFF)
    {
    case 1:
    case 2: return kMemFMODStream;
    case 4: return kMemFMODSample;
    case 8: return kMemFMODExtraDSP;
    default: return kMemFMOD;
    }
}

// The three memory hooks derive the label from the type in the same way, so a block is freed under
// the label it was allocated with as long as the kit passes the same type.
void* AudioManager::FMODMemoryAlloc(unsigned size, unsigned type, const char*)
{
    return QUARN_MALLOC_ALIGNED(LabelForFMODMemoryType(type), size, 16);
}

void* AudioManager::FMODMemoryRealloc(void* pointer, unsigned size, unsigned type, const char*)
{
    return QUARN_REALLOC_ALIGNED(LabelForFMODMemoryType(type), pointer, size, 16);
}

void AudioManager::FMODMemoryFree(void* pointer, unsigned type, const char*)
{
    QUARN_FREE(LabelForFMODMemoryType(type), pointer);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (!m_FMODSystem)
        return 0;
    unsigned hi = 0, lo = 0;
    m_FMODSystem->getDSPClock(&hi, &lo);
    // The kit gives the clock as two 32-bit halves: 1 and 5 make 4294967301.
    return (uint64_t(hi) << 32) | lo;
}


void AudioManager::Update()
{
    if (!m_FMODSystem)
        return;
    // Comes first, so a source started here is already in the live list and gets its Update in the
    // same frame.
    ProcessScheduledSources();
    ForEachIn(m_Listeners, [](AudioListener& listener) { listener.Update(); });
    ForEachIn(m_Sources, [](AudioSource& source) { source.Update(); });
    ForEachIn(m_ReverbZones, [](AudioReverbZone& zone) { zone.Update(); });
    // Comes last, so the kit works with the positions and settings of this frame.
    m_FMODSystem->update();
}

// Reverb zones and scheduled sources are handled once per frame in Update and not here.
void AudioManager::FixedUpdate()
{
    if (!m_FMODSystem)
        return;
    ForEachIn(m_Listeners, [](AudioListener& listener) { listener.FixedUpdate(); });
    ForEachIn(m_Sources, [](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::AddAudioSource(AudioSource* source, bool paused)
{
    (paused ? m_PausedSources : m_Sources).push_back(source->GetNode());
}

void AudioManager::RemoveAudioSource(AudioSource* source)
{
    // The scheduled node goes as well; otherwise a source removed before its start would still be
    // started by ProcessScheduledSources.
    source->GetScheduledNode().RemoveFromList();
    source->GetNode().RemoveFromList();
}

void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    AudioScheduledSource& node = source->GetScheduledNode();
    // Scheduling a source again replaces its earlier time, so it has at most one entry.
    node.RemoveFromList();
    node.time = time;
    m_ScheduledSources.push_back(node);
}

// Walks the live list and compares pointers; a source that is only in the paused or scheduled list
// gives false.
bool AudioManager::IsSourceLive(AudioSource* source) const
{
    for (ListNode<AudioSource>* node = m_Sources.begin(); node != m_Sources.end(); node = node->GetNext())
        if (node->GetData() == source)
            return true;
    return false;
}

bool AudioManager::IsSourcePaused(AudioSource* source) const
{
    for (ListNode<AudioSource>* node = m_PausedSources.begin(); node != m_PausedSources.end(); node = node->GetNext())
        if (node->GetData() == source)
            return true;
    return false;
}

namespace
{
// Ticks of a product in double: truncated, and past the 64-bit range (an infinite time) the last
// tick, where a plain conversion is undefined.
uint64_t TicksOf(double ticks)
{
    // Written as a negated comparison so that NaN gives 0 as well as negative values.
    if (!(ticks >= 0.0))
        return 0;
    // The constant is 2 to the power of 64, which a double holds exactly. UINT64_MAX has no exact
    // double and would round up to this same number.
    return ticks >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(ticks);
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    // Compares against the room that is left, because the sum itself could wrap around before it
    // was tested.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
} // namespace

void AudioManager::ProcessScheduledSources()
{
    // Read once for the whole list, so sources scheduled with the same delay start on the same
    // tick.
    const uint64_t clock = GetDSPClock();
    for (ListNode<AudioScheduledSource>* node = m_ScheduledSources.begin(); node != m_ScheduledSources.end();
         node = node->GetNext())
    {
        AudioScheduledSource& scheduled = *node->GetData();
        AudioSource& source = *scheduled.source;
        AudioKit::Channel channel = source.GetChannel();
        // A NaN time is neither a time on the clock nor a delay: it starts at once, like 0.
        if (scheduled.time != 0.0 && !std::isnan(scheduled.time))
        {
            int rate = 0;
            m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr);
            // A positive time is a point on the clock in seconds, a negative one a delay from now.
            // At a rate of 48000, 2.0 gives tick 96000 plus the ticks spent paused, and -0.5 gives
            // the current clock plus 24000. The paused ticks are added because the kit's clock
            // runs on while the manager is paused.
            uint64_t start = scheduled.time > 0.0 ? SaturatingAdd(TicksOf(scheduled.time * double(rate)), m_AccumulatedPauseTicks)
                                                  : SaturatingAdd(TicksOf(-scheduled.time * double(rate)), clock);
            channel.setDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, unsigned(start >> 32), unsigned(start & 0xFFFFFFFFu));
            source.SetScheduledStartDelay();
        }
        // A source that comes due while the manager is paused goes to the paused list, where
        // SetPause finds it on resuming.
        const bool hold = source.IsPauseRequested() || m_IsPaused;
        // The start delay is set before the channel is let go; the other way round, the sound
        // could be heard before its time.
        channel.setPaused(hold);
        (hold ? m_PausedSources : m_Sources).push_back(source.GetNode());
    }
    // The loop leaves the scheduled nodes linked, so they are dropped together here and are not
    // started again in the next frame.
    m_ScheduledSources.clear();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.push_back(zone->GetNode());
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone)
{
    zone->GetNode().RemoveFromList();
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    m_Listeners.push_back(listener->GetNode());
}

void AudioManager::RemoveAudioListener(AudioListener* listener)
{
    listener->GetNode().RemoveFromList();
}

AudioListener* AudioManager::GetAudioListener() const
{
    // The node before the list's end is the one added last, so the newest listener wins when there
    // are several.
    return m_Listeners.empty() ? nullptr : m_Listeners.end()->GetPrev()->GetData();
}

// Looks for a rigid body on the object and then on each parent in turn. One found anywhere on the
// way means physics may move the object, which gives mode 1, the fixed step; otherwise, and for a
// null object, it is mode 2.
int AudioManager::GetAutomaticUpdateMode(Quarn::GameObject* gameObject) const
{
    for (Transform* transform = gameObject ? gameObject->QueryComponentTransform() : nullptr; transform; transform = transform->GetParent())
    {
        const Quarn::GameObject& go = transform->GetGameObject();
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), ClassID_Rigidbody))
                return 1;
    }
    return 2;
}

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                  const Vector3f& forward)
{
    if (!m_FMODSystem)
        return;
    AudioKit::Vector p{position.x, position.y, position.z}, v{velocity.x, velocity.y, velocity.z};
    AudioKit::Vector u{up.x, up.y, up.z}, f{forward.x, forward.y, forward.z};
    // The kit takes forward before up, the reverse of this method's parameters.
    m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u);
}

void AudioManager::SetPause(bool pause)
{
    // A second pause would move the start mark and lose the time already spent paused, and a
    // second resume would count the same pause twice.
    if (pause == m_IsPaused)
        return;
    m_IsPaused = pause;
    uint64_t clock = GetDSPClock();
    if (pause)
    {
        m_PauseStartTicks = clock;
        ForEachIn(m_Sources, [this](AudioSource& source) {
            // A source that is not playing stays in the live list, but its one-shots are paused
            // either way.
            if (source.IsPlaying())
            {
                source.Pause();
                m_PausedSources.push_back(source.GetNode());
            }
            source.PauseOneShots();
        });
    }
    else
    {
        // Paused at tick 48000 and resumed at 144000, this is 96000. The total moves later
        // clock-based starts, and the single span corrects starts that were set before the pause.
        const uint64_t paused = clock - m_PauseStartTicks;
        m_AccumulatedPauseTicks += paused;
        ForEachIn(m_PausedSources, [paused](AudioSource& source) {
            source.Play(0.0);
            // The start was fixed as a tick of the kit's clock, which ran on, so it has to move
            // later by the length of this pause.
            if (source.HasScheduledStartDelay())
                source.CorrectScheduledTimeAfterUnpause(paused);
        });
        ForEachIn(m_Sources, [](AudioSource& source) { source.ResumeOneShots(); });
    }
}

AudioKit::Sound* AudioManager::CreateFMODSound(const void* dataOrPath, AudioKit::CreateSoundExInfo& info, unsigned mode,
                                               bool useHardware, void*)
{
    if (!m_FMODSystem)
        return nullptr;
    // Declared at this level because source points into it, and it must last through both
    // createSound calls.
    std::vector<uint16_t> name;
    const void* source = dataOrPath;
    // With none of these flags the argument is a UTF-8 path and needs converting. Otherwise it is
    // handed to the kit untouched.
    if ((mode & (AudioKit::MODE_OPENMEMORY_POINT | AudioKit::MODE_UNICODE | AudioKit::MODE_OPENMEMORY | AudioKit::MODE_OPENUSER)) == 0)
    {
        name = Utf8ToUtf16Name(static_cast<const char*>(dataOrPath));
        source = name.data();
        mode |= AudioKit::MODE_UNICODE;
    }
    if (mode & AudioKit::MODE_CREATESTREAM)
    {
        // Streamed MPEG is first offered as an audio queue sound, and the hardware choice goes
        // along as its policy.
        if (info.suggestedsoundtype == AudioKit::SOUND_TYPE_MPEG)
            info.suggestedsoundtype = AudioKit::SOUND_TYPE_AUDIOQUEUE;
        info.audioqueuepolicy = useHardware ? 0 : 1;
    }
    AudioKit::Sound* sound = nullptr;
    AudioKit::Result result = m_FMODSystem->createSound(source, mode, &info, &sound);
    // A format error gets one more try as plain MPEG, which also covers a stream refused as an
    // audio queue sound. The info is the caller's own, so the changed type is visible there
    // afterwards.
    if (result == AudioKit::ERR_FORMAT)
    {
        info.suggestedsoundtype = AudioKit::SOUND_TYPE_MPEG;
        result = m_FMODSystem->createSound(source, mode, &info, &sound);
    }
    if (result != AudioKit::OK)
    {
        RecordError(result);
        return nullptr;
    }
    sound->setMode(AudioKit::MODE_LOOP_OFF);
    return sound;
}

AudioKit::Channel AudioManager::GetFreeFMODChannel(AudioKit::Sound* sound, bool paused)
{
    AudioKit::Channel channel;
    if (!m_FMODSystem)
        return channel;
    // The index -1 leaves the choice of channel to the kit. While the manager is paused the
    // channel starts paused even if the caller did not ask for it.
    AudioKit::Result result = m_FMODSystem->playSound(-1, sound, paused || m_IsPaused, &channel);
    if (result != AudioKit::OK)
    {
        RecordError(result);
        // Returns a fresh handle, so the caller does not get whatever the failed call may have
        // written.
        return AudioKit::Channel();
    }
    return channel;
}

AudioKit::Sound* AudioManager::CreateFMODSoundFromWWW(WWW* download, bool threeD, AudioKit::SoundType type,
                                                      AudioKit::SoundFormat format, unsigned frequency, unsigned channels,
                                                      bool stream, bool compressed, void*)
{
    if (!m_FMODSystem)
        return nullptr;
    AudioKit::CreateSoundExInfo info;
    info.numchannels = int(channels);
    info.defaultfrequency = int(frequency);
    info.format = format;
    info.decodebuffersize = 16384;
    info.userdata = download;
    info.suggestedsoundtype = type;
    info.useropen = AudioClip::WWWOpen;
    info.userclose = AudioClip::WWWClose;
    info.userread = AudioClip::WWWRead;
    info.userseek = AudioClip::WWWSeek;
    unsigned mode = AudioKit::MODE_3D_CUSTOMROLLOFF | AudioKit::MODE_LOOP_NORMAL;
    if (type == AudioKit::SOUND_TYPE_RAW)
        mode |= AudioKit::MODE_OPENRAW;
    mode |= AudioKit::MODE_SOFTWARE | (threeD ? AudioKit::MODE_3D : AudioKit::MODE_2D);
    mode |= type == AudioKit::SOUND_TYPE_MPEG ? AudioKit::MODE_MPEGSEARCH : AudioKit::MODE_IGNORETAGS;
    // Streaming takes precedence over compressed; with neither, the sound is made as an ordinary
    // sample.
    mode |= stream ? AudioKit::MODE_CREATESTREAM : compressed ? AudioKit::MODE_CREATECOMPRESSEDSAMPLE : AudioKit::MODE_CREATESAMPLE;
    if (type == AudioKit::SOUND_TYPE_MPEG && !stream)
        mode |= AudioKit::MODE_ACCURATETIME;
    AudioKit::Sound* sound = nullptr;
    // The download pointer stands where a file name would go, and the callbacks set above do the
    // reading. The download therefore has to stay valid while the kit reads from it.
    AudioKit::Result result = m_FMODSystem->createSound(reinterpret_cast<const char*>(download), mode, &info, &sound);
    if (result != AudioKit::OK)
    {
        RecordError(result);
        return nullptr;
    }
    // The sound was created with looping on, so this makes it play once until looping is asked
    // for.
    sound->setMode(AudioKit::MODE_LOOP_OFF);
    return sound;
}

AudioManager& GetAudioManager()
{
    // Does not test for null, so it is for code that runs only while a manager exists; other
    // callers use the pointer version and check it.
    return *GetAudioManagerPtr();
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromContext(kAudioManager));
}

void LogKitError(AudioKit::Result result)
{
    if (result != AudioKit::OK)
        ErrorString(AudioKit::ResultText(result));
}

// The mode belongs to the caller: 0 means undecided and is settled on the first call, then kept,
// so a rigid body added later does not change it. With mode 2, the call from Update (loop 2) gives
// true and the one from FixedUpdate (loop 1) gives false, so the work is done in one of them only.
bool VelocityUpdateDue(int& mode, int loop, Quarn::GameObject* gameObject)
{
    if (mode == 0)
        mode = GetAudioManager().GetAutomaticUpdateMode(gameObject);
    return mode == loop;
}
