// Outline paths of the sprite mesh generator: straightening of the traced staircase, the outward
// offset, simplification by removal cost or by farthest points, and the clip to the region box.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <queue>

#include "Runtime/Geometry/SpriteMeshGenerator.h"

namespace
{
float Cross(const Vector2f& u, const Vector2f& w) { return u.x * w.y - u.y * w.x; }

// Copying the bytes avoids a pointer cast, so reading the float as an integer stays defined. For
// finite floats of one sign, neighbouring values differ by one in this integer.
int32_t FloatBits(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Positive (or signed zero) and at most `ulps` steps above zero.
bool NearZeroUlps(float f, int ulps) { return f == 0 || (f > 0 && FloatBits(f) <= ulps); }
// Expects f not to be negative, because the integer difference could then overflow; cvx_cost tests
// q < 0 first.
bool NearOneUlps(float f, int ulps) { return std::abs(FloatBits(f) - FloatBits(1.0F)) <= ulps; }

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float len2 = Dot(ab, ab);
    // A segment of zero length gives t = 0, so the result is the distance to a and nothing is
    // divided by zero.
    float t = len2 > 0 ? Dot(p - a, ab) / len2 : 0;
    if (t <= 0)
        return Magnitude(p - a);
    if (t >= 1)
        return Magnitude(p - b);
    return Magnitude(p - (a + ab * t));
}
} // namespace

// Looks at the signs of dx and dy alone, so all slopes within a quadrant share a class.
// Consecutive classes, with 7 next to 0, are neighbouring directions, which the run test in opt
// relies on. For a = (0, 0) and b = (1, 0), sx is -1 and sy is 0, so table[1] gives class 1.
int SpriteOutlineDir(const Vector2f& a, const Vector2f& b)
{
    static const int table[9] = {0, 1, 2, 7, -1, 3, 6, 5, 4};
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    return table[3 * sx + 4 - sy];
}

// Measures to the segment and not to the endless line, so the tip of a spike does not count as
// straight. With a = (0, 0) and b = (2, 0), the point (1, 0) passes, while (3, 0) is 1 away and
// fails.
bool IsStraightLine(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    return DistanceToSegment(p, a, b) <= 1e-4F;
}

void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& v)
{
    for (size_t i = 0; i + 2 < v.size();)
    {
        // After an erase i stays where it is, so the same start vertex is tested against the next
        // candidate and a long straight run collapses in one pass.
        if (IsStraightLine(v[i + 1].position, v[i].position, v[i + 2].position))
            v.erase(v.begin() + std::ptrdiff_t(i + 1));
        else
            ++i;
    }
    // The loop never has the first or last vertex in the middle, so the joint that closes the
    // outline is tested here. The size checks leave at least two vertices.
    if (v.size() >= 3 && IsStraightLine(v.front().position, v.back().position, v[1].position))
        v.erase(v.begin());
    if (v.size() >= 3 && IsStraightLine(v.back().position, v[v.size() - 2].position, v.front().position))
        v.pop_back();
}

// ---- path ----

SpriteMeshGenerator::path::path(const std::vector<vertex>& contour, int inWidth, int inHeight, int inSign,
                                float inArea, float offset)
    : width(inWidth), height(inHeight), sign(inSign), area(inArea)
{
    vertices.reserve(contour.size());
    for (const vertex& c : contour)
    {
        // Takes over the position alone; normal, convexity and costs start from their defaults.
        vertex v;
        v.position = c.position;
        vertices.push_back(v);
    }
    // The order matters: bbox has to measure the outline after the offset, and source is saved
    // last so that simplify restarts from the straightened, offset shape.
    opt(offset);
    bbox();
    source = vertices;
}

int SpriteMeshGenerator::path::Wrap(int k) const
{
    // The % operator keeps the sign of k, hence the correction: with 5 vertices, -1 becomes 4 and
    // 6 becomes 1. The outline must not be empty.
    const int n = int(vertices.size());
    k %= n;
    return k < 0 ? k + n : k;
}

