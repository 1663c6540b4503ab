#include "Scripts/QuarnEngine/Vector2.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"
#include "Scripts/QuarnEngine/Vector3.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
namespace Support = QuarnEngine::Internal;

float Vector2::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    default: Support::ThrowIndex("Invalid Vector2 index!");
    }
}

void Vector2::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    default: Support::ThrowIndex("Invalid Vector2 index!");
    }
}

float Vector2::get_magnitude() const
{
    return std::sqrt(x * x + y * y);
}

void Vector2::Normalize()
{
    const float m = get_magnitude();
    if (m > kEpsilon || m != m)
        *this = *this / m;
    else
        *this = Vector2();
}

Vector2 Vector2::op_Implicit(Vector3 v)
{
    return Vector2(v.x, v.y);
}

Vector3 Vector2::op_Implicit(Vector2 v)
{
    return Vector3(v.x, v.y, 0.0f);
}

Ref<System::String> Vector2::ToString() const
{
    return System::String::Format("({0:F1}, {1:F1})", x, y);
}

int32_t Vector2::GetHashCode() const
{
    return Support::Combine(Support::Hash(x), Support::Hash(y));
}

bool Vector2::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Vector2::Equals(const Vector2& other) const
{
    return Support::Same(x, other.x) && Support::Same(y, other.y);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Vector2)
void Vector2::Bind(ClassBuilder<Vector2>& c)
{
    c.Constant("kEpsilon", kEpsilon, Oxbind::Access::Public);
    c.Field("x", &Vector2::x);
    c.Field("y", &Vector2::y);
    c.Property("Item", &Vector2::get_Item, &Vector2::set_Item);
    c.Property("zero", &Vector2::get_zero);
    c.Property("one", &Vector2::get_one);
    c.Property("up", &Vector2::get_up);
    c.Property("right", &Vector2::get_right);
    c.Property("magnitude", &Vector2::get_magnitude);
    c.Property("sqrMagnitude", &Vector2::get_sqrMagnitude);
    c.Property("normalized", &Vector2::get_normalized);
    c.Method("SqrMagnitude", &Vector2::SqrMagnitude);
    c.Method("Normalize", &Vector2::Normalize);
    c.Method("Dot", &Vector2::Dot);
    c.Method("Scale", &Vector2::Scale);
    c.Method("Min", &Vector2::Min);
    c.Method("Max", &Vector2::Max);
    c.Method("op_Addition", Overload<Vector2(Vector2, Vector2)>(&QuarnEngine::operator+));
    c.Method("op_Subtraction", Overload<Vector2(Vector2, Vector2)>(&QuarnEngine::operator-));
    c.Method("op_UnaryNegation", Overload<Vector2(Vector2)>(&QuarnEngine::operator-));
    c.Method("op_Multiply", Overload<Vector2(Vector2, float)>(&QuarnEngine::operator*));
    c.Method("op_Multiply", Overload<Vector2(float, Vector2)>(&QuarnEngine::operator*));
    c.Method("op_Division", Overload<Vector2(Vector2, float)>(&QuarnEngine::operator/));
    c.Method("op_Equality", Overload<bool(Vector2, Vector2)>(&QuarnEngine::operator==));
    c.Method("op_Inequality", Overload<bool(Vector2, Vector2)>(&QuarnEngine::operator!=));
    c.Method("op_Implicit", Overload<Vector2(Vector3)>(&Vector2::op_Implicit));
    c.Method("op_Implicit", Overload<Vector3(Vector2)>(&Vector2::op_Implicit));
    c.Method("ToString", Overload<Ref<System::String>() const, Vector2>(&Vector2::ToString));
    c.Method("GetHashCode", &Vector2::GetHashCode);
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Vector2>(&Vector2::Equals));
}
