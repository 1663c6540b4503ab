/*
 * Lists the types that make up the UI script assembly and hands them to the builder it is given.
 * There is no branching and no state: one call runs through the event system types first and the
 * UI types second. Enums, interfaces and nested types are registered in the same way as ordinary
 * classes, each by an entry of its own. Some generic helpers are passed as ready-made definitions
 * instead of type arguments.
 */
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventTrigger.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/MoveDirection.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PhysicsRaycaster.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/StandaloneInputModule.h"
#include "Scripts/QuarnEngine.UI/EventSystems/TouchInputModule.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/AnimationTriggers.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine.UI/UI/ColorBlock.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRaycaster.h"
#include "Scripts/QuarnEngine.UI/UI/Navigation.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicModifiers.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ColorTween.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ITweenValue.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/TweenRunner.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicModifiers.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ILayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/CanvasScaler.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/ContentSizeFitter.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/GridLayoutGroup.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutGroup.h"
#include "Scripts/QuarnEngine.UI/UI/RawImage.h"
#include "Scripts/QuarnEngine.UI/UI/Effects/VertexEffects.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutUtility.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine.UI/UI/Misc.h"
#include "Scripts/QuarnEngine.UI/UI/ObjectPool.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine.UI/UI/FontData.h"
#include "Scripts/QuarnEngine.UI/UI/StencilMaterial.h"
#include "Scripts/QuarnEngine.UI/UI/FontUpdateTracker.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/InputField.h"
#include "Scripts/QuarnEngine.UI/UI/Mask.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine.UI/UI/ScrollRect.h"
#include "Scripts/QuarnEngine.UI/UI/Scrollbar.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine.UI/UI/Slider.h"
#include "Scripts/QuarnEngine.UI/UI/SpriteState.h"
#include "Scripts/QuarnEngine.UI/UI/Toggle.h"
#include "Scripts/QuarnEngine.UI/UI/ToggleGroup.h"

