/*
 * Keeps one live instance each of SceneManagers and ApplicationManagers in a static reference.
 * Awake claims the reference through KeepFirstInstance and OnDestroy gives it back, so a later
 * scene's object can claim it in turn. Components go through LiveSceneManagers, directly or by
 * LookUp, and must expect null before Awake has run and after the object is destroyed.
 */
#include "Scripts/Tandrel/game/SceneManagers.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/ScoreManager.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/Tandrel/game/ServiceManagers.h"
#include "Scripts/Tandrel/game/Sounds.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace Tandrel
{
Ref<SceneManagers> SceneManagers::instance;
Ref<ApplicationManagers> ApplicationManagers::instance;

namespace
{
// The first live instance stays; a later copy takes its whole game object away.
template <class T>
void KeepFirstInstance(Ref<T>& instance, T* self)
{
    // Tests for a live object, not just a set reference, so a destroyed holder doesn't block its
    // successor.
    if (Object::op_Implicit(instance))
    {
        // Destroy takes effect at the end of the frame, so the copy's other components still exist
        // until then.
        Object::Destroy(self->get_gameObject());
        return;
    }
    // The parameter is a reference, so this writes the static of the class that called.
    instance = self;
}
} // namespace

Ref<SceneManagers> LiveSceneManagers()
{
    Ref<SceneManagers> managers = SceneManagers::get_Instance();
    // Engine equality also holds for a destroyed object; returning a real nullptr lets LookUp get
    // by with a plain pointer test.
    return Object::op_Equality(managers, nullptr) ? nullptr : managers;
}

void SceneManagers::Awake()
{
    KeepFirstInstance(instance, this);
}

void SceneManagers::OnDestroy()
{
    // A rejected copy gets here too when it is destroyed; the comparison keeps it from clearing
    // the first instance's claim.
    if (instance == Ref<SceneManagers>(this))
        instance = nullptr;
}

void ApplicationManagers::Awake()
{
    KeepFirstInstance(instance, this);
}

void ApplicationManagers::OnDestroy()
{
    if (instance == Ref<ApplicationManagers>(this))
        instance = nullptr;
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, SceneManagers)
void Tandrel::SceneManagers::Bind(ClassBuilder<SceneManagers>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/SceneManagers"_s);
    c.StaticField("instance", &SceneManagers::instance, Access::Private);
    // A manager field left unset makes LookUp return null even while the SceneManagers object is
    // live.
    c.Field("game", &SceneManagers::game);
    c.Field("bounceZone", &SceneManagers::bounceZone);
    c.Field("ballManager", &SceneManagers::ballManager);
    c.Field("scoreManager", &SceneManagers::scoreManager);
    c.Field("soundManager", &SceneManagers::soundManager);
    c.Field("bounceZoneBarManager", &SceneManagers::bounceZoneBarManager);
    c.Field("adsManager", &SceneManagers::adsManager);
    c.Field("leaderboardManager", &SceneManagers::leaderboardManager);
    c.Field("reviewManager", &SceneManagers::reviewManager);
    c.Field("shareManager", &SceneManagers::shareManager);
    c.Property("Instance", &SceneManagers::get_Instance);
    c.Method("Awake", &SceneManagers::Awake, Access::Private);
    c.Method("OnDestroy", &SceneManagers::OnDestroy, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, ApplicationManagers)
void Tandrel::ApplicationManagers::Bind(ClassBuilder<ApplicationManagers>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/ApplicationManagers"_s);
    c.StaticField("instance", &ApplicationManagers::instance, Access::Private);
    c.Property("Instance", &ApplicationManagers::get_Instance);
    c.Method("Awake", &ApplicationManagers::Awake, Access::Private);
    c.Method("OnDestroy", &ApplicationManagers::OnDestroy, Access::Private);
}
