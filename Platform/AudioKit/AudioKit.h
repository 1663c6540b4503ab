#pragma once

// The audio kit: a software mixer with sounds, channels addressed by index and generation, a tree of
// channel groups, a 64-bit sample clock and interchangeable outputs (a null sink that keeps real-time
// pace, SDL2 audio, and a buffer output that tests pull frames from, optionally written to a WAV
// file). Result codes, mode bits, sound types and callback shapes keep the numbering the engine
// stores and passes. Every operation is safe from the main thread while the mixer runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AudioKit
{
// Result codes (the engine's kit numbering); the rest of 0..95 are described by ErrorString.
enum Result : int
{
    OK = 0,
    ERR_CHANNEL_ALLOC = 8,
    ERR_FILE_BAD = 19,
    ERR_FILE_COULDNOTSEEK = 20,
    ERR_FILE_EOF = 22,
    ERR_FILE_NOTFOUND = 23,
    ERR_FORMAT = 25,
    ERR_INITIALIZATION = 32,
    ERR_INITIALIZED = 33,
    ERR_INVALID_HANDLE = 36,
    ERR_INVALID_PARAM = 37,
    ERR_MEMORY = 43,
    ERR_NOTREADY = 54,
    ERR_OUTPUT_INIT = 58,
    ERR_UNSUPPORTED = 85,
};
// The kit's description of a result; codes outside 0..95 give "Unknown error.".
const char* ResultText(int result);

// Longest mixer buffer, in samples, that setDSPBufferSize accepts.
constexpr unsigned kMaxDSPBufferLength = 16384;

// Mode bits of a sound.
enum : unsigned
{
    MODE_LOOP_OFF = 0x1,
    MODE_LOOP_NORMAL = 0x2,
    MODE_2D = 0x8,
    MODE_3D = 0x10,
    MODE_SOFTWARE = 0x40,
    MODE_CREATESTREAM = 0x80,
    MODE_CREATESAMPLE = 0x100,
    MODE_CREATECOMPRESSEDSAMPLE = 0x200,
    MODE_OPENUSER = 0x400,
    MODE_OPENMEMORY = 0x800,
    MODE_OPENRAW = 0x1000,
    MODE_ACCURATETIME = 0x4000,
    MODE_MPEGSEARCH = 0x8000,
    MODE_UNICODE = 0x1000000,
    MODE_IGNORETAGS = 0x2000000,
    MODE_3D_CUSTOMROLLOFF = 0x4000000,
    MODE_OPENMEMORY_POINT = 0x10000000,
};

enum SoundType : int
{
    SOUND_TYPE_UNKNOWN = 0,
    SOUND_TYPE_AIFF = 2,
    SOUND_TYPE_FLAC = 6,
    SOUND_TYPE_IT = 10,
    SOUND_TYPE_MOD = 12,
    SOUND_TYPE_MPEG = 13,
    SOUND_TYPE_OGGVORBIS = 14,
    SOUND_TYPE_RAW = 16,
    SOUND_TYPE_S3M = 17,
    SOUND_TYPE_WAV = 20,
    SOUND_TYPE_XM = 21,
    SOUND_TYPE_XMA = 22,
    SOUND_TYPE_AUDIOQUEUE = 24, // decoded as software MPEG here
};

enum SoundFormat : int
{
    SOUND_FORMAT_NONE = 0,
    SOUND_FORMAT_PCM8 = 1,
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCM24 = 3,
    SOUND_FORMAT_PCM32 = 4,
    SOUND_FORMAT_PCMFLOAT = 5,
};

enum OutputType : int
{
    OUTPUT_AUTODETECT = 0,  // the machine's audio device (SDL2) when one opens, else the null sink
    OUTPUT_NOSOUND = 2,     // the null sink, real-time pace
    OUTPUT_SDL2 = 3,
    OUTPUT_BUFFER = 4,      // pulled by Mix; the clock advances only by what is pulled
    OUTPUT_WAVWRITER = 5,   // the buffer output, also written to a WAV file
};

enum : unsigned
{
    INIT_NORMAL = 0,
    INIT_ENABLE_PROFILE = 0x20,
};

enum TimeUnit : unsigned
{
    TIMEUNIT_MS = 1,
    TIMEUNIT_PCM = 2,
    TIMEUNIT_RAWBYTES = 8,
};

enum DelayType : int
{
    DELAYTYPE_END_MS = 0,
    DELAYTYPE_DSPCLOCK_START = 1,
};

enum SystemCallbackType : int
{
    SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

struct Vector
{
    float x = 0, y = 0, z = 0;
};

// A channel's send into the reverb: room -10000 (millibels) silences it.
struct ReverbChannelProperties
{
    int direct = 0;
    int room = 0;
    unsigned flags = 0;
};

// User file callbacks: open gives a handle and the file size; read fills up to size bytes.
typedef int (*FileOpenCallback)(const char* name, int unicode, unsigned* filesize, void** handle, void** userdata);
typedef int (*FileCloseCallback)(void* handle, void* userdata);
typedef int (*FileReadCallback)(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
typedef int (*FileSeekCallback)(void* handle, unsigned pos, void* userdata);

class Sound;
// A user sound's samples (MODE_OPENUSER with a read callback): fill datalen bytes of interleaved
// floats. A stream's callback runs on the mixer thread, once per block it plays; a sample's runs in
// createSound. A callback that fails writes nothing: the block keeps what it held.
typedef Result (*SoundPCMReadCallback)(Sound* sound, void* data, unsigned datalen);
// The read position of a user stream moved (a setPosition, or a loop back to the start).
typedef Result (*SoundPCMSetPosCallback)(Sound* sound, int subsound, unsigned position, TimeUnit postype);

struct CreateSoundExInfo
{
    int cbsize = sizeof(CreateSoundExInfo);
    unsigned length = 0;       // bytes of memory data, or of the file slice
    unsigned fileoffset = 0;   // start of the file slice
    int numchannels = 0;       // raw data
    int defaultfrequency = 0;  // raw data
    SoundFormat format = SOUND_FORMAT_NONE;
    unsigned decodebuffersize = 0;
    SoundType suggestedsoundtype = SOUND_TYPE_UNKNOWN;
    FileOpenCallback useropen = nullptr;
    FileCloseCallback userclose = nullptr;
    FileReadCallback userread = nullptr;
    FileSeekCallback userseek = nullptr;
    int audioqueuepolicy = 0;
    void* userdata = nullptr;
    // A user sound (MODE_OPENUSER): SOUND_FORMAT_PCMFLOAT, numchannels and defaultfrequency, length
    // in bytes, decodebuffersize frames per read (1024 when 0).
    SoundPCMReadCallback pcmreadcallback = nullptr;
    SoundPCMSetPosCallback pcmsetposcallback = nullptr;
};

class System;
class ChannelGroup;
class DSP;
struct SystemState;
struct DSPEffect;
Result DecodeSound(class Sound& sound, const unsigned char* data, size_t size, unsigned mode, const struct CreateSoundExInfo* info);
Result OpenUserSound(Sound& sound, unsigned mode, const CreateSoundExInfo& info);
bool UserStreamFrame(Sound& sound, double& position, bool loop, float& left, float& right);
void MixLocked(SystemState& state, float* out, unsigned frames);
ChannelGroup* EffectTarget(ChannelGroup* group, float& gain);
bool RunsEffects(const ChannelGroup& group);
void ProcessReverbBus(SystemState& state, float* out, unsigned frames);

// A decoded sound: interleaved float frames at its own rate.
class Sound
{
public:
    Result release();
    Result setMode(unsigned mode);
    Result getMode(unsigned* mode) const;
    // Length in TIMEUNIT_MS or TIMEUNIT_PCM.
    Result getLength(unsigned* length, TimeUnit unit) const;
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits) const;
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority) const;
    Result setDefaults(float frequency, float volume, float pan, int priority);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result getUserData(void** userdata) const;
    Result setUserData(void* userdata);

private:
    friend class System;
    friend class Channel;
    friend class ChannelGroup;
    friend Result DecodeSound(Sound&, const unsigned char*, size_t, unsigned, const CreateSoundExInfo*);
    friend Result OpenUserSound(Sound&, unsigned, const CreateSoundExInfo&);
    friend bool UserStreamFrame(Sound&, double&, bool, float&, float&);
    friend void MixLocked(SystemState&, float*, unsigned);
    explicit Sound(System* system) : m_System(system) {}
    ~Sound() = default;
    // Frames of the whole sound (a user stream holds only one block of them).
    size_t LengthFrames() const;
    bool IsUserStream() const { return m_PCMRead != nullptr && m_StreamLength != 0; }
    // Moves a user stream's read position: the block is read again there, the callback told.
    void SeekUserStream(unsigned frame);
    System* m_System;
    std::vector<float> m_Frames;
    SoundPCMReadCallback m_PCMRead = nullptr;
    SoundPCMSetPosCallback m_PCMSetPos = nullptr;
    unsigned m_StreamLength = 0;
    size_t m_BlockStart = 0, m_BlockValid = 0;
    int m_Channels = 1;
    int m_Rate = 48000;
    unsigned m_Mode = 0;
    SoundType m_Type = SOUND_TYPE_UNKNOWN;
    SoundFormat m_Format = SOUND_FORMAT_PCM16;
    float m_DefaultFrequency = 48000;
    float m_DefaultVolume = 1;
    int m_DefaultPriority = 128;
    float m_MinDistance = 1, m_MaxDistance = 10000;
    void* m_UserData = nullptr;
};

// A channel handle: index and generation of a voice. Once the voice ended, was stopped or was
// reused, every call answers ERR_INVALID_HANDLE.
class Channel
{
public:
    Channel() = default;
    bool isNull() const { return m_System == nullptr; }
    bool operator==(const Channel&) const = default;

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result isPlaying(bool* playing) const;
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency) const;
    Result setPan(float pan);
    Result setMute(bool mute);
    Result setPriority(int priority);
    Result getPriority(int* priority) const;
    Result setMode(unsigned mode);
    Result setLoopCount(int count);
    Result setPosition(unsigned position, TimeUnit unit);
    Result getPosition(unsigned* position, TimeUnit unit) const;
    // Start (DELAYTYPE_DSPCLOCK_START) on the sample clock, as high and low words.
    Result setDelay(DelayType type, unsigned hi, unsigned lo);
    Result getDelay(DelayType type, unsigned* hi, unsigned* lo) const;
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group) const;
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DPanLevel(float level);
    Result get3DPanLevel(float* level) const;
    Result set3DSpread(float degrees);
    Result get3DSpread(float* degrees) const;
    Result set3DDopplerLevel(float level);
    Result setLowPassGain(float gain);
    // Full cone angles in degrees and the gain outside the outer cone; the orientation is the
    // direction the cone faces (a zero vector turns the cone off).
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector* orientation);
    Result get3DConeOrientation(Vector* orientation) const;
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties) const;
    Result get3DAttributes(Vector* position, Vector* velocity) const;
    Result getCurrentSound(Sound** sound) const;
    Result setUserData(void* userdata);
    Result getUserData(void** userdata) const;
    // The gain the last update gave the channel's distance and cone attenuation.
    Result getAudibility(float* audibility) const;
    int getIndex() const { return m_Index; }

