/*
 * Keeps the terrain's layers with their weight textures, four layers to a texture, and blends them
 * on the CPU into one base map. Reading pads the weight texture list and replaces resolutions out
 * of range; AwakeFromLoad then fills empty slots and marks the base map dirty, and
 * RecalculateBasemapIfDirty rebuilds it. RecalculateBasemap gets its weights from GetAlphamaps,
 * which may change the alphamap resolution, so that value must be read after the call. Blending
 * can run on the loading thread, which is why it avoids ordinary reference lookups and leaves the
 * upload as a separate step.
 */
#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
}

template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    if constexpr (TransferFunction::kIsReading)
    {
        // Later code indexes the weight textures by layer count, so a stored list that is too
        // short is lengthened here.
        PadAlphaTextures();
        RefuseStoredResolution(m_AlphamapResolution, "an alphamap");
        RefuseStoredResolution(m_BaseMapResolution, "a base map");
    }
}

// Transfer is a template defined in this source file, so the versions that other code links
// against have to be made here.
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SplatDatabase)

namespace
{
// The base map may be computed on the loading thread: references resolve through the thread-safe
// lookup only.
Texture2D* ResolveThreadSafe(const PPtr<Texture2D>& reference)
{
    Object* object = InstanceIDToObjectThreadSafe(reference.GetInstanceID());
    // An object of another type under this id counts as missing, so callers need to test for null
    // only.
    return object != nullptr && object->IsDerivedFrom<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// 16.16 fixed point of a value from outside data (tile sizes): out-of-range values give 0.
int32_t Fixed(double value)
{
    value = std::trunc(value);
    // The test is negated so that NaN, which fails every comparison, gives 0 as well. A tile size
    // of 0 makes the tile count infinite, and that ends here too.
    if (!(value > double(std::numeric_limits<int32_t>::min()) && value < double(std::numeric_limits<int32_t>::max())))
        return 0;
    return int32_t(value);
}

// Layer textures whose sides are not powers of two wrap by remainder; for powers of two this is
// the same as masking with (size << 16) - 1.
uint32_t Wrap(int64_t value, int64_t range)
{
    int64_t r = value % range;
    // The remainder takes the sign of the value: for a texture 4 texels wide (range 262144),
    // -65536 leaves -65536, which becomes 196608, texel 3.
    return uint32_t(r < 0 ? r + range : r);
}

// Inner-loop step: the remainder only when the coordinate leaves the texture.
inline uint32_t Advance(uint32_t coordinate, int32_t step, int64_t range)
{
    // The sum is 64-bit, so a negative step can go below 0 before it wraps. With range 262144,
    // 229376 (texel 3.5) plus 65536 gives 294912, which wraps to 32768 (texel 0.5).
    const int64_t next = int64_t(coordinate) + step;
    return next >= 0 && next < range ? uint32_t(next) : Wrap(next, range);
}

// One layer's reading position during the blend, in 16.16 fixed-point texels of the chosen mip
// level. The defaults describe a 1 x 1 texture that never advances, which is just what a layer
// without a texture needs.
struct LayerSampler
{
    std::vector<ColorRGBA32> texels;
    int width = 1;
    int height = 1;
    // Steps are the texels moved per base map texel; offsets are the start positions from the
    // layer's tile offset.
    int32_t stepX = 0, stepZ = 0, offX = 0, offZ = 0;
    int64_t rangeX = 1 << 16, rangeZ = 1 << 16;
    // Current position, kept within 0 to range - 1 so that the upper 16 bits always index a texel.
    uint32_t x = 0, z = 0;
};

const ColorRGBA32 kOpaqueWhite(255, 255, 255, 255);

// Stored resolutions are outside data: each map is that many texels squared, made on every load.
// 2048 is the largest texture every device of the target draws (a 2048 base map is 21 MB with its
// mipmaps); anything larger would only make a map of hundreds of megabytes.
constexpr int kMaxStoredResolution = 2048;
constexpr int kDefaultResolution = 512;
} // namespace

SplatDatabase::~SplatDatabase()
{
    // Only the base map is destroyed here; the weight textures are merely referenced.
    if (Texture2D* basemap = GetBasemap())
        DestroySingleObject(basemap);
}

Texture2D* SplatDatabase::GetBasemap() const
{
    // The base map is remembered by instance id, 0 meaning that none has been made.
    // RecalculateBasemap makes one whenever this returns null.
    return m_BaseMapID != 0 ? static_cast<Texture2D*>(Object::IDToPointerThreadSafe(m_BaseMapID)) : nullptr;
}

int SplatDatabase::OwnerID() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

// Accepts 1 to 2048 unchanged; 0 or 4096, say, is logged with the asset's name and becomes 512.
void SplatDatabase::RefuseStoredResolution(int& resolution, const char* map)
{
    if (resolution >= 1 && resolution <= kMaxStoredResolution)
        return;
    ErrorStringObject(Format("Terrain data '%s' stores %s resolution of %d, outside 1 to %d; the default %d is used.",
                             m_Owner != nullptr ? m_Owner->GetName() : "", map, resolution, kMaxStoredResolution, kDefaultResolution),
                      OwnerID());
    resolution = kDefaultResolution;
}

Texture2D* SplatDatabase::GetAlphaTexture(int index)
{
    // The index must lie within the list.
    return m_AlphaTextures[size_t(index)];
}

// Writes the weights texel by texel with all n layers side by side: layer s of texel p is out[p *
// n + s]. Layer s comes from channel s % 4 of texture s / 4, so layer 6 is the blue channel of
// texture 1.
void SplatDatabase::GetAlphamaps(dynamic_array<uint8_t>& out)
{
    const int n = int(m_Splats.size());
    const int alphamapCount = int(m_AlphaTextures.size());
    // The first pass only settles the resolution. If the setting is 512 but texture 0 is 256 wide,
    // 256 is adopted, and the later textures are compared with that. Texture 0 alone can change
    // it.
    for (int i = 0; i < alphamapCount; ++i)
    {
        Texture2D* alphamap = ResolveThreadSafe(m_AlphaTextures[size_t(i)]);
        if (alphamap == nullptr)
            ErrorStringObject(Format("splatdatabase alphamap %d is null", i), OwnerID());
        else if (alphamap->GetDataWidth() != m_AlphamapResolution)
        {
            if (i > 0)
                ErrorStringObject(Format("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", i),
                                  OwnerID());
            // An empty first alphamap gives no size to read the weights at: it is invalid below.
            else if (alphamap->GetDataWidth() > 0)
            {
                WarningStringObject(Format("splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave the terrain asset.", i),
                                    OwnerID());
                m_AlphamapResolution = alphamap->GetDataWidth();
            }
        }
    }
    // Read after the loop above, which may have changed it.
    const int a = m_AlphamapResolution;
    const size_t pixels = size_t(a) * size_t(a);
    // Uninitialised is enough: the loops below write each element, with 0 for layers that have no
    // weight texture.
    out.resize_uninitialized(size_t(n) * pixels);
    std::vector<ColorRGBA32> texels(pixels);
    // Textures beyond the layer count are not read: 5 layers need (5 + 3) / 4 = 2 of them.
    const int used = std::min(alphamapCount, (n + 3) / 4);
    for (int i = 0; i < used; ++i)
    {
        Texture2D* alphamap = ResolveThreadSafe(m_AlphaTextures[size_t(i)]);
        // The size is tested before the pixels are read because the buffer holds exactly a x a
        // texels.
        const bool valid = alphamap != nullptr && alphamap->GetDataWidth() == a && alphamap->GetDataHeight() == a &&
                           alphamap->GetPixels32(0, texels.data(), int(pixels));
        if (!valid)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is invalid", i), OwnerID());
            // The buffer is shared by all textures, so without this fill the previous texture's
            // weights would be used again.
            std::fill(texels.begin(), texels.end(), ColorRGBA32(0, 0, 0, 0));
        }
        // The last texture may be partly used: with 6 layers, texture 1 supplies 2 channels.
        const int channels = std::min(4, n - 4 * i);
        for (size_t p = 0; p < pixels; ++p)
        {
            const uint8_t* bytes = &texels[p].r;
            for (int k = 0; k < channels; ++k)
                out[p * size_t(n) + size_t(4 * i + k)] = bytes[k];
        }
    }
    // Layers without any alphamap entry weigh nothing.
    for (int layer = 4 * used; layer < n; ++layer)
        for (size_t p = 0; p < pixels; ++p)
            out[p * size_t(n) + size_t(layer)] = 0;
}

