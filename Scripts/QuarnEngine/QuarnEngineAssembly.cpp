#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/Color32.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Gradient.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/QuarnException.h"
#include "Scripts/QuarnEngine/QuarnString.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"
#include "Scripts/QuarnEngine/TrackedReference.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

void RegisterQuarnEngineAssembly(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine;
    assembly.Class<ReferenceData>()
        .Class<QuarnEngine::Object>()
        .Class<TrackedReference>()
        .Class<HideFlags>()
        .Class<WrapperlessIcall>()
        .Class<NotRenamedAttribute>()
        .Class<NotConvertedAttribute>()
        .Class<QuarnString>()
        .Class<QuarnException>()
        .Class<GameObject>()
        .Class<SendMessageOptions>()
        .Class<Component>()
        .Class<Transform>()
        .Class<Transform::Enumerator>()
        .Class<Space>()
        .Class<Behaviour>()
        .Class<MonoBehaviour>()
        .Class<ScriptableObject>()
        .Class<YieldInstruction>()
        .Class<Coroutine>();
    assembly.Class<Vector2>()
        .Class<Vector3>()
        .Class<Vector4>()
        .Class<Quaternion>()
        .Class<Matrix4x4>()
        .Class<Bounds>()
        .Class<Ray>()
        .Class<Plane>()
        .Class<Rect>()
        .Class<Color>()
        .Class<Color32>()
        .Class<Mathf>()
        .Class<Random>()
        .Class<LayerMask>()
        .Class<Gradient>()
        .Class<GradientColorKey>()
        .Class<GradientAlphaKey>();
    assembly.Class<Physics>()
        .Class<RaycastHit>()
        .Class<ForceMode>()
        .Class<Rigidbody>()
        .Class<Collider>()
        .Class<BoxCollider>()
        .Class<TerrainCollider>()
        .Class<Physics2D>()
        .Class<RaycastHit2D>()
        .Class<Collider2D>()
        .Class<Rigidbody2D>();
}
