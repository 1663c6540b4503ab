#pragma once

// The per-class record shared by every script component and script asset of one script class: the
// script type, the method of each message slot (checked and reported once, when the cache is built)
// and all instance methods by name. The scripting manager files caches by the hash of the class
// identity, so one class is analysed once while anything uses it.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoScriptType.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
struct CachedSerializationData;

class MonoScriptCache
{
public:
    // Fixed slots; message slots follow at kMessageSlotBase + message id.
    enum Slot
    {
        kUpdate = 0,
        kLateUpdate,
        kFixedUpdate,
        kAwake,
        kStart,
        kMain,
        kRenderObject,
        kOnEnable,
        kOnDisable,
        kOnDisableINTERNAL,
        kCoroutineStart,
        kCoroutineMain,
        kRenderImageFilter,
        kDrawGizmos,
        kGUI,
        kValidateProperties,
        kSerializeNetView,
        kNetworkInstantiate,
        kOnDestroy,
        kAudioFilterRead,
        kOnDidApplyAnimationProperties,
        kMessageSlotBase
    };
    typedef std::map<std::string, ScriptingMethodOxbind> MethodMap;

    // Count 1, type "not initialised".
    MonoScriptCache(ScriptingClass* klass, uint32_t key);
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    void Retain() const;
    // The last reference frees the cache; otherwise the scripting manager drops its filed reference
    // once only it holds one.
    void Release() const;
    int RefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    ScriptingClass* klass;
    std::vector<ScriptingMethodOxbind> methods;
    MethodMap methodCache;
    int scriptType;
    uint32_t key;
    // The class's serialization command queues, built on first need (null until then) and installed
    // by compare-and-swap: two threads may fill it at once.
    mutable std::atomic<CachedSerializationData*> serializationData;

    ScriptingMethodOxbind GetMethod(int slot) const
    {
        return size_t(slot) < methods.size() ? methods[size_t(slot)] : ScriptingMethodOxbind();
    }

private:
    mutable std::atomic<int> m_RefCount;
};

// "assembly:namespace:class", or "ClassNotFound" for null.
std::string BuildScriptClassId(ScriptingClass* klass);
std::string BuildScriptClassId(const std::string& assemblyName, const std::string& nameSpace, const std::string& className);
uint32_t ScriptClassKey(const std::string& classIdentity);

// The class's cache, filed with the scripting manager and retained once for the caller, who releases
// it. Lookup, creation, filing and the caller's retain happen under the registry's lock, so no
// concurrent release can free the cache in between. `context` names the object in reports.
MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClass* klass, Object* context);
// Builds a cache without filing it (count 1, owned by the caller).
MonoScriptCache* BuildMonoScriptCache(ScriptingClass* klass, uint32_t key, Object* context);

// The text users log for an invalid type; empty for valid types and unknown values.
std::string FormatScriptTypeError(int type, const std::string& className);
// The name of a fixed slot.
const char* MonoScriptCacheSlotName(int slot);
