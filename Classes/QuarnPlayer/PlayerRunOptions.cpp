#include "Classes/QuarnPlayer/PlayerRunOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Classes/Native/ScriptingRandom.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
bool ParseSeed(const char* text, uint32_t& seed)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull)
        return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

bool ParseFrameTime(const char* text, double& seconds)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0.0)
        return false;
    seconds = value;
    return true;
}

bool ParseFrames(const char* text, std::vector<int>& frames)
{
    frames.clear();
    const char* at = text;
    for (;;)
    {
        if (*at < '0' || *at > '9')
            return false;
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (errno != 0 || value > 1000000000L)
            return false;
        frames.push_back(static_cast<int>(value));
        if (*end == '\0')
            break;
        if (*end != ',')
            return false;
        at = end + 1;
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return true;
}

// A host name or address, with an optional port: nothing that would change the request's path.
bool ParseHost(const char* text, std::string& host)
{
    const std::string value = text;
    const size_t colon = value.find(':');
    const std::string name = value.substr(0, colon);
    if (name.empty() || name.size() > 253)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return false;
    if (colon != std::string::npos)
    {
        const std::string port = value.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stol(port) == 0 ||
            std::stol(port) > 65535)
            return false;
    }
    host = value;
    return true;
}

// The fixed-step clocks: game time is the frame's index times the step; the refresh clock jumps
// to each deadline instead of waiting for it.
double s_FrameTime = 0.0;
int s_TimeFrame = 0;
uint64_t s_RefreshNow = 0;

double FixedTimeSinceStartup()
{
    return s_TimeFrame * s_FrameTime;
}

uint64_t FixedRefreshNow()
{
    return s_RefreshNow;
}

void FixedRefreshSleepUntil(uint64_t ns)
{
    s_RefreshNow = std::max(s_RefreshNow, ns);
}

const RefreshClock kNonSleepingClock = {&FixedRefreshNow, &FixedRefreshSleepUntil};

// Paced frames keep the wall clock's pace whatever the display link's interval: frame F starts no
// earlier than F frame times after frame 0 did. A late frame is not waited for, so the frames after
// it catch up with the sound, which a device plays at the wall clock's pace.
RefreshClock s_WallClock = {};
int s_PacedFrame = -1;
uint64_t s_PaceStart = 0;

void PaceFrame(int frame)
{
    if (frame == s_PacedFrame)
        return;
    if (s_PacedFrame < 0)
        s_PaceStart = s_WallClock.now();
    s_PacedFrame = frame;
    s_WallClock.sleepUntil(s_PaceStart + uint64_t(std::llround(frame * s_FrameTime * 1e9)));
}
} // namespace

const char kPlayerOptionTable[] = R"table(| option | default | what it does |
|---|---|---|
| `--bundle <folder>` | the folder above the executable's (`build/`) | the folder that holds `Data/` (one without it is an error naming the path looked at); a relative path is taken from where the player starts |
| `--frames N` | run until the window is closed, or headless until stopped | end after N frames with status 0 |
| `--resign-at N` | never | the application loses activity after frame N: the game pauses, one more frame is drawn and the preferences are written |
| `--become-active-at N` | never | the application becomes active again after frame N and the game goes on where it paused |
| `--touches <file>` | none | scripted touches: lines `<frame> <began\|moved\|ended\|cancelled> <x> <y>` in window points (320 × 568), frames counted from 0 and never going back; blank lines and lines starting with `#` are skipped |
| `--headless` | a window when `DISPLAY` is set | no window even with a display |
| `--seed N` | seeded from the calendar time | reseeds the script random generator from N (0 to 4294967295) |
| `--frame-time S` | frames follow the 60 Hz refresh clock | game time advances exactly S seconds a frame but for the engine's own steps at a level's load and around a pause (the frame drawn at a resign and the first after the activation advance 0.02 s each), frames come as fast as the machine runs them, and the analytics client's clock follows the frames from 2024-01-01 00:00 UTC |
| `--paced` | off | with `--frame-time` (without it, an error), frame F starts no earlier than F × S seconds after the first frame, so game time keeps the wall clock's pace at any S and the sound, which a device plays at that pace, keeps time with the game; after a late frame the next ones do not wait until they are back on time |
| `--capture F,F,...` | none | writes "frame-F.png" in those frames (counted as `--touches` counts them) |
| `--analytics-host H` | the build's hosts (none) | "host" or "host:port": both analytics services there; each frame first waits for the web transfers under way, so what a run sends does not depend on the machine's speed |
| `--help` | off | prints this table and ends with status 0 |
)table";

