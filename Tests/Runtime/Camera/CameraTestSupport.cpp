/*
 * Runs camera tests on an engine that has the real camera and graphics settings classes, and
 * records the render messages a camera's game object receives. Options registers a probe under
 * Light's class id; its handlers write to one process-wide log and run the actions a test has
 * stored there by key. SetUp clears the log, sets a device if there is none and then starts the
 * engine, and TearDown undoes this in reverse.
 */
#include <gtest/gtest.h>

#include "Tests/Runtime/Camera/CameraTestSupport.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Looks up with find, so an unknown key adds no entry to the map, and skips an empty
// std::function, which would throw when called.
void RunAction(const std::string& key)
{
    PreCullLog& log = GetPreCullLog();
    auto action = log.actions.find(key);
    if (action != log.actions.end() && action->second)
        action->second();
}

void LogEvent(Object* receiver, const char* message)
{
    const Quarn::Component* component = static_cast<Quarn::Component*>(receiver);
    const std::string event = std::string(message) + " " + component->GetGameObject().GetName();
    GetPreCullLog().events.push_back(event);
    RunAction(event);
}

void OnPreCullProbe(Object* receiver, int, MessageData&)
{
    const Quarn::Component* component = static_cast<Quarn::Component*>(receiver);
    const std::string name = component->GetGameObject().GetName();
    PreCullLog& log = GetPreCullLog();
    log.names.push_back(name);
    // The action under the bare name runs when `names` already holds this camera but `events` does
    // not yet hold its OnPreCull entry.
    RunAction(name);
    LogEvent(receiver, "OnPreCull");
}

void OnPreRenderProbe(Object* receiver, int, MessageData&)
{
    LogEvent(receiver, "OnPreRender");
}

void OnPostRenderProbe(Object* receiver, int, MessageData&)
{
    LogEvent(receiver, "OnPostRender");
}

void RegisterPreCullProbe()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kPreCull, &OnPreCullProbe, 0);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kPreRender, &OnPreRenderProbe, 0);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kPostRender, &OnPostRenderProbe, 0);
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

CameraEngineTest::CameraEngineTest() : m_Device(new RecordingGfxDevice()) {}

CameraEngineTest::~CameraEngineTest()
{
    delete m_Device;
}

void CameraEngineTest::SetUp()
{
    // The log is a static that outlives each test, so actions left by an earlier test would
    // otherwise run in this one.
    GetPreCullLog() = PreCullLog();
    // Tests that bring their own device keep it.
    m_InstalledDevice = !IsGfxDevice();
    if (m_InstalledDevice)
        SetGfxDevice(m_Device);
    EngineFixture::SetUp();
    ASSERT_NE(GetRenderManagerPtr(), nullptr) << "the graphics settings class makes the render manager";
    GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
}

void CameraEngineTest::TearDown()
{
    EngineFixture::TearDown();
    // Cleared only after the engine is down, and before the destructor deletes m_Device, so the
    // global pointer is not left dangling.
    if (m_InstalledDevice)
        SetGfxDevice(nullptr);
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
