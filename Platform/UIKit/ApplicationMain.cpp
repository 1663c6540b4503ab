/*
 * Runs the application from its command line to its termination. TakeHostOptions strips the host's
 * own options from argv; UIApplicationMain then creates the registered delegate by name, launches
 * it and turns the frame loop until a frame limit, a closed window or a termination signal ends
 * it. Each pass pumps events, waits for the refresh, delivers scripted touches, and updates
 * animations and display links. The frame count is the shared clock: it times touches, the
 * scripted resign and activation, and moves on just when a display link fired.
 */
#include "Platform/UIKit/ApplicationMain.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/ViewAnimation.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace
{
// Built on the first call, so a class registered during another file's static initialisation finds
// the map ready.
std::map<std::string, UIApplicationDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, UIApplicationDelegateFactory> classes;
    return classes;
}

int s_FrameCount = 0;

// Set by SIGINT, SIGTERM or SIGHUP; the run loop ends on it as on a closed window. The handler gives
// SIGINT and SIGTERM back their default actions, so a second one of those ends the process at once;
// SIGHUP keeps the handler, since a closing terminal sends it more than once.
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kTerminationSignalCount = int(std::size(kTerminationSignals));
// The leading entries of the table whose default action the handler restores, SIGINT and SIGTERM;
// the order of the table therefore matters.
constexpr int kSignalsEndingAtOnce = 2;
volatile std::sig_atomic_t s_TerminationSignal = 0;
// Runs parallel to the table: whether the handler was installed for that signal. The handler reads
// it so that a signal ignored from the start is not given its default action.
bool s_TerminationHandled[kTerminationSignalCount] = {};

extern "C" void OnTerminationSignal(int signal)
{
    // Runs in signal context, so it does no more than set the flag and make async-signal-safe
    // calls; the shutdown itself is left to the run loop.
    s_TerminationSignal = signal;
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int i = 0; i < kSignalsEndingAtOnce; ++i)
        if (s_TerminationHandled[i])
            sigaction(kTerminationSignals[i], &fallback, nullptr);
}

// The termination signals while the run loop runs; one ignored when the process started keeps
// being ignored (a background job's SIGINT, SIGHUP under nohup).
class TerminationSignals
{
public:
    TerminationSignals()
    {
        // Forgets a signal that ended an earlier run, which would otherwise stop this one on its
        // first pass.
        s_TerminationSignal = 0;
        struct sigaction action = {};
        action.sa_handler = &OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        // The three signals block one another while the handler runs, so it is never interrupted
        // by itself.
        for (int signal : kTerminationSignals)
            sigaddset(&action.sa_mask, signal);
        // A system call that can be restarted resumes after the signal instead of failing with
        // EINTR; the loop sees the flag on its next pass.
        action.sa_flags = SA_RESTART;
        for (int i = 0; i < kTerminationSignalCount; ++i)
        {
            sigaction(kTerminationSignals[i], nullptr, &m_Previous[i]);
            // Recorded before the handler goes in, since the handler may run at once and reads
            // this entry.
            s_TerminationHandled[i] = m_Previous[i].sa_handler != SIG_IGN;
            if (s_TerminationHandled[i])
                sigaction(kTerminationSignals[i], &action, nullptr);
        }
    }
    // Puts back what was found, also for the signals whose default action the handler had already
    // restored.
    ~TerminationSignals()
    {
        for (int i = 0; i < kTerminationSignalCount; ++i)
            sigaction(kTerminationSignals[i], &m_Previous[i], nullptr);
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct sigaction m_Previous[kTerminationSignalCount];
};

// Takes a whole decimal number from 0 to 0x7FFFFFFF: "12" passes, while "", "12x" and "-1" are
// refused. The value is left untouched on failure, so an option keeps its default.
bool ParseCount(const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 0x7FFFFFFF)
        return false;
    value = int(parsed);
    return true;
}

// Cuts two names off the executable's path: /opt/game/bin/player gives /opt/game. A path that runs
// out of folders gives the root, and an unreadable link gives the current directory.
std::string DefaultBundleFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    // readlink writes no terminator, so the length has to be passed along.
    std::string exe(path, size_t(length));
    for (int i = 0; i < 2; ++i)
    {
        const size_t slash = exe.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            return "/";
        exe.resize(slash);
    }
    return exe;
}

void Notify(const char* name)
{
    NSNotificationCenter::DefaultCenter().Post(name, &UIApplication::SharedApplication());
}

