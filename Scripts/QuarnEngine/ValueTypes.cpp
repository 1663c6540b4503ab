// The records of the value types: their fields in declaration order.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

using Oxbind::ClassBuilder;

namespace
{
template <class T, class M, class... Rest>
void Fields(ClassBuilder<T>& c, const char* name, M T::*member, Rest... rest)
{
    c.Field(name, member);
    if constexpr (sizeof...(Rest) > 0)
        Fields(c, rest...);
}
} // namespace

#define QUARN_VALUE_TYPE(Name, ...)                         \
    OXBIND_DEFINE_STRUCT(QuarnEngine, Name)                 \
    void QuarnEngine::Name::Bind(ClassBuilder<Name>& c)     \
    {                                                       \
        Fields(c, __VA_ARGS__);                             \
    }
#define F(Type, member) #member, &QuarnEngine::Type::member
QUARN_VALUE_TYPE(Vector2, F(Vector2, x), F(Vector2, y))
QUARN_VALUE_TYPE(Vector3, F(Vector3, x), F(Vector3, y), F(Vector3, z))
QUARN_VALUE_TYPE(Vector4, F(Vector4, x), F(Vector4, y), F(Vector4, z), F(Vector4, w))
QUARN_VALUE_TYPE(Quaternion, F(Quaternion, x), F(Quaternion, y), F(Quaternion, z), F(Quaternion, w))
QUARN_VALUE_TYPE(Rect, F(Rect, m_XMin), F(Rect, m_YMin), F(Rect, m_Width), F(Rect, m_Height))
QUARN_VALUE_TYPE(Color, F(Color, r), F(Color, g), F(Color, b), F(Color, a))
QUARN_VALUE_TYPE(Color32, F(Color32, r), F(Color32, g), F(Color32, b), F(Color32, a))
QUARN_VALUE_TYPE(LayerMask, F(LayerMask, m_Mask))
QUARN_VALUE_TYPE(Bounds, F(Bounds, m_Center), F(Bounds, m_Extents))
QUARN_VALUE_TYPE(Matrix4x4, F(Matrix4x4, m00), F(Matrix4x4, m10), F(Matrix4x4, m20), F(Matrix4x4, m30), F(Matrix4x4, m01),
                 F(Matrix4x4, m11), F(Matrix4x4, m21), F(Matrix4x4, m31), F(Matrix4x4, m02), F(Matrix4x4, m12),
                 F(Matrix4x4, m22), F(Matrix4x4, m32), F(Matrix4x4, m03), F(Matrix4x4, m13), F(Matrix4x4, m23),
                 F(Matrix4x4, m33))
#undef F
#undef QUARN_VALUE_TYPE
