#pragma once
// The shell's launch as the delegate runs it up to the hidden main view, and the engine's
// graphics start; shared by the shell's tests and benchmarks.

#include <memory>

class QuarnAppController;
class DisplayConnection;
class EAGLContext;

namespace QuarnTest
{
// Takes the API and its data context (null for a recording surface back end), the rendering view
// class, the display manager, the main display's view and window. Answers the main display.
DisplayConnection* LaunchShell(QuarnAppController& app, int api, std::shared_ptr<EAGLContext> dataContext);
// Main-screen rendering set-up, then graphics-initialised.
void StartShellGraphics();
} // namespace QuarnTest
