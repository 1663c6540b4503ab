// The canvas's script-side faces among the test engine assembly's pending classes: `Canvas` and `RectTransform` with
// the class-wide methods the native canvas code calls by name, which note each call; and a script
// component that notes the rect-transform messages it receives. Main thread.
#pragma once

#include <string>
#include <vector>

#include "Tests/Support/PendingEngineClasses.h"

namespace Oxbind
{
class AssemblyBuilder;
}

namespace QuarnEngine
{
class Canvas : public Behaviour
{
    OXBIND_CLASS(Canvas, Behaviour)
public:
    // Notes "Canvas.SendWillRenderCanvases".
    static void SendWillRenderCanvases();
};

class RectTransform : public Transform
{
    OXBIND_CLASS(RectTransform, Transform)
public:
    // Notes "RectTransform.SendReapplyDrivenProperties(#<instance id>)".
    static void SendReapplyDrivenProperties(Ref<RectTransform> driven);
};
} // namespace QuarnEngine

// Notes "<object name>.OnRectTransformDimensionsChange" for each such message it receives.
class RectMessageRecorder : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(RectMessageRecorder, QuarnEngine::MonoBehaviour)
public:
    void OnRectTransformDimensionsChange();
};

// What the fixture classes above noted, in order.
std::vector<std::string>& CanvasScriptCalls();

// Adds Canvas and RectTransform to the test engine assembly (stand-ins until issue 103 brings the
// engine assembly's own).
void BindCanvasFixtureClasses(Oxbind::AssemblyBuilder& assembly);
