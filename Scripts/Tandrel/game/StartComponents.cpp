/*
 * Two small start-up components that act once and keep no running state. One passes its configured
 * frame rate to the engine in Awake, and the other asks the game to start the first level in
 * Start. They do not refer to each other.
 */
#include "Scripts/Tandrel/game/StartComponents.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/SceneManagers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using namespace Oxbind::Literals;

void Tandrel::ApplicationTargetFramerate::Awake()
{
    QuarnEngine::Application::set_targetFrameRate(targetFramerate);
}

void Tandrel::FirstStartLevelOnStart::Start()
{
    // Both the SceneManagers instance and its game reference must be set by now, as neither is
    // tested.
    SceneManagers::get_Instance()->game->StartLevel();
}

OXBIND_DEFINE_CLASS(Tandrel, ApplicationTargetFramerate)
void Tandrel::ApplicationTargetFramerate::Bind(ClassBuilder<ApplicationTargetFramerate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/ApplicationTargetFramerate"_s);
    c.Field("targetFramerate", &ApplicationTargetFramerate::targetFramerate);
    // Awake is not an override, so it is bound as a plain method under its own name.
    c.Method("Awake", &ApplicationTargetFramerate::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, FirstStartLevelOnStart)
void Tandrel::FirstStartLevelOnStart::Bind(ClassBuilder<FirstStartLevelOnStart>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/FirstStartLevelOnStart"_s);
    c.Method("Start", &FirstStartLevelOnStart::Start, Access::Private);
}
