/*
 * Runs the engine's large ordered sequences: start-up in two halves, clean-up, the completion of a
 * loaded scene, and unloading. The completion functions register the ids of an AwakeFromLoadQueue,
 * load the managers from it unless the scene is additive, and then awaken its objects. An additive
 * load merges its lightmaps into the current settings instead. Code that destroys objects works
 * from lists of instance ids and looks each one up again, because destroying one object can take
 * others with it. Almost everything here acts on global state, such as the managers in their
 * context slots, so the order of the calls matters more than any single call.
 */
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContextLoading.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Misc/LevelLoadingNeighbours.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kDelayedCallAfterLoad = 16;
const int kTerrainScriptClassID = ClassID_MonoScript;
const char* const kTerrainScriptName = "Terrain";
const char* const kMainDataPath = "mainData";

// Set near the end of InitializeEngineGraphics and reset by CleanupEngine, so a repeated start-up
// call does nothing while one after a clean-up runs the whole sequence again.
bool gEngineGraphicsInitialized = false;

// A fresh list of every object's id; each id is looked up again, since an earlier step may have
// taken the object with it.
template<class Step>
void ForEachObject(Step step)
{
    // The ids are a snapshot, so objects created while the steps run are not visited.
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID_Object, &ids, true);
    for (int id : ids)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            step(*object);
}

