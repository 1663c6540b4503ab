// What the interaction scene tests share: the library's class names, the tests' own script names,
// and a fixture that starts the player, taps and makes pointer records.
#pragma once

#include <string>

#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneScripts.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/TouchSceneFixture.h"
#include "Tests/Support/SceneBuilder.h"

inline constexpr char kEventSystem[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.EventSystem";
inline constexpr char kTouchModule[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.TouchInputModule";
inline constexpr char kEventTrigger[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.EventTrigger";
inline constexpr char kPhysicsRaycaster[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.PhysicsRaycaster";
inline constexpr char kPhysics2DRaycaster[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.Physics2DRaycaster";
inline constexpr char kRaycaster[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.GraphicRaycaster";
inline constexpr char kImage[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Image";
inline constexpr char kButton[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Button";

// A script class of the tests' own assembly.
inline std::string S(const char* name)
{
    std::string full = "[";
    full.append(kInteractionSceneScriptsAssemblyName).append("]InteractionSceneScripts.").append(name);
    return full;
}

class InteractionScene : public TouchSceneFixture
{
protected:
    TestAssembly SceneScripts() const override { return {kInteractionSceneScriptsAssemblyName, &RegisterInteractionSceneScripts}; }
    // The player and its first frame, its notes dropped.
    void Begin()
    {
        TouchSceneFixture::Begin();
        Frame();
        ScriptNotes().clear();
    }
    void Tap(Vector2f fromCentre)
    {
        Touch(0, UITouchPhaseBegan, fromCentre);
        Frame();
        Touch(0, UITouchPhaseEnded, fromCentre);
        Frame();
    }
    // A record of the current event system with that button.
    static Oxbind::Ref<QuarnEngine::EventSystems::PointerEventData> Pointer(
        QuarnEngine::EventSystems::PointerEventData::InputButton button = QuarnEngine::EventSystems::PointerEventData::InputButton::Left)
    {
        auto data = Oxbind::New<QuarnEngine::EventSystems::PointerEventData>(QuarnEngine::EventSystems::EventSystem::get_current());
        data->set_button(button);
        return data;
    }
};
