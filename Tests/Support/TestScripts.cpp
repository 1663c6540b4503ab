/*
 * Runs a test's hook on the native component behind a script object, when both exist.
 */
#include "Tests/Support/TestScripts.h"

void CallTestScriptHook(const std::function<void(MonoBehaviour&)>& hook, QuarnEngine::Object* self)
{
    ::Object* component = static_cast< ::Object*>(self->GetCachedPtr());
    if (hook && component != nullptr)
        hook(*static_cast<MonoBehaviour*>(component));
}
