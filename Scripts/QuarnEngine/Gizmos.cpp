/*
 * Passes gizmo drawing calls and settings to the engine in two steps. The public methods take
 * their structures by value, and the private INTERNAL_ methods take them by reference and hand
 * their addresses to ICalls, while plain floats travel by value throughout. No colour or matrix is
 * stored here, so get_color asks the engine each time.
 */
#include "Scripts/QuarnEngine/Gizmos.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Color;
using QuarnEngine::Gizmos;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector3;
namespace ICalls = QuarnEngine::ICalls;

// The by-value parameters are named local copies, which lets them bind to the non-const references
// of the internal method. Their addresses are valid only until this call returns.
void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    INTERNAL_CALL_DrawLine(from, to);
}

void Gizmos::DrawWireSphere(Vector3 center, float radius)
{
    INTERNAL_CALL_DrawWireSphere(center, radius);
}

void Gizmos::DrawSphere(Vector3 center, float radius)
{
    INTERNAL_CALL_DrawSphere(center, radius);
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    INTERNAL_CALL_DrawWireCube(center, size);
}

// The far distance comes before the near one, and all four scalars are floats, so a swapped pair
// would compile unnoticed.
void Gizmos::DrawFrustum(Vector3 center, float fov, float maxRange, float minRange, float aspect)
{
    INTERNAL_CALL_DrawFrustum(center, fov, maxRange, minRange, aspect);
}

Color Gizmos::get_color()
{
    // A local for the engine to fill through the reference; it is copied out only after the call
    // has returned.
    Color value;
    INTERNAL_get_color(value);
    return value;
}

void Gizmos::set_color(Color value)
{
    INTERNAL_set_color(value);
}

void Gizmos::set_matrix(Matrix4x4 value)
{
    INTERNAL_set_matrix(value);
}

// Taking the address of a reference gives the address of the caller's variable, so no further copy
// is made at this step.
void Gizmos::INTERNAL_CALL_DrawLine(Vector3& from, Vector3& to)
{
    ICalls::Gizmos_INTERNAL_CALL_DrawLine(&from, &to);
}

void Gizmos::INTERNAL_CALL_DrawWireSphere(Vector3& center, float radius)
{
    ICalls::Gizmos_INTERNAL_CALL_DrawWireSphere(&center, radius);
}

void Gizmos::INTERNAL_CALL_DrawSphere(Vector3& center, float radius)
{
    ICalls::Gizmos_INTERNAL_CALL_DrawSphere(&center, radius);
}

void Gizmos::INTERNAL_CALL_DrawWireCube(Vector3& center, Vector3& size)
{
    ICalls::Gizmos_INTERNAL_CALL_DrawWireCube(&center, &size);
}

void Gizmos::INTERNAL_CALL_DrawFrustum(Vector3& center, float fov, float maxRange, float minRange, float aspect)
{
    ICalls::Gizmos_INTERNAL_CALL_DrawFrustum(&center, fov, maxRange, minRange, aspect);
}

void Gizmos::INTERNAL_get_color(Color& value)
{
    ICalls::Gizmos_INTERNAL_get_color(&value);
}

// The reference is not const, but it names set_color's own copy, so a write through it could not
// reach the script's variable.
void Gizmos::INTERNAL_set_color(Color& value)
{
    ICalls::Gizmos_INTERNAL_set_color(&value);
}

void Gizmos::INTERNAL_set_matrix(Matrix4x4& value)
{
    ICalls::Gizmos_INTERNAL_set_matrix(&value);
}

// The public wrappers carry no attribute because they call a C++ method first; the INTERNAL_
// methods are the ones that enter ICalls and are marked for it.
OXBIND_DEFINE_CLASS(QuarnEngine, Gizmos)
void Gizmos::Bind(ClassBuilder<Gizmos>& c)
{
    c.Method("DrawLine", &Gizmos::DrawLine);
    c.Method("DrawWireSphere", &Gizmos::DrawWireSphere);
    c.Method("DrawSphere", &Gizmos::DrawSphere);
    c.Method("DrawWireCube", &Gizmos::DrawWireCube);
    c.Method("DrawFrustum", &Gizmos::DrawFrustum);
    c.Property("color", &Gizmos::get_color, &Gizmos::set_color);
    // The matrix has no getter, so its setter is bound as a method, unlike color, which has both
    // accessors.
    c.Method("set_matrix", &Gizmos::set_matrix);
    c.Method("INTERNAL_CALL_DrawLine", &Gizmos::INTERNAL_CALL_DrawLine, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_DrawWireSphere", &Gizmos::INTERNAL_CALL_DrawWireSphere, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_DrawSphere", &Gizmos::INTERNAL_CALL_DrawSphere, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_DrawWireCube", &Gizmos::INTERNAL_CALL_DrawWireCube, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_DrawFrustum", &Gizmos::INTERNAL_CALL_DrawFrustum, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_color", &Gizmos::INTERNAL_get_color, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_color", &Gizmos::INTERNAL_set_color, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_matrix", &Gizmos::INTERNAL_set_matrix, Access::Private).Attribute<WrapperlessIcall>();
}
