#pragma once
// What the benchmarks of the UI library's scripts share: the engine they run in, an overlay canvas and
// the canvases' pre-render pass.

namespace Quarn
{
class GameObject;
}

// The canvas calls registered, the scripting stand-in started, the UI module's own classes, a script
// manager, a time manager and a delayed-call manager (a script component's Start is a delayed call,
// whose manager reads the clock).
void StartUIScriptEngine();
// A root game object "Canvas" with a rect transform and an overlay canvas.
Quarn::GameObject& NewOverlayCanvas();
// The canvases' pre-render pass as they raise it: the update registry's rebuilds. Aborts when the
// pass raises.
void SendWillRenderCanvases();
