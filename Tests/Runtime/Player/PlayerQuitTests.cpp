// A quit requested during a frame ends the process after that frame, the way the shell does it:
// the player cleaned up (the quit announced once, every engine thread stopped), the run time
// cleaned up once, exit code 0. Runs in a child process; threaded, so also under TSan, over a folder
// of its own: the managers, the script manager and a small first scene.

#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

// The shell's display link, which the quit path does not follow.
extern "C" void FramerateChange_QuarnCallback(int)
{
}

namespace
{
int gFrame = 0;
int gQuitMessages = 0;
int gRuntimeCleanups = 0;

void CountQuit(Object*, int, MessageData&)
{
    ++gQuitMessages;
}

void RegisterQuitMessage()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Animation, kPlayerQuit, &CountQuit, 0);
}

void QuitInFrameTen()
{
    if (++gFrame == 10)
        GetInputManager().QuitApplication();
}

void NoteRuntimeCleanup()
{
    ++gRuntimeCleanups;
}

// Runs after the explicit clean-up: the run time must be down (the exit handler then does nothing)
// and no engine thread left (the preload thread and the job scheduler's workers).
void ReportAtExit()
{
    const bool preloadRunning = GetPreloadManagerPtr() != nullptr && GetPreloadManagerPtr()->IsThreadRunning();
    std::fprintf(stderr, "frames %d quit %d cleanups %d runtime %d preload %d jobs %d\n", gFrame, gQuitMessages,
                 gRuntimeCleanups, IsRuntimeInitialized() ? 1 : 0, preloadRunning ? 1 : 0,
                 GetJobScheduler() != nullptr ? 1 : 0);
}

class PlayerQuit : public PlayerFolderFixture
{
protected:
    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AddSceneRenderSettings(writer, files);
            Quarn::GameObject& root = NewBuilderGameObject("Scene Root", nullptr);
            NewBuilderGameObject("Child", &root.GetComponentTransform());
            AddHierarchy(writer, files.mainData, root);
        };
    }

    void SetUp() override
    {
        LeaveProbeClass<ClassID_Animation>(ClassID_Behaviour, &RegisterQuitMessage);
        PlayerFolderFixture::SetUp();
    }

    // The shell's frame driver: a frame, then the quit check.
    [[noreturn]] void RunUntilQuit()
    {
        static RegisterRuntimeInitializeAndCleanup noteCleanup(nullptr, &NoteRuntimeCleanup);
        std::atexit(&ReportAtExit);
        if (!StartPlayer())
            std::_Exit(3);
        AddComponentOfClass<ProbeComponentBase>(NewGameObject("Listener"), ClassID_Animation);
        gPlayerLoopCallbacks[kPlayerLoopReserved] = &QuitInFrameTen;
        for (int i = 0; i < 100; ++i)
        {
            m_Clock.Advance(0.02);
            PlayerLoop();
            if (GetInputManager().ShouldQuit())
            {
                PlayerCleanup(true, true);
                RuntimeCleanup();
                std::exit(0);
            }
        }
        std::_Exit(4);
    }
};

TEST_F(PlayerQuit, AQuitInFrameTenEndsTheProcessAfterThatFrame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunUntilQuit(), ::testing::ExitedWithCode(0), "frames 10 quit 1 cleanups 1 runtime 0 preload 0 jobs 0\n");
}
} // namespace
