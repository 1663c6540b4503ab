// The internal calls of the terrain component and its data (rows as in InternalCalls.h). The
// terrain's calls take the component first and its native instance second.
#pragma once

#include <cstdint>

namespace QuarnEngine
{
// These forward declarations let the table below name engine types through pointers without
// pulling in their headers. The rows are only text until some file expands the macro, so each type
// they name has to be declared at that point, not here. System::Array, which one row returns by
// pointer, isn't among the declarations, so the expanding file must have it in view already.
class Terrain;
// Appears in two roles: as the value that the terrain's data getter and setter pass, and as the
// object itself in the HasUser row, the one row whose first parameter is not a Terrain.
class TerrainData;
// Needed for the HasUser row alone, which takes it by pointer.
class GameObject;
// Passed as a raw object pointer by the material template getter and setter, so the incomplete
// type is enough to declare both functions.
class Material;
// The class-key of each declaration here should match the definition's. Microsoft's compiler
// encodes class and struct differently in mangled names, so a mismatch can leave a function
// unresolved at link time. Vector2 is used by pointer only, in the RemoveTrees row.
struct Vector2;
// Used in two ways. SampleHeight takes it by pointer, for which this declaration is enough.
// Internal_GetPosition returns it by value: a function with that return type can be declared while
// Vector3 is incomplete, but a file that calls or defines it must include the full definition
// first.
struct Vector3;
// Passed by pointer only, matching the TreeInstance& in the managed signature of the
// AddTreeInstance row.
struct TreeInstance;
// The underlying type is spelled out because the enum is passed by value in the OnTerrainChanged
// row. With the type fixed, this declaration already makes the enum complete, so its size is known
// without the enumerators. The definition must name the same int32_t, or the two declarations
// conflict and the file that sees both does not compile.
enum class TerrainChangedFlags : int32_t;
} // namespace QuarnEngine

