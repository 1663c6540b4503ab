#pragma once

// An open polyline in the collider's local space. Box2D 2.4.1 chains collide on one side only, so
// the line is built as two chains, one each way, and stays solid from both sides.

#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(EdgeCollider2D, Collider2D)

    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset() override;
    // Fits the collider to the game object's local bounds (renderer or mesh).
    void SmartReset() override;
    void CreateInternal(Rigidbody2D* ignoredBody) override;

    const std::vector<Vector2f>& GetPoints() const { return m_Points; }
    // False, changing nothing, for fewer than two points; otherwise rebuilds at once.
    bool SetPoints(const Vector2f* points, size_t count);

protected:
    ~EdgeCollider2D() override {}

private:
    std::vector<Vector2f> m_Points;
};

void RegisterClass_EdgeCollider2D();