private:
    friend class System;
    Channel(System* system, int index, unsigned generation) : m_System(system), m_Index(index), m_Generation(generation) {}
    System* m_System = nullptr;
    int m_Index = -1;
    unsigned m_Generation = 0;
};

class ChannelGroup
{
public:
    Result release();
    Result addGroup(ChannelGroup* group);
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setPaused(bool paused);
    Result setMute(bool mute);
    Result getName(char* name, int length) const;
    Result getParent(ChannelGroup** parent) const;
    Result getNumGroups(int* count) const;
    Result getGroup(int index, ChannelGroup** group) const;
    Result stop();
    // Appends the unit to the group's chain (it leaves any group it was in).
    Result addDSP(DSP* dsp);
    Result getNumDSPs(int* count) const;
    Result getDSP(int index, DSP** dsp) const;

private:
    friend class System;
    friend class DSP;
    friend void MixLocked(SystemState&, float*, unsigned);
    friend ChannelGroup* EffectTarget(ChannelGroup*, float&);
    friend bool RunsEffects(const ChannelGroup&);
    ChannelGroup(System* system, const char* name) : m_System(system), m_Name(name) {}
    System* m_System;
    std::string m_Name;
    ChannelGroup* m_Parent = nullptr;
    std::vector<ChannelGroup*> m_Children;
    float m_Volume = 1;
    bool m_Paused = false;
    bool m_Mute = false;
    std::vector<DSP*> m_DSPs;
    std::vector<float> m_Buffer;
};

