// QuarnEngine.Terrain and TerrainData: the terrain component's native instance, which the script
// object makes, holds by its address and frees; each setting passed straight through to it, its
// operations, and the active terrains as script components. A zero handle raises instead of being
// dereferenced.
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Scripts/QuarnEngine/Terrain.h"

// The script's tree record is read in place as the engine's.
static_assert(sizeof(QuarnEngine::TreeInstance) == sizeof(::TreeInstance));

namespace
{
using TerrainSelf = ScriptingObject*; // the bindings work on the handle, not on the component
using Quarn::Material;

// Turns the handle a script passes into the instance it points at. Zero is the one bad value it
// can recognise: a non-zero handle is taken at its word, so it must come from
// Terrain_CUSTOM_Construct and must not have been through Terrain_CUSTOM_Cleanup.
TerrainInstance& Instance(void* handle)
{
    // The raise has to leave the function, since the next statement dereferences the handle.
    if (handle == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *static_cast<TerrainInstance*>(handle);
}

// Finds the script component through the instance's game object, since the native instance is not
// itself a script object. Gives null for no instance, for an instance without a game object and
// when the terrain class is not known, so callers must accept null.
ScriptingObject* ComponentOf(TerrainInstance* instance)
{
    if (instance == nullptr || instance->GetGameObject() == nullptr)
        return nullptr;
    ScriptingClass* terrainClass = GetScriptingManager().GetCommonClasses().terrain;
    if (terrainClass == nullptr)
        return nullptr;
    return ScriptingGetComponentOfType(*instance->GetGameObject(), terrainClass);
}

void Terrain_CUSTOM_MakeSureObjectIsAlive(ReadOnlyScriptingObjectOfType<MonoBehaviour> self)
{
    (void)self.GetPtr();
}

// The address returned is the handle that the other calls take back. Allocation and construction
// are separate steps here, and Terrain_CUSTOM_Cleanup mirrors them with the same memory label;
// change one and the other has to follow.
void* Terrain_CUSTOM_Construct(ReadOnlyScriptingObjectOfType<MonoBehaviour> self)
{
    // Resolved before the allocation, so that a failure here leaves no memory to release.
    MonoBehaviour& component = self.GetReference();
    void* memory = QUARN_MALLOC_ALIGNED(kMemTerrain, sizeof(TerrainInstance), 16);
    // Placement new does not release memory that was obtained separately, so a throwing
    // constructor would leak the block. The destructor is not run in the handler because the
    // object was never completed.
    try
    {
        return new (memory) TerrainInstance(component.GetGameObjectPtr());
    }
    catch (...)
    {
        QUARN_FREE(kMemTerrain, memory);
        throw;
    }
}

// A zero handle is accepted quietly here, unlike in the calls that go through Instance, so
// cleaning up a component that never got an instance is harmless. The handle arrives by value, so
// the caller's copy still holds the old address afterwards and must not be used again.
void Terrain_CUSTOM_Cleanup(TerrainSelf, void* handle)
{
    if (handle == nullptr)
        return;
    // Explicit because the object was built by placement new: freeing the block alone would skip
    // the destructors of its members.
    static_cast<TerrainInstance*>(handle)->~TerrainInstance();
    QUARN_FREE(kMemTerrain, handle);
}

// The instance runs its own OnEnable before the manager is given it, so the manager does not
// receive a terrain that is still being enabled.
void Terrain_CUSTOM_Internal_OnEnable(TerrainSelf, void* handle)
{
    TerrainInstance& instance = Instance(handle);
    instance.OnEnable();
    GetITerrainManager()->AddTerrainAndSetActive(&instance);
}

// The reverse of enabling: the instance leaves the manager first, then is disabled, and is flushed
// last. Instance checks the handle before either side is touched, so a zero handle changes
// nothing.
void Terrain_CUSTOM_Internal_OnDisable(TerrainSelf, void* handle)
{
    TerrainInstance& instance = Instance(handle);
    GetITerrainManager()->RemoveTerrain(&instance);
    instance.OnDisable();
    instance.Flush();
}

ScriptingObject* Terrain_CUSTOM_Internal_GetTerrainData(TerrainSelf, void* handle)
{
    return Scripting::ScriptingWrapperFor(static_cast<TerrainData*>(Instance(handle).GetTerrainData()));
}

// Hands the reference on as it is, whereas the material setter below resolves its argument to a
// pointer first.
void Terrain_CUSTOM_Internal_SetTerrainData(TerrainSelf, void* handle, ReadOnlyScriptingObjectOfType<TerrainData> data)
{
    Instance(handle).SetTerrainData(data);
}

ScriptingObject* Terrain_CUSTOM_Internal_GetMaterialTemplate(TerrainSelf, void* handle)
{
    return Scripting::ScriptingWrapperFor(Instance(handle).GetMaterialTemplate());
}

void Terrain_CUSTOM_Internal_SetMaterialTemplate(TerrainSelf, void* handle, ReadOnlyScriptingObjectOfType<Material> material)
{
    Instance(handle).SetMaterialTemplate(material.GetPtr());
}

// Writes one getter and one setter for a setting. Name is pasted into the binding's name and into
// the method called, so (float, TreeDistance) gives Terrain_CUSTOM_Internal_GetTreeDistance, which
// calls GetTreeDistance, and the matching Set pair. TerrainInstance must therefore have both
// methods under exactly that name.
#define QUARN_TERRAIN_PASS(Type, Name)                                                       \
    Type Terrain_CUSTOM_Internal_Get##Name(TerrainSelf, void* handle)                         \
    {                                                                                         \
        return Instance(handle).Get##Name();                                                  \
    }                                                                                         \
    void Terrain_CUSTOM_Internal_Set##Name(TerrainSelf, void* handle, Type value)             \
    {                                                                                         \
        Instance(handle).Set##Name(value);                                                    \
    }
// Separate from the macro above because a script's bool arrives as a byte: any non-zero value, 1
// or 2 alike, is passed on as true.
#define QUARN_TERRAIN_PASS_BOOL(Name)                                                        \
    bool Terrain_CUSTOM_Internal_Get##Name(TerrainSelf, void* handle)                         \
    {                                                                                         \
        return Instance(handle).Get##Name();                                                  \
    }                                                                                         \
    void Terrain_CUSTOM_Internal_Set##Name(TerrainSelf, void* handle, unsigned char value)    \
    {                                                                                         \
        Instance(handle).Set##Name(value != 0);                                               \
    }
// Values go through without a range check at this level; any limit has to be kept by
// TerrainInstance.
QUARN_TERRAIN_PASS(float, TreeDistance)
QUARN_TERRAIN_PASS(float, TreeBillboardDistance)
QUARN_TERRAIN_PASS(float, TreeCrossFadeLength)
QUARN_TERRAIN_PASS(int, TreeMaximumFullLODCount)
QUARN_TERRAIN_PASS(float, DetailObjectDistance)
QUARN_TERRAIN_PASS(float, DetailObjectDensity)
QUARN_TERRAIN_PASS(float, HeightmapPixelError)
QUARN_TERRAIN_PASS(int, HeightmapMaximumLOD)
QUARN_TERRAIN_PASS(float, BasemapDistance)
QUARN_TERRAIN_PASS(int, LightmapIndex)
QUARN_TERRAIN_PASS(int, LightmapSize)
QUARN_TERRAIN_PASS_BOOL(CastShadows)
QUARN_TERRAIN_PASS_BOOL(DrawTreesAndFoliage)
QUARN_TERRAIN_PASS_BOOL(CollectDetailPatches)
#undef QUARN_TERRAIN_PASS
#undef QUARN_TERRAIN_PASS_BOOL

int Terrain_CUSTOM_GetEditorRenderFlags(TerrainSelf, void* handle)
{
    return Instance(handle).GetEditorRenderFlags();
}

void Terrain_CUSTOM_SetEditorRenderFlags(TerrainSelf, void* handle, int flags)
{
    Instance(handle).SetEditorRenderFlags(flags);
}

float Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight(TerrainSelf, void* handle, const Vector3f& position)
{
    return Instance(handle).SampleHeight(position);
}

void Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification(TerrainSelf, void* handle)
{
    Instance(handle).ApplyDelayedHeightmapModification();
}

// The script's record is reinterpreted, not converted. The size assertion near the top does not
// compare field order, so the two structs must be kept in step by hand. The pointer must not be
// null.
void Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance(TerrainSelf, void* handle, QuarnEngine::TreeInstance* tree)
{
    Instance(handle).AddTreeInstance(*reinterpret_cast<const ::TreeInstance*>(tree));
}

// The neighbours do not go through Instance, so a zero handle becomes a null pointer instead of
// raising; only the terrain itself must be non-zero. All four are void*, so the compiler cannot
// catch a swapped order of left, top, right and bottom.
void Terrain_CUSTOM_Internal_SetNeighbors(TerrainSelf, void* handle, void* left, void* top, void* right, void* bottom)
{
    Instance(handle).SetNeighbors(static_cast<TerrainInstance*>(left), static_cast<TerrainInstance*>(top),
                                  static_cast<TerrainInstance*>(right), static_cast<TerrainInstance*>(bottom));
}

Vector3f Terrain_CUSTOM_Internal_GetPosition(TerrainSelf, void* handle)
{
    return Instance(handle).GetPosition();
}

void Terrain_CUSTOM_Internal_Flush(TerrainSelf, void* handle)
{
    Instance(handle).Flush();
}

void Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees(TerrainSelf, void* handle, const Vector2f& position, float radius,
                                                       int prototypeIndex)
{
    Instance(handle).RemoveTrees(position, radius, prototypeIndex);
}

void Terrain_CUSTOM_Internal_OnTerrainChanged(TerrainSelf, void* handle, int flags)
{
    Instance(handle).OnTerrainChanged(flags);
}

ScriptingObject* Terrain_Get_Custom_PropActiveTerrain()
{
    return ComponentOf(GetITerrainManager()->GetActiveTerrain());
}

// Builds a new array with one slot per terrain, in the manager's order. A terrain for which
// ComponentOf finds nothing keeps its slot as null: three terrains, the second without a game
// object, give component, null, component.
ScriptingArray* Terrain_Get_Custom_PropActiveTerrains()
{
    // Kept in a local, so that the array's length and the loop below work from the same list.
    const ITerrainManager::TerrainList terrains = GetITerrainManager()->GetActiveTerrains();
    ScriptingClass* terrainClass = GetScriptingManager().GetCommonClasses().terrain;
    ScriptingArray* array = scripting_array_new(terrainClass, sizeof(ScriptingObject*), terrains.size());
    int index = 0;
    // The element size must be the one the array was created with, as it determines each slot's
    // address.
    for (TerrainInstance* instance : terrains)
        *static_cast<ScriptingObject**>(scripting_array_element_ptr(array, index++, sizeof(ScriptingObject*))) = ComponentOf(instance);
    return array;
}

// The terrain data must resolve, but the user is passed as a plain pointer, so a null one reaches
// HasUser.
bool TerrainData_CUSTOM_HasUser(ReadOnlyScriptingObjectOfType<TerrainData> self, ReadOnlyScriptingObjectOfType<Quarn::GameObject> user)
{
    return self.GetReference().HasUser(user.GetPtr());
}
} // namespace

// Placed after the unnamed namespace, in the same source file, because the functions it registers
// cannot be named from any other.
QUARN_ICALLS_TERRAIN(QUARN_DEFINE_ICALL_REGISTRAR)
