#include "Tests/Support/RenderingSeams.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(SpriteRenderer)
IMPLEMENT_CLASS(Sprite)

namespace
{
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

AnimationBindingSeam& GetAnimationBindingSeam() { return gAnimationBindings; }
GeometrySeam& GetGeometrySeam() { return gGeometry; }

void ResetRenderingSeams()
{
    // The render scene starts empty.
    Quarn::Scene::CleanupClass();
    gAnimationBindings = AnimationBindingSeam();
    gGeometry = GeometrySeam();
}


// ---- Property names --------------------------------------------------------------------------

Lumaform::FastPropertyName RegisterTestPropertyName(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property;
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


SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererSprite, label, mode) {}
SpriteRenderer::~SpriteRenderer() {}
void SpriteRenderer::Render(int, const ChannelAssigns&) {}
PPtr<Sprite> SpriteRenderer::GetSprite() const { return PPtr<Sprite>(Lookup(gGeometry.spriteOfRenderer, GetInstanceID(), 0)); }

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
Sprite::~Sprite() {}
AABB Sprite::GetBounds(const Vector2f&) const { return Lookup(gGeometry.spriteBounds, GetInstanceID(), AABB(Vector3f::zero, Vector3f::zero)); }

