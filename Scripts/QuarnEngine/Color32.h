// QuarnEngine.Color32: four bytes laid out as the engine's ColorRGBA32.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Color.h"

namespace QuarnEngine
{
struct Color32
{
    uint8_t r, g, b, a;

    constexpr Color32() : r(0), g(0), b(0), a(0) {}
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // Per channel: 0 below 0 and for NaN, 255 above 1, else c * 255 truncated.
    static Color32 op_Implicit(Color c) { return Color32(Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)); }
    static Color op_Implicit(Color32 c) { return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

    Oxbind::Ref<System::String> ToString() const;

    OXBIND_STRUCT(Color32)

private:
    static uint8_t Byte(float c) { return c >= 0.0f ? (c > 1.0f ? 255 : static_cast<uint8_t>(c * 255.0f)) : 0; }
};
} // namespace QuarnEngine
