// The sprite mesh generator: alpha mask, dilation, contour tracing on the pixel-corner grid, the
// automatic level of detail, triangulation and bounds.

#include "Runtime/Geometry/SpriteMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "External/libtess2/libtess2/tesselator.h"
#include "Runtime/Math/Color.h"

namespace
{
// The neighbour offsets numbered by direction class minus one.
const int kOffsets[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// Bits are packed 32 to a word, so index 70 is bit 6 of word 2. The index is not range-checked
// here.
bool TestBit(const std::vector<uint32_t>& bits, size_t i) { return (bits[i / 32] >> (i % 32) & 1u) != 0; }
void SetBit(std::vector<uint32_t>& bits, size_t i) { bits[i / 32] |= 1u << (i % 32); }
} // namespace

// ---- mask ----

SpriteMeshGenerator::mask::mask(const ColorRGBA32* pixels, int w, int h, uint8_t alphaTolerance, uint32_t extrude)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    // dilate reads width and height through mdist, so they must hold the pixel size until it has
    // run. Only then do they become the size of the corner grid.
    width = w;
    height = h;
    const size_t pixelCount = size_t(w) * size_t(h);
    std::vector<uint32_t> pixelBits((pixelCount + 31) / 32, 0u);
    for (size_t i = 0; i < pixelCount; ++i)
        if (pixels[i].a > alphaTolerance)
            SetBit(pixelBits, i);
    // Nothing opaque grows nothing (every distance would be the w + h stand-in, which a large
    // extrude would otherwise reach).
    const bool anySet = std::any_of(pixelBits.begin(), pixelBits.end(), [](uint32_t word) { return word != 0; });
    if (extrude != 0 && anySet)
        dilate(extrude, pixelBits);

    width = w + 1;
    height = h + 1;
    bits.assign((size_t(width) * size_t(height) + 31) / 32, 0u);
    // Each set pixel marks its four corners: pixel (2, 3) sets (2, 3), (3, 3), (2, 4) and (3, 4).
    // Outlines therefore run along pixel edges, and the area they enclose is counted in whole
    // pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (TestBit(pixelBits, size_t(x) + size_t(y) * size_t(w)))
                for (int cy = y; cy <= y + 1; ++cy)
                    for (int cx = x; cx <= x + 1; ++cx)
                        SetBit(bits, size_t(cx) + size_t(cy) * size_t(width));
}

// Points off the grid read as clear, which lets trace probe all neighbours of a border point
// without checks of its own.
bool SpriteMeshGenerator::mask::tst(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    return TestBit(bits, size_t(x) + size_t(y) * size_t(width));
}

void SpriteMeshGenerator::mask::inv(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const size_t i = size_t(x) + size_t(y) * size_t(width);
    bits[i / 32] ^= 1u << (i % 32);
}

void SpriteMeshGenerator::mask::rst(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const size_t i = size_t(x) + size_t(y) * size_t(width);
    bits[i / 32] &= ~(1u << (i % 32));
}

bool SpriteMeshGenerator::mask::any() const
{
    return std::any_of(bits.begin(), bits.end(), [](uint32_t word) { return word != 0; });
}

// Scans in index order, so the result has the lowest y and, within that row, the lowest x. contour
// relies on this when it picks its starting direction.
int SpriteMeshGenerator::mask::first_set() const
{
    for (size_t w = 0; w < bits.size(); ++w)
        if (bits[w] != 0)
            for (int b = 0; b < 32; ++b)
                if ((bits[w] >> b & 1u) != 0)
                    return int(w * 32 + size_t(b));
    return -1;
}

