// The clothing scenes of skinned cloth: handed out by particle count, stepped once per rendered
// frame as one job each, released once empty.

#include "Runtime/Dynamics/Internal/ClothingScenes.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Caps the pool that ResetClothingScenes sizes; from 8 processors upwards the count stays at this
// limit.
const int kMaxClothingScenes = 32;

// A null entry is a free slot, which GetClothingScene fills on demand, so code that walks the
// vector has to check for null.
std::vector<PhysicsKit::Scene*> gClothingScenes;
JobScheduler* gClothScheduler = nullptr;
SkinnedClothReadBackFunction gReadBack = nullptr;

// The scheduler given to SetClothingSceneJobScheduler wins over the engine's own. A null result
// makes UpdateSkinnedClothes step the scenes inline.
JobScheduler* ClothScheduler()
{
    return gClothScheduler != nullptr ? gClothScheduler : GetJobScheduler();
}

PhysicsKit::Scene* CreateClothingScene()
{
    PhysicsKit::SDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // The active scene's description: stepped by the thread that calls simulate.
    PhysicsKit::SceneDesc desc;
    desc.flags = PhysicsKit::kSceneEnableMultithread;
    PhysicsKit::Scene* scene = sdk->createScene(desc);
    if (scene == nullptr)
        return nullptr;
    // Only a starting value: SimulateClothingScene overwrites it with the manager's scaled gravity
    // before it calls simulate.
    scene->setGravity(PhysicsKit::Vec3{0.0F, -9.81F, 0.0F});
    scene->setTiming(1.0F, 8, PhysicsKit::kTimeStepVariable);
    return scene;
}

int ParticleTotal(PhysicsKit::Scene& scene)
{
    int total = 0;
    PhysicsKit::Cloth** cloths = scene.getCloths();
    for (uint32_t i = 0; i < scene.getNbCloths(); ++i)
        total += int(cloths[i]->getNumberOfParticles());
    return total;
}
} // namespace

// Frees the scenes without cloths, then fits the pool to the processor count: one processor gives
// 1 slot, 2 give 8, and 16 give 32 because of the cap. Scenes still holding cloths survive, so the
// pool can stay larger than asked when an occupied slot sits at its end.
void ResetClothingScenes(int processorCount)
{
    PhysicsKit::SDK* sdk = GetDynamicsSDK();
    for (PhysicsKit::Scene*& scene : gClothingScenes)
        if (scene != nullptr && scene->getNbCloths() == 0)
        {
            if (sdk != nullptr)
                sdk->releaseScene(*scene);
            scene = nullptr;
        }
    const size_t count = processorCount >= 2 ? size_t(std::min(4 * processorCount, kMaxClothingScenes)) : 1;
    // Entries past the new size go only when they are free.
    while (gClothingScenes.size() > count && gClothingScenes.back() == nullptr)
        gClothingScenes.pop_back();
    if (gClothingScenes.size() < count)
        gClothingScenes.resize(count, nullptr);
}

// Releases scenes even if they still hold cloths, unlike ResetClothingScenes. The pool is left
// with no slots, so GetClothingScene returns null until ResetClothingScenes is called again.
void ReleaseClothingScenes()
{
    if (PhysicsKit::SDK* sdk = GetDynamicsSDK())
        for (PhysicsKit::Scene* scene : gClothingScenes)
            if (scene != nullptr)
                sdk->releaseScene(*scene);
    gClothingScenes.clear();
}

int GetClothingSceneCount()
{
    return int(gClothingScenes.size());
}

// Null means either an index out of range or a free slot.
PhysicsKit::Scene* GetClothingSceneAt(int index)
{
    return index >= 0 && size_t(index) < gClothingScenes.size() ? gClothingScenes[size_t(index)] : nullptr;
}

void SetClothingSceneJobScheduler(JobScheduler* scheduler)
{
    gClothScheduler = scheduler;
}

void SetSkinnedClothReadBack(SkinnedClothReadBackFunction function)
{
    gReadBack = function;
}

