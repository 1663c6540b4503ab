/*
 * Declares the run-time definition of the one-parameter generic pool on first call, keeps it in a
 * static for later calls, and holds the double-release error outside the template.
 */
#include "Scripts/QuarnEngine.UI/UI/ObjectPool.h"

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Debug.h"

Oxbind::TypeInfo* QuarnEngine::UI::ObjectPoolDefinition()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericDefinition("QuarnEngine::UI", "ObjectPool`1", 1, System::Object::StaticClass());
    return s_Class;
}

void QuarnEngine::UI::ObjectPoolErrors::LogAlreadyReleased()
{
    QuarnEngine::Debug::LogError(System::String::New("Internal error. Trying to destroy object that is already released to pool."));
}
