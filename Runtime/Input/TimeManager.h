#pragma once

// The time manager: the global manager of context slot 7 that keeps the engine's clock — the game
// time of the frame and its delta, the fixed-step time, the time scale, frame counters, the time
// since the last level load and the unscaled clock time. Readers see the active record: the fixed
// record during a fixed step, otherwise the frame record. Clock readings come from
// GetTimeSinceStartup, which tests may replace with a manual clock.

#include "Runtime/BaseClasses/GameManager.h"

// 1 / dt when dt is above 0.00001, else 1.
float CalcInvDeltaTime(float dt);

class TimeManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)

    struct TimeRecord
    {
        double curFrameTime = 0.0;
        double lastFrameTime = 0.0;
        float deltaTime = 0.0F;
        float invDeltaTime = 0.0F;
    };

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale": 12 bytes.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the fixed timestep to 0.0001..10 and raises the maximum allowed timestep to it.
    void CheckConsistency() override;
    // Once per frame, early in the player loop.
    virtual void Update();

    // The player loop runs a fixed step while this returns true.
    bool StepFixedTime();
    void SetTime(double time);
    void ResetTime();
    // Both pausing and resuming put one fixed 0.02 s step (scaled) into the time line.
    void SetPause(bool pause);
    void DidFinishLoadingLevel();
    // 0 to 100; anything else (NaN included) is refused with a logged error.
    void SetTimeScale(float scale);

    // The game time of the current frame; while the fixed steps run, the time of the current step.
    double GetCurTime() const { return m_ActiveTime.curFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    // Incremented once per frame.
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curFrameTime + m_LevelLoadOffset; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    double GetFixedTime() const { return m_FixedTime.curFrameTime; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    bool IsUsingFixedTimeStep() const { return m_IsInFixedTimeStep; }
    bool IsFirstFrameAfterReset() const { return m_FirstFrameAfterReset; }
    // Clock time since the last ResetTime.
    double GetRealtime() const;

    void SetFixedDeltaTime(float fixedStep) { m_FixedTime.deltaTime = fixedStep; }
    void SetMaximumTimestep(float maxStep) { m_MaximumTimestep = maxStep; }

protected:
    ~TimeManager() override;

private:
    TimeRecord m_FixedTime;
    TimeRecord m_DynamicTime;
    TimeRecord m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_RenderFrameCount;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    double m_UnscaledTime;
    double m_UnscaledDeltaTime;
    bool m_IsInFixedTimeStep;
    float m_TimeScale;
    float m_MaximumTimestep;
};

void RegisterClass_TimeManager();

TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
