#include "Scripts/VX/VXAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/VX/Activation/Activation.h"
#include "Scripts/VX/Containers/vxMultiValueDictionary.h"
#include "Scripts/VX/Containers/vxReference_OneOwner_Object.h"
#include "Scripts/VX/Containers/vxSpriteContainer.h"
#include "Scripts/VX/Templates/SingletonTemplates.h"
#include "Scripts/VX/Layer/LayerGroup.h"
#include "Scripts/VX/Layer/vxLayerUtility.h"
#include "Scripts/VX/Scene/Quality.h"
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
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"

void RegisterVXAssembly(Oxbind::AssemblyBuilder& assembly)
{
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
        .Class<vx::vxVolumeTransition_AudioSource>();
}
