#pragma once

// Traces the opaque pixels of a sprite region into outline paths on the pixel-corner grid,
// simplifies them (outlines only ever grow) and triangulates them with the polygon tessellator.
// Coordinates are region pixels: x the column, y the row (row 0 first).

#include <cstdint>
#include <vector>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct ColorRGBA32;

class SpriteMeshGenerator
{
public:
    struct vertex
    {
        Vector2f position;
        Vector2f normal;     // unit outward normal, (0, 0) when undefined
        int32_t convexity = 0; // +1 reflex, -1 convex, 0 not computed
        float total_cost = 0;  // removal costs charged by removed neighbours
        float cost = 0;        // -1: must not be removed now
        float shift = 0;       // convex removal: how far the neighbours move along their normals
    };

    // A span of the source outline, for the farthest-point simplification.
    struct path_segment
    {
        int32_t start = 0;
        int32_t end = 0;
        int32_t far = -1;
        int32_t span = 0;

        path_segment(const std::vector<vertex>& vertices, int start, int end);
        void max_distance(const std::vector<vertex>& vertices, int start, int end);
    };
    struct compare_path_segment
    {
        bool operator()(const path_segment& a, const path_segment& b) const { return a.span < b.span; }
    };

    // One closed outline: an outer boundary ('+') or a hole ('-').
    struct path
    {
        std::vector<vertex> vertices;
        int32_t width = 0, height = 0;
        int32_t sign = '+';
        float area = 0;
        float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
        std::vector<vertex> source;
        std::vector<int32_t> dirty;

        path() = default;
        path(const std::vector<vertex>& contour, int width, int height, int sign, float area, float offset);

        void simplify(float detail, int mode);
        int opt(float offset);
        void fit(std::vector<int>& out, int a, int b) const;
        int dec(int k);
        int inf(int k);
        int cve_cost(int k);
        int cvx_cost(int k);
        int min_cost() const;
        int select();
        bool self_intersect(const Vector2f& a, const Vector2f& b) const;
        int find_max_distance(int k) const;
        void bbox();
        void clip();
        void clip_edge(int kind);
        Vector2f clip_isec(const Vector2f& p1, const Vector2f& p2, int kind) const;

    private:
        vertex& at(int k) { return vertices[size_t(Wrap(k))]; }
        // Twice the signed area of the triangle prev, cur, next.
        float turn(int k);
        int Wrap(int k) const;
        void simplify_by_cost(int target);
        void simplify_by_distance(int target);
    };

    // A grid of bits: pixels, or pixel corners once lifted.
    struct mask
    {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint32_t> bits;

        mask() = default;
        mask(const ColorRGBA32* pixels, int width, int height, uint8_t alphaTolerance, uint32_t extrude);
        bool tst(int x, int y) const;
        void inv(int x, int y);
        void rst(int x, int y);
        bool dilate(uint32_t extrude, std::vector<uint32_t>& pixelBits) const;
        bool mdist(std::vector<uint32_t>& distances, const std::vector<uint32_t>& pixelBits) const;
        bool any() const;
        int first_set() const; // -1 when none
    };

    // Appends the outlines of the pixels. detail 0..1 removes that fraction of each outline's
    // vertices, a negative detail chooses the level from the shape; mode 1 simplifies by cost and
    // clips outer boundaries to their box, other modes keep the farthest points.
    void MakeShape(const ColorRGBA32* pixels, int width, int height, float detail, uint8_t alphaTolerance,
                   bool holeDetection, uint32_t extrude, float offset, int mode);
    // Triangles over all outlines (non-zero rule), three indices each; untouched without outlines.
    void Decompose(std::vector<Vector2f>& vertices, std::vector<int32_t>& indices) const;
    bool FindBounds(RectT<float>& rect) const;
    path GetOptimizedPath(int index) const;
    const std::vector<path>& GetPaths() const { return paths; }

    bool contour(std::vector<vertex>& vertices, int32_t& sign, float& area);
    bool trace(const Vector2f& prev, const Vector2f& cur, Vector2f& next) const;
    bool invmask(const std::vector<vertex>& vertices);
    float evaluateLOD(float scale, float area) const;

private:
    std::vector<path> paths;
    mask solid_mask;
    mask trace_mask;
};

// Direction class of a - b for tracing and straightening: 0..7, -1 for equal points.
int SpriteOutlineDir(const Vector2f& a, const Vector2f& b);
// Removes vertices lying on the segment between their neighbours (within 1e-4).
void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& vertices);
bool IsStraightLine(const Vector2f& p, const Vector2f& a, const Vector2f& b);
