/*
 * Forwards the 2D collider's queries to the engine and records both 2D types; the point test goes
 * through a private static method that passes the vector by address.
 */
#include "Scripts/QuarnEngine/Collider2D.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Collider2D;
using QuarnEngine::Rigidbody2D;
using QuarnEngine::Vector2;
namespace ICalls = QuarnEngine::ICalls;

Ref<Rigidbody2D> Collider2D::get_attachedRigidbody()
{
    return Ref<Rigidbody2D>::FromObject(static_cast<System::Object*>(ICalls::Collider2D_get_attachedRigidbody(this)));
}

// The by-value point is a local copy whose address lasts through the engine call, which is all it
// is needed for.
bool Collider2D::OverlapPoint(Vector2 point)
{
    return INTERNAL_CALL_OverlapPoint(this, point);
}

bool Collider2D::INTERNAL_CALL_OverlapPoint(Ref<Collider2D> self, Vector2& point)
{
    return ICalls::Collider2D_INTERNAL_CALL_OverlapPoint(self.Get(), &point);
}

// Bind adds no members, but the definition still gives get_attachedRigidbody a recorded type to
// return.
OXBIND_DEFINE_CLASS(QuarnEngine, Rigidbody2D)
void Rigidbody2D::Bind(ClassBuilder<Rigidbody2D>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine, Collider2D)
void Collider2D::Bind(ClassBuilder<Collider2D>& c)
{
    c.Property("attachedRigidbody", &Collider2D::get_attachedRigidbody).AccessorAttribute<WrapperlessIcall>();
    c.Method("OverlapPoint", &Collider2D::OverlapPoint);
    c.Method("INTERNAL_CALL_OverlapPoint", &Collider2D::INTERNAL_CALL_OverlapPoint, Access::Private).Attribute<WrapperlessIcall>();
}
