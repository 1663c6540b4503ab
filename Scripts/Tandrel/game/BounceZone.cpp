/*
 * Draws the zone and its bar as wire rectangles and registers BounceZone and BallManager, with
 * their fields and methods, with the Oxbind binding layer.
 */
#include "Scripts/Tandrel/game/BounceZone.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Gizmos;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

void Tandrel::BounceZone::OnDrawGizmos()
{
    Gizmos::set_color(QuarnEngine::Color::get_green());
    // With this matrix the two cubes below are given in the zone's local space, so they follow its
    // position, rotation and scale.
    Gizmos::set_matrix(get_transform()->get_localToWorldMatrix());
    Gizmos::DrawWireCube(Vector3::get_zero(), Vector3(zoneSize.x, zoneSize.y, 0.0F));
    // The centre is shifted down until the bar's lower side meets the zone's: with zoneSize.y 8
    // and barHeight 1 it lies at -3.5, so the bar spans -4 to -3.
    Gizmos::DrawWireCube(Vector3(0.0F, -(zoneSize.y - barHeight) * 0.5F, 0.0F), Vector3(zoneSize.x, barHeight, 0.0F));
}

OXBIND_DEFINE_CLASS(Tandrel, BounceZone)
void Tandrel::BounceZone::Bind(ClassBuilder<BounceZone>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/BounceZone"_s);
    c.Field("zoneSize", &BounceZone::zoneSize);
    c.Field("barHeight", &BounceZone::barHeight);
    c.Field("barActive", &BounceZone::barActive);
    c.Method("OnDrawGizmos", &BounceZone::OnDrawGizmos, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, BallManager)
void Tandrel::BallManager::Bind(ClassBuilder<BallManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/BallManager"_s);
    c.Field("onBallExit", &BallManager::onBallExit);
    c.Field("onBallLaunch", &BallManager::onBallLaunch);
    c.Field("onBallBounce", &BallManager::onBallBounce);
    c.Method("NotifyBallLaunch", &BallManager::NotifyBallLaunch);
    c.Method("NotifyBallExit", &BallManager::NotifyBallExit);
    c.Method("NotifyBallBounce", &BallManager::NotifyBallBounce);
}
