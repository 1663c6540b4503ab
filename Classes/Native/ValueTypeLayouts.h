// The script value types that cross to bindings by address, paired with the engine's value types of
// the same layout: a binding reads and writes the script's structure in place as the engine type.
#pragma once

#include <cstddef>

#include "Classes/Native/BindingSignature.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

// Specialises ScriptValueOf so that bindings can map the engine type to its script type. An engine
// type can appear once only, as a second specialisation would not compile. The assertion also
// fires on a difference in alignment, although its text mentions size alone. The closing semicolon
// is part of the macro, so uses go without one.
#define QUARN_SCRIPT_VALUE(Engine, Script) \
    template<>                             \
    struct ScriptValueOf<Engine>           \
    {                                      \
        using Type = Script;               \
    };                                     \
    static_assert(sizeof(Engine) == sizeof(Script) && alignof(Engine) == alignof(Script), #Script " and " #Engine " differ in size");
// Equal size does not prove equal order, so chosen fields are compared by offset as well. Uses
// supply the semicolon themselves.
#define QUARN_SAME_OFFSET(Engine, engineField, Script, scriptField) \
    static_assert(offsetof(Engine, engineField) == offsetof(Script, scriptField), #Script "." #scriptField " is not where the engine keeps it")

QUARN_SCRIPT_VALUE(Vector2f, QuarnEngine::Vector2)
QUARN_SAME_OFFSET(Vector2f, y, QuarnEngine::Vector2, y);
QUARN_SCRIPT_VALUE(Vector3f, QuarnEngine::Vector3)
QUARN_SAME_OFFSET(Vector3f, y, QuarnEngine::Vector3, y);
QUARN_SAME_OFFSET(Vector3f, z, QuarnEngine::Vector3, z);
QUARN_SCRIPT_VALUE(Vector4f, QuarnEngine::Vector4)
QUARN_SAME_OFFSET(Vector4f, w, QuarnEngine::Vector4, w);
// Quaternions are commonly stored with w first or w last, and both orders have the same size;
// checking x and w tells them apart.
QUARN_SCRIPT_VALUE(Quaternionf, QuarnEngine::Quaternion)
QUARN_SAME_OFFSET(Quaternionf, x, QuarnEngine::Quaternion, x);
QUARN_SAME_OFFSET(Quaternionf, w, QuarnEngine::Quaternion, w);
QUARN_SCRIPT_VALUE(ColorRGBAf, QuarnEngine::Color)
QUARN_SAME_OFFSET(ColorRGBAf, a, QuarnEngine::Color, a);
QUARN_SCRIPT_VALUE(ColorRGBA32, QuarnEngine::Color32)
QUARN_SAME_OFFSET(ColorRGBA32, a, QuarnEngine::Color32, a);
QUARN_SCRIPT_VALUE(Rectf, QuarnEngine::Rect)
QUARN_SAME_OFFSET(Rectf, y, QuarnEngine::Rect, m_YMin);
QUARN_SAME_OFFSET(Rectf, height, QuarnEngine::Rect, m_Height);
// Fixes column-major order, where an element sits at row + 4 * column: m10 is at 1, m01 at 4 and
// m33 at 15. A row-major script matrix would have m01 at 1 and fail to compile, while m33 alone
// would match either way.
QUARN_SCRIPT_VALUE(Matrix4x4f, QuarnEngine::Matrix4x4)
QUARN_SAME_OFFSET(Matrix4x4f, m_Data[1], QuarnEngine::Matrix4x4, m10);
QUARN_SAME_OFFSET(Matrix4x4f, m_Data[4], QuarnEngine::Matrix4x4, m01);
QUARN_SAME_OFFSET(Matrix4x4f, m_Data[15], QuarnEngine::Matrix4x4, m33);
// Swapping the extents with the other half of the box would leave the size unchanged, so their
// offset is checked too; the same goes for the direction of Ray below.
QUARN_SCRIPT_VALUE(AABB, QuarnEngine::Bounds)
QUARN_SAME_OFFSET(AABB, m_Extent, QuarnEngine::Bounds, m_Extents);
QUARN_SCRIPT_VALUE(Ray, QuarnEngine::Ray)
QUARN_SAME_OFFSET(Ray, direction, QuarnEngine::Ray, m_Direction);
#undef QUARN_SAME_OFFSET
#undef QUARN_SCRIPT_VALUE
