// The colour family: what makes an object visible, tested in the order GUITexture, GUIText,
// renderer, light, the first one present being the only one coloured. A fade is a colour tween of
// the alpha. The launchers also launch on every descendant unless "includechildren" is false.
// ColorUpdate and FadeUpdate take one damped step per call and keep nothing.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Renderer.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Color;
using QuarnEngine::Debug;
using QuarnEngine::Object;
using System::String;
using vx::daRuzuv;

namespace
{
// The main colour, as the immediate start of ColorFrom and ColorUpdate see it: a renderer's own
// material's "_Color". Nothing to read: false.
bool ReadMainColor(const Ref<QuarnEngine::GameObject>& target, Color& color)
{
    // The order of these tests is repeated in WriteMainColor, GenerateColorToTargets and
    // ApplyColorToTargets and must stay the same in all four: otherwise an object with two of the
    // kinds would have its colour read from one and written to the other. When nothing is found,
    // the caller's colour is left as it came.
    if (Ref<QuarnEngine::GUITexture> texture = target->GetComponent<QuarnEngine::GUITexture>())
        color = texture->get_color();
    else if (Ref<QuarnEngine::GUIText> text = target->GetComponent<QuarnEngine::GUIText>())
        color = text->get_material()->get_color();
    else if (Ref<QuarnEngine::Renderer> renderer = target->GetComponent<QuarnEngine::Renderer>())
        color = renderer->get_material()->get_color();
    else if (Ref<QuarnEngine::Light> light = target->GetComponent<QuarnEngine::Light>())
        color = light->get_color();
    else
        return false;
    return true;
}

// The counterpart of ReadMainColor. An object with none of the four kinds is passed over silently.
void WriteMainColor(const Ref<QuarnEngine::GameObject>& target, const Color& color)
{
    if (Ref<QuarnEngine::GUITexture> texture = target->GetComponent<QuarnEngine::GUITexture>())
        texture->set_color(color);
    else if (Ref<QuarnEngine::GUIText> text = target->GetComponent<QuarnEngine::GUIText>())
        text->get_material()->set_color(color);
    else if (Ref<QuarnEngine::Renderer> renderer = target->GetComponent<QuarnEngine::Renderer>())
        renderer->get_material()->set_color(color);
    else if (Ref<QuarnEngine::Light> light = target->GetComponent<QuarnEngine::Light>())
        light->set_color(color);
}

// "color" as a whole, else each of "r", "g", "b", "a" present.
void ReadChannels(const Ref<Hashtable>& args, Color& color)
{
    // A whole "color" wins: single channels beside it are not looked at. "amount" and "alpha" are
    // not read here; the tween's generator and ColorFrom apply them afterwards, over the alpha
    // found here.
    if (Has(args, "color"))
    {
        color = Unbox<Color>(Get(args, "color"));
        return;
    }
    if (Has(args, "r"))
        color.r = GetFloat(args, "r");
    if (Has(args, "g"))
        color.g = GetFloat(args, "g");
    if (Has(args, "b"))
        color.b = GetFloat(args, "b");
    if (Has(args, "a"))
        color.a = GetFloat(args, "a");
}

bool IncludesChildren(const Ref<Hashtable>& args)
{
    // A missing key means yes, so a caller who wants the object alone must pass false.
    return !Has(args, "includechildren") || Unbox<bool>(Get(args, "includechildren"));
}

// Each direct child in child order gets its own copy of the table, marked as a child's.
void LaunchOnChildren(const Ref<QuarnEngine::GameObject>& target, const Ref<Hashtable>& args,
                      void (*launch)(Ref<QuarnEngine::GameObject>, Ref<Hashtable>))
{
    if (!IncludesChildren(args))
        return;
    Ref<QuarnEngine::Transform> transform = target->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        // The launchers write into their table: ColorFrom stores the object's own colour under
        // "color" and takes "amount" or "alpha" out. With one table for all, the first child's
        // colour would become the next one's start and end.
        Ref<Hashtable> copy = New<Hashtable>(args->get_Count());
        for (int32_t k = 0; k < args->get_Count(); ++k)
            copy->Add(args->KeyAt(k), args->ValueAt(k));
        // set_Item and not Add: below the first level the copied table already holds "ischild",
        // and Add refuses a key that is there.
        copy->set_Item("ischild"_s, Box(true));
        // launch is the calling launcher itself, so it goes on to this child's own children.
        // Descendants are therefore launched before the object the call began with.
        launch(transform->GetChild(i)->get_gameObject(), copy);
    }
}

