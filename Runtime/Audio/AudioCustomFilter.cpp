/*
 * Runs a script behaviour's audio filter method inside a kit DSP and supplies the script arrays
 * that carry the samples. Once a filter has its DSP, the kit calls readCallback, which copies the
 * input into an array, invokes the owner's method and copies the result out. Filters register
 * themselves in a list, so a kit shut-down can release their DSPs while the filters live on and
 * make new ones through GetOrCreateDSP. The buffer manager keeps one array of a fixed length, so
 * that blocks of that length need no new allocation.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Internal/AudioUtility.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Null when the scripting manager or its float class is not there; callers test for it.
ScriptingArray* NewFloatArray(size_t length)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClass* single = manager ? manager->GetCommonClasses().system_Single : nullptr;
    return single ? scripting_array_new(single, int(sizeof(float)), length) : nullptr;
}

float* FloatsOf(ScriptingArray* array)
{
    return static_cast<float*>(scripting_array_element_ptr(array, 0, int(sizeof(float))));
}
} // namespace

namespace
{
// Every live script filter, so the kit's shut-down reaches them all (main thread only).
std::vector<AudioCustomFilterDSP*>& LiveFilters()
{
    static std::vector<AudioCustomFilterDSP*> filters;
    return filters;
}
} // namespace

AudioCustomFilterDSP::AudioCustomFilterDSP(MonoBehaviour* owner) : m_Owner(owner)
{
    // An atomic copy of the owner's enabled state, so that readCallback need not ask the behaviour
    // for it on the kit's thread.
    m_Enabled.store(owner && owner->GetEnabled());
    LiveFilters().push_back(this);
    Init();
}

AudioCustomFilterDSP::~AudioCustomFilterDSP()
{
    // The DSP's user data points at this object, so the DSP is released before the object goes
    // away.
    Cleanup();
    std::vector<AudioCustomFilterDSP*>& filters = LiveFilters();
    filters.erase(std::remove(filters.begin(), filters.end(), this), filters.end());
}

void AudioCustomFilterDSP::CleanupAll()
{
    // The filters stay in the list with a null DSP, ready to be initialised again.
    for (AudioCustomFilterDSP* filter : LiveFilters())
        filter->Cleanup();
}

void AudioCustomFilterDSP::Init()
{
    if (!m_DSP)
    {
        AudioManager* manager = GetAudioManagerPtr();
        // Without a manager or system m_DSP stays null, and GetOrCreateDSP tries again on its next
        // call.
        if (AudioKit::System* system = manager ? manager->GetFMODSystem() : nullptr)
        {
            AudioKit::DSPDescription description;
            description.read = &readCallback;
            description.userdata = this;
            LogKitError(system->createDSP(&description, &m_DSP));
            // A new script DSP starts bypassed; its owner applies its enabled state.
            if (m_DSP)
                m_DSP->setBypass(true);
        }
    }
    m_Domain = scripting_domain_get();
}

AudioKit::DSP* AudioCustomFilterDSP::GetOrCreateDSP()
{
    if (!m_DSP)
        Init();
    return m_DSP;
}

void AudioCustomFilterDSP::Cleanup()
{
    if (!m_DSP)
        return;
    // The source is stopped while the DSP still exists, and only then is the DSP released.
    if (m_PlayingSource)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    LogKitError(m_DSP->release());
    m_DSP = nullptr;
}

AudioKit::Result AudioCustomFilterDSP::readCallback(AudioKit::DSPState* state, float* in, float* out, unsigned length,
                                                    int inChannels, int)
{
    void* userData = nullptr;
    state->instance->getUserData(&userData);
    AudioCustomFilterDSP* filter = static_cast<AudioCustomFilterDSP*>(userData);
    // Every early exit returns OK without writing to the output buffer.
    if (!filter || !filter->m_Enabled.load(std::memory_order_acquire))
        return AudioKit::OK;
    ScopedThreadAttach attach(filter->m_Domain);
    if (!attach.IsAttached())
        return AudioKit::OK;
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBufferManager* buffers = manager ? manager->GetScriptBufferManager() : nullptr;
    // The length is in frames: 1024 frames of 2 channels are 2048 floats. A negative channel count
    // becomes 0 and fetches no array.
    const unsigned n = length * unsigned(std::max(inChannels, 0));
    ScriptingArray* array = nullptr;
    if (buffers && n > 0)
        buffers->GetDSPFilterArray(n, array);
    if (!array)
        return AudioKit::OK;
    std::memcpy(FloatsOf(array), in, sizeof(float) * n);
    MonoBehaviour* owner = filter->m_Owner;
    ScriptingObject* instance = owner->GetInstance();
    if (!instance)
        return AudioKit::OK;
    ScriptingInvocation invocation(owner->GetMethod(MonoScriptCache::kAudioFilterRead));
    invocation.target = instance;
    invocation.logContextInstanceID = owner->GetInstanceID();
    invocation.AddArray(array);
    invocation.AddInt(inChannels);
    ScriptingException* exception = nullptr;
    invocation.Invoke(&exception);
    // After a script exception the array may be half processed, so it is not copied out.
    if (!exception)
        std::memcpy(out, FloatsOf(array), sizeof(float) * n);
    return AudioKit::OK;
}

AudioScriptBufferManager::AudioScriptBufferManager(unsigned length)
{
    Init(length);
}

AudioScriptBufferManager::~AudioScriptBufferManager()
{
    if (m_FilterArrayHandle)
        scripting_gchandle_free(m_FilterArrayHandle);
}

void AudioScriptBufferManager::Init(unsigned length)
{
    m_Length = length;
    m_FilterArray = NewFloatArray(length);
    // The handle keeps the array alive: the garbage collector does not count the plain pointer in
    // m_FilterArray as a reference.
    if (m_FilterArray)
        m_FilterArrayHandle = scripting_gchandle_new(reinterpret_cast<ScriptingObject*>(m_FilterArray));
}

void AudioScriptBufferManager::GetDSPFilterArray(unsigned length, ScriptingArray*& array)
{
    // Only an exact match shares the array, because script sees the array's own length and a
    // longer one would show samples outside the block.
    if (length == m_Length && m_FilterArray)
    {
        array = m_FilterArray;
        return;
    }
    array = NewFloatArray(length);
    // A new array starts with the shared one's samples, up to the shorter length: asking for 512
    // when m_Length is 2048 copies 512.
    if (array && m_FilterArray)
        std::memcpy(FloatsOf(array), FloatsOf(m_FilterArray), sizeof(float) * std::min(length, m_Length));
}
