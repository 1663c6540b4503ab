#pragma once

// Sprites: a rectangle of a texture with a pivot. Part of textures and sprites; declared here with
// the operations the object model calls. Programs that use them link its implementation.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector2.h"

class Sprite : public NamedObject
{
    REGISTER_DERIVED_CLASS(Sprite, NamedObject)

    Sprite(MemLabelId label, ObjectCreationMode mode);

    // The sprite's local bounds, its pivot moved by the offset.
    AABB GetBounds(const Vector2f& pivotOffset) const;

protected:
    ~Sprite() override;
};

void RegisterClass_Sprite();
