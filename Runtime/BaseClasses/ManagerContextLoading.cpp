/*
 * Fills the manager context, a table of slots that each expect one class, from a file, from
 * managers already in memory, or from newly produced objects. The two Player functions index the
 * global managers stored in a file and load them slot by slot; they return an error text, which is
 * empty on success. LoadManagers works on objects awakened through a queue and produces the ones
 * that are missing. The remaining functions gather the level managers held in the slots and
 * destroy them.
 */
#include "Runtime/BaseClasses/ManagerContextLoading.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// (class id, instance id) of every global manager stored in a file, sorted by class id.
typedef std::vector<std::pair<int, int> > GlobalManagerIndex;

GlobalManagerIndex ExtractGlobalManagers(const std::string& path)
{
    GlobalManagerIndex index;
    PersistentManager& persistentManager = GetPersistentManager();
    // The lock covers both the file lookup and the mapping of file ids to instance ids. When there
    // is no serialized file for the path, the index stays empty and later lookups find nothing.
    persistentManager.Lock();
    if (SerializedFile* file = persistentManager.GetSerializedFileInternal(path))
    {
        std::vector<int> fileIDs;
        file->GetAllFileIDs(&fileIDs);
        for (int fileID : fileIDs)
        {
            const int classID = file->GetClassID(fileID);
            if (Object::IsDerivedFromClassID(classID, ClassID_GlobalGameManager))
                index.push_back(std::make_pair(classID, persistentManager.GetInstanceIDFromPathAndFileID(path, fileID)));
        }
        // LoadManager's binary search needs this order. The sort is stable, so among managers of
        // one class the first one the file listed stays first and is the one loaded.
        std::stable_sort(index.begin(), index.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    }
    persistentManager.Unlock();
    return index;
}

// Reads (and awakens) the stored manager of the class; null when the file has none.
Object* LoadManager(const GlobalManagerIndex& index, int classID)
{
    // No id sorts below INT_MIN, so the search lands on the first entry of the class. With entries
    // (5, 20), (5, 8), (9, 4), class 5 gives id 20, while class 7 lands on (9, 4) and is turned
    // down by the class check.
    GlobalManagerIndex::const_iterator found =
        std::lower_bound(index.begin(), index.end(), std::make_pair(classID, INT_MIN));
    if (found == index.end() || found->first != classID)
        return nullptr;
    return PPtr<Object>(found->second);
}

// Stands in for a manager that was not found: it is reset before it awakens and is then named
// after its class. Null when the class cannot be produced.
Object* ProduceManagerFromCode(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(Object::ClassIDToString(classID).c_str());
    return manager;
}

// -1 marks a slot without a class; the loops that fill the whole table leave such a slot null.
int SlotClassID(int slot)
{
    return GetManagerContext().m_ManagerClassIDs[slot];
}

// Refills every slot from the loaded managers whose class derives from the slot's class; reports
// global slots with none or several candidates.
void ResetManagerContextFromLoaded(std::string& error)
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID_GameManager, &managers, false);
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SetManagerPtrInContext(slot, nullptr);
        const int classID = SlotClassID(slot);
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        for (Object* manager : managers)
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++count;
            }
        // Only a count of exactly 1 fills the slot. With two matches it stays null, although found
        // holds the last one. Slots from kGlobalManagerCount up may stay null without a report.
        if (count == 1)
            SetManagerPtrInContext(slot, found);
        else if (slot < kGlobalManagerCount)
            error += (count == 0 ? " Missing " : " Too many instances of ") + Object::ClassIDToString(classID);
    }
}
}

std::string PlayerLoadSettingsAndInput(const std::string& path)
{
    const GlobalManagerIndex index = ExtractGlobalManagers(path);
    const int slots[] = {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings};
    for (int i = 0; i < int(sizeof(slots) / sizeof(slots[0])); ++i)
    {
        const int slot = slots[i];
        Object* manager = LoadManager(index, SlotClassID(slot));
        // Stored before the check, so after a failure this slot holds whatever was loaded, the
        // slots handled earlier stay filled and the later ones are untouched.
        SetManagerPtrInContext(slot, manager);
        if (manager == nullptr || !manager->IsDerivedFrom(SlotClassID(slot)))
            return Format("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const char* path)
{
    const GlobalManagerIndex index = ExtractGlobalManagers(path);
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int classID = SlotClassID(slot);
        if (classID == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        Object* manager = LoadManager(index, classID);
        if (manager == nullptr)
        {
            manager = ProduceManagerFromCode(classID);
            printf_console("Loading manager failed, creating from code %d\n", classID);
        }
        SetManagerPtrInContext(slot, manager);
    }

    // The slots are rebuilt from all loaded managers, which brings out duplicates that the loop
    // above cannot see. Any error returns before DoneLoadingManagers is called.
    std::string error;
    ResetManagerContextFromLoaded(error);
    if (!error.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", error.c_str());
    GetPersistentManager().DoneLoadingManagers();
    return std::string();
}

void LoadManagers(AwakeFromLoadQueue& queue)
{
    // The queue is awakened and emptied first, so that the search below sees managers that have
    // already awakened.
    queue.PersistentManagerAwakeFromLoad(0, AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded), nullptr);
    queue.ClearQueue(0);

    // Grouped by exact class, each group ordered by address.
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID_GameManager, &managers, false);
    // Sorting by class first puts duplicates side by side for the check below. std::less gives a
    // total order even for unrelated pointers, which the plain operator does not promise.
    std::sort(managers.begin(), managers.end(), [](Object* a, Object* b) {
        return a->GetClassID() != b->GetClassID() ? a->GetClassID() < b->GetClassID() : std::less<Object*>()(a, b);
    });

    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SetManagerPtrInContext(slot, nullptr);
        const int classID = SlotClassID(slot);
        if (classID == -1)
            continue;
        // Matches the exact class, whereas ResetManagerContextFromLoaded also accepts derived
        // ones. Managers produced in this loop are not in the list; they go straight into their
        // slot.
        std::vector<Object*>::const_iterator first = std::find_if(managers.begin(), managers.end(),
                                                                  [classID](Object* m) { return m->GetClassID() == classID; });
        if (first == managers.end())
        {
            SetManagerPtrInContext(slot, ProduceManagerFromCode(classID));
            continue;
        }
        std::vector<Object*>::const_iterator next = first + 1;
        // A duplicate is reported but does not stop the loading: the manager with the lowest
        // address takes the slot.
        if (next != managers.end() && (*next)->GetClassID() == classID)
            ErrorString("Multiple managers are loaded of type: " + Object::ClassIDToString(classID));
        SetManagerPtrInContext(slot, *first);
    }
}

// Appends to the array without clearing it; empty slots and global managers are passed over.
void CollectLevelGameManagers(dynamic_array<int>& instanceIDs)
{
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        Object* manager = GetManagerFromContext(slot);
        if (manager != nullptr && manager->IsDerivedFrom(ClassID_LevelGameManager))
            instanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    // Ids are gathered before anything is destroyed, so the walk over the slots is finished by
    // then. Each pointer is looked up just before its own destruction instead of being held across
    // the earlier ones.
    dynamic_array<int> levelManagers(kMemDynamicArray);
    CollectLevelGameManagers(levelManagers);
    for (int instanceID : levelManagers)
        DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(instanceID), false);
}
