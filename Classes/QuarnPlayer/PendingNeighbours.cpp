// Least forms of what the engine's object model, settings and level loading call in subsystems
// that have no library yet, so the player program links production code only. Each acts on an
// empty module (no textures, meshes, materials or animation bindings exist in the data the builder
// writes) and goes when its issue lands: the mesh filter with 48, materials with 44, sprites with
// 65; the optional modules with their own issues (animation, terrain, navigation and UI in a later
// batch), which also bring the stripped internal calls. The data builder compiles this file too.

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Material.h"

PPtr<Mesh> MeshFilter::GetSharedMesh() const { return PPtr<Mesh>(); }
namespace Quarn
{
Material* Material::GetInstantiatedMaterial(Material* m, Object&, bool) { return m; }
bool Material::HasProperty(const Lumaform::FastPropertyName&) const { return false; }
float Material::GetFloat(const Lumaform::FastPropertyName&) const { return 0; }
ColorRGBAf Material::GetColor(const Lumaform::FastPropertyName&) const { return ColorRGBAf(0, 0, 0, 0); }
} // namespace Quarn
void GenericAnimationBindingCache::RegisterIAnimationBinding(int, int, IAnimationBinding*) {}
GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
void RegisterModule_Navigation() {}
void RegisterModule_Animation() {}
void RegisterModule_Terrain() {}
void RegisterModule_UI() {}
void RegisterAllStrippedInternalCalls() {}
void RegisterClass_MeshFilter() {}
void RegisterClass_Material() {}
void RegisterClass_Sprite() {}
PPtr<Sprite> SpriteRenderer::GetSprite() const { return PPtr<Sprite>(); }
AABB Sprite::GetBounds(const Vector2f&) const { return AABB(Vector3f::zero, Vector3f::zero); }
void RegisterClass_SpriteRenderer() {}
