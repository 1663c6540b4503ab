/*
 * Works out how many particles each legacy emitter owes per frame, appends them to its array and
 * has the shape classes fill them. Constructors register emitters in a process-wide list that the
 * static walk visits. TimedEmit turns the rate into a whole count, Emit grows the array,
 * CalcOffsets supplies launch velocity and rotation, and SetupNewParticles calls InitParticle for
 * each new element. The random streams are shared, so one extra draw shifts the values that later
 * draws from the same stream receive.
 */
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
constexpr float kMinFrameDeltaTime = 0.0001f;
constexpr float kMaxEnergy = 1e20f;
// A shape's energy is kept above 0, so every new particle lives at least this long.
constexpr float kMinStartEnergy = 0.0001f;

// x truncated to an unsigned count; NaN and values below 0 give 0, values past the range its top
// (the plain conversion is undefined for all of those).
unsigned TruncatedCount(float x)
{
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
    // here.
    if (!(x >= 0.0f))
        return 0u;
    if (x >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return unsigned(x);
}

std::vector<ParticleEmitter*>* gEmitters = nullptr;
Rand* gEmitterRandom = nullptr;
Rand* gAnimatorRandom = nullptr;
Rand* gMeshEmitterRandom = nullptr;

std::vector<ParticleEmitter*>& Emitters()
{
    // Created on demand, so the first emitter constructed needs no earlier set-up call.
    if (gEmitters == nullptr)
        gEmitters = new std::vector<ParticleEmitter*>();
    return *gEmitters;
}

float RandomRange(Rand& random, float lo, float hi)
{
    const float r = random.GetFloat();
    return lo + (hi - lo) * r;
}

Transform& TransformOf(Quarn::Component& component)
{
    return component.GetGameObject().GetComponentTransform();
}

template<class T>
T* Find(Quarn::GameObject& gameObject, int classID)
{
    return static_cast<T*>(gameObject.QueryComponentImplementation(classID));
}
} // namespace

Rand& GetEmitterRandom()
{
    if (gEmitterRandom == nullptr)
        gEmitterRandom = new Rand(5);
    return *gEmitterRandom;
}

Rand& GetAnimatorRandom()
{
    if (gAnimatorRandom == nullptr)
        gAnimatorRandom = new Rand(2);
    return *gAnimatorRandom;
}

Rand& GetMeshEmitterRandom()
{
    if (gMeshEmitterRandom == nullptr)
        gMeshEmitterRandom = new Rand(4);
    return *gMeshEmitterRandom;
}

IMPLEMENT_CLASS_HAS_INIT(ParticleEmitter)
IMPLEMENT_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_CLASS(MeshParticleEmitter)

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Particles(kMemParticles)
{
    std::vector<ParticleEmitter*>& list = Emitters();
    // The index always equals the emitter's place in the list, which lets the destructor erase
    // without a search.
    m_ListIndex = int(list.size());
    list.push_back(this);
}

ParticleEmitter::~ParticleEmitter()
{
    // An index of -1 means CleanupClass has already dropped the list, so there is nothing to
    // leave.
    if (m_ListIndex < 0 || gEmitters == nullptr)
        return;
    std::vector<ParticleEmitter*>& list = *gEmitters;
    // Keeps the order of the others: the walk is in list order.
    list.erase(list.begin() + m_ListIndex);
    // Emitters behind the gap moved down by one: erasing index 1 of three turns the last one's
    // index from 2 into 1.
    for (size_t i = size_t(m_ListIndex); i < list.size(); ++i)
        list[i]->m_ListIndex = int(i);
}

void ParticleEmitter::InitializeClass()
{
    // Fixed seeds restart the three streams at the same point each time the class is initialized.
    GetEmitterRandom().SetSeed(5);
    GetAnimatorRandom().SetSeed(2);
    GetMeshEmitterRandom().SetSeed(4);
}

