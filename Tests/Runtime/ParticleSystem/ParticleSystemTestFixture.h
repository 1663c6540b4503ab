#pragma once
// The player-loop fixture with the particle system class, a job scheduler of a chosen worker count
// for the particle jobs, and systems built in code on their own game objects.

#include <memory>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/ParticleSystem/ParticleTestSettings.h"
#include "Tests/Support/PlayerLoopFixture.h"
#include "Tests/Support/SceneBuilder.h"

class ParticleSystemTest : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        RegisterClass_ParticleSystem();
        const int own[] = {ClassID_ParticleSystem};
        StartEngine(own);
        SettleClock();
        UseWorkers(0);
    }
    void TearDown() override
    {
        PlayerLoopFixture::TearDown();
        SetParticleSystemJobScheduler(nullptr);
        m_Scheduler.reset();
    }

    void UseWorkers(int workers)
    {
        SetParticleSystemJobScheduler(nullptr);
        m_Scheduler = std::make_unique<JobScheduler>(workers, 8, -1);
        SetParticleSystemJobScheduler(m_Scheduler.get());
    }

    // A system on a new game object: world space, a 5-s loop, no emission until a test sets it,
    // seeded with seed.
    static ParticleSystem& NewSystem(const char* name = "Particles", bool active = true, uint32_t seed = 1)
    {
        Quarn::GameObject& gameObject = NewGameObject(name, nullptr, active);
        ParticleSystem& system = AddComponentOfClass<ParticleSystem>(gameObject, ClassID_ParticleSystem);
        system.GetReadOnlyState().useLocalSpace = false;
        system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(0.0f);
        system.SetRandomSeed(seed);
        return system;
    }

    // One player-loop frame of about `seconds`; returns the frame time the particles saw.
    float Frame(double seconds)
    {
        RunFrame(seconds);
        return GetTimeManager().GetDeltaTime();
    }

    std::unique_ptr<JobScheduler> m_Scheduler;
};
