/*
 * Warns about a surplus singleton and destroys its object, leaving the caller's static instance
 * field alone, so the caller must return without registering itself.
 */
#include "Scripts/VX/Templates/SingletonWarning.h"

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"

using namespace Oxbind::Literals;

void vx::RejectSecondSingleton(Oxbind::Ref<QuarnEngine::Component> copy)
{
    QuarnEngine::Debug::LogWarning("A singleton can only be instantiated once!"_s);
    QuarnEngine::Object::Destroy(copy->get_gameObject());
}