void ParticleEmitter::CleanupClass()
{
    // Emitters that outlive the list must not index into it from their destructors.
    if (gEmitters != nullptr)
        for (ParticleEmitter* emitter : *gEmitters)
            emitter->m_ListIndex = -1;
    delete gEmitters;
    gEmitters = nullptr;
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr || gEmitters == nullptr)
        return;
    const float dt = time->GetDeltaTime();
    // A paused or near-zero frame updates nothing, so the emission remainder and the stored
    // positions stay as they were.
    if (dt < kMinFrameDeltaTime)
        return;
    // Scripts reached by collision messages may destroy or create emitters: walk the ids listed now.
    std::vector<int> ids;
    ids.reserve(gEmitters->size());
    for (ParticleEmitter* emitter : *gEmitters)
        ids.push_back(emitter->GetInstanceID());
    for (int id : ids)
    {
        // An emitter destroyed earlier in this walk no longer resolves and is skipped; one created
        // during the walk waits for the next.
        if (ParticleEmitter* emitter = dynamic_pptr_cast<ParticleEmitter>(Object::IDToPointerNoThreadCheck(id)))
            emitter->UpdateParticleSystem(dt);
    }
}

void ParticleEmitter::UpdateParticleSystem(float dt)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
        return;
    // Refreshed before the animator and collider receive it, so a setting changed since the last
    // frame already counts in this one.
    m_PrivateInfo.maxEmitterParticleSize = m_PrivateInfo.maxParticleSize = m_MaxSize;
    // NaN gives 0 too: it would make the largest particle size, and so the bounds, NaN.
    m_PrivateInfo.maxEnergy = m_MaxEnergy >= 0.0f ? std::min(m_MaxEnergy, kMaxEnergy) : 0.0f;
    m_PrivateInfo.useWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hadEverEmitted = true;
    m_PrivateInfo.isEmitting = m_Emit;

    ParticleAnimator* animator = Find<ParticleAnimator>(*gameObject, ClassID_ParticleAnimator);
    // A one-shot emitter refills whenever its array is empty. The animator is therefore asked
    // first: if it reports a coming autodestruction, no new burst is started.
    if (m_Emit &&
        !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->WillAutoDestructIfNoParticles(m_PrivateInfo)))
        TimedEmit(dt);
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_PrivateInfo, dt);

    // Taken while the emitter certainly exists. After the collider has run, the id lookup must
    // come before any member is touched, because this object may already be freed.
    const int id = GetInstanceID();
    if (WorldParticleCollider* collider = Find<WorldParticleCollider>(*gameObject, ClassID_WorldParticleCollider))
    {
        collider->UpdateParticleCollider(m_Particles, m_PrivateInfo, dt);
        // Its messages ran scripts, which may have destroyed this emitter or its game object.
        if (Object::IDToPointerNoThreadCheck(id) != this || (gameObject = GetGameObjectPtr()) == nullptr)
            return;
    }
    if (ParticleRenderer* renderer = Find<ParticleRenderer>(*gameObject, ClassID_ParticleRenderer))
        renderer->UpdateParticleRenderer();
}

