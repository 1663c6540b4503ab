#pragma once

// The kit's cloth: a position-based solver over the particles of a cooked cloth mesh. Only the
// kit's sources include this.

#include <vector>

#include "Platform/PhysicsKit/Internal/KitInternal.h"

namespace PhysicsKit
{
class ClothMeshImpl : public ClothMesh, public KitObject
{
public:
    ClothMeshImpl(std::vector<Vec3>&& vertices, std::vector<uint32_t>&& triangles, bool tearable)
        : m_Vertices(std::move(vertices)), m_Triangles(std::move(triangles)), m_Tearable(tearable), m_References(0)
    {
    }
    ~ClothMeshImpl() override {}
    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    uint32_t getNbTriangles() const override { return uint32_t(m_Triangles.size() / 3); }
    bool isTearable() const override { return m_Tearable; }
    uint32_t getReferenceCount() const override { return m_References; }
    const std::vector<Vec3>& Vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& Triangles() const { return m_Triangles; }
    void AddReference() { ++m_References; }
    void RemoveReference() { --m_References; }

private:
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    bool m_Tearable;
    uint32_t m_References;
};

class ClothImpl : public Cloth, public KitObject
{
public:
    // The description must be valid.
    ClothImpl(SceneImpl& scene, const ClothDesc& desc);
    ~ClothImpl() override;

    Scene& getScene() const override;
    ClothMesh* getClothMesh() const override { return m_Mesh; }
    void* getUserData() const override { return m_UserData; }
    void setUserData(void* userData) override { m_UserData = userData; }
    uint32_t getFlags() const override { return m_Flags; }
    void setFlags(uint32_t flags) override;
    uint16_t getGroup() const override { return m_Group; }
    void setGroup(uint16_t group) override;

    float getBendingStiffness() const override { return m_BendingStiffness; }
    void setBendingStiffness(float stiffness) override;
    float getStretchingStiffness() const override { return m_StretchingStiffness; }
    void setStretchingStiffness(float stiffness) override;
    float getDampingCoefficient() const override { return m_Damping; }
    void setDampingCoefficient(float coefficient) override;
    float getThickness() const override { return m_Thickness; }
    void setThickness(float thickness) override;
    float getSelfCollisionThickness() const override { return m_SelfCollisionThickness; }
    void setSelfCollisionThickness(float thickness) override;
    float getDensity() const override { return m_Density; }
    float getFriction() const override { return m_Friction; }
    void setFriction(float friction) override;
    float getPressure() const override { return m_Pressure; }
    void setPressure(float pressure) override;
    float getTearFactor() const override { return m_TearFactor; }
    void setTearFactor(float factor) override;
    float getCollisionResponseCoefficient() const override { return m_CollisionResponse; }
    void setCollisionResponseCoefficient(float coefficient) override;
    float getAttachmentResponseCoefficient() const override { return m_AttachmentResponse; }
    void setAttachmentResponseCoefficient(float coefficient) override;
    float getAttachmentTearFactor() const override { return m_AttachmentTearFactor; }
    void setAttachmentTearFactor(float factor) override;
    uint32_t getSolverIterations() const override { return m_SolverIterations; }
    void setSolverIterations(uint32_t iterations) override;
    Vec3 getExternalAcceleration() const override { return m_ExternalAcceleration; }
    void setExternalAcceleration(const Vec3& acceleration) override;
    Vec3 getWindAcceleration() const override { return m_WindAcceleration; }
    void setWindAcceleration(const Vec3& acceleration) override;
    float getSleepLinearVelocity() const override { return m_SleepLinearVelocity; }
    void setSleepLinearVelocity(float velocity) override { m_SleepLinearVelocity = velocity; }

    bool isSleeping() const override { return m_Sleeping; }
    void wakeUp(float wakeCounter) override;
    void putToSleep() override;

    uint32_t getNumberOfParticles() const override { return uint32_t(m_Positions.size()); }
    void setPositions(const void* buffer, uint32_t byteStride) override;
    void getPositions(void* buffer, uint32_t byteStride) const override;
    void setVelocities(const void* buffer, uint32_t byteStride) override;
    void getVelocities(void* buffer, uint32_t byteStride) const override;

