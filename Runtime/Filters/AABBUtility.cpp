/*
 * Tries the sources of a game object's bounds in a fixed order and takes the first that answers.
 * The renderer's box comes first; the fallbacks start from asset bounds in local space, which the
 * world version carries through the Transform. The result is written on every path, so callers may
 * read it even after false.
 */
#include "Runtime/Filters/AABBUtility.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Transform.h"

using Quarn::GameObject;

namespace
{
// The renderer whose bounds stand for the game object's: the first one, while it is shown.
Renderer* VisibleRenderer(GameObject& gameObject)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentImplementation(ClassID_Renderer));
    // Only the first renderer counts: when it is hidden, the search moves on to the mesh rather
    // than to another renderer.
    if (renderer == nullptr || !gameObject.IsActive() || !renderer->GetVisible())
        return nullptr;
    return renderer;
}

Mesh* MeshOf(GameObject& gameObject)
{
    MeshFilter* filter = static_cast<MeshFilter*>(gameObject.QueryComponentImplementation(ClassID_MeshFilter));
    return filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
}

Sprite* SpriteOf(GameObject& gameObject)
{
    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(gameObject.QueryComponentExactTypeImplementation(ClassID_SpriteRenderer));
    return renderer != nullptr ? static_cast<Sprite*>(renderer->GetSprite()) : nullptr;
}
}

bool CalculateWorldAABB(GameObject& gameObject, AABB* result)
{
    if (Renderer* renderer = VisibleRenderer(gameObject))
    {
        // Already in world space, so this path works without a Transform, unlike the ones below.
        renderer->GetWorldAABB(*result);
        return true;
    }
    Transform* transform = gameObject.QueryComponentTransform();
    if (transform != nullptr)
    {
        if (Mesh* mesh = MeshOf(gameObject))
        {
            // The box is transformed, not the vertices, so a rotated object can get a larger box
            // than its shape needs.
            TransformAABB(mesh->GetBounds(), transform->GetLocalToWorldMatrix(), *result);
            return true;
        }
        if (Sprite* sprite = SpriteOf(gameObject))
        {
            TransformAABB(sprite->GetBounds(Vector2f(0.0F, 0.0F)), transform->GetLocalToWorldMatrix(), *result);
            return true;
        }
    }
    *result = AABB(Vector3f::zero, Vector3f::zero);
    return false;
}

AABB CalculateWorldAABB(GameObject& gameObject)
{
    AABB result(Vector3f::zero, Vector3f::zero);
    // The flag is dropped here: a caller cannot tell an object without bounds from an empty box at
    // the origin.
    CalculateWorldAABB(gameObject, &result);
    return result;
}

bool CalculateLocalAABB(GameObject& gameObject, AABB* result)
{
    Transform* transform = gameObject.QueryComponentTransform();
    if (Renderer* renderer = VisibleRenderer(gameObject); renderer != nullptr && transform != nullptr)
    {
        const TransformInfo& info = renderer->GetTransformInfo();
        const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
        Matrix4x4f toLocal;
        // The renderer's box is in the space of its own world matrix, which need not be the
        // Transform's. Read from right to left, the product goes from renderer space to world,
        // then to Transform space.
        MultiplyMatrices4x4(&worldToLocal, &info.worldMatrix, &toLocal);
        TransformAABB(info.localAABB, toLocal, *result);
        return true;
    }
    // Mesh bounds are already in the object's space, so no matrix is needed.
    if (Mesh* mesh = MeshOf(gameObject))
    {
        *result = mesh->GetBounds();
        return true;
    }
    *result = AABB(Vector3f::zero, Vector3f::zero);
    return false;
}