// Computes this frame's particle count and emits it. The local reserve bounds how many particles
// can be alive together: the burst size for a one-shot emitter, otherwise the highest rate times
// the longest life.
void ParticleEmitter::TimedEmit(float dt)
{
    unsigned reserve;
    if (m_OneShot)
    {
        const float x = m_MaxEmission;
        // Adding a half rounds to the nearest whole burst, so 2.75 becomes 3.
        reserve = x > float(kMaxLegacyParticleCount) ? kMaxLegacyParticleCount : TruncatedCount(x + 0.5f);
    }
    else
    {
        const float x = m_MaxEmission * m_MaxEnergy;
        // Rounds up, so that a slow emitter still gets room: 0.5 per second with a life of 0.5
        // seconds gives 0.25, which becomes 1 where plain truncation would give 0.
        reserve = x > float(kMaxLegacyParticleCount) ? kMaxLegacyParticleCount + 1 : TruncatedCount(x + 0.99999994f);
    }
    if (reserve > m_Particles.capacity())
        m_Particles.reserve(reserve);

    const float r = GetEmitterRandom().GetFloat();
    // A draw of 0 gives the maximum rate and values towards 1 approach the minimum. The draw is
    // made even when nothing is emitted afterwards.
    float rate = m_MaxEmission * (1.0f - r) + m_MinEmission * r;
    if (float(reserve) < rate)
        rate = float(reserve);

    unsigned count = 0;
    if (m_OneShot)
    {
        count = m_Particles.empty() ? TruncatedCount(rate + 0.5f) : 0u;
    }
    else
    {
        // Fractions carry over between frames. At a steady 10 per second and a dt of 0.25, 2.5
        // particles are due: two are emitted and 0.5 is kept, so the next frame reaches 3.0 and
        // emits three.
        const float a = rate * dt + m_EmissionRemainder;
        count = TruncatedCount(a);
        // A NaN or infinite rate carries nothing: kept, it would stop the emission for good.
        m_EmissionRemainder = std::isfinite(a) ? a - float(count) : 0.0f;
    }
    // Capacity is the ceiling here: with room for 100 and 98 alive, a count of 5 becomes 2. The
    // three cut off are dropped, not added to the remainder.
    count = std::min(count, unsigned(m_Particles.capacity() - m_Particles.size()));

    if (m_UseWorldSpace)
    {
        // Shifted on every call, even when no particle is due, so the difference used by
        // CalcOffsets covers one frame of movement rather than the time since the last emission.
        m_PrevEmitterPos = m_EmitterPos;
        m_EmitterPos = TransformOf(*this).GetPosition();
    }
    else
    {
        m_PrevEmitterPos = m_EmitterPos = Vector3f::zero;
    }
    if (count >= 1)
        Emit(count, CalcInvDeltaTime(dt));
}

void ParticleEmitter::Emit(unsigned count, float invDeltaTime)
{
    if (count == 0)
        return;
    // Makes the previous position equal to the current one. Otherwise the first batch would
    // inherit a velocity from the jump between the initial position and where the emitter really
    // stands.
    if (m_ResetPosPending)
    {
        ResetEmitterPos();
        m_ResetPosPending = false;
    }
    const size_t oldSize = m_Particles.size();
    // The limit shortens a batch instead of refusing it: 16240 particles plus 50 gives 16250, so
    // ten are added.
    const size_t newSize = std::min(oldSize + count, size_t(kMaxLegacyParticleCount));
    if (newSize == oldSize)
        return;
    if (newSize > m_Particles.capacity())
        m_Particles.reserve(newSize);
    m_Particles.resize_initialized(newSize, Particle());
    Vector3f velocityOffset = Vector3f::zero;
    Matrix3x3f rotation;
    CalcOffsets(&velocityOffset, &rotation, invDeltaTime);
    SetupNewParticles(m_Particles, velocityOffset, rotation, unsigned(oldSize));
}

// World-space particles get the emitter's rotation and its own motion at launch. Particles in the
// emitter's space need neither, so the rotation is identity and the world velocity is turned into
// that space instead.
void ParticleEmitter::CalcOffsets(Vector3f* velocityOffset, Matrix3x3f* rotation, float invDeltaTime)
{
    Transform& transform = TransformOf(*this);
    if (m_UseWorldSpace)
    {
        // Read again because Emit is public and can run without TimedEmit. Moving 0.5 units in
        // 0.25 seconds is 2 units per second, of which a velocity scale of 0.05 passes on 0.1.
        m_EmitterPos = transform.GetPosition();
        QuaternionToMatrix(transform.GetRotation(), *rotation);
        *velocityOffset = rotation->MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                          (m_EmitterPos - m_PrevEmitterPos) * invDeltaTime * m_EmitterVelocityScale;
    }
    else
    {
        rotation->SetIdentity();
        *velocityOffset = m_LocalVelocity + transform.InverseTransformDirection(m_WorldVelocity);
    }
}

void ParticleEmitter::ResetEmitterPos()
{
    m_EmitterPos = m_UseWorldSpace ? TransformOf(*this).GetPosition() : Vector3f::zero;
    m_PrevEmitterPos = m_EmitterPos;
}