// L1 distance of every pixel to the nearest set pixel, in two passes.
bool SpriteMeshGenerator::mask::mdist(std::vector<uint32_t>& distances, const std::vector<uint32_t>& pixelBits) const
{
    const int w = width, h = height;
    if (w == 0 || h == 0)
        return false;
    distances.assign(size_t(w) * size_t(h), 0u);
    auto d = [&](int x, int y) -> uint32_t& { return distances[size_t(x) + size_t(y) * size_t(w)]; };
    // Larger than any real distance, which is at most (w - 1) + (h - 1): a 4 by 3 image gives 7
    // against 5.
    const uint32_t far = uint32_t(w) + uint32_t(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint32_t value = TestBit(pixelBits, size_t(x) + size_t(y) * size_t(w)) ? 0u : far;
            if (y > 0)
                value = std::min(value, d(x, y - 1) + 1);
            if (x > 0)
                value = std::min(value, d(x - 1, y) + 1);
            d(x, y) = value;
        }
    // The first pass only carried distances towards higher x and y; this one carries them back. A
    // row of five with its middle pixel set reads 6 6 0 1 2 after the first pass and 2 1 0 1 2
    // after this one.
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
        {
            uint32_t value = d(x, y);
            if (y < h - 1)
                value = std::min(value, d(x, y + 1) + 1);
            if (x < w - 1)
                value = std::min(value, d(x + 1, y) + 1);
            d(x, y) = value;
        }
    return true;
}

bool SpriteMeshGenerator::mask::dilate(uint32_t extrude, std::vector<uint32_t>& pixelBits) const
{
    std::vector<uint32_t> distances;
    if (!mdist(distances, pixelBits))
        return false;
    // The distances were all measured beforehand, so bits set here do not spread further. An
    // extrude of 1 adds the four side neighbours but not the diagonal ones, whose distance is 2.
    for (size_t i = 0; i < distances.size(); ++i)
        if (distances[i] <= extrude)
            SetBit(pixelBits, i);
    return true;
}

// ---- tracing ----

bool SpriteMeshGenerator::trace(const Vector2f& prev, const Vector2f& cur, Vector2f& next) const
{
    const int d = SpriteOutlineDir(prev, cur);
    if (d != -1)
        for (int i = 0; i < 8; ++i)
        {
            // The search starts at offset d and wraps, so d = 6 tries 6, 7, 0 and on to 5. The
            // first set neighbour wins, and this fixed turning order keeps the walk on one side of
            // the shape.
            const int k = (d + i) % 8;
            const int x = int(cur.x) + kOffsets[k][0];
            const int y = int(cur.y) + kOffsets[k][1];
            if (trace_mask.tst(x, y))
            {
                next = Vector2f(float(x), float(y));
                return true;
            }
        }
    next = Vector2f(-1, -1);
    return false;
}

// Flips the inside of a traced contour in trace_mask (a parity fill against the first vertex's
// column) and clears its own points.
bool SpriteMeshGenerator::invmask(const std::vector<vertex>& vertices)
{
    if (vertices.empty())
        return false;
    const int n = int(vertices.size());
    const int x0 = int(vertices[0].position.x);
    // The contour is closed, so the row before the first vertex is that of the last one.
    float yPrev = vertices[size_t(n - 1)].position.y;
    for (int i = 0; i < n;)
    {
        const float r = vertices[size_t(i)].position.y;
        float anchor = vertices[size_t(i)].position.x;
        int j = i + 1;
        for (; j < n && vertices[size_t(j)].position.y == r; ++j)
        {
            const float vx = vertices[size_t(j)].position.x;
            // A run of vertices on one row counts as a single crossing: the rightmost x when
            // arriving from a lower y, the leftmost when arriving from a higher one.
            if ((vx > anchor && yPrev < r) || (vx < anchor && yPrev > r))
                anchor = vx;
        }
        // Each crossing toggles the points between column x0 and itself, and points toggled twice
        // return to their old state. With x0 = 2 and crossings at 4 and 8, the first toggles 2 to
        // 3 and the second 2 to 7, which leaves 4 to 7 flipped.
        const int from = std::min(x0, int(anchor));
        const int to = std::max(x0, int(anchor));
        const int row = int(r);
        for (int x = from; x < to; ++x)
            trace_mask.inv(x, row);
        // The contour touched the row and turned back: leave the row as it was.
        if (j < n && yPrev != r && vertices[size_t(j)].position.y == yPrev && from < to)
            for (int x = from; x < to; ++x)
                trace_mask.inv(x, row);
        yPrev = r;
        i = j;
    }
    // The fill may have left the contour's own points set or clear, so they are cleared rather
    // than toggled; otherwise first_set could return them again.
    for (const vertex& v : vertices)
        trace_mask.rst(int(v.position.x), int(v.position.y));
    return true;
}