bool TakePlayerRunOptions(int& argc, char** argv, PlayerRunOptions& options, std::string& error)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--paced"))
        {
            options.paced = true;
            continue;
        }
        if (!std::strcmp(arg, "--help"))
        {
            options.help = true;
            continue;
        }
        if (std::strcmp(arg, "--seed") && std::strcmp(arg, "--frame-time") && std::strcmp(arg, "--capture") && std::strcmp(arg, "--analytics-host"))
        {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc)
        {
            error = std::string(arg) + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (!std::strcmp(arg, "--seed"))
        {
            options.seeded = ParseSeed(value, options.seed);
            if (!options.seeded)
            {
                error = std::string("--seed: not a 32-bit unsigned number: ") + value;
                return false;
            }
        }
        else if (!std::strcmp(arg, "--frame-time"))
        {
            if (!ParseFrameTime(value, options.frameTime))
            {
                error = std::string("--frame-time: not a positive number of seconds: ") + value;
                return false;
            }
        }
        else if (!std::strcmp(arg, "--analytics-host"))
        {
            if (!ParseHost(value, options.analyticsHost))
            {
                error = std::string("--analytics-host: not a host or host:port: ") + value;
                return false;
            }
        }
        else if (!ParseFrames(value, options.captureFrames))
        {
            error = std::string("--capture: not a list of frame counts: ") + value;
            return false;
        }
    }
    argv[kept] = nullptr;
    argc = kept;
    // Paced frames are the fixed frame time's frames kept to the display's pace.
    if (options.paced && options.frameTime <= 0.0 && !options.help)
    {
        error = "--paced: works only with --frame-time";
        return false;
    }
    return true;
}

bool CheckBundleFolder(const std::string& bundle, std::string& error)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(bundle + "/Data", ignored))
        return true;
    error = "--bundle: no Data folder in " + bundle + " (looked for " + bundle + "/Data)";
    return false;
}

void ApplyPlayerRunOptions(const PlayerRunOptions& options, UIHostOptions& host)
{
    if (options.seeded)
        GetScriptingRand().SetSeed(options.seed);
    if (options.frameTime > 0.0)
    {
        s_FrameTime = options.frameTime;
        s_TimeFrame = 0;
        SetTimeSinceStartupSource(&FixedTimeSinceStartup);
        s_WallClock = GetRefreshClock();
        s_PacedFrame = -1;
        SetRefreshClock(&kNonSleepingClock);
    }
    if (options.frameTime <= 0.0 && options.captureFrames.empty())
        return;
    const bool fixedTime = options.frameTime > 0.0;
    const bool paced = fixedTime && options.paced;
    // The hook runs once per refresh, so a frame may come more than once: each capture is queued once.
    host.frameStart = [fixedTime, paced, frames = options.captureFrames, next = size_t(0)](int frame) mutable {
        if (paced)
            PaceFrame(frame);
        if (fixedTime)
            s_TimeFrame = frame;
        while (next < frames.size() && frames[next] < frame)
            ++next;
        if (next < frames.size() && frames[next] == frame)
        {
            QueueScreenshot("frame-" + std::to_string(frame) + ".png", 0);
            ++next;
        }
    };
}