// Built-in effect types (the engine's kit numbering).
enum DSPType : int
{
    DSP_TYPE_UNKNOWN = 0,
    DSP_TYPE_LOWPASS = 3,    // 0 cutoff Hz, 1 resonance
    DSP_TYPE_HIGHPASS = 5,   // 0 cutoff Hz, 1 resonance
    DSP_TYPE_ECHO = 6,       // 0 delay ms, 1 decay ratio, 2 max channels, 3 dry mix, 4 wet mix
    DSP_TYPE_DISTORTION = 8, // 0 level
    DSP_TYPE_CHORUS = 12,    // 0 dry, 1..3 taps, 4 delay ms, 5 rate Hz, 6 depth, 7 feedback
    DSP_TYPE_SFXREVERB = 17, // 0 dry mB, 1 room, 2 room HF, 3 decay s, 4 decay HF ratio, 5 reflections,
                             // 6 reflections delay, 7 reverb, 8 reverb delay, 9 diffusion, 10 density,
                             // 11 HF reference, 12 room LF, 13 LF reference
};

struct DSPState
{
    DSP* instance = nullptr;
};
// A user DSP's read callback, on the mixer thread: length frames of in (input channels) to out.
// out starts as a copy of in, so a callback that leaves it alone passes the sound unchanged.
typedef Result (*DSPReadCallback)(DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                  int outChannels);
struct DSPDescription
{
    char name[32] = {};
    unsigned version = 0;
    int channels = 0;
    DSPReadCallback read = nullptr;
    void* userdata = nullptr;
};