// Takes the next outline out of trace_mask and returns false once no set point remains. Each call
// changes the mask, so the order of the outlines depends on the calls before it.
bool SpriteMeshGenerator::contour(std::vector<vertex>& vertices, int32_t& sign, float& area)
{
    vertices.clear();
    if (!trace_mask.any())
        return false;
    // A contour never has more points than the grid.
    const size_t limit = size_t(trace_mask.width) * size_t(trace_mask.height) + 1;
    for (;;)
    {
        const int first = trace_mask.first_set();
        if (first < 0)
            return false;
        const int x = first % trace_mask.width;
        const int y = first / trace_mask.width;
        // trace_mask starts as a copy of solid_mask, so a point set only in trace_mask was
        // switched on by the fill of an earlier contour. It therefore begins a hole.
        sign = solid_mask.tst(x, y) ? '+' : '-';
        area = 0;
        const Vector2f start{float(x), float(y)};
        Vector2f cur = start;
        // first_set guarantees that the point to the left is clear, so the walk can pretend to
        // have come from there.
        Vector2f prev(float(x - 1), float(y));
        for (;;)
        {
            vertex v;
            v.position = cur;
            vertices.push_back(v);
            Vector2f next;
            if (!trace(prev, cur, next) || vertices.size() >= limit)
                break;
            // Sums the signed area edge by edge. It comes before the test for start so that the
            // closing edge is included.
            area += (cur.x * next.y - cur.y * next.x) * 0.5F;
            if (next == start)
                break;
            prev = cur;
            cur = next;
        }
        // Must run before the area test, because a rejected contour also has to leave trace_mask
        // or the loop would find it again. An area of exactly 4, such as a block of 2 by 2 pixels,
        // is kept.
        invmask(vertices);
        if (std::fabs(area) < 4)
        {
            // Too small to keep; its points are gone from trace_mask, look again.
            vertices.clear();
            area = 0;
            continue;
        }
        // Outer outlines leave with positive signed area and holes with negative. Under the
        // non-zero winding rule used in Decompose, opposite turns cancel inside a hole.
        if ((sign == '+' && area < 0) || (sign == '-' && area > 0))
            std::reverse(vertices.begin(), vertices.end());
        area = std::fabs(area);
        return true;
    }
}

float SpriteMeshGenerator::evaluateLOD(float scale, float area) const
{
    int estimate = 0;
    // Estimates the triangle count: a simple polygon of n points splits into n - 2 triangles, and
    // a hole is counted as a flat 2.
    for (const path& p : paths)
        estimate += p.sign == '-' ? 2 : int(p.source.size()) - 2;
    const float level = 1.0F - scale * area / float(estimate);
    // Written as a negation so that NaN also gives 0, which is what 0 / 0 yields when there are no
    // paths. An area of 10000 with an estimate of 8 gives about 0.49 at the scale MakeShape
    // passes.
    if (!(level >= 0))
        return 0;
    return std::min(level, 1.0F);
}