// Splits the closed outline into runs, lets fit choose the vertices to keep in each, then computes
// normals and moves the vertices outward. Outlines with fewer than three vertices stay as they
// are, without offset.
int SpriteMeshGenerator::path::opt(float offset)
{
    const int n = int(vertices.size());
    if (n < 3)
        return 0;
    // Break the staircase into runs of at most two neighbouring directions.
    std::vector<int> breaks{0};
    bool seen[8] = {};
    int d0 = -1;
    for (int i = 0; i < n; ++i)
    {
        const int d = SpriteOutlineDir(vertices[size_t(i)].position, vertices[size_t((i + 1) % n)].position);
        if (d == -1)
            continue;
        seen[d] = true;
        if (d0 == -1)
        {
            d0 = d;
            continue;
        }
        const int distinct = int(std::count(seen, seen + 8, true));
        const bool neighbour = d == d0 || d == (d0 + 7) % 8 || d == (d0 + 1) % 8;
        // A run ends when an edge is not within one class of the run's first direction, or when it
        // brings in a third distinct direction.
        if (!neighbour || distinct >= 3)
        {
            std::fill(seen, seen + 8, false);
            // The new run starts at vertex i, where the edge that did not fit begins. The breaks
            // therefore stay in ascending order.
            breaks.push_back(i);
            d0 = -1;
        }
    }
    std::vector<int> out;
    for (size_t j = 0; j < breaks.size(); ++j)
    {
        const int a = breaks[j];
        // The last run ends at the first break. As that lies behind a, n is added so that fit
        // always sees a < b; fit and the copy below reduce the indices with % n.
        int b = j + 1 < breaks.size() ? breaks[j + 1] : breaks[0];
        if (b <= a)
            b += n; // walk forward past the end
        fit(out, a, b);
    }
    std::vector<vertex> kept;
    kept.reserve(out.size());
    for (int index : out)
        kept.push_back(vertices[size_t(index % n)]);
    vertices.swap(kept);
    // All normals must be ready before any vertex moves, because dec reads the positions of both
    // neighbours.
    for (int k = 0; k < int(vertices.size()); ++k)
        dec(k);
    for (vertex& v : vertices)
        v.position += v.normal * offset;
    return 1;
}

// Recursively splits the span at its farthest vertex and appends the end of each accepted piece.
// The start a is never appended, since the preceding piece has already added it; this way shared
// ends do not appear twice.
void SpriteMeshGenerator::path::fit(std::vector<int>& out, int a, int b) const
{
    if (b == a || b == a + 1)
    {
        out.push_back(b);
        return;
    }
    const int n = int(vertices.size());
    const Vector2f P = vertices[size_t(a % n)].position;
    const Vector2f B = vertices[size_t(b % n)].position;
    float largest = -1;
    int far = a;
    for (int i = a; i <= b; ++i)
    {
        // This is the distance from the chord multiplied by the chord's length, which saves a
        // square root.
        const float h = std::fabs(Cross(B - P, vertices[size_t(i % n)].position - P));
        if (h > largest)
        {
            largest = h;
            far = i;
        }
    }
    // Dividing both sides by the longer extent shows the rule: a vertex may deviate by up to half
    // a pixel, measured along the shorter axis. For P = (0, 0) and B = (4, 1) the threshold is 2;
    // vertex (2, 0) gives 2 and is dropped, while (3, 0) gives 3 and forces a split.
    const float threshold = float(double(std::max(std::fabs(B.x - P.x), std::fabs(B.y - P.y))) * 0.5);
    // Splitting strictly between a and b is what makes the recursion end.
    if (largest <= threshold || far == a || far == b)
    {
        out.push_back(b);
        return;
    }
    fit(out, a, far);
    fit(out, far, b);
}

