#pragma once
// The display link: calls its action in step with the screen's refresh (60 per second), every
// `frameInterval`-th refresh, while it is not paused and added to the main run loop.
//
// Implements: frame interval, pause, invalidation, the main run loop's refresh pass, a
// monotonic refresh clock that a test replaces, and manual refreshes for tests.
// Does not implement: run-loop modes (every link runs in all of them), timestamps of the firing.

#include <cstdint>
#include <functional>
#include <memory>

class CADisplayLink : public std::enable_shared_from_this<CADisplayLink>
{
public:
    static std::shared_ptr<CADisplayLink> Create(std::function<void()> action);

    int FrameInterval() const { return m_FrameInterval; }
    // Values below 1 are taken as 1, as the platform does.
    void SetFrameInterval(int interval) { m_FrameInterval = interval < 1 ? 1 : interval; }
    bool IsPaused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }

    // Joins the main run loop's refreshes (kept there until invalidated).
    void AddToMainRunLoop();
    void Invalidate();

    // One screen refresh for this link: fires when it is due; answers whether it fired.
    bool Refresh();

private:
    explicit CADisplayLink(std::function<void()> action) : m_Action(std::move(action)) {}

    std::function<void()> m_Action;
    int m_FrameInterval = 1;
    int m_RefreshesSinceFire = 0;
    bool m_Paused = false;
    bool m_Invalid = false;
};

// One refresh of every link in the main run loop; answers how many fired.
int RefreshDisplayLinks();
int DisplayLinkCount();
// Drops every link (tests).
void ResetDisplayLinks();

// The refresh clock: nanoseconds of a monotonic clock and a wait until a time on it. Tests put
// their own in place; null restores the system's.
struct RefreshClock
{
    uint64_t (*now)();
    void (*sleepUntil)(uint64_t ns);
};
void SetRefreshClock(const RefreshClock* clock);
const RefreshClock& GetRefreshClock();
constexpr uint64_t kRefreshPeriodNs = 1000000000ull / 60;