void AddLinearEase(const Ref<Hashtable>& args)
{
    if (!Has(args, "easetype"))
        args->set_Item("easetype"_s, Box(daRuzuv::EaseType::linear));
}

Ref<String> PropertyName(daRuzuv::NamedValueColor value)
{
    // Indexed by the enum's value, so the names must keep its order: 0 is "_Color", 3 is
    // "_ReflectColor". A new value needs its name here.
    static const char* const names[] = {"_Color", "_SpecColor", "_Emission", "_ReflectColor"};
    return String::New(names[static_cast<int32_t>(value)]);
}

// The table has three columns per row: 0 the start, 1 the end, 2 the current colour. Row 2, column
// 1 is element 2 * 3 + 1 = 7. The reference points into the array, so assigning to it changes the
// table.
Color& Slot(const Ref<Array<Color>>& colors, int32_t row, int32_t column)
{
    return (*colors)[row * 3 + column];
}
} // namespace

// --- Launchers ---

void daRuzuv::ColorTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    // The cast names the table overload, the one that fits the launch parameter.
    LaunchOnChildren(target, args, static_cast<void (*)(Ref<GameObject>, Ref<Hashtable>)>(&daRuzuv::ColorTo));
    AddLinearEase(args);
    LaunchAs(target, args, "color", "to");
}

void daRuzuv::ColorTo(Ref<GameObject> target, Color color, float time)
{
    ColorTo(target, Hash("color", color, "time", time));
}

void daRuzuv::ColorFrom(Ref<GameObject> target, Ref<Hashtable> args)
{
    // A "from" is a "to" run backwards: the object takes the given colour at once, and its own
    // colour becomes the end of an ordinary tween.
    args = CleanArgs(args);
    LaunchOnChildren(target, args, static_cast<void (*)(Ref<GameObject>, Ref<Hashtable>)>(&daRuzuv::ColorFrom));
    AddLinearEase(args);
    Color own;
    ReadMainColor(target, own);
    // Starting from the own colour keeps each channel the table does not name.
    Color start = own;
    ReadChannels(args, start);
    if (Has(args, "amount"))
    {
        start.a = GetFloat(args, "amount");
        // Taken out once used, since the generator would lay it over the end's alpha. With an own
        // alpha of 1 and an "amount" of 0, the tween should go from 0 to 1; left in the table, the
        // key would make the end 0 as well.
        args->Remove("amount"_s);
    }
    else if (Has(args, "alpha"))
    {
        start.a = GetFloat(args, "alpha");
        args->Remove("alpha"_s);
    }
    // Before the launch, because the generator takes its start from what the component shows.
    WriteMainColor(target, start);
    // Replaces the caller's "color" with the way back. Any "r", "g", "b" or "a" still in the table
    // no longer counts, as a whole colour wins.
    args->set_Item("color"_s, Box(own));
    LaunchAs(target, args, "color", "to");
}

void daRuzuv::ColorFrom(Ref<GameObject> target, Color color, float time)
{
    ColorFrom(target, Hash("color", color, "time", time));
}

void daRuzuv::FadeTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    // No code of its own is needed: without colour keys the end keeps the current red, green and
    // blue, and "alpha" replaces the fourth channel. FadeTo(target, 0.25, 1) takes (1, 0, 0, 1) to
    // (1, 0, 0, 0.25).
    ColorTo(target, args);
}

void daRuzuv::FadeTo(Ref<GameObject> target, float alpha, float time)
{
    FadeTo(target, Hash("alpha", alpha, "time", time));
}

void daRuzuv::FadeFrom(Ref<GameObject> target, Ref<Hashtable> args)
{
    ColorFrom(target, args);
}

void daRuzuv::FadeFrom(Ref<GameObject> target, float alpha, float time)
{
    FadeFrom(target, Hash("alpha", alpha, "time", time));
}

// --- Generator and apply ---

