/*
 * Lends out reusable canvas and component lists, so that hierarchy walks need not make a new list
 * each time. Both classes work alike: Get and Release go through Pool, which has ClearingPool make
 * the static pool on first use with Clear as its release action. A borrower takes a list, fills it
 * and hands it back once.
 */
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"

#include "Platform/Oxbind/NewDelegate.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::UI::CanvasListPool;
using QuarnEngine::UI::ComponentListPool;

// Both slots start out null and are filled by the first Pool call, so no pool depends on the order
// of static initialisation.
Ref<QuarnEngine::UI::ObjectPool<CanvasListPool::Items>> CanvasListPool::s_CanvasListPool;
Ref<QuarnEngine::UI::ObjectPool<ComponentListPool::Items>> ComponentListPool::s_ComponentListPool;

using QuarnEngine::UI::ClearingPool;

Ref<QuarnEngine::UI::ObjectPool<CanvasListPool::Items>> CanvasListPool::Pool()
{
    return ClearingPool(s_CanvasListPool, &CanvasListPool::Clear);
}

void CanvasListPool::Clear(Ref<Items> list)
{
    list->Clear();
}

Ref<CanvasListPool::Items> CanvasListPool::Get()
{
    return Pool()->Get();
}

// The caller must drop its reference afterwards: the list has been emptied and a later Get may
// hand it to someone else.
void CanvasListPool::Release(Ref<Items> toRelease)
{
    Pool()->Release(toRelease);
}

Ref<QuarnEngine::UI::ObjectPool<ComponentListPool::Items>> ComponentListPool::Pool()
{
    return ClearingPool(s_ComponentListPool, &ComponentListPool::Clear);
}

void ComponentListPool::Clear(Ref<Items> list)
{
    list->Clear();
}

Ref<ComponentListPool::Items> ComponentListPool::Get()
{
    return Pool()->Get();
}

void ComponentListPool::Release(Ref<Items> toRelease)
{
    Pool()->Release(toRelease);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, CanvasListPool)

void CanvasListPool::Bind(ClassBuilder<CanvasListPool>& c)
{
    c.StaticField("s_CanvasListPool", &CanvasListPool::s_CanvasListPool, Access::Private);
    c.Method("Get", &CanvasListPool::Get);
    c.Method("Release", &CanvasListPool::Release);
    c.Method("Clear", &CanvasListPool::Clear, Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, ComponentListPool)

void ComponentListPool::Bind(ClassBuilder<ComponentListPool>& c)
{
    c.StaticField("s_ComponentListPool", &ComponentListPool::s_ComponentListPool, Access::Private);
    c.Method("Get", &ComponentListPool::Get);
    c.Method("Release", &ComponentListPool::Release);
    c.Method("Clear", &ComponentListPool::Clear, Access::Private);
}
