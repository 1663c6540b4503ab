// The player draws no gizmos: tests put recording functions behind the Gizmos internal calls (after
// the player's own registration, before any script uses them) and read what was drawn, in order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace GizmoRecording
{
// Stands in for the native side of Gizmos by turning each draw call into a line of text that a
// test can compare. Register binds the functions to the internal call names and resets the two
// pieces of shared state, the call list and the current colour. Afterwards script code that draws
// appends to the list in call order, and setting the colour both stores and records it. Both are
// function-local statics, so all files that include the header share them within one program.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
inline QuarnEngine::Color& CurrentColor()
{
    static QuarnEngine::Color color(1.0F, 1.0F, 1.0F, 1.0F);
    return color;
}
inline std::string Text(const QuarnEngine::Vector3& v)
{
    char text[96];
    // Adding positive zero turns -0 into 0, which %g would otherwise print as "-0" and so break a
    // text comparison.
    std::snprintf(text, sizeof(text), "(%g, %g, %g)", v.x + 0.0F, v.y + 0.0F, v.z + 0.0F);
    return text;
}
inline std::string Text(const QuarnEngine::Color& c)
{
    char text[96];
    std::snprintf(text, sizeof(text), "color (%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
    return text;
}

inline void DrawLine(QuarnEngine::Vector3* from, QuarnEngine::Vector3* to)
{
    Calls().push_back("line " + Text(*from) + " " + Text(*to));
}
inline void DrawSphere(QuarnEngine::Vector3* center, float radius)
{
    char text[32];
    std::snprintf(text, sizeof(text), " %g", radius);
    Calls().push_back("sphere " + Text(*center) + text);
}
inline void DrawWireCube(QuarnEngine::Vector3* center, QuarnEngine::Vector3* size)
{
    Calls().push_back("wire cube " + Text(*center) + " " + Text(*size));
}
inline void DrawFrustum(QuarnEngine::Vector3* center, float fov, float maxRange, float minRange, float aspect)
{
    char text[96];
    std::snprintf(text, sizeof(text), " %g %g %g %g", fov, maxRange, minRange, aspect);
    Calls().push_back("frustum " + Text(*center) + text);
}
// Only the fact that a matrix was set is recorded; its value is ignored, and recorded positions
// are the raw arguments.
inline void SetMatrix(void*)
{
    Calls().push_back("matrix");
}
inline void GetColor(QuarnEngine::Color* color)
{
    *color = CurrentColor();
}
inline void SetColor(QuarnEngine::Color* color)
{
    // Stored as well as recorded, so a script that saves the colour and later restores it gets
    // back what was last set. Reading the colour leaves no entry in the list.
    CurrentColor() = *color;
    Calls().push_back(Text(*color));
}

// Can be called again to start a test with an empty list and white as the current colour.
inline void Register()
{
    Calls().clear();
    CurrentColor() = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);
    // The casts drop the C++ types, so each signature must be matched by hand: a by-reference
    // argument arrives as a pointer and System.Single as a float.
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_CALL_DrawLine(QuarnEngine.Vector3&,QuarnEngine.Vector3&)", reinterpret_cast<const void*>(&DrawLine));
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_CALL_DrawSphere(QuarnEngine.Vector3&,System.Single)", reinterpret_cast<const void*>(&DrawSphere));
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_CALL_DrawWireCube(QuarnEngine.Vector3&,QuarnEngine.Vector3&)", reinterpret_cast<const void*>(&DrawWireCube));
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_CALL_DrawFrustum(QuarnEngine.Vector3&,System.Single,System.Single,System.Single,System.Single)",
                             reinterpret_cast<const void*>(&DrawFrustum));
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_set_matrix(QuarnEngine.Matrix4x4&)", reinterpret_cast<const void*>(&SetMatrix));
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_get_color(QuarnEngine.Color&)", reinterpret_cast<const void*>(&GetColor));
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_set_color(QuarnEngine.Color&)", reinterpret_cast<const void*>(&SetColor));
}
} // namespace GizmoRecording
