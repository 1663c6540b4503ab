/*
 * Turns canvas notifications into text lines in one process-wide list. Two handlers hooked to the
 * engine's events and a recorder component all append to it, so the order of the lines is the
 * order in which the notifications came. Tests have to call ListenToCanvasScriptEvents before the
 * two events are noted.
 */
#include "Tests/Support/CanvasTestScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Tests/Support/TestScripting.h"

using Oxbind::ClassBuilder;
using QuarnEngine::Canvas;
using QuarnEngine::RectTransform;

std::vector<std::string>& CanvasScriptCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace
{
void NoteWillRenderCanvases()
{
    CanvasScriptCalls().push_back("Canvas.SendWillRenderCanvases");
}

void NoteReapplyDrivenProperties(Oxbind::Ref<RectTransform> driven)
{
    const std::string id = driven ? "#" + std::to_string(driven->m_QuarnRuntimeReferenceData.instanceID) : "null";
    CanvasScriptCalls().push_back("RectTransform.SendReapplyDrivenProperties(" + id + ")");
}
} // namespace

void ListenToCanvasScriptEvents()
{
    EnsureTestScriptManager();
    static bool listening = false;
    // The flag covers only the handlers: added twice, they would note each event twice. The script
    // manager call above runs every time.
    if (listening)
        return;
    listening = true;
    Canvas::add_willRenderCanvases(Oxbind::NewDelegate<Canvas::WillRenderCanvases>(&NoteWillRenderCanvases));
    RectTransform::add_reapplyDrivenProperties(Oxbind::NewDelegate<RectTransform::ReapplyDrivenProperties>(&NoteReapplyDrivenProperties));
}

void RectMessageRecorder::OnRectTransformDimensionsChange()
{
    const Quarn::Component* component = static_cast<Quarn::Component*>(static_cast<::Object*>(GetCachedPtr()));
    // Without a native component or game object the call is still noted, under the name "?".
    const char* name = component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName() : "?";
    CanvasScriptCalls().push_back(std::string(name) + ".OnRectTransformDimensionsChange");
}

OXBIND_DEFINE_CLASS(, RectMessageRecorder)
void RectMessageRecorder::Bind(ClassBuilder<RectMessageRecorder>& c)
{
    c.Method("OnRectTransformDimensionsChange", &RectMessageRecorder::OnRectTransformDimensionsChange, Oxbind::Access::Private);
}
