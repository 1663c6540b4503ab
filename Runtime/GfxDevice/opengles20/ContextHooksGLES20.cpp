/*
 * Keeps two independent tables of context callbacks, one per OpenGL ES version, each starting with
 * defaults that report success and do nothing else.
 */
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"

namespace
{
bool DefaultCreate(int) { return true; }
bool DefaultIsValid() { return true; }
bool DefaultHandleInvalidState(bool* needsReload)
{
    *needsReload = false;
    return true;
}
void DefaultNothing() {}

const ContextHooksGLES20 kDefaultHooks = {&DefaultCreate, &DefaultIsValid, &DefaultHandleInvalidState,
                                          &DefaultNothing, &DefaultNothing, &DefaultNothing};
ContextHooksGLES20 s_Hooks = kDefaultHooks;
} // namespace

void SetContextHooksGLES20(const ContextHooksGLES20* hooks)
{
    // The table is copied, so the caller's struct need not outlive the call. Null restores the
    // defaults.
    s_Hooks = hooks ? *hooks : kDefaultHooks;
}

const ContextHooksGLES20& GetContextHooksGLES20()
{
    return s_Hooks;
}

namespace
{
// Separate from s_Hooks, so installing hooks for one version leaves the other's unchanged.
ContextHooksGLES20 s_Hooks30 = kDefaultHooks;
}

void SetContextHooksGLES30(const ContextHooksGLES20* hooks)
{
    s_Hooks30 = hooks ? *hooks : kDefaultHooks;
}

const ContextHooksGLES20& GetContextHooksGLES30()
{
    return s_Hooks30;
}
