// QuarnEngine.UI.CanvasListPool and ComponentListPool: the shared pools of canvas and component
// lists; a list comes back cleared.
#pragma once

#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/UI/ObjectPool.h"
#include "Scripts/QuarnEngine/Canvas.h"

namespace QuarnEngine::UI
{
// A pool whose release action clears the list, made on first use, as the class's static constructor would.
template <class Items>
Oxbind::Ref<ObjectPool<Items>> ClearingPool(Oxbind::Ref<ObjectPool<Items>>& pool, void (*clear)(Oxbind::Ref<Items>))
{
    using Pool = ObjectPool<Items>;
    if (pool == nullptr)
        pool = Oxbind::New<Pool>(nullptr, Oxbind::NewDelegate<typename Pool::Action>(clear));
    return pool;
}

class CanvasListPool final : public System::Object
{
    OXBIND_CLASS(CanvasListPool, System::Object)
public:
    using Items = System::Collections::Generic::List<Canvas>;
    static Ref<Items> Get();
    static void Release(Ref<Items> toRelease);

private:
    static Ref<ObjectPool<Items>> Pool();
    static void Clear(Ref<Items> list);
    static Ref<ObjectPool<Items>> s_CanvasListPool;
};

class ComponentListPool final : public System::Object
{
    OXBIND_CLASS(ComponentListPool, System::Object)
public:
    using Items = System::Collections::Generic::List<Component>;
    static Ref<Items> Get();
    static void Release(Ref<Items> toRelease);

private:
    static Ref<ObjectPool<Items>> Pool();
    static void Clear(Ref<Items> list);
    static Ref<ObjectPool<Items>> s_ComponentListPool;
};
} // namespace QuarnEngine::UI