// Each Class call can be followed by another on its result, so a statement is just a group of
// related types. Adding a type takes an include above that declares it and an entry here; a nested
// type needs its own entry besides that of the class around it.
void RegisterQuarnEngineUIAssembly(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine::EventSystems;
    // UIBehaviour comes first, ahead of the components built on it. MoveDirection shows that enums
    // use the same Class call as classes.
    assembly.Class<UIBehaviour>().Class<MoveDirection>().Class<EventHandle>();
    // The button enum is nested in PointerEventData and is therefore registered under its
    // qualified C++ name, next to its owner.
    assembly.Class<BaseEventData>().Class<AxisEventData>().Class<PointerEventData>().Class<PointerEventData::InputButton>();
    assembly.Class<PointerEventData::FramePressState>().Class<RaycastResult>();
    // These handler interfaces are what components name when they bind; Button, for example,
    // declares IPointerClickHandler and ISubmitHandler through Implements.
    assembly.Class<IEventSystemHandler>().Class<IPointerEnterHandler>().Class<IPointerExitHandler>().Class<IPointerDownHandler>();
    assembly.Class<IPointerUpHandler>().Class<IPointerClickHandler>().Class<IInitializePotentialDragHandler>().Class<IBeginDragHandler>();
    assembly.Class<IDragHandler>().Class<IEndDragHandler>().Class<IDropHandler>().Class<IScrollHandler>().Class<IUpdateSelectedHandler>();
    assembly.Class<ISelectHandler>().Class<IDeselectHandler>().Class<IMoveHandler>().Class<ISubmitHandler>().Class<ICancelHandler>();
    // The event function type goes in as a definition object returned by a function, using the
    // overload of Class that takes an argument. ExecuteEvents is an ordinary type argument.
    assembly.Class(EventFunction1Body::Definition()).Class<ExecuteEvents>();
    // BaseInputModule and PointerInputModule are listed ahead of the two concrete modules that
    // follow, StandaloneInputModule and TouchInputModule.
    assembly.Class<EventSystem>().Class<BaseRaycaster>().Class<RaycasterManager>().Class<BaseInputModule>().Class<PointerInputModule>();
    assembly.Class<PointerInputModule::MouseButtonEventData>().Class<PointerInputModule::ButtonState>().Class<PointerInputModule::MouseState>();
    // InputMode stays registered although get_inputMode returns one fixed value, because that
    // property still has the enum as its type.
    assembly.Class<StandaloneInputModule>().Class<StandaloneInputModule::InputMode>().Class<TouchInputModule>();
    // Here the nested types stand before the class that contains them, whereas most other groups
    // name the outer class first.
    assembly.Class<EventTriggerType>().Class<EventTrigger::TriggerEvent>().Class<EventTrigger::Entry>().Class<EventTrigger>();
    assembly.Class<PhysicsRaycaster>().Class<Physics2DRaycaster>();
    using namespace QuarnEngine::UI;
    // From here on names from both namespaces are visible, since the first using directive still
    // applies. An unqualified name declared in both would be ambiguous. CanvasUpdate is the
    // argument type of ICanvasElement's Rebuild, so the two are registered together.
    assembly.Class<CanvasUpdate>().Class<ICanvasElement>().Class<CanvasUpdateRegistry>();
    // Both entries are definitions returned by functions, as with the event function above. The
    // Collections prefix is found through the UI namespace opened just before.
    assembly.Class(Collections::IndexedSetDefinition()).Class(ObjectPoolDefinition());
    // The two list pools are named as separate concrete classes, one for canvases and one for
    // components by their names, not as one generic definition.
    assembly.Class<CanvasListPool>().Class<ComponentListPool>().Class<Misc>();
    assembly.Class<SetPropertyUtility>();
    assembly.Class<IVertexModifier>().Class<IMaterialModifier>().Class<IGraphicEnabledDisabled>();
    assembly.Class<Graphic>().Class<GraphicRegistry>();
    assembly.Class<FontData>().Class<StencilMaterial>().Class<StencilMaterial::MatEntry>();
    // MaskableGraphic is registered ahead of the visible elements Text, Image and RawImage further
    // down.
    assembly.Class<IMask>().Class<IMaskable>().Class<MaskableGraphic>().Class<Mask>();
    assembly.Class<FontUpdateTracker>().Class<FontUpdateTracker::RebuildForFontCallback>().Class<Text>();
    assembly.Class<Image>().Class<Image::Type>().Class<Image::FillMethod>().Class<Image::OriginHorizontal>();
    assembly.Class<Image::OriginVertical>().Class<Image::Origin90>().Class<Image::Origin180>().Class<Image::Origin360>();
    assembly.Class<CoroutineTween::ITweenValue>().Class<CoroutineTween::ColorTween>().Class<CoroutineTween::ColorTween::ColorTweenMode>();
    // The tween runner is another definition obtained from a function, while its callback type is
    // a normal nested entry of ColorTween.
    assembly.Class<CoroutineTween::ColorTween::ColorTweenCallback>().Class(CoroutineTween::TweenRunnerDefinition());
    assembly.Class<ILayoutElement>().Class<ILayoutController>().Class<ILayoutGroup>().Class<ILayoutSelfController>().Class<ILayoutIgnorer>();
    assembly.Class<LayoutRebuilder>().Class<LayoutUtility>().Class<LayoutElement>();
    // The horizontal and vertical groups have no include of their own name above; their
    // declarations arrive through the other layout headers.
    assembly.Class<LayoutGroup>().Class<HorizontalOrVerticalLayoutGroup>().Class<HorizontalLayoutGroup>().Class<VerticalLayoutGroup>();
    // Axis must be qualified: Scrollbar and Slider each have a nested Axis too, and these are
    // three distinct types with three entries.
    assembly.Class<GridLayoutGroup>().Class<GridLayoutGroup::Corner>().Class<GridLayoutGroup::Axis>().Class<GridLayoutGroup::Constraint>();
    assembly.Class<ContentSizeFitter>().Class<ContentSizeFitter::FitMode>().Class<AspectRatioFitter>().Class<AspectRatioFitter::AspectMode>();
    assembly.Class<CanvasScaler>().Class<CanvasScaler::ScaleMode>().Class<CanvasScaler::ScreenMatchMode>().Class<CanvasScaler::Unit>();
    assembly.Class<RawImage>().Class<BaseVertexEffect>().Class<Shadow>().Class<Outline>().Class<PositionAsUV1>();
    assembly.Class<GraphicRaycaster>().Class<GraphicRaycaster::BlockingObjects>();
    assembly.Class<ColorBlock>().Class<AnimationTriggers>().Class<Navigation>().Class<Navigation::Mode>().Class<SpriteState>();
    // Selectable precedes the controls below; Button, for one, derives from it.
    assembly.Class<Selectable>().Class<Selectable::Transition>().Class<Selectable::SelectionState>();
    assembly.Class<Toggle>().Class<Toggle::ToggleTransition>().Class<Toggle::ToggleEvent>().Class<ToggleGroup>();
    // ButtonClickedEvent has a Bind of its own that marks it serializable, which suits its use as
    // the type of a serialized field in Button.
    assembly.Class<Button>().Class<Button::ButtonClickedEvent>();
    assembly.Class<InputField>().Class<InputField::ContentType>().Class<InputField::InputType>().Class<InputField::CharacterValidation>();
    assembly.Class<InputField::LineType>().Class<InputField::EditState>().Class<InputField::SubmitEvent>().Class<InputField::OnChangeEvent>();
    assembly.Class<InputField::OnValidateInput>();
    // Direction, like Axis, exists separately in Scrollbar and Slider, so both versions are
    // registered.
    assembly.Class<Scrollbar>().Class<Scrollbar::Direction>().Class<Scrollbar::Axis>().Class<Scrollbar::ScrollEvent>();
    assembly.Class<Slider>().Class<Slider::Direction>().Class<Slider::Axis>().Class<Slider::SliderEvent>();
    assembly.Class<ScrollRect>().Class<ScrollRect::MovementType>().Class<ScrollRect::ScrollRectEvent>();
}
