/*
 * Holds the out-of-line members of Color and Color32 (text, hash and equality) and registers both
 * structs with the binding layer. Hashing goes through the conversion to Vector4, and equality
 * through the shared value type helpers. The two structs convert into each other by the
 * op_Implicit pair bound with Color32.
 */
#include "Scripts/QuarnEngine/Color.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Color32;
using QuarnEngine::Vector4;
namespace Support = QuarnEngine::Internal;

Ref<System::String> Color::ToString() const
{
    // Three decimals per channel, so yellow prints as RGBA(1.000, 0.922, 0.016, 1.000).
    return System::String::Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}

int32_t Color::GetHashCode() const
{
    // A colour hashes as the Vector4 with x, y, z, w taken from r, g, b, a.
    return op_Implicit(*this).GetHashCode();
}

bool Color::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Color::Equals(const Color& other) const
{
    // Compares channel by channel, not by distance as != does: there a difference of 0.000001 in
    // one channel squares to about 1e-12, under the limit, and does not count as unequal.
    return Support::Same(r, other.r) && Support::Same(g, other.g) && Support::Same(b, other.b) && Support::Same(a, other.a);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Color)
void Color::Bind(ClassBuilder<Color>& c)
{
    c.Field("r", &Color::r);
    c.Field("g", &Color::g);
    c.Field("b", &Color::b);
    c.Field("a", &Color::a);
    c.Property("red", &Color::get_red);
    c.Property("green", &Color::get_green);
    c.Property("blue", &Color::get_blue);
    c.Property("white", &Color::get_white);
    c.Property("black", &Color::get_black);
    c.Property("yellow", &Color::get_yellow);
    c.Property("cyan", &Color::get_cyan);
    c.Property("gray", &Color::get_gray);
    c.Property("grey", &Color::get_grey);
    c.Method("Lerp", &Color::Lerp);
    c.Method("op_Multiply", Overload<Color(Color, float)>(&QuarnEngine::operator*));
    c.Method("op_Inequality", Overload<bool(Color, Color)>(&QuarnEngine::operator!=));
    c.Method("op_Implicit", &Color::op_Implicit);
    c.Method("ToString", &Color::ToString);
    c.Method("GetHashCode", &Color::GetHashCode);
    // The boxed overload is the one registered; the typed one serves C++ callers.
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Color>(&Color::Equals));
}

Ref<System::String> Color32::ToString() const
{
    return System::String::Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Color32)
void Color32::Bind(ClassBuilder<Color32>& c)
{
    c.Field("r", &Color32::r);
    c.Field("g", &Color32::g);
    c.Field("b", &Color32::b);
    c.Field("a", &Color32::a);
    // Two conversions share one name and differ by signature. A round trip can lose precision: 0.5
    // becomes 127 (127.5 truncated), which comes back as about 0.498.
    c.Method("op_Implicit", Overload<Color32(Color)>(&Color32::op_Implicit));
    c.Method("op_Implicit", Overload<Color(Color32)>(&Color32::op_Implicit));
    c.Method("ToString", &Color32::ToString);
}
