// What the framework's singletons do with a second copy in its Awake.
#pragma once

#include "Platform/Oxbind/Ref.h"

namespace QuarnEngine
{
class Component;
}

namespace vx
{
// Logs "A singleton can only be instantiated once!" and destroys the copy's whole game object.
void RejectSecondSingleton(Oxbind::Ref<QuarnEngine::Component> copy);
} // namespace vx
