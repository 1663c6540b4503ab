/*
 * Marks game objects to survive scene loads by adding a component whose Awake makes the engine
 * call. Both static overloads end in the GameObject one.
 */
#include "Scripts/VX/Scene/vxSingleton.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"

using namespace Oxbind::Literals;
using QuarnEngine::GameObject;
using QuarnEngine::MonoBehaviour;
using QuarnEngine::Object;

namespace vx
{
void vxSingleton::DontDestroyOnLoad(Ref<MonoBehaviour> a_rMonoBehaviour)
{
    // The argument type selects the GameObject overload, so this does not call itself. The whole
    // object is kept, not just the component.
    DontDestroyOnLoad(a_rMonoBehaviour->get_gameObject());
}

void vxSingleton::DontDestroyOnLoad(Ref<GameObject> a_rGameObject)
{
    // A marker placed from the menu counts as well, and no second one is added.
    if (QuarnEngine::Object::op_Equality(a_rGameObject->GetComponent<vxSingleton_DontDestroyOnLoad>(), nullptr))
        a_rGameObject->AddComponent<vxSingleton_DontDestroyOnLoad>();
}

void vxSingleton_DontDestroyOnLoad::Awake()
{
    Object::DontDestroyOnLoad(get_gameObject());
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxSingleton)
void vx::vxSingleton::Bind(Oxbind::ClassBuilder<vxSingleton>& c)
{
    // The casts pick one overload each, as an overloaded name alone does not say which function is
    // meant.
    c.Method("DontDestroyOnLoad", static_cast<void (*)(Ref<MonoBehaviour>)>(&vxSingleton::DontDestroyOnLoad));
    c.Method("DontDestroyOnLoad", static_cast<void (*)(Ref<GameObject>)>(&vxSingleton::DontDestroyOnLoad));
}

OXBIND_DEFINE_CLASS(vx, vxSingleton_DontDestroyOnLoad)
void vx::vxSingleton_DontDestroyOnLoad::Bind(Oxbind::ClassBuilder<vxSingleton_DontDestroyOnLoad>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Singleton/vxSingleton_DontDestroyOnLoad"_s);
    c.Method("Awake", &vxSingleton_DontDestroyOnLoad::Awake, Oxbind::Access::Private);
}
