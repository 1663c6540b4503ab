#pragma once

// The base of every 2D collider. It owns the Box2D fixtures of one collider, hangs them on the body
// of the nearest Rigidbody2D up the hierarchy (or on the ground body), expresses the collider's
// geometry in that body's frame, and rebuilds them whenever the collider, its transform, its
// hierarchy or its body changes. Concrete colliders only build their shapes.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
class PhysicsMaterial2D;
class Rigidbody2D;

class Collider2D : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider2D, Behaviour)

    enum ShapeState { kShapeBuilt = 0, kShapeRefused = 1, kShapePiecesDropped = 2 };

    Collider2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Builds the shapes in the chosen body's frame; the argument is a body not to choose.
    virtual void CreateInternal(Rigidbody2D* ignoredBody) = 0;

    void RecreateCollider(bool keepContacts, Rigidbody2D* ignoredBody);
    void Cleanup(bool keepContacts);
    // The body the fixtures go on and the matrix from the collider's local space into its frame.
    void CalculateColliderTransformation(b2Body** body, Matrix4x4f& matrix, Rigidbody2D* ignoredBody) const;
    void FinalizeCreate(b2FixtureDef& definition, b2Body* body, const std::vector<b2Shape*>* shapes = nullptr);

    Rigidbody2D* GetRigidbody() const;
    bool OverlapPoint(const Vector2f& point) const;
    void TransformChanged(int mask);
    void LayerChanged();

    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void SetMaterial(PhysicsMaterial2D* material);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    int GetShapeState() const { return m_ShapeState; }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }

protected:
    ~Collider2D() override;
    // The outcome of a build the concrete collider refused.
    void SetShapeRefused() { m_ShapeState = kShapeRefused; }
    void SetShapePiecesDropped() { m_ShapeState = kShapePiecesDropped; }
    bool IsActiveInHierarchy() const;

private:
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;
    int m_ShapeState;
    std::vector<b2Fixture*> m_Fixtures;
};

void RegisterClass_Collider2D();
