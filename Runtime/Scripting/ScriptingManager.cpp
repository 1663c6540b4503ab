/*
 * Keeps two things for the engine: a two-way map between engine class ids and script classes, and
 * a shared table of script caches. RebuildClassIDToScriptingClass fills both directions of the map
 * in one pass, and the two lookups then only read them, without a lock. The cache table is guarded
 * by its own mutex and owns one reference to each cache it files. A cache is built on first
 * request, handed out with an extra reference, and leaves the table once a release notice finds
 * that the table's reference is the only one left.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
// The script class of exactly this engine class: a class of its name in the engine assembly's
// namespaces that derives from QuarnEngine.Object.
ScriptingClass* FindScriptingClassForClassID(int classID, ScriptingClass* boundClass)
{
    if (boundClass == nullptr)
        return nullptr;
    const std::string& name = Object::ClassIDToString(classID);
    if (name.empty())
        return nullptr;
    const char* const nameSpaces[] = {kEngineNameSpace, kEngineAudioNameSpace};
    for (const char* nameSpace : nameSpaces)
    {
        ScriptingClass* klass = scripting_class_from_fullname(kEngineAssemblyName, nameSpace, name.c_str());
        // The first namespace that has the name decides. A class found there that does not derive
        // from the bound class gives null, and the next namespace is not tried.
        if (klass != nullptr)
            return scripting_class_is_subclass_of(klass, boundClass) ? klass : nullptr;
    }
    return nullptr;
}
}

// Recursive: building a cache logs, and a log preprocessor may reach back into scripting.
struct ScriptingManager::ScriptCacheTable
{
    std::recursive_mutex mutex;
    std::map<uint32_t, MonoScriptCache*> caches;
};

// The class map starts empty: until RebuildClassIDToScriptingClass has run,
// ClassIDToScriptingClass gives null and ClassIDForScriptingClass gives -1.
ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ScriptCaches(new ScriptCacheTable)
{
    SetManagerPtrInContext(kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    // Users still holding a cache keep it alive; the table gives up its own references.
    std::map<uint32_t, MonoScriptCache*> caches;
    {
        std::lock_guard<std::recursive_mutex> lock(m_ScriptCaches->mutex);
        // Entries are moved out under the lock and released after it, so no Release runs with the
        // lock held or meets a half-emptied table.
        caches.swap(m_ScriptCaches->caches);
    }
    // The slot is cleared only while it still points here; a manager that has since taken the slot
    // stays registered.
    if (GetManagerPtrFromContext(kMonoManager) == this)
        SetManagerPtrInContext(kMonoManager, nullptr);
    for (auto& entry : caches)
        entry.second->Release();
}

MonoScriptCache* ScriptingManager::FindOrCreateScriptCacheRetained(ScriptingClass* klass, uint32_t key, Object* context)
{
    // Held through the build as well, so two threads that miss on the same key cannot both build:
    // the second waits, then finds the filed cache.
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCaches->mutex);
    auto found = m_ScriptCaches->caches.find(key);
    if (found != m_ScriptCaches->caches.end())
    {
        found->second->Retain();
        return found->second;
    }
    // Count 1 is the table's; the caller gets a second.
    MonoScriptCache* cache = BuildMonoScriptCache(klass, key, context);
    m_ScriptCaches->caches[key] = cache;
    cache->Retain();
    return cache;
}

MonoScriptCache* ScriptingManager::GetMonoScriptCache(uint32_t key)
{
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCaches->mutex);
    auto found = m_ScriptCaches->caches.find(key);
    return found != m_ScriptCaches->caches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCaches->mutex);
    // emplace leaves an existing entry alone and reports false, so a second cache with the same
    // key is neither filed nor retained.
    if (m_ScriptCaches->caches.emplace(cache->key, cache).second)
        cache->Retain();
}

void ScriptingManager::NotifyScriptCacheRelease(uint32_t key)
{
    MonoScriptCache* dropped = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_ScriptCaches->mutex);
        auto found = m_ScriptCaches->caches.find(key);
        // The caller has already given up its reference. With two users the count is 3: the first
        // release leaves 2 and the entry stays, the second leaves 1, the table's own, and the
        // entry goes.
        if (found == m_ScriptCaches->caches.end() || found->second->RefCount() > 1)
            return;
        dropped = found->second;
        m_ScriptCaches->caches.erase(found);
    }
    // Out of the table, so no finder can hand it out any more: the table's reference is the last.
    dropped->Release();
}

int ScriptingManager::GetScriptCacheCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCaches->mutex);
    return int(m_ScriptCaches->caches.size());
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID_Object, classIDs, false);
    std::sort(classIDs.begin(), classIDs.end());

    // The ids are sorted, so the last one sets the size: ids 0, 4 and 10 give 11 slots, and the
    // slots of unused ids stay null. With no ids there is one null slot.
    const int size = classIDs.empty() ? 1 : classIDs.back() + 1;
    m_ClassIDToScriptingClass.assign(size_t(size), nullptr);
    m_ScriptingClassToClassID.clear();

    ScriptingClass* boundClass = scripting_class_from_fullname(kEngineAssemblyName, kEngineNameSpace, "Object");
    for (int classID : classIDs)
    {
        int id = classID;
        ScriptingClass* klass = FindScriptingClassForClassID(id, boundClass);
        // Climbs to the nearest base that has a script class. The slot stays null when even Object
        // has none or the chain ends in a negative id.
        while (klass == nullptr && id != ClassID_Object)
        {
            id = Object::GetSuperClassID(id);
            if (id < 0)
                break;
            klass = FindScriptingClassForClassID(id, boundClass);
        }
        m_ClassIDToScriptingClass[size_t(classID)] = klass;
        // Only an exact match enters the reverse map. A class that borrowed its base's script
        // class is left out, or that script class could map back to the derived id.
        if (ScriptingClass* own = FindScriptingClassForClassID(classID, boundClass))
            m_ScriptingClassToClassID.push_back(std::make_pair(own, classID));
    }

    // Ordered by class address for the binary search in ClassIDForScriptingClass. Pairs were added
    // by ascending id and the sort is stable, so of (K, 7) and (K, 12) the erase below keeps (K,
    // 7).
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const std::pair<ScriptingClass*, int>& a, const std::pair<ScriptingClass*, int>& b) {
                         return a.first < b.first;
                     });
    m_ScriptingClassToClassID.erase(std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                                                [](const std::pair<ScriptingClass*, int>& a,
                                                   const std::pair<ScriptingClass*, int>& b) { return a.first == b.first; }),
                                    m_ScriptingClassToClassID.end());
}

ScriptingClass* ScriptingManager::ClassIDToScriptingClass(int classID)
{
    // The sign is tested first, because a negative id cast to size_t would become a huge index.
    if (classID < 0 || size_t(classID) >= m_ClassIDToScriptingClass.size())
        return nullptr;
    return m_ClassIDToScriptingClass[size_t(classID)];
}

int ScriptingManager::ClassIDForScriptingClass(ScriptingClass* klass)
{
    auto found = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                                  [](const std::pair<ScriptingClass*, int>& entry, ScriptingClass* key) { return entry.first < key; });
    // lower_bound gives the first entry not below the key, which may belong to another class,
    // hence the equality test.
    if (found == m_ScriptingClassToClassID.end() || found->first != klass)
        return -1;
    return found->second;
}

ScriptingObject* ScriptingManager::CreateInstance(ScriptingClass* klass)
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

ScriptingManager& GetScriptingManager()
{
    return *static_cast<ScriptingManager*>(GetManagerFromContext(kMonoManager));
}

ScriptingManager* GetScriptingManagerPtr()
{
    return static_cast<ScriptingManager*>(GetManagerPtrFromContext(kMonoManager));
}