// The last step shared by a replacing load and the start-up data. Each manager may be absent, in
// which case its step is skipped.
void CompleteSceneTail()
{
    if (Object* physics = GetManagerPtrFromContext(kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerPtr())
        delayedCalls->Update(kDelayedCallAfterLoad);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

// A mode of -1, or one equal to kLightmapsModeCount, gives "Unknown" instead of reading outside
// the name table.
const char* LightmapsModeName(int mode)
{
    // The mode comes from a file.
    return mode >= 0 && mode < LightmapSettings::kLightmapsModeCount ? LightmapSettings::kLightmapsModeNames[mode] : "Unknown";
}
} // namespace

// ---- Start-up and clean-up -------------------------------------------------------------------------

bool InitializeEngineNoGraphics()
{
    // The calling thread becomes the main thread, so this function has to be called on the thread
    // that will run the engine.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeBatchDelete();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Quarn::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    RenderBufferManager::InitRenderBufferManager();
    InitScreenManager();
    InitFloatExceptions();
    InitGUIManager();
    // Class initialisers run after the managers above are set up. Their second half,
    // CallPostInitializeClass, waits for InitializeEngineGraphics.
    Object::CallInitializeClass();
    return true;
}

bool InitializeEngineGraphics(bool)
{
    if (gEngineGraphicsInitialized)
        return true;
    printf_console("Initialize engine version: %s\n", QUARN_VERSION);
    CreateJobScheduler();
    // Procedural materials loaded from now on need the system and its worker.
    CreateSubstanceSystem(true);
    Lumaform::InitLumaform();
    Object::CallPostInitializeClass();
    Quarn::GameObject::InitializeMessageHandlers();
    BuiltinResourceManager::InitializeAllResources();
    Shader::LoadDefaultShaders();
    // Set before the callbacks run, so a callback that calls this function again returns at once
    // instead of repeating the start-up.
    gEngineGraphicsInitialized = true;
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    return true;
}

void CleanupEngine()
{
    // Without a graphics device the device steps are skipped and the rest of the clean-up still
    // runs.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    TextMeshGenerator2::Flush();
    // Deleting a shader keeps its passes' texture combiners: they go first, while the device lives.
    if (IsGfxDevice())
        Shader::ReleaseAllDeviceObjects();
    // Has to come before CleanupAllClasses, since its passes sort the objects by class with
    // IsDerivedFrom. Passing false means DontSave objects are deleted too.
    CleanupAllObjects(false);
    // After every procedural material is gone, so none is left queued.
    DestroySubstanceSystem();
    // The message identifiers' registrations stay: static constructors make them once per process,
    // and a later engine of the process would find no messages to send.
    Object::CleanupAllClasses();
    CleanupShaders();
    RenderBufferManager::CleanupRenderBufferManager();
    CleanupGUIManager();
    DestroyJobScheduler();
    Cursors::CleanupCursors();
    ReleaseScreenManager();
    ReleaseLogHandlers();
    // A later start of the engine in this process sets graphics up again.
    gEngineGraphicsInitialized = false;
}

// Goes from orderly to blunt destruction: game objects first through the high-level destroy, then
// the other objects by direct deletion under the creation lock, and the managers after them.
void CleanupAllObjects(bool keepDontSave)
{
    // This pass leaves DontSave game objects to the next one. Both passes skip persistent objects,
    // which are left to the direct deletions further down.
    ForEachObject([](Object& object) {
        if (object.IsDerivedFrom(ClassID_GameObject) && !object.IsPersistent() && !object.IsDontSave())
            DestroyObjectHighLevel(&object, false);
    });
    ForEachObject([](Object& object) {
        if (object.IsDerivedFrom(ClassID_GameObject) && !object.IsPersistent())
            DestroyObjectHighLevel(&object, false);
    });

    // The managers leave their files before object creation is locked: the persistent manager takes
    // its lock before the creation lock when it reads, so taking them the other way round here
    // would invert the order.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        for (int slot = kManagerCount - 1; slot >= 1; slot--)
            if (Object* manager = GetManagerPtrFromContext(slot))
                persistent->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);

    // From here on objects go without the high-level destroy: nobody may create or register any.
    LockObjectCreation();
    TextMeshGenerator2::Flush();
    if (RenderBufferManager* renderBuffers = GetRenderBufferManagerPtr())
        renderBuffers->Cleanup();
    Lumaform::Pass::DidClearAllTempRenderTextures();

    // Managers are held back in this pass and the next, so the context slots are still filled
    // while ordinary objects are deleted.
    ForEachObject([](Object& object) {
        if (!object.IsDontSave() && !object.IsDerivedFrom(ClassID_GameManager))
            delete_object_internal(&object);
    });
    ForEachObject([keepDontSave](Object& object) {
        if (object.IsDerivedFrom(ClassID_GameManager))
            return;
        const int classID = object.GetClassID();
        // The exact class id is compared, so a class derived from one of these three does not
        // match. With keepDontSave, a DontSave material stays here while a DontSave MonoBehaviour
        // is deleted.
        const bool alwaysDeleted = classID == ClassID_MonoBehaviour || classID == ClassID_MonoScript || classID == ClassID_AssetBundle;
        if (keepDontSave && object.IsDontSave() && !alwaysDeleted)
            return;
        delete_object_internal(&object);
    });
    // Slot 0 is left to the next pass; its manager's destructor empties the slot.
    for (int slot = kManagerCount - 1; slot >= 1; slot--)
    {
        // Slots are emptied from the highest down, so a manager in a lower slot still exists while
        // those above it are deleted.
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        delete_object_internal(manager);
        // Without this a later look-up in the slot would return the deleted manager.
        SetManagerPtrInContext(slot, nullptr);
    }
    // Sweeps up what the passes above left, such as the manager in slot 0 and game managers that
    // sit in no slot.
    ForEachObject([keepDontSave](Object& object) {
        if (!(keepDontSave && object.IsDontSave()))
            delete_object_internal(&object);
    });
    // Materials found here survived the sweep above, so they can only be DontSave ones kept by
    // keepDontSave.
    std::vector<int> materials;
    Object::FindAllDerivedObjects(ClassID_Material, &materials, true);
    for (int id : materials)
        if (Object* material = Object::IDToPointerNoThreadCheck(id))
            static_cast<Quarn::Material*>(material)->ClearProperties();

    // Blocks until the last screenshot writer has ended; object creation is unlocked only after
    // that.
    FinishAllCaptureScreenshot();
    UnlockObjectCreation();
    // The counterpart of InitializeBatchDelete in InitializeEngineNoGraphics; it comes after the
    // last deletion.
    CleanupBatchDelete();
}

