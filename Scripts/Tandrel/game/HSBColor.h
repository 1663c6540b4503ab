// HSBColor: a colour as hue (a fraction of the full circle), saturation, brightness and alpha, with
// the conversions to and from the engine's red-green-blue colour, interpolation and a text form.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Color.h"

struct HSBColor
{
    float h = 0.0F;
    float s = 0.0F;
    float b = 0.0F;
    float a = 0.0F;

    HSBColor() = default;
    HSBColor(float hue, float saturation, float brightness, float alpha) : h(hue), s(saturation), b(brightness), a(alpha) {}
    HSBColor(float hue, float saturation, float brightness) : HSBColor(hue, saturation, brightness, 1.0F) {}
    explicit HSBColor(QuarnEngine::Color color) : HSBColor(FromColor(color)) {}

    // Ties go to green before blue: pure yellow takes its hue from the green rule, 60 degrees.
    static HSBColor FromColor(QuarnEngine::Color color);
    static QuarnEngine::Color ToColor(HSBColor hsbColor);
    QuarnEngine::Color ToColor() const { return ToColor(*this); }
    // "H:<h> S:<s> B:<b>", alpha left out.
    Oxbind::Ref<System::String> ToString() const;
    static HSBColor Lerp(HSBColor a, HSBColor b, float t);
    // Logs a few conversions; no effect on the game.
    static void Test();

    OXBIND_STRUCT(HSBColor)
};