    void attachToShape(const Shape* shape, uint32_t attachmentFlags) override;
    void attachToCollidingShapes(uint32_t attachmentFlags) override;
    void detachFromShape(const Shape* shape) override;
    void attachVertexToShape(uint32_t vertexId, const Shape* shape, const Vec3& localPosition, uint32_t attachmentFlags) override;
    void attachVertexToGlobalPosition(uint32_t vertexId, const Vec3& position) override;
    void freeVertex(uint32_t vertexId) override;
    int getVertexAttachmentStatus(uint32_t vertexId) const override;
    Shape* getVertexAttachmentShape(uint32_t vertexId) const override;

    bool tearVertex(uint32_t vertexId, const Vec3& normal) override;

    void setConstrainPositions(const void* buffer, uint32_t byteStride) override;
    void setConstrainNormals(const void* buffer, uint32_t byteStride) override;
    void setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t byteStride) override;

    void setMeshData(const MeshData& meshData) override;
    MeshData getMeshData() const override { return m_MeshData; }

    // Kit use.
    // One sub-step of dt (the scene's gravity).
    void Step(float dt, const btVector3& gravity);
    // Writes positions, normals, indices, parents and counts into the caller's buffers; the
    // results of a fetch only when the particles moved since the last write.
    void WriteMeshData();
    void WriteResults();
    // A shape going away loses its attachments.
    void ForgetShape(const ShapeImpl& shape);

private:
    struct Edge
    {
        uint32_t a, b;
        float rest;
    };
    struct Attachment
    {
        // Null: pinned to the world position in local.
        const ShapeImpl* shape;
        btVector3 local;
        uint32_t flags;
    };

    void BuildConstraints();
    void UpdateMasses();
    void UpdateAttachedMasses();
    // The body a two-way attachment moves, or null.
    static const btRigidBody* TwoWayBody(const Attachment& attachment);
    float Volume() const;
    void SolveStretch(float stiffness);
    void SolveBending(float stiffness);
    void SolvePressure();
    void SolveSelfCollision();
    btVector3 RestPosition(uint32_t particle) const;
    void SolveAttachments(float dt, bool lastIteration);
    void SolveSkinning();
    void SolveCollisions(float dt, bool lastIteration);
    void CheckTears();
    void CheckAttachmentTears();
    // Splits the particle along the plane through it with the normal: triangles in front get the
    // copy. False when the plane does not divide them or the buffers are full.
    bool SplitVertex(uint32_t vertex, const btVector3& normal);
    void ComputeNormals();
    void WakeForChange();
    uint32_t Capacity() const;
    bool Tearable() const { return (m_Flags & kClothTearable) != 0 && m_Mesh->isTearable(); }

    SceneImpl& m_Scene;
    ClothMeshImpl* m_Mesh;
    MeshData m_MeshData;
    void* m_UserData;
    uint32_t m_Flags;
    uint16_t m_Group;
    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    float m_SelfCollisionThickness;
    float m_Density;
    float m_Friction;
    float m_Pressure;
    float m_TearFactor;
    float m_CollisionResponse;
    float m_AttachmentResponse;
    float m_AttachmentTearFactor;
    uint32_t m_SolverIterations;
    Vec3 m_ExternalAcceleration;
    Vec3 m_WindAcceleration;
    float m_SleepLinearVelocity;
    float m_WakeCounter;
    bool m_Sleeping;
    bool m_Moved;

    std::vector<btVector3> m_Positions;
    std::vector<btVector3> m_Predicted;
    std::vector<btVector3> m_Velocities;
    std::vector<btVector3> m_Normals;
    std::vector<float> m_InvMasses;
    std::vector<float> m_Masses;
    std::vector<uint32_t> m_Parents;
    std::vector<uint32_t> m_Triangles;
    std::vector<Edge> m_Edges;
    std::vector<Edge> m_Bends;
    // Per particle: attachment index + 1, 0 for none.
    std::vector<uint32_t> m_AttachmentOf;
    std::vector<Attachment> m_Attachments;
    // Per particle: how far the cloth pulled it from its attachment in this step.
    std::vector<float> m_Pull;
    // Per particle: touched a shape in the last sub-step (friction).
    std::vector<uint8_t> m_Touching;
    float m_RestVolume;
    // Scratch of the pressure and attachment checks, kept to spare allocations in every step.
    std::vector<btVector3> m_Gradient;
    // Self collision's particles sorted by grid cell (cell key, particle).
    std::vector<std::pair<uint64_t, uint32_t>> m_Cells;

    // Skinning constraints, per original particle.
    std::vector<btVector3> m_ConstrainPositions;
    std::vector<btVector3> m_ConstrainNormals;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
};
} // namespace PhysicsKit
