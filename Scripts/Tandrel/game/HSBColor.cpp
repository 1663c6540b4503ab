/*
 * Converts between red-green-blue and hue-saturation-brightness colours and blends in the latter.
 * FromColor derives the hue from the strongest channel and stores it as a fraction of the circle;
 * ToColor scales it back to degrees and rebuilds the channels by 60-degree sector. Lerp treats the
 * hue as an angle and borrows it from the other colour where one has none.
 */
#include "Scripts/Tandrel/game/HSBColor.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Mathf;
using namespace Oxbind::Literals;

HSBColor HSBColor::FromColor(Color color)
{
    HSBColor result(0.0F, 0.0F, 0.0F, color.a);
    const float r = color.r;
    const float g = color.g;
    const float bl = color.b;
    const float max = Mathf::Max(r, Mathf::Max(g, bl));
    // Black has no hue or saturation, and dif / max would divide by zero; the result keeps its
    // zeros and the alpha of the input.
    if (max <= 0.0F)
        return result;
    const float min = Mathf::Min(r, Mathf::Min(g, bl));
    const float dif = max - min;
    if (max > min)
    {
        // The strongest channel sets the base angle and the other two shift it by up to 60
        // degrees. For (0.4, 1, 0.84) green leads: (0.84 - 0.4) / 0.6 * 60 + 120 = 164 degrees.
        // When red leads and blue exceeds green, the base is 360 instead of 0, which keeps the hue
        // positive: (1, 0, 0.5) gives 330.
        if (g == max)
            result.h = (bl - r) / dif * 60.0F + 120.0F;
        else if (bl == max)
            result.h = (r - g) / dif * 60.0F + 240.0F;
        else if (bl > g)
            result.h = (g - bl) / dif * 60.0F + 360.0F;
        else
            result.h = (g - bl) / dif * 60.0F;
        if (result.h < 0.0F)
            result.h += 360.0F;
    }
    else
    {
        result.h = 0.0F;
    }
    // The factor is 1 / 360: 164 degrees become about 0.456 of the circle.
    result.h *= 0.0027777778F;
    result.s = dif / max;
    result.b = max;
    return result;
}

Color HSBColor::ToColor(HSBColor hsbColor)
{
    float r = hsbColor.b;
    float g = hsbColor.b;
    float bl = hsbColor.b;
    if (hsbColor.s != 0.0F)
    {
        const float max = hsbColor.b;
        // Undoes s = dif / max from FromColor: brightness 1 and saturation 0.6 give dif 0.6 and
        // min 0.4.
        const float dif = hsbColor.b * hsbColor.s;
        const float min = hsbColor.b - dif;
        float h = hsbColor.h * 360.0F;
        // A hue past the full circle goes round it again rather than falling out of every sector.
        if (h > 360.0F)
            h = Mathf::Repeat(h, 360.0F);
        if (h < 60.0F)
        {
            r = max;
            g = h * dif / 60.0F + min;
            bl = min;
        }
        else if (h < 120.0F)
        {
            r = -(h - 120.0F) * dif / 60.0F + min;
            g = max;
            bl = min;
        }
        else if (h < 180.0F)
        {
            r = min;
            g = max;
            // For 164 degrees this is 44 * 0.6 / 60 + 0.4 = 0.84, the blue that FromColor started
            // from.
            bl = (h - 120.0F) * dif / 60.0F + min;
        }
        else if (h < 240.0F)
        {
            r = min;
            g = -(h - 240.0F) * dif / 60.0F + min;
            bl = max;
        }
        else if (h < 300.0F)
        {
            r = (h - 240.0F) * dif / 60.0F + min;
            g = min;
            bl = max;
        }
        else if (h <= 360.0F)
        {
            r = max;
            g = min;
            bl = -(h - 360.0F) * dif / 60.0F + min;
        }
        else
        {
            // Only a NaN hue is left here.
            r = 0.0F;
            g = 0.0F;
            bl = 0.0F;
        }
    }
    // A brightness above 1 is cut to 1 here, while alpha passes through unclamped.
    return Color(Mathf::Clamp01(r), Mathf::Clamp01(g), Mathf::Clamp01(bl), hsbColor.a);
}

Ref<System::String> HSBColor::ToString() const
{
    Ref<System::String> none;
    return "H:"_s + Oxbind::ToString(h, none) + " S:"_s + Oxbind::ToString(s, none) + " B:"_s + Oxbind::ToString(b, none);
}

HSBColor HSBColor::Lerp(HSBColor a, HSBColor b, float t)
{
    float h;
    float s;
    // Black carries no hue of its own, so hue and saturation come whole from the other colour and
    // only brightness and alpha fade. Blending its stored hue 0 instead would tint the fade with
    // red.
    if (a.b == 0.0F)
    {
        h = b.h;
        s = b.s;
    }
    else if (b.b == 0.0F)
    {
        h = a.h;
        s = a.s;
    }
    else
    {
        // A grey has no hue either; the hue of the other colour is held while the saturation
        // blends.
        if (a.s == 0.0F)
            h = b.h;
        else if (b.s == 0.0F)
            h = a.h;
        else
        {
            // The angle turns the short way round: from hue 0.9 to 0.1 at t = 0.75 it goes from
            // 324 by 54 to 378 degrees, which the loop below brings back to 18, hue 0.05.
            float angle = Mathf::LerpAngle(a.h * 360.0F, b.h * 360.0F, t);
            // Hues far outside the circle would not move under single steps of 360.
            if (angle < -360.0F || angle > 720.0F)
                angle = Mathf::Repeat(angle, 360.0F);
            while (angle < 0.0F)
                angle += 360.0F;
            while (angle > 360.0F)
                angle -= 360.0F;
            h = angle / 360.0F;
        }
        s = Mathf::Lerp(a.s, b.s, t);
    }
    return HSBColor(h, s, Mathf::Lerp(a.b, b.b, t), Mathf::Lerp(a.a, b.a, t));
}

void HSBColor::Test()
{
    const struct
    {
        const char* label;
        Color color;
    } colors[] = {
        {"red: ", Color::get_red()},       {"green: ", Color::get_green()}, {"blue: ", Color::get_blue()},
        {"grey: ", Color::get_grey()},     {"white: ", Color::get_white()}, {"(0.4, 1, 0.84): ", Color(0.4F, 1.0F, 0.84F)},
    };
    for (const auto& entry : colors)
        QuarnEngine::Debug::Log(System::String::New(entry.label) + FromColor(entry.color).ToString());
    const Color original(0.643137F, 0.321568F, 0.329411F);
    const HSBColor there = FromColor(original);
    QuarnEngine::Debug::Log("there: "_s + there.ToString());
    QuarnEngine::Debug::Log("and back: "_s + there.ToColor().ToString());
}

OXBIND_DEFINE_STRUCT(, HSBColor)
void HSBColor::Bind(ClassBuilder<HSBColor>& c)
{
    c.Field("h", &HSBColor::h);
    c.Field("s", &HSBColor::s);
    c.Field("b", &HSBColor::b);
    c.Field("a", &HSBColor::a);
    c.Method("FromColor", &HSBColor::FromColor);
    c.Method("ToColor", Overload<Color(HSBColor)>(&HSBColor::ToColor));
    c.Method("ToColor", Overload<Color() const, HSBColor>(&HSBColor::ToColor));
    c.Method("ToString", &HSBColor::ToString);
    c.Method("Lerp", &HSBColor::Lerp);
    c.Method("Test", &HSBColor::Test);
}
