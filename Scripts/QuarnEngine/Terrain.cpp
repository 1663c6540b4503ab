/*
 * Implements a terrain component whose settings are held twice, in its own fields and in a native
 * instance, and keeps the second in step with the first. A property setter writes the field and
 * then the instance; a getter compares the two, pushes the field if they differ and returns the
 * field. Methods that act on the instance get it from get_InstanceObject, which builds and fills
 * it on first use, and OnDestroy releases it. Most other methods only pass arguments on to the
 * engine calls in ICalls, while two static ones create a terrain object and renew the terrains'
 * link to their TerrainData. The Bind functions register the members by name.
 */
#include "Scripts/QuarnEngine/Terrain.h"

#include <cmath>

#include "Platform/Oxbind/Attribute.h"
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
    // Needs only operator== of T. A field of 50 against a native 50 gives false and nothing is
    // pushed; 50 against 80 gives true.
    return !(field == native);
}
// For object settings these plain overloads win over the template, so references are compared with
// the engine's Object operator and not with Ref's own ==. They must stay above Reconcile: its call
// is looked up where the template is defined, and the types' own namespaces do not lead to this
// unnamed one. A setting of another object type needs its own overload here.
bool Differs(const Ref<TerrainData>& field, const Ref<TerrainData>& native)
{
    return Object::op_Inequality(field, native);
}
bool Differs(const Ref<Material>& field, const Ref<Material>& native)
{
    return Object::op_Inequality(field, native);
}

// The shared body of the property getters. get and set come in as lambdas made inside Terrain's
// members, because the Internal_ calls are private and this free function could not name them.
// Both receive the instance pointer from get_InstanceObject, so reading a property can create the
// native instance.
template<class T, class Get, class Set>
T Reconcile(Terrain& terrain, const T& field, Get get, Set set)
{
    // A copy, so that the value compared and the value pushed are the same even if the field is
    // changed while the native calls run.
    const T value = field;
    // On first use get_InstanceObject has just pushed every field, so the comparison normally
    // finds no difference. Later it catches a field written directly, without the setter: with
    // m_TreeDistance at 2000 and the instance still at 5000, this read sends 2000 down.
    if (Differs(value, get(&terrain, terrain.get_InstanceObject())))
        set(&terrain, terrain.get_InstanceObject(), value);
    // The field is returned, not the native value, so a value that the engine stores differently
    // still reads back as it was set.
    return field;
}

} // namespace

// ---- TerrainData ---------------------------------------------------------------------------------

bool TerrainData::HasUser(Ref<GameObject> user)
{
    // The user is a GameObject, not the Terrain component on it; ReconnectTerrainData passes
    // get_gameObject() for this reason.
    return ICalls::TerrainData_HasUser(this, user.Get());
}

// ---- Terrain -------------------------------------------------------------------------------------

void* Terrain::get_InstanceObject()
{
    // Runs on each access, before the cached pointer is even looked at, so the check is not
    // limited to the first use.
    MakeSureObjectIsAlive();
    // A null pointer means "not made yet". That holds for a new component and again after
    // OnDestroy.
    if (m_TerrainInstance != nullptr)
        return m_TerrainInstance;
    // The pointer is stored before any setting is pushed. If a push leads back into this getter,
    // it finds the instance and does not construct a second one.
    m_TerrainInstance = Construct();
    void* instance = m_TerrainInstance;
    // One push for each of the 16 rows of QUARN_TERRAIN_SETTINGS, written out by hand. A new
    // setting needs a row in that table, a line here, its field and declarations in the header,
    // and its field and property in Bind. Without the line here a new instance keeps its own
    // default until the property is first read or set.
    Internal_SetTerrainData(instance, m_TerrainData);
    Internal_SetTreeDistance(instance, m_TreeDistance);
    Internal_SetTreeBillboardDistance(instance, m_TreeBillboardDistance);
    Internal_SetTreeCrossFadeLength(instance, m_TreeCrossFadeLength);
    Internal_SetTreeMaximumFullLODCount(instance, m_TreeMaximumFullLODCount);
    Internal_SetDetailObjectDistance(instance, m_DetailObjectDistance);
    Internal_SetDetailObjectDensity(instance, m_DetailObjectDensity);
    Internal_SetHeightmapPixelError(instance, m_HeightmapPixelError);
    // The field and the native setting have different names: m_SplatMapDistance is the storage of
    // basemapDistance.
    Internal_SetBasemapDistance(instance, m_SplatMapDistance);
    Internal_SetHeightmapMaximumLOD(instance, m_HeightmapMaximumLOD);
    Internal_SetCastShadows(instance, m_CastShadows);
    Internal_SetLightmapIndex(instance, m_LightmapIndex);
    Internal_SetLightmapSize(instance, m_LightmapSize);
    Internal_SetDrawTreesAndFoliage(instance, m_DrawTreesAndFoliage);
    Internal_SetCollectDetailPatches(instance, m_CollectDetailPatches);
    Internal_SetMaterialTemplate(instance, m_MaterialTemplate);
    return m_TerrainInstance;
}