void daRuzuv::GenerateColorToTargets()
{
    Ref<GameObject> self = get_gameObject();
    // In each branch the end begins as a copy of the start, so a channel the arguments leave out
    // does not move.
    if (Ref<QuarnEngine::GUITexture> texture = self->GetComponent<QuarnEngine::GUITexture>())
    {
        colors = Array<Color>::New(3);
        Slot(colors, 0, 0) = Slot(colors, 0, 1) = texture->get_color();
    }
    else if (Ref<QuarnEngine::GUIText> text = self->GetComponent<QuarnEngine::GUIText>())
    {
        colors = Array<Color>::New(3);
        Slot(colors, 0, 0) = Slot(colors, 0, 1) = text->get_material()->get_color();
    }
    else if (Ref<QuarnEngine::Renderer> renderer = self->GetComponent<QuarnEngine::Renderer>())
    {
        // One row per material, each with its own start: three materials make nine elements. The
        // property read is the one namedcolorvalue selects, where ColorFrom reads the main colour.
        Ref<Array<QuarnEngine::Material>> materials = renderer->get_materials();
        colors = Array<Color>::New(materials->get_Length() * 3);
        for (int32_t i = 0; i < materials->get_Length(); ++i)
            Slot(colors, i, 0) = Slot(colors, i, 1) = (*materials)[i]->GetColor(PropertyName(namedcolorvalue));
    }
    else
    {
        // An object with nothing to colour still gets one row, so the steps below and the apply
        // have a table to work on.
        colors = Array<Color>::New(3);
        if (Ref<QuarnEngine::Light> light = self->GetComponent<QuarnEngine::Light>())
            Slot(colors, 0, 0) = Slot(colors, 0, 1) = light->get_color();
    }
    const int32_t rows = colors->get_Length() / 3;
    for (int32_t i = 0; i < rows; ++i)
        ReadChannels(tweenArguments, Slot(colors, i, 1));
    // Last, so that it overrides the alpha of "color" or "a" in all rows. "amount" goes before
    // "alpha" when both are given.
    if (Has(tweenArguments, "amount") || Has(tweenArguments, "alpha"))
    {
        const float alpha = GetFloat(tweenArguments, Has(tweenArguments, "amount") ? "amount" : "alpha");
        for (int32_t i = 0; i < rows; ++i)
            Slot(colors, i, 1).a = alpha;
    }
}

void daRuzuv::ApplyColorToTargets()
{
    const int32_t rows = colors->get_Length() / 3;
    for (int32_t i = 0; i < rows; ++i)
        Slot(colors, i, 2) = Ease(*ease, Slot(colors, i, 0), Slot(colors, i, 1), percentage);
    // The end exactly at 1, whatever the curve gives there.
    const int32_t column = percentage == 1.0F ? 1 : 2;
    // The component is looked up afresh at each call and not kept from the generator, so one
    // removed during the tween is not written to.
    Ref<GameObject> self = get_gameObject();
    if (Ref<QuarnEngine::GUITexture> texture = self->GetComponent<QuarnEngine::GUITexture>())
        texture->set_color(Slot(colors, 0, column));
    else if (Ref<QuarnEngine::GUIText> text = self->GetComponent<QuarnEngine::GUIText>())
        text->get_material()->set_color(Slot(colors, 0, column));
    else if (Ref<QuarnEngine::Renderer> renderer = self->GetComponent<QuarnEngine::Renderer>())
    {
        // A renderer that lost materials since the start: only those it still has.
        Ref<Array<QuarnEngine::Material>> materials = renderer->get_materials();
        // Three rows at the start and two materials now give Min(3, 2) = 2, and the third row goes
        // unused. Materials gained since have no row and keep their colour.
        const int32_t count = QuarnEngine::Mathf::Min(rows, materials->get_Length());
        for (int32_t j = 0; j < count; ++j)
            (*materials)[j]->SetColor(PropertyName(namedcolorvalue), Slot(colors, j, column));
    }
    else if (Ref<QuarnEngine::Light> light = self->GetComponent<QuarnEngine::Light>())
        light->set_color(Slot(colors, 0, column));
}

// --- Immediate steps ---