// Makes a weight texture filled with one colour, whose red, green, blue and alpha are the weights
// of its four layers.
Texture2D* SplatDatabase::AllocateAlphamap(const ColorRGBAf& color)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemBaseObject);
    texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
    texture->SetWrapMode(1);
    ImageReference image;
    if (!texture->GetWriteImageReference(&image, 0, 0))
        ErrorStringObject("Unable to retrieve image reference", OwnerID());
    else
    {
        const ColorRGBA32 c(color);
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            // Rows are found by the image's own row size, which need not equal 4 bytes times the
            // width.
            uint8_t* row = image.GetImageData() + size_t(y) * size_t(image.GetRowBytes());
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                // ARGB32 stores alpha first, so the colour (1, 0, 0, 0) is written as the bytes 0,
                // 255, 0, 0.
                row[4 * x + 0] = c.a;
                row[4 * x + 1] = c.r;
                row[4 * x + 2] = c.g;
                row[4 * x + 3] = c.b;
            }
        }
        texture->UpdateImageData();
    }
    texture->SetName(Format("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
    return texture;
}

void SplatDatabase::AwakeFromLoad(int mode)
{
    // Read on the loading thread: the threaded wake-up has computed the base map already.
    if ((mode & kDidLoadThreaded) != 0)
        return;
    // Guarantees that the loop below can index every slot it needs.
    PadAlphaTextures();
    const size_t needed = (m_Splats.size() + 3) / 4;
    for (size_t i = 0; i < needed; ++i)
    {
        // Existing weight textures are kept; only empty slots get a new one.
        if (static_cast<Texture2D*>(m_AlphaTextures[i]) != nullptr)
            continue;
        // Red in texture 0 is the weight of layer 0, so by default the first layer covers the
        // whole terrain and the others weigh nothing.
        Texture2D* replacement = AllocateAlphamap(i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
        m_AlphaTextures[i] = PPtr<Texture2D>(replacement);
    }
    m_BasemapDirty = true;
}

// Computes the texels and mipmaps in memory. With upload false the caller has to call
// UploadBasemap later.
void SplatDatabase::RecalculateBasemap(bool upload)
{
    const int r = m_BaseMapResolution;
    Texture2D* basemap = GetBasemap();
    if (basemap == nullptr)
    {
        basemap = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
        basemap->Reset();
        basemap->InitTexture(r, r, kTexFormatRGBA32, Texture2D::kMipmapMask);
        // From here on GetBasemap finds the texture, which later calls reuse and the destructor
        // frees.
        m_BaseMapID = basemap->GetInstanceID();
    }
    else if (basemap->GetDataWidth() != r || basemap->GetDataHeight() != r ||
             basemap->GetTextureFormat() != kTexFormatRGBA32 || !basemap->HasMipMap())
        basemap->ResizeWithFormat(r, r, kTexFormatRGBA32, true);
    // The pass below fills r x r texels: a texture that did not take that size is left alone.
    if (basemap->GetDataWidth() != r || basemap->GetDataHeight() != r || basemap->GetRawImageData() == nullptr || r < 1)
    {
        ErrorStringObject(Format("The base map of %d x %d texels could not be made.", r, r), OwnerID());
        // Cleared on failure too, otherwise RecalculateBasemapIfDirty would try again and log the
        // error on each call.
        m_BasemapDirty = false;
        return;
    }

    const int n = int(m_Splats.size());
    uint8_t* target = basemap->GetRawImageData();
    // Without layers the map is plain white with alpha 255; a blended map has alpha 0.
    if (n == 0)
        std::fill(target, target + size_t(r) * size_t(r) * 4, uint8_t(255));
    else
    {
        const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1, 1, 1);
        std::vector<LayerSampler> samplers(static_cast<size_t>(n));
        bool srgb = false;
        for (int s = 0; s < n; ++s)
        {
            const SplatPrototype& splat = m_Splats[size_t(s)];
            LayerSampler& sampler = samplers[size_t(s)];
            Texture2D* texture = ResolveThreadSafe(splat.texture);
            if (texture == nullptr)
            {
                ErrorStringObject(Format("Terrain splat %d is null.", s), OwnerID());
                // One white texel with the default sampler: the layer still takes part with its
                // weights, as plain white.
                sampler.texels.assign(1, kOpaqueWhite);
                continue;
            }
            // A single layer stored with a nonzero colour space is enough to set it for the whole
            // base map.
            srgb = srgb || texture->GetStoredColorSpace() != 0;
            // Repeats across the terrain: a size of 1000 with tiles of 10 gives 100. The y of the
            // tile size runs along the terrain's z.
            const float tilesX = size.x / splat.tileSize.x, tilesZ = size.z / splat.tileSize.y;
            // Base map texels per tile, at least 1 because the product is a divisor below: 512
            // texels over 100 tiles give 5.
            const int pX = std::max(1, int(Fixed(double(float(r) / tilesX))));
            const int pZ = std::max(1, int(Fixed(double(float(r) / tilesZ))));
            // Layer texels per base map texel, by area. A 256 x 256 layer over 5 x 5 texels gives
            // 65536 / 25 = 2621; half its log2 is about 5.7, so mip 5 with 8 x 8 texels is read.
            // This averages detail the base map cannot show.
            const int64_t q = int64_t(texture->GetDataWidth()) * texture->GetDataHeight() / (int64_t(pX) * pZ);
            int mip = q > 0 ? int(std::log2(double(q)) * 0.5) : 0;
            mip = std::clamp(mip, 0, std::max(0, texture->CountDataMipmaps() - 1));
            texture->GetPixels32Size(mip, sampler.width, sampler.height);
            sampler.texels.assign(size_t(sampler.width) * size_t(sampler.height), ColorRGBA32(0, 0, 0, 0));
            if (!texture->GetPixels32(mip, sampler.texels.data(), int(sampler.texels.size())))
            {
                ErrorStringObject("Failed to get pixels of splat texture", OwnerID());
                std::fill(sampler.texels.begin(), sampler.texels.end(), ColorRGBA32(0, 0, 0, 0));
            }
            const float w = float(sampler.width), h = float(sampler.height);
            // With 100 tiles, 8 texels and a 512 base map the step is 1.5625 texels, or 102400 in
            // fixed point.
            sampler.stepX = Fixed(double(tilesX * w / float(r) * 65536.0f));
            sampler.stepZ = Fixed(double(tilesZ * h / float(r) * 65536.0f));
            // Offset divided by tile size, in texels: an offset of 2.5 with tiles of 10 is a
            // quarter tile, 2 of 8 texels.
            sampler.offX = Fixed(double(tilesX * (splat.tileOffset.x / size.x) * w * 65536.0f));
            sampler.offZ = Fixed(double(tilesZ * (splat.tileOffset.y / size.z) * h * 65536.0f));
            sampler.rangeX = int64_t(sampler.width) << 16;
            sampler.rangeZ = int64_t(sampler.height) << 16;
            // Half a step in, so that samples lie at the centres of the base map's texels.
            sampler.z = Wrap(int64_t(sampler.offZ) + sampler.stepZ / 2, sampler.rangeZ);
        }
        basemap->SetStoredColorSpaceNoDirtyNoApply(srgb ? 1 : 0);

        dynamic_array<uint8_t> weights;
        GetAlphamaps(weights);
        // Must follow GetAlphamaps, which may have replaced the resolution; the weights are laid
        // out for the new one.
        const int a = m_AlphamapResolution;
        // Nearest weight, 16.16 fixed point: 512 weights over 1024 texels step by 32768, so two
        // columns share each weight. The division rounds down, which keeps the last index below a.
        const uint32_t alphaStep = uint32_t((int64_t(a) << 16) / r);
        uint32_t alphaRow = 0;
        for (int row = 0; row < r; ++row, alphaRow += alphaStep)
        {
            const size_t weightRow = size_t(alphaRow >> 16) * size_t(a);
            // Each row starts again at the layer's left edge; z carries on from row to row.
            for (LayerSampler& sampler : samplers)
                sampler.x = Wrap(int64_t(sampler.offX) + sampler.stepX / 2, sampler.rangeX);
            uint8_t* out = target + size_t(row) * size_t(r) * 4;
            uint32_t alphaColumn = 0;
            for (int column = 0; column < r; ++column, alphaColumn += alphaStep)
            {
                const uint8_t* weight = &weights[(weightRow + (alphaColumn >> 16)) * size_t(n)];
                uint32_t red = 0, green = 0, blue = 0;
                for (int s = 0; s < n; ++s)
                {
                    LayerSampler& sampler = samplers[size_t(s)];
                    const ColorRGBA32& texel =
                        sampler.texels[size_t(sampler.z >> 16) * size_t(sampler.width) + (sampler.x >> 16)];
                    // The shift divides by 256, not 255, so full weight on a full channel gives
                    // 65025 >> 8 = 254.
                    red += (uint32_t(weight[s]) * texel.r) >> 8;
                    green += (uint32_t(weight[s]) * texel.g) >> 8;
                    blue += (uint32_t(weight[s]) * texel.b) >> 8;
                    sampler.x = Advance(sampler.x, sampler.stepX, sampler.rangeX);
                }
                // Weights adding up to more than 256 saturate instead of carrying into the next channel.
                out[4 * column + 0] = uint8_t(std::min(red, 255U));
                out[4 * column + 1] = uint8_t(std::min(green, 255U));
                out[4 * column + 2] = uint8_t(std::min(blue, 255U));
                out[4 * column + 3] = 0;
            }
            for (LayerSampler& sampler : samplers)
                sampler.z = Advance(sampler.z, sampler.stepZ, sampler.rangeZ);
        }
    }
    // The smaller levels are derived from the texels just written, so this has to come before the
    // upload.
    basemap->RebuildMipMap();
    if (upload)
        UploadBasemap();
    m_BasemapDirty = false;
}

// True means that a rebuild was run, even if it ended in the size error.
bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BasemapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::UploadBasemap()
{
    // Made with its instance id (the object table is locked for it, also on the loading thread).
    Texture2D* basemap = GetBasemap();
    if (basemap == nullptr)
        return;
    basemap->SetHideFlags(Object::kHideAndDontSave);
    basemap->SetWrapMode(1);
    basemap->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Rounds up to one texture per four layers and only ever lengthens the list; surplus textures
// stay. New slots are empty references, which AwakeFromLoad fills.
void SplatDatabase::PadAlphaTextures()
{
    const size_t needed = (m_Splats.size() + 3) / 4;
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
}
