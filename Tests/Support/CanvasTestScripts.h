// The canvas's script-side notifications as tests see them: handlers on the engine assembly's
// Canvas.willRenderCanvases and RectTransform.reapplyDrivenProperties that note each call, and a
// script component that notes the rect-transform messages it receives. Main thread.
#pragma once

#include <string>
#include <vector>

#include "Scripts/QuarnEngine/MonoBehaviour.h"

// Notes "<object name>.OnRectTransformDimensionsChange" for each such message it receives.
class RectMessageRecorder : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(RectMessageRecorder, QuarnEngine::MonoBehaviour)
public:
    void OnRectTransformDimensionsChange();
};

// What the handlers and the recorder noted, in order: "Canvas.SendWillRenderCanvases",
// "RectTransform.SendReapplyDrivenProperties(#<instance id>)", "<name>.OnRectTransformDimensionsChange".
std::vector<std::string>& CanvasScriptCalls();

// Starts the test scripting manager and adds the two noting handlers to the engine's events (once
// per process).
void ListenToCanvasScriptEvents();
