#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneScripts.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

namespace InteractionSceneScripts
{
namespace
{
void NoteEvent(QuarnEngine::Component* self, const std::string& what)
{
    Note(std::to_string(ScriptFrame()) + " " + self->get_gameObject()->get_name()->ToUTF8() + " " + what);
}

const char* StateName(UI::Selectable::SelectionState state)
{
    using State = UI::Selectable::SelectionState;
    switch (state)
    {
    case State::Normal:
        return "Normal";
    case State::Highlighted:
        return "Highlighted";
    case State::Pressed:
        return "Pressed";
    case State::Disabled:
        return "Disabled";
    }
    return "?";
}
} // namespace

void NotedButton::DoStateTransition(SelectionState state, bool instant)
{
    NoteEvent(this, std::string(StateName(state)) + (instant ? " instant" : ""));
    Button::DoStateTransition(state, instant);
}

void Listener::Heard()
{
    NoteEvent(this, "heard");
}

void Listener::HeardAgain()
{
    NoteEvent(this, "heard again");
}

void Listener::DisableButton()
{
    NoteEvent(this, "disables");
    GetComponent<UI::Button>()->set_interactable(false);
}
} // namespace InteractionSceneScripts

using InteractionSceneScripts::Listener;
using InteractionSceneScripts::NotedButton;

OXBIND_DEFINE_CLASS(InteractionSceneScripts, NotedButton)

void NotedButton::Bind(Oxbind::ClassBuilder<NotedButton>& c)
{
    c.Override("DoStateTransition", &NotedButton::DoStateTransition, Oxbind::Access::Protected);
}

OXBIND_DEFINE_CLASS(InteractionSceneScripts, Listener)

void Listener::Bind(Oxbind::ClassBuilder<Listener>& c)
{
    c.Method("Heard", &Listener::Heard);
    c.Method("HeardAgain", &Listener::HeardAgain);
    c.Method("DisableButton", &Listener::DisableButton);
}

void RegisterInteractionSceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<NotedButton>().Class<Listener>();
}
