#pragma once
// A raycast interface over a fixed scene, registered while it lives: static one-sided planes and
// boxes plus one dynamic box, each with its collider and body instance ids and a layer. The scene
// is set up before casting and never changes while rays are cast, so casts from several threads at
// once share nothing writable. It counts nothing: tests see what was cast through their results.

#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Interfaces/IRaycast.h"

class TestRaycaster : public IRaycast
{
public:
    struct Ids
    {
        int collider;
        // The collider's body, or the collider itself.
        int body;
        int layer = 0;
    };

    TestRaycaster() { SetRaycastInterface(this); }
    ~TestRaycaster() override { SetRaycastInterface(nullptr); }
    TestRaycaster(const TestRaycaster&) = delete;
    TestRaycaster& operator=(const TestRaycaster&) = delete;

    // A plane hit from the side its normal points to.
    void AddStaticPlane(const Plane& plane, const Ids& ids) { m_Planes.push_back({plane, ids}); }
    void AddStaticBox(const MinMaxAABB& box, const Ids& ids) { m_Boxes.push_back({box, ids, false}); }
    void SetDynamicBox(const MinMaxAABB& box, const Ids& ids) { m_Dynamic = {box, ids, true}; m_HasDynamic = true; }

    size_t BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results,
                          unsigned int layerMask, bool staticOnly) const override;
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) const override;

private:
    struct PlaneShape
    {
        Plane plane;
        Ids ids;
    };
    struct BoxShape
    {
        MinMaxAABB box;
        Ids ids;
        bool dynamic;
    };
    // The nearest hit within maxDistance of origin along the unit direction.
    bool Nearest(const Vector3f& origin, const Vector3f& direction, float maxDistance, unsigned layerMask,
                 bool staticOnly, HitInfo& hit) const;

    std::vector<PlaneShape> m_Planes;
    std::vector<BoxShape> m_Boxes;
    BoxShape m_Dynamic{};
    bool m_HasDynamic = false;
};