// An effect unit: processes the mix of the channel group it is added to. Release waits until a
// read callback that is running has returned. A unit outlives its system until released.
class DSP
{
public:
    Result release();
    // Detaches the unit from its group; it stays valid.
    Result remove();
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass) const;
    Result setActive(bool active);
    Result getActive(bool* active) const;
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value) const;
    Result getType(DSPType* type) const;
    Result setUserData(void* userdata);
    Result getUserData(void** userdata) const;

private:
    friend class System;
    friend class ChannelGroup;
    friend void MixLocked(SystemState&, float*, unsigned);
    friend bool RunsEffects(const ChannelGroup&);
    DSP(System* system, DSPType type);
    ~DSP();
    void Process(float* buffer, unsigned frames, int channels, int rate);
    System* m_System;
    DSPType m_Type;
    ChannelGroup* m_Group = nullptr;
    bool m_Bypass = false;
    bool m_Active = true;
    float m_Params[16] = {};
    DSPReadCallback m_Read = nullptr;
    void* m_UserData = nullptr;
    DSPEffect* m_Effect = nullptr;
    std::vector<float> m_In;
};

// The kit's reverb property record; levels in millibels.
struct ReverbProperties
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1;
    int Room = -1000, RoomHF = -100, RoomLF = 0;
    float DecayTime = 1.49F, DecayHFRatio = 0.83F, DecayLFRatio = 1;
    int Reflections = -2602;
    float ReflectionsDelay = 0.007F;
    int Reverb = 200;
    float ReverbDelay = 0.011F;
    float ModulationTime = 0.25F, ModulationDepth = 0;
    float HFReference = 5000, LFReference = 250;
    float Diffusion = 100, Density = 100;
    unsigned Flags = 0x3F;
};

// A 3D reverb: full weight inside its minimum distance from the listener, none past its maximum,
// linear between. The active reverbs drive one reverb bus fed by the channels' room sends.
class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const;
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties) const;
    Result setActive(bool active);
    Result getActive(bool* active) const;

