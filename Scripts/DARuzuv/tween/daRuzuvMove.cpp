// The move family's launchers. The move tweens' generators and apply step come with issue 158; until
// then a launched move tween logs that it has no apply operation and moves nothing.
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/QuarnEngine/GameObject.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using QuarnEngine::Vector3;
using vx::daRuzuv;

Ref<daRuzuv> daRuzuv::MoveBy(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    args->set_Item("type"_s, "move"_s);
    args->set_Item("method"_s, "by"_s);
    return Launch(target, args);
}

void daRuzuv::MoveBy(Ref<GameObject> target, Vector3 amount, float time)
{
    MoveBy(target, Hash("amount", amount, "time", time));
}

void daRuzuv::Init(Ref<GameObject> target)
{
    MoveBy(target, Vector3(0, 0, 0), 0);
}
