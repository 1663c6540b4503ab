// The move family's launchers. The move tweens' generators and apply step come with issue 158; until
// then a launched move tween logs that it has no apply operation and moves nothing.
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/GameObject.h"

using namespace Oxbind;
using QuarnEngine::Vector3;
using vx::daRuzuv;

Ref<daRuzuv> daRuzuv::MoveBy(Ref<GameObject> target, Ref<Hashtable> args)
{
    return vx::daRuzuvArgs::LaunchAs(target, CleanArgs(args), "move", "by");
}

void daRuzuv::MoveBy(Ref<GameObject> target, Vector3 amount, float time)
{
    MoveBy(target, Hash("amount", amount, "time", time));
}

void daRuzuv::Init(Ref<GameObject> target)
{
    MoveBy(target, Vector3(0, 0, 0), 0);
}
