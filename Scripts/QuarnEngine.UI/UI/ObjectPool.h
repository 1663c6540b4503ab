// QuarnEngine.UI.ObjectPool<T>: free items kept on a stack and handed out again, so rebuilds
// allocate no new lists once the pools are warm. `countAll` counts the items the pool created.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Events/QuarnAction.h"

namespace QuarnEngine::UI
{
Oxbind::TypeInfo* ObjectPoolDefinition();

namespace ObjectPoolErrors
{
// Logs "Internal error. Trying to destroy object that is already released to pool." (Debug.LogError).
void LogAlreadyReleased();
} // namespace ObjectPoolErrors

template <class T>
class ObjectPool : public System::Object
{
public:
    using Super = System::Object;
    using Super::Super;
    using Element = Oxbind::ElementOf<T>;
    using Action = QuarnEngine::Events::QuarnAction<T>;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<ObjectPool>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    ObjectPool(Oxbind::Ref<Action> actionOnGet, Oxbind::Ref<Action> actionOnRelease)
        : m_Stack(Oxbind::New<System::Collections::Generic::List<T>>()), m_ActionOnGet(actionOnGet), m_ActionOnRelease(actionOnRelease)
    {
    }
    // The run time's form of construction; a pool without actions.
    ObjectPool() : ObjectPool(nullptr, nullptr) {}

    int32_t get_countAll() const { return countAll; }
    int32_t get_countActive() const { return countAll - get_countInactive(); }
    int32_t get_countInactive() const { return m_Stack->get_Count(); }

    Element Get()
    {
        Element element;
        if (m_Stack->get_Count() == 0)
        {
            element = Oxbind::New<T>();
            ++countAll;
        }
        else
        {
            const int32_t top = m_Stack->get_Count() - 1;
            element = (*m_Stack)[top];
            m_Stack->RemoveAt(top);
        }
        if (m_ActionOnGet)
            m_ActionOnGet->Invoke(element);
        return element;
    }

    // An item already free anywhere on the stack is refused after the error: pushing it again would
    // let two later Get calls hand out the same item.
    void Release(Element element)
    {
        for (int32_t i = 0; i < m_Stack->get_Count(); ++i)
        {
            if ((*m_Stack)[i] == element)
            {
                ObjectPoolErrors::LogAlreadyReleased();
                return;
            }
        }
        if (m_ActionOnRelease)
            m_ActionOnRelease->Invoke(element);
        m_Stack->Add(element);
    }

private:
    // A stack: its top is the list's last item.
    Oxbind::Ref<System::Collections::Generic::List<T>> m_Stack;
    Oxbind::Ref<Action> m_ActionOnGet;
    Oxbind::Ref<Action> m_ActionOnRelease;
    int32_t countAll = 0;
};

template <class T>
Oxbind::TypeInfo* ObjectPool<T>::StaticClass()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericClass<ObjectPool>(ObjectPoolDefinition(), {Oxbind::ClassOf<T>::Get()});
    return s_Class;
}

template <class T>
void ObjectPool<T>::Bind(Oxbind::ClassBuilder<ObjectPool>& c)
{
    c.Field("m_Stack", &ObjectPool::m_Stack, Oxbind::Access::Private);
    c.Field("m_ActionOnGet", &ObjectPool::m_ActionOnGet, Oxbind::Access::Private);
    c.Field("m_ActionOnRelease", &ObjectPool::m_ActionOnRelease, Oxbind::Access::Private);
    c.Property("countAll", &ObjectPool::get_countAll);
    c.Property("countActive", &ObjectPool::get_countActive);
    c.Property("countInactive", &ObjectPool::get_countInactive);
    c.Method("Get", &ObjectPool::Get);
    c.Method("Release", &ObjectPool::Release);
}
} // namespace QuarnEngine::UI
