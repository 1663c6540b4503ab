/*
 * Places unit boxes without a body in the scene and turns the raycast interface's batch output
 * into one collider id per ray, so tests can compare plain vectors. Batch takes start and end
 * points, builds the rays and passes them to BatchIDs, which copies the requested range and runs
 * the query. A range of a larger batch can thus be compared with the whole.
 */
#pragma once

// Static boxes to query, and the raycast interface's batch as the instance ids it hits.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/BatchDelete.h"

class PhysicsQueriesTest : public PhysicsFixture
{
protected:
    static BoxCollider& NewStaticBox(const char* name, const Vector3f& position)
    {
        Quarn::GameObject& gameObject = NewInactive(name, position);
        BoxCollider& box = AddBox(gameObject, Vector3f(1, 1, 1));
        gameObject.Activate();
        return box;
    }

    // The collider id each ray of a batch hits (-1 for none).
    static std::vector<int> Batch(const std::vector<std::pair<Vector3f, Vector3f>>& segments, bool staticOnly = false)
    {
        dynamic_array<BatchedRaycast> rays;
        for (const std::pair<Vector3f, Vector3f>& segment : segments)
            rays.push_back(BatchedRaycast{0, segment.first, segment.second});
        return BatchIDs(rays, 0, rays.size(), staticOnly);
    }

    static std::vector<int> BatchIDs(const dynamic_array<BatchedRaycast>& all, size_t begin, size_t end, bool staticOnly)
    {
        dynamic_array<BatchedRaycast> rays;
        for (size_t i = begin; i < end; ++i)
            rays.push_back(all[i]);
        dynamic_array<BatchedRaycastResult> results;
        // Room for one hit per ray; only the first count entries are read.
        results.resize_uninitialized(rays.size());
        const size_t count = GetRaycastInterface()->BatchIntersect(rays, results, 0xFFFFFFFFu, staticOnly);
        std::vector<int> ids(rays.size(), -1);
        // Results cover just the rays that hit, so each is placed by its ray index and the others
        // keep -1.
        for (size_t i = 0; i < count; ++i)
            ids[results[i].index] = results[i].hitInfo.colliderInstanceID;
        return ids;
    }
};
