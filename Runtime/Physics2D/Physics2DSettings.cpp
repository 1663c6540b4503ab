/*
 * Keeps the project's 2D physics values and pushes them into Box2D. Values come from the defaults
 * or from Transfer; CheckConsistency brings the numbers into range without touching Box2D, and
 * AwakeFromLoad copies gravity to the world and the tuning values to the shared Box2DTuning.
 * Angles are held in degrees here and become radians on the way to the tuning. The iteration
 * counts, query switches and layer matrix are not pushed: they stay here to be read.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(Physics2DSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Physics2DSettings)

namespace
{
const float kDegreesToRadians = 0.017453292F;
const float kMinTuning = 0.0001F;
const float kMaxTuning = 1000000.0F;

// A NaN gives the least value, 0.0001, like a value below it: Box2D's solver divides by several.
void ClampTuning(float& value, float upper)
{
    // The test is negated because a comparison with NaN is false: `value < kMinTuning` would let a
    // NaN through. With the upper limit 1000000, 0 becomes 0.0001 and 2000000 becomes 1000000.
    if (!(value >= kMinTuning))
        value = kMinTuning;
    else if (value > upper)
        value = upper;
}

// Box2D 2.4 keeps the restitution threshold per fixture and per contact, where the settings'
// world reads one value: every fixture and contact takes the new one.
void ApplyVelocityThreshold(float threshold)
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    // Fixtures go first, since a contact's reset mixes its threshold from the two fixtures it
    // joins; the other way round the contacts would keep the old value.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(threshold);
    for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
        contact->ResetRestitutionThreshold();
}
} // namespace

Physics2DSettings* GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(kPhysics2DSettings));
}

void Physics2DSettings::InitializeClass()
{
    // Lets data stored under m_DeleteStopsCallbacks load into the field that Transfer names
    // m_ChangeStopsCallbacks.
    RegisterAllowNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    InitializePhysics2DManager();
}

void Physics2DSettings::CleanupClass()
{
    CleanupPhysics2DManager();
}

Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    InitializeDefaults();
}

// Shared by the constructor and Reset, so both also write the shared Box2D tuning at once. Gravity
// only changes in the field here; the world gets it from UpdateBox2DGravity.
void Physics2DSettings::InitializeDefaults()
{
    m_Gravity = Vector2f(0.0F, -9.81F);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0F;
    m_MaxLinearCorrection = 0.2F;
    m_MaxAngularCorrection = 8.0F;
    m_MaxTranslationSpeed = 100.0F;
    m_MaxRotationSpeed = 360.0F;
    m_MinPenetrationForPenalty = 0.01F;
    m_BaumgarteScale = 0.2F;
    m_BaumgarteTimeOfImpactScale = 0.75F;
    m_TimeToSleep = 0.5F;
    m_LinearSleepTolerance = 0.01F;
    m_AngularSleepTolerance = 2.0F;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    UpdateBox2DProperties();
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    InitializeDefaults();
}

// A remap pass deals only with object references, so of this class's fields it visits just the
// material. In the other passes the order of the calls is the order of the stored fields, which
// reading and writing share.
template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    else
    {
        transfer.Transfer(m_Gravity, "m_Gravity");
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
        transfer.Transfer(m_PositionIterations, "m_PositionIterations");
        transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
        transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
        transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
        transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
        transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
        transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
        transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
        transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
        transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
        // GetIgnoreLayerCollision and SetLayerCollisionMask check the layer but not the number of
        // rows, so a read must leave at least 32.
        if constexpr (TransferFunction::kIsReading)
        {
            // Rows a short stored matrix lacks collide with every layer.
            if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
                m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
        }
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Physics2DSettings)

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateBox2DGravity();
    UpdateBox2DProperties();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_VelocityIterations <= 1)
        m_VelocityIterations = 1;
    if (m_PositionIterations <= 1)
        m_PositionIterations = 1;
    ClampTuning(m_VelocityThreshold, kMaxTuning);
    ClampTuning(m_MaxLinearCorrection, kMaxTuning);
    ClampTuning(m_MaxAngularCorrection, kMaxTuning);
    ClampTuning(m_MaxTranslationSpeed, kMaxTuning);
    ClampTuning(m_MaxRotationSpeed, kMaxTuning);
    // This value becomes the polygon radius in UpdateBox2DProperties and has a much lower ceiling
    // than the others.
    ClampTuning(m_MinPenetrationForPenalty, 1.0F);
    ClampTuning(m_BaumgarteScale, kMaxTuning);
    ClampTuning(m_BaumgarteTimeOfImpactScale, kMaxTuning);
    ClampTuning(m_TimeToSleep, kMaxTuning);
    ClampTuning(m_LinearSleepTolerance, kMaxTuning);
    ClampTuning(m_AngularSleepTolerance, kMaxTuning);
}

void Physics2DSettings::UpdateBox2DProperties()
{
    Box2DTuning& tuning = GetBox2DTuning();
    tuning.polygonRadius = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    // Box2D works in radians: the default of 8 degrees becomes about 0.1396.
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    // The squares are stored beside the limits and must change with them: 100 gives 10000, and 360
    // degrees gives 6.283 radians and a square of about 39.48.
    tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tuning.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaugarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
    ApplyVelocityThreshold(tuning.velocityThreshold);
}

void Physics2DSettings::UpdateBox2DGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // A sleeping body is not integrated, so new gravity would not move it until something else
    // woke it. Bodies that are not dynamic or have gravity scale 0 do not feel gravity and are
    // left asleep, and zero gravity wakes nothing.
    if (m_Gravity.x == 0.0F && m_Gravity.y == 0.0F)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0F)
            body->SetAwake(true);
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    UpdateBox2DGravity();
}

void Physics2DSettings::SetDefaultMaterial(PhysicsMaterial2D* material)
{
    m_DefaultMaterial = material;
}

// A set bit means that the pair collides, so the answer is the inverse of bit layerB in layerA's
// row. Row 0xFFFFFFFB lacks bit 2: with layerB 2 the mask is 4, the AND gives 0 and the pair is
// ignored. A layer out of range logs an error and counts as not ignored.
bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    return (m_LayerCollisionMatrix[size_t(layerA)] & (1u << layerB)) == 0;
}

// Replaces one row and leaves the others as they are; a layer out of range is dropped without a
// message. Nothing is passed to Box2D from here.
void Physics2DSettings::SetLayerCollisionMask(int layer, uint32_t mask)
{
    if (layer >= 0 && layer < kLayerCount)
        m_LayerCollisionMatrix[size_t(layer)] = mask;
}
