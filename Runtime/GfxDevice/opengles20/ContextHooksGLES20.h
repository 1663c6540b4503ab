#pragma once
// The rendering-context glue the OpenGL ES 2.0 device calls (the platform layer's ContextGLES
// and AcquireGLES20Context/ReleaseGLES20Context). The platform layer sits above the device, so it
// installs them (InstallContextHooksGLES20); without them, the context the caller made current is
// used and never lost.

struct ContextHooksGLES20
{
    bool (*create)(int apiLevel);
    bool (*isValid)();
    bool (*handleInvalidState)(bool* needsReload);
    void (*acquire)();
    void (*release)();
    // After the device reloaded its resources: the framebuffers the shell registered are gone
    // and are registered again here.
    void (*reloaded)();
};

// Null restores the defaults.
void SetContextHooksGLES20(const ContextHooksGLES20* hooks);
const ContextHooksGLES20& GetContextHooksGLES20();

// The same glue for the OpenGL ES 3.0 device (AcquireGLES30Context/ReleaseGLES30Context).
void SetContextHooksGLES30(const ContextHooksGLES20* hooks);
const ContextHooksGLES20& GetContextHooksGLES30();
