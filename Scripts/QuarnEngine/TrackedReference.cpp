/*
 * Compares and hashes proxies by the native handle they hold, so two separate proxies of one
 * native thing count as equal. Equals defers to op_Equality, which also lets a null reference
 * match a proxy whose handle is null.
 */
#include "Scripts/QuarnEngine/TrackedReference.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;

bool QuarnEngine::TrackedReference::Equals(Ref<System::Object> o)
{
    return op_Equality(Oxbind::As<TrackedReference>(o), this);
}

int32_t QuarnEngine::TrackedReference::GetHashCode()
{
    // Keeps the low 32 bits of the handle. Equal handles give equal hashes, as Equals requires; on
    // 64-bit, 0x100000010 and 0x10 also share the hash 16, a mere collision.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_Ptr));
}

bool QuarnEngine::TrackedReference::op_Equality(Ref<TrackedReference> x, Ref<TrackedReference> y)
{
    // Must come first: the branches below dereference the other operand once one is known to be
    // null.
    if (x == nullptr && y == nullptr)
        return true;
    if (x == nullptr)
        return y->m_Ptr == nullptr;
    if (y == nullptr)
        return x->m_Ptr == nullptr;
    return x->m_Ptr == y->m_Ptr;
}

OXBIND_DEFINE_CLASS(QuarnEngine, TrackedReference)
void QuarnEngine::TrackedReference::Bind(ClassBuilder<TrackedReference>& c)
{
    c.Field("m_Ptr", &TrackedReference::m_Ptr, Access::Internal).NotSerialized().Attribute<NotRenamedAttribute>();
    c.Override("Equals", &TrackedReference::Equals);
    c.Override("GetHashCode", &TrackedReference::GetHashCode);
    c.Method("op_Equality", &TrackedReference::op_Equality);
}