void SpriteMeshGenerator::MakeShape(const ColorRGBA32* pixels, int width, int height, float detail,
                                    uint8_t alphaTolerance, bool holeDetection, uint32_t extrude, float offset, int mode)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    solid_mask = mask(pixels, width, height, alphaTolerance, extrude);
    // Tracing uses up trace_mask, while solid_mask stays intact to tell outer outlines from holes.
    trace_mask = solid_mask;
    const float quarter = float(width) * float(height) * 0.25F;
    float total = 0;
    std::vector<vertex> vertices;
    int32_t sign = '+';
    float area = 0;
    while (contour(vertices, sign, area))
    {
        // The skipped hole has already been flipped in trace_mask, so solid islands inside it are
        // still found as outlines of their own.
        if (sign == '-' && !holeDetection)
            continue;
        // Under automatic detail, a hole smaller than a quarter of the image is dropped, and its
        // area is not subtracted from total. For 100 by 100 pixels the limit is 2500.
        if (sign == '-' && area < quarter && detail < 0)
            continue;
        paths.emplace_back(vertices, width, height, sign, area, offset);
        total += sign == '+' ? area : -area;
    }
    // Needs every path and the complete total, which is why simplifying waits for a second loop.
    if (detail < 0)
        detail = evaluateLOD(4.0690103e-4F, total);
    for (path& p : paths)
    {
        p.simplify(detail, mode);
        for (vertex& v : p.vertices)
            v.position = Vector2f(std::floor(v.position.x + 0.5F), std::floor(v.position.y + 0.5F));
    }
}

void SpriteMeshGenerator::Decompose(std::vector<Vector2f>& vertices, std::vector<int32_t>& indices) const
{
    // Without paths the outputs keep their previous contents; they are emptied only past this
    // point.
    if (paths.empty())
        return;
    vertices.clear();
    indices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return;
    std::vector<std::vector<vertex>> contours;
    contours.reserve(paths.size());
    for (const path& p : paths)
    {
        // ProcessVertices edits in place, so it is given a copy and the stored path stays as it
        // was.
        contours.push_back(p.vertices);
        ProcessVertices(contours.back());
        // The tessellator steps from point to point by sizeof(vertex) and reads two floats at
        // each, so position must begin with x and y.
        if (!contours.back().empty())
            tessAddContour(tess, 2, &contours.back()[0].position, int(sizeof(vertex)), int(contours.back().size()));
    }
    tessTesselate(tess, kTessWindingNonZero, kTessPolygons, 3, 2, nullptr);
    const int triangles = tessGetElementCount(tess);
    const int32_t* elements = tessGetElements(tess);
    const float* points = tessGetVertices(tess);
    for (int i = 0; i < triangles * 3; ++i)
    {
        const Vector2f p(points[elements[i] * 2], points[elements[i] * 2 + 1]);
        // Reuses a vertex that matches within epsilon on both axes, so two triangles sharing an
        // edge give four vertices and six indices. The linear search makes the cost grow with the
        // square of the vertex count.
        size_t found = 0;
        while (found < vertices.size() && !(std::fabs(vertices[found].x - p.x) <= Vector2f::epsilon &&
                                            std::fabs(vertices[found].y - p.y) <= Vector2f::epsilon))
            ++found;
        if (found == vertices.size())
            vertices.push_back(p);
        indices.push_back(int32_t(found));
    }
    // Rounding comes after merging, so points are matched at their exact positions. Entries change
    // in place and the indices stay valid.
    for (Vector2f& v : vertices)
        v = Vector2f(std::floor(v.x + 0.5F), std::floor(v.y + 0.5F));
    tessDeleteTess(tess);
}

bool SpriteMeshGenerator::FindBounds(RectT<float>& rect) const
{
    if (paths.empty())
        return false;
    // Starting from the first path avoids artificial extreme values. Corners (2, 3) and (10, 8)
    // give the rectangle (2, 3, 8, 5).
    float minX = paths[0].min_x, minY = paths[0].min_y, maxX = paths[0].max_x, maxY = paths[0].max_y;
    for (const path& p : paths)
    {
        minX = std::min(minX, p.min_x);
        minY = std::min(minY, p.min_y);
        maxX = std::max(maxX, p.max_x);
        maxY = std::max(maxY, p.max_y);
    }
    rect = RectT<float>(minX, minY, maxX - minX, maxY - minY);
    return true;
}

// Works on a copy, so repeated calls start from the same stored path. An index out of range gives
// a default path.
SpriteMeshGenerator::path SpriteMeshGenerator::GetOptimizedPath(int index) const
{
    if (index < 0 || index >= int(paths.size()))
        return path();
    path copy = paths[size_t(index)];
    ProcessVertices(copy.vertices);
    return copy;
}
