/*
 * Defines a script component for animation to write to, binds it to the scripting runtime by name,
 * and gives tests direct access to an instance's fields. Bind exposes four fields and the
 * callback; wakes and hasTarget stay out of the binding.
 */
#include "Tests/Runtime/Animation/GenericBindingTestScript.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::ClassBuilder;
using Oxbind::Ref;

namespace GenericBindingTests
{
class Animated : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Animated, QuarnEngine::MonoBehaviour)
public:
    void OnDidApplyAnimationProperties() { ++wakes; }

    float speed = 0.0f;
    bool flag = false;
    int32_t wakes = 0;
    Ref<QuarnEngine::Transform> target;
    Ref<Animated> partner;
    bool hasTarget = false;
};
} // namespace GenericBindingTests

using namespace GenericBindingTests;

OXBIND_DEFINE_CLASS(GenericBindingTests, Animated)
void Animated::Bind(ClassBuilder<Animated>& c)
{
    c.Method("OnDidApplyAnimationProperties", &Animated::OnDidApplyAnimationProperties, Oxbind::Access::Private);
    c.Field("speed", &Animated::speed);
    c.Field("flag", &Animated::flag);
    c.Field("target", &Animated::target);
    c.Field("partner", &Animated::partner);
}

namespace GenericBindingTests
{
void RegisterAnimatedAssembly()
{
    oxbind_register_assembly("Assembly-CSharp.dll", [](Oxbind::AssemblyBuilder& a) { a.Class<Animated>(); });
}

ScriptingClass* AnimatedClass()
{
    return Animated::StaticClass();
}

AnimatedFields AnimatedOf(MonoBehaviour& script)
{
    // The cast through void* checks nothing, so the script's instance must really be an Animated.
    Animated& instance = *static_cast<Animated*>(static_cast<void*>(script.GetInstance()));
    // A snapshot: a later change of target shows in HasTarget() after the next AnimatedOf call,
    // while speed, flag and wakes are live references.
    instance.hasTarget = instance.target != nullptr;
    return AnimatedFields{instance.speed, instance.flag, instance.wakes, &instance.hasTarget};
}
} // namespace GenericBindingTests
