#include <gmock/gmock.h>

#include "Tests/Runtime/Camera/CameraTestSupport.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace
{
void OnPreCullProbe(Object* receiver, int, MessageData&)
{
    const Quarn::Component* component = static_cast<Quarn::Component*>(receiver);
    const std::string name = component->GetGameObject().GetName();
    PreCullLog& log = GetPreCullLog();
    log.names.push_back(name);
    auto action = log.actions.find(name);
    if (action != log.actions.end() && action->second)
        action->second();
}

void RegisterPreCullProbe()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kPreCull, &OnPreCullProbe, 0);
}
} // namespace

PreCullLog& GetPreCullLog()
{
    static PreCullLog log;
    return log;
}

EngineBootstrapOptions CameraEngineTest::Options() const
{
    RegisterClass_Camera();
    RegisterClass_GraphicsSettings();
    LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterPreCullProbe);
    return ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Light});
}

void CameraEngineTest::SetUp()
{
    GetPreCullLog() = PreCullLog();
    EngineFixture::SetUp();
    ASSERT_NE(GetRenderManagerPtr(), nullptr) << "the graphics settings class makes the render manager";
    GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
}

Camera& CameraEngineTest::NewCamera(const char* name, float depth, bool enabled)
{
    Quarn::GameObject& gameObject = NewGameObject(name);
    AddComponentOfClass(gameObject, ClassID_Light);
    Camera& attached = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
    attached.SetDepth(depth);
    // Depth counts when the camera joins the render manager: join again with it.
    attached.SetEnabled(false);
    if (enabled)
        attached.SetEnabled(true);
    return attached;
}
