/*
 * Moves view alphas along straight lines in time. Starting a fade puts an entry in one shared
 * list, and each update steps the entries by the refresh clock and takes out those that are done.
 * The list holds its views by shared pointer, so a view lives at least as long as its fade.
 */
#include "Platform/UIKit/ViewAnimation.h"

#include <vector>

#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/View.h"

namespace
{
struct Fade
{
    std::shared_ptr<UIView> view;
    float from = 0, to = 0;
    uint64_t start = 0, duration = 0;
    std::function<void()> completion;
};

std::vector<Fade>& Fades()
{
    static std::vector<Fade> fades;
    return fades;
}
} // namespace

void AnimateViewAlpha(std::shared_ptr<UIView> view, float alpha, double seconds, std::function<void()> completion)
{
    if (!view)
        return;
    std::vector<Fade>& fades = Fades();
    for (auto it = fades.begin(); it != fades.end(); ++it)
        if (it->view == view)
        {
            // The replaced fade stops where it is; its completion still runs, as the platform's
            // does when an animation is interrupted.
            std::function<void()> done = std::move(it->completion);
            // The completion was moved out first because it may start fades and change the list;
            // the iterator is not used after this.
            fades.erase(it);
            if (done)
                done();
            break;
        }
    // In nanoseconds: 0.25 seconds gives 250000000. The sign is tested before the cast, as a
    // negative value has no defined unsigned result.
    const uint64_t duration = seconds > 0 ? uint64_t(seconds * 1e9) : 0;
    if (duration == 0)
    {
        view->SetAlpha(alpha);
        if (completion)
            completion();
        return;
    }
    fades.push_back(Fade{std::move(view), 0, alpha, GetRefreshClock().now(), duration, std::move(completion)});
    // Read through the entry because `view` has been moved from, and after the interrupted
    // completion, which may have changed the alpha.
    fades.back().from = fades.back().view->Alpha();
}

int UpdateViewAnimations()
{
    const uint64_t now = GetRefreshClock().now();
    std::vector<Fade> finished;
    std::vector<Fade>& fades = Fades();
    for (size_t i = 0; i < fades.size();)
    {
        Fade& f = fades[i];
        // Unsigned: without the test, a start later than `now` would wrap to a huge elapsed time
        // and end the fade.
        const uint64_t elapsed = now > f.start ? now - f.start : 0;
        if (elapsed >= f.duration)
        {
            f.view->SetAlpha(f.to);
            finished.push_back(std::move(f));
            // The next entry slides into slot i, so the index stays.
            fades.erase(fades.begin() + i);
            continue;
        }
        const float t = float(double(elapsed) / double(f.duration));
        // From 1 to 0 over 200 ms, after 50 ms t is 0.25 and the alpha 0.75.
        f.view->SetAlpha(f.from + (f.to - f.from) * t);
        ++i;
    }
    // Completions run after the pass: they may start fades of their own.
    for (Fade& f : finished)
        if (f.completion)
            f.completion();
    return int(Fades().size());
}

int RunningViewAnimationCount()
{
    return int(Fades().size());
}

void ResetViewAnimations()
{
    Fades().clear();
}
