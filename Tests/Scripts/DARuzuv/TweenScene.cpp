/*
 * Builds the objects and bodies that the tween tests act on, starts tweens without waiting for a
 * frame, and reads back what they did. A test makes an object, passes it with a launcher to
 * Started, and then sets percentages on the tween it gets. Callbacks reach the test through one
 * static list that all receivers write to, so their order is kept even between objects. The
 * fixture empties that list before each test. Poses are read either from the transform or from the
 * native body.
 */
#include "Tests/Scripts/DARuzuv/TweenScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::Ref;

std::vector<std::string>& DARuzuvTests::TweenReceiver::Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace
{
// A null argument is recorded as "null", so a callback called without a value can still be told
// from one that was not called.
std::string Text(const Ref<System::Object>& value)
{
    return value ? value->ToString()->ToUTF8() : "null";
}
} // namespace

void DARuzuvTests::TweenReceiver::OnTweenStart(Ref<System::Object> value)
{
    Calls().push_back("start " + Text(value));
}

void DARuzuvTests::TweenReceiver::OnTweenUpdate(Ref<System::Object> value)
{
    Calls().push_back("update " + Text(value));
}

void DARuzuvTests::TweenReceiver::OnTweenPing()
{
    Calls().push_back("ping");
}

void DARuzuvTests::TweenReceiver::OnTweenPercent()
{
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, so a percentage just under
    // or over 1 is never recorded as "percent 1". The object must carry at least one tween, and
    // with several the last one added is read.
    std::snprintf(text, sizeof(text), "percent %.9g", NewestTween(get_gameObject())->percentage);
    Calls().push_back(text);
}

OXBIND_DEFINE_CLASS(DARuzuvTests, TweenReceiver)
void DARuzuvTests::TweenReceiver::Bind(Oxbind::ClassBuilder<TweenReceiver>& c)
{
    // The tests name their callbacks by these strings in the tween arguments, so a renamed method
    // must keep its string or change in both places.
    c.Method("OnTweenStart", &TweenReceiver::OnTweenStart);
    c.Method("OnTweenUpdate", &TweenReceiver::OnTweenUpdate);
    c.Method("OnTweenPing", &TweenReceiver::OnTweenPing);
    c.Method("OnTweenPercent", &TweenReceiver::OnTweenPercent);
}

void DARuzuvTests::RegisterTweenTestAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<TweenReceiver>();
}

Ref<QuarnEngine::GameObject> TweenScene::MakeObject(const char* name, QuarnEngine::Vector3 scale)
{
    Ref<QuarnEngine::GameObject> object = Oxbind::New<QuarnEngine::GameObject>(System::String::New(name));
    object->get_transform()->set_localScale(scale);
    return object;
}

std::array<float, 3> TweenScene::ScaleOf(const Ref<QuarnEngine::GameObject>& object)
{
    return Components(object->get_transform()->get_localScale());
}

std::vector<std::string> TweenScene::LogStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    // compare limits itself to the message's length, so a message shorter than the prefix is
    // simply unequal.
    for (const std::string& message : LogMessages())
        if (message.compare(0, prefix.size(), prefix) == 0)
            found.push_back(message);
    return found;
}

Ref<QuarnEngine::GameObject> MakePosed(const char* name, QuarnEngine::Vector3 position, QuarnEngine::Vector3 angles,
                                       const Ref<QuarnEngine::Transform>& parent)
{
    Ref<QuarnEngine::GameObject> object = Oxbind::New<QuarnEngine::GameObject>(System::String::New(name));
    Ref<QuarnEngine::Transform> transform = object->get_transform();
    // The parent is set before the pose, because the position and angles are world values that
    // have to be converted under that parent.
    if (parent)
        transform->set_parent(parent);
    transform->set_position(position);
    transform->set_eulerAngles(angles);
    return object;
}

Ref<vx::daRuzuv> NewestTween(const Ref<QuarnEngine::GameObject>& object)
{
    Ref<Oxbind::Array<vx::daRuzuv>> tweens = object->GetComponents<vx::daRuzuv>();
    // Relies on GetComponents listing components in the order they were added. Gives null when the
    // object has no tween, as after a launcher refused its arguments.
    return tweens->get_Length() > 0 ? (*tweens)[tweens->get_Length() - 1] : nullptr;
}

Ref<QuarnEngine::Rigidbody> AddBody(const Ref<QuarnEngine::GameObject>& object)
{
    Ref<QuarnEngine::Rigidbody> body = object->AddComponent<QuarnEngine::Rigidbody>();
    body->set_useGravity(false);
    return body;
}

namespace
{
::Rigidbody& NativeBody(const Ref<QuarnEngine::Rigidbody>& body)
{
    // Goes from the script object to the engine's own object by instance ID. The cast gives null
    // for a missing object as well as for one of another class, and both end in the exception
    // below.
    auto* native = dynamic_cast<::Rigidbody*>(Object::IDToPointerNoThreadCheck(body->GetInstanceID()));
    if (native == nullptr)
        throw std::runtime_error("the script body has no native body");
    return *native;
}
} // namespace

QuarnEngine::Vector3 BodyPosition(const Ref<QuarnEngine::Rigidbody>& body)
{
    const Vector3f p = NativeBody(body).GetPosition();
    return QuarnEngine::Vector3(p.x, p.y, p.z);
}

QuarnEngine::Quaternion BodyRotation(const Ref<QuarnEngine::Rigidbody>& body)
{
    const Quaternionf q = NativeBody(body).GetRotation();
    return QuarnEngine::Quaternion(q.x, q.y, q.z, q.w);
}

float AngleBetween(QuarnEngine::Quaternion a, QuarnEngine::Quaternion b)
{
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // push the dot product just above 1, where acos would return NaN, hence the limit. For a
    // quarter turn the dot is 0.7071, acos gives 0.7854, and doubling and converting to degrees
    // gives 90.
    const float dot = std::min(1.0F, std::fabs(QuarnEngine::Quaternion::Dot(a, b)));
    return 2.0F * std::acos(dot) * 57.29578F;
}

Ref<vx::daRuzuv> Started(TweenLauncher launch, const Ref<QuarnEngine::GameObject>& object, const Ref<System::Collections::Hashtable>& args)
{
    launch(object, args);
    // The launch returns nothing, so the tween is looked up on the object. The arguments must be
    // ones the launcher accepts; otherwise this finds an older tween or null.
    Ref<vx::daRuzuv> tween = NewestTween(object);
    tween->Initialize();
    return tween;
}

float DampStep(float from, float to, float smoothTime)
{
    // The velocity is dropped after the call, so two steps in a row do not build up speed as a
    // kept velocity would.
    float velocity = 0.0F;
    return QuarnEngine::Mathf::SmoothDamp(from, to, velocity, smoothTime);
}

void ExpectNear(QuarnEngine::Vector3 actual, QuarnEngine::Vector3 expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void AddPhysicsClasses()
{
    AddModuleClassRegistration(&RegisterPhysicsClasses);
}
