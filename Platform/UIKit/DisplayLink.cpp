/*
 * Keeps the list of display links in the main run loop and fires those that are due on each
 * refresh pass. The list shares ownership, so an added link lives until it is invalidated or the
 * list is reset. The clock is separate: firing counts passes and never reads the time.
 */
#include "Platform/UIKit/DisplayLink.h"

#include <ctime>
#include <vector>

namespace
{
std::vector<std::shared_ptr<CADisplayLink>>& Links()
{
    static std::vector<std::shared_ptr<CADisplayLink>> links;
    return links;
}

uint64_t SystemNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void SystemSleepUntil(uint64_t ns)
{
    timespec ts;
    ts.tv_sec = time_t(ns / 1000000000ull);
    ts.tv_nsec = long(ns % 1000000000ull);
    // The deadline is absolute, so a wait interrupted by a signal resumes without drifting.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0)
    {
    }
}

const RefreshClock kSystemClock = {SystemNow, SystemSleepUntil};
const RefreshClock* s_Clock = &kSystemClock;
} // namespace

std::shared_ptr<CADisplayLink> CADisplayLink::Create(std::function<void()> action)
{
    return std::shared_ptr<CADisplayLink>(new CADisplayLink(std::move(action)));
}

void CADisplayLink::AddToMainRunLoop()
{
    if (m_Invalid)
        return;
    for (const auto& link : Links())
        if (link.get() == this)
            return;
    Links().push_back(shared_from_this());
}

void CADisplayLink::Invalidate()
{
    // Set even when the link isn't listed: it bars a later add and stops a firing from a pass
    // already under way.
    m_Invalid = true;
    auto& links = Links();
    for (auto it = links.begin(); it != links.end(); ++it)
        if (it->get() == this)
        {
            links.erase(it);
            return;
        }
}

bool CADisplayLink::Refresh()
{
    if (m_Invalid || m_Paused)
        return false;
    // With an interval of 2, the first pass counts 1 and returns, and the second counts 2 and
    // fires.
    if (++m_RefreshesSinceFire < m_FrameInterval)
        return false;
    m_RefreshesSinceFire = 0;
    if (m_Action)
        m_Action();
    return true;
}

int RefreshDisplayLinks()
{
    // A copy: an action may add or invalidate links.
    std::vector<std::shared_ptr<CADisplayLink>> links = Links();
    int fired = 0;
    for (const auto& link : links)
        fired += link->Refresh() ? 1 : 0;
    return fired;
}

int DisplayLinkCount()
{
    return int(Links().size());
}

void ResetDisplayLinks()
{
    // The links are not marked invalid, so they can be added again.
    Links().clear();
}

void SetRefreshClock(const RefreshClock* clock)
{
    // Only the pointer is kept, so the clock must outlive its use here.
    s_Clock = clock ? clock : &kSystemClock;
}

const RefreshClock& GetRefreshClock()
{
    return *s_Clock;
}
