#pragma once
// The OpenGL ES devices' rendering context on this platform: the shell's shared data context and
// the main screen's context. Creating it lets the shell set up main-screen rendering; acquiring
// makes the main screen's context current.

class EAGLContext;

namespace ContextGLES
{
// True when the shell has a data context (the level is not used).
bool Create(int apiLevel);
// A GL context is never lost here.
bool IsValid();
bool HandleInvalidState(bool* needsReload);
void Acquire();
// Forgets the contexts held (the shell owns them).
void Destroy();
EAGLContext* GetDataContext();
EAGLContext* GetMainScreenContext();
} // namespace ContextGLES

// Makes the OpenGL ES 2.0 or 3.0 device use this glue (its context hooks), registering the main
// view's surfaces again after the device reloads its resources.
void InstallContextHooksGLES20();
void InstallContextHooksGLES30();
// Registers the main display's surfaces with the device again (no main display: nothing).
void ReregisterMainDisplaySurfacesGLES();

void AcquireGLES20Context();
void AcquireGLES30Context();
void ReleaseGLES20Context();
void ReleaseGLES30Context();
void ShutdownGLES30();