// Each row hands X five arguments: an identifier, the managed signature as text, the native
// function's name, its return type and its parameter list. The list sits in its own parentheses so
// that its commas don't split it into further macro arguments; an empty list is written (). The
// signature text and the C++ types describe one call twice and must change together. For an
// instance method the signature omits the object:
// Internal_SetTreeDistance(System.IntPtr,System.Single) pairs with (Terrain*, void*, float). The
// INTERNAL_CALL_ rows do name the Terrain in the signature, and their struct references become
// pointers.
#define QUARN_ICALLS_TERRAIN(X) \
    X(Terrain_MakeSureObjectIsAlive, "QuarnEngine.Terrain::MakeSureObjectIsAlive()", Terrain_CUSTOM_MakeSureObjectIsAlive, void, (QuarnEngine::Terrain*)) \
    X(Terrain_Construct, "QuarnEngine.Terrain::Construct()", Terrain_CUSTOM_Construct, void*, (QuarnEngine::Terrain*)) \
    X(Terrain_Cleanup, "QuarnEngine.Terrain::Cleanup(System.IntPtr)", Terrain_CUSTOM_Cleanup, void, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_GetTerrainData, "QuarnEngine.Terrain::Internal_GetTerrainData(System.IntPtr)", Terrain_CUSTOM_Internal_GetTerrainData, QuarnEngine::TerrainData*, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetTerrainData, "QuarnEngine.Terrain::Internal_SetTerrainData(System.IntPtr,QuarnEngine.TerrainData)", Terrain_CUSTOM_Internal_SetTerrainData, void, (QuarnEngine::Terrain*, void*, QuarnEngine::TerrainData*)) \
    X(Terrain_Internal_GetTreeDistance, "QuarnEngine.Terrain::Internal_GetTreeDistance(System.IntPtr)", Terrain_CUSTOM_Internal_GetTreeDistance, float, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetTreeDistance, "QuarnEngine.Terrain::Internal_SetTreeDistance(System.IntPtr,System.Single)", Terrain_CUSTOM_Internal_SetTreeDistance, void, (QuarnEngine::Terrain*, void*, float)) \
    X(Terrain_Internal_GetTreeBillboardDistance, "QuarnEngine.Terrain::Internal_GetTreeBillboardDistance(System.IntPtr)", Terrain_CUSTOM_Internal_GetTreeBillboardDistance, float, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetTreeBillboardDistance, "QuarnEngine.Terrain::Internal_SetTreeBillboardDistance(System.IntPtr,System.Single)", Terrain_CUSTOM_Internal_SetTreeBillboardDistance, void, (QuarnEngine::Terrain*, void*, float)) \
    X(Terrain_Internal_GetTreeCrossFadeLength, "QuarnEngine.Terrain::Internal_GetTreeCrossFadeLength(System.IntPtr)", Terrain_CUSTOM_Internal_GetTreeCrossFadeLength, float, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetTreeCrossFadeLength, "QuarnEngine.Terrain::Internal_SetTreeCrossFadeLength(System.IntPtr,System.Single)", Terrain_CUSTOM_Internal_SetTreeCrossFadeLength, void, (QuarnEngine::Terrain*, void*, float)) \
    X(Terrain_Internal_GetTreeMaximumFullLODCount, "QuarnEngine.Terrain::Internal_GetTreeMaximumFullLODCount(System.IntPtr)", Terrain_CUSTOM_Internal_GetTreeMaximumFullLODCount, int32_t, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetTreeMaximumFullLODCount, "QuarnEngine.Terrain::Internal_SetTreeMaximumFullLODCount(System.IntPtr,System.Int32)", Terrain_CUSTOM_Internal_SetTreeMaximumFullLODCount, void, (QuarnEngine::Terrain*, void*, int32_t)) \
    X(Terrain_Internal_GetDetailObjectDistance, "QuarnEngine.Terrain::Internal_GetDetailObjectDistance(System.IntPtr)", Terrain_CUSTOM_Internal_GetDetailObjectDistance, float, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetDetailObjectDistance, "QuarnEngine.Terrain::Internal_SetDetailObjectDistance(System.IntPtr,System.Single)", Terrain_CUSTOM_Internal_SetDetailObjectDistance, void, (QuarnEngine::Terrain*, void*, float)) \
    X(Terrain_Internal_GetDetailObjectDensity, "QuarnEngine.Terrain::Internal_GetDetailObjectDensity(System.IntPtr)", Terrain_CUSTOM_Internal_GetDetailObjectDensity, float, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetDetailObjectDensity, "QuarnEngine.Terrain::Internal_SetDetailObjectDensity(System.IntPtr,System.Single)", Terrain_CUSTOM_Internal_SetDetailObjectDensity, void, (QuarnEngine::Terrain*, void*, float)) \
    X(Terrain_Internal_GetHeightmapPixelError, "QuarnEngine.Terrain::Internal_GetHeightmapPixelError(System.IntPtr)", Terrain_CUSTOM_Internal_GetHeightmapPixelError, float, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetHeightmapPixelError, "QuarnEngine.Terrain::Internal_SetHeightmapPixelError(System.IntPtr,System.Single)", Terrain_CUSTOM_Internal_SetHeightmapPixelError, void, (QuarnEngine::Terrain*, void*, float)) \
    X(Terrain_Internal_GetHeightmapMaximumLOD, "QuarnEngine.Terrain::Internal_GetHeightmapMaximumLOD(System.IntPtr)", Terrain_CUSTOM_Internal_GetHeightmapMaximumLOD, int32_t, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetHeightmapMaximumLOD, "QuarnEngine.Terrain::Internal_SetHeightmapMaximumLOD(System.IntPtr,System.Int32)", Terrain_CUSTOM_Internal_SetHeightmapMaximumLOD, void, (QuarnEngine::Terrain*, void*, int32_t)) \
    X(Terrain_Internal_GetBasemapDistance, "QuarnEngine.Terrain::Internal_GetBasemapDistance(System.IntPtr)", Terrain_CUSTOM_Internal_GetBasemapDistance, float, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetBasemapDistance, "QuarnEngine.Terrain::Internal_SetBasemapDistance(System.IntPtr,System.Single)", Terrain_CUSTOM_Internal_SetBasemapDistance, void, (QuarnEngine::Terrain*, void*, float)) \
    X(Terrain_Internal_GetLightmapIndex, "QuarnEngine.Terrain::Internal_GetLightmapIndex(System.IntPtr)", Terrain_CUSTOM_Internal_GetLightmapIndex, int32_t, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetLightmapIndex, "QuarnEngine.Terrain::Internal_SetLightmapIndex(System.IntPtr,System.Int32)", Terrain_CUSTOM_Internal_SetLightmapIndex, void, (QuarnEngine::Terrain*, void*, int32_t)) \
    X(Terrain_Internal_GetLightmapSize, "QuarnEngine.Terrain::Internal_GetLightmapSize(System.IntPtr)", Terrain_CUSTOM_Internal_GetLightmapSize, int32_t, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetLightmapSize, "QuarnEngine.Terrain::Internal_SetLightmapSize(System.IntPtr,System.Int32)", Terrain_CUSTOM_Internal_SetLightmapSize, void, (QuarnEngine::Terrain*, void*, int32_t)) \
    X(Terrain_Internal_GetCastShadows, "QuarnEngine.Terrain::Internal_GetCastShadows(System.IntPtr)", Terrain_CUSTOM_Internal_GetCastShadows, bool, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetCastShadows, "QuarnEngine.Terrain::Internal_SetCastShadows(System.IntPtr,System.Boolean)", Terrain_CUSTOM_Internal_SetCastShadows, void, (QuarnEngine::Terrain*, void*, bool)) \
    X(Terrain_Internal_GetMaterialTemplate, "QuarnEngine.Terrain::Internal_GetMaterialTemplate(System.IntPtr)", Terrain_CUSTOM_Internal_GetMaterialTemplate, QuarnEngine::Material*, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetMaterialTemplate, "QuarnEngine.Terrain::Internal_SetMaterialTemplate(System.IntPtr,QuarnEngine.Material)", Terrain_CUSTOM_Internal_SetMaterialTemplate, void, (QuarnEngine::Terrain*, void*, QuarnEngine::Material*)) \
    X(Terrain_Internal_GetDrawTreesAndFoliage, "QuarnEngine.Terrain::Internal_GetDrawTreesAndFoliage(System.IntPtr)", Terrain_CUSTOM_Internal_GetDrawTreesAndFoliage, bool, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetDrawTreesAndFoliage, "QuarnEngine.Terrain::Internal_SetDrawTreesAndFoliage(System.IntPtr,System.Boolean)", Terrain_CUSTOM_Internal_SetDrawTreesAndFoliage, void, (QuarnEngine::Terrain*, void*, bool)) \
    X(Terrain_Internal_GetCollectDetailPatches, "QuarnEngine.Terrain::Internal_GetCollectDetailPatches(System.IntPtr)", Terrain_CUSTOM_Internal_GetCollectDetailPatches, bool, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_SetCollectDetailPatches, "QuarnEngine.Terrain::Internal_SetCollectDetailPatches(System.IntPtr,System.Boolean)", Terrain_CUSTOM_Internal_SetCollectDetailPatches, void, (QuarnEngine::Terrain*, void*, bool)) \
    X(Terrain_GetEditorRenderFlags, "QuarnEngine.Terrain::GetEditorRenderFlags(System.IntPtr)", Terrain_CUSTOM_GetEditorRenderFlags, int32_t, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_SetEditorRenderFlags, "QuarnEngine.Terrain::SetEditorRenderFlags(System.IntPtr,System.Int32)", Terrain_CUSTOM_SetEditorRenderFlags, void, (QuarnEngine::Terrain*, void*, int32_t)) \
    X(Terrain_INTERNAL_CALL_Internal_SampleHeight, "QuarnEngine.Terrain::INTERNAL_CALL_Internal_SampleHeight(QuarnEngine.Terrain,System.IntPtr,QuarnEngine.Vector3&)", Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight, float, (QuarnEngine::Terrain*, void*, QuarnEngine::Vector3*)) \
    X(Terrain_Internal_ApplyDelayedHeightmapModification, "QuarnEngine.Terrain::Internal_ApplyDelayedHeightmapModification(System.IntPtr)", Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification, void, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_INTERNAL_CALL_Internal_AddTreeInstance, "QuarnEngine.Terrain::INTERNAL_CALL_Internal_AddTreeInstance(QuarnEngine.Terrain,System.IntPtr,QuarnEngine.TreeInstance&)", Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance, void, (QuarnEngine::Terrain*, void*, QuarnEngine::TreeInstance*)) \
    X(Terrain_Internal_SetNeighbors, "QuarnEngine.Terrain::Internal_SetNeighbors(System.IntPtr,System.IntPtr,System.IntPtr,System.IntPtr,System.IntPtr)", Terrain_CUSTOM_Internal_SetNeighbors, void, (QuarnEngine::Terrain*, void*, void*, void*, void*, void*)) \
    X(Terrain_Internal_GetPosition, "QuarnEngine.Terrain::Internal_GetPosition(System.IntPtr)", Terrain_CUSTOM_Internal_GetPosition, QuarnEngine::Vector3, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_Flush, "QuarnEngine.Terrain::Internal_Flush(System.IntPtr)", Terrain_CUSTOM_Internal_Flush, void, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_INTERNAL_CALL_Internal_RemoveTrees, "QuarnEngine.Terrain::INTERNAL_CALL_Internal_RemoveTrees(QuarnEngine.Terrain,System.IntPtr,QuarnEngine.Vector2&,System.Single,System.Int32)", Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees, void, (QuarnEngine::Terrain*, void*, QuarnEngine::Vector2*, float, int32_t)) \
    X(Terrain_Internal_OnTerrainChanged, "QuarnEngine.Terrain::Internal_OnTerrainChanged(System.IntPtr,QuarnEngine.TerrainChangedFlags)", Terrain_CUSTOM_Internal_OnTerrainChanged, void, (QuarnEngine::Terrain*, void*, QuarnEngine::TerrainChangedFlags)) \
    X(Terrain_Internal_OnEnable, "QuarnEngine.Terrain::Internal_OnEnable(System.IntPtr)", Terrain_CUSTOM_Internal_OnEnable, void, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_Internal_OnDisable, "QuarnEngine.Terrain::Internal_OnDisable(System.IntPtr)", Terrain_CUSTOM_Internal_OnDisable, void, (QuarnEngine::Terrain*, void*)) \
    X(Terrain_get_activeTerrain, "QuarnEngine.Terrain::get_activeTerrain()", Terrain_Get_Custom_PropActiveTerrain, QuarnEngine::Terrain*, ()) \
    X(Terrain_get_activeTerrains, "QuarnEngine.Terrain::get_activeTerrains()", Terrain_Get_Custom_PropActiveTerrains, System::Array*, ()) \
    X(TerrainData_HasUser, "QuarnEngine.TerrainData::HasUser(QuarnEngine.GameObject)", TerrainData_CUSTOM_HasUser, bool, (QuarnEngine::TerrainData*, QuarnEngine::GameObject*))
