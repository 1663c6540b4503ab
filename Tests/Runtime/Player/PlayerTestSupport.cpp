/*
 * Builds a data folder in a forked child, runs the player over it in the test process, and keeps
 * the device's frame calls in one process-wide event list. SetUp has the folder written before
 * RuntimeInitialize and then installs the device; StartPlayer runs the start stages and sets
 * m_Started, which decides whether TearDown cleans the player up before it takes the device and
 * the run time away.
 */
#include "Tests/Runtime/Player/PlayerTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/LevelLoading.h"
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

// compare clips its range to the event's length, so an event shorter than the prefix is simply
// unequal; an empty prefix matches every event.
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
    // The base class is not called: a present only leaves its event.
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
    // Validity follows restorable, so a test that clears restorable keeps an invalid device after
    // this call.
    valid = restorable;
    return restorable;
}

bool WriteDataFolderInChild(const std::function<bool()>& write, const std::function<void()>& beforeEngine)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        if (beforeEngine)
            beforeEngine();
        bool written;
        {
            // The inner scope ends the engine before _exit, which runs no destructors.
            DataBuilderEngine engine;
            written = write();
        }
        // _exit also skips the exit handlers and stdio buffers the child inherited from the test
        // process.
        _exit(written ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal counts as a failure, like a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteDataFolderContent(const std::string& folder, const DataFolderContent& content, const std::function<void()>& beforeEngine)
{
    // The captured references stay good because the call waits for the child.
    return WriteDataFolderInChild([&folder, &content] {
        SerializedFileWriter writer;
        DataFolderFiles files;
        files.mainData = writer.AddFile("mainData");
        files.sharedAssets = writer.AddFile("sharedassets0.assets");
        content(writer, files);
        return writer.WriteFiles(folder);
    }, beforeEngine);
}

bool PlayerFolderFixture::WriteFolder()
{
    return WriteDataFolderContent(DataFolder(), Content());
}

void PlayerFolderFixture::SetUp()
{
    PlayerEvents().clear();
    ASSERT_TRUE(WriteFolder());
    RuntimeInitialize();
    StartFolderScripting();
    // The texture size limit of a device of the kind: the caps' own default (256) is no device's,
    // and a dynamic font's glyph texture could not grow past it.
    m_SavedMaxTextureSize = gGraphicsCaps.maxTextureSize;
    gGraphicsCaps.maxTextureSize = 4096;
    SetGfxDevice(&m_Device);
}

void PlayerFolderFixture::TearDown()
{
    if (m_Started)
        PlayerCleanup(true, true);
    SetGfxDevice(nullptr);
    gGraphicsCaps.maxTextureSize = m_SavedMaxTextureSize;
    m_Device.ReleaseEngineCopies();
    RuntimeCleanup();
    // A scene sets the target frame rate as it wakes (the game's does): the next case in the process
    // starts from the engine's unset rate, as a process does.
    SetTargetFrameRate(-1);
}

bool PlayerFolderFixture::StartPlayer()
{
    if (!PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()))
        return false;
    // Set before the graphics stage, so that a failure there still gets PlayerCleanup from
    // TearDown.
    m_Started = true;
    if (!PlayerInitEngineGraphics())
        return false;
    BeforeFirstLevel();
    PlayerLoadFirstLevel();
    return true;
}