// ---- Completing a loaded scene ---------------------------------------------------------------------

void CleanupAfterLoad()
{
    // In a replacing load this runs once the new objects are awake, so the assets they refer to
    // count as in use and survive. True makes script references count as well.
    GarbageCollectSharedAssets(true);
    TextMeshGenerator2::Flush();
    GetRenderBufferManager().GarbageCollect(0);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    // Begin and end are called back to back, so the particle update is complete before the
    // renderers are updated below.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    ParticleEmitter::UpdateAllParticleSystems();
    RenderManager::UpdateAllRenderers();
    CompleteSceneTail();
}

// The last step of each load path, awakening whatever the queue holds. A file the persistent
// manager has in memory or cached is not unloaded; other streams are closed first.
void CompleteAwakeSequence(const std::string& path, AwakeFromLoadQueue& queue)
{
    PersistentManager& manager = GetPersistentManager();
    // The scene file is not needed once its objects are in memory.
    if (!manager.HasMemoryOrCachedSerializedFile(path))
        manager.UnloadStream(path);
    // Every caller has registered the queue's ids before its managers were loaded.
    manager.AwakeAllThreadedObjects(queue);
}

// The start-up variant destroys the old level managers itself before loading new ones. It ends
// with CompleteSceneTail alone, without the asset collection and the particle and renderer updates
// of CleanupAfterLoad.
void CompletePreloadMainData(AwakeFromLoadQueue& queue)
{
    ResetInput();
    DestroyLevelManagers();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    CompleteAwakeSequence(kMainDataPath, queue);
    CompleteSceneTail();
}

// The replacing load. Unlike CompletePreloadMainData it does not destroy the level managers, which
// UnloadGameScene does when the old scene goes.
void CompletePreloadManagerLoadLevel(const std::string& path, AwakeFromLoadQueue& queue)
{
    ResetInput();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    CompleteAwakeSequence(path, queue);
    CleanupAfterLoad();
}

// No managers are loaded, so the current scene's settings stay in force. The merge comes last
// because it destroys the loaded LightmapSettings, which must still exist while the queue is
// awakened.
void PostLoadLevelAdditive(const std::string& path, AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence(path, queue);
    MergeLightmapData(queue);
}

void PostEditorLoadLevelAdditive(const std::string& path, AwakeFromLoadQueue& queue)
{
    PostLoadLevelAdditive(path, queue);
}

// ---- Lightmaps of additive scenes ------------------------------------------------------------------

void MergeLightmapData(AwakeFromLoadQueue& queue)
{
    // Only the first LightmapSettings found in this queue is handled, since the loop returns after
    // it. That object is destroyed even when it brings no lightmaps.
    for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(0))
    {
        Object* object = Object::IDToPointerNoThreadCheck(item.objectPPtr);
        if (object == nullptr || !object->IsDerivedFrom(ClassID_LightmapSettings))
            continue;
        LightmapSettings& loaded = static_cast<LightmapSettings&>(*object);
        LightmapSettings* current = GetLightmapSettingsPtr();
        if (!loaded.GetLightmaps().empty() && current != nullptr && current != &loaded)
        {
            // A difference in mode only causes a warning; the lightmaps are still appended and the
            // current mode is kept.
            if (loaded.GetLightmapsMode() != current->GetLightmapsMode())
            {
                const char* currentName = LightmapsModeName(current->GetLightmapsMode());
                const std::string message = Format(
                    "The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. Will use: %s.",
                    currentName, LightmapsModeName(loaded.GetLightmapsMode()), currentName);
                DebugStringToFile(message.c_str(), 0, "", __LINE__, kWarning);
            }
            // The renderers must be shifted before the append, because the shift is the current
            // lightmap count. With 3 lightmaps present and 2 loaded, indices 0 and 1 become 3 and
            // 4. After the append the count would be 5, and the same indices would become 5 and 6,
            // past the end of the list.
            PatchRendererLightmapIndices(queue);
            current->AppendLightmaps(loaded.GetLightmaps());
        }
        DestroyObjectHighLevel(object, false);
        return;
    }
}

