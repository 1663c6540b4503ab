/*
 * Lists the framework's script types for the Oxbind run time by adding them one after another to
 * an assembly builder. The run time receives RegisterVXAssembly as a function pointer together
 * with the assembly name, and the function fills the builder it is given in two long call chains
 * before passing it on to the mesh registration. The types are named as template arguments, so the
 * header of each has to be among the includes. No script object is created here; the function only
 * describes what exists, and it must run after the engine's own assembly has been registered.
 */
#include "Scripts/VX/VXAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/VX/Activation/Activation.h"
#include "Scripts/VX/Attraction/Attraction.h"
#include "Scripts/VX/Containers/vxMultiValueDictionary.h"
#include "Scripts/VX/Geometry/vxGizmoUtility.h"
#include "Scripts/VX/Geometry/vxPolygon2D.h"
#include "Scripts/VX/Geometry/vxPolygon2DWithTransform.h"
#include "Scripts/VX/Geometry/vxRectangle.h"
#include "Scripts/VX/Geometry/vxScreenValues.h"
#include "Scripts/VX/Geometry/vxSpaceUtility.h"
#include "Scripts/VX/Input/Button/ButtonActionTriggers.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Scripts/VX/Input/vxControlNavigatorComponents.h"
#include "Scripts/VX/Input/Touch/vxDragging.h"
#include "Scripts/VX/Input/Touch/vxTouchScheduling.h"
#include "Scripts/VX/Input/vxInputManager.h"
#include "Scripts/VX/Input/vxKeyButtonController.h"
#include "Scripts/VX/Input/vxInputMappingSchemeSelector.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
#include "Scripts/VX/Containers/vxSpriteContainer.h"
#include "Scripts/VX/Templates/SingletonTemplates.h"
#include "Scripts/VX/Layer/LayerGroup.h"
#include "Scripts/VX/Layer/vxLayerUtility.h"
#include "Scripts/VX/Mesh/MeshClasses.h"
#include "Scripts/VX/Physics/CollisionNotifiers.h"
#include "Scripts/VX/Scene/Quality.h"
#include "Scripts/VX/Scene/SceneHelpers.h"
#include "Scripts/VX/Scene/SelectionBase.h"
#include "Scripts/VX/Scene/SortingLayer.h"
#include "Scripts/VX/Scene/TagFilter.h"
#include "Scripts/VX/Scene/vxRenderQueueOverride.h"
#include "Scripts/VX/Scene/vxSingleton.h"
#include "Scripts/VX/TextMesh/vxTextMeshCase.h"
#include "Scripts/VX/TextMesh/vxTextMeshColor.h"
#include "Scripts/VX/TextMesh/vxTextMeshHeight.h"
#include "Scripts/VX/TextMesh/vxTextMeshSize.h"
#include "Scripts/VX/TextMesh/vxTextMeshUtility.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Scripts/VX/Transition/vxAnimationTransitions.h"
#include "Scripts/VX/Utilities/vxColorUtility.h"
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"
#include "Scripts/VX/Utilities/PositionsSnapshot.h"
#include "Scripts/VX/Utilities/vxGUILayoutUtility.h"
#include "Scripts/VX/Utilities/vxGeometryUtilities.h"
#include "Scripts/VX/Utilities/vxSnapUtility.h"
#include "Scripts/VX/Utilities/vxTransformUtility.h"