// Picks the scene for a new cloth. The first scene without cloths is taken at once; otherwise the
// one with the fewest particles wins, the earlier one on a tie. With totals of 500, 200 and 200,
// the second is returned. Null comes back when the pool has no slots or no scene could be created.
PhysicsKit::Scene* PhysicsManager::GetClothingScene()
{
    size_t best = 0;
    int bestTotal = INT_MAX;
    for (size_t i = 0; i < gClothingScenes.size(); ++i)
    {
        if (gClothingScenes[i] == nullptr)
            gClothingScenes[i] = CreateClothingScene();
        PhysicsKit::Scene* scene = gClothingScenes[i];
        if (scene == nullptr)
            continue;
        if (scene->getNbCloths() == 0)
            return scene;
        const int total = ParticleTotal(*scene);
        if (total < bestTotal)
        {
            best = i;
            bestTotal = total;
        }
        if (total == 0)
            return gClothingScenes[best];
    }
    return best < gClothingScenes.size() ? gClothingScenes[best] : nullptr;
}

void PhysicsManager::UpdateSkinnedClothes()
{
    const float deltaTime = GetTimeManager().GetDeltaTime();
    // Zero marks a value not yet seeded, so the first frame is taken as it is. After that each
    // frame counts for one percent: a stored 0.02 and a frame of 0.03 give 0.0201.
    if (m_SmoothedClothDeltaTime == 0.0F)
        m_SmoothedClothDeltaTime = deltaTime;
    else
        m_SmoothedClothDeltaTime = 0.01F * deltaTime + 0.99F * m_SmoothedClothDeltaTime;

    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(0, &m_SkinnedClothRenderers);

    // The smoothed step has to be final before this point, because the jobs read it from the
    // manager while they run.
    JobScheduler* scheduler = ClothScheduler();
    m_ClothJobGroup = scheduler != nullptr ? scheduler->BeginGroup(int(gClothingScenes.size())) : -1;
    for (PhysicsKit::Scene*& scene : gClothingScenes)
    {
        if (scene == nullptr)
            continue;
        // The loop holds a reference to the slot, so clearing it here really frees the entry for
        // GetClothingScene.
        if (scene->getNbCloths() == 0)
        {
            GetDynamicsSDK()->releaseScene(*scene);
            scene = nullptr;
        }
        else if (scheduler != nullptr)
            scheduler->SubmitJob(m_ClothJobGroup, &PhysicsManager::SimulateClothingScene, scene, nullptr);
        else
            SimulateClothingScene(scene);
    }
}

void* PhysicsManager::SimulateClothingScene(void* data)
{
    PhysicsKit::Scene& scene = *static_cast<PhysicsKit::Scene*>(data);
    const PhysicsManager& manager = GetPhysicsManager();
    const float step = manager.m_SmoothedClothDeltaTime;
    PhysicsKit::Cloth** cloths = scene.getCloths();
    const uint32_t count = scene.getNbCloths();
    // The accelerations were set for the fixed step; they are scaled to this step. Without a
    // positive step (a first frame at time scale 0, a stored negative or NaN time scale) nothing is
    // simulated: the scale would be infinite, turned round or NaN.
    if (step > 0.0F)
    {
        // Keeps the velocity gained per call the same as in one fixed step. With a fixed step of
        // 0.02 and a step of 0.01, k is 2, so gravity of -9.81 becomes -19.62 over half the time.
        const float k = GetTimeManager().GetFixedDeltaTime() / step;
        const Vector3f gravity = manager.m_Gravity * k;
        scene.setGravity(PhysicsKit::Vec3{gravity.x, gravity.y, gravity.z});
        for (uint32_t i = 0; i < count; ++i)
        {
            const PhysicsKit::Vec3 a = cloths[i]->getExternalAcceleration();
            cloths[i]->setExternalAcceleration(PhysicsKit::Vec3{a.x * k, a.y * k, a.z * k});
        }
        scene.simulate(step);
    }
    scene.flushStream();
    scene.fetchResults(true);
    // Runs even when nothing was simulated. Cloths without user data are skipped.
    if (gReadBack != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            if (void* userData = cloths[i]->getUserData())
                gReadBack(userData);
    return nullptr;
}

// Second half of UpdateSkinnedClothes. The wait must come before the upload, since the jobs may
// still be running. The group id belongs to the scheduler used there, so the scheduler must not be
// swapped between the two calls.
void PhysicsManager::FinishUpdatingSkinnedClothes()
{
    if (JobScheduler* scheduler = ClothScheduler())
        scheduler->WaitForGroup(m_ClothJobGroup);
    m_ClothJobGroup = -1;
    SkinnedMeshRenderer::UploadSkinnedClothes(m_SkinnedClothRenderers);
    m_SkinnedClothRenderers.clear();
}
