#include "Scripts/QuarnEngine/Vector3.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Vector3;
namespace Support = QuarnEngine::Internal;

float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: Support::ThrowIndex("Invalid Vector3 index!");
    }
}

void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: Support::ThrowIndex("Invalid Vector3 index!");
    }
}

float Vector3::Distance(Vector3 a, Vector3 b)
{
    return Magnitude(a - b);
}

Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength)
{
    if (SqrMagnitude(vector) <= maxLength * maxLength)
        return vector;
    return Normalize(vector) * maxLength;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    smoothTime = smoothTime >= 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    Vector3 change = current - target;
    const Vector3 originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    change = ClampMagnitude(change, maxChange);
    target = current - change;
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector3 output = target + (change + temp) * exp;
    if (!(Dot(originalTo - current, output - originalTo) <= 0.0f))
    {
        output = originalTo;
        // With a zero step the velocity is 0, not 0/0: a NaN would poison every later step.
        currentVelocity = deltaTime != 0.0f ? (output - originalTo) / deltaTime : Vector3();
    }
    return output;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime)
{
    const float deltaTime = QuarnEngine::ICalls::Time_get_deltaTime();
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(), deltaTime);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent)
{
    Internal_OrthoNormalize2(normal, tangent);
}

void Vector3::Internal_OrthoNormalize2(Vector3& a, Vector3& b)
{
    INTERNAL_CALL_Internal_OrthoNormalize2(a, b);
}

void Vector3::INTERNAL_CALL_Internal_OrthoNormalize2(Vector3& a, Vector3& b)
{
    QuarnEngine::ICalls::Vector3_INTERNAL_CALL_Internal_OrthoNormalize2(&a, &b);
}

Ref<System::String> Vector3::ToString() const
{
    return System::String::Format("({0:F1}, {1:F1}, {2:F1})", x, y, z);
}

Ref<System::String> Vector3::ToString(Ref<System::String> format) const
{
    return System::String::Format("({0}, {1}, {2})", Oxbind::ToString(x, format), Oxbind::ToString(y, format),
                                  Oxbind::ToString(z, format));
}

int32_t Vector3::GetHashCode() const
{
    return Support::Combine(Support::Hash(x), Support::Hash(y), Support::Hash(z));
}

bool Vector3::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Vector3::Equals(const Vector3& other) const
{
    return Support::Same(x, other.x) && Support::Same(y, other.y) && Support::Same(z, other.z);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Vector3)
void Vector3::Bind(ClassBuilder<Vector3>& c)
{
    using QuarnEngine::WrapperlessIcall;
    c.Constant("kEpsilon", kEpsilon, Access::Public);
    c.Field("x", &Vector3::x);
    c.Field("y", &Vector3::y);
    c.Field("z", &Vector3::z);
    c.Property("Item", &Vector3::get_Item, &Vector3::set_Item);
    c.Property("zero", &Vector3::get_zero);
    c.Property("one", &Vector3::get_one);
    c.Property("forward", &Vector3::get_forward);
    c.Property("back", &Vector3::get_back);
    c.Property("up", &Vector3::get_up);
    c.Property("down", &Vector3::get_down);
    c.Property("left", &Vector3::get_left);
    c.Property("right", &Vector3::get_right);
    c.Property("magnitude", &Vector3::get_magnitude);
    c.Property("sqrMagnitude", &Vector3::get_sqrMagnitude);
    c.Property("normalized", &Vector3::get_normalized);
    c.Method("Magnitude", &Vector3::Magnitude);
    c.Method("SqrMagnitude", &Vector3::SqrMagnitude);
    c.Method("Distance", &Vector3::Distance);
    c.Method("Normalize", Overload<Vector3(Vector3)>(&Vector3::Normalize));
    c.Method("Normalize", Overload<void(), Vector3>(&Vector3::Normalize));
    c.Method("Dot", &Vector3::Dot);
    c.Method("Cross", &Vector3::Cross);
    c.Method("Scale", &Vector3::Scale);
    c.Method("Lerp", &Vector3::Lerp);
    c.Method("ClampMagnitude", &Vector3::ClampMagnitude);
    c.Method("Min", &Vector3::Min);
    c.Method("Max", &Vector3::Max);
    c.Method("SmoothDamp", Overload<Vector3(Vector3, Vector3, Vector3&, float, float, float)>(&Vector3::SmoothDamp));
    c.Method("SmoothDamp", Overload<Vector3(Vector3, Vector3, Vector3&, float)>(&Vector3::SmoothDamp));
    c.Method("OrthoNormalize", &Vector3::OrthoNormalize);
    c.Method("Internal_OrthoNormalize2", &Vector3::Internal_OrthoNormalize2, Access::Private);
    c.Method("INTERNAL_CALL_Internal_OrthoNormalize2", &Vector3::INTERNAL_CALL_Internal_OrthoNormalize2, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("op_Addition", Overload<Vector3(Vector3, Vector3)>(&QuarnEngine::operator+));
    c.Method("op_Subtraction", Overload<Vector3(Vector3, Vector3)>(&QuarnEngine::operator-));
    c.Method("op_UnaryNegation", Overload<Vector3(Vector3)>(&QuarnEngine::operator-));
    c.Method("op_Multiply", Overload<Vector3(Vector3, float)>(&QuarnEngine::operator*));
    c.Method("op_Multiply", Overload<Vector3(float, Vector3)>(&QuarnEngine::operator*));
    c.Method("op_Division", Overload<Vector3(Vector3, float)>(&QuarnEngine::operator/));
    c.Method("op_Equality", Overload<bool(Vector3, Vector3)>(&QuarnEngine::operator==));
    c.Method("op_Inequality", Overload<bool(Vector3, Vector3)>(&QuarnEngine::operator!=));
    c.Method("ToString", Overload<Ref<System::String>() const, Vector3>(&Vector3::ToString));
    c.Method("ToString", Overload<Ref<System::String>(Ref<System::String>) const, Vector3>(&Vector3::ToString));
    c.Method("GetHashCode", &Vector3::GetHashCode);
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Vector3>(&Vector3::Equals));
}
