#pragma once

// The mesh filter: the component that names the mesh its game object shows and hands that
// reference to the mesh renderer beside it.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class Mesh;

class MeshFilter : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(MeshFilter, Component)

    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The component's private copy, made on the first call; never null.
    Mesh* GetInstantiatedMesh();
    // Pushes the reference to the renderer when it holds another one.
    void AssignMeshToRenderer();

protected:
    ~MeshFilter() override;

private:
    PPtr<Mesh> m_Mesh;
};

void RegisterClass_MeshFilter();