// The signature has to stay as it is, because the function's address is handed to
// oxbind_register_assembly. The builder belongs to the caller and is not kept after the return. To
// add a script type, include its header above and give it one entry in a chain. Nested types need
// entries of their own: vxButton and vxButton::HoldParameters are listed separately, and so are
// the delegates. A nested type does not have to follow its owner, as vxTouchUsageManager::Users
// stands far ahead of vxTouchUsageManager. Types without the vx prefix, such as ActivateOnAwake,
// live in the global namespace and are written that way.
void RegisterVXAssembly(Oxbind::AssemblyBuilder& assembly)
{
    // Each Class call is made on the result of the one before it, so this is a single expression
    // that registers its entries from top to bottom, and only the last entry may end with a
    // semicolon. The form with a template argument takes a concrete C++ type. The form with a
    // function argument takes a definition built elsewhere, used for the multi-value dictionary
    // and the interpolation, which are generic and have no single C++ type to name. A concrete
    // instance is a separate entry: vxInterpolation of vxFloatInterpolator is listed right after
    // the generic definition and is not covered by it.
    assembly.Class<vx::vxTime>()
        .Class<vx::vxTime::OnPauseDelegate>()
        .Class<LazySingletonTemplate>()
        .Class<PersistentSingletonTemplate>()
        .Class<SingletonTemplate>()
        .Class<MonoBehaviourTemplate>()
        .Class<SimpleClassTemplate>()
        .Class<vx::vxReference_OneOwner_Object>()
        .Class<vx::vxSpriteContainer>()
        .Class(vx::vxMultiValueDictionaryDefinition())
        // The instance in use, findable by name as the interpolation's is.
        .Class<vxTouchUsageManager::Users>()
        .Class<vx::vxComponentBuilderUtility>()
        .Class<ActivateOnAwake>()
        .Class<DelayedActivation>()
        .Class<ActivationGroup>()
        .Class<ActivationSelector>()
        .Class<ActivationGroupSelection>()
        .Class<SelectActivationGroupOnAwake>()
        .Class<Edition_ForceActiveInEditMode>()
        .Class<LayerGroup>()
        .Class<vx::vxLayerUtility>()
        .Class<vx::vxSingleton>()
        .Class<vx::vxSingleton_DontDestroyOnLoad>()
        .Class<SortingLayer>()
        .Class<vx::vxRenderQueueOverride>()
        .Class<vx::vxRenderQueueOverride_Material>()
        .Class<Quality>()
        .Class<DestroyOnLowEnd>()
        .Class<TagFilter>()
        .Class<TagFilterGroup>()
        .Class<SelectionBase>()
        .Class<vx::ETextCase>()
        .Class<vx::vxTextMeshCase>()
        .Class<vx::vxTextMeshColor>()
        .Class<vx::vxTextMeshHeight>()
        .Class<vx::vxTextMeshSize>()
        .Class<vx::vxTextMeshUtility>()
        .Class<vx::vxInterpolate>()
        .Class<vx::vxInterpolate::EaseType>()
        .Class<vx::vxInterpolate::EaseFunction>()
        .Class<vx::vxInterpolate::TransformToPositionFunction>()
        .Class<vx::vxInterpolate::PositionToPositionFunction>()
        .Class<vx::vxTransition>()
        .Class<vx::vxTransitionTemplate>()
        .Class<vx::vxInterpolator>()
        .Class<vx::vxFloatInterpolator>()
        .Class<vx::vxInterpolatorTemplate>()
        .Class(vx::vxInterpolationDefinition())
        .Class<vx::vxInterpolation<vx::vxFloatInterpolator>>()
        .Class<vx::vxFloatInterpolation>()
        .Class<vx::vxFloatInterpolationTemplate>()
        .Class<vx::vxAnimationTransition>()
        .Class<vx::vxAnimatorTransition>()
        .Class<vx::vxVolumeTransition_AudioSource>()
        .Class<vx::vxTransformUtility>()
        .Class<vx::vxButton>()
        .Class<vx::vxButton::EButtonType>()
        .Class<vx::vxButton::OnButtonDelegate>()
        .Class<vx::vxButton::OnStateChangeDelegate>()
        .Class<vx::vxButton::OnToggleDelegate>()
        .Class<vx::vxButton::HoldParameters>()
        .Class<vx::vxButton::RepeatParameters>()
        .Class<vx::vxButton::CancelParameters>()
        .Class<vx::ButtonActionTrigger_OnClick>()
        .Class<vx::ButtonActionTrigger_OnDown>()
        .Class<vx::ButtonActionTrigger_OnHold>()
        .Class<vx::ButtonActionTrigger_OnUp>()
        .Class<vx::ControlUIButtonWithVXButton>()
        .Class<vx::vxInputButtonMapping>()
        .Class<vx::vxInputButtonMapping_KeyCode>()
        .Class<vx::vxInputButtonMapping_Axis>()
        .Class<vx::vxInputButtonMapping_Axis::EAxisDirection>()
        .Class<vx::vxInputButtonMappingList>()
        .Class<vx::vxInputMappingScheme>()
        .Class<vx::vxInputManager>()
        .Class<vx::vxInputMappingSchemeSelector_Base>()
        .Class<vx::vxInputMappingSchemeSelector_Always>()
        .Class<vx::vxInputMappingSchemeSelector_ByRuntimePlatform>()
        .Class<vx::vxControlNavigator_Control>()
        .Class<vx::vxControlNavigator_Control::OnSelectDelegate>()
        .Class<vx::vxControlNavigator_Control::OnTransitionToDelegate>()
        .Class<vx::vxControlNavigator_Control::Transition>()
        .Class<vx::vxControlNavigator>()
        .Class<vx::vxControlNavigator::TransitionInput>()
        .Class<vx::vxControlNavigator_ChildControlSelectionOverride>()
        .Class<vx::vxControlNavigator_ChildControlSelectionOverride::ChildControlSelectionOverride>()
        .Class<vx::vxControlNavigator_ControlSelection_Activation>()
        .Class<vx::vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation>()
        .Class<vx::vxControlNavigator_UnselectOnPress>()
        .Class<vx::EPolygonPrimitive>()
        .Class<vx::vxPolygon2D>()
        .Class<vx::vxPolygon2D::PolygonCollisionResult>()
        .Class<vx::vxPolygon2DWithTransform>()
        .Class<vx::vxPolygonShape>()
        .Class<vx::vxRectangle>()
        .Class<vx::vxRectangleShape>()
        .Class<vx::vxSegment1DUtility>()
        .Class<vx::vxSegment3DUtility>()
        .Class<vx::EScreenScalarUnit>()
        .Class<vx::EScreenScalarUseOrientation>()
        .Class<vx::EScreenDocking>()
        .Class<vx::vxScreenScalarUtility>()
        .Class<vx::vxScreenVector2Utility>()
        .Class<vx::vxScreenRectangleUtility>()
        .Class<vx::vxScreenDockingUtility>()
        .Class<vx::vxScreenScalar>()
        .Class<vx::vxScreenVector2>()
        .Class<vx::vxScreenRectangle>()
        .Class<vx::E2DSpaceAxis>()
        .Class<vx::E3DSpaceAxis>()
        .Class<vx::vx2DSpaceUtility>()
        .Class<vx::vx3DSpaceUtility>()
        .Class<vx::vx2DUtility>()
        .Class<Angle2DUtility>()
        .Class<vx::vxApproximationUtility>()
        .Class<vx::vxAABBUtility>()
        .Class<vx::vxRectUtility>()
        .Class<vx::vxColorUtility>()
        .Class<vx::vxDelegateUtility>()
        .Class<vx::vxColorContainer>()
        .Class<vx::vxFloatContainer>()
        .Class<ForceAnimatorUpdateInPause>()
        .Class<ForceAnimatorUpdateOnEnable>()
        .Class<vx::vxTransparencySortMode>()
        .Class<SetApplicationTargetFramerate>()
        .Class<BoxCollider2DGizmo>()
        .Class<CameraGizmo>()
        .Class<vx::vxGizmoUtility>()
        .Class<vx::EGUILayoutOrientation>()
        .Class<vx::vxGUILayoutUtility>()
        .Class<vx::vxTouchZoneBase>()
        .Class<vx::vxTouchZone_Collider2D>()
        .Class<vx::vxTouchZone_RectangleShape>()
        .Class<vx::vxTouchZone_ScreenRectangle>()
        .Class<vx::vxTouchZone_TransformedPolygon>()
        .Class<vx::vxTouchZone_TransformedRectangle>()
        .Class<vx::ETouchStartMode>()
        .Class<vx::ETouchUsageMode>()
        .Class<vx::ETouchEndMode>()
        .Class<vx::ETouchCancelationMode>()
        .Class<vx::ETouchTransfertMode>()
        .Class<vx::ETouchEndType>()
        .Class<vx::ETouchInstigator>()
        .Class<vx::vxTouch>()
        .Class<vx::vxTouchUtility>()
        .Class<vx::vxTouchButtonController>()
        .Class<vx::vxTouchButtonController::OnSwipeDelegate>()
        .Class<vx::vxTouchButtonController::AfterUpdateDelegate>()
        .Class<vx::vxTouchButtonController::SwipeParameters>()
        .Class<vx::vxTouchButtonController::HoldParameters>()
        .Class<vx::vxTouchButtonController::ClickCountRules>()
        .Class<vx::vxTouchButtonController::ClickFilter>()
        .Class<vx::vxTouchButtonController::TouchInfos>()
        .Class<vx::vxTouchControllerScheduler>()
        .Class<vxTouchUsageManager>()
        .Class<vx::vxTouchLayer>()
        .Class<vx::vxInputLayer>()
        .Class<vx::vxKeyButtonController>()
        .Class<vx::vxButtonHubController>()
        .Class<vx::vxDraggingHandle>()
        .Class<vx::vxDraggingHandle::OnDraggingDelegate>()
        .Class<vx::vxDraggingMover>()
        .Class<Vector2DUtility>();
    // A second statement on the same builder, because the chain above has ended; these entries
    // join the same assembly, and the split makes no difference to what is registered. Enums use
    // the same form as classes: vxESnapType and vxESnapMode are made known to Oxbind by the
    // OXBIND_ENUM lines at the end of vxSnapUtility.h. The two CollisionDelegate entries are not
    // duplicates, since each is nested in a different notifier and is therefore a type of its own.
    // The same goes for the two HoldParameters in the first chain, one in vxButton and one in
    // vxTouchButtonController.
    assembly.Class<Attraction_Position_SmoothDamp>()
        .Class<Attraction_Position_OffsetSmoothDamp>()
        .Class<Attraction_Rigidbody_RadialForce>()
        .Class<RadialForce>()
        .Class<RadialForce::GizmoOptions>()
        .Class<vx::vxSnapAnchor>()
        .Class<vx::vxESnapType>()
        .Class<vx::vxESnapMode>()
        .Class<vx::vxSnapResult>()
        .Class<vx::vxSnapUtility>()
        .Class<vx::PositionsSnapshot>()
        .Class<vx::PositionsSnapshot::SnapshotItem>()
        .Class<vx::vxPrefabBuilderUtility>()
        .Class<Physics2D_CollisionNotifier_OnCollisionEnter2D>()
        .Class<Physics2D_CollisionNotifier_OnCollisionEnter2D::CollisionDelegate>()
        .Class<Physics2D_CollisionNotifier_OnTriggerEnter2D>()
        .Class<Physics2D_CollisionNotifier_OnTriggerEnter2D::CollisionDelegate>();
    // Gets the same builder, so whatever it registers belongs to this assembly too and follows the
    // entries above. Its types are not spelled out in this function, so look there before adding a
    // mesh class to a chain, or the class could end up registered twice.
    RegisterVXMeshClasses(assembly);
}