// Sets the normal to the normalised sum of the two unit edge normals, so edge length has no
// influence. For (0, 0), (4, 0), (4, 4) the edge normals are (0, -1) and (1, 0), giving about
// (0.71, -0.71) at the corner. An edge of zero length adds nothing, and two opposite edge normals
// cancel to (0, 0).
int SpriteMeshGenerator::path::dec(int k)
{
    if (vertices.size() < 3)
        return 0;
    const Vector2f prev = at(k - 1).position;
    const Vector2f cur = at(k).position;
    const Vector2f next = at(k + 1).position;
    auto edgeNormal = [](const Vector2f& from, const Vector2f& to) {
        const Vector2f n(to.y - from.y, from.x - to.x);
        const float len = Magnitude(to - from);
        return len > Vector2f::epsilon ? n / len : Vector2f::zero;
    };
    const Vector2f sum = edgeNormal(prev, cur) + edgeNormal(cur, next);
    const float len = Magnitude(sum);
    at(k).normal = len > Vector2f::epsilon ? sum / len : Vector2f::zero;
    return 1;
}

float SpriteMeshGenerator::path::turn(int k)
{
    // Positive at a reflex vertex, negative at a convex one. The corner (4, 0) between (0, 0) and
    // (4, 4) gives -16.
    const Vector2f prev = at(k - 1).position;
    return Cross(at(k + 1).position - prev, at(k).position - prev);
}

int SpriteMeshGenerator::path::inf(int k)
{
    if (vertices.size() < 3)
        return 0;
    const Vector2f prev = at(k - 1).position;
    const Vector2f next = at(k + 1).position;
    const float c = turn(k);
    int convexity;
    if (c > 0)
        convexity = 1;
    else if (c == 0)
        convexity = (prev.y - next.y == 0 ? next.x - prev.x < 0 : prev.y - next.y < 0) ? 1 : -1;
    else
        convexity = -1;
    at(k).convexity = convexity;
    return 1;
}

// Removing a reflex vertex fills its notch, so the cost is twice the area gained. The neighbours
// stay in place, hence a shift of 0.
int SpriteMeshGenerator::path::cve_cost(int k)
{
    if (vertices.size() < 3)
        return 0;
    const float c = turn(k);
    vertex& v = at(k);
    v.cost = (c > 0 || NearZeroUlps(c, 10)) ? c : -1.0F;
    v.shift = 0;
    return 1;
}

// Prices the removal of a convex vertex C. Its neighbours P and N move by the same t along their
// normals until the line between them passes through C, so the corner stays covered. The cost
// stays -1 when no usable t exists.
int SpriteMeshGenerator::path::cvx_cost(int k)
{
    // The cost reads the vertices from k - 2 to k + 2, which are distinct only from five vertices
    // on.
    if (vertices.size() < 5)
        return 0;
    vertex& v = at(k);
    v.cost = -1;
    v.shift = 0;
    const Vector2f w1 = at(k - 1).normal;
    const Vector2f w2 = at(k + 1).normal;
    const float q = Dot(w1, w2);
    // Neighbour normals at a right angle or wider apart, or practically parallel, rule the removal
    // out.
    if (q < 0 || NearZeroUlps(q, 10) || NearOneUlps(q, 10))
        return 1;
    const Vector2f P = at(k - 1).position;
    const Vector2f C = at(k).position;
    const Vector2f N = at(k + 1).position;
    const float A = w1.y * w2.x - w2.y * w1.x;
    const float B = Cross(w2 - w1, C - P) + Cross(w1, N - P);
    // Requiring C to lie on the moved line gives A * t * t - B * t + K = 0. With P = (-2, 0), C =
    // (0, -1), N = (2, 0) and normals (-0.6, -0.8) and (0.6, -0.8), A is -0.96, B is 2 and K is 4.
    // The positive root is 1.25, which moves the neighbours to (-2.75, -1) and (2.75, -1), level
    // with C.
    const float K = -Cross(N - P, C - P);
    float t;
    if (std::fabs(A) < 1e-5F)
    {
        if (std::fabs(B) <= 1e-5F)
            return 1;
        t = std::max(K / B, -1.0F);
    }
    else
    {
        const float disc = B * B - 4 * A * K;
        if (disc < 0)
            return 1;
        const float root = std::sqrt(disc);
        const float r1 = (0.5F / A) * (B + root);
        const float r2 = (0.5F / A) * (B - root);
        // Of two positive roots the smaller moves the neighbours least; otherwise the larger is
        // the only one that can be positive.
        t = (r1 > 0 && r2 > 0) ? std::min(r1, r2) : std::max(r1, r2);
    }
    // A negative t would pull the neighbours inward. The negated form also rejects NaN.
    if (!(t > 0 || NearZeroUlps(t, 10)))
        return 1;
    const Vector2f prev2 = at(k - 2).position;
    const Vector2f next2 = at(k + 2).position;
    const Vector2f Pm = P + w1 * t;
    const Vector2f Nm = N + w2 * t;
    // Adds up twice the signed areas of the four triangles between the old and the moved outline.
    v.cost = Cross(Pm - prev2, P - prev2) + Cross(C - Pm, P - Pm) + Cross(Nm - C, N - C) + Cross(next2 - Nm, N - Nm);
    v.shift = t;
    return 1;
}

