#pragma once
// The application's main loop: the delegate made by class name, the launch and activity
// messages with their notifications, and the run loop that pumps window events, refreshes the
// display links in step with the screen and drains the main queue.
//
// Implements: delegate classes registered by name; the host's options (bundle folder, frame
// count, scripted resign and activation, scripted touches, headless, the key window's views
// described once launching has finished); termination after the
// frame count, when the window is closed or on SIGINT, SIGTERM or SIGHUP (a second SIGINT or
// SIGTERM ends the process at once; a signal ignored at the start stays ignored); launch options carrying the local or remote
// notification the application is launched from (the embedding host fills them; the command
// line has no form for them).
// Does not implement: background states (the host never enters them), launch from URLs (the URL
// message exists and tests send it).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/LocalNotification.h"

// What the application is launched with: at most one local and one remote notification.
struct UIApplicationLaunchOptions
{
    std::optional<UILocalNotification> localNotification;
    std::optional<NSDictionary> remoteNotification;
};

class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool ApplicationDidFinishLaunching(const UIApplicationLaunchOptions&) { return true; }
    virtual void ApplicationDidBecomeActive() {}
    virtual void ApplicationWillResignActive() {}
    virtual void ApplicationDidEnterBackground() {}
    virtual void ApplicationWillEnterForeground() {}
    virtual void ApplicationDidReceiveMemoryWarning() {}
    virtual void ApplicationWillTerminate() {}
    virtual void ApplicationDidReceiveLocalNotification(const UILocalNotification&) {}
    virtual void ApplicationDidReceiveRemoteNotification(const NSDictionary&) {}
    virtual void ApplicationDidRegisterForRemoteNotifications(const NSData& /*deviceToken*/) {}
    virtual void ApplicationDidFailToRegisterForRemoteNotifications(const NSError&) {}
    // Each argument may be absent (null); true when the URL was taken.
    virtual bool ApplicationOpenURL(const std::string* /*url*/, const std::string* /*sourceApplication*/,
                                    const PlistValue* /*annotation*/)
    {
        return false;
    }
    // The interface orientations the window may take (a bit per orientation).
    virtual int ApplicationSupportedInterfaceOrientations() { return 30; }
};

typedef UIApplicationDelegate* (*UIApplicationDelegateFactory)();
// A later registration under the same name replaces the earlier one.
void RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory);
// Null when no class of that name is registered.
std::unique_ptr<UIApplicationDelegate> CreateApplicationDelegate(const char* name);

// The running application's delegate (not owned), or null; UIApplicationMain sets it while it runs.
UIApplicationDelegate* SharedApplicationDelegate();
void SetSharedApplicationDelegate(UIApplicationDelegate* delegate);

// The notification names posted with each message (the application object as sender).
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationWillTerminateNotification;

// One scripted touch: at the start of shell frame `frame` (counted from 0), `phase` at (x, y)
// in the key window's points. Frames between a scripted resign and the activation are counted
// too; their touches are dropped, as an inactive application gets none.
struct ScriptedTouch
{
    int frame = 0;
    int phase = 0; // UITouchPhase
    float x = 0, y = 0;
};

// Host options, taken out of the command line before the engine sees it.
struct UIHostOptions
{
    std::string bundle; // empty: the folder above the executable's, which holds Data/
    int frames = -1; // -1: run until the window is closed
    int resignAt = -1;
    int becomeActiveAt = -1;
    std::string touches;
    bool headless = false;
    // "--describe-views-at-launch": the key window's view tree on standard output ("Views at launch:"
    // and its recursive description) right after the delegate finished launching.
    bool describeViewsAtLaunch = false;
    UIApplicationLaunchOptions launchOptions;
    // Called at the start of each shell frame (counted as the scripted touches count), after its
    // touches; the player hangs its fixed frame time and frame captures here.
    std::function<void(int frame)> frameStart;
};

// Removes the host's options from argv (argc shrinks); false with `error` set on a missing, empty
// or bad value, or a touches file that cannot be read (the error names it with the system's
// reason) or parsed (the error names the file and the line).
bool TakeHostOptions(int& argc, char** argv, UIHostOptions& options, std::string& error);
// Lines "<frame> <began|moved|ended|cancelled> <x> <y>", frames never smaller than the line before;
// blank lines and lines starting with '#' are skipped. False with `error` giving the number and the
// text of the first bad line.
bool ParseScriptedTouches(const std::string& text, std::vector<ScriptedTouch>& touches, std::string& error);

// Runs the application: sets the window back end, makes the delegate, launches, activates and
// runs frames until the frame count is reached, the window closed or a termination signal
// (SIGINT, SIGTERM, SIGHUP) taken, then terminates. Answers
// the exit code: 0 after termination, 1 when no delegate class has that name.
int UIApplicationMain(int argc, char** argv, const char* delegateClassName, const UIHostOptions& options);

// Shell frames the running main loop has counted (display-link firings).
int UIApplicationFrameCount();
