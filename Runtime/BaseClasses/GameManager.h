#pragma once

// Game managers: the engine-wide (global) and per-scene (level) singleton objects, and the manager
// context, the one table with a fixed slot per manager through which every manager is reached.
// Managers are ordinary objects (produced by class id, serialized, in the instance-id table); a
// manager that is destroyed clears its own slot, so the context never holds a dead pointer.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class GameManager : public Object
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GameManager, Object)

    GameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // Operations added by managers, in slot order; the player has no networking, so they do nothing.
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}

protected:
    // Empties every context slot that holds this manager.
    ~GameManager() override;
};

class GlobalGameManager : public GameManager
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GlobalGameManager, GameManager)

    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // The registered name of the object's own class ("TagManager").
    char const* GetName() const override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    ~GlobalGameManager() override {}
};

class LevelGameManager : public GameManager
{
    REGISTER_DERIVED_ABSTRACT_CLASS(LevelGameManager, GameManager)

    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    char const* GetName() const override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    ~LevelGameManager() override {}
};

void RegisterClass_GameManager();
void RegisterClass_GlobalGameManager();
void RegisterClass_LevelGameManager();

// ---- The manager context ---------------------------------------------------------------------------

enum ManagerContextSlot
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterface = 14,
    kNavMeshLayers = 15,
    kPhysics2DSettings = 16,
    kGlobalManagerCount = 17,
    kSceneSettings = 17,
    kRenderSettings = 18,
    kHaloManager = 19,
    kLightmapSettings = 20,
    kNavMeshSettings = 21,
    kManagerCount = 22
};

// All zero until ManagerContextInitializeClasses; then each class id is the slot's class or -1 when
// no class of that name is registered (such a slot stays empty for the whole run).
struct ManagerContext
{
    Object* m_Managers[kManagerCount];
    int m_ManagerClassIDs[kManagerCount];
};

// The class name each slot is made for.
const char* GetManagerContextSlotClassName(int slot);

void ManagerContextInitializeClasses();
const ManagerContext& GetManagerContext();

Object* GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
Object* GetGameManagerIfExists(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
bool IsManagerContextAvailable(int slot);

// True for the whole run of the player.
bool IsWorldPlaying();
// Nothing in the player clears the flag; tests do, to see code that runs only while it is set.
void SetIsWorldPlaying(bool playing);
