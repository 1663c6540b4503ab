#pragma once

// Meshes. Part of meshes and geometry; declared here with the operations the object model calls.
// Programs that use them link its implementation.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"

class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)

    Mesh(MemLabelId label, ObjectCreationMode mode);

    // The local bounds of all vertices.
    AABB GetBounds() const;

protected:
    ~Mesh() override;
};

void RegisterClass_Mesh();
