#pragma once

// A rectangle of the given size around a centre, in the collider's local space: one four-vertex
// polygon in the body's frame.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(BoxCollider2D, Collider2D)

    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void CheckConsistency() override;
    void Reset() override;
    // Fits the collider to the game object's local bounds (renderer or mesh).
    void SmartReset() override;
    void CreateInternal(Rigidbody2D* ignoredBody) override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);

protected:
    ~BoxCollider2D() override {}

private:
    Vector2f m_Size;
    Vector2f m_Center;
};

void RegisterClass_BoxCollider2D();
