// QuarnEngine.Terrain, TerrainData and the terrain records. The terrain component is a script
// component: its settings are serialized fields and the native terrain instance, which it owns by a
// raw pointer, follows them. Every member reaches the instance through InstanceObject, which makes
// it on first use and pushes every setting.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
// Named here only inside Ref, so declarations are enough; the source file includes the headers it
// needs to call their members.
class GameObject;
class Material;

// Single bits that can be combined: Heightmap with TreeInstances is 1 | 2 = 3. The values reach
// the engine unchanged through OnTerrainChanged, so they must keep matching its own. The list
// jumps from 16 to 256.
enum class TerrainChangedFlags : int32_t
{
    NoChange = 0,
    Heightmap = 1,
    TreeInstances = 2,
    DelayedHeightmapUpdate = 4,
    FlushEverythingImmediately = 8,
    RemoveDirtyDetailsImmediately = 16,
    WillBeDestroyed = 256
};

enum class TerrainRenderFlags : int32_t
{
    heightmap = 1,
    trees = 2,
    details = 4,
    // The union of the three flags above, 1 | 2 | 4 = 7. A further flag has to be added here as
    // well.
    all = 7
};

// One tree, read in place by the engine.
struct TreeInstance
{
    // The address of the record is passed to the engine, so the order and types of the fields are
    // fixed. Adding, removing or moving one needs the same change on the engine's side.
    Vector3 m_Position;
    float m_WidthScale = 0;
    float m_HeightScale = 0;
    Color32 m_Color;
    Color32 m_LightmapColor;
    int32_t m_Index = 0;
    float m_TemporaryDistance = 0;
    OXBIND_STRUCT(TreeInstance)
};

// The data a terrain shows, shared by reference between the Terrain and its TerrainCollider. It
// keeps track of the game objects that use it, which ReconnectTerrainData relies on.
class TerrainData : public Object
{
    OXBIND_CLASS(TerrainData, Object)
public:
    // Whether user is registered with this data as one of its users.
    bool HasUser(Ref<GameObject> user);
};

// The script side of a terrain. Its members fall into three layers: properties over the serialized
// fields, operations that forward to the native instance, and private internal calls that take the
// instance pointer explicitly.
class Terrain : public MonoBehaviour
{
    OXBIND_CLASS(Terrain, MonoBehaviour)
public:
    // Creates no native instance. That waits for the first access, so field values changed before
    // then are part of the first push.
    Terrain() = default;

    // None of the property getters is const: reading may create the native instance and may push
    // the field into it.
    Ref<TerrainData> get_terrainData();
    void set_terrainData(Ref<TerrainData> value);
    float get_treeDistance();
    void set_treeDistance(float value);
    float get_treeBillboardDistance();
    void set_treeBillboardDistance(float value);
    float get_treeCrossFadeLength();
    void set_treeCrossFadeLength(float value);
    int32_t get_treeMaximumFullLODCount();
    void set_treeMaximumFullLODCount(int32_t value);
    float get_detailObjectDistance();
    void set_detailObjectDistance(float value);
    float get_detailObjectDensity();
    void set_detailObjectDensity(float value);
    float get_heightmapPixelError();
    void set_heightmapPixelError(float value);
    int32_t get_heightmapMaximumLOD();
    void set_heightmapMaximumLOD(int32_t value);
    float get_basemapDistance();
    void set_basemapDistance(float value);
    // Obsolete: "use basemapDistance".
    float get_splatmapDistance() { return get_basemapDistance(); }
    // An alias with no storage of its own; it shares m_SplatMapDistance with basemapDistance, so
    // both names read the same value.
    void set_splatmapDistance(float value) { set_basemapDistance(value); }
    int32_t get_lightmapIndex();
    void set_lightmapIndex(int32_t value);
    int32_t get_lightmapSize();
    void set_lightmapSize(int32_t value);
    bool get_castShadows();
    void set_castShadows(bool value);
    Ref<Material> get_materialTemplate();
    void set_materialTemplate(Ref<Material> value);
    bool get_drawTreesAndFoliage();
    void set_drawTreesAndFoliage(bool value);
    bool get_collectDetailPatches();
    void set_collectDetailPatches(bool value);

    // Unlike the properties above, this pair reads and writes the native instance directly and has
    // no field.
    TerrainRenderFlags get_editorRenderFlags();
    void set_editorRenderFlags(TerrainRenderFlags value);
    float SampleHeight(Vector3 worldPosition);
    void ApplyDelayedHeightmapModification();
    // Taken by value, because the internal call needs an address and gets that of the copy.
    void AddTreeInstance(TreeInstance instance);
    void SetNeighbors(Ref<Terrain> left, Ref<Terrain> top, Ref<Terrain> right, Ref<Terrain> bottom);
    Vector3 GetPosition();
    void Flush();
    void RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex);
    // Also called directly by CreateTerrainGameObject and ReconnectTerrainData, after the terrain
    // has its data.
    void OnEnable();
    void OnDisable();

    static Ref<Terrain> get_activeTerrain();
    static Ref<Oxbind::Array<Terrain>> get_activeTerrains();
    static Ref<GameObject> CreateTerrainGameObject(Ref<TerrainData> assignTerrain);

    // Makes the instance on first use, so it can have side effects. Use it and not
    // m_TerrainInstance wherever a live instance is needed.
    void* get_InstanceObject();
    // Stores the pointer and nothing else. Settings are pushed as a whole only to an instance that
    // get_InstanceObject constructs itself.
    void set_InstanceObject(void* value) { m_TerrainInstance = value; }
    void OnTerrainChanged(TerrainChangedFlags flags);
    void SetLightmapIndex(int32_t value) { set_lightmapIndex(value); }
    // Reads through the reconciling getter and writes field and instance through the setter: index
    // 2 with offset 3 gives 5.
    void ShiftLightmapIndex(int32_t offset) { set_lightmapIndex(get_lightmapIndex() + offset); }
    void OnDestroy();
    static void ReconnectTerrainData();