void Terrain::MakeSureObjectIsAlive()
{
    ICalls::Terrain_MakeSureObjectIsAlive(this);
}

// Returns the raw native instance with none of the settings applied; filling it is left to
// get_InstanceObject, which is also the only caller here.
void* Terrain::Construct()
{
    return ICalls::Terrain_Construct(this);
}

// Takes the pointer as an argument and does not clear m_TerrainInstance, so the caller has to do
// that afterwards, as OnDestroy does.
void Terrain::Cleanup(void* terrainInstance)
{
    ICalls::Terrain_Cleanup(this, terrainInstance);
}

// The settings: kind, type, property, field and the name their two internal calls share.
#define QUARN_TERRAIN_SETTINGS(X)                                                                               \
    X(OBJECT, TerrainData, terrainData, m_TerrainData, TerrainData)                                             \
    X(VALUE, float, treeDistance, m_TreeDistance, TreeDistance)                                                 \
    X(VALUE, float, treeBillboardDistance, m_TreeBillboardDistance, TreeBillboardDistance)                      \
    X(VALUE, float, treeCrossFadeLength, m_TreeCrossFadeLength, TreeCrossFadeLength)                            \
    X(VALUE, int32_t, treeMaximumFullLODCount, m_TreeMaximumFullLODCount, TreeMaximumFullLODCount)              \
    X(VALUE, float, detailObjectDistance, m_DetailObjectDistance, DetailObjectDistance)                         \
    X(VALUE, float, detailObjectDensity, m_DetailObjectDensity, DetailObjectDensity)                            \
    X(VALUE, float, heightmapPixelError, m_HeightmapPixelError, HeightmapPixelError)                            \
    X(VALUE, int32_t, heightmapMaximumLOD, m_HeightmapMaximumLOD, HeightmapMaximumLOD)                          \
    X(VALUE, float, basemapDistance, m_SplatMapDistance, BasemapDistance)                                       \
    X(VALUE, int32_t, lightmapIndex, m_LightmapIndex, LightmapIndex)                                            \
    X(VALUE, int32_t, lightmapSize, m_LightmapSize, LightmapSize)                                               \
    X(VALUE, bool, castShadows, m_CastShadows, CastShadows)                                                     \
    X(OBJECT, Material, materialTemplate, m_MaterialTemplate, MaterialTemplate)                                 \
    X(VALUE, bool, drawTreesAndFoliage, m_DrawTreesAndFoliage, DrawTreesAndFoliage)                             \
    X(VALUE, bool, collectDetailPatches, m_CollectDetailPatches, CollectDetailPatches)

