/*
 * Replaces the running level with another and records which one is current, in the single
 * LevelLoading object that GetLevelLoading returns. GetLevelAndAssetPath turns a name or index
 * into file paths; for a level held by a bundle it also parks the name, which LoadLevel adopts
 * when it is called with a negative index. LoadLevel flags what the kept objects refer to, unloads
 * the old scene, completes the new one and then notifies the game objects. The first level takes
 * its own route, which resets this state and blocks until loading is done.
 */
#include "Runtime/Misc/LevelLoading.h"

#include <set>

#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContextLoading.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerNeighbours.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const double kLevelLoadingLoopSleep = 0.02;

bool HasKeepMark(const Object& object)
{
    return (object.GetHideFlags() & Object::kDontSave) != 0;
}

// Changes the kDontSave flag alone; the object's other hide flags survive both setting and
// clearing.
void SetKeepMark(Object& object, bool keep)
{
    const int flags = object.GetHideFlags();
    object.SetHideFlags(keep ? flags | Object::kDontSave : flags & ~Object::kDontSave);
}
} // namespace

LevelLoading& GetLevelLoading()
{
    static LevelLoading levelLoading;
    return levelLoading;
}

namespace
{
// The list's memory belongs to the memory manager, which goes at run-time clean-up, before the
// process-wide object does.
void ReleaseLevelLoadingMemory()
{
    // The swap hands the buffer to a local, whose destructor frees it here; clearing the list
    // would leave its memory allocated.
    dynamic_array<int> released;
    released.swap(GetLevelLoading().dontDestroyOnLoad);
}
RegisterRuntimeInitializeAndCleanup s_LevelLoadingCallbacks(nullptr, &ReleaseLevelLoadingMemory);
} // namespace

void LevelLoading::ResetLoadLevel(int level)
{
    dontDestroyOnLoad.clear();
    loadedLevel = level;
    loadedLevelIsNamed = false;
    loadedLevelName.clear();
    pendingLevelName.clear();
}

void LevelLoading::LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    KeyboardOnScreen::Hide();

    // Vanished entries are replaced by the last one, which is examined next: the walk stays linear.
    std::set<int> collected;
    for (size_t i = 0; i < dontDestroyOnLoad.size();)
    {
        Object* object = Object::IDToPointerNoThreadCheck(dontDestroyOnLoad[i]);
        if (object == nullptr)
        {
            dontDestroyOnLoad[i] = dontDestroyOnLoad.back();
            dontDestroyOnLoad.pop_back();
            continue;
        }
        CollectPPtrs(*object, &collected);
        ++i;
    }
    // Records just the objects whose flag this call sets. If ids 10 and 12 are collected and 12
    // already carries the flag, only 10 is listed, so 12 still has it after the unload.
    dynamic_array<int> marked(kMemTempAlloc);
    for (int id : collected)
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object != nullptr && !HasKeepMark(*object))
        {
            marked.push_back(id);
            SetKeepMark(*object, true);
        }
    }

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    // The marks must be in place across this call and may come off only afterwards.
    UnloadGameScene();

    // Resolved from ids again, since an object can be gone once the scene has been unloaded.
    for (int id : marked)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            SetKeepMark(*object, false);

    // Updated before the load completes, so code that runs while the new level awakens already
    // reads the new index or name.
    loadedLevel = levelIndex;
    loadedLevelIsNamed = false;
    if (levelIndex < 0)
    {
        loadedLevelIsNamed = true;
        // The parked name is consumed once: with "Cave" pending and index -1, "Cave" becomes the
        // loaded name and the pending one is emptied.
        loadedLevelName = pendingLevelName;
        pendingLevelName.clear();
    }

    CompletePreloadManagerLoadLevel(levelPath, queue);

    // Sent after the load has completed, so active objects of the new level receive it along with
    // the kept ones. For a level loaded by name the value is the negative index.
    MessageData data;
    data.SetInt(levelIndex);
    SendMessageToEveryone(kLevelWasLoaded, data);

    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void DontDestroyOnLoad(Object& object)
{
    // Stores the id, not a pointer, so an object destroyed later is simply dropped at the next
    // level load. A second call for the same object adds a second entry, which is harmless because
    // references are gathered in a set.
    GetLevelLoading().dontDestroyOnLoad.push_back(object.GetInstanceID());
}

bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->HasMemoryOrCachedSerializedFile("BuildPlayer-" + levelName);
}

// An index of -1 means lookup by name, where a bundle wins over the build settings. "Cave" in a
// bundle gives "BuildPlayer-Cave" and "BuildPlayer-Cave.sharedAssets" with a loaded index of -1;
// build index 3 gives its settings path and "sharedassets3.assets". The output pointers are
// written unconditionally and must not be null.
bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* levelPath, std::string* assetPath,
                          int* loadedIndex)
{
    levelPath->clear();
    assetPath->clear();
    *loadedIndex = -1;

    const BuildSettings* settings = GetBuildSettingsPtr();
    std::string candidate;
    if (levelIndex == -1)
    {
        if (GetHasLateBoundLevelFromAssetBundle(levelName))
        {
            *levelPath = "BuildPlayer-" + levelName;
            *assetPath = "BuildPlayer-" + levelName + ".sharedAssets";
            GetLevelLoading().pendingLevelName = levelName;
            return true;
        }
        levelIndex = settings != nullptr ? settings->GetLevelIndex(QuarnStr(levelName.c_str())) : -1;
    }
    if (settings != nullptr)
        candidate = settings->GetLevelPathName(levelIndex).c_str();

    // A level listed in the settings is still refused when its file does not exist.
    if (!candidate.empty() && IsFileCreated(candidate))
    {
        *levelPath = candidate;
        *loadedIndex = levelIndex;
        *assetPath = Format("sharedassets%d.assets", levelIndex);
        return true;
    }
    ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
                       "To add a level to the build settings use the menu File->Build Settings...",
                       levelName.c_str(), levelIndex));
    return false;
}

void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    GetLevelLoading().LoadLevel(levelIndex, levelPath, queue);
}

void PlayerLoadFirstLevel()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    LoadManagers(queue);
    PlayerStartFirstLevel();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

void PlayerStartFirstLevel()
{
    // Reset ahead of the load: done afterwards, it would discard objects that registered
    // themselves in dontDestroyOnLoad while the level was awakening.
    GetLevelLoading().ResetLoadLevel(0);
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadMainData, true);
    // Makes the load synchronous; the operation is released only once this wait is over.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (operation != nullptr)
        operation->Release();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

int PlayerGetLoadedLevel()
{
    return GetLevelLoading().loadedLevel;
}

std::string PlayerGetLoadedLevelName()
{
    const LevelLoading& levels = GetLevelLoading();
    if (levels.loadedLevel >= 0)
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr ? std::string(settings->GetLevelName(levels.loadedLevel).c_str()) : std::string();
    }
    // A negative index without a recorded name gives an empty string.
    return levels.loadedLevelIsNamed ? levels.loadedLevelName : std::string();
}

int PlayerGetLevelCount()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

void LevelLoadingLoop()
{
    Thread::Sleep(kLevelLoadingLoopSleep);
}