private:
    // The internal calls: the component's own, then those of its native instance.
    void MakeSureObjectIsAlive();
    // The result belongs to this component, which must hand it to Cleanup exactly once.
    void* Construct();
    void Cleanup(void* terrainInstance);
    // These calls take the instance as a parameter and never fetch it themselves. That is how
    // get_InstanceObject can use the setters while it is still filling a new instance.
    Ref<TerrainData> Internal_GetTerrainData(void* terrainInstance);
    void Internal_SetTerrainData(void* terrainInstance, Ref<TerrainData> value);
    float Internal_GetTreeDistance(void* terrainInstance);
    void Internal_SetTreeDistance(void* terrainInstance, float value);
    float Internal_GetTreeBillboardDistance(void* terrainInstance);
    void Internal_SetTreeBillboardDistance(void* terrainInstance, float value);
    float Internal_GetTreeCrossFadeLength(void* terrainInstance);
    void Internal_SetTreeCrossFadeLength(void* terrainInstance, float value);
    int32_t Internal_GetTreeMaximumFullLODCount(void* terrainInstance);
    void Internal_SetTreeMaximumFullLODCount(void* terrainInstance, int32_t value);
    float Internal_GetDetailObjectDistance(void* terrainInstance);
    void Internal_SetDetailObjectDistance(void* terrainInstance, float value);
    float Internal_GetDetailObjectDensity(void* terrainInstance);
    void Internal_SetDetailObjectDensity(void* terrainInstance, float value);
    float Internal_GetHeightmapPixelError(void* terrainInstance);
    void Internal_SetHeightmapPixelError(void* terrainInstance, float value);
    int32_t Internal_GetHeightmapMaximumLOD(void* terrainInstance);
    void Internal_SetHeightmapMaximumLOD(void* terrainInstance, int32_t value);
    float Internal_GetBasemapDistance(void* terrainInstance);
    void Internal_SetBasemapDistance(void* terrainInstance, float value);
    int32_t Internal_GetLightmapIndex(void* terrainInstance);
    void Internal_SetLightmapIndex(void* terrainInstance, int32_t value);
    int32_t Internal_GetLightmapSize(void* terrainInstance);
    void Internal_SetLightmapSize(void* terrainInstance, int32_t value);
    bool Internal_GetCastShadows(void* terrainInstance);
    void Internal_SetCastShadows(void* terrainInstance, bool value);
    Ref<Material> Internal_GetMaterialTemplate(void* terrainInstance);
    void Internal_SetMaterialTemplate(void* terrainInstance, Ref<Material> value);
    bool Internal_GetDrawTreesAndFoliage(void* terrainInstance);
    void Internal_SetDrawTreesAndFoliage(void* terrainInstance, bool value);
    bool Internal_GetCollectDetailPatches(void* terrainInstance);
    void Internal_SetCollectDetailPatches(void* terrainInstance, bool value);
    int32_t GetEditorRenderFlags(void* terrainInstance);
    void SetEditorRenderFlags(void* terrainInstance, int32_t flags);
    // Static with an explicit self, in contrast to the member calls around it, and with the struct
    // by reference. The two other INTERNAL_CALL_ functions have the same form.
    static float INTERNAL_CALL_Internal_SampleHeight(Ref<Terrain> self, void* terrainInstance, Vector3& worldPosition);
    void Internal_ApplyDelayedHeightmapModification(void* terrainInstance);
    static void INTERNAL_CALL_Internal_AddTreeInstance(Ref<Terrain> self, void* terrainInstance, TreeInstance& instance);
    void Internal_SetNeighbors(void* terrainInstance, void* left, void* top, void* right, void* bottom);
    Vector3 Internal_GetPosition(void* terrainInstance);
    void Internal_Flush(void* terrainInstance);
    static void INTERNAL_CALL_Internal_RemoveTrees(Ref<Terrain> self, void* terrainInstance, Vector2& position, float radius,
                                                   int32_t prototypeIndex);
    void Internal_OnTerrainChanged(void* terrainInstance, TerrainChangedFlags flags);
    void Internal_OnEnable(void* terrainInstance);
    void Internal_OnDisable(void* terrainInstance);

public:
    // The fields hold the settings of record; the initial values are those of a new component.
    // Code that writes one directly leaves the instance behind until the matching property is next
    // read, so the setter is the way to make a change take effect at once.
    Ref<TerrainData> m_TerrainData;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int32_t m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    float m_HeightmapPixelError = 5.0f;
    // Read and written as basemapDistance. The field is serialized under this name, so it should
    // not be renamed to match the property.
    float m_SplatMapDistance = 1000.0f;
    int32_t m_HeightmapMaximumLOD = 0;
    bool m_CastShadows = true;
    int32_t m_LightmapIndex = -1;
    int32_t m_LightmapSize = 1024;
    bool m_DrawTreesAndFoliage = true;
    bool m_CollectDetailPatches = true;
    Ref<Material> m_MaterialTemplate;
    // Owned by this component; null until the first get_InstanceObject and again after OnDestroy.
    // Not serialized.
    void* m_TerrainInstance = nullptr;
};
} // namespace QuarnEngine

// Placed outside the namespace, with fully qualified names. Each has its OXBIND_DEFINE_ENUM with
// the list of values in the source file.
OXBIND_ENUM(QuarnEngine::TerrainChangedFlags)
OXBIND_ENUM(QuarnEngine::TerrainRenderFlags)