int SpriteMeshGenerator::path::min_cost() const
{
    float best = FLT_MAX;
    int index = -1;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const vertex& v = vertices[i];
        // Adding total_cost makes vertices beside earlier removals dearer, which spreads the
        // removals around the outline. Negative costs mark blocked vertices.
        if (v.cost >= 0 && v.cost + v.total_cost < best)
        {
            best = v.cost + v.total_cost;
            index = int(i);
        }
    }
    return index;
}

int SpriteMeshGenerator::path::select()
{
    const int n = int(vertices.size());
    if (n < 5)
        return 0;
    // A rejected candidate gets cost -1 and is not picked again, so n + 1 attempts are enough to
    // run out of candidates.
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        const int k = min_cost();
        if (k == -1)
            return 0;
        vertex& v = at(k);
        if (v.convexity >= 1)
        {
            if (self_intersect(at(k - 1).position, at(k + 1).position))
            {
                v.cost = -1;
                continue;
            }
            at(k - 1).total_cost += v.cost;
            at(k + 1).total_cost += v.cost;
            dirty.push_back(Wrap(k));
            dirty.push_back(Wrap(k + 1));
        }
        else
        {
            const Vector2f Pm = at(k - 1).position + at(k - 1).normal * v.shift;
            const Vector2f Nm = at(k + 1).position + at(k + 1).normal * v.shift;
            if (self_intersect(at(k - 2).position, Pm) || self_intersect(Pm, Nm) ||
                self_intersect(Nm, at(k + 2).position))
            {
                v.cost = -1;
                continue;
            }
            at(k - 1).position = Pm;
            at(k + 1).position = Nm;
            at(k - 1).total_cost += v.cost;
            at(k + 1).total_cost += v.cost;
            // Both neighbours have moved, which also changes the normals and turns of the vertices
            // one step further out.
            for (int d : {-2, -1, 1, 2})
                dirty.push_back(Wrap(k + d));
        }
        vertices.erase(vertices.begin() + k);
        // The erase moves later vertices down by one. Removing vertex 3 of 8 turns the dirty
        // indices 1, 2, 4, 5 into 1, 2, 3, 4.
        for (int32_t& d : dirty)
            if (d > k)
                --d;
        return 1;
    }
    return 0;
}