// A setting: its property (the field reconciled with the instance) and its two internal calls.
#define QUARN_TERRAIN_SETTING(Type, Property, Field, Native)                                                    \
    Type Terrain::get_##Property()                                                                              \
    {                                                                                                           \
        return Reconcile<Type>(                                                                                 \
            *this, Field, [](Terrain* t, void* i) { return t->Internal_Get##Native(i); },                       \
            [](Terrain* t, void* i, const Type& v) { t->Internal_Set##Native(i, v); });                         \
    }                                                                                                           \
    void Terrain::set_##Property(Type value)                                                                    \
    {                                                                                                           \
        Field = value;                                                                                          \
        Internal_Set##Native(get_InstanceObject(), value);                                                      \
    }
// The internal calls of a value setting and of an object setting.
#define QUARN_TERRAIN_VALUE_CALLS(Type, Native)                                                                 \
    Type Terrain::Internal_Get##Native(void* i) { return Type(ICalls::Terrain_Internal_Get##Native(this, i)); } \
    void Terrain::Internal_Set##Native(void* i, Type v) { ICalls::Terrain_Internal_Set##Native(this, i, v); }
// Object settings cross the engine boundary as raw pointers: the result is wrapped in a Ref on the
// way in and Get() unwraps the argument on the way out. The value version above needs only a
// conversion of the result to Type.
#define QUARN_TERRAIN_OBJECT_CALLS(Type, Native)                                                                \
    Ref<Type> Terrain::Internal_Get##Native(void* i) { return Ref<Type>(ICalls::Terrain_Internal_Get##Native(this, i)); } \
    void Terrain::Internal_Set##Native(void* i, Ref<Type> v) { ICalls::Terrain_Internal_Set##Native(this, i, v.Get()); }
// Combines the property pair and the internal call pair, so one table row yields four member
// functions.
#define QUARN_TERRAIN_VALUE_SETTING(Type, Property, Field, Native)                                              \
    QUARN_TERRAIN_SETTING(Type, Property, Field, Native)                                                        \
    QUARN_TERRAIN_VALUE_CALLS(Type, Native)
// The table gives the bare class name. The property works with Ref<Type>, while the call macro
// receives the bare Type and adds the Ref itself, so wrapping it in the table would wrap it twice.
#define QUARN_TERRAIN_OBJECT_SETTING(Type, Property, Field, Native)                                             \
    QUARN_TERRAIN_SETTING(Ref<Type>, Property, Field, Native)                                                   \
    QUARN_TERRAIN_OBJECT_CALLS(Type, Native)
// Kind is pasted into the macro name: a row starting with VALUE goes to
// QUARN_TERRAIN_VALUE_SETTING, one starting with OBJECT to QUARN_TERRAIN_OBJECT_SETTING.
#define QUARN_TERRAIN_DEFINE_SETTING(Kind, Type, Property, Field, Native) QUARN_TERRAIN_##Kind##_SETTING(Type, Property, Field, Native)
// The treeDistance row becomes get_treeDistance, set_treeDistance, Internal_GetTreeDistance and
// Internal_SetTreeDistance, which must match the header's declarations. The setter stores the
// field before it asks for the instance. So if set_treeDistance(2000) is the first use, the
// filling of the new instance already carries 2000, and the push that follows repeats the same
// value.
QUARN_TERRAIN_SETTINGS(QUARN_TERRAIN_DEFINE_SETTING)
#undef QUARN_TERRAIN_DEFINE_SETTING
#undef QUARN_TERRAIN_OBJECT_SETTING
#undef QUARN_TERRAIN_VALUE_SETTING
#undef QUARN_TERRAIN_OBJECT_CALLS
#undef QUARN_TERRAIN_VALUE_CALLS
#undef QUARN_TERRAIN_SETTING

TerrainRenderFlags Terrain::get_editorRenderFlags()
{
    // The render flags have no field behind them. They live only in the native instance, so they
    // are neither serialized nor reconciled, and an instance made anew does not get the earlier
    // flags back from here.
    return TerrainRenderFlags(GetEditorRenderFlags(get_InstanceObject()));
}

void Terrain::set_editorRenderFlags(TerrainRenderFlags value)
{
    // The internal call takes a plain int32_t, so the enum is converted here and converted back in
    // the getter.
    SetEditorRenderFlags(get_InstanceObject(), int32_t(value));
}

int32_t Terrain::GetEditorRenderFlags(void* terrainInstance)
{
    return ICalls::Terrain_GetEditorRenderFlags(this, terrainInstance);
}

void Terrain::SetEditorRenderFlags(void* terrainInstance, int32_t flags)
{
    ICalls::Terrain_SetEditorRenderFlags(this, terrainInstance, flags);
}

float Terrain::SampleHeight(Vector3 worldPosition)
{
    // The position is this method's own copy, which lets the internal call take it by reference
    // without touching the caller's vector.
    return INTERNAL_CALL_Internal_SampleHeight(this, get_InstanceObject(), worldPosition);
}

float Terrain::INTERNAL_CALL_Internal_SampleHeight(Ref<Terrain> self, void* terrainInstance, Vector3& worldPosition)
{
    // The struct goes to the engine as an address and is valid only for the length of this call,
    // since it points at the caller's parameter.
    return ICalls::Terrain_INTERNAL_CALL_Internal_SampleHeight(self.Get(), terrainInstance, &worldPosition);
}

void Terrain::ApplyDelayedHeightmapModification()
{
    Internal_ApplyDelayedHeightmapModification(get_InstanceObject());
}

void Terrain::Internal_ApplyDelayedHeightmapModification(void* terrainInstance)
{
    ICalls::Terrain_Internal_ApplyDelayedHeightmapModification(this, terrainInstance);
}

void Terrain::AddTreeInstance(TreeInstance instance)
{
    // Works on a by-value copy of the tree, so whatever the engine does through the address stays
    // out of the caller's record.
    INTERNAL_CALL_Internal_AddTreeInstance(this, get_InstanceObject(), instance);
}

void Terrain::INTERNAL_CALL_Internal_AddTreeInstance(Ref<Terrain> self, void* terrainInstance, TreeInstance& instance)
{
    // The engine gets the address of the whole record, so the field layout of TreeInstance is part
    // of this call's contract.
    ICalls::Terrain_INTERNAL_CALL_Internal_AddTreeInstance(self.Get(), terrainInstance, &instance);
}

// Sends all four sides in one call, so a side passed as null is handed over as a null handle and
// not skipped. Only this terrain's instance is addressed; linking two terrains both ways takes a
// call on each of them.
void Terrain::SetNeighbors(Ref<Terrain> left, Ref<Terrain> top, Ref<Terrain> right, Ref<Terrain> bottom)
{
    void* self = get_InstanceObject();
    // Turns a neighbour into its native handle. The test uses the engine's Object comparison, and
    // get_InstanceObject is called only on a neighbour that passes it. That call creates the
    // neighbour's instance if it has none yet.
    auto handle = [](const Ref<Terrain>& t) { return Object::op_Inequality(t, nullptr) ? t->get_InstanceObject() : nullptr; };
    // Separate statements fix the order in which missing instances are made: this terrain, then
    // left, top, right and bottom. As arguments of a single call their order would be unspecified
    // in C++.
    void* l = handle(left);
    void* tp = handle(top);
    void* r = handle(right);
    void* b = handle(bottom);
    Internal_SetNeighbors(self, l, tp, r, b);
}

void Terrain::Internal_SetNeighbors(void* terrainInstance, void* left, void* top, void* right, void* bottom)
{
    ICalls::Terrain_Internal_SetNeighbors(this, terrainInstance, left, top, right, bottom);
}

Vector3 Terrain::GetPosition()
{
    return Internal_GetPosition(get_InstanceObject());
}

Vector3 Terrain::Internal_GetPosition(void* terrainInstance)
{
    return ICalls::Terrain_Internal_GetPosition(this, terrainInstance);
}

void Terrain::Flush()
{
    Internal_Flush(get_InstanceObject());
}

void Terrain::Internal_Flush(void* terrainInstance)
{
    ICalls::Terrain_Internal_Flush(this, terrainInstance);
}

void Terrain::RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex)
{
    // The position is passed by reference from this method's own copy; radius and prototypeIndex
    // go through unchanged.
    INTERNAL_CALL_Internal_RemoveTrees(this, get_InstanceObject(), position, radius, prototypeIndex);
}

void Terrain::INTERNAL_CALL_Internal_RemoveTrees(Ref<Terrain> self, void* terrainInstance, Vector2& position, float radius,
                                                 int32_t prototypeIndex)
{
    ICalls::Terrain_INTERNAL_CALL_Internal_RemoveTrees(self.Get(), terrainInstance, &position, radius, prototypeIndex);
}

// Passes the flag set on as it is; combined flags are not split into separate calls.
void Terrain::OnTerrainChanged(TerrainChangedFlags flags)
{
    Internal_OnTerrainChanged(get_InstanceObject(), flags);
}

void Terrain::Internal_OnTerrainChanged(void* terrainInstance, TerrainChangedFlags flags)
{
    ICalls::Terrain_Internal_OnTerrainChanged(this, terrainInstance, flags);
}

void Terrain::OnEnable()
{
    Internal_OnEnable(get_InstanceObject());
}

void Terrain::Internal_OnEnable(void* terrainInstance)
{
    ICalls::Terrain_Internal_OnEnable(this, terrainInstance);
}

void Terrain::OnDisable()
{
    Internal_OnDisable(get_InstanceObject());
}

void Terrain::Internal_OnDisable(void* terrainInstance)
{
    ICalls::Terrain_Internal_OnDisable(this, terrainInstance);
}

// Order matters: disable while the instance still exists, then release it, then forget the
// pointer.
void Terrain::OnDestroy()
{
    // Goes through get_InstanceObject, so a terrain that was never used gets its instance here and
    // Cleanup below has one to release.
    OnDisable();
    Cleanup(m_TerrainInstance);
    // Without the reset get_InstanceObject would hand out the released instance. With it, a later
    // access constructs and fills a new one.
    m_TerrainInstance = nullptr;
}

Ref<Terrain> Terrain::get_activeTerrain()
{
    return ICalls::Terrain_get_activeTerrain();
}

Ref<Array<Terrain>> Terrain::get_activeTerrains()
{
    // The internal call's result is first held as an untyped System::Array and then cast to an
    // array of Terrain, so callers can index it without casting each element.
    return Oxbind::Cast<Array<Terrain>>(Ref<System::Array>(ICalls::Terrain_get_activeTerrains()));
}

// Builds a static game object with a Terrain and a TerrainCollider that share one TerrainData. The
// components are requested by type in the constructor and then fetched back from the object to be
// set up.
Ref<GameObject> Terrain::CreateTerrainGameObject(Ref<TerrainData> assignTerrain)
{
    // The length has to match the entries filled in below; a third component needs a 3 here.
    Ref<Array<System::Type>> types = Array<System::Type>::New(2);
    (*types)[0] = Oxbind::TypeOf<Terrain>();
    (*types)[1] = Oxbind::TypeOf<TerrainCollider>();
    Ref<GameObject> gameObject = Oxbind::New<GameObject>("Terrain"_s, types);
    gameObject->set_isStatic(true);
    Ref<Terrain> terrain = Oxbind::As<Terrain>(gameObject->GetComponent(Oxbind::TypeOf<Terrain>()));
    Ref<TerrainCollider> collider = Oxbind::As<TerrainCollider>(gameObject->GetComponent(Oxbind::TypeOf<TerrainCollider>()));
    // The collider and the terrain each keep their own reference to the data. Replacing it later
    // on one of them through these setters does not change the other.
    collider->set_terrainData(assignTerrain);
    terrain->set_terrainData(assignTerrain);
    // Called by hand once the data is set, so the native enable runs on an instance that already
    // holds assignTerrain.
    terrain->OnEnable();
    return gameObject;
}

// Walks the active terrains and sorts them into three cases: without data they are disabled, with
// data that does not list their game object as a user they are disabled and enabled again, and
// otherwise they are left alone.
void Terrain::ReconnectTerrainData()
{
    // A fresh array: enabling and disabling below does not change what is walked.
    Ref<Array<Terrain>> terrains = get_activeTerrains();
    for (int32_t i = 0; i < terrains->get_Length(); ++i)
    {
        Ref<Terrain> terrain = (*terrains)[i];
        // The getter also reconciles, so the native instance has the field's current data before
        // the user test below is made.
        if (Object::op_Equality(terrain->get_terrainData(), nullptr))
        {
            terrain->OnDisable();
            continue;
        }
        if (!terrain->get_terrainData()->HasUser(terrain->get_gameObject()))
        {
            // The pair restarts the terrain on its present data. Disabling comes first so that the
            // terrain ends up enabled.
            terrain->OnDisable();
            terrain->OnEnable();
        }
    }
}

// ---- Registration --------------------------------------------------------------------------------

OXBIND_DEFINE_ENUM(QuarnEngine, TerrainChangedFlags)
{
    // Only this enum is registered with FlagsAttribute; TerrainRenderFlags below is not, although
    // its values are single bits too.
    c.Attribute<System::FlagsAttribute>();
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
    // Registered as private although the C++ members are public: the access given here is the one
    // scripts are told, and it does not restrict C++ code.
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
// The registered name is made from the member's own name, so renaming a member also renames its
// serialized field, and data saved under the old name would no longer match it.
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
    // The pointer is an address in the running process and means nothing in saved data. If it were
    // restored, get_InstanceObject would take it for a finished instance and skip Construct.
    c.Field("m_TerrainInstance", &Terrain::m_TerrainInstance, Access::Private).NotSerialized();

    // Written out one by one and not generated from the settings table, since lightmapSize and
    // drawTreesAndFoliage are internal and splatmapDistance is an alias without a row of its own.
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
    // Only a getter is given, so the property is read-only, and the attribute is put on the
    // accessor because that is what forwards to the engine.
    c.Property("activeTerrain", &Terrain::get_activeTerrain).AccessorAttribute<WrapperlessIcall>();
    c.Property("activeTerrains", &Terrain::get_activeTerrains).AccessorAttribute<WrapperlessIcall>();
    c.Method("CreateTerrainGameObject", &Terrain::CreateTerrainGameObject);
    c.Method("ReconnectTerrainData", &Terrain::ReconnectTerrainData, Access::Private);
    c.Method("MakeSureObjectIsAlive", &Terrain::MakeSureObjectIsAlive, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Construct", &Terrain::Construct, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Cleanup", &Terrain::Cleanup, Access::Private).Attribute<WrapperlessIcall>();
// Uses the same table as the definitions but needs only its last column. The TreeDistance row
// registers "Internal_GetTreeDistance" and "Internal_SetTreeDistance", so a new row is registered
// here without further work. This second use is why the table stays defined until after Bind.
#define QUARN_TERRAIN_REGISTER_CALLS(Kind, Type, Property, Field, Native)                                            \
    c.Method("Internal_Get" #Native, &Terrain::Internal_Get##Native, Access::Private).Attribute<WrapperlessIcall>(); \
    c.Method("Internal_Set" #Native, &Terrain::Internal_Set##Native, Access::Private).Attribute<WrapperlessIcall>();
    QUARN_TERRAIN_SETTINGS(QUARN_TERRAIN_REGISTER_CALLS)
#undef QUARN_TERRAIN_REGISTER_CALLS
    c.Method("GetEditorRenderFlags", &Terrain::GetEditorRenderFlags, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("SetEditorRenderFlags", &Terrain::SetEditorRenderFlags, Access::Private).Attribute<WrapperlessIcall>();
    // The registered name keeps the INTERNAL_CALL_ prefix that marks the calls taking a struct by
    // reference; the plain Internal_ calls do not have such a parameter.
    c.Method("INTERNAL_CALL_Internal_SampleHeight", &Terrain::INTERNAL_CALL_Internal_SampleHeight, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_ApplyDelayedHeightmapModification", &Terrain::Internal_ApplyDelayedHeightmapModification, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_Internal_AddTreeInstance", &Terrain::INTERNAL_CALL_Internal_AddTreeInstance, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_SetNeighbors", &Terrain::Internal_SetNeighbors, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetPosition", &Terrain::Internal_GetPosition, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_Flush", &Terrain::Internal_Flush, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_Internal_RemoveTrees", &Terrain::INTERNAL_CALL_Internal_RemoveTrees, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_OnTerrainChanged", &Terrain::Internal_OnTerrainChanged, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_OnEnable", &Terrain::Internal_OnEnable, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_OnDisable", &Terrain::Internal_OnDisable, Access::Private).Attribute<WrapperlessIcall>();
}
#undef QUARN_TERRAIN_SETTINGS
