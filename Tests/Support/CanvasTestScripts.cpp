#include "Tests/Support/CanvasTestScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"

using Oxbind::ClassBuilder;

std::vector<std::string>& CanvasScriptCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void QuarnEngine::Canvas::SendWillRenderCanvases()
{
    CanvasScriptCalls().push_back("Canvas.SendWillRenderCanvases");
}

void QuarnEngine::RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
{
    const std::string id = driven ? "#" + std::to_string(driven->m_QuarnRuntimeReferenceData.instanceID) : "null";
    CanvasScriptCalls().push_back("RectTransform.SendReapplyDrivenProperties(" + id + ")");
}

void RectMessageRecorder::OnRectTransformDimensionsChange()
{
    const Quarn::Component* component = static_cast<Quarn::Component*>(static_cast<::Object*>(GetCachedPtr()));
    const char* name = component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName() : "?";
    CanvasScriptCalls().push_back(std::string(name) + ".OnRectTransformDimensionsChange");
}

OXBIND_DEFINE_CLASS(QuarnEngine, Canvas)
void QuarnEngine::Canvas::Bind(ClassBuilder<Canvas>& c)
{
    c.Method("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases);
}

OXBIND_DEFINE_CLASS(QuarnEngine, RectTransform)
void QuarnEngine::RectTransform::Bind(ClassBuilder<RectTransform>& c)
{
    c.Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
}

OXBIND_DEFINE_CLASS(, RectMessageRecorder)
void RectMessageRecorder::Bind(ClassBuilder<RectMessageRecorder>& c)
{
    c.Method("OnRectTransformDimensionsChange", &RectMessageRecorder::OnRectTransformDimensionsChange, Oxbind::Access::Private);
}

void BindCanvasFixtureClasses(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<QuarnEngine::Canvas>();
    assembly.Class<QuarnEngine::RectTransform>();
}
