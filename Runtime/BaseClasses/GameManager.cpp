/*
 * Holds the manager context, a table indexed by slot, and the flag that tells whether the world is
 * playing. ManagerContextInitializeClasses fills in the class ids from the slot names,
 * SetManagerPtrInContext puts a manager in its slot, and the getters read it from there. The table
 * does not own the managers: it stores plain pointers, which the GameManager destructor clears.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(GameManager)
IMPLEMENT_CLASS(GlobalGameManager)
IMPLEMENT_CLASS(LevelGameManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(GlobalGameManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(LevelGameManager)

namespace
{
ManagerContext gContext;
bool gWorldIsPlaying = true;

// The index is the slot number, so the order must follow ManagerContextSlot: entry 17,
// SceneSettings, is the first one past the global managers.
const char* const kSlotClassNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshLayers",
    "Physics2DSettings", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings",
    "NavMeshSettings",
};

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < kManagerCount;
}
}

GameManager::~GameManager()
{
    // Compared by address, so a slot already given to a replacement keeps it.
    for (Object*& manager : gContext.m_Managers)
        if (manager == this)
            manager = nullptr;
}

char const* GlobalGameManager::GetName() const
{
    return GetClassName().c_str();
}

char const* LevelGameManager::GetName() const
{
    return GetClassName().c_str();
}

const char* GetManagerContextSlotClassName(int slot)
{
    // An out-of-range slot gives an empty string here, where the pointer accessors assert.
    return IsValidSlot(slot) ? kSlotClassNames[slot] : "";
}

void ManagerContextInitializeClasses()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        gContext.m_ManagerClassIDs[slot] = -1;
    // The lookup goes by name, so the classes must be registered before this runs.
    for (int slot = 0; slot < kManagerCount; ++slot)
        gContext.m_ManagerClassIDs[slot] = Object::StringToClassID(kSlotClassNames[slot]);
}

const ManagerContext& GetManagerContext()
{
    return gContext;
}

Object* GetManagerFromContext(int slot)
{
    AssertMsg(IsValidSlot(slot), "Manager context slot %d is out of range", slot);
    return gContext.m_Managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return GetManagerFromContext(slot);
}

Object* GetGameManagerIfExists(int slot)
{
    return GetManagerFromContext(slot);
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    AssertMsg(IsValidSlot(slot), "Manager context slot %d is out of range", slot);
    gContext.m_Managers[slot] = manager;
}

bool IsManagerContextAvailable(int slot)
{
    return GetManagerFromContext(slot) != nullptr;
}

bool IsWorldPlaying()
{
    return gWorldIsPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    gWorldIsPlaying = playing;
}
