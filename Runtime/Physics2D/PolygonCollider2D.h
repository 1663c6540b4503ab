#pragma once

// Polygon colliders: one or more closed outline paths in local space, decomposed at every build
// into the convex pieces of at most eight vertices Box2D takes, one fixture per piece. Holes and
// overlaps between paths follow the odd winding rule.

#include <vector>

#include "Runtime/Graphics/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

class b2PolygonShape;
struct b2Vec2;

class PolygonColliderBase2D : public Collider2D
{
    REGISTER_DERIVED_ABSTRACT_CLASS(PolygonColliderBase2D, Collider2D)

    PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode);

    void CreateInternal(Rigidbody2D* ignoredBody) override;
    // The outline to build from.
    virtual const Polygon2D& GetPoly() const = 0;

    // Fills `shapes` with the outline's convex pieces mapped by `matrix` (collider to body frame);
    // the pieces live in `storage`. False, with `shapes` empty, when no piece was produced.
    bool ExtractConvexShapes(std::vector<b2Shape*>& shapes, const Matrix4x4f& matrix, std::vector<b2PolygonShape>& storage);
    // Maps one path into `out` (room for the whole path), dropping points that fall within weld
    // distance of the last one written. A non-finite or far-away point empties the whole path.
    static int TransformPoints(const Polygon2D::TPath& path, const Matrix4x4f& matrix, b2Vec2* out);

protected:
    ~PolygonColliderBase2D() override {}
};

class PolygonCollider2D : public PolygonColliderBase2D
{
    REGISTER_DERIVED_CLASS(PolygonCollider2D, PolygonColliderBase2D)

    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The default pentagon of radius 1.
    void Reset() override;
    // The sprite's outline, else a pentagon around the local bounds, else the default pentagon.
    // Neither reset rebuilds the fixtures.
    void SmartReset() override;
    const Polygon2D& GetPoly() const override { return m_Poly; }
    // Replaces the outline and rebuilds at once.
    void SetPoly(const Polygon2D& poly);

    // One path of `count` points clockwise from the top around `center`.
    static void CreateNgon(int count, const Vector2f& radius, const Vector2f& center, Polygon2D& polygon);

protected:
    ~PolygonCollider2D() override {}

private:
    Polygon2D m_Poly;
};

void RegisterClass_PolygonColliderBase2D();
void RegisterClass_PolygonCollider2D();
