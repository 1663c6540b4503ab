#include "Runtime/Graphics/SpriteOutline.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Geometry/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A pixel edge from a stored rectangle: NaN gives 0 and values are held to +-2^24 (past every
// texture), so that the conversion to int is defined and the edges' differences cannot overflow.
int PixelEdge(float value)
{
    if (!(value == value))
        return 0;
    return int(std::fmin(std::fmax(value, -16777216.0f), 16777216.0f));
}
} // namespace

bool GetSpriteMeshRectPixelBounds(int width, int height, const Rectf& rect, int& x0, int& y0, int& x1, int& y1)
{
    x0 = PixelEdge(std::floor(rect.x));
    y0 = PixelEdge(std::floor(rect.y));
    x1 = PixelEdge(std::ceil(rect.x + rect.width));
    y1 = PixelEdge(std::ceil(rect.y + rect.height));
    const bool outOfRange = x0 < 0 || y0 < 0 || x1 > width + 1 || y1 > height + 1;
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    return outOfRange;
}

float SpriteOutlineGeneratorDetail(float detail) { return detail >= 0 ? 1.0F - std::min(detail, 1.0F) : detail; }

uint32_t SpriteOutlineGeneratorExtrude(uint32_t extrude) { return extrude == 0 ? 1u : std::min(extrude, 32u); }

Vector2f SpriteRegionToLocal::Convert(const Vector2f& p) const
{
    return Vector2f((p.x - ex) / pixelsToUnits, (p.y - ey) / pixelsToUnits);
}

bool StoreSpriteMesh(const std::vector<Vector2f>& points, const std::vector<int32_t>& indices,
                     const SpriteRegionToLocal& toLocal, std::vector<SpriteVertex>& vertices,
                     std::vector<uint16_t>& outIndices)
{
    if (indices.empty())
        return true;
    if (points.size() > 65535)
        return false;
    vertices.clear();
    outIndices.clear();
    // Reversed as a whole, so every triangle turns round.
    outIndices.reserve(indices.size());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        outIndices.push_back(uint16_t(*it));
    vertices.reserve(points.size());
    for (const Vector2f& p : points)
    {
        const Vector2f local = toLocal.Convert(p);
        vertices.push_back(SpriteVertex{{local.x, local.y, 0}, {0, 0}});
    }
    return true;
}

bool GenerateSpriteOutline(PPtr<Texture2D> textureRef, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, uint8_t alphaTolerance, bool holeDetection, uint32_t extrude, int32_t mode,
                           std::vector<SpritePath>* outline, std::vector<SpriteVertex>* vertices,
                           std::vector<uint16_t>* indices, Rectf* rectOut, Vector4f* uvTransformOut)
{
    Texture2D* texture = textureRef;
    if (texture == nullptr)
        return true;
    const int W = texture->GetDataWidth();
    const int H = texture->GetDataHeight();
    int x0, y0, x1, y1;
    GetSpriteMeshRectPixelBounds(W, H, rect, x0, y0, x1, y1);
    // The region is read from inside the texture only: the left and bottom edges are cut like the
    // right and top ones, and an empty region makes nothing.
    const int cx0 = std::max(x0, 0);
    const int cy0 = std::max(y0, 0);
    if (x1 <= cx0 || y1 <= cy0)
        return true;
    const int w = x1 - cx0;
    const int h = y1 - cy0;

    // GetPixels32 writes its own size, raised to whole blocks for compressed formats.
    int pw = 0, ph = 0;
    texture->GetPixels32Size(0, pw, ph);
    std::vector<ColorRGBA32> whole(size_t(pw) * size_t(ph));
    if (whole.empty() || !texture->GetPixels32(0, whole.data(), int(whole.size())))
    {
        ErrorStringObject("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                          "the texture readable?",
                          texture->GetInstanceID());
        return true;
    }
    std::vector<ColorRGBA32> region(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(whole.begin() + std::ptrdiff_t(size_t(y + cy0) * size_t(pw) + size_t(cx0)), w,
                    region.begin() + std::ptrdiff_t(size_t(y) * size_t(w)));
    std::vector<ColorRGBA32>().swap(whole);

    SpriteMeshGenerator generator;
    generator.MakeShape(region.data(), w, h, SpriteOutlineGeneratorDetail(detail), alphaTolerance, holeDetection,
                        SpriteOutlineGeneratorExtrude(extrude), 1.0F, mode);

    // Region pixels to local space, centred on the rectangle's region before it was cut to the
    // texture, so that points keep their place around the pivot; a region cut on the left or
    // bottom starts that much further in.
    const float p = pixelsToUnits;
    const float shiftX = float(cx0 - x0);
    const float shiftY = float(cy0 - y0);
    const float fullW = std::ceil(rect.x + rect.width) - float(x0);
    const float fullH = std::ceil(rect.y + rect.height) - float(y0);
    SpriteRegionToLocal toLocal;
    toLocal.ex = offset.x + fullW / 2 - (rect.x - float(x0)) - shiftX;
    toLocal.ey = offset.y + fullH / 2 - (rect.y - float(y0)) - shiftY;
    toLocal.pixelsToUnits = p;

    if (uvTransformOut != nullptr)
        *uvTransformOut = Vector4f(p, rect.x + toLocal.ex + shiftX, p, rect.y + toLocal.ey + shiftY);
    if (outline != nullptr)
    {
        const std::vector<SpriteMeshGenerator::path>& paths = generator.GetPaths();
        outline->resize(paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const SpriteMeshGenerator::path optimized = generator.GetOptimizedPath(int(i));
            SpritePath& out = (*outline)[i];
            out.clear();
            out.reserve(optimized.vertices.size());
            for (const SpriteMeshGenerator::vertex& v : optimized.vertices)
                out.push_back(toLocal.Convert(v.position));
        }
    }
    bool stored = true;
    if (vertices != nullptr && indices != nullptr)
    {
        std::vector<Vector2f> points;
        std::vector<int32_t> triangles;
        generator.Decompose(points, triangles);
        stored = StoreSpriteMesh(points, triangles, toLocal, *vertices, *indices);
    }
    if (rectOut != nullptr)
    {
        Rectf bounds;
        if (!generator.FindBounds(bounds))
            bounds = Rectf(0, 0, float(w), float(h));
        *rectOut = Rectf(bounds.x + shiftX, bounds.y + shiftY, bounds.width, bounds.height);
    }
    return stored;
}