void ParticleEmitter::InitParticle(Particle& p, const Vector3f& position, const Vector3f& velocityOffset,
                                   Rand& random) const
{
    p.position = position;
    const Vector3f rnd(RandomRange(random, -m_RndVelocity.x, m_RndVelocity.x),
                       RandomRange(random, -m_RndVelocity.y, m_RndVelocity.y),
                       RandomRange(random, -m_RndVelocity.z, m_RndVelocity.z));
    p.velocity = velocityOffset + rnd;
    p.size = RandomRange(random, m_MinSize, m_MaxSize);
    // Draws only when the option is on, so switching it shifts the later values of the shared
    // stream.
    p.rotation = m_RndRotation ? RandomRange(random, 0.0f, 6.28318548f) : 0.0f;
    p.angularVelocity = m_AngularVelocity + RandomRange(random, -m_RndAngularVelocity, m_RndAngularVelocity);
    // Both fields start equal; the floor applies to them together, so energies set to 0 give
    // 0.0001.
    p.energy = p.startEnergy = std::max(RandomRange(random, m_MinEnergy, m_MaxEnergy), kMinStartEnergy);
    p.color = ColorRGBA32(255, 255, 255, 255);
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
EllipsoidParticleEmitter::~EllipsoidParticleEmitter() {}

void EllipsoidParticleEmitter::SetupNewParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                                 const Matrix3x3f& rotation, unsigned firstIndex)
{
    Rand& random = GetEmitterRandom();
    const float minRange = std::clamp(m_MinEmitterRange, 0.0f, 1.0f);
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        // A direction uniform on the sphere, a radius between the inner range and 1.
        const float z = RandomRange(random, -1.0f, 1.0f);
        const float a = RandomRange(random, 0.0f, 6.28318548f);
        // The radius of the unit sphere's circle at height z. Rounding could push the difference
        // slightly below 0, which the square root must not see.
        const float s = std::sqrt(std::max(1.0f - z * z, 0.0f));
        // Drawn in cubed radius because volume grows with the cube; drawing the radius itself
        // would crowd the centre. With an inner range of 0.5, the middle draw between 0.125 and 1
        // is 0.5625, a radius of about 0.83.
        const float radius = std::cbrt(RandomRange(random, minRange * minRange * minRange, 1.0f));
        const Vector3f unit(s * std::cos(a) * radius, s * std::sin(a) * radius, z * radius);
        const Vector3f local(unit.x * m_Ellipsoid.x, unit.y * m_Ellipsoid.y, unit.z * m_Ellipsoid.z);
        InitParticle(particles[i], m_EmitterPos + rotation.MultiplyVector3(local), velocityOffset, random);
    }
}

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
MeshParticleEmitter::~MeshParticleEmitter() {}

void MeshParticleEmitter::SetupNewParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                            const Matrix3x3f& rotation, unsigned firstIndex)
{
    Rand& random = GetMeshEmitterRandom();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    // With no mesh, or one without vertices, the array stays empty and every new particle starts
    // at the emitter's position.
    if (Mesh* mesh = m_Mesh)
    {
        vertices.resize_uninitialized(size_t(std::max(mesh->GetVertexCount(), 0)));
        if (!vertices.empty())
            mesh->ExtractVertexArray(vertices.data());
    }
    // The mesh in the emitter's scale; rotation and position as the emitter's offsets say.
    const Vector3f scale = m_UseWorldSpace ? TransformOf(*this).GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        Vector3f local = Vector3f::zero;
        if (!vertices.empty())
        {
            // The clamp covers a product that reaches the vertex count. With 8 vertices a draw of
            // 0.5 picks index 4, while a product of 8 is cut to 7.
            const size_t v = std::min(size_t(random.GetFloat() * float(vertices.size())), vertices.size() - 1);
            local = Vector3f(vertices[v].x * scale.x, vertices[v].y * scale.y, vertices[v].z * scale.z);
        }
        InitParticle(particles[i], m_EmitterPos + rotation.MultiplyVector3(local), velocityOffset, random);
    }
}
