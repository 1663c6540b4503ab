// QuarnEngine.Gizmos: the debug-drawing facade of scripts' gizmo messages. In the player every call
// draws nothing and the colour reads white; the calls still resolve and take their arguments.
#pragma once

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
class Gizmos : public System::Object
{
    OXBIND_CLASS(Gizmos, System::Object)
public:
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawFrustum(Vector3 center, float fov, float maxRange, float minRange, float aspect);
    static Color get_color();
    static void set_color(Color value);
    static void set_matrix(Matrix4x4 value);

private:
    static void INTERNAL_CALL_DrawLine(Vector3& from, Vector3& to);
    static void INTERNAL_CALL_DrawWireSphere(Vector3& center, float radius);
    static void INTERNAL_CALL_DrawSphere(Vector3& center, float radius);
    static void INTERNAL_CALL_DrawWireCube(Vector3& center, Vector3& size);
    static void INTERNAL_CALL_DrawFrustum(Vector3& center, float fov, float maxRange, float minRange, float aspect);
    static void INTERNAL_get_color(Color& value);
    static void INTERNAL_set_color(Color& value);
    static void INTERNAL_set_matrix(Matrix4x4& value);
};
} // namespace QuarnEngine
