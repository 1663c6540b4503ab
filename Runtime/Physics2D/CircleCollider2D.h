#pragma once

// A circle around a centre in the collider's local space, its radius scaled by the larger of the
// transform's x and y scale.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(CircleCollider2D, Collider2D)

    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void CheckConsistency() override;
    void Reset() override;
    // Fits the collider to the game object's local bounds (renderer or mesh).
    void SmartReset() override;
    void CreateInternal(Rigidbody2D* ignoredBody) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);

protected:
    ~CircleCollider2D() override {}

private:
    float m_Radius;
    Vector2f m_Center;
};

void RegisterClass_CircleCollider2D();