// One finger for the scripted touches and the window's pointer: the same record through its
// phases, delivered to the root view of the window.
class Finger
{
public:
    // Script and pointer give window coordinates; they are converted to those of the view that
    // receives the touch, the root view or, without one, the window itself. With no window the
    // touch is dropped.
    void Send(UIWindow* window, const ScriptedTouch& scripted)
    {
        UIViewController* root = window ? window->RootViewController() : nullptr;
        UIView* view = root && root->View() ? root->View() : window;
        if (!view)
            return;
        const CGPoint location = view->ConvertPointFromView(CGPoint{scripted.x, scripted.y}, window);
        // A touch that begins has not moved yet. One that began at x 10 and moves to 25 reports 10
        // as previous and 25 as current.
        if (scripted.phase == UITouchPhaseBegan)
            m_Touch.previousLocation = location;
        else
            m_Touch.previousLocation = m_Touch.location;
        m_Touch.location = location;
        m_Touch.phase = scripted.phase;
        m_Touch.view = view;
        // Time follows the frame count at 60 a second, not the real clock, so a script gives the
        // same times on every run: frame 90 is 1.5 seconds.
        m_Touch.timestamp = double(s_FrameCount) / 60.0;
        // The set and the event live just for this call, while the touch record they point to
        // persists; a view can recognise the finger by its address from one phase to the next.
        UITouchSet set;
        set.touches.push_back(&m_Touch);
        UIEvent event;
        event.allTouches.push_back(&m_Touch);
        switch (scripted.phase)
        {
            case UITouchPhaseBegan: view->TouchesBegan(&set, &event); break;
            case UITouchPhaseMoved: view->TouchesMoved(&set, &event); break;
            case UITouchPhaseEnded: view->TouchesEnded(&set, &event); break;
            default: view->TouchesCancelled(&set, &event); break;
        }
    }

    UITouch m_Touch;
};
Finger s_Finger;

void PointerToFinger(UIWindow* window, int phase, float x, float y)
{
    ScriptedTouch touch;
    touch.phase = phase;
    touch.x = x;
    touch.y = y;
    s_Finger.Send(window, touch);
}

class TouchScript
{
public:
    explicit TouchScript(std::vector<ScriptedTouch> touches) : m_Touches(std::move(touches)) {}

    // Once per frame, however many refreshes it takes.
    void Deliver(int frame)
    {
        // The frame number stands still over passes in which no display link fires; without this
        // check the touches of that frame would be sent again.
        if (frame == m_Delivered)
            return;
        m_Delivered = frame;
        for (const ScriptedTouch& scripted : m_Touches)
            if (scripted.frame == frame)
                s_Finger.Send(UIWindow::KeyWindow(), scripted);
    }

private:
    std::vector<ScriptedTouch> m_Touches;
    int m_Delivered = -1;
};
} // namespace

namespace
{
// Not owned: UIApplicationMain holds the delegate and clears this pointer before destroying it.
UIApplicationDelegate* s_SharedDelegate = nullptr;
} // namespace

UIApplicationDelegate* SharedApplicationDelegate()
{
    return s_SharedDelegate;
}

void SetSharedApplicationDelegate(UIApplicationDelegate* delegate)
{
    s_SharedDelegate = delegate;
}

void RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory)
{
    // Registering a name again replaces its factory.
    DelegateClasses()[name] = factory;
}

// The caller owns the result; a null or unregistered name, or a null factory, gives null.
std::unique_ptr<UIApplicationDelegate> CreateApplicationDelegate(const char* name)
{
    if (!name)
        return nullptr;
    auto it = DelegateClasses().find(name);
    if (it == DelegateClasses().end() || !it->second)
        return nullptr;
    return std::unique_ptr<UIApplicationDelegate>(it->second());
}

// Reads one touch per line, such as "30 began 100 200". Parsing stops at the first bad line with
// its number in the error, and the touches read before it stay in the list.
bool ParseScriptedTouches(const std::string& text, std::vector<ScriptedTouch>& touches, std::string& error)
{
    // The index becomes the touch's phase. Index 2 has no word in a script, hence the null, which
    // the search below must skip.
    static const char* const kPhases[] = {"began", "moved", nullptr, "ended", "cancelled"};
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line))
    {
        ++lineNumber;
        std::istringstream fields(line);
        std::string first;
        // Blank lines and # lines are skipped but have been counted, so reported numbers match the
        // file.
        if (!(fields >> first) || first[0] == '#')
            continue;
        ScriptedTouch touch;
        std::string phase, rest;
        // The last read must fail: a fifth field makes the line bad.
        bool ok = ParseCount(first.c_str(), touch.frame) && (fields >> phase >> touch.x >> touch.y) && !(fields >> rest);
        touch.phase = -1;
        for (int i = 0; ok && i < 5; ++i)
            if (kPhases[i] && phase == kPhases[i])
                touch.phase = i;
        const std::string where = "line " + std::to_string(lineNumber) + " \"" + line + "\": ";
        if (!ok || touch.phase < 0)
        {
            error = where + "expected \"<frame> <began|moved|ended|cancelled> <x> <y>\"";
            return false;
        }
        // Touches are sent in the order of their frames: a line of an earlier frame than the one before
        // it would play before it, against the file's order.
        if (!touches.empty() && touch.frame < touches.back().frame)
        {
            error = where + "frame " + std::to_string(touch.frame) + " comes after frame " + std::to_string(touches.back().frame) +
                    ": frames may not go back";
            return false;
        }
        // Equal frames are accepted, and touches of one frame are sent in file order, so a finger
        // can go down and up within a frame.
        touches.push_back(touch);
    }
    return true;
}

// The engine makes its data folder the current directory before it resolves the other paths built
// from the bundle folder, so a relative folder is taken from where the player was started.
static std::string AbsoluteFolder(const char* path)
{
    // Absolute and empty paths pass unchanged; Data started from /opt/game becomes /opt/game/Data.
    // If the current directory cannot be read, the path stays relative.
    if (path[0] == '/' || path[0] == '\0')
        return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return path;
    return std::string(cwd) + "/" + path;
}

// The whole file, or false with the system's reason: a missing file, one the user may not read and
// a folder (whose read fails) each say so.
static bool ReadWholeFile(const std::string& path, std::string& text, int& reason)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        reason = errno;
        return false;
    }
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
        {
            // Reached at the end of the file, reason 0, or on a real error; an interrupted read
            // goes round again. The reason is saved before close, which may change errno.
            reason = n == 0 ? 0 : errno;
            break;
        }
    }
    close(fd);
    return reason == 0;
}

bool TakeHostOptions(int& argc, char** argv, UIHostOptions& options, std::string& error)
{
    // Arguments that are not the host's are moved down in place. The write position never passes
    // the read position, so nothing unread is overwritten: "player --headless level1 --frames 10"
    // leaves "player level1" and argc 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const bool takesValue = !std::strcmp(arg, "--bundle") || !std::strcmp(arg, "--frames") || !std::strcmp(arg, "--resign-at") ||
                                !std::strcmp(arg, "--become-active-at") || !std::strcmp(arg, "--touches");
        if (!std::strcmp(arg, "--headless"))
        {
            options.headless = true;
            continue;
        }
        if (!std::strcmp(arg, "--describe-views-at-launch"))
        {
            options.describeViewsAtLaunch = true;
            continue;
        }
        if (!takesValue)
        {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc)
        {
            error = std::string(arg) + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like, even when it starts with
        // dashes.
        const char* value = argv[++i];
        // An empty name would quietly mean the default folder, or no touches at all.
        if (value[0] == '\0' && (!std::strcmp(arg, "--bundle") || !std::strcmp(arg, "--touches")))
        {
            error = std::string(arg) + (std::strcmp(arg, "--bundle") ? ": an empty file name" : ": an empty folder name");
            return false;
        }
        bool ok = true;
        if (!std::strcmp(arg, "--bundle"))
            options.bundle = AbsoluteFolder(value);
        else if (!std::strcmp(arg, "--touches"))
            options.touches = value;
        else if (!std::strcmp(arg, "--frames"))
            ok = ParseCount(value, options.frames);
        else if (!std::strcmp(arg, "--resign-at"))
            ok = ParseCount(value, options.resignAt);
        else
            ok = ParseCount(value, options.becomeActiveAt);
        if (!ok)
        {
            error = std::string(arg) + ": not a count: " + value;
            return false;
        }
    }
    // Keeps argv null-terminated at its new length. argc changes only here, so a failed parse
    // above leaves it as it was.
    argv[kept] = nullptr;
    argc = kept;
    if (options.bundle.empty())
        options.bundle = DefaultBundleFolder();
    if (!options.touches.empty())
    {
        std::string text;
        int reason = 0;
        if (!ReadWholeFile(options.touches, text, reason))
        {
            error = "--touches: cannot read " + options.touches + ": " + std::strerror(reason);
            return false;
        }
        // Parsed just to report a bad script before anything starts; the result is dropped and
        // UIApplicationMain reads the file again.
        std::vector<ScriptedTouch> touches;
        if (!ParseScriptedTouches(text, touches, error))
        {
            error = "--touches: " + options.touches + " " + error;
            return false;
        }
    }
    return true;
}

// Returns 1 when the delegate cannot be created, before signals or back end are touched, and 0
// after a run, however it ended.
int UIApplicationMain(int, char**, const char* delegateClassName, const UIHostOptions& options)
{
    std::unique_ptr<UIApplicationDelegate> delegate = CreateApplicationDelegate(delegateClassName);
    if (!delegate)
    {
        std::fprintf(stderr, "UIApplicationMain: no application delegate class named \"%s\"\n", delegateClassName ? delegateClassName : "(null)");
        return 1;
    }
    SetSharedApplicationDelegate(delegate.get());
    // Declared after the delegate, so the earlier signal actions are back before the delegate is
    // destroyed.
    TerminationSignals signals;
    std::vector<ScriptedTouch> scripted;
    if (!options.touches.empty())
    {
        std::ifstream file(options.touches);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        ParseScriptedTouches(text.str(), scripted, error);
    }
    TouchScript touches(std::move(scripted));
    if (!SetUIKitBackend(options.headless ? UIKitBackendKind::kHeadless : PreferredUIKitBackendKind()))
    {
        // The back end has said why; the run itself still goes on.
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "UIKit: no window on the display \"%s\"; the run goes on headless\n", display != nullptr ? display : "");
    }
    SetPointerTouchSink(PointerToFinger);
    // Someone holds the device: each system view shown is closed again after its frame, in a
    // window and headless alike.
    UIViewController::SetPersonClosesViews(true);

    // Reset before the launch call, so the delegate already reads a count of 0 there.
    s_FrameCount = 0;
    delegate->ApplicationDidFinishLaunching(options.launchOptions);
    Notify(UIApplicationDidFinishLaunchingNotification);
    if (options.describeViewsAtLaunch && UIWindow::KeyWindow() != nullptr)
    {
        std::printf("Views at launch:\n%s", UIWindow::KeyWindow()->RecursiveDescription().c_str());
        std::fflush(stdout);
    }
    delegate->ApplicationDidBecomeActive();
    Notify(UIApplicationDidBecomeActiveNotification);

    const RefreshClock& clock = GetRefreshClock();
    uint64_t deadline = clock.now();
    // Between a scripted resign and the activation frames go on but, as on the phone, an inactive
    // application is given no touches: those scripted for its frames are dropped.
    bool active = true;
    // A negative limit sets no end by frames; 0 goes straight from launch to termination.
    while (options.frames < 0 || s_FrameCount < options.frames)
    {
        if (s_TerminationSignal != 0 || GetUIKitBackend().pumpEvents())
            break;
        RunMainQueueOnce();
        // A late frame moves the next refresh on instead of firing a burst to catch up.
        const uint64_t now = clock.now();
        // With a period of 16 and a deadline of 100, a pass at 110 waits until 116; one at 130
        // does not wait, and the next deadline counts from 130.
        deadline = deadline + kRefreshPeriodNs < now ? now : deadline + kRefreshPeriodNs;
        clock.sleepUntil(deadline);
        if (active)
            touches.Deliver(s_FrameCount);
        // Called on each pass that gets this far, so it can see the same frame number more than
        // once.
        if (options.frameStart)
            options.frameStart(s_FrameCount);
        UpdateViewAnimations();
        const bool fired = RefreshDisplayLinks() > 0;
        // A second turn of the queue, so work posted by touches, animations or display links in
        // this pass does not wait for the next refresh.
        RunMainQueueOnce();
        if (!fired)
            continue;
        ++s_FrameCount;
        // The count has just moved on, so resigning at 5 follows frames 0 to 4. With activation at
        // 8, touches scripted for frames 5, 6 and 7 are dropped and those of frame 8 arrive. A
        // setting of 0 never matches, as the count is at least 1 here.
        if (s_FrameCount == options.resignAt)
        {
            active = false;
            delegate->ApplicationWillResignActive();
            Notify(UIApplicationWillResignActiveNotification);
        }
        if (s_FrameCount == options.becomeActiveAt)
        {
            active = true;
            delegate->ApplicationDidBecomeActive();
            Notify(UIApplicationDidBecomeActiveNotification);
        }
    }
    // Pointer touches and automatic closing are switched off first, so neither reaches the
    // delegate while it terminates.
    SetPointerTouchSink(nullptr);
    UIViewController::SetPersonClosesViews(false);
    delegate->ApplicationWillTerminate();
    Notify(UIApplicationWillTerminateNotification);
    std::fflush(stdout);
    // The delegate is destroyed on return, so the shared pointer must not outlast it.
    SetSharedApplicationDelegate(nullptr);
    return 0;
}

// Frames completed in the current run; after it ends the final count stays until the next run
// resets it.
int UIApplicationFrameCount()
{
    return s_FrameCount;
}
