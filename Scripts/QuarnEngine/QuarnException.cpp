#include "Scripts/QuarnEngine/QuarnException.h"

#include "Platform/Oxbind/ClassBuilder.h"

OXBIND_DEFINE_CLASS(QuarnEngine, QuarnException)
void QuarnEngine::QuarnException::Bind(Oxbind::ClassBuilder<QuarnException>& c)
{
    c.Constructor<Oxbind::Ref<System::String>>();
}
