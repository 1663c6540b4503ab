#include "Scripts/QuarnEngine/Terrain.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/String.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Renderer.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::Material;
using QuarnEngine::Object;
using QuarnEngine::Terrain;
using QuarnEngine::TerrainChangedFlags;
using QuarnEngine::TerrainCollider;
using QuarnEngine::TerrainData;
using QuarnEngine::TerrainRenderFlags;
using QuarnEngine::TreeInstance;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::WrapperlessIcall;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// The field is the truth: a native value that differs (a NaN field always does) is pushed again.
template<class T>
bool Differs(const T& field, const T& native)
{
    return !(field == native);
}
bool Differs(const Ref<TerrainData>& field, const Ref<TerrainData>& native)
{
    return Object::op_Inequality(field, native);
}
bool Differs(const Ref<Material>& field, const Ref<Material>& native)
{
    return Object::op_Inequality(field, native);
}

template<class T, class Get, class Set>
T Reconcile(Terrain& terrain, const T& field, Get get, Set set)
{
    const T value = field;
    if (Differs(value, get(&terrain, terrain.get_InstanceObject())))
        set(&terrain, terrain.get_InstanceObject(), value);
    return field;
}

} // namespace

// ---- TerrainData ---------------------------------------------------------------------------------

bool TerrainData::HasUser(Ref<GameObject> user)
{
    return ICalls::TerrainData_HasUser(this, user.Get());
}

// ---- Terrain -------------------------------------------------------------------------------------

void* Terrain::get_InstanceObject()
{
    ICalls::Terrain_MakeSureObjectIsAlive(this);
    if (m_TerrainInstance != nullptr)
        return m_TerrainInstance;
    m_TerrainInstance = ICalls::Terrain_Construct(this);
    void* instance = m_TerrainInstance;
    ICalls::Terrain_Internal_SetTerrainData(this, instance, m_TerrainData.Get());
    ICalls::Terrain_Internal_SetTreeDistance(this, instance, m_TreeDistance);
    ICalls::Terrain_Internal_SetTreeBillboardDistance(this, instance, m_TreeBillboardDistance);
    ICalls::Terrain_Internal_SetTreeCrossFadeLength(this, instance, m_TreeCrossFadeLength);
    ICalls::Terrain_Internal_SetTreeMaximumFullLODCount(this, instance, m_TreeMaximumFullLODCount);
    ICalls::Terrain_Internal_SetDetailObjectDistance(this, instance, m_DetailObjectDistance);
    ICalls::Terrain_Internal_SetDetailObjectDensity(this, instance, m_DetailObjectDensity);
    ICalls::Terrain_Internal_SetHeightmapPixelError(this, instance, m_HeightmapPixelError);
    ICalls::Terrain_Internal_SetBasemapDistance(this, instance, m_SplatMapDistance);
    ICalls::Terrain_Internal_SetHeightmapMaximumLOD(this, instance, m_HeightmapMaximumLOD);
    ICalls::Terrain_Internal_SetCastShadows(this, instance, m_CastShadows);
    ICalls::Terrain_Internal_SetLightmapIndex(this, instance, m_LightmapIndex);
    ICalls::Terrain_Internal_SetLightmapSize(this, instance, m_LightmapSize);
    ICalls::Terrain_Internal_SetDrawTreesAndFoliage(this, instance, m_DrawTreesAndFoliage);
    ICalls::Terrain_Internal_SetCollectDetailPatches(this, instance, m_CollectDetailPatches);
    ICalls::Terrain_Internal_SetMaterialTemplate(this, instance, m_MaterialTemplate.Get());
    return m_TerrainInstance;
}