void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue)
{
    // The offset is the number of lightmaps already in place. When it is zero, or there are no
    // current settings, the loaded indices are already right and nothing is changed.
    LightmapSettings* current = GetLightmapSettingsPtr();
    const int offset = current != nullptr ? int(current->GetLightmaps().size()) : 0;
    if (offset == 0)
        return;

    for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(4))
    {
        Object* object = Object::IDToPointerNoThreadCheck(item.objectPPtr);
        if (object == nullptr || !object->IsDerivedFrom(ClassID_Renderer))
            continue;
        Renderer& renderer = static_cast<Renderer&>(*object);
        // Renderers that are not lightmapped keep the index they were loaded with.
        if (renderer.IsLightmappedForRendering())
            renderer.SetLightmapIndexInt(renderer.GetLightmapIndexInt() + offset);
    }

    // Without the built-in terrain script no component can run it.
    Object* terrainScript = GetBuiltinResourceManager().GetResource(kTerrainScriptClassID, kTerrainScriptName);
    if (terrainScript == nullptr)
        return;
    // Terrains are reached through their script components: each one receives the offset in a
    // message instead of having an index set from here.
    for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(AwakeFromLoadQueue::kScriptQueue))
    {
        Object* object = Object::IDToPointerNoThreadCheck(item.objectPPtr);
        if (object == nullptr || !object->IsDerivedFrom(ClassID_MonoBehaviour))
            continue;
        // Compares the script object itself, not its name, so another script that happens to be
        // called "Terrain" is not matched. A component without a script is skipped too.
        if (static_cast<Object*>(static_cast<MonoBehaviour*>(object)->GetScript()) != terrainScript)
            continue;
        MessageData data;
        data.SetInt(offset);
        Quarn::SendMessageDirect(*object, kShiftLightmapIndex, data);
    }
}

void VerifyNothingIsPersistentInLoadedScene(const std::string&)
{
}

void ValidateNoSceneObjectsAreLoaded(bool)
{
}

// ---- Unloading the scene ---------------------------------------------------------------------------

void CollectSceneGameObjects(dynamic_array<int>& instanceIDs)
{
    // Ids are appended to the caller's list, which is not cleared first. They are ids and not
    // pointers because UnloadGameScene destroys whole hierarchies while walking the list, which
    // would leave pointers dangling.
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID_GameObject, &gameObjects, true);
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && !object->IsDontSave())
            instanceIDs.push_back(object->GetInstanceID());
}

void UnloadGameScene()
{
    const ProfileTimeFormat start = GetProfileTicks();

    dynamic_array<int> sceneObjects(kMemTempAlloc);
    CollectSceneGameObjects(sceneObjects);
    // Roots first: each takes its whole hierarchy with it.
    for (int id : sceneObjects)
    {
        // A null here is normal: an earlier root may have taken this object with it.
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr || !object->IsDerivedFrom(ClassID_GameObject))
            continue;
        Transform* transform = static_cast<Quarn::GameObject*>(object)->QueryComponentTransform();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectHighLevel(object, false);
    }
    // Takes what the root loop left, such as game objects without a Transform, or children whose
    // root is DontSave and so was never collected.
    for (int id : sceneObjects)
        DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(id), false);

    // Level managers go after the game objects, so they still exist while the components are being
    // destroyed.
    dynamic_array<int> levelManagers(kMemTempAlloc);
    CollectLevelGameManagers(levelManagers);
    for (int id : levelManagers)
        DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(id), false);

    GlobalCallbacks::Get().didUnloadScene.Invoke();

    // The measured time includes the didUnloadScene callbacks. The value is converted as
    // nanoseconds: 2,500,000 becomes 0.0025 seconds and is printed as 2.5 ms.
    const ProfileTimeFormat elapsed = GetProfileTime(GetProfileTicks() - start);
    printf_console("UnloadTime: %f ms\n", double(float(double(elapsed) * 1e-9) * 1000.0f));
}
