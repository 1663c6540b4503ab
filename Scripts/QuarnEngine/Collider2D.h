// QuarnEngine.Collider2D and Rigidbody2D: proxies of the 2D physics components.
#pragma once

#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Physics2D.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
// Only the type of a 2D hit's or collider's body so far.
class Rigidbody2D : public Component
{
    OXBIND_CLASS(Rigidbody2D, Component)
};

class Collider2D : public Behaviour
{
    OXBIND_CLASS(Collider2D, Behaviour)
public:
    Ref<Rigidbody2D> get_attachedRigidbody();
    // Whether the world point lies inside the collider's shape.
    bool OverlapPoint(Vector2 point);

private:
    static bool INTERNAL_CALL_OverlapPoint(Ref<Collider2D> self, Vector2& point);
};
} // namespace QuarnEngine
