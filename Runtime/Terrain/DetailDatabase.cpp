/*
 * Turns painted detail counts into patch meshes. Loading fills the patches and prototypes and then
 * validates them, because later steps index one by the other. RefreshPrototypes derives a small
 * mesh per prototype and moves its UVs into the shared atlas, which the loading thread may already
 * have packed. BuildMesh then walks a patch twice through WalkCells, first to count and then to
 * fill arrays of that size, so both walks must make the same decisions. Prototypes have to be
 * refreshed before patches are built: one without derived vertices places nothing.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/TextureAtlas.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    // A byte array can end at any offset, so the stream is realigned after each of the two before
    // more data follows.
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
}

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    // This key has no m_ prefix, unlike its neighbours. The key names the field in stored data, so
    // it has to stay as spelled.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    // The tree lists belong to m_TreeDatabase and are read and written in place, so that pointer
    // must be valid whenever a transfer runs.
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    // Runs last because the checks compare patches, prototypes and the preload list with one
    // another, so all of them must have been read. Writing changes nothing.
    if constexpr (TransferFunction::kIsReading)
        ValidateOrClear();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(DetailPatch)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(DetailPrototype)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(DetailDatabase)

void DetailDatabase::ValidateOrClear()
{
    const char* name = m_Owner != nullptr ? m_Owner->GetName() : "";
    const int instanceID = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;

    // The patch grid: patch count squared patches of samples x samples counts per slot.
    const int64_t patchCount = m_PatchCount;
    // The negative test is needed because a count of -2 squares to 4 and would match four patches.
    // The product is taken in 64 bits, as 70000 x 70000 no longer fits in 32.
    if (patchCount < 0 || m_PatchSamples < 0 || int64_t(m_Patches.size()) != patchCount * patchCount)
    {
        ErrorStringObject(Format("Terrain data '%s' has a corrupt detail map (%zu patches for %d x %d, %d samples a side); its details are removed.",
                                 name, m_Patches.size(), m_PatchCount, m_PatchCount, m_PatchSamples),
                          instanceID);
        // Patches and count are reset together to keep the rule that the list holds patch count
        // squared entries. A valid sample count survives.
        m_Patches.clear();
        m_PatchCount = 0;
        if (m_PatchSamples < 0)
            m_PatchSamples = 0;
    }

    // The sample count is known to be non-negative here, so the conversion to unsigned keeps its
    // value.
    const uint64_t samplesPerSlot = uint64_t(m_PatchSamples) * uint64_t(m_PatchSamples);
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        DetailPatch& patch = m_Patches[i];
        const char* problem = nullptr;
        // Divided rather than multiplied: a huge sample count must not wrap into a match.
        const uint64_t counts = patch.numberOfObjects.size();
        // With 8 samples a slot has 64 counts, so two layers need 128: 130 fails the remainder
        // test and 192 gives three slots instead of two. A patch without counts passes whatever
        // its layers, and the zero test comes first to keep the divisions from dividing by zero.
        if (counts != 0 && (samplesPerSlot == 0 || counts % samplesPerSlot != 0 || counts / samplesPerSlot != patch.layerIndices.size()))
            problem = "its object counts do not match its layers";
        for (uint8_t layer : patch.layerIndices)
            if (layer >= m_DetailPrototypes.size())
                problem = "a layer names a missing detail prototype";
        if (problem == nullptr)
            continue;
        // Only this patch loses its contents. It stays in the list, since removing it would shift
        // the grid index of the patches after it.
        ErrorStringObject(Format("Terrain data '%s' has a corrupt detail patch %zu (%s); the patch is emptied.", name, i, problem), instanceID);
        patch.layerIndices.clear();
        patch.numberOfObjects.clear();
    }

    // Packed on the loading thread, one texture per prototype: any other length cannot be mapped.
    if (!m_PreloadTextureAtlasData.empty() && m_PreloadTextureAtlasData.size() != m_DetailPrototypes.size())
    {
        ErrorStringObject(Format("Terrain data '%s' has %zu detail atlas textures for %zu detail prototypes; the list is ignored.", name,
                                 m_PreloadTextureAtlasData.size(), m_DetailPrototypes.size()),
                          instanceID);
        // With the list empty, GenerateTextureAtlasThreaded returns at once and the atlas is
        // packed by RefreshPrototypes instead.
        m_PreloadTextureAtlasData.clear();
    }
}

DetailDatabase::DetailDatabase(NamedObject* owner, TreeDatabase* trees) : m_Owner(owner), m_TreeDatabase(trees)
{
}

namespace
{

void ClearDerived(DetailPrototype& prototype)
{
    // Empty vertices are the mark of an unusable prototype, which WalkCells skips.
    prototype.vertices.clear();
    prototype.normals.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// The first texture stored in a non-zero colour space makes the atlas one too.
void UpdateAtlasTextureColorSpace(Texture2D& atlas, Texture2D* const* textures, int count)
{
    for (int i = 0; i < count; ++i)
        if (textures[i] != nullptr && textures[i]->GetStoredColorSpace() != 0)
        {
            atlas.SetStoredColorSpaceNoDirtyNoApply(1);
            return;
        }
    // Written explicitly because the atlas is reused between refreshes and may still carry a 1
    // from an earlier set of textures.
    atlas.SetStoredColorSpaceNoDirtyNoApply(0);
}

// Maps UVs from the unit square into each prototype's atlas rectangle: with x 0.5 and width 0.25,
// u = 1 becomes 0.75. The UVs are changed in place, so this may run once per derivation; a second
// pass would shrink them again. The array needs a rectangle for each prototype.
void RemapUVs(std::vector<DetailPrototype>& prototypes, const RectT<float>* rects)
{
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const RectT<float>& r = rects[i];
        for (Vector2f& uv : prototypes[i].uvs)
            uv = Vector2f(r.x + uv.x * r.width, r.y + uv.y * r.height);
    }
}

Texture2D* ResolveTexture(int instanceID)
{
    // The loading thread calls this, hence the thread-safe lookup. An id that resolves to another
    // type counts as missing.
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    return object != nullptr && object->IsDerivedFrom<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// The rejection of a mesh prototype, or null when it passes; the mesh is returned through `mesh`.
const char* CheckMeshPrototype(Quarn::GameObject& gameObject, Mesh*& mesh, Quarn::Material*& material, std::string& message)
{
    // The returned text points into `message`, so it is valid only while that string is alive and
    // unchanged. A rejection may come after `mesh` or `material` was set; use them only when null
    // is returned.
    const std::string name = gameObject.GetName();
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return (message = "Missing renderer " + name).c_str();
    // A prototype has a single entry in the atlas, so its whole mesh has to draw from one
    // material's texture.
    if (renderer->GetMaterialCount() != 1)
        return (message = name + " must have exactly one material.").c_str();
    material = renderer->GetMaterial(0);
    if (material == nullptr)
        return (message = "Missing material " + name).c_str();
    MeshFilter* filter = gameObject.QueryComponent<MeshFilter>();
    if (filter == nullptr)
        return (message = "Missing mesh filter " + name).c_str();
    mesh = filter->GetSharedMesh();
    if (mesh == nullptr)
        return (message = "Missing mesh " + name).c_str();
    if (mesh->GetVertexCount() == 0)
        return (message = "No vertices available " + name).c_str();
    // The UVs are what RemapUVs moves into the atlas; without them the mesh could not address its
    // texture there.
    if ((mesh->GetAvailableChannels() & (1u << kShaderChannelTexCoord0)) == 0)
        return (message = "No uvs available " + name).c_str();
    if (mesh->GetTotalndexCount() == 0)
        return (message = "No triangles available " + name).c_str();
    return nullptr;
}
} // namespace

DetailDatabase::~DetailDatabase()
{
    DestroyAtlas();
}

Texture2D* DetailDatabase::GetAtlasTexture() const
{
    if (m_PendingAtlas != nullptr)
        return m_PendingAtlas;
    // The cast needs no type check because m_AtlasID is taken only from textures this class
    // created.
    return m_AtlasID != 0 ? static_cast<Texture2D*>(Object::IDToPointerThreadSafe(m_AtlasID)) : nullptr;
}

void DetailDatabase::DestroyAtlas()
{
    // One packed on the loading thread and never registered still goes through the object system.
    if (m_PendingAtlas != nullptr)
    {
        Object::AllocateAndAssignInstanceID(m_PendingAtlas);
        DestroySingleObject(m_PendingAtlas);
    }
    else if (Texture2D* atlas = GetAtlasTexture())
        DestroySingleObject(atlas);
    // Both fields are reset, so a second call finds no atlas to destroy.
    m_PendingAtlas = nullptr;
    m_AtlasID = 0;
}

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_PrototypesDirty)
        RefreshPrototypes();
}

void DetailDatabase::RefreshPrototypesStep1(Texture2D** textures)
{
    // Warnings about a mesh prototype point at its game object; those about grass or a missing
    // prototype point at the owner.
    const int ownerID = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        textures[i] = nullptr;
        // Cleared before any check, so a prototype rejected below keeps no geometry from an
        // earlier refresh.
        ClearDerived(prototype);
        Quarn::GameObject* gameObject = prototype.prototype;
        if (prototype.usePrototypeMesh != 0 && gameObject != nullptr)
        {
            Mesh* mesh = nullptr;
            Quarn::Material* material = nullptr;
            std::string message;
            // A passing check leaves `message` empty, so the string alone tells the outcome of
            // both tests. Billboard mode is refused for meshes because GenerateMesh replaces the
            // vertex positions there with the four corners of a quad.
            if (CheckMeshPrototype(*gameObject, mesh, material, message) == nullptr && prototype.renderMode == kDetailBillboard)
                message = gameObject->GetName() + std::string(" is a mesh detail in billboard mode, which expands grass quads only.");
            if (!message.empty())
            {
                WarningStringObject(message, gameObject->GetInstanceID());
                continue;
            }
            const size_t n = size_t(mesh->GetVertexCount());
            prototype.vertices.resize(n);
            mesh->ExtractVertexArray(prototype.vertices.data());
            const uint32_t channels = mesh->GetAvailableChannels();
            // White is the neutral default: CopyColor turns 255 with tint t into exactly t, so an
            // uncoloured mesh shows the plain tint.
            if ((channels & (1u << kShaderChannelColor)) != 0)
            {
                prototype.colors.resize(n);
                mesh->ExtractColorArray(prototype.colors.data());
            }
            else
                prototype.colors.assign(n, ColorRGBA32(255, 255, 255, 255));
            if ((channels & (1u << kShaderChannelNormal)) != 0)
            {
                // Normals are read straight from the vertex data, where they may be interleaved
                // with other channels, so the iterator steps by the stride.
                StrideIterator<Vector3f> normal = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
                prototype.normals.resize(n);
                for (size_t v = 0; v < n; ++v, ++normal)
                    prototype.normals[v] = *normal;
            }
            else
                prototype.normals.assign(n, Vector3f(0, 1, 0));
            prototype.uvs.resize(n);
            mesh->ExtractUvArray(0, prototype.uvs.data());
            dynamic_array<uint32_t> triangles(kMemTempAlloc);
            mesh->GetTriangles(triangles);
            // Indices are narrowed to 16 bits. A mesh too large for that also exceeds
            // kMaxPatchVertices, so CellInstances gives it no instances and its indices go unused.
            prototype.triangles.resize(triangles.size());
            for (size_t t = 0; t < triangles.size(); ++t)
                prototype.triangles[t] = uint16_t(triangles[t]);
            // Without a 2D main texture the mesh keeps its geometry and only its entry in
            // `textures` stays null.
            Texture* texture = material->GetTexture(mainTex);
            textures[i] = texture != nullptr && texture->IsDerivedFrom<Texture2D>() ? static_cast<Texture2D*>(texture) : nullptr;
            continue;
        }
        Texture2D* grass = prototype.prototypeTexture;
        if (prototype.usePrototypeMesh == 0 && grass != nullptr)
        {
            // Vertex-lit copies rotate the prototype's normals, which the quad has none of.
            if (prototype.renderMode == kDetailVertexLit)
            {
                WarningStringObject(Format("Grass detail %zu is in vertex-lit mode, which needs a mesh with normals.", i), ownerID);
                continue;
            }
            // A quad one unit wide, centred on its root and one unit tall, so scaling by width and
            // height gives the final size. The order of the corners must match `corners` in
            // GenerateMesh.
            prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
            // The two root vertices are darker and have alpha 0, which stays 0 under any tint
            // because CopyColor multiplies.
            prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                ColorRGBA32(160, 160, 160, 0)};
            prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
            prototype.triangles = {0, 1, 2, 2, 3, 0};
            textures[i] = grass;
            continue;
        }
        // Reached when the source that usePrototypeMesh selects is null. A prototype set to use a
        // texture may still hold a game object, whose name then goes into the warning.
        Quarn::GameObject* prefab = prototype.prototype;
        WarningStringObject(prefab != nullptr ? std::string("Missing prototype ") + prefab->GetName() : std::string("Missing prototype"),
                            ownerID);
    }
}

void DetailDatabase::RefreshPrototypes()
{
    const size_t count = m_DetailPrototypes.size();
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    textures.resize_initialized(count, nullptr);
    // Must come before either remap below: it restores the UVs to their unmapped values and
    // collects the textures to pack.
    RefreshPrototypesStep1(textures.data());

    if (Texture2D* pending = m_PendingAtlas)
    {
        // Packed on the loading thread: register and upload it, no second pack.
        Object::AllocateAndAssignInstanceID(pending);
        m_AtlasID = pending->GetInstanceID();
        m_PendingAtlas = nullptr;
        pending->SetHideFlags(Object::kHideAndDontSave);
        pending->SetWrapMode(1);
        // The rectangles belong to the prototype list as it was when packed. If the number of
        // prototypes has changed since, the UVs are left unmapped.
        if (m_AtlasRects.size() == count)
            RemapUVs(m_DetailPrototypes, m_AtlasRects.data());
        pending->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_PrototypesDirty = false;
        return;
    }
    // An existing atlas is packed again in place, so its instance id stays the same across
    // refreshes.
    Texture2D* atlas = GetAtlasTexture();
    if (atlas == nullptr)
    {
        atlas = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_AtlasID = atlas->GetInstanceID();
        atlas->SetHideFlags(Object::kHideAndDontSave);
        atlas->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask, 1, 0);
        atlas->SetWrapMode(1);
    }
    dynamic_array<RectT<float> > rects(kMemTempAlloc);
    rects.resize_initialized(count, RectT<float>(0, 0, 0, 0));
    UpdateAtlasTextureColorSpace(*atlas, textures.data(), int(count));
    // A failed pack writes no rectangles: every UV then collapses to (0, 0) rather than being
    // remapped with whatever the array held.
    if (!PackTextureAtlasSimple(atlas, 2048, int(count), textures.data(), rects.data(), 0, true, false))
        std::fill(rects.begin(), rects.end(), RectT<float>(0, 0, 0, 0));
    RemapUVs(m_DetailPrototypes, rects.data());
    // Cleared even after a failed pack, so UpdateDetailPrototypesIfDirty does not try again until
    // the prototypes are marked dirty.
    m_PrototypesDirty = false;
}

void DetailDatabase::GenerateTextureAtlasThreaded()
{
    const size_t count = m_PreloadTextureAtlasData.size();
    // One entry per prototype, in their order; any other list cannot remap the prototypes' UVs.
    // A fresh load has no atlas yet; one that exists belongs to the main thread.
    if (count == 0 || count != m_DetailPrototypes.size() || GetAtlasTexture() != nullptr)
        return;
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    // One unresolved texture abandons the job before anything is allocated, and RefreshPrototypes
    // then packs on the main thread.
    textures.resize_initialized(count, nullptr);
    for (size_t i = 0; i < count; ++i)
        if ((textures[i] = ResolveTexture(m_PreloadTextureAtlasData[i].GetInstanceID())) == nullptr)
            return;
    // Built by hand rather than through CreateObjectFromCode, since the instance id is assigned
    // later, by RefreshPrototypes or DestroyAtlas.
    void* memory = QUARN_MALLOC_ALIGNED(kMemBaseObject, sizeof(Texture2D), 16);
    Texture2D* atlas = new (memory) Texture2D(kMemBaseObject, kObjectCreateOnLoadingThread);
    atlas->Reset();
    atlas->AwakeFromLoadThreaded();
    // Kept in a member because the UVs do not exist yet; RefreshPrototypes derives them and
    // applies these rectangles.
    m_AtlasRects.assign(count, RectT<float>(0, 0, 0, 0));
    UpdateAtlasTextureColorSpace(*atlas, textures.data(), int(count));
    // Stored before packing, so the atlas has an owner whether or not the pack succeeds. After a
    // failure the zero rectangles send the UVs to (0, 0).
    m_PendingAtlas = atlas;
    if (!PackTextureAtlasSimple(atlas, 2048, int(count), textures.data(), m_AtlasRects.data(), 0, false, false))
        std::fill(m_AtlasRects.begin(), m_AtlasRects.end(), RectT<float>(0, 0, 0, 0));
}

// Patch meshes

namespace
{
// Thresholds from 1 to 64 for an 8 x 8 block of cells, repeated across the patch.
const float kDitherTable[64] = {1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
                                8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
                                34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};

float RandomFloat(Xorshift128& random)
{
    // Uses the low 23 bits, which a float holds exactly. Both 0 and 1 can come out, so a position
    // may lie on the far edge of its cell.
    return float(random.Get() & 0x7FFFFFu) * (1.0f / 8388607.0f);
}

// Instances of one cell: the cap keeps the mesh within its vertex limit, the dither shares the
// fraction of a lower density between neighbouring cells.
int CellInstances(int n, int placed, int prototypeVertices, float density, int j, int k)
{
    // With 49990 vertices placed and 4 per instance, 10 / 4 leaves room for 2 more. The caller
    // must rule out a prototype without vertices, which would divide by zero.
    const int cap = (DetailDatabase::kMaxPatchVertices - placed) / prototypeVertices;
    const int m = std::min(n, cap);
    // The factor is 1/64, so the dither adds between 1/128 and 127/128. Three instances at density
    // 0.5 give 1.5: an entry of 1 makes that about 1.51 and places 1, an entry of 49 makes it
    // about 2.26 and places 2. Density 0 stays below 1 and places none; density 1 is cut back to
    // m.
    const float dither = kDitherTable[(k % 8) * 8 + (j % 8)];
    // A NaN density (which the density setter's clamp lets through) places nothing.
    const float count = float(m) * density + (dither - 0.5f) * 0.015625f;
    return count >= 0.0f ? int(std::min(count, float(m))) : 0;
}

// Clamped to [0, 1] first; NaN gives 0, as the colour conversion does.
uint8_t ToByte(float c)
{
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    return c > 0.0f ? uint8_t(std::min(c, 1.0f) * 255.0f + 0.5f) : uint8_t(0);
}
} // namespace

// Reads `source` from 0 and writes from `offset`, so one prototype's colours can be copied to each
// instance's place. Adding 1 to the tint makes 255 neutral: 160 stays 160, while a tint of 127
// halves it to 80.
void DetailDatabase::CopyColor(const ColorRGBA32* source, ColorRGBA32* destination, const ColorRGBA32& tint, int offset, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA32& c = source[i];
        destination[offset + i] = ColorRGBA32(uint8_t((c.r * (tint.r + 1)) >> 8), uint8_t((c.g * (tint.g + 1)) >> 8),
                                              uint8_t((c.b * (tint.b + 1)) >> 8), uint8_t((c.a * (tint.a + 1)) >> 8));
    }
}

const DetailPrototype* DetailDatabase::SlotPrototype(const DetailPatch& patch, size_t slot) const
{
    // Patches made from code are not checked as read ones are: a slot without its prototype or
    // its counts contributes nothing.
    const size_t samples = size_t(std::max(m_PatchSamples, 0)) * size_t(std::max(m_PatchSamples, 0));
    // Slots lie one after the other, so slot 1 with 8 samples needs at least 128 counts. The
    // caller must pass a slot within layerIndices.
    if (patch.layerIndices[slot] >= m_DetailPrototypes.size() || patch.numberOfObjects.size() < (slot + 1) * samples)
        return nullptr;
    return &m_DetailPrototypes[patch.layerIndices[slot]];
}

// Counting and filling share this walk, which keeps the array sizes and the write offsets in
// agreement. The running vertex count also feeds the cap, so when a patch is full it is the later
// slots and cells that lose instances.
template<class Visit>
void DetailDatabase::WalkCells(const DetailPatch& patch, int renderMode, float density, int& vertexCount, int& indexCount,
                               Visit&& visit) const
{
    vertexCount = 0;
    indexCount = 0;
    const int s = m_PatchSamples;
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        const DetailPrototype* slot = SlotPrototype(patch, i);
        if (slot == nullptr)
            continue;
        const DetailPrototype& prototype = *slot;
        const int p = int(prototype.vertices.size());
        // Rejecting p == 0 here protects the division in CellInstances.
        if (prototype.renderMode != renderMode || p == 0 || s < 1)
            continue;
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
            {
                // A slot of another mode still counts in the cell index of later slots.
                const uint32_t c = (uint32_t(i) * uint32_t(s) + uint32_t(j)) * uint32_t(s) + uint32_t(k);
                // The index runs by slot, then row, then column: with 8 samples, slot 1, row 2,
                // column 3 is (1 * 8 + 2) * 8 + 3 = 83. SlotPrototype has already checked that the
                // slot's counts are there.
                const int n = patch.numberOfObjects[c];
                if (n == 0)
                    continue;
                const int instances = CellInstances(n, vertexCount, p, density, j, k);
                if (instances < 1)
                    continue;
                // Called before the totals grow, so the visitor receives the offsets at which its
                // first vertex and index belong.
                visit(prototype, j, k, c, instances, vertexCount, indexCount);
                vertexCount += instances * p;
                indexCount += instances * int(prototype.triangles.size());
            }
    }
}

void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                                                   int& indexCount) const
{
    WalkCells(patch, renderMode, density, vertexCount, indexCount, [](const DetailPrototype&, int, int, uint32_t, int, int, int) {});
}

Mesh* DetailDatabase::BuildMesh(int x, int y, const Vector3f& size, int renderMode, float density)
{
    int vertexCount = 0, indexCount = 0;
    // Patches are stored row by row, and x and y are not checked against the patch count.
    ComputeVertexAndTriangleCount(m_Patches[size_t(x + y * m_PatchCount)], renderMode, density, vertexCount, indexCount);
    // Returns before a mesh object is created, so an empty patch leaves nothing to destroy.
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(Object::kHideAndDontSave);
    GenerateMesh(*mesh, x, y, size, renderMode, density, vertexCount, indexCount);
    return mesh;
}

// The two counts must come from ComputeVertexAndTriangleCount for the same patch, mode and
// density, with no change to the data in between: they size the arrays, and the fill writes
// without bounds checks.
void DetailDatabase::GenerateMesh(Mesh& mesh, int x, int y, const Vector3f& size, int renderMode, float density, int vertexCount,
                                  int indexCount)
{
    const bool billboard = renderMode == kDetailBillboard;
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector2f> uvs(kMemTempAlloc), uvs2(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // Left uninitialized because the walk below writes each element. Tangents are allocated and
    // written in billboard mode only.
    positions.resize_uninitialized(size_t(vertexCount));
    normals.resize_uninitialized(size_t(vertexCount));
    uvs.resize_uninitialized(size_t(vertexCount));
    uvs2.resize_uninitialized(size_t(vertexCount));
    colors.resize_uninitialized(size_t(vertexCount));
    if (billboard)
        tangents.resize_uninitialized(size_t(vertexCount));
    indices.resize_uninitialized(size_t(indexCount));

    const DetailPatch& patch = m_Patches[size_t(x + y * m_PatchCount)];
    // An owner that is null or not a TerrainData gives null; details then stand at height 0 with
    // an upward normal.
    TerrainData* terrain = dynamic_cast<TerrainData*>(m_Owner);
    const int pc = m_PatchCount, s = m_PatchSamples;
    // Side of one cell as a fraction of the terrain: 16 patches of 8 samples give 1/128.
    const float cell = 1.0f / float(pc * s);
    float largestHeight = 0, largestHalfWidth = 0;
    int placedTotal = 0, indexedTotal = 0;
    WalkCells(patch, renderMode, density, placedTotal, indexedTotal,
              [&](const DetailPrototype& prototype, int j, int k, uint32_t c, int instances, int placed, int indexed) {
                const int p = int(prototype.vertices.size());
                const int triangleCount = int(prototype.triangles.size());
                // Seeding from the patch and cell index makes the result independent of what other
                // cells placed. A lower density therefore drops a cell's last instances and leaves
                // the others where they were. The index includes the slot, so two slots do not
                // share a seed within one cell.
                m_Random.SetSeed((uint32_t(x) * uint32_t(pc) + uint32_t(y)) * 1013u + c);
                // Columns run along x and rows along z. For 16 patches of 8 samples, patch 3 and
                // column 4 start at 0.1875 + 0.03125 = 0.21875.
                const float x0 = float(x) / float(pc) + float(k) / float(pc * s);
                const float z0 = float(y) / float(pc) + float(j) / float(pc * s);
                for (int instance = 0; instance < instances; ++instance)
                {
                    // The order of the draws is part of the result: x, then z, then the angle for
                    // modes other than billboard. Adding or swapping a draw moves existing
                    // details.
                    const float nx = x0 + RandomFloat(m_Random) * cell;
                    const float nz = z0 + RandomFloat(m_Random) * cell;
                    const float height = terrain != nullptr ? terrain->GetHeightmap().GetInterpolatedHeight(nx, nz) : 0.0f;
                    const Vector3f root(size.x * nx, height, size.z * nz);
                    // Noise of -0.69 maps to 0 and 0.793 to 1, without a clamp. The same value
                    // blends both colour and size, so an instance near the healthy colour is also
                    // near its maximum size.
                    const float h = (PerlinNoise::Noise(root.x * prototype.noiseSpread, root.z * prototype.noiseSpread) + 0.69f) / 1.483f;
                    const ColorRGBAf& healthy = prototype.healthyColor;
                    const ColorRGBAf& dry = prototype.dryColor;
                    const ColorRGBA32 tint(ToByte(healthy.r * h + dry.r * (1 - h)), ToByte(healthy.g * h + dry.g * (1 - h)),
                                           ToByte(healthy.b * h + dry.b * (1 - h)), ToByte(healthy.a * h + dry.a * (1 - h)));
                    // The second UV set holds the instance's position on the terrain from 0 to 1,
                    // the same for all its vertices.
                    for (int v = 0; v < p; ++v)
                        uvs2[size_t(placed + v)] = Vector2f(nx, nz);
                    if (billboard)
                    {
                        // This is half the width, as the corners lie on both sides of the root:
                        // widths 1 to 2 with h = 0.5 give 0.75, a quad 1.5 wide.
                        const float hw = prototype.minWidth * 0.5f + (prototype.maxWidth - prototype.minWidth) * 0.5f * h;
                        const float ht = prototype.minHeight + (prototype.maxHeight - prototype.minHeight) * h;
                        largestHeight = std::max(largestHeight, ht);
                        largestHalfWidth = std::max(largestHalfWidth, hw);
                        const Vector4f corners[4] = {Vector4f(-hw, 0, 0, 0), Vector4f(-hw, ht, 0, 0), Vector4f(hw, ht, 0, 0),
                                                     Vector4f(hw, 0, 0, 0)};
                        const Vector3f normal = terrain != nullptr ? terrain->GetHeightmap().GetInterpolatedNormal(nx, nz) : Vector3f(0, 1, 0);
                        for (int v = 0; v < p; ++v)
                        {
                            // All four vertices sit at the root and carry their corner offset in
                            // the tangent, so the quad has no area until it is expanded from
                            // there.
                            positions[size_t(placed + v)] = root;
                            uvs[size_t(placed + v)] = prototype.uvs[size_t(v)];
                            tangents[size_t(placed + v)] = corners[v % 4];
                            normals[size_t(placed + v)] = normal;
                        }
                    }
                    else
                    {
                        const float angle = RandomFloat(m_Random) * 6.283185f;
                        // A turn about the vertical axis; a quaternion takes half the angle.
                        const Quaternionf rotation(0, std::sin(angle / 2), 0, std::cos(angle / 2));
                        const float width = prototype.minWidth * (1 - h) + prototype.maxWidth * h;
                        const float tall = prototype.minHeight * (1 - h) + prototype.maxHeight * h;
                        Matrix4x4f matrix;
                        // Width scales both x and z, so a mesh keeps its proportions seen from
                        // above.
                        matrix.SetTRS(root, rotation, Vector3f(width, tall, width));
                        const Vector3f terrainNormal = renderMode == kDetailWaving && terrain != nullptr
                                                           ? terrain->GetHeightmap().GetInterpolatedNormal(nx, nz)
                                                           : Vector3f(0, 1, 0);
                        for (int v = 0; v < p; ++v)
                        {
                            positions[size_t(placed + v)] = matrix.MultiplyPoint3(prototype.vertices[size_t(v)]);
                            uvs[size_t(placed + v)] = prototype.uvs[size_t(v)];
                            // Vertex-lit details turn the mesh's own normals with the instance.
                            // Waving ones take the terrain's normal, which gives all vertices of
                            // an instance the same one.
                            normals[size_t(placed + v)] = renderMode == kDetailVertexLit
                                                              ? RotateVectorByQuat(rotation, prototype.normals[size_t(v)])
                                                              : terrainNormal;
                        }
                    }
                    CopyColor(prototype.colors.data(), colors.data(), tint, placed, p);
                    // Indices are shifted to the instance's first vertex: the second quad's 0, 1,
                    // 2, 2, 3, 0 become 4, 5, 6, 6, 7, 4. The vertex cap keeps the sum within 16
                    // bits.
                    for (int t = 0; t < triangleCount; ++t)
                        indices[size_t(indexed + t)] = uint16_t(prototype.triangles[size_t(t)] + placed);
                    // These are the visitor's own copies, advanced per instance; WalkCells adds
                    // the cell's total to its counts afterwards.
                    placed += p;
                    indexed += triangleCount;
                }
              });
    const int placed = placedTotal, indexed = indexedTotal;

    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                              (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) |
                              (billboard ? 1u << kShaderChannelTangent : 0u);
    mesh.Clear(true);
    // The vertex storage must have its size and channels before the setters below fill it, and the
    // tangent channel is requested only for billboards.
    mesh.ResizeVertices(uint32_t(placed), channels, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    mesh.SetVertices(positions.data(), placed);
    mesh.SetNormals(normals.data(), placed);
    mesh.SetColors(colors.data(), placed);
    mesh.SetUv(0, uvs.data(), placed);
    mesh.SetUv(1, uvs2.data(), placed);
    if (billboard)
        mesh.SetTangents(tangents.data(), placed);
    mesh.SetIndicesComplex(indices.data(), indexed, 0, kPrimitiveTriangles, kIndices16Bit);
    mesh.SetChannelsDirty(channels, true);
    // Needs the final positions, so it follows SetVertices; the billboard step below starts from
    // its result.
    mesh.RecalculateBounds();
    if (billboard)
    {
        // The bounds cover the roots only: widen them by the largest quad.
        const AABB roots = mesh.GetBounds();
        // Sideways the box grows by the larger of half width and height; upward it grows by the
        // height alone. For a half width of 0.75 and height of 2, x and z extents gain 2, while
        // the centre rises by 1 and the y extent gains 1, so the bottom stays at the lowest root
        // and the top ends 2 above the highest.
        const float m = std::max(largestHalfWidth, largestHeight);
        mesh.SetBounds(AABB(roots.GetCenter() + Vector3f(0, largestHeight * 0.5f, 0),
                            roots.GetExtent() + Vector3f(m, largestHeight * 0.5f, m)));
    }
}
