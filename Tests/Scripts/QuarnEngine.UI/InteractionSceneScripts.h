// The interaction scene tests' own script assembly "QuarnEngine.UI.InteractionTests.dll": a button
// that notes the states it shows and listeners that note what reaches them.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kInteractionSceneScriptsAssemblyName[] = "QuarnEngine.UI.InteractionTests.dll";
void RegisterInteractionSceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace InteractionSceneScripts
{
using namespace QuarnEngine;

// Notes "<frame> <object> <state>" for each transition, "instant" appended for the instant ones.
class NotedButton : public UI::Button
{
    OXBIND_CLASS(NotedButton, UI::Button)
protected:
    void DoStateTransition(SelectionState state, bool instant) override;
};

// Listeners for events: each notes "<frame> <object> <what>".
class Listener : public MonoBehaviour
{
    OXBIND_CLASS(Listener, MonoBehaviour)
public:
    void Heard();
    void HeardAgain();
    // Turns the button beside it non-interactable.
    void DisableButton();
};
} // namespace InteractionSceneScripts
