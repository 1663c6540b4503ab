#include "Scripts/Tandrel/game/RestartOnGameOver.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/Tandrel/game/Game.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace Tandrel
{
void RestartOnGameOver::OnAwake()
{
    Subscribe(get_Game()->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &RestartOnGameOver::OnGameOver));
}

void RestartOnGameOver::OnAwakeEnd()
{
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &RestartOnGameOver::OnGameOver));
}

void RestartOnGameOver::OnGameOver()
{
    Invoke("CanRestart"_s, 0.2F);
}

void RestartOnGameOver::CanRestart()
{
    canRestart = true;
}

void RestartOnGameOver::OnStartLevel()
{
    canRestart = false;
    CancelInvoke("CanRestart"_s);
}

void RestartOnGameOver::Update()
{
    if (canRestart && QuarnEngine::Input::GetButtonDown("Action"_s))
        get_Game()->Restart();
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, RestartOnGameOver)
void Tandrel::RestartOnGameOver::Bind(ClassBuilder<RestartOnGameOver>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/RestartOnGameOver"_s);
    c.Field("canRestart", &RestartOnGameOver::canRestart, Access::Private);
    c.Override("OnStartLevel", &RestartOnGameOver::OnStartLevel);
    c.Override("OnAwake", &RestartOnGameOver::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &RestartOnGameOver::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &RestartOnGameOver::OnGameOver, Access::Private);
    c.Method("CanRestart", &RestartOnGameOver::CanRestart, Access::Private);
    c.Method("Update", &RestartOnGameOver::Update, Access::Private);
}
