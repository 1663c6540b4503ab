/*
 * Supplies the text, hash and equality of Rect and registers the struct with the binding; the
 * geometry itself is inline in the header. Scripts see the four stored floats as private fields
 * and work through the properties, of which some are computed on each read.
 */
#include "Scripts/QuarnEngine/Rect.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
namespace Support = QuarnEngine::Internal;

Ref<System::String> Rect::ToString() const
{
    // Prints the stored corner and size with two decimals, not the high edges: Rect(1, 2, 3, 4)
    // gives (x:1.00, y:2.00, width:3.00, height:4.00).
    return System::String::Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", m_XMin, m_YMin, m_Width, m_Height);
}

int32_t Rect::GetHashCode() const
{
    // Width goes in before the y corner, which is not the field order. The four fields are those
    // Equals compares, so both must change together.
    return Support::Combine(Support::Hash(m_XMin), Support::Hash(m_Width), Support::Hash(m_YMin), Support::Hash(m_Height));
}

bool Rect::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Rect::Equals(const Rect& other) const
{
    // Goes through Support::Same for each field, where `==` uses the plain float comparison.
    return Support::Same(m_XMin, other.m_XMin) && Support::Same(m_YMin, other.m_YMin) && Support::Same(m_Width, other.m_Width) &&
           Support::Same(m_Height, other.m_Height);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Rect)
void Rect::Bind(ClassBuilder<Rect>& c)
{
    c.Field("m_XMin", &Rect::m_XMin, Access::Private);
    c.Field("m_YMin", &Rect::m_YMin, Access::Private);
    c.Field("m_Width", &Rect::m_Width, Access::Private);
    c.Field("m_Height", &Rect::m_Height, Access::Private);
    c.Method("MinMaxRect", &Rect::MinMaxRect);
    c.Property("x", &Rect::get_x, &Rect::set_x);
    c.Property("y", &Rect::get_y, &Rect::set_y);
    c.Property("width", &Rect::get_width, &Rect::set_width);
    c.Property("height", &Rect::get_height, &Rect::set_height);
    // Position, size and center are registered with a getter only, so scripts cannot assign them.
    c.Property("position", &Rect::get_position);
    c.Property("size", &Rect::get_size);
    c.Property("center", &Rect::get_center);
    c.Property("xMin", &Rect::get_xMin, &Rect::set_xMin);
    c.Property("yMin", &Rect::get_yMin, &Rect::set_yMin);
    c.Property("xMax", &Rect::get_xMax, &Rect::set_xMax);
    c.Property("yMax", &Rect::get_yMax, &Rect::set_yMax);
    c.Method("Contains", Overload<bool(Vector2) const, Rect>(&Rect::Contains));
    c.Method("Contains", Overload<bool(Vector3) const, Rect>(&Rect::Contains));
    c.Method("op_Equality", Overload<bool(const Rect&, const Rect&)>(&QuarnEngine::operator==));
    c.Method("ToString", &Rect::ToString);
    c.Method("GetHashCode", &Rect::GetHashCode);
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Rect>(&Rect::Equals));
}
