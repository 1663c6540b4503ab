/*
 * Binds the engine's exception as a serializable class with its public result code, a private
 * stack trace field and constructors taking a message and optional inner exception.
 */
#include "Scripts/QuarnEngine/QuarnException.h"

#include "Platform/Oxbind/ClassBuilder.h"

OXBIND_DEFINE_CLASS(QuarnEngine, QuarnException)
void QuarnEngine::QuarnException::Bind(Oxbind::ClassBuilder<QuarnException>& c)
{
    c.Serializable();
    c.Constant("Result", QuarnException::Result, Oxbind::Access::Public);
    c.Field("quarnStackTrace", &QuarnException::quarnStackTrace, Oxbind::Access::Private);
    c.Constructor<Oxbind::Ref<System::String>>();
    c.Constructor<Oxbind::Ref<System::String>, Oxbind::Ref<System::Exception>>();
}
