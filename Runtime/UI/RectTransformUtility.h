#pragma once

// Whether a screen point lies inside a rect transform's rectangle, and where a point or rectangle
// must go to land on whole pixels of its canvas. No state; main thread.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// Distance from `point` to the segment a-b.
float DistancePointToLineSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b);
// 0 when the point lies inside the quadrilateral of the four corners (x and y only), else the
// distance to its nearest edge.
float DistanceToRectangle(const Vector3f (&corners)[4], const Vector2f& point);
// Through the camera's ray when there is a camera; in world units as screen pixels (an overlay)
// otherwise. A null rect transform contains every point.
bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera);
// The rounding error the positions of the transform's ancestors below `canvasRect` carry on a
// pixel grid of `scale` pixels per unit.
Vector3f GetInheritedPixelAdjustment(const Transform& transform, const RectTransform* canvasRect, float scale);
// The point moved onto the canvas's pixel grid, in the element's own space; unchanged on a world
// canvas, without canvas or element, at scale 0 or without the canvas's rect transform.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// The rectangle with its edges moved onto the pixel grid; the empty rectangle without one.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
} // namespace UI
