#include "Scripts/QuarnEngine/Vector4.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Vector4;
namespace Support = QuarnEngine::Internal;

float Vector4::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: Support::ThrowIndex("Invalid Vector4 index!");
    }
}

void Vector4::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    case 3: w = value; break;
    default: Support::ThrowIndex("Invalid Vector4 index!");
    }
}

Ref<System::String> Vector4::ToString() const
{
    return System::String::Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
}

int32_t Vector4::GetHashCode() const
{
    return Support::Combine(Support::Hash(x), Support::Hash(y), Support::Hash(z), Support::Hash(w));
}

bool Vector4::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Vector4::Equals(const Vector4& other) const
{
    return Support::Same(x, other.x) && Support::Same(y, other.y) && Support::Same(z, other.z) && Support::Same(w, other.w);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Vector4)
void Vector4::Bind(ClassBuilder<Vector4>& c)
{
    c.Constant("kEpsilon", kEpsilon, Oxbind::Access::Public);
    c.Field("x", &Vector4::x);
    c.Field("y", &Vector4::y);
    c.Field("z", &Vector4::z);
    c.Field("w", &Vector4::w);
    c.Property("Item", &Vector4::get_Item, &Vector4::set_Item);
    c.Property("zero", &Vector4::get_zero);
    c.Property("sqrMagnitude", &Vector4::get_sqrMagnitude);
    c.Method("Dot", &Vector4::Dot);
    c.Method("SqrMagnitude", &Vector4::SqrMagnitude);
    c.Method("op_Subtraction", Overload<Vector4(Vector4, Vector4)>(&QuarnEngine::operator-));
    c.Method("op_Division", Overload<Vector4(Vector4, float)>(&QuarnEngine::operator/));
    c.Method("op_Equality", Overload<bool(Vector4, Vector4)>(&QuarnEngine::operator==));
    c.Method("op_Inequality", Overload<bool(Vector4, Vector4)>(&QuarnEngine::operator!=));
    c.Method("ToString", &Vector4::ToString);
    c.Method("GetHashCode", &Vector4::GetHashCode);
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Vector4>(&Vector4::Equals));
}
