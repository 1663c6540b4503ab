// The game's data folder in the player: the builder's own steps, with the game's assemblies.

#include "Classes/Native/InternalCallRegistration.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/UIModule.h"
#include "Tools/DataBuilder/DataBuilder.h"

bool WriteDataFolder(const std::string& folder, const DataFolderContent& content)
{
    if (content)
        return WriteDataFolderContent(folder, content);
    return WriteDataFolderInChild([&folder] {
        // The game's folder holds script components, written through a run time.
        StartTestScripting();
        return BuildDataFolder(folder);
    });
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

bool PlayerFixture::WriteFolder()
{
    return WriteDataFolder(DataFolder(), Content());
}

void PlayerFixture::StartFolderScripting()
{
    // The game's folder runs script components, on every area the player binds.
    if (Content())
        return;
    // Its scene holds animators and a canvas, whose modules the test programs' stand-ins leave out.
    if (!RegistersModuleClasses())
        AddModuleClassRegistration(&RegisterGameSceneModuleClasses);
    StartGameScripting();
}

// The shell's display link follows the target frame rate; the tests note the rate. Here, before
// the shell's own in the link of the programs that also link the shell.
extern "C" void FramerateChange_QuarnCallback(int targetFPS)
{
    NotePlayerEvent("FramerateChange " + std::to_string(targetFPS));
}
