/*
 * Turns the value changes of scroll controls into text lines that the scene tests compare in
 * order. On waking, a noter subscribes to the controls on its own game object; scalar and two-axis
 * changes are formatted separately, then share one helper that adds the frame and the object name.
 * A second script only switches a setting of the input module beside it.
 */
#include "Tests/Scripts/QuarnEngine.UI/ScrollSceneScripts.h"

#include <cstdio>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/EventSystems/StandaloneInputModule.h"
#include "Scripts/QuarnEngine.UI/UI/ScrollRect.h"
#include "Scripts/QuarnEngine.UI/UI/Scrollbar.h"
#include "Scripts/QuarnEngine.UI/UI/Slider.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

namespace ScrollSceneScripts
{
namespace
{
// Value 0.2 on Bar in frame 2 becomes "2 Bar 0.2".
void NoteValue(Component* self, const char* value)
{
    Note(std::to_string(ScriptFrame()) + " " + self->get_gameObject()->get_name()->ToUTF8() + " " + value);
}
} // namespace

void ValueNoter::Awake()
{
    Ref<ValueNoter> self(this);
    // The three lookups are independent, and a control that is absent is skipped. Changes raised
    // before this subscription leave no note.
    if (Ref<UI::Scrollbar> bar = GetComponent<UI::Scrollbar>(); bar != nullptr)
        bar->get_onValueChanged()->AddListener(Oxbind::NewDelegate<Events::QuarnAction<float>>(self, &ValueNoter::Changed));
    if (Ref<UI::Slider> slider = GetComponent<UI::Slider>(); slider != nullptr)
        slider->get_onValueChanged()->AddListener(Oxbind::NewDelegate<Events::QuarnAction<float>>(self, &ValueNoter::Changed));
    if (Ref<UI::ScrollRect> view = GetComponent<UI::ScrollRect>(); view != nullptr)
        view->get_onValueChanged()->AddListener(Oxbind::NewDelegate<Events::QuarnAction<Vector2>>(self, &ValueNoter::Moved));
}

void ValueNoter::Changed(float value)
{
    char text[32];
    // %g drops trailing zeros, so 1.0 is noted as "1" and 0.25 as "0.25".
    std::snprintf(text, sizeof text, "%g", value);
    NoteValue(this, text);
}

void ValueNoter::Moved(Vector2 value)
{
    char text[64];
    // Fixed decimals keep the zeros: (0.25, 0.5) gives "0.250 0.500".
    std::snprintf(text, sizeof text, "%.3f %.3f", value.x, value.y);
    NoteValue(this, text);
}

void MouseOn::Awake()
{
    // Requires a StandaloneInputModule on the same game object, since the lookup result is used
    // directly.
    GetComponent<EventSystems::StandaloneInputModule>()->set_allowActivationOnMobileDevice(true);
}
} // namespace ScrollSceneScripts

using ScrollSceneScripts::MouseOn;
using ScrollSceneScripts::ValueNoter;

OXBIND_DEFINE_CLASS(ScrollSceneScripts, ValueNoter)

void ValueNoter::Bind(Oxbind::ClassBuilder<ValueNoter>& c)
{
    c.Method("Awake", &ValueNoter::Awake);
    c.Method("Changed", &ValueNoter::Changed);
    c.Method("Moved", &ValueNoter::Moved);
}

OXBIND_DEFINE_CLASS(ScrollSceneScripts, MouseOn)

void MouseOn::Bind(Oxbind::ClassBuilder<MouseOn>& c)
{
    c.Method("Awake", &MouseOn::Awake);
}

void RegisterScrollSceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<ValueNoter>().Class<MouseOn>();
}
