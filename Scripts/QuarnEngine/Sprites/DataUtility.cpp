/*
 * Answers questions about a sprite's texture layout by passing the sprite to the engine. Three of
 * the queries return the engine's result directly, while the minimum size comes back through an
 * output reference.
 */
#include "Scripts/QuarnEngine/Sprites/DataUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Sprite;
using QuarnEngine::Vector2;
using QuarnEngine::Vector4;
using QuarnEngine::Sprites::DataUtility;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// GetObject does not give the sprite type, so the pointer is cast down; static_cast makes no check
// at run time and relies on the Ref's declared type.
Sprite* Raw(const Ref<Sprite>& sprite)
{
    return static_cast<Sprite*>(sprite.GetObject());
}
} // namespace

Vector4 DataUtility::GetInnerUV(Ref<Sprite> sprite)
{
    return ICalls::Sprites_DataUtility_GetInnerUV(Raw(sprite));
}

Vector4 DataUtility::GetOuterUV(Ref<Sprite> sprite)
{
    return ICalls::Sprites_DataUtility_GetOuterUV(Raw(sprite));
}

Vector4 DataUtility::GetPadding(Ref<Sprite> sprite)
{
    return ICalls::Sprites_DataUtility_GetPadding(Raw(sprite));
}

Vector2 DataUtility::GetMinSize(Ref<Sprite> sprite)
{
    // Receives the result: the internal call returns nothing and writes through the address of
    // this local.
    Vector2 output;
    Internal_GetMinSize(sprite, output);
    return output;
}

void DataUtility::Internal_GetMinSize(Ref<Sprite> sprite, Vector2& output)
{
    ICalls::Sprites_DataUtility_Internal_GetMinSize(Raw(sprite), &output);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Sprites, DataUtility)
void DataUtility::Bind(ClassBuilder<DataUtility>& c)
{
    c.Method("GetInnerUV", &DataUtility::GetInnerUV).Attribute<WrapperlessIcall>();
    c.Method("GetOuterUV", &DataUtility::GetOuterUV).Attribute<WrapperlessIcall>();
    c.Method("GetPadding", &DataUtility::GetPadding).Attribute<WrapperlessIcall>();
    // No WrapperlessIcall mark here, because this method reaches the engine through
    // Internal_GetMinSize, which carries it.
    c.Method("GetMinSize", &DataUtility::GetMinSize);
    c.Method("Internal_GetMinSize", &DataUtility::Internal_GetMinSize, Access::Private).Attribute<WrapperlessIcall>();
}
