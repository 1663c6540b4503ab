#pragma once

// The player started the way the shell starts it, over a data folder the builder writes in a child
// process (the builder and the player each own the process-wide engine), with a recording device
// and a manual clock.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TemporaryPreferences.h"

class SerializedFileWriter;
namespace Quarn { class GameObject; }
struct DataFolderFiles;

// One process-wide list of what the device, the hook slots and test components saw, in order.
std::vector<std::string>& PlayerEvents();
void NotePlayerEvent(const std::string& event);
// The events that start with the prefix, in order.
std::vector<std::string> PlayerEventsStartingWith(const std::string& prefix);
// The first live game object of the name, or null.
Quarn::GameObject* FindGameObject(const char* name);

class PlayerTestDevice : public RecordingGfxDevice
{
public:
    int GetPresentMode() override { return presentMode; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    using GfxDevice::PresentFrame;
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override;
    // Gives back what the device copied from the engine's heap (the last material property block):
    // the fixture's device outlives the memory manager, which drops frees after RuntimeCleanup.
    void ReleaseEngineCopies();

    int presentMode = 1;
    bool valid = true;
    bool restorable = true;
};

// Writes a data folder in a child process: the builder's engine, then the content the function adds
// to the files "mainData" and "sharedassets0.assets" (the default: the builder's own steps, the game's
// folder, which needs the game's assemblies: QuarnPlayerTestSupport).
typedef std::function<void(SerializedFileWriter&, const DataFolderFiles&)> DataFolderContent;
bool WriteDataFolder(const std::string& folder, const DataFolderContent& content = DataFolderContent());
// The same for a content of the test's own only (QuarnPlayerTestFolder), and the child process it
// runs in: the builder's engine around the function, true when the function returned true.
// `beforeEngine` runs in the child before the builder's engine starts (class lists only the
// builder takes).
bool WriteDataFolderContent(const std::string& folder, const DataFolderContent& content,
                            const std::function<void()>& beforeEngine = std::function<void()>());
bool WriteDataFolderInChild(const std::function<bool()>& write, const std::function<void()>& beforeEngine = std::function<void()>());

// The test script run time with the game's assemblies and the internal calls of every area the
// player binds: what the game's folder needs in the player's process.
void StartGameScripting();

// The player over a data folder of the test's own content (QuarnPlayerTestFolder: no game assemblies).
class PlayerFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The data folder's content; override for another build.
    virtual DataFolderContent Content() const { return DataFolderContent(); }
    // Writes the folder before the run time starts; then starts what the folder's scripts need.
    virtual bool WriteFolder();
    virtual void StartFolderScripting() {}

    // The three start-up stages as the shell runs them; false at the first that fails.
    bool StartPlayer();
    // Between the engine's start and the first level's load (the screen manager exists then).
    virtual void BeforeFirstLevel() {}
    std::string DataFolder() const { return m_Folder / "Data"; }
    // A folder of a test's own has no built-in resources file; the first request for one says so.
    std::string MissingBuiltinResourcesMessage() const { return "The file '" + DataFolder() + "/quarn default resources' is missing."; }

    TempFolder m_Folder;
    TemporaryPreferences m_Preferences;
    ManualClock m_Clock;
    PlayerTestDevice m_Device;
    LogCapture m_Log;
    bool m_Started = false;
    int m_SavedMaxTextureSize = 0;
};

// The same over the game's folder unless Content() gives another (QuarnPlayerTestSupport).
class PlayerFixture : public PlayerFolderFixture
{
protected:
    // Whether the fixture registers the animation and UI modules' classes itself (the game folder's
    // scene needs them).
    virtual bool RegistersModuleClasses() const { return false; }
    bool WriteFolder() override;
    void StartFolderScripting() override;
};
