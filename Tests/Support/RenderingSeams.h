#pragma once

// Recording stand-ins for the neighbours of the renderer base and the lightmap settings until their
// subsystems exist: the scene registry, level-of-detail groups, materials, the animation binding
// cache, mesh filters, sprites and sprite renderers. Each keeps what the engine handed it in a process-wide record that tests
// read and set.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"

class IAnimationBinding;
class LODGroup;
class Mesh;
class MeshFilter;
class Sprite;
class SpriteRenderer;
class Texture;
namespace Quarn
{
class Material;
}

// The concrete base the class catalogue gives renderer classes it has no implementation for.
class CatalogueRendererBase : public Renderer
{
public:
    CatalogueRendererBase(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssigns&) override {}

protected:
    ~CatalogueRendererBase() override {}
};

struct SceneSeam
{
    // While false, AddRenderer refuses with an invalid handle.
    bool acceptsRenderers = true;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    // Handles appended by SetDirtyAABB, in order.
    std::vector<int> dirtyList;
    int addCalls = 0;
    int removeCalls = 0;
};

SceneSeam& GetSceneSeam();
// The entry of a renderer, or null when it is not in the scene.
const SceneNode* FindSceneNode(const Renderer& renderer);

struct LODGroupSeam
{
    std::map<const LODGroup*, std::pair<uint32_t, uint32_t> > indexAndMask;
    std::vector<std::pair<const LODGroup*, const Renderer*> > removedRenderers;
};

LODGroupSeam& GetLODGroupSeam();

// Interns a property name (the real interning table).
Lumaform::FastPropertyName RegisterTestPropertyName(const char* name);

struct MaterialSeam
{
    // Property values per material instance id; floats as (value, 0, 0, 0).
    std::map<int, std::map<int, ColorRGBAf> > properties;
    // Instance ids of materials made for one owner.
    std::map<int, int> instanceOwners;
    int instantiateCalls = 0;
};

MaterialSeam& GetMaterialSeam();
Quarn::Material& NewTestMaterial();
void SetTestMaterialProperty(Quarn::Material& material, const char* name, const ColorRGBAf& value);

struct AnimationBindingSeam
{
    struct Registration
    {
        int classID;
        int customType;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};

AnimationBindingSeam& GetAnimationBindingSeam();
// The binding registered last for (class, custom type), or null.
IAnimationBinding* FindTestAnimationBinding(int classID, int customType);

struct GeometrySeam
{
    std::map<int, int> meshOfFilter;     // mesh filter id -> mesh id
    std::map<int, int> spriteOfRenderer; // sprite renderer id -> sprite id
    std::map<int, AABB> spriteBounds;    // sprite id -> bounds
};

GeometrySeam& GetGeometrySeam();

// Clears every record above (interned property names stay).
void ResetRenderingSeams();