private:
    friend class System;
    friend void ProcessReverbBus(SystemState&, float*, unsigned);
    friend void MixLocked(SystemState&, float*, unsigned);
    explicit Reverb(System* system) : m_System(system) {}
    System* m_System;
    Vector m_Position;
    float m_MinDistance = 0, m_MaxDistance = 0;
    ReverbProperties m_Properties;
    bool m_Active = false;
};

typedef Result (*SystemCallback)(System* system, SystemCallbackType type, void* data1, void* data2);
// Distance attenuation of a custom-rolloff channel; called by System::update on the caller's thread.
typedef float (*RolloffCallback)(Channel channel, float distance);

struct DriverCaps
{
    std::string name = "Default";
    unsigned caps = 0;
    int speakerMode = 2;
};

// Settable for tests: the driver list the kit reports, and failures injected into named calls.
void SetDriverList(const std::vector<DriverCaps>& drivers);
void ResetDriverList();
// The next call of the named System operation (e.g. "init", "setSpeakerMode") answers the result.
void InjectFailure(const char* operation, Result result);
void ClearInjectedFailures();
// The debug level and the memory callbacks, in the shapes the engine calls.
typedef void* (*MemoryAllocCallback)(unsigned size, unsigned type, const char* sourcestr);
typedef void* (*MemoryReallocCallback)(void* ptr, unsigned size, unsigned type, const char* sourcestr);
typedef void (*MemoryFreeCallback)(void* ptr, unsigned type, const char* sourcestr);
Result Debug_SetLevel(int level);
int Debug_GetLevel();
Result Memory_Initialize(void* pool, int length, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, unsigned typeMask);
Result System_Create(System** system);

class System
{
public:
    Result release();
    Result setOutput(OutputType output);
    // After init: the output in use (what autodetect chose); before: the one asked for.
    Result getOutput(OutputType* output) const;
    // The file the WAV writer output writes (before init).
    Result setOutputFile(const char* path);
    Result getNumDrivers(int* count);
    Result getDriver(int* driver) const;
    Result setDriver(int driver);
    Result getDriverCaps(int driver, unsigned* caps, int* controlPanelRate, int* speakerMode);
    Result setSpeakerMode(int speakerMode);
    Result getSpeakerMode(int* speakerMode) const;
    // At most kMaxDSPBufferLength samples per mixer buffer.
    Result setDSPBufferSize(unsigned length, int numBuffers);
    Result getDSPBufferSize(unsigned* length, int* numBuffers) const;
    Result setStreamBufferSize(unsigned size, TimeUnit unit);
    Result setSoftwareFormat(int rate);
    // Mixer rate, output channel count and largest input channel count.
    Result getSoftwareFormat(int* rate, int* outputChannels, int* maxInputChannels) const;
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                   const Vector* up);
    Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up) const;
    Result init(int maxChannels, unsigned flags, void* extraDriverData);
    Result close();
    Result update();
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    // Data is a path (UTF-8, or UTF-16 with MODE_UNICODE), memory (MODE_OPENMEMORY[_POINT]) or
    // the user callbacks' name (MODE_OPENUSER or callbacks in the info).
    Result createDSPByType(DSPType type, DSP** dsp);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createReverb(Reverb** reverb);
    Result createSound(const void* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound);
    // Channel index -1: any free voice; past the voice count the lowest-priority voice is stolen.
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    // Plays the unit's output (from silence in) as a channel of its own; it never ends by itself.
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    Result getDSPClock(unsigned* hi, unsigned* lo) const;
    Result getChannelsPlaying(int* count) const;
    Result getUserData(void** userdata) const;
    Result setUserData(void* userdata);
    // Buffer and WAV-writer outputs: mixes the next frames into out (interleaved at the output's
    // channel count) and advances the clock by them.
    Result mix(float* out, unsigned frames);
    // The extra driver data given to the last init (the device session record); the caller owns it.
    const void* getExtraDriverData() const;
    int getInitMaxChannels() const;
    unsigned getInitFlags() const;
    // Calls the system callback as the device layer would.
    Result notifyDeviceListChanged();

    SystemState* state() { return m_State; }

private:
    friend Result System_Create(System** system);
    friend class Sound;
    friend class Channel;
    friend class ChannelGroup;
    System();
    ~System();
    SystemState* m_State;
};
} // namespace AudioKit
