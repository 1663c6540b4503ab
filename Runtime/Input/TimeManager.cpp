/*
 * Turns clock readings into game time, once per frame in Update, and lets fixed time catch up in
 * equal steps through StepFixedTime. Both keep their own record, and whichever moved last is
 * copied into the active record that the getters read. The zero time ties game time to the clock:
 * SetTime moves it so that the next frame measures only the clock time since then. Resets, pauses
 * and level loads just set flags, which the following Update calls use up one at a time.
 */
#include "Runtime/Input/TimeManager.h"

#include <cmath>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SystemInfo.h"

IMPLEMENT_CLASS(TimeManager)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(TimeManager)

namespace
{
const float kStartupDeltaTime = 0.02F;
const float kMinimumDeltaTime = 0.00001F;
} // namespace

float CalcInvDeltaTime(float dt)
{
    // Avoids dividing by zero: at time scale 0 the delta is 0 and the inverse becomes 1.
    return dt > kMinimumDeltaTime ? 1.0F / dt : 1.0F;
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_FirstFrameAfterReset(true)
    , m_FirstFrameAfterPause(true)
    , m_FirstFixedFrameAfterReset(true)
    , m_FrameCount(0)
    , m_RenderFrameCount(0)
    , m_ZeroTime(0.0)
    , m_RealZeroTime(0.0)
    , m_LevelLoadOffset(0.0)
    , m_UnscaledTime(0.0)
    , m_UnscaledDeltaTime(0.0)
    , m_IsInFixedTimeStep(false)
    , m_TimeScale(1.0F)
    , m_MaximumTimestep(1.0F / 3.0F)
{
    // Must come before ResetTime, which divides by it.
    m_FixedTime.deltaTime = 0.02F;
    ResetTime();
}

TimeManager::~TimeManager() {}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping concerns object references only, and these settings are plain floats.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kSettingsFieldMask);
        transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kSettingsFieldMask);
        transfer.Transfer(m_TimeScale, "m_TimeScale", kSettingsFieldMask);
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TimeManager)

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored settings are outside data: a fixed timestep of 0 or NaN would never end the fixed-step loop.
    CheckConsistency();
    // Loading writes only the timestep, so the inverse is rebuilt here, after the clamp has ruled
    // out zero: a stored 0 becomes 0.0001 and gives about 10000.
    m_FixedTime.invDeltaTime = 1.0F / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Written so that NaN takes the lower bound.
    if (!(m_FixedTime.deltaTime >= 0.0001F))
        m_FixedTime.deltaTime = 0.0001F;
    else if (m_FixedTime.deltaTime > 10.0F)
        m_FixedTime.deltaTime = 10.0F;
    // Compared after the fixed step is clamped: a fixed step of 20 becomes 10, and a maximum of
    // 0.333 then rises to 10. NaN also takes the fixed step.
    if (!(m_MaximumTimestep >= m_FixedTime.deltaTime))
        m_MaximumTimestep = m_FixedTime.deltaTime;
}

