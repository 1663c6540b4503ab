#pragma once

// The mesh filter: the component that holds the mesh a renderer draws. Part of meshes and geometry;
// declared here with the operations the object model calls. Programs that use them link its
// implementation.

#include "Runtime/BaseClasses/GameObject.h"

class Mesh;

class MeshFilter : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(MeshFilter, Component)

    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    PPtr<Mesh> GetSharedMesh() const;

protected:
    ~MeshFilter() override;
};

void RegisterClass_MeshFilter();
