#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
class MinMaxAABB;
class Plane;

// Frustum corners are ordered as the clip-cube corners (−1,−1,−1), (+1,−1,−1), (+1,+1,−1),
// (−1,+1,−1) on the near plane, then the same four on the far plane (z = +1).

// The apex and the four corners of the square that caps a spot light's cone at its range.
struct SpotLightBounds
{
    Vector3f points[5];
};

// The eight corners: each clip-cube corner through clipToWorld (the inverse view-projection)
// with perspective division; a corner whose w is (nearly) zero becomes (0, 0, 0).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* out);
// The eight corners of the slice between the fractions nearSplit and farSplit (0 = near, 1 = far).
void GetFrustumPortion(const Vector3f* points, float nearSplit, float farSplit, Vector3f* out);
// A sphere containing the eight frustum corners.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f* points, Vector3f& center, float& radius);
// The sphere through four points (not coplanar).
void CalculateSphereFrom4Points(const Vector3f* points, Vector3f& center, float& radius);
void CalculateSpotLightBounds(float range, float cotanHalfAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& out);

// One pass of Sutherland–Hodgman: clips the convex polygon to the side of the plane where
// Dot(normal, p) + distance >= 0. Crossing points are also appended to capPoints (which the
// caller clears), so that several faces clipped into one cap list give the outline of the cut.
// outPoly needs room for 2·count points (count + 1 for a convex polygon); neither list grows
// past 255 points. Returns whether anything is left.
bool ClipPolysByPlane(uint8_t count, const Vector3f* poly, const Plane& plane, uint8_t* outCount, Vector3f* outPoly,
                      uint8_t* capCount, Vector3f* capPoints);

// Clips the hull (hullFaces faces of hullCounts[f] points stored one after another) by plane
// and grows bounds (which the caller initialises) by the clip-space positions of what is left;
// x and y of bounds are then limited to the screen, −1…1.
void CalcHullBounds(const Vector3f* hullPoints, const uint8_t* hullCounts, uint8_t hullFaces, const Plane& plane,
                    const Matrix4x4f& worldToClip, MinMaxAABB& bounds);

// Appends the vertices of the frustum clipped to sceneBounds, each followed by where the ray
// from it against lightDir leaves sceneBounds. Nothing is appended when no part of the frustum
// lies inside sceneBounds.
void CalculateFocusedLightHull(const Vector3f* frustumPoints, const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
                               std::vector<Vector3f>& points);