bool SpriteMeshGenerator::path::self_intersect(const Vector2f& a, const Vector2f& b) const
{
    const int n = int(vertices.size());
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    for (int i = 0; i < n; ++i)
    {
        const Vector2f P = vertices[size_t(i)].position;
        const Vector2f Q = vertices[size_t((i + 1) % n)].position;
        // Edges that share an end point with the new segment meet it there by design and must not
        // count as crossings.
        if (P == a || Q == b || P == b || Q == a)
            continue;
        const float D = dx * (Q.y - P.y) - dy * (Q.x - P.x);
        if (std::fabs(D) < Vector2f::epsilon)
            continue;
        // s is the position of the crossing along a-b and u the position along the outline edge.
        // The ends are included, so a mere touch also counts.
        const double s = double((a.y - P.y) * (Q.x - P.x) - (a.x - P.x) * (Q.y - P.y)) / double(D);
        const double u = double(dx * (a.y - P.y) - dy * (a.x - P.x)) / double(D);
        if (s >= 0 && s <= 1 && u >= 0 && u <= 1)
            return true;
    }
    return false;
}

int SpriteMeshGenerator::path::find_max_distance(int k) const
{
    const Vector2f from = vertices[size_t(k)].position;
    float best = -1;
    int index = k;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const float d = Magnitude(vertices[i].position - from);
        if (d >= best)
        {
            best = d;
            index = int(i);
        }
    }
    return index;
}

SpriteMeshGenerator::path_segment::path_segment(const std::vector<vertex>& vertices, int inStart, int inEnd)
{
    max_distance(vertices, inStart, inEnd);
}

void SpriteMeshGenerator::path_segment::max_distance(const std::vector<vertex>& vertices, int inStart, int inEnd)
{
    start = inStart;
    end = inEnd;
    far = -1;
    span = 0;
    if (start == end)
        return;
    const int n = int(vertices.size());
    const Vector2f a = vertices[size_t(start)].position;
    const Vector2f b = vertices[size_t(end)].position;
    float best = -1;
    for (int i = start; i != end; i = (i + 1) % n)
    {
        const float d = DistanceToSegment(vertices[size_t(i)].position, a, b);
        // With >= a later vertex wins a tie, so an inner vertex replaces the start even at
        // distance 0. far equals start only when the span is a single edge.
        if (d >= best)
        {
            best = d;
            far = i;
        }
        ++span;
    }
}

void SpriteMeshGenerator::path::simplify(float detail, int mode)
{
    // Starting from source lets callers try several detail values without one result feeding the
    // next. With 20 vertices, a detail of 0.25 gives a target of 15.
    vertices = source;
    const int n = int(vertices.size());
    const float d = detail < 0 ? 0.0F : std::min(detail, 1.0F);
    const int target = int(float(n) * (1.0F - d));
    if (mode == 1)
    {
        if (n >= 5)
            simplify_by_cost(std::max(target, 5));
        if (sign == '+')
            clip();
    }
    else if (n >= 5)
        simplify_by_distance(target);
}

void SpriteMeshGenerator::path::simplify_by_cost(int target)
{
    dirty.clear();
    for (int i = 0; i < int(vertices.size()); ++i)
        dirty.push_back(i);
    for (;;)
    {
        const int count = int(vertices.size());
        // Normals and convexity of all dirty vertices come first, because cvx_cost reads the
        // normals of the neighbours. The % count handles an index equal to the new size, left
        // behind when the last vertex was removed.
        for (int32_t k : dirty)
        {
            dec(k % count);
            inf(k % count);
        }
        for (int32_t k : dirty)
        {
            if (at(k % count).convexity >= 1)
                cve_cost(k % count);
            else
                cvx_cost(k % count);
        }
        dirty.clear();
        if (!select())
            break;
        if (count <= target)
            break;
    }
}

