/*
 * Sorts devices into low end and the rest by a fixed list of generations, and removes a
 * DestroyOnLowEnd component's game object on the low-end ones. Nothing is cached, so each query
 * reads the generation again.
 */
#include "Scripts/VX/Scene/Quality.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"

using namespace Oxbind::Literals;
using QuarnEngine::iPhoneGeneration;

namespace
{
// The list names only low-end generations. A value added to the enum later falls to the default
// and gives false until it is listed here.
bool IsLowEndGeneration(iPhoneGeneration generation)
{
    switch (generation)
    {
    case iPhoneGeneration::iPhone:
    case iPhoneGeneration::iPhone3G:
    case iPhoneGeneration::iPhone3GS:
    case iPhoneGeneration::iPhone4:
    case iPhoneGeneration::iPodTouch1Gen:
    case iPhoneGeneration::iPodTouch2Gen:
    case iPhoneGeneration::iPodTouch3Gen:
    case iPhoneGeneration::iPodTouch4Gen:
    case iPhoneGeneration::iPodTouch5Gen:
    case iPhoneGeneration::iPad1Gen:
        return true;
    default:
        return false;
    }
}
} // namespace

bool Quality::get_LowEnd()
{
    return IsLowEndGeneration(QuarnEngine::iPhone::get_generation());
}

void DestroyOnLowEnd::Awake()
{
    // The game object is passed, not this component, so its other components and its children go
    // with it.
    if (Quality::get_LowEnd())
        QuarnEngine::Object::Destroy(get_gameObject());
}

OXBIND_DEFINE_CLASS(, Quality)
void Quality::Bind(Oxbind::ClassBuilder<Quality>& c)
{
    c.Property("LowEnd", &Quality::get_LowEnd);
    c.Property("HighEnd", &Quality::get_HighEnd);
}

OXBIND_DEFINE_CLASS(, DestroyOnLowEnd)
void DestroyOnLowEnd::Bind(Oxbind::ClassBuilder<DestroyOnLowEnd>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Quality/DestroyOnLowEnd"_s);
    c.Method("Awake", &DestroyOnLowEnd::Awake, Oxbind::Access::Private);
}
