#include "Tests/Support/RenderingSeams.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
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
MaterialSeam gMaterials;
AnimationBindingSeam gAnimationBindings;
GeometrySeam gGeometry;
GenericAnimationBindingCache gBindingCache;

template<class Map>
typename Map::mapped_type Lookup(const Map& map, int key, typename Map::mapped_type fallback)
{
    typename Map::const_iterator i = map.find(key);
    return i != map.end() ? i->second : fallback;
}
}

MaterialSeam& GetMaterialSeam() { return gMaterials; }
AnimationBindingSeam& GetAnimationBindingSeam() { return gAnimationBindings; }
GeometrySeam& GetGeometrySeam() { return gGeometry; }

void ResetRenderingSeams()
{
    // The render scene starts empty.
    Quarn::Scene::CleanupClass();
    gMaterials = MaterialSeam();
    gAnimationBindings = AnimationBindingSeam();
    gGeometry = GeometrySeam();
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

