/*
 * Ties the script-side coroutine handle to its native coroutine: finalising the handle makes the
 * internal call that releases it, then runs the base finaliser.
 */
#include "Scripts/QuarnEngine/Coroutine.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;

void QuarnEngine::Coroutine::ReleaseCoroutine()
{
    QuarnEngine::ICalls::Coroutine_ReleaseCoroutine(this);
}

void QuarnEngine::Coroutine::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        Coroutine* self;
        // The qualified name bypasses virtual dispatch; a plain Finalize() would re-enter
        // Coroutine::Finalize without end.
        ~BaseFinalizer() { self->YieldInstruction::Finalize(); }
    } base{this};
    // The guard above is already in place, so the base finaliser follows even if this throws.
    ReleaseCoroutine();
}

OXBIND_DEFINE_CLASS(QuarnEngine, YieldInstruction)
void QuarnEngine::YieldInstruction::Bind(ClassBuilder<YieldInstruction>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine, Coroutine)
void QuarnEngine::Coroutine::Bind(ClassBuilder<Coroutine>& c)
{
    c.Field("m_Ptr", &Coroutine::m_Ptr, Access::Internal).NotSerialized();
    c.Method("ReleaseCoroutine", &Coroutine::ReleaseCoroutine, Access::Private).Attribute<WrapperlessIcall>();
}
