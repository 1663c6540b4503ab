// The UI scene tests' script assembly "QuarnEngine.UI.Tests.dll": scripts over the UI library that
// note what they see (Note, ScriptFrame of the test scripts' assembly), each driven from the frame
// the fixture counts.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ColorTween.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/TweenRunner.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kUISceneScriptsAssemblyName[] = "QuarnEngine.UI.Tests.dll";
void RegisterUISceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace QuarnEngineUITests
{
using namespace QuarnEngine;
using QuarnEngine::EventSystems::UIBehaviour;
using QuarnEngine::UI::CanvasUpdate;

// Frame 4: a long tween "A" on an active host and one on its inactive child; frame 5: tween "B"
// (0.1 s, unscaled, time scale 0) on the same runner, which stops A.
class TweenHost : public MonoBehaviour
{
    OXBIND_CLASS(TweenHost, MonoBehaviour)
public:
    void Update();

private:
    Ref<UI::CoroutineTween::TweenRunner<UI::CoroutineTween::ColorTween>> m_Runner;
};

// A host that stays inactive.
class TweenSpare : public MonoBehaviour
{
    OXBIND_CLASS(TweenSpare, MonoBehaviour)
};

// A canvas element that notes its rebuild stages; an element named "Parent" destroys "Doomed" in
// its Prelayout stage.
class RebuildProbe : public UIBehaviour, public UI::ICanvasElement
{
    OXBIND_CLASS(RebuildProbe, UIBehaviour)
public:
    void Rebuild(CanvasUpdate executing) override;
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
};

// Frame 2: queues Kid, Parent, Doomed and Gone for layout, then destroys Gone at once.
class RegistryDriver : public MonoBehaviour
{
    OXBIND_CLASS(RegistryDriver, MonoBehaviour)
public:
    void Update();
};

// Notes the engine's messages it overrides, with IsActive.
class MessageProbe : public UIBehaviour
{
    OXBIND_CLASS(MessageProbe, UIBehaviour)
protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
};

// Frame 2: resizes, re-parents, disables and destroys the MessageProbe on "Mover". Frame 3: Misc's
// Destroy of "Other" and DestroyImmediate of "Spare"; frame 4: what is left of them.
class MessageDriver : public MonoBehaviour
{
    OXBIND_CLASS(MessageDriver, MonoBehaviour)
public:
    void Update();

private:
    Ref<GameObject> m_Other;
    Ref<GameObject> m_Spare;
};

// A layout group that notes the four layout calls (no sizes of its own).
class FakeGroup : public UIBehaviour, public UI::ILayoutElement, public UI::ILayoutGroup
{
    OXBIND_CLASS(FakeGroup, UIBehaviour)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float get_minWidth() override { return -1.0f; }
    float get_preferredWidth() override { return -1.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

// A fitter that notes its two layout calls.
class FakeFitter : public UIBehaviour, public UI::ILayoutSelfController
{
    OXBIND_CLASS(FakeFitter, UIBehaviour)
public:
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

// A text-like element: preferred width 120 at priority 0; notes its calculations.
class FakeText : public UIBehaviour, public UI::ILayoutElement
{
    OXBIND_CLASS(FakeText, UIBehaviour)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float get_minWidth() override { return -1.0f; }
    float get_preferredWidth() override { return 120.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }
};

// Frame 2: the sizes LayoutUtility combines on "Sized", then marks "Text" twice and "Lone" once.
// Frame 3: a new preferred width on Text's layout element, and marks "Fitted".
class LayoutDriver : public MonoBehaviour
{
    OXBIND_CLASS(LayoutDriver, MonoBehaviour)
public:
    void Update();
};

// A raycaster without a camera, at the default priorities.
class ProbeRaycaster : public EventSystems::BaseRaycaster
{
    OXBIND_CLASS(ProbeRaycaster, EventSystems::BaseRaycaster)
public:
    Ref<Camera> get_eventCamera() override { return nullptr; }
    void Raycast(Ref<EventSystems::PointerEventData>, Ref<System::Collections::Generic::List<EventSystems::RaycastResult>>) override {}
};

// Start: the event data records against the scene's event system, raycaster and objects A and B.
class EventDataProbe : public MonoBehaviour
{
    OXBIND_CLASS(EventDataProbe, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineUITests
