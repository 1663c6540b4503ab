/*
 * Runs the application host's main loop without a display and in fake time, and checks what its
 * delegate, observers, fades and views get to see. Options are parsed or filled in by hand, a
 * delegate is registered under a name, and UIApplicationMain creates it by that name and runs a
 * set number of frames. The delegates write into file-level vectors and pointers, which the tests
 * read once the run has returned. That state outlives a run, so each test has to clear what it
 * uses, and a display link left in s_Link changes how the next run behaves.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewAnimation.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

namespace
{
uint64_t s_FakeNow = 0;
std::vector<uint64_t> s_Waits;
uint64_t FakeNow() { return s_FakeNow; }
// Stands in for a real wait by moving the fake time to the requested moment. From 5000, a wait
// until 9000 sets the time to 9000, while a wait until 4000 is recorded but leaves it alone, so
// time never runs backwards.
void FakeSleepUntil(uint64_t ns)
{
    s_Waits.push_back(ns);
    if (ns > s_FakeNow)
        s_FakeNow = ns;
}
const RefreshClock kFakeClock = {FakeNow, FakeSleepUntil};

// Puts the fake clock in place for one test or one case and cleans up the shared host state
// afterwards. Without that cleanup, display links and queued blocks of one run would carry over
// into the next.
struct FakeClockScope
{
    FakeClockScope()
    {
        s_FakeNow = 5000;
        s_Waits.clear();
        SetRefreshClock(&kFakeClock);
    }
    ~FakeClockScope()
    {
        SetRefreshClock(nullptr);
        ResetDisplayLinks();
        // A queued block may queue another one, as the display link in RecordingDelegate does, so
        // the queue is run until a pass reports that nothing ran.
        while (RunMainQueueOnce() > 0)
        {
        }
    }
};

TEST(CADisplayLink, FiresEveryIntervalthRefreshOnlyWhileRunningAndInTheRunLoop)
{
    FakeClockScope scope;
    struct Case
    {
        // With interval 3, 120 refreshes give 120 / 3 = 40 calls. Intervals of 0 and -4 behave
        // like 1, so 10 refreshes give 10 calls.
        int interval, refreshes, fired;
    } cases[] = {{1, 120, 120}, {2, 120, 60}, {3, 120, 40}, {0, 10, 10}, {-4, 10, 10}};
    for (const Case& c : cases)
    {
        int fired = 0;
        auto link = CADisplayLink::Create([&] { ++fired; });
        link->SetFrameInterval(c.interval);
        link->AddToMainRunLoop();
        for (int i = 0; i < c.refreshes; ++i)
            RefreshDisplayLinks();
        EXPECT_EQ(fired, c.fired) << "interval " << c.interval;
        // The callback holds a reference to this pass's `fired`, so the link has to stop before
        // that variable goes out of scope.
        link->Invalidate();
    }

    int fired = 0;
    auto link = CADisplayLink::Create([&] { ++fired; });
    RefreshDisplayLinks();
    EXPECT_EQ(fired, 0) << "not in the run loop";
    link->AddToMainRunLoop();
    // Adding a link twice must register it once; otherwise the count would be 2 and a single
    // refresh would call it twice.
    link->AddToMainRunLoop();
    EXPECT_EQ(DisplayLinkCount(), 1);
    link->SetPaused(true);
    RefreshDisplayLinks();
    EXPECT_EQ(fired, 0);
    link->SetPaused(false);
    RefreshDisplayLinks();
    EXPECT_EQ(fired, 1);
    link->Invalidate();
    // Invalidation is final: adding the link again neither registers it nor makes it fire.
    link->AddToMainRunLoop();
    RefreshDisplayLinks();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(DisplayLinkCount(), 0);
}

TEST(UIHostOptions, ARelativeBundleIsTakenFromTheStartingFolder)
{
    const char* raw[] = {"player", "--bundle", "build", nullptr};
    // The count leaves out the closing null pointer, as main's argc does.
    int argc = 3;
    UIHostOptions options;
    std::string error;
    ASSERT_TRUE(TakeHostOptions(argc, const_cast<char**>(raw), options, error)) << error;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(options.bundle, std::string(cwd) + "/build");
}

TEST(UIHostOptions, TakesTheHostsOptionsAndLeavesTheRestInOrder)
{
    const char* raw[] = {"player", "--frames", "300", "-batchmode", "--resign-at", "100", "--headless", "--become-active-at", "200",
                         "--bundle", "/tmp/b", "--describe-views-at-launch", "x"};
    std::vector<char*> argv;
    for (const char* a : raw)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    int argc = int(argv.size()) - 1;
    UIHostOptions options;
    std::string error;
    ASSERT_TRUE(TakeHostOptions(argc, argv.data(), options, error)) << error;
    // Of the 13 arguments, 10 belong to the host: four options with a value and two without. The
    // program name, "-batchmode" and "x" close up to the front, and the null pointer moves to
    // index 3 behind them.
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "-batchmode");
    EXPECT_STREQ(argv[2], "x");
    EXPECT_EQ(argv[3], nullptr);
    EXPECT_EQ(options.frames, 300);
    EXPECT_EQ(options.resignAt, 100);
    EXPECT_EQ(options.becomeActiveAt, 200);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.describeViewsAtLaunch);
    EXPECT_EQ(options.bundle, "/tmp/b");

    // A folder, a path through a file, a file nobody may read, and a file whose frames go back: a
    // touches file that cannot be read is named with the system's reason.
    const std::string folder = std::filesystem::temp_directory_path() / ("host-options-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string backwards = folder + "/backwards.touches";
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the parser opens it.
    std::ofstream(backwards) << "8 began 1 1\n7 ended 1 1\n";
    const std::string throughFile = backwards + "/x";
    const std::string locked = folder + "/locked.touches";
    std::ofstream(locked) << "1 began 1 1\n";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    struct Bad
    {
        // These pointers may point into the strings declared above, so those strings must stay
        // alive and unchanged while the table is in use.
        std::vector<const char*> args;
        std::string error;
    } bad[] = {{{"p", "--frames"}, "--frames needs a value"},
               {{"p", "--frames", "-3"}, "--frames: not a count: -3"},
               {{"p", "--resign-at", "10x"}, "--resign-at: not a count: 10x"},
               {{"p", "--touches", "/nonexistent/touches"}, "--touches: cannot read /nonexistent/touches: No such file or directory"},
               {{"p", "--touches", folder.c_str()}, "--touches: cannot read " + folder + ": Is a directory"},
               {{"p", "--touches", throughFile.c_str()}, "--touches: cannot read " + throughFile + ": Not a directory"},
               {{"p", "--touches", ""}, "--touches: an empty file name"},
               {{"p", "--bundle", ""}, "--bundle: an empty folder name"},
               {{"p", "--touches", backwards.c_str()},
                "--touches: " + backwards + " line 2 \"7 ended 1 1\": frame 7 comes after frame 8: frames may not go back"}};
    for (const Bad& b : bad)
    {
        std::vector<char*> args;
        for (const char* a : b.args)
            args.push_back(const_cast<char*>(a));
        args.push_back(nullptr);
        int count = int(args.size()) - 1;
        UIHostOptions o;
        std::string e;
        EXPECT_FALSE(TakeHostOptions(count, args.data(), o, e));
        EXPECT_EQ(e, b.error);
    }
    // The superuser reads a file whatever its permissions.
    if (geteuid() != 0)
    {
        const char* args[] = {"p", "--touches", locked.c_str(), nullptr};
        int count = 3;
        UIHostOptions o;
        std::string e;
        EXPECT_FALSE(TakeHostOptions(count, const_cast<char**>(args), o, e));
        EXPECT_EQ(e, "--touches: cannot read " + locked + ": Permission denied");
    }
    // Removing the locked file works without read permission on it, because deletion depends on
    // the rights to its folder.
    std::filesystem::remove_all(folder);
}

TEST(ScriptedTouches, ParsesLinesAndNamesTheFirstBadOne)
{
    std::vector<ScriptedTouch> touches;
    std::string error;
    ASSERT_TRUE(ParseScriptedTouches("# tap\n3 began 10 20\n\n4 moved 11.5 20\n5 ended 11.5 20\n6 cancelled 0 0\n", touches, error));
    // Six lines give four touches, since the comment and the blank line produce none.
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[0].frame, 3);
    EXPECT_EQ(touches[0].phase, UITouchPhaseBegan);
    EXPECT_EQ(touches[1].phase, UITouchPhaseMoved);
    EXPECT_FLOAT_EQ(touches[1].x, 11.5f);
    EXPECT_EQ(touches[2].phase, UITouchPhaseEnded);
    EXPECT_EQ(touches[3].phase, UITouchPhaseCancelled);
    const std::string expected = "expected \"<frame> <began|moved|ended|cancelled> <x> <y>\"";
    const struct
    {
        const char* text;
        std::string error;
    } bad[] = {{"1 began 1 2\n2 stationary 1 2\n", "line 2 \"2 stationary 1 2\": " + expected},
               {"1 began 1 2\n2 began 1\n", "line 2 \"2 began 1\": " + expected},
               {"1 began 1 2\n2 began 1 2 3\n", "line 2 \"2 began 1 2 3\": " + expected},
               // Frames may repeat, never go back (blank and comment lines count as lines).
               {"4 began 1 2\n4 moved 1 3\n\n# back\n3 ended 1 3\n",
                "line 5 \"3 ended 1 3\": frame 3 comes after frame 4: frames may not go back"}};
    for (const auto& b : bad)
    {
        // The vector is shared with the successful parse above and with the other cases, so each
        // case starts with it empty.
        touches.clear();
        EXPECT_FALSE(ParseScriptedTouches(b.text, touches, error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}

// A delegate that starts a display link on activation the way the shell does: the link pauses,
// queues the frame on the main queue and resumes there.
std::vector<std::string> s_Events;
// A global, because the callbacks below reach the link without capturing it. It must be null
// before a run: activation makes a link only when there is none, so a leftover one would mean that
// no "frame" events are recorded.
std::shared_ptr<CADisplayLink> s_Link;
class RecordingDelegate : public UIApplicationDelegate
{
public:
    bool ApplicationDidFinishLaunching(const UIApplicationLaunchOptions& launch) override
    {
        s_Events.push_back(launch.localNotification ? "launch from " + launch.localNotification->alertBody : "launch");
        return true;
    }
    void ApplicationDidBecomeActive() override
    {
        s_Events.push_back("active@" + std::to_string(UIApplicationFrameCount()));
        // A second activation, after a scripted pause, is recorded but keeps the link made by the
        // first one.
        if (s_Link)
            return;
        DispatchAsyncMain([] {
            s_Link = CADisplayLink::Create([] {
                // The link pauses itself until the queued block has run, so at most one frame is
                // waiting on the main queue at a time.
                s_Link->SetPaused(true);
                DispatchAsyncMain([] {
                    s_Events.push_back("frame");
                    s_Link->SetPaused(false);
                });
            });
            s_Link->SetFrameInterval(2);
            s_Link->AddToMainRunLoop();
        });
    }
    void ApplicationWillResignActive() override { s_Events.push_back("resign@" + std::to_string(UIApplicationFrameCount())); }
    void ApplicationWillTerminate() override { s_Events.push_back("terminate@" + std::to_string(UIApplicationFrameCount())); }
};

TEST(UIApplicationMain, MakesTheDelegateByNameRunsTheFrameCountOnTheRefreshClockAndTerminates)
{
    FakeClockScope scope;
    s_Events.clear();
    s_Link.reset();
    // The host finds the delegate by this string alone, so it has to match the name passed to
    // UIApplicationMain.
    RegisterApplicationDelegateClass("RecordingDelegate", [] { return static_cast<UIApplicationDelegate*>(new RecordingDelegate); });
    std::vector<std::string> posted;
    // Only the address matters: it identifies the observer, so one RemoveObserver call takes back
    // all four registrations.
    int token = 0;
    for (const char* name : {UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                             UIApplicationWillResignActiveNotification, UIApplicationWillTerminateNotification})
        NSNotificationCenter::DefaultCenter().AddObserver(&token, name, nullptr, [&posted, name](const NSNotification&) { posted.push_back(name); });

    UIHostOptions options;
    options.headless = true;
    options.frames = 6;
    options.resignAt = 2;
    options.becomeActiveAt = 4;
    options.launchOptions.localNotification.emplace().alertBody = "reminder";
    char* argv[] = {const_cast<char*>("p"), nullptr};
    EXPECT_EQ(UIApplicationMain(1, argv, "RecordingDelegate", options), 0);
    // The observers hold a reference to `posted`, so they are removed before that vector goes
    // away, and before the second run below could add to it.
    NSNotificationCenter::DefaultCenter().RemoveObserver(&token);

    // The number after @ is the frame count at that moment. Two frames pass between "resign@2" and
    // "active@4", so the display link keeps firing while the application is inactive, and the run
    // ends when the count reaches options.frames.
    std::vector<std::string> expected = {"launch from reminder", "active@0", "frame", "frame", "resign@2", "frame", "frame",
                                         "active@4", "frame", "frame", "terminate@6"};
    EXPECT_EQ(s_Events, expected);
    EXPECT_EQ(posted, (std::vector<std::string>{UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                                                UIApplicationWillResignActiveNotification, UIApplicationDidBecomeActiveNotification,
                                                UIApplicationWillTerminateNotification}));
    // One refresh period apart, never a wall-clock wait: 6 frames at interval 2.
    ASSERT_EQ(s_Waits.size(), 12u);
    // Starts at 1 because each wait is compared with the one before it: 12 waits give 11 gaps, and
    // the first wait has nothing to be measured against.
    for (size_t i = 1; i < s_Waits.size(); ++i)
        EXPECT_EQ(s_Waits[i] - s_Waits[i - 1], kRefreshPeriodNs);
    s_Link.reset();

    // An unregistered delegate name makes the call return 1 instead of starting a run.
    EXPECT_EQ(UIApplicationMain(1, argv, "NoSuchDelegate", options), 1);
}

// SIGINT, SIGTERM or SIGHUP taken in frame 3 ends the run there, through the termination messages,
// and the signals' previous actions are back afterwards; a signal the process ignored when the run
// began stays ignored. SIGHUP raised three times (a closing terminal sends it more than once) ends the
// run as one does.
TEST(UIApplicationMain, ATerminationSignalEndsTheRunAsAClosedWindowDoes)
{
    const struct
    {
        int signal;
        bool ignored;
        // "terminate@3" means the signal cut the run short, while "terminate@8" means it had no
        // effect and all 8 frames ran.
        const char* last;
        int times;
    } cases[] = {{SIGINT, false, "terminate@3", 1}, {SIGTERM, false, "terminate@3", 1}, {SIGINT, true, "terminate@8", 1},
                 {SIGHUP, false, "terminate@3", 1}, {SIGHUP, false, "terminate@3", 3},  {SIGHUP, true, "terminate@8", 1}};
    RegisterApplicationDelegateClass("RecordingDelegate", [] { return static_cast<UIApplicationDelegate*>(new RecordingDelegate); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : "") + " x" + std::to_string(c.times));
        FakeClockScope scope;
        s_Events.clear();
        s_Link.reset();
        struct sigaction before = {};
        // A null new action only reads the current one. It is saved before the case may set
        // SIG_IGN, so that the end of the loop can put back what the test process had.
        sigaction(c.signal, nullptr, &before);
        if (c.ignored)
            std::signal(c.signal, SIG_IGN);
        UIHostOptions options;
        options.headless = true;
        options.frames = 8;
        // Once: the handler has given SIGINT and SIGTERM back to their default actions.
        options.frameStart = [signal = c.signal, times = c.times, raised = false](int frame) mutable {
            for (int i = 0; frame == 3 && !raised && i < times; ++i)
                raise(signal);
            // Set after the loop, so all the raises of a case fall in the same call, and a later
            // call with frame 3 raises nothing.
            raised = raised || frame == 3;
        };
        char* argv[] = {const_cast<char*>("p"), nullptr};
        EXPECT_EQ(UIApplicationMain(1, argv, "RecordingDelegate", options), 0);
        // Fatal on purpose: back() on an empty vector is undefined.
        ASSERT_FALSE(s_Events.empty());
        EXPECT_EQ(s_Events.back(), c.last);
        struct sigaction after = {};
        sigaction(c.signal, nullptr, &after);
        // The host has to put back the action it found at the start: SIG_IGN in the ignored cases,
        // otherwise the one saved in `before`.
        EXPECT_EQ(after.sa_handler, c.ignored ? SIG_IGN : before.sa_handler);
        sigaction(c.signal, &before, nullptr);
        s_Link.reset();
    }
}

// A second SIGINT or SIGTERM, after a first termination signal of any kind, ends the process at once
// with that signal.
TEST(UIApplicationMainDeathTest, ASecondTerminationSignalEndsTheProcessAtOnce)
{
    // In this style gtest starts the test program afresh for the child process instead of only
    // forking, which keeps threads of the parent from disturbing it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RegisterApplicationDelegateClass("RecordingDelegate", [] { return static_cast<UIApplicationDelegate*>(new RecordingDelegate); });
    for (const auto& [first, second] : {std::pair{SIGTERM, SIGINT}, std::pair{SIGINT, SIGINT}, std::pair{SIGHUP, SIGTERM}})
    {
        SCOPED_TRACE(std::string(strsignal(first)) + " then " + strsignal(second));
        // The names are captured as copies with an initialiser, because C++17 does not let a
        // lambda capture structured bindings directly.
        const auto run = [first = first, second = second] {
            FakeClockScope scope;
            UIHostOptions options;
            options.headless = true;
            options.frames = 8;
            options.frameStart = [first, second](int frame) {
                if (frame == 3)
                {
                    // Both signals are raised in one callback, so the second arrives before the
                    // main loop has had a chance to act on the first and end the run normally.
                    raise(first);
                    raise(second);
                }
            };
            char* argv[] = {const_cast<char*>("p"), nullptr};
            UIApplicationMain(1, argv, "RecordingDelegate", options);
            // Reached only if the second signal did not kill the process. Exit code 0 does not
            // match KilledBySignal, so the check then fails.
            std::_Exit(0);
        };
        EXPECT_EXIT(run(), testing::KilledBySignal(second), "");
    }
}

// A fade started at launch moves with the refresh passes of the running main loop.
std::vector<float> s_Alphas;
std::shared_ptr<UIView> s_Faded;
int s_FadeDone = 0;
class FadingDelegate : public UIApplicationDelegate
{
public:
    bool ApplicationDidFinishLaunching(const UIApplicationLaunchOptions&) override
    {
        s_Faded = std::make_shared<UIView>();
        s_Faded->SetAlpha(0);
        // The duration is given in seconds: three refresh periods, converted from nanoseconds.
        // From 0 to 1 the alpha therefore moves by a third per refresh.
        AnimateViewAlpha(s_Faded, 1, 3.0 * kRefreshPeriodNs / 1e9, [] { ++s_FadeDone; });
        // The link samples the alpha on each refresh. The test expects 1/3 in the first sample, so
        // the fade must already have moved when the link fires.
        s_Link = CADisplayLink::Create([] { s_Alphas.push_back(s_Faded->Alpha()); });
        s_Link->AddToMainRunLoop();
        return true;
    }
};

TEST(UIApplicationMain, EachRefreshPassMovesTheRunningFades)
{
    FakeClockScope scope;
    s_Alphas.clear();
    s_FadeDone = 0;
    RegisterApplicationDelegateClass("FadingDelegate", [] { return static_cast<UIApplicationDelegate*>(new FadingDelegate); });
    UIHostOptions options;
    options.headless = true;
    options.frames = 4;
    char* argv[] = {const_cast<char*>("p"), nullptr};
    EXPECT_EQ(UIApplicationMain(1, argv, "FadingDelegate", options), 0);
    ASSERT_EQ(s_Alphas.size(), 4u);
    EXPECT_FLOAT_EQ(s_Alphas[0], 1.0f / 3);
    EXPECT_FLOAT_EQ(s_Alphas[1], 2.0f / 3);
    // The last two samples are compared exactly: the fade has to land on 1 and stay there, and its
    // completion block runs once, not again on the fourth refresh.
    EXPECT_EQ(s_Alphas[2], 1.0f);
    EXPECT_EQ(s_Alphas[3], 1.0f);
    EXPECT_EQ(s_FadeDone, 1);
    // The link's callback reads s_Faded, so the link is let go before the view.
    s_Link.reset();
    s_Faded.reset();
}

class TouchView : public UIView
{
public:
    void TouchesBegan(const UITouchSet* t, const UIEvent*) override { Record("began", t); }
    void TouchesMoved(const UITouchSet* t, const UIEvent*) override { Record("moved", t); }
    void TouchesEnded(const UITouchSet* t, const UIEvent*) override { Record("ended", t); }
    // Writes one line per touch event, such as "moved 30,20 from 10": the phase, the position cut
    // to whole numbers, and the previous x. It looks at the first touch only, and at() throws if
    // the set is empty.
    void Record(const char* phase, const UITouchSet* t)
    {
        const UITouch* touch = t->touches.at(0);
        seen.push_back(std::string(phase) + " " + std::to_string(int(touch->location.x)) + "," + std::to_string(int(touch->location.y)) +
                       " from " + std::to_string(int(touch->previousLocation.x)));
    }
    std::vector<std::string> seen;
};

std::shared_ptr<UIWindow> s_Window;
std::shared_ptr<TouchView> s_TouchView;
// Replaces only the launch step, which builds the window and records no "launch" event.
// Activation, resignation and termination still run the inherited code, so a display link is made
// here too.
class TouchDelegate : public RecordingDelegate
{
public:
    bool ApplicationDidFinishLaunching(const UIApplicationLaunchOptions&) override
    {
        // Window and view are kept in globals because they have to outlive this call, and the test
        // reads the view's record after the run has returned.
        s_Window = std::make_shared<UIWindow>(CGRect{{0, 0}, {320, 568}});
        s_TouchView = std::make_shared<TouchView>();
        s_TouchView->SetFrame(CGRect{{0, 0}, {320, 568}});
        auto controller = std::make_shared<UIViewController>();
        controller->SetView(s_TouchView);
        s_Window->AddSubview(s_TouchView);
        s_Window->SetRootViewController(controller);
        s_Window->MakeKeyAndVisible();
        return true;
    }
};

// Frames counted from 0; the frames of a scripted pause (from the resign to the activation) count
// too, and their touches are dropped.
TEST(UIApplicationMain, DeliversScriptedTouchesToTheRootViewAtTheirFrames)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("touches-" + std::to_string(getpid()))).string();
    std::ofstream(path) << "1 began 10 20\n2 moved 30 20\n3 moved 40 20\n4 ended 40 20\n";
    RegisterApplicationDelegateClass("TouchDelegate", [] { return static_cast<UIApplicationDelegate*>(new TouchDelegate); });
    const struct
    {
        // -1 leaves the pause out. With a pause from frame 2 to frame 4, the moves at frames 2 and
        // 3 are dropped and the end at frame 4 is delivered. Its previous x is then 10, from the
        // last delivered touch, not 40 from the dropped move.
        int resignAt, becomeActiveAt;
        std::vector<std::string> seen;
    } cases[] = {{-1, -1, {"began 10,20 from 10", "moved 30,20 from 10", "moved 40,20 from 30", "ended 40,20 from 40"}},
                 {2, 4, {"began 10,20 from 10", "ended 40,20 from 10"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resignAt);
        FakeClockScope scope;
        // A link left by an earlier test would keep this run's activation from making its own.
        s_Link.reset();
        UIHostOptions options;
        options.headless = true;
        options.frames = 6;
        options.touches = path;
        options.resignAt = c.resignAt;
        options.becomeActiveAt = c.becomeActiveAt;
        char* argv[] = {const_cast<char*>("p"), nullptr};
        EXPECT_EQ(UIApplicationMain(1, argv, "TouchDelegate", options), 0);
        EXPECT_EQ(s_TouchView->seen, c.seen);
        // Lets go of the window and view, so the next case starts with a new view and an empty
        // record.
        s_Window.reset();
        s_TouchView.reset();
        s_Link.reset();
    }
    std::filesystem::remove(path);
}
} // namespace
