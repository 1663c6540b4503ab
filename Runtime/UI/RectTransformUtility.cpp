/*
 * Tests screen points against a rect transform and moves points and rectangles onto a canvas's
 * pixel grid. The hit test takes the rectangle's corners to world space, then either casts a
 * camera ray at two triangles or measures a flat distance. Both pixel adjustments build a
 * PixelGrid, add the ancestors' rounding error, snap in canvas space and come back to element
 * space. When MakePixelGrid refuses, the input values are returned unchanged.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// M applied to p with the perspective divide; a point sent to the plane at infinity gives the origin.
Vector3f TransformProjective(const Matrix4x4f& m, const Vector3f& p)
{
    // The matrix is stored column by column, so elements 3, 7, 11 and 15 form the bottom row that
    // yields w.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7F)
        return Vector3f(0, 0, 0);
    const float inverse = 1.0F / w;
    return Vector3f((m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) * inverse, (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) * inverse,
                    (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) * inverse);
}

// What the pixel adjustments share: element space to canvas space and back, the grid's origin and
// scale, and the ancestors' rounding error.
struct PixelGrid
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float originX;
    float originY;
    float scale;
    Vector3f inherited;

    // The origin is subtracted before rounding and added back after, so the grid lines run through
    // it; half steps round up. With scale 1 and origin -50.5, x = 10.2 gives floor(61.2) = 61 and
    // snaps to 10.5. The canvas-space z is kept.
    Vector3f Adjust(const Vector3f& point) const
    {
        const Vector3f q = TransformProjective(toCanvas, point);
        const float inverse = 1.0F / scale;
        const Vector3f snapped((originX + std::floor(scale * q.x - originX + 0.5F)) * inverse,
                               (originY + std::floor(scale * q.y - originY + 0.5F)) * inverse, q.z);
        return TransformProjective(fromCanvas, snapped);
    }
};

// False when the point or rectangle stays as it is (world canvas, scale 0, no canvas rect transform).
bool MakePixelGrid(const Transform& element, const Canvas& canvas, PixelGrid& grid)
{
    if (canvas.GetRenderMode() == kWorldSpace)
        return false;
    grid.scale = canvas.GetScaleFactor();
    // Adjust and GetInheritedPixelAdjustment both divide by the scale, so 0 has to stop here.
    if (grid.scale == 0)
        return false;
    RectTransform* canvasRect = canvas.GetCanvasRectTransform();
    if (canvasRect == nullptr)
        return false;
    const Matrix4x4f worldToCanvas = canvasRect->GetWorldToLocalMatrix();
    const Matrix4x4f elementToWorld = element.GetLocalToWorldMatrix();
    MultiplyMatrices4x4(&worldToCanvas, &elementToWorld, &grid.toCanvas);
    InvertMatrix4x4_Full(grid.toCanvas.GetPtr(), grid.fromCanvas.GetPtr());
    const Rectf rect = canvasRect->GetRect();
    grid.originX = rect.x;
    grid.originY = rect.y;
    grid.inherited = GetInheritedPixelAdjustment(element, canvasRect, grid.scale);
    return true;
}
} // namespace

float DistancePointToLineSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    // Coinciding ends would make the division below 0 / 0.
    if (lengthSquared == 0)
        return Length(point - a);
    const Vector3f ap = point - a;
    // t is the place of the projection along the segment, 0 at a and 1 at b. For a = (0, 0, 0), b
    // = (10, 0, 0) and the point (13, 4, 0), t = 130 / 100 = 1.3, so the distance is taken to b
    // and is 5.
    const float t = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / lengthSquared;
    if (t < 0)
        return Length(point - a);
    if (t > 1)
        return Length(point - b);
    return Length(point - (a + ab * t));
}

float DistanceToRectangle(const Vector3f (&corners)[4], const Vector2f& point)
{
    bool inside = false;
    // j starts at 4, which wraps to corner 0, so the first pass compares that corner with itself
    // and toggles nothing; the next four passes take the four edges. An edge counts only when its
    // ends lie on different sides of point.y, which also keeps the divisor from being 0.
    for (int i = 0, j = 4; i <= 4; j = i++)
    {
        const Vector3f& vi = corners[i % 4];
        const Vector3f& vj = corners[j % 4];
        if ((vj.y > point.y) != (vi.y > point.y) && point.x < vi.x + (point.y - vi.y) * (vj.x - vi.x) / (vj.y - vi.y))
            inside = !inside;
    }
    if (inside)
        return 0;
    const Vector3f flat(point.x, point.y, 0);
    float best = -1;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& from = corners[i];
        const Vector3f& to = corners[(i + 1) % 4];
        const float d = DistancePointToLineSegment(flat, Vector3f(from.x, from.y, 0), Vector3f(to.x, to.y, 0));
        if (best < 0 || d < best)
            best = d;
    }
    return best;
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera)
{
    if (rect == nullptr)
        return true;
    const Rectf r = rect->GetRect();
    const Vector3f corners[4] = {rect->TransformPoint(Vector3f(r.x, r.y, 0)), rect->TransformPoint(Vector3f(r.x, r.y + r.height, 0)),
                                 rect->TransformPoint(Vector3f(r.x + r.width, r.y + r.height, 0)),
                                 rect->TransformPoint(Vector3f(r.x + r.width, r.y, 0))};
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        // The corners run round the rectangle, so these two triangles share the diagonal from
        // corner 0 to corner 2 and together cover it.
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) || IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    return DistanceToRectangle(corners, screenPoint) == 0;
}

Vector3f GetInheritedPixelAdjustment(const Transform& transform, const RectTransform* canvasRect, float scale)
{
    Vector3f adjustment(0, 0, 0);
    // The walk starts at the parent, so the transform's own position is not counted. At scale 1,
    // ancestors at x = 10.3 and x = 4.6 add -0.3 and +0.4, giving 0.1. The 0.4999 sends an exact
    // half down, unlike the 0.5 in PixelGrid::Adjust.
    for (const Transform* p = transform.GetParent(); p != nullptr && p != canvasRect; p = p->GetParent())
    {
        const float x = scale * p->GetLocalPosition().x;
        adjustment.x += std::floor(x + 0.4999F) - x;
        const float y = scale * p->GetLocalPosition().y;
        adjustment.y += std::floor(y + 0.4999F) - y;
    }
    const float inverse = 1.0F / scale;
    return Vector3f(adjustment.x * inverse, adjustment.y * inverse, adjustment.z * inverse);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelGrid grid;
    // The null tests come first because MakePixelGrid takes references.
    if (canvas == nullptr || element == nullptr || !MakePixelGrid(*element, *canvas, grid))
        return point;
    const Vector3f& adj = grid.inherited;
    const Vector3f adjusted = grid.Adjust(Vector3f(point.x + adj.x, point.y + adj.y, adj.z));
    return Vector2f(adjusted.x, adjusted.y);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0, 0, 0, 0);
    const Rectf r = rect->GetRect();
    PixelGrid grid;
    if (canvas == nullptr || !MakePixelGrid(*rect, *canvas, grid))
        return r;
    // Edge midpoints: the result stays a rectangle in the element's space whatever rotates between.
    const Vector3f& adj = grid.inherited;
    // Each edge is snapped by itself, so the width follows from the edges. On an unrotated element
    // with scale 1, origin 0 and no inherited error, x = 0.3 and width 10.4 put the edges at 0 and
    // 11, a width of 11.
    const Vector3f left = grid.Adjust(Vector3f(r.x + adj.x, (r.y + r.height * 0.5F) + adj.y, adj.z));
    const Vector3f bottom = grid.Adjust(Vector3f((r.x + r.width * 0.5F) + adj.x, r.y + adj.y, adj.z));
    const Vector3f right = grid.Adjust(Vector3f((r.x + r.width) + adj.x, (r.y + r.height * 0.5F) + adj.y, adj.z));
    const Vector3f top = grid.Adjust(Vector3f((r.x + r.width * 0.5F) + adj.x, (r.y + r.height) + adj.y, adj.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
