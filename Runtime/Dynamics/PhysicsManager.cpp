/*
 * Drives the physics kit through module globals: one SDK, an active scene that is stepped, and an
 * inactive scene. Class initialisation makes them and hooks the manager's steps into the player
 * loop. FixedUpdate simulates, writes the new poses into the transforms and then delivers the
 * recorded reports; Update smooths the poses of listed bodies between fixed steps, and
 * ResetInterpolatedTransformPosition puts the simulated ones back. After a scene unload an empty
 * active scene is replaced, so whatever was set on it must be applied again. Settings live partly
 * in the manager and partly only in the kit's parameters.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Internal/ClothingScenes.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsQueries.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SystemInfo.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(PhysicsManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(PhysicsManager)

namespace
{
const int kLayerCount = 32;
const uint32_t kAllLayers = 0xFFFFFFFFu;
const int kKitDebugWarning = 206;

// The kit's memory comes from the engine's allocator under the physics label.
class NovodexAllocator : public PhysicsKit::UserAllocator
{
public:
    // Blocks are aligned to 16 bytes, and realloc must ask for the same alignment so that a block
    // keeps it when it grows.
    void* malloc(size_t size) override { return QUARN_MALLOC_ALIGNED(kMemPhysics, size, 16); }
    void* realloc(void* memory, size_t size) override { return QUARN_REALLOC_ALIGNED(kMemPhysics, memory, size, 16); }
    void free(void* memory) override { QUARN_FREE(kMemPhysics, memory); }
};

// The kit's reports go to the engine's log; its debug warnings are dropped.
class ErrorStream : public PhysicsKit::UserErrorStream
{
public:
    void reportError(int code, const char* message, const char* file, int line) override
    {
        if (code != kKitDebugWarning)
            DebugStringToFile(message, 0, file, line, kError);
    }
    int reportAssertViolation(const char* message, const char* file, int line) override
    {
        DebugStringToFile(message, 0, file, line, kAssert);
        return 0;
    }
    void print(const char* message) override { DebugStringToFile(message, 0, "", 0, kLog); }
};

NovodexAllocator gNovodexAllocator;
ErrorStream gErrorStream;
// Outside start, end and renewal, both scenes exist whenever the SDK does. That is why most
// methods test only gDynamicsSDK before they use a scene; it stays null when the kit could not be
// created.
PhysicsKit::SDK* gDynamicsSDK = nullptr;
PhysicsKit::Scene* gDynamicsScene = nullptr;
PhysicsKit::Scene* gInactiveDynamicsScene = nullptr;

// A hook slot's entry: the manager's step when a manager exists.
template<void (PhysicsManager::*Step)()>
void ManagerHook()
{
    // The step is a template argument, so each instantiation is a plain function without state
    // that fits a callback slot. It also has one fixed address, which lets CleanupClass unregister
    // exactly what InitializeClass registered.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        (manager->*Step)();
}

// Both halves of the cloth update run back to back in a single slot, so the second finishes what
// the first started before the player loop goes on.
void SkinnedClothHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->UpdateSkinnedClothes();
        manager->FinishUpdatingSkinnedClothes();
    }
}

// Friction of kit material 0 when the project names no default material: 0.6 sliding and at rest,
// with the other values left as MaterialDesc sets them.
PhysicsKit::MaterialDesc DefaultMaterialZero()
{
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = 0.6F;
    desc.staticFriction = 0.6F;
    return desc;
}

// The actor test must come first: a body without an actor counts as not awake and is never asked
// whether it sleeps.
bool IsAwake(const Rigidbody& body)
{
    return body.GetActor() != nullptr && !body.IsSleeping();
}

// Fields stored only in the kit: read into the kit at once, written from what the kit holds.
template<class TransferFunction>
void TransferKitParameter(TransferFunction& transfer, const char* name, int parameter, float fallback, float (*toStored)(float),
                          float (*toKit)(float))
{
    // A remap pass visits object references only, and these parameters are plain floats, so there
    // is nothing to do.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        // The value starts from the kit's current setting in the stored form. If a read leaves it
        // untouched, the kit simply gets its own setting back. Without an SDK the fallback is what
        // gets written.
        float value = gDynamicsSDK != nullptr ? toStored(gDynamicsSDK->getParameter(parameter)) : fallback;
        transfer.Transfer(value, name);
        if constexpr (TransferFunction::kIsReading)
        {
            if (gDynamicsSDK != nullptr)
                gDynamicsSDK->setParameter(parameter, toKit(value));
        }
    }
}

float Same(float value)
{
    return value;
}
float Negated(float value)
{
    return -value;
}
// Sleep limits are stored as speeds but kept squared in the kit: a stored 0.15 is set as 0.0225,
// and SquareRoot turns it back into 0.15 on writing. The two functions must stay inverses, or each
// load and save would shift the setting.
float Squared(float value)
{
    return value * value;
}
float SquareRoot(float value)
{
    return std::sqrt(value);
}
} // namespace

PhysicsKit::SDK* GetDynamicsSDK()
{
    return gDynamicsSDK;
}

PhysicsKit::Scene* GetDynamicsScene()
{
    return gDynamicsScene;
}

PhysicsKit::Scene* GetInactiveDynamicsScene()
{
    return gInactiveDynamicsScene;
}

// Dereferences without a check, so it is only for callers that know a manager is in the context.
// Others take GetPhysicsManagerPtr and test it for null, as the hooks do.
PhysicsManager& GetPhysicsManager()
{
    return *GetPhysicsManagerPtr();
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(kPhysicsManager));
}

// ---- Module start and end ----------------------------------------------------------------------

void PhysicsManager::InitializeClass()
{
    // Data stored under the name m_BounceTreshold is accepted for the field that Transfer calls
    // m_BounceThreshold.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    InitializePhysicsModule();
    InitializeRaycastInterface();
    gDynamicsSDK = PhysicsKit::CreatePhysicsSDK(PhysicsKit::kSDKVersion, &gNovodexAllocator, &gErrorStream, PhysicsKit::SDKDesc());
    // A failed creation is logged and the program carries on without physics. The hooks below are
    // installed all the same, which is why the steps that touch a scene test the SDK themselves.
    if (gDynamicsSDK == nullptr)
        DebugStringToFile("Couldn't load physics", 0, "", __LINE__, kOutOfMemoryError);
    else
    {
        gDynamicsSDK->setParameter(PhysicsKit::kParamImprovedSpringSolver, 0.0F);
        // Needs the SDK, and comes before any manager is constructed to use it: the constructor
        // installs its reports and sets material 0 on this scene.
        CreateDynamicsScene();
        CharacterController::CreateControllerManager();
    }
    gPlayerLoopCallbacks[kPhysicsFixedUpdate] = &ManagerHook<&PhysicsManager::FixedUpdate>;
    gPlayerLoopCallbacks[kPhysicsUpdate] = &ManagerHook<&PhysicsManager::Update>;
    gPlayerLoopCallbacks[kPhysicsRefreshWhenPaused] = &ManagerHook<&PhysicsManager::RefreshWhenPaused>;
    gPlayerLoopCallbacks[kPhysicsSkinnedClothUpdate] = &SkinnedClothHook;
    gPlayerLoopCallbacks[kPhysicsResetInterpolatedTransformPosition] = &ManagerHook<&PhysicsManager::ResetInterpolatedTransformPosition>;
    GlobalCallbacks::Get().didUnloadScene.Register(&ManagerHook<&PhysicsManager::RecreateScene>);
}

// Tears down in dependency order: reports, materials, joints, colliders, controllers and bodies
// let go of their kit objects while the scenes still exist, then the scenes go, and the SDK last.
void PhysicsManager::CleanupClass()
{
    GlobalCallbacks::Get().didUnloadScene.Unregister(&ManagerHook<&PhysicsManager::RecreateScene>);
    CleanupRaycastInterface();
    CleanupPhysicsModule();
    if (gDynamicsSDK == nullptr)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CleanupReports();
    // The saved descriptions are dropped here. The call serves to release the kit materials and
    // clear the pointers to them while the active scene is alive.
    std::vector<PhysicMaterial*> materials;
    std::vector<PhysicsKit::MaterialDesc> descriptions;
    ReleaseMaterials(materials, descriptions);
    // Joints, colliders and bodies that outlive the kit must not keep kit objects of released scenes.
    std::vector<Object*> joints;
    Object::FindObjectsOfType(ClassID_Joint, &joints, false);
    // A stand-in class of the same id (a build without joints) is left alone.
    for (Object* object : joints)
        if (Quarn::Joint* joint = dynamic_cast<Quarn::Joint*>(object))
            joint->Cleanup();
    std::vector<Object*> colliders;
    Object::FindObjectsOfType(ClassID_Collider, &colliders, false);
    for (Object* collider : colliders)
        static_cast<Collider*>(collider)->Cleanup();
    CharacterController::CleanupControllerManager();
    std::vector<Object*> bodies;
    Object::FindObjectsOfType(ClassID_Rigidbody, &bodies, false);
    for (Object* body : bodies)
        static_cast<Rigidbody*>(body)->CleanupInternal(false);
    ReleaseClothingScenes();
    gDynamicsSDK->releaseScene(*gDynamicsScene);
    gDynamicsSDK->releaseScene(*gInactiveDynamicsScene);
    // Cleared so that code running later sees null from the getters instead of a released scene.
    gDynamicsScene = nullptr;
    gInactiveDynamicsScene = nullptr;
    gDynamicsSDK->release();
    gDynamicsSDK = nullptr;
}

void CreateDynamicsScene()
{
    PhysicsKit::SceneDesc desc;
    // No kit simulation thread: the scene is stepped by the thread that calls simulate.
    desc.flags = PhysicsKit::kSceneEnableMultithread;
    // Made once and kept: RecreateScene releases only the active scene, so on a renewal this test
    // skips the inactive one.
    if (gInactiveDynamicsScene == nullptr)
        gInactiveDynamicsScene = gDynamicsSDK->createScene(desc);
    gDynamicsScene = gDynamicsSDK->createScene(desc);
    // A starting value only. The manager's AwakeFromLoad replaces it with the project's gravity.
    gDynamicsScene->setGravity(PhysicsKit::Vec3{0.0F, -9.81F, 0.0F});
    gDynamicsScene->setTiming(1.0F, 8, PhysicsKit::kTimeStepVariable);
    // Contact reports only for pairs in which some receiver listens.
    const uint32_t reportFlags[3] = {0, 0x6, 0xE};
    // A pair gets the union of what its two groups ask for: groups 0 and 0 give 0, so no report; 0
    // and 1 give 0x6; 1 and 2 give 0x6 | 0xE = 0xE. Both orders of each pair are set.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            gDynamicsScene->setActorGroupPairFlags(i, j, reportFlags[i] | reportFlags[j]);
    // Two materials, one plain and one without friction, are made straight after the scene and
    // before any PhysicMaterial gets its own. Their place in the order of creation is thus the
    // same in every active scene.
    PhysicsKit::MaterialDesc material;
    gDynamicsScene->createMaterial(material);
    material.flags = PhysicsKit::kMaterialDisableFriction;
    gDynamicsScene->createMaterial(material);
    ResetClothingScenes(systeminfo::GetProcessorCount());
}

// ---- Settings ----------------------------------------------------------------------------------

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Gravity(0.0F, -9.81F, 0.0F)
    , m_SolverIterationCount(6)
    , m_RaycastsHitTriggers(true)
    , m_LayerCollisionMatrix(kLayerCount, kAllLayers)
    , m_TransformMessageEnabled(true)
    , m_CachedDefaultMaterial(nullptr)
    , m_RecordedContactCount(0)
    , m_ImmediateDestructionWasDisabled(false)
    , m_SmoothedClothDeltaTime(0.0F)
    , m_ClothJobGroup(-1)
    , m_SkinnedClothRenderers(kMemPhysics)
{
    // Collected once, since SetTransformMessageEnabled goes through these class IDs several times
    // per frame.
    Object::FindAllDerivedClasses(ClassID_Collider, m_ColliderClassIDs, true);
    if (gDynamicsSDK == nullptr)
        return;
    CreateReports();
    gDynamicsSDK->setParameter(PhysicsKit::kParamSkinWidth, 0.01F);
    gDynamicsSDK->setParameter(PhysicsKit::kParamContinuousCD, 1.0F);
    gDynamicsSDK->setParameter(PhysicsKit::kParamCCDEpsilon, 0.01F);
    SetupDefaultMaterial();
}

PhysicsManager::~PhysicsManager()
{
    // Only the manager in the context installed its reports on the scene.
    if (GetDynamicsScene() != nullptr && GetDynamicsScene()->getUserContactReport() != nullptr &&
        (GetPhysicsManagerPtr() == this || GetPhysicsManagerPtr() == nullptr))
        CleanupReports();
    // The lists link nodes they do not own; an interpolation info, for one, belongs to its body.
    // They are emptied, and no body is deleted.
    m_InterpolatedBodies.clear();
    for (List<Rigidbody>& list : m_SortedBodies)
        list.clear();
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kSettingsFieldMask);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingsFieldMask);
    // The project stores the bounce threshold as a positive number and the kit holds it negative:
    // a stored 2 is set as -2 and written back as 2.
    TransferKitParameter(transfer, "m_BounceThreshold", PhysicsKit::kParamBounceThreshold, 2.0F, &Negated, &Negated);
    TransferKitParameter(transfer, "m_SleepVelocity", PhysicsKit::kParamDefaultSleepLinVelSquared, 0.15F, &SquareRoot, &Squared);
    TransferKitParameter(transfer, "m_SleepAngularVelocity", PhysicsKit::kParamDefaultSleepAngVelSquared, 0.14F, &SquareRoot, &Squared);
    TransferKitParameter(transfer, "m_MaxAngularVelocity", PhysicsKit::kParamMaxAngularVelocity, 7.0F, &Same, &Same);
    TransferKitParameter(transfer, "m_MinPenetrationForPenalty", PhysicsKit::kParamSkinWidth, 0.01F, &Same, &Same);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
        transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
        // Pads after the single-byte bool so that the matrix starts on an aligned position.
        // Reading and writing both pass here, so the layout matches.
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
        if constexpr (TransferFunction::kIsReading)
        {
            // Stored counts are forced into 1 to 100: 0 becomes 1 and 250 becomes 100.
            m_SolverIterationCount = m_SolverIterationCount < 1 ? 1 : (m_SolverIterationCount > 100 ? 100 : m_SolverIterationCount);
            // Rows a short stored matrix lacks collide with every layer.
            if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
                m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
        }
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(PhysicsManager)

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (gDynamicsSDK == nullptr)
        return;
    // Pushes the loaded fields into the active scene. RecreateScene calls this method too, because
    // a new scene knows neither the project's gravity nor its layer matrix.
    gDynamicsScene->setGravity(ToKit(m_Gravity));
    SetupCollisionLayerMatrix();
    // Material 0 is shared by the whole scene, so only the manager registered in the context may
    // write it.
    if (GetManagerPtrFromContext(kPhysicsManager) == this)
        SetupDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (gDynamicsSDK == nullptr)
        return;
    // Changes the fields only. The scene takes gravity and the matrix over at the next
    // AwakeFromLoad, while the skin width goes to the kit at once, as no field holds it.
    m_Gravity = Vector3f(0.0F, -9.81F, 0.0F);
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    m_SolverIterationCount = 6;
    gDynamicsSDK->setParameter(PhysicsKit::kParamSkinWidth, 0.01F);
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (gDynamicsScene != nullptr)
        gDynamicsScene->setGravity(ToKit(gravity));
}

uint32_t PhysicsManager::GetLayerCollisionRow(int layer) const
{
    // The cast turns a negative layer into a huge number, so -1 fails the size test just like a
    // row past the end, and both collide with every layer.
    return size_t(layer) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[size_t(layer)] : kAllLayers;
}

void PhysicsManager::SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix)
{
    m_LayerCollisionMatrix = matrix;
    if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
        m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    if (gDynamicsSDK != nullptr)
        SetupCollisionLayerMatrix();
}

// Bit j of row i says whether layers i and j collide. Since j starts at i, the pair 3 and 8 is
// decided by bit 8 of row 3, and bit 3 of row 8 is never read. A matrix that is not symmetric
// therefore follows its lower-numbered row.
void PhysicsManager::SetupCollisionLayerMatrix()
{
    // Only the upper triangle: the kit's flags are symmetric.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            gDynamicsScene->setGroupCollisionFlag(uint16_t(i), uint16_t(j), ((GetLayerCollisionRow(i) >> j) & 1u) != 0);
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = material;
    if (gDynamicsSDK != nullptr)
        SetupDefaultMaterial();
}

// Resolves the reference once and caches the pointer for GetCachedDefaultMaterial. Material 0 is
// overwritten in place rather than replaced, so its index does not change.
void PhysicsManager::SetupDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial;
    if (m_CachedDefaultMaterial != nullptr)
        m_CachedDefaultMaterial->CopyMaterialToDefault();
    else
        gDynamicsScene->getMaterialFromIndex(0)->loadFromDesc(DefaultMaterialZero());
}

// ---- Stepping ----------------------------------------------------------------------------------

void PhysicsManager::FixedUpdate()
{
    if (gDynamicsSDK == nullptr)
        return;
    // Before the step, keep the pose each interpolated body starts from; Update blends from it to
    // the pose after the step. Taken after simulate, both ends would be equal and the body would
    // jump from step to step. Extrapolated bodies need no start pose.
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        info.disabled = 0;
        if (info.body->GetInterpolation() == Rigidbody::kInterpolate && info.body->GetActor() != nullptr)
        {
            info.position = info.body->GetPosition();
            info.rotation = info.body->GetRotation();
        }
    }
    gInactiveDynamicsScene->flushCaches();
    gDynamicsScene->simulate(GetTimeManager().GetFixedDeltaTime());
    gDynamicsScene->flushStream();
    // Waits for the step to finish. The kit's reports are recorded during this call, and the poses
    // read below are the new ones.
    gDynamicsScene->fetchResults(true);

    // Recorded colliders and bodies stay valid until the reports are delivered: the write-back's
    // velocity messages reach scripts too.
    m_ImmediateDestructionWasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    // The poses come from the kit itself, so colliders must not take these transform changes for
    // moves made from outside.
    SetTransformMessageEnabled(false);
    // Lists run from the shallowest depth to the deepest. A parent is placed before its children,
    // since moving it afterwards would carry along children already set to their simulated pose.
    for (List<Rigidbody>& list : m_SortedBodies)
    {
        for (ListNode<Rigidbody>* node = list.begin(); node != list.end(); node = node->GetNext())
        {
            Rigidbody& body = *node->GetData();
            if (!IsAwake(body) || body.IsPoseFromTransform())
                continue;
            GameObject& gameObject = body.GetGameObject();
            const PhysicsKit::Pose pose = body.GetActor()->getGlobalPose();
            gameObject.GetComponentTransform().SetPositionAndRotationSafe(FromKit(pose.position), FromKit(pose.orientation));
            // The message is built only for objects that listen. It points at a local variable, so
            // a receiver must copy the velocity if it wants to keep it past the call.
            if ((gameObject.GetSupportedMessages() & Quarn::kSupportsVelocityChange) != 0)
            {
                const Vector3f velocity = body.GetVelocity();
                MessageData data;
                data.SetPointer(&velocity, ClassID_Vector3f);
                gameObject.SendMessageAny(kDidVelocityChange, data);
            }
        }
    }
    // Back on before the reports are delivered, so that transforms moved by their receivers are
    // announced to colliders again.
    SetTransformMessageEnabled(true);
    ProcessRecordedReports();
}

void PhysicsManager::Update()
{
    SetTransformMessageEnabled(false);
    MessageHandler& handler = GameObject::GetMessageHandler();
    // Bodies are silenced as well as colliders: the poses set here are for display, and must not
    // be taken for a move of the body.
    handler.SetMessageEnabled(ClassID_Rigidbody, kTransformChanged.messageID, false);

    const TimeManager& time = GetTimeManager();
    // Both times narrowed first, as the 2D pass does.
    const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
    // Share of the fixed step that has passed, held within 0 to 1. With a step of 0.02, a fixed
    // time of 1.00 and a current time of 1.01, elapsed is 0.01 and t is 0.5.
    float t = elapsed / time.GetFixedDeltaTime();
    t = t < 0.0F ? 0.0F : (t > 1.0F ? 1.0F : t);

    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        Rigidbody& body = *info.body;
        // A new info starts out disabled, so its body is left alone until FixedUpdate has cleared
        // the mark.
        if (info.disabled != 0 || !IsAwake(body))
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Runs ahead of the last simulated pose at constant velocity. It uses elapsed and not
            // t, so the prediction is not cut off at one step.
            position = body.GetPosition() + body.GetVelocity() * elapsed;
            rotation = body.GetRotation();
            const Vector3f w = body.GetAngularVelocity();
            const float speed = Magnitude(w);
            // A body that hardly turns keeps its rotation; dividing by a speed near zero would
            // give no usable axis.
            if (speed > 1e-5F)
            {
                // Quaternions take half the angle: at 2 radians per second and 0.01 seconds the
                // body turns by 0.02, so half is 0.01. The turn is multiplied from the left
                // because the axis is in world space.
                const float half = speed * elapsed * 0.5F;
                const Vector3f axis = w / speed * std::sin(half);
                Quaternionf q(axis.x, axis.y, axis.z, std::cos(half));
                const float length = Magnitude(q);
                q = length < 1e-5F ? Quaternionf() : q / length;
                rotation = q * rotation;
            }
        }
        else if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            // Shows a pose between the last two simulated ones, so the picture trails the
            // simulation by up to one fixed step but never overshoots it.
            position = info.position * (1.0F - t) + body.GetPosition() * t;
            rotation = Slerp(info.rotation, body.GetRotation(), t);
        }
        else
            continue;
        body.GetGameObject().GetComponentTransform().SetPositionAndRotationSafe(position, rotation);
    }

    handler.SetMessageEnabled(ClassID_Rigidbody, kTransformChanged.messageID, true);
    SetTransformMessageEnabled(true);
}

// Undoes Update's smoothing by giving each awake listed body its simulated pose again. No
// notification is sent, as the body itself has not moved.
void PhysicsManager::ResetInterpolatedTransformPosition()
{
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin(); node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        Rigidbody& body = *node->GetData()->body;
        if (IsAwake(body))
            body.GetGameObject().GetComponentTransform().SetPositionAndRotationSafeWithoutNotification(body.GetPosition(), body.GetRotation());
    }
}

void PhysicsManager::RefreshWhenPaused()
{
    if (gDynamicsSDK == nullptr)
        return;
    // A step of zero length: no simulated time passes, but the kit works through pending changes
    // and its reports are delivered. Poses are not written back to transforms.
    gDynamicsScene->simulate(0.0F);
    gDynamicsScene->flushCaches();
    gDynamicsScene->flushStream();
    gDynamicsScene->fetchResults(true);
    m_ImmediateDestructionWasDisabled = GetDisableImmediateDestruction();
    ProcessRecordedReports();
}

// ---- Scene renewal -----------------------------------------------------------------------------

void PhysicsManager::ReleaseMaterials(std::vector<PhysicMaterial*>& materials, std::vector<PhysicsKit::MaterialDesc>& descriptions)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(ClassID_PhysicMaterial, &found, false);
    materials.clear();
    descriptions.clear();
    for (Object* object : found)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(object);
        materials.push_back(material);
        // Pushed even for a material without a kit object, which keeps both vectors the same
        // length; such a material is then represented by a default description.
        descriptions.push_back(PhysicsKit::MaterialDesc());
        if (PhysicsKit::Material* kitMaterial = material->GetKitMaterial())
        {
            // Saved before the release, as the kit material is gone afterwards.
            kitMaterial->saveToDesc(descriptions.back());
            gDynamicsScene->releaseMaterial(*kitMaterial);
        }
        material->SetKitMaterial(nullptr, material->GetMaterialIndex());
    }
}

void PhysicsManager::RecreateScene()
{
    if (gDynamicsSDK == nullptr)
        return;
    // Renewal happens only when the active scene is empty. A single remaining actor, static shape
    // or joint keeps the old scene, because releasing it would take away objects still in use.
    if (gDynamicsScene->getNbActors() != 0 || gDynamicsScene->getNbStaticShapes() != 0 || gDynamicsScene->getNbJoints() != 0)
        return;
    std::vector<PhysicMaterial*> materials;
    std::vector<PhysicsKit::MaterialDesc> descriptions;
    ReleaseMaterials(materials, descriptions);
    // Bodies that outlive the kit must not keep actors of released scenes.
    std::vector<Object*> bodies;
    Object::FindObjectsOfType(ClassID_Rigidbody, &bodies, false);
    for (Object* body : bodies)
        static_cast<Rigidbody*>(body)->CleanupInternal(false);
    // The reports are attached to the scene, so they come off before it is released and go onto
    // the new one once it exists.
    CleanupReports();
    gDynamicsSDK->releaseScene(*gDynamicsScene);
    gDynamicsScene = nullptr;
    CreateDynamicsScene();
    CreateReports();
    for (size_t i = 0; i < materials.size(); ++i)
    {
        PhysicMaterial& material = *materials[i];
        // The new scene hands out its own indices, so pointer and index are stored together.
        // Shapes refer to a material by that index.
        if (PhysicsKit::Material* kitMaterial = gDynamicsScene->createMaterial(descriptions[i]))
            material.SetKitMaterial(kitMaterial, kitMaterial->getMaterialIndex());
        else
        {
            ErrorString(std::string("Invalid physics material ") + material.GetName());
            material.SetKitMaterial(nullptr, 0);
        }
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Last, as it applies gravity, the layer matrix and the default material to the new scene, the
    // latter possibly copied from a material restored above.
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

// ---- Bodies ------------------------------------------------------------------------------------

void PhysicsManager::AddBody(int depth, ListNode<Rigidbody>& node)
{
    // Depths up to 62 are filed as they are. From 63 on the message is logged and the body goes
    // into list 63, where bodies of different depth share one list and parent-first order is no
    // longer assured.
    if (depth >= kMaxSortedDepth - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kMaxSortedDepth - 1;
    }
    m_SortedBodies[depth].push_back(node);
}

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    MessageHandler& handler = GameObject::GetMessageHandler();
    // Switches the message for whole classes, not single colliders. It is a plain switch and not a
    // counter: a nested off and on pair would leave it on for the rest of the outer one.
    for (int classID : m_ColliderClassIDs)
        handler.SetMessageEnabled(classID, kTransformChanged.messageID, enabled);
    m_TransformMessageEnabled = enabled;
}
