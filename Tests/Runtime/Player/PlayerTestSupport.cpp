#include "Classes/Native/InternalCallRegistration.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tools/DataBuilder/DataBuilder.h"

std::vector<std::string>& PlayerEvents()
{
    static std::vector<std::string> events;
    return events;
}

void NotePlayerEvent(const std::string& event)
{
    PlayerEvents().push_back(event);
}

std::vector<std::string> PlayerEventsStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& event : PlayerEvents())
        if (event.compare(0, prefix.size(), prefix) == 0)
            found.push_back(event);
    return found;
}

Quarn::GameObject* FindGameObject(const char* name)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(ClassID_GameObject, &found, false);
    for (Object* object : found)
        if (std::string(static_cast<Quarn::GameObject*>(object)->GetName()) == name)
            return static_cast<Quarn::GameObject*>(object);
    return nullptr;
}

void PlayerTestDevice::BeginFrame()
{
    RecordingGfxDevice::BeginFrame();
    NotePlayerEvent("BeginFrame");
}

void PlayerTestDevice::EndFrame()
{
    RecordingGfxDevice::EndFrame();
    NotePlayerEvent("EndFrame");
}

void PlayerTestDevice::PresentFrame()
{
    NotePlayerEvent("PresentFrame");
}

void PlayerTestDevice::ReleaseEngineCopies()
{
    m_MaterialProperties.clear();
    m_MaterialPropertyValues.clear();
}

bool PlayerTestDevice::HandleInvalidState()
{
    NotePlayerEvent("HandleInvalidState");
    valid = restorable;
    return restorable;
}

bool WriteDataFolder(const std::string& folder, const DataFolderContent& content)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        bool written;
        {
            DataBuilderEngine engine;
            if (!content)
            {
                // The game's folder holds script components, written through a run time.
                StartTestScripting();
                written = BuildDataFolder(folder);
            }
            else
            {
                SerializedFileWriter writer;
                DataFolderFiles files;
                files.mainData = writer.AddFile("mainData");
                files.sharedAssets = writer.AddFile("sharedassets0.assets");
                content(writer, files);
                written = writer.WriteFiles(folder);
            }
        }
        _exit(written ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The animator's classes and the canvas's, but not the legacy animation component: the tests of
// the player's messages stand a probe in for it, in the same process. The binding cache's file is
// named so that its initialise pair is linked.
extern void (*const gAnimationBindingCacheInitialize)();
static void RegisterGameSceneModuleClasses(ClassRegistrationContext& context)
{
    (void)gAnimationBindingCacheInitialize;
    RegisterClass_AnimationClip();
    RegisterClass_Motion();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_Animator();
    RegisterUIClasses(context);
}

void StartGameScripting()
{
    StartTestScripting();
    RegisterGameAssemblies();
    RegisterPhysicsInternalCalls();
    RegisterUIInternalCalls();
    RegisterAnimationInternalCalls();
    RegisterPlayerInternalCalls();
}

void PlayerFixture::SetUp()
{
    PlayerEvents().clear();
    const DataFolderContent content = Content();
    ASSERT_TRUE(WriteDataFolder(DataFolder(), content));
    RuntimeInitialize();
    // The game's folder runs script components, on every area the player binds.
    if (!content)
    {
        // Its scene holds animators and a canvas, whose modules the test programs' stand-ins leave out.
        if (!RegistersModuleClasses())
            AddModuleClassRegistration(&RegisterGameSceneModuleClasses);
        StartGameScripting();
    }
    // The texture size limit of a device of the kind: the caps' own default (256) is no device's,
    // and a dynamic font's glyph texture could not grow past it.
    m_SavedMaxTextureSize = gGraphicsCaps.maxTextureSize;
    gGraphicsCaps.maxTextureSize = 4096;
    SetGfxDevice(&m_Device);
}

void PlayerFixture::TearDown()
{
    if (m_Started)
        PlayerCleanup(true, true);
    SetGfxDevice(nullptr);
    gGraphicsCaps.maxTextureSize = m_SavedMaxTextureSize;
    m_Device.ReleaseEngineCopies();
    RuntimeCleanup();
}

bool PlayerFixture::StartPlayer()
{
    if (!PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()))
        return false;
    m_Started = true;
    if (!PlayerInitEngineGraphics())
        return false;
    BeforeFirstLevel();
    PlayerLoadFirstLevel();
    return true;
}

// The shell's display link follows the target frame rate; the tests note the rate.
extern "C" void FramerateChange_QuarnCallback(int targetFPS)
{
    NotePlayerEvent("FramerateChange " + std::to_string(targetFPS));
}
