/*
 * Shows three ways of keeping one instance of a component behind a static getter, plus two empty
 * class skeletons. Each Awake claims the class's static reference if it is free and otherwise
 * turns the newcomer away. The lazy form creates itself on request, the persistent form survives
 * scene loads, and the plain form gives up its place when destroyed.
 */
#include "Scripts/VX/Templates/SingletonTemplates.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Templates/SingletonWarning.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Object;

Ref<LazySingletonTemplate> LazySingletonTemplate::ms_oInstance;
Ref<PersistentSingletonTemplate> PersistentSingletonTemplate::ms_oInstance;
Ref<SingletonTemplate> SingletonTemplate::ms_oInstance;

Ref<LazySingletonTemplate> LazySingletonTemplate::get_Instance()
{
    // The new component stores itself in its Awake, before AddComponent returns.
    if (Object::op_Equality(ms_oInstance, nullptr))
        CreateInstance();
    // Read from the static reference and not from CreateInstance's result, so callers get the
    // component that Awake registered.
    return ms_oInstance;
}

Ref<LazySingletonTemplate> LazySingletonTemplate::CreateInstance()
{
    // Makes no test for an existing instance; get_Instance does that before calling.
    return Oxbind::New<QuarnEngine::GameObject>("LazySingletonTemplate"_s)->AddComponent<LazySingletonTemplate>();
}

void LazySingletonTemplate::Awake()
{
    // A component placed in a scene can claim the reference before the first request, and
    // get_Instance then creates none.
    if (Object::op_Inequality(ms_oInstance, nullptr))
    {
        vx::RejectSecondSingleton(this);
        return;
    }
    ms_oInstance = this;
}

// Creates nothing, so the result is null until some Awake has claimed the reference.
Ref<PersistentSingletonTemplate> PersistentSingletonTemplate::get_Instance()
{
    return ms_oInstance;
}

void PersistentSingletonTemplate::Awake()
{
    if (Object::op_Equality(ms_oInstance, nullptr))
    {
        ms_oInstance = this;
        // The first instance outlives its scene. Loading a scene that also contains this component
        // therefore brings a second one, which takes the path below.
        Object::DontDestroyOnLoad(this);
        return;
    }
    // The whole game object goes, along with the other components on it.
    Object::Destroy(get_gameObject());
}

Ref<SingletonTemplate> SingletonTemplate::get_Instance()
{
    return ms_oInstance;
}

void SingletonTemplate::Awake()
{
    if (Object::op_Inequality(ms_oInstance, nullptr))
    {
        vx::RejectSecondSingleton(this);
        // Returning here keeps the first instance registered.
        return;
    }
    ms_oInstance = this;
}

void SingletonTemplate::OnDestroy()
{
    // Only the registered instance may clear the reference. With A registered and B rejected, B's
    // OnDestroy compares A with B and leaves A in place; without the test, destroying B would make
    // get_Instance return null while A still exists.
    if (Object::op_Equality(ms_oInstance, this))
        ms_oInstance = nullptr;
}

OXBIND_DEFINE_CLASS(, LazySingletonTemplate)
void LazySingletonTemplate::Bind(ClassBuilder<LazySingletonTemplate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("TemplateFolder/LazySingletonTemplate"_s);
    c.StaticField("ms_oInstance", &LazySingletonTemplate::ms_oInstance, Access::Private);
    c.Property("Instance", &LazySingletonTemplate::get_Instance);
    c.Method("CreateInstance", &LazySingletonTemplate::CreateInstance, Access::Private);
    c.Method("Awake", &LazySingletonTemplate::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(, PersistentSingletonTemplate)
void PersistentSingletonTemplate::Bind(ClassBuilder<PersistentSingletonTemplate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("TemplateFolder/PersistentSingletonTemplate"_s);
    c.StaticField("ms_oInstance", &PersistentSingletonTemplate::ms_oInstance, Access::Private);
    c.Property("Instance", &PersistentSingletonTemplate::get_Instance);
    c.Method("Awake", &PersistentSingletonTemplate::Awake, Access::Private);
}

OXBIND_DEFINE_CLASS(, SingletonTemplate)
void SingletonTemplate::Bind(ClassBuilder<SingletonTemplate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("TemplateFolder/SingletonTemplate"_s);
    c.StaticField("ms_oInstance", &SingletonTemplate::ms_oInstance, Access::Private);
    c.Property("Instance", &SingletonTemplate::get_Instance);
    c.Method("Awake", &SingletonTemplate::Awake, Access::Private);
    c.Method("OnDestroy", &SingletonTemplate::OnDestroy, Access::Private);
}

// A component skeleton whose menu entry is all it registers.
OXBIND_DEFINE_CLASS(, MonoBehaviourTemplate)
void MonoBehaviourTemplate::Bind(ClassBuilder<MonoBehaviourTemplate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("TemplateFolder/MonoBehaviourTemplate"_s);
}

OXBIND_DEFINE_CLASS(, SimpleClassTemplate)
void SimpleClassTemplate::Bind(ClassBuilder<SimpleClassTemplate>&) {}