void daRuzuv::ColorUpdate(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Converts the caller's numbers in place; the keys are read from the caller's table.
    CleanArgs(args);
    // Children step first, with the same table and no copies: the step reads its keys and writes
    // no colour into it, so nothing passes from one child to the next.
    if (IncludesChildren(args))
    {
        Ref<QuarnEngine::Transform> transform = target->get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            ColorUpdate(transform->GetChild(i)->get_gameObject(), args);
    }
    const float updateTime = UpdateTime(args);
    // 0 is the current colour, 1 the wanted one, 2 the speeds SmoothDamp works with and 3 the
    // result. The array lives for one call, so no speed carries over to the next.
    Color colors[4];
    const bool coloured = ReadMainColor(target, colors[0]);
    colors[1] = colors[0];
    ReadChannels(args, colors[1]);
    // One call covers part of the way, so the caller repeats it each frame. The start is read
    // again from the object each time, which lets the wanted colour change between calls.
    colors[3].r = QuarnEngine::Mathf::SmoothDamp(colors[0].r, colors[1].r, colors[2].r, updateTime);
    colors[3].g = QuarnEngine::Mathf::SmoothDamp(colors[0].g, colors[1].g, colors[2].g, updateTime);
    colors[3].b = QuarnEngine::Mathf::SmoothDamp(colors[0].b, colors[1].b, colors[2].b, updateTime);
    colors[3].a = QuarnEngine::Mathf::SmoothDamp(colors[0].a, colors[1].a, colors[2].a, updateTime);
    // With nothing to read, the four results come from a default colour and are dropped.
    if (coloured)
        WriteMainColor(target, colors[3]);
}

void daRuzuv::ColorUpdate(Ref<GameObject> target, Color color, float time)
{
    ColorUpdate(target, Hash("color", color, "time", time));
}

void daRuzuv::FadeUpdate(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Without "alpha" the step would read a null "a": nothing changes.
    if (!Has(args, "alpha"))
    {
        Debug::LogError("daRuzuv Error: FadeUpdate requires an 'alpha' value."_s);
        return;
    }
    // ColorUpdate knows the channel as "a" and does not read "alpha". The key is set before
    // ColorUpdate cleans the table, so its number is converted with the others. It stays in the
    // caller's table and is overwritten by the next call; a "color" in that table would win over
    // it.
    args->set_Item("a"_s, Get(args, "alpha"));
    ColorUpdate(target, args);
}

void daRuzuv::FadeUpdate(Ref<GameObject> target, float alpha, float time)
{
    FadeUpdate(target, Hash("alpha", alpha, "time", time));
}

void vx::BindColorFamily(ClassBuilder<daRuzuv>& c)
{
    using G = Ref<GameObject>;
    using H = Ref<Hashtable>;
    // Each overloaded name is registered once per signature, and the cast tells the compiler which
    // function is meant.
    c.Method("ColorTo", static_cast<void (*)(G, H)>(&daRuzuv::ColorTo));
    c.Method("ColorTo", static_cast<void (*)(G, Color, float)>(&daRuzuv::ColorTo));
    c.Method("ColorFrom", static_cast<void (*)(G, H)>(&daRuzuv::ColorFrom));
    c.Method("ColorFrom", static_cast<void (*)(G, Color, float)>(&daRuzuv::ColorFrom));
    c.Method("FadeTo", static_cast<void (*)(G, H)>(&daRuzuv::FadeTo));
    c.Method("FadeTo", static_cast<void (*)(G, float, float)>(&daRuzuv::FadeTo));
    c.Method("FadeFrom", static_cast<void (*)(G, H)>(&daRuzuv::FadeFrom));
    c.Method("FadeFrom", static_cast<void (*)(G, float, float)>(&daRuzuv::FadeFrom));
    c.Method("ColorUpdate", static_cast<void (*)(G, H)>(&daRuzuv::ColorUpdate));
    c.Method("ColorUpdate", static_cast<void (*)(G, Color, float)>(&daRuzuv::ColorUpdate));
    c.Method("FadeUpdate", static_cast<void (*)(G, H)>(&daRuzuv::FadeUpdate));
    c.Method("FadeUpdate", static_cast<void (*)(G, float, float)>(&daRuzuv::FadeUpdate));
    // These two work on one component's own table, colors, which the first must fill before the
    // second reads it; the methods above are static and take their target as an argument.
    c.Method("GenerateColorToTargets", &daRuzuv::GenerateColorToTargets, Access::Private);
    c.Method("ApplyColorToTargets", &daRuzuv::ApplyColorToTargets, Access::Private);
}