#define QUARN_TERRAIN_VALUE_SETTING(Type, Property, Field, Native)                                               \
    Type Terrain::get_##Property()                                                                              \
    {                                                                                                           \
        return Reconcile<Type>(                                                                                 \
            *this, Field, [](Terrain* t, void* i) { return Type(ICalls::Terrain_Internal_Get##Native(t, i)); }, \
            [](Terrain* t, void* i, Type v) { ICalls::Terrain_Internal_Set##Native(t, i, v); });                 \
    }                                                                                                           \
    void Terrain::set_##Property(Type value)                                                                    \
    {                                                                                                           \
        Field = value;                                                                                          \
        ICalls::Terrain_Internal_Set##Native(this, get_InstanceObject(), value);                                \
    }
#define QUARN_TERRAIN_OBJECT_SETTING(Type, Property, Field, Native)                                              \
    Ref<Type> Terrain::get_##Property()                                                                         \
    {                                                                                                           \
        return Reconcile<Ref<Type>>(                                                                            \
            *this, Field, [](Terrain* t, void* i) { return Ref<Type>(ICalls::Terrain_Internal_Get##Native(t, i)); }, \
            [](Terrain* t, void* i, const Ref<Type>& v) { ICalls::Terrain_Internal_Set##Native(t, i, v.Get()); }); \
    }                                                                                                           \
    void Terrain::set_##Property(Ref<Type> value)                                                               \
    {                                                                                                           \
        Field = value;                                                                                          \
        ICalls::Terrain_Internal_Set##Native(this, get_InstanceObject(), value.Get());                          \
    }
QUARN_TERRAIN_OBJECT_SETTING(TerrainData, terrainData, m_TerrainData, TerrainData)
QUARN_TERRAIN_VALUE_SETTING(float, treeDistance, m_TreeDistance, TreeDistance)
QUARN_TERRAIN_VALUE_SETTING(float, treeBillboardDistance, m_TreeBillboardDistance, TreeBillboardDistance)
QUARN_TERRAIN_VALUE_SETTING(float, treeCrossFadeLength, m_TreeCrossFadeLength, TreeCrossFadeLength)
QUARN_TERRAIN_VALUE_SETTING(int32_t, treeMaximumFullLODCount, m_TreeMaximumFullLODCount, TreeMaximumFullLODCount)
QUARN_TERRAIN_VALUE_SETTING(float, detailObjectDistance, m_DetailObjectDistance, DetailObjectDistance)
QUARN_TERRAIN_VALUE_SETTING(float, detailObjectDensity, m_DetailObjectDensity, DetailObjectDensity)
QUARN_TERRAIN_VALUE_SETTING(float, heightmapPixelError, m_HeightmapPixelError, HeightmapPixelError)
QUARN_TERRAIN_VALUE_SETTING(int32_t, heightmapMaximumLOD, m_HeightmapMaximumLOD, HeightmapMaximumLOD)
QUARN_TERRAIN_VALUE_SETTING(float, basemapDistance, m_SplatMapDistance, BasemapDistance)
QUARN_TERRAIN_VALUE_SETTING(int32_t, lightmapIndex, m_LightmapIndex, LightmapIndex)
QUARN_TERRAIN_VALUE_SETTING(int32_t, lightmapSize, m_LightmapSize, LightmapSize)
QUARN_TERRAIN_VALUE_SETTING(bool, castShadows, m_CastShadows, CastShadows)
QUARN_TERRAIN_OBJECT_SETTING(Material, materialTemplate, m_MaterialTemplate, MaterialTemplate)
QUARN_TERRAIN_VALUE_SETTING(bool, drawTreesAndFoliage, m_DrawTreesAndFoliage, DrawTreesAndFoliage)
QUARN_TERRAIN_VALUE_SETTING(bool, collectDetailPatches, m_CollectDetailPatches, CollectDetailPatches)
#undef QUARN_TERRAIN_VALUE_SETTING
#undef QUARN_TERRAIN_OBJECT_SETTING

TerrainRenderFlags Terrain::get_editorRenderFlags()
{
    return TerrainRenderFlags(ICalls::Terrain_GetEditorRenderFlags(this, get_InstanceObject()));
}

void Terrain::set_editorRenderFlags(TerrainRenderFlags value)
{
    ICalls::Terrain_SetEditorRenderFlags(this, get_InstanceObject(), int32_t(value));
}

float Terrain::SampleHeight(Vector3 worldPosition)
{
    return ICalls::Terrain_INTERNAL_CALL_Internal_SampleHeight(this, get_InstanceObject(), &worldPosition);
}

void Terrain::ApplyDelayedHeightmapModification()
{
    ICalls::Terrain_Internal_ApplyDelayedHeightmapModification(this, get_InstanceObject());
}

void Terrain::AddTreeInstance(TreeInstance instance)
{
    ICalls::Terrain_INTERNAL_CALL_Internal_AddTreeInstance(this, get_InstanceObject(), &instance);
}

void Terrain::SetNeighbors(Ref<Terrain> left, Ref<Terrain> top, Ref<Terrain> right, Ref<Terrain> bottom)
{
    void* self = get_InstanceObject();
    auto handle = [](const Ref<Terrain>& t) { return Object::op_Inequality(t, nullptr) ? t->get_InstanceObject() : nullptr; };
    void* l = handle(left);
    void* tp = handle(top);
    void* r = handle(right);
    void* b = handle(bottom);
    ICalls::Terrain_Internal_SetNeighbors(this, self, l, tp, r, b);
}

Vector3 Terrain::GetPosition()
{
    return ICalls::Terrain_Internal_GetPosition(this, get_InstanceObject());
}

void Terrain::Flush()
{
    ICalls::Terrain_Internal_Flush(this, get_InstanceObject());
}

void Terrain::RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex)
{
    ICalls::Terrain_INTERNAL_CALL_Internal_RemoveTrees(this, get_InstanceObject(), &position, radius, prototypeIndex);
}

void Terrain::OnTerrainChanged(TerrainChangedFlags flags)
{
    ICalls::Terrain_Internal_OnTerrainChanged(this, get_InstanceObject(), flags);
}

void Terrain::OnEnable()
{
    ICalls::Terrain_Internal_OnEnable(this, get_InstanceObject());
}

void Terrain::OnDisable()
{
    ICalls::Terrain_Internal_OnDisable(this, get_InstanceObject());
}

void Terrain::OnDestroy()
{
    OnDisable();
    ICalls::Terrain_Cleanup(this, m_TerrainInstance);
    m_TerrainInstance = nullptr;
}

Ref<Terrain> Terrain::get_activeTerrain()
{
    return ICalls::Terrain_get_activeTerrain();
}

Ref<Array<Terrain>> Terrain::get_activeTerrains()
{
    return Oxbind::Cast<Array<Terrain>>(Ref<System::Array>(ICalls::Terrain_get_activeTerrains()));
}

Ref<GameObject> Terrain::CreateTerrainGameObject(Ref<TerrainData> assignTerrain)
{
    Ref<Array<System::Type>> types = Array<System::Type>::New(2);
    (*types)[0] = Oxbind::TypeOf<Terrain>();
    (*types)[1] = Oxbind::TypeOf<TerrainCollider>();
    Ref<GameObject> gameObject = Oxbind::New<GameObject>("Terrain"_s, types);
    gameObject->set_isStatic(true);
    Ref<Terrain> terrain = Oxbind::As<Terrain>(gameObject->GetComponent(Oxbind::TypeOf<Terrain>()));
    Ref<TerrainCollider> collider = Oxbind::As<TerrainCollider>(gameObject->GetComponent(Oxbind::TypeOf<TerrainCollider>()));
    collider->set_terrainData(assignTerrain);
    terrain->set_terrainData(assignTerrain);
    terrain->OnEnable();
    return gameObject;
}

void Terrain::ReconnectTerrainData()
{
    // A fresh array: enabling and disabling below does not change what is walked.
    Ref<Array<Terrain>> terrains = get_activeTerrains();
    for (int32_t i = 0; i < terrains->get_Length(); ++i)
    {
        Ref<Terrain> terrain = (*terrains)[i];
        if (Object::op_Equality(terrain->get_terrainData(), nullptr))
        {
            terrain->OnDisable();
            continue;
        }
        if (!terrain->get_terrainData()->HasUser(terrain->get_gameObject()))
        {
            terrain->OnDisable();
            terrain->OnEnable();
        }
    }
}

// ---- Registration --------------------------------------------------------------------------------

OXBIND_DEFINE_ENUM(QuarnEngine, TerrainChangedFlags)
{
    c.Value("NoChange", TerrainChangedFlags::NoChange);
    c.Value("Heightmap", TerrainChangedFlags::Heightmap);
    c.Value("TreeInstances", TerrainChangedFlags::TreeInstances);
    c.Value("DelayedHeightmapUpdate", TerrainChangedFlags::DelayedHeightmapUpdate);
    c.Value("FlushEverythingImmediately", TerrainChangedFlags::FlushEverythingImmediately);
    c.Value("RemoveDirtyDetailsImmediately", TerrainChangedFlags::RemoveDirtyDetailsImmediately);
    c.Value("WillBeDestroyed", TerrainChangedFlags::WillBeDestroyed);
}

OXBIND_DEFINE_ENUM(QuarnEngine, TerrainRenderFlags)
{
    c.Value("heightmap", TerrainRenderFlags::heightmap);
    c.Value("trees", TerrainRenderFlags::trees);
    c.Value("details", TerrainRenderFlags::details);
    c.Value("all", TerrainRenderFlags::all);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, TreeInstance)
void TreeInstance::Bind(ClassBuilder<TreeInstance>& c)
{
    c.Field("m_Position", &TreeInstance::m_Position, Access::Private);
    c.Field("m_WidthScale", &TreeInstance::m_WidthScale, Access::Private);
    c.Field("m_HeightScale", &TreeInstance::m_HeightScale, Access::Private);
    c.Field("m_Color", &TreeInstance::m_Color, Access::Private);
    c.Field("m_LightmapColor", &TreeInstance::m_LightmapColor, Access::Private);
    c.Field("m_Index", &TreeInstance::m_Index, Access::Private);
    c.Field("m_TemporaryDistance", &TreeInstance::m_TemporaryDistance, Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngine, TerrainData)
void TerrainData::Bind(ClassBuilder<TerrainData>& c)
{
    c.Method("HasUser", &TerrainData::HasUser, Access::Internal).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Terrain)
void Terrain::Bind(ClassBuilder<Terrain>& c)
{
    c.Attribute<AddComponentMenu>(""_s);
    c.Attribute<ExecuteInEditMode>();
#define QUARN_TERRAIN_FIELD(Name) c.Field(#Name, &Terrain::Name, Access::Private).Attribute<SerializeField>()
    QUARN_TERRAIN_FIELD(m_TerrainData);
    QUARN_TERRAIN_FIELD(m_TreeDistance);
    QUARN_TERRAIN_FIELD(m_TreeBillboardDistance);
    QUARN_TERRAIN_FIELD(m_TreeCrossFadeLength);
    QUARN_TERRAIN_FIELD(m_TreeMaximumFullLODCount);
    QUARN_TERRAIN_FIELD(m_DetailObjectDistance);
    QUARN_TERRAIN_FIELD(m_DetailObjectDensity);
    QUARN_TERRAIN_FIELD(m_HeightmapPixelError);
    QUARN_TERRAIN_FIELD(m_SplatMapDistance);
    QUARN_TERRAIN_FIELD(m_HeightmapMaximumLOD);
    QUARN_TERRAIN_FIELD(m_CastShadows);
    QUARN_TERRAIN_FIELD(m_LightmapIndex);
    QUARN_TERRAIN_FIELD(m_LightmapSize);
    QUARN_TERRAIN_FIELD(m_DrawTreesAndFoliage);
    QUARN_TERRAIN_FIELD(m_CollectDetailPatches);
    QUARN_TERRAIN_FIELD(m_MaterialTemplate);
#undef QUARN_TERRAIN_FIELD
    c.Field("m_TerrainInstance", &Terrain::m_TerrainInstance, Access::Private).NotSerialized();

    c.Property("terrainData", &Terrain::get_terrainData, &Terrain::set_terrainData);
    c.Property("treeDistance", &Terrain::get_treeDistance, &Terrain::set_treeDistance);
    c.Property("treeBillboardDistance", &Terrain::get_treeBillboardDistance, &Terrain::set_treeBillboardDistance);
    c.Property("treeCrossFadeLength", &Terrain::get_treeCrossFadeLength, &Terrain::set_treeCrossFadeLength);
    c.Property("treeMaximumFullLODCount", &Terrain::get_treeMaximumFullLODCount, &Terrain::set_treeMaximumFullLODCount);
    c.Property("detailObjectDistance", &Terrain::get_detailObjectDistance, &Terrain::set_detailObjectDistance);
    c.Property("detailObjectDensity", &Terrain::get_detailObjectDensity, &Terrain::set_detailObjectDensity);
    c.Property("heightmapPixelError", &Terrain::get_heightmapPixelError, &Terrain::set_heightmapPixelError);
    c.Property("heightmapMaximumLOD", &Terrain::get_heightmapMaximumLOD, &Terrain::set_heightmapMaximumLOD);
    c.Property("basemapDistance", &Terrain::get_basemapDistance, &Terrain::set_basemapDistance);
    // [Obsolete("use basemapDistance")]
    c.Property("splatmapDistance", &Terrain::get_splatmapDistance, &Terrain::set_splatmapDistance);
    c.Property("lightmapIndex", &Terrain::get_lightmapIndex, &Terrain::set_lightmapIndex);
    c.Property("lightmapSize", &Terrain::get_lightmapSize, &Terrain::set_lightmapSize, Access::Internal);
    c.Property("castShadows", &Terrain::get_castShadows, &Terrain::set_castShadows);
    c.Property("materialTemplate", &Terrain::get_materialTemplate, &Terrain::set_materialTemplate);
    c.Property("drawTreesAndFoliage", &Terrain::get_drawTreesAndFoliage, &Terrain::set_drawTreesAndFoliage, Access::Internal);
    c.Property("collectDetailPatches", &Terrain::get_collectDetailPatches, &Terrain::set_collectDetailPatches);
    c.Property("InstanceObject", &Terrain::get_InstanceObject, &Terrain::set_InstanceObject, Access::Private);
    c.Property("editorRenderFlags", &Terrain::get_editorRenderFlags, &Terrain::set_editorRenderFlags);
    c.Method("SampleHeight", &Terrain::SampleHeight);
    c.Method("ApplyDelayedHeightmapModification", &Terrain::ApplyDelayedHeightmapModification, Access::Internal);
    c.Method("AddTreeInstance", &Terrain::AddTreeInstance);
    c.Method("SetNeighbors", &Terrain::SetNeighbors);
    c.Method("GetPosition", &Terrain::GetPosition);
    c.Method("Flush", &Terrain::Flush);
    c.Method("RemoveTrees", &Terrain::RemoveTrees, Access::Internal);
    c.Method("OnTerrainChanged", &Terrain::OnTerrainChanged, Access::Private);
    c.Method("SetLightmapIndex", &Terrain::SetLightmapIndex, Access::Private);
    c.Method("ShiftLightmapIndex", &Terrain::ShiftLightmapIndex, Access::Private);
    c.Method("OnEnable", &Terrain::OnEnable, Access::Internal);
    c.Method("OnDisable", &Terrain::OnDisable, Access::Internal);
    c.Method("OnDestroy", &Terrain::OnDestroy, Access::Private);
    c.Property("activeTerrain", &Terrain::get_activeTerrain);
    c.Property("activeTerrains", &Terrain::get_activeTerrains);
    c.Method("CreateTerrainGameObject", &Terrain::CreateTerrainGameObject);
    c.Method("ReconnectTerrainData", &Terrain::ReconnectTerrainData, Access::Private);
}