void TimeManager::ResetTime()
{
    m_DynamicTime.curFrameTime = 0.0;
    m_DynamicTime.lastFrameTime = 0.0;
    if (IsWorldPlaying())
    {
        m_DynamicTime.deltaTime = kStartupDeltaTime;
        m_DynamicTime.invDeltaTime = 1.0F / kStartupDeltaTime;
    }
    else
    {
        m_DynamicTime.deltaTime = 0.0F;
        m_DynamicTime.invDeltaTime = 0.0F;
    }

    m_FixedTime.curFrameTime = 0.0;
    m_FixedTime.lastFrameTime = 0.0;
    m_FixedTime.invDeltaTime = 1.0F / m_FixedTime.deltaTime;

    // The active record is a copy, so it must be refreshed after each change to the record it
    // mirrors.
    m_ActiveTime = m_DynamicTime;

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    m_ZeroTime = m_RealZeroTime = GetTimeSinceStartup();
    m_LevelLoadOffset = 0.0;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::SetTime(double time)
{
    m_DynamicTime.lastFrameTime = m_DynamicTime.curFrameTime;
    m_DynamicTime.curFrameTime = time;
    m_DynamicTime.deltaTime = float(m_DynamicTime.curFrameTime - m_DynamicTime.lastFrameTime);
    m_DynamicTime.invDeltaTime = CalcInvDeltaTime(m_DynamicTime.deltaTime);
    m_ActiveTime = m_DynamicTime;
    // Regular updates continue from the new time.
    m_ZeroTime = GetTimeSinceStartup() - time;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    // After a reset the first Update leaves time unchanged and the second takes the 0.02 s step
    // below; measuring starts with the third.
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(m_DynamicTime.curFrameTime + kStartupDeltaTime * m_TimeScale);
        return;
    }

    const double now = GetTimeSinceStartup();
    const double unscaled = now - m_RealZeroTime;
    // The early returns above skip this, so the next measured frame's unscaled delta covers their
    // clock time too.
    m_UnscaledDeltaTime = unscaled - m_UnscaledTime;
    m_UnscaledTime = unscaled;

    // Unscaled clock seconds since the last frame, even at other time scales, because SetTime
    // rebases the zero time. At scale 0.5, 0.04 s elapsed advances game time by 0.02.
    const double elapsed = (now - m_ZeroTime) - m_DynamicTime.curFrameTime;
    // A long stall is cut off, not caught up later: 2 s elapsed with a maximum of 1/3 advances 1/3
    // at scale 1, and SetTime's rebasing drops the rest.
    if (elapsed > m_MaximumTimestep)
        SetTime(m_DynamicTime.curFrameTime + m_MaximumTimestep * m_TimeScale);
    else if (elapsed < kMinimumDeltaTime)
        SetTime(m_DynamicTime.curFrameTime + kMinimumDeltaTime * m_TimeScale);
    else if (std::fabs(m_TimeScale - 1.0F) < 0.000001F)
    {
        // Game time follows the clock exactly; the zero time stays.
        m_DynamicTime.lastFrameTime = m_DynamicTime.curFrameTime;
        m_DynamicTime.curFrameTime = now - m_ZeroTime;
        m_DynamicTime.deltaTime = float(elapsed);
        m_DynamicTime.invDeltaTime = CalcInvDeltaTime(m_DynamicTime.deltaTime);
        m_ActiveTime = m_DynamicTime;
    }
    else
        SetTime(m_DynamicTime.curFrameTime + float(elapsed) * m_TimeScale);
}

// Time left over stays for later frames. With a step of 0.02, fixed time 0 and frame time 0.05,
// steps run at 0.02 and 0.04; 0.06 is refused and 0.01 carries over.
bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.curFrameTime + double(m_FixedTime.deltaTime);
    // Written so that a NaN time ends the loop instead of granting steps forever.
    if (!(next <= m_DynamicTime.curFrameTime) && !m_FirstFixedFrameAfterReset)
    {
        // The refusing call hands the getters back to frame time, so the loop has to run until
        // false is returned.
        m_ActiveTime = m_DynamicTime;
        m_IsInFixedTimeStep = false;
        return false;
    }
    m_FixedTime.lastFrameTime = m_FixedTime.curFrameTime;
    // The first step after a reset runs at the unchanged fixed time.
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.curFrameTime = next;
    m_ActiveTime = m_FixedTime;
    m_IsInFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    // Cancels the current time in GetTimeSinceLevelLoad: loaded at 12.5, it reads 1.5 at 14. The
    // flags below keep the loading time out of game time.
    m_LevelLoadOffset = -m_DynamicTime.curFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN fails both comparisons, so it is refused and the old scale stays.
    if (scale >= 0.0F && scale <= 100.0F)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

double TimeManager::GetRealtime() const
{
    return GetTimeSinceStartup() - m_RealZeroTime;
}

TimeManager& GetTimeManager()
{
    // Dereferences without a null check, so the manager must already be in its context slot.
    return *GetTimeManagerPtr();
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerFromContext(kTimeManager));
}
