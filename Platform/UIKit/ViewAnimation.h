#pragma once
// View animations on the run loop's refresh clock (GetRefreshClock): linear changes of a view's
// alpha. Each pass of the main run loop moves every running fade to where the clock says; the
// last step sets the target value, then runs the completion. Main thread only.
//
// Implements: linear alpha fades with a completion, a new fade of a view replacing its running one
// (from the value reached), the count of running fades.
// Does not implement: other properties, other curves, delays, repeats.

#include <functional>
#include <memory>

class UIView;

// The view's alpha goes from its current value to `alpha` in `seconds` (at once when not positive).
void AnimateViewAlpha(std::shared_ptr<UIView> view, float alpha, double seconds, std::function<void()> completion = {});
// Advances every fade to the refresh clock's time; answers how many are still running.
int UpdateViewAnimations();
int RunningViewAnimationCount();
// Drops every fade without finishing it (tests).
void ResetViewAnimations();
