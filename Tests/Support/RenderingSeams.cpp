#include "Tests/Support/RenderingSeams.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

using Quarn::Material;

IMPLEMENT_CLASS(MeshFilter)
IMPLEMENT_CLASS(SpriteRenderer)
IMPLEMENT_CLASS(Sprite)
IMPLEMENT_CLASS(Material)

namespace
{
SceneSeam gScene;
LODGroupSeam gLODGroups;
MaterialSeam gMaterials;
AnimationBindingSeam gAnimationBindings;
GeometrySeam gGeometry;
GenericAnimationBindingCache gBindingCache;
Quarn::Scene gSceneObject;

template<class Map>
typename Map::mapped_type Lookup(const Map& map, int key, typename Map::mapped_type fallback)
{
    typename Map::const_iterator i = map.find(key);
    return i != map.end() ? i->second : fallback;
}
}

SceneSeam& GetSceneSeam() { return gScene; }
LODGroupSeam& GetLODGroupSeam() { return gLODGroups; }
MaterialSeam& GetMaterialSeam() { return gMaterials; }
AnimationBindingSeam& GetAnimationBindingSeam() { return gAnimationBindings; }
GeometrySeam& GetGeometrySeam() { return gGeometry; }

void ResetRenderingSeams()
{
    gScene = SceneSeam();
    gLODGroups = LODGroupSeam();
    gMaterials = MaterialSeam();
    gAnimationBindings = AnimationBindingSeam();
    gGeometry = GeometrySeam();
}

// ---- Scene -------------------------------------------------------------------------------------

namespace Quarn
{
Scene& GetScene()
{
    return gSceneObject;
}

SceneHandle Scene::AddRenderer(Renderer* renderer)
{
    ++gScene.addCalls;
    if (!gScene.acceptsRenderers)
        return kInvalidSceneHandle;
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    gScene.nodes.push_back(node);
    gScene.bounds.push_back(bounds);
    return SceneHandle(gScene.nodes.size() - 1);
}

void Scene::RemoveRenderer(SceneHandle handle)
{
    ++gScene.removeCalls;
    if (handle < 0 || size_t(handle) >= gScene.nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    const size_t last = gScene.nodes.size() - 1;
    if (size_t(handle) != last)
    {
        gScene.nodes[size_t(handle)] = gScene.nodes[last];
        gScene.bounds[size_t(handle)] = gScene.bounds[last];
        static_cast<Renderer*>(gScene.nodes[size_t(handle)].renderer)->NotifySceneHandleChange(handle);
    }
    gScene.nodes.pop_back();
    gScene.bounds.pop_back();
}

SceneNode& Scene::GetRendererNode(SceneHandle handle)
{
    return gScene.nodes.at(size_t(handle));
}

AABB& Scene::GetRendererAABB(SceneHandle handle)
{
    return gScene.bounds.at(size_t(handle));
}

void Scene::SetDirtyAABB(SceneHandle handle)
{
    gScene.dirtyList.push_back(handle);
}
}

const SceneNode* FindSceneNode(const Renderer& renderer)
{
    for (const SceneNode& node : gScene.nodes)
        if (node.renderer == static_cast<const BaseRenderer*>(&renderer))
            return &node;
    return nullptr;
}

// ---- Level-of-detail groups --------------------------------------------------------------------

void LODGroup::GetLODGroupIndexAndMask(Renderer*, uint32_t* outLODGroupIndex, uint32_t* outLODMask)
{
    const std::pair<uint32_t, uint32_t> value = gLODGroups.indexAndMask[this];
    *outLODGroupIndex = value.first;
    *outLODMask = value.second;
}

void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    gLODGroups.removedRenderers.push_back(std::make_pair(this, renderer));
}

// ---- Property names and materials ---------------------------------------------------------------

Lumaform::FastPropertyName RegisterTestPropertyName(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property;
}

Material::Material(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Material::~Material() {}

Material* Material::GetInstantiatedMaterial(Material* material, Object& owner, bool)
{
    ++gMaterials.instantiateCalls;
    if (material != nullptr && Lookup(gMaterials.instanceOwners, material->GetInstanceID(), 0) == owner.GetInstanceID())
        return material;
    Material& instance = NewTestMaterial();
    if (material != nullptr)
        gMaterials.properties[instance.GetInstanceID()] = gMaterials.properties[material->GetInstanceID()];
    gMaterials.instanceOwners[instance.GetInstanceID()] = owner.GetInstanceID();
    return &instance;
}

bool Material::HasProperty(const Lumaform::FastPropertyName& name) const
{
    const std::map<int, ColorRGBAf>& values = gMaterials.properties[GetInstanceID()];
    return values.find(name.index) != values.end();
}

float Material::GetFloat(const Lumaform::FastPropertyName& name) const
{
    return GetColor(name).r;
}

ColorRGBAf Material::GetColor(const Lumaform::FastPropertyName& name) const
{
    return Lookup(gMaterials.properties[GetInstanceID()], name.index, ColorRGBAf());
}

Material& NewTestMaterial()
{
    Object* material = Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked);
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return *static_cast<Material*>(material);
}

void SetTestMaterialProperty(Material& material, const char* name, const ColorRGBAf& value)
{
    gMaterials.properties[material.GetInstanceID()][RegisterTestPropertyName(name).index] = value;
}

// ---- Animation binding cache -------------------------------------------------------------------

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    return gBindingCache;
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding)
{
    gAnimationBindings.registrations.push_back(AnimationBindingSeam::Registration{classID, customBindingType, binding});
}

IAnimationBinding* FindTestAnimationBinding(int classID, int customType)
{
    IAnimationBinding* found = nullptr;
    for (const AnimationBindingSeam::Registration& registration : gAnimationBindings.registrations)
        if (registration.classID == classID && registration.customType == customType)
            found = registration.binding;
    return found;
}

// ---- Meshes and sprites -----------------------------------------------------------------------

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
MeshFilter::~MeshFilter() {}
PPtr<Mesh> MeshFilter::GetSharedMesh() const { return PPtr<Mesh>(Lookup(gGeometry.meshOfFilter, GetInstanceID(), 0)); }

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererSprite, label, mode) {}
SpriteRenderer::~SpriteRenderer() {}
void SpriteRenderer::Render(int, const ChannelAssigns&) {}
PPtr<Sprite> SpriteRenderer::GetSprite() const { return PPtr<Sprite>(Lookup(gGeometry.spriteOfRenderer, GetInstanceID(), 0)); }

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
Sprite::~Sprite() {}
AABB Sprite::GetBounds(const Vector2f&) const { return Lookup(gGeometry.spriteBounds, GetInstanceID(), AABB(Vector3f::zero, Vector3f::zero)); }

