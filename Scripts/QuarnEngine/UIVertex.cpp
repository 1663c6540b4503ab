/*
 * Fixes the memory layout of the vertex and text records, defines the vertex defaults and binds
 * the fields by name. The size checks guard the whole-record copies, so a changed field stops the
 * build. The default colour and tangent feed simpleVert, which is built from them during static
 * initialisation.
 */
#include "Scripts/QuarnEngine/UIVertex.h"

#include <cstddef>

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Color32;
using QuarnEngine::UICharInfo;
using QuarnEngine::UILineInfo;
using QuarnEngine::UIVertex;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;

// The fields add up as 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes: colour follows two Vector3 at 24, and
// the tangent follows the two uv pairs at 28 + 16 = 44.
static_assert(sizeof(UIVertex) == 60 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, tangent) == 44,
              "the canvas and the text generator copy vertices as 60-byte records");
static_assert(sizeof(UICharInfo) == 12 && sizeof(UILineInfo) == 8, "the text generator copies its entries whole");

// The two defaults first, then the vertex made of them, as the static constructor orders them.
Color32 UIVertex::s_DefaultColor(255, 255, 255, 255);
Vector4 UIVertex::s_DefaultTangent(1.0f, 0.0f, 0.0f, -1.0f);
// Aggregate initialisation goes by position, so the values must follow the field order of the
// struct.
UIVertex UIVertex::simpleVert = {Vector3::get_zero(), Vector3(0.0f, 0.0f, -1.0f), UIVertex::s_DefaultColor, Vector2::get_zero(),
                                 Vector2::get_zero(), UIVertex::s_DefaultTangent};

OXBIND_DEFINE_STRUCT(QuarnEngine, UIVertex)
void UIVertex::Bind(ClassBuilder<UIVertex>& c)
{
    c.Field("position", &UIVertex::position);
    c.Field("normal", &UIVertex::normal);
    c.Field("color", &UIVertex::color);
    c.Field("uv0", &UIVertex::uv0);
    c.Field("uv1", &UIVertex::uv1);
    c.Field("tangent", &UIVertex::tangent);
    c.StaticField("s_DefaultColor", &UIVertex::s_DefaultColor, Access::Private).ReadOnly();
    c.StaticField("s_DefaultTangent", &UIVertex::s_DefaultTangent, Access::Private).ReadOnly();
    c.StaticField("simpleVert", &UIVertex::simpleVert);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, UICharInfo)
void UICharInfo::Bind(ClassBuilder<UICharInfo>& c)
{
    c.Field("cursorPos", &UICharInfo::cursorPos);
    c.Field("charWidth", &UICharInfo::charWidth);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, UILineInfo)
void UILineInfo::Bind(ClassBuilder<UILineInfo>& c)
{
    c.Field("startCharIdx", &UILineInfo::startCharIdx);
    c.Field("height", &UILineInfo::height);
}