// Keeps two far-apart anchor vertices and then adds the farthest vertex of the span with the most
// edges, until the target is reached. For a target of 10 that is 2 anchors and 8 splits.
void SpriteMeshGenerator::path::simplify_by_distance(int target)
{
    const int n = int(vertices.size());
    std::vector<bool> keep(size_t(n), false);
    const int a = find_max_distance(0);
    const int b = find_max_distance(a);
    keep[size_t(a)] = keep[size_t(b)] = true;
    std::priority_queue<path_segment, std::vector<path_segment>, compare_path_segment> heap;
    for (const path_segment& s : {path_segment(vertices, a, b), path_segment(vertices, b, a)})
        if (s.far >= 0)
            heap.push(s);
    int counter = std::max(target, 4) - 2;
    while (!heap.empty())
    {
        const path_segment s = heap.top();
        heap.pop();
        keep[size_t(s.far)] = true;
        if (--counter <= 0)
            break;
        for (const path_segment& part : {path_segment(vertices, s.start, s.far), path_segment(vertices, s.far, s.end)})
            if (part.far >= 0)
                heap.push(part);
    }
    std::vector<vertex> kept;
    for (int i = 0; i < n; ++i)
        if (keep[size_t(i)])
            kept.push_back(source[size_t(i)]);
    vertices.swap(kept);
}

void SpriteMeshGenerator::path::bbox()
{
    min_x = min_y = FLT_MAX;
    max_x = max_y = FLT_MIN;
    for (const vertex& v : vertices)
    {
        min_x = std::min(min_x, v.position.x);
        min_y = std::min(min_y, v.position.y);
        max_x = std::max(max_x, v.position.x);
        max_y = std::max(max_y, v.position.y);
    }
    // Keeps the box within the region even if the offset pushed vertices past it: at width 32, an
    // x of 32.5 becomes 32.
    auto clampTo = [](float value, int limit) { return value < 0 ? 0.0F : std::min(value, float(limit)); };
    min_x = clampTo(min_x, width);
    max_x = clampTo(max_x, width);
    min_y = clampTo(min_y, height);
    max_y = clampTo(max_y, height);
}

void SpriteMeshGenerator::path::clip()
{
    for (int kind : {1, 2, 8, 4})
        clip_edge(kind);
}

// Clips against one side of the box, and clip runs it once per side on the previous result. For
// every edge it emits the crossing, if there is one, and the end point if that is inside. Vertices
// on the border count as inside.
void SpriteMeshGenerator::path::clip_edge(int kind)
{
    auto inside = [&](const Vector2f& p) {
        switch (kind)
        {
        case 1: return p.x >= min_x;
        case 2: return p.x <= max_x;
        case 8: return p.y >= min_y;
        default: return p.y <= max_y;
        }
    };
    const size_t n = vertices.size();
    std::vector<vertex> out;
    out.reserve(n + 4);
    auto emit = [&](const Vector2f& p) {
        vertex v;
        v.position = p;
        out.push_back(v);
    };
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f cur = vertices[i].position;
        const Vector2f next = vertices[(i + 1) % n].position;
        const bool curIn = inside(cur);
        const bool nextIn = inside(next);
        if (nextIn && !curIn)
        {
            emit(clip_isec(next, cur, kind));
            emit(next);
        }
        else if (nextIn && curIn)
            emit(next);
        else if (!nextIn && curIn)
            emit(clip_isec(cur, next, kind));
    }
    vertices.swap(out);
}

Vector2f SpriteMeshGenerator::path::clip_isec(const Vector2f& p1, const Vector2f& p2, int kind) const
{
    const double m = double(float((p2.y - p1.y) / (p2.x - p1.x)));
    const double b = double(p1.y) - double(p1.x) * m;
    switch (kind)
    {
    case 1:
    case 2:
    {
        const double x = kind == 1 ? min_x : max_x;
        return Vector2f(float(x), float(b + m * x));
    }
    case 8:
    case 4:
    {
        const double y = kind == 8 ? min_y : max_y;
        // A vertical edge has an infinite slope, so its own x is used: (2, 3) to (2, -1) cut at y
        // = 0 gives (2, 0).
        const double x = std::isfinite(m) ? (y - b) / m : double(p1.x);
        return Vector2f(float(x), float(y));
    }
    default: return Vector2f(0, 0);
    }
}
