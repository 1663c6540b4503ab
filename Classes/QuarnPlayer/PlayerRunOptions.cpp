/*
 * Reads the player's own command-line options, checks the rest of the command line and puts the
 * options into effect. TakePlayerRunOptions removes its options from argv; CheckEngineArguments
 * then refuses what remains unless the engine reads it, so options handled elsewhere must be out
 * of argv by then. CheckRunFrames compares the frame numbers with each other, and
 * ApplyPlayerRunOptions installs the seed, the clocks and a hook run at the start of a frame. That
 * hook moves the file's clock state and queues captures, whose failures come back from the writer
 * thread. The checks return false with one message in `error`.
 */
#include "Classes/QuarnPlayer/PlayerRunOptions.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/Native/ScriptingRandom.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// The first character must be a digit because strtoull also takes blanks and signs and wraps
// negatives: "-18446744073709551615" would read as 1. 4294967296 is refused as one past 32 bits.
// The seed is written only on success.
bool ParseSeed(const char* text, uint32_t& seed)
{
    if (*text < '0' || *text > '9')
        return false;
    // strtoull sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for this one.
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
    // Each test stops a different input: `end == text` an empty or non-numeric one, `*end`
    // trailing text such as "0.02s", errno a value out of range, isfinite "inf" and "nan", which
    // strtod accepts.
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0.0)
        return false;
    seconds = value;
    return true;
}

// Gives the frames sorted and without repeats: "30,5,30" becomes 5, 30. CheckRunFrames takes the
// last as the largest, and the frame hook walks the list once, forwards. On failure the list may
// hold the items read so far.
bool ParseFrames(const char* text, std::vector<int>& frames)
{
    frames.clear();
    const char* at = text;
    for (;;)
    {
        // Each item has to begin with a digit, which refuses "", "5," and ",5" as well as signs
        // and blanks.
        if (*at < '0' || *at > '9')
            return false;
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        // The limit keeps the value within an int for the cast below.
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
    // Splits at the first colon. A second one falls into the port and fails its digit test, so an
    // IPv6 address is refused.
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
        // Length and digits are tested before std::stol, which therefore cannot throw here.
        // "host:" and "host:0" are refused, and 65535 is the highest port taken.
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
// The frame being run, set by the hook from ApplyPlayerRunOptions at the frame's start.
int s_TimeFrame = 0;
uint64_t s_RefreshNow = 0;

// Multiplies instead of adding up steps, so rounding errors do not gather over a long run: frame
// 150 at 0.02 is 3 seconds.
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
    // The maximum keeps the clock from going back: at 100, a deadline of 80 leaves 100 and one of
    // 150 gives 150.
    s_RefreshNow = std::max(s_RefreshNow, ns);
}

const RefreshClock kNonSleepingClock = {&FixedRefreshNow, &FixedRefreshSleepUntil};

// Paced frames keep the wall clock's pace whatever the display link's interval: frame F starts no
// earlier than F frame times after frame 0 did. A late frame is not waited for, so the frames after
// it catch up with the sound, which a device plays at the wall clock's pace.
RefreshClock s_WallClock = {};
// The last frame paced, or -1 before the first, whose start becomes s_PaceStart.
int s_PacedFrame = -1;
uint64_t s_PaceStart = 0;

// Waits on the saved wall clock for the frame's due time, in nanoseconds. With a step of 0.02,
// frame 3 is due 60,000,000 ns after the start.
void PaceFrame(int frame)
{
    // The hook can run several times for one frame; only the first run waits.
    if (frame == s_PacedFrame)
        return;
    if (s_PacedFrame < 0)
        s_PaceStart = s_WallClock.now();
    s_PacedFrame = frame;
    s_WallClock.sleepUntil(s_PaceStart + uint64_t(std::llround(frame * s_FrameTime * 1e9)));
}

// The captures queued, by full path, so a failure the writer thread reports names its frame; the
// game's own screenshots are not the player's to report.
std::mutex s_CaptureLock;
// Written when a capture is queued and read on the writer thread, hence the lock.
std::map<std::string, int> s_CaptureFrames;
// Atomic because the writer thread counts while another thread may read the total.
std::atomic<int> s_CaptureFailures{0};

// Passes over paths that QueueCapture did not register. An errorNumber of 0 means the failure had
// no system error, so a fixed text stands in for strerror's.
void ReportCaptureFailure(const std::string& path, int errorNumber)
{
    int frame = -1;
    {
        // Held for the lookup only, so that printing does not block a frame that is queuing a
        // capture.
        std::lock_guard<std::mutex> lock(s_CaptureLock);
        const auto found = s_CaptureFrames.find(path);
        if (found == s_CaptureFrames.end())
            return;
        frame = found->second;
    }
    ++s_CaptureFailures;
    const std::string reason = errorNumber != 0 ? std::strerror(errorNumber) : "the frame could not be read back or encoded";
    std::fprintf(stderr, "%s: --capture: frame %d: cannot write %s: %s\n", program_invocation_name, frame, path.c_str(), reason.c_str());
    std::fflush(stderr);
}

void QueueCapture(int frame)
{
    const std::string name = "frame-" + std::to_string(frame) + ".png";
    {
        std::lock_guard<std::mutex> lock(s_CaptureLock);
        // Registered before the screenshot is queued, because the writer could report a failure at
        // once and would find no frame for the path. The key is the full path, while
        // QueueScreenshot gets the bare name.
        s_CaptureFrames[AppendPathName(systeminfo::GetPersistentDataPath(), name)] = frame;
    }
    QueueScreenshot(name, 0);
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends at the shorter text, so this holds only if both ended together: "head" and
    // "headless" compare '\0' with 'l' and differ.
    return *a == *b;
}

// The engine's arguments as it reads them: the flags take no value; the audio debug level reads the
// first value after its name as a number.
struct EngineArgument
{
    // Written without its dash; CheckEngineArguments skips the dash of the argument before
    // comparing.
    const char* name;
    bool takesValue;
};
const EngineArgument kEngineArguments[] = {{"batchmode", false}, {"automated", false}, {"fmodprofiler", false}, {"fmoddebuglevel", true}};

struct PlayerOptionRow
{
    // A space in this cell marks an option that takes a value, and the name is what stands before
    // it. TakesValue and OptionName depend on that form.
    const char* option;
    const char* byDefault;
    const char* what;
};

// The player's options, the host's among them, as the table of docs/player.md shows them: Markdown
// cells, `code` in back-ticks and "|" escaped.
const PlayerOptionRow kPlayerOptions[] = {
    {"`--bundle <folder>`", "the folder above the executable's (`build/`)",
     "the folder that holds `Data/` (one without it is an error naming the path looked at); a relative path is taken from where the "
     "player starts"},
    {"`--frames N`", "run until the window is closed, or headless until stopped", "end after N frames with status 0"},
    {"`--resign-at N`", "never",
     "the application loses activity after frame N: the game pauses, one more frame is drawn and the preferences are written"},
    {"`--become-active-at N`", "never", "the application becomes active again after frame N and the game goes on where it paused"},
    {"`--touches <file>`", "none",
     "scripted touches: lines `<frame> <began\\|moved\\|ended\\|cancelled> <x> <y>` in window points (320 × 568), frames counted from "
     "0 and never going back; blank lines and lines starting with `#` are skipped"},
    {"`--headless`", "a window when `DISPLAY` is set", "no window even with a display"},
    {"`--seed N`", "seeded from the calendar time", "reseeds the script random generator from N (0 to 4294967295)"},
    {"`--frame-time S`", "frames follow the 60 Hz refresh clock",
     "game time advances exactly S seconds a frame but for the engine's own steps at a level's load and around a pause (the frame "
     "drawn at a resign and the first after the activation advance 0.02 s each), frames come as fast as the machine runs them, and "
     "the analytics client's clock follows the frames from 2024-01-01 00:00 UTC"},
    {"`--paced`", "off",
     "with `--frame-time` (without it, an error), frame F starts no earlier than F × S seconds after the first frame, so game time "
     "keeps the wall clock's pace at any S and the sound, which a device plays at that pace, keeps time with the game; after a late "
     "frame the next ones do not wait until they are back on time"},
    {"`--capture F,F,...`", "none", "writes \"frame-F.png\" in those frames (counted as `--touches` counts them)"},
    {"`--analytics-host H`", "the build's hosts (none)",
     "\"host\" or \"host:port\": both analytics services there; each frame first waits for the web transfers under way, so what a run "
     "sends does not depend on the machine's speed"},
    {"`--describe-views-at-launch`", "off",
     "prints \"Views at launch:\" and the key window's view tree once the application has finished launching"},
    {"`--help`", "off", "prints these options as plain text and ends with status 0"},
};

// A cell as a terminal shows it: no back-ticks, "|" unescaped.
std::string PlainText(const char* cell)
{
    std::string text;
    // A backslash is dropped only in front of "|", and the next round adds the bar itself:
    // "began\|moved" becomes "began|moved".
    for (const char* at = cell; *at; ++at)
        if (*at != '`' && !(at[0] == '\\' && at[1] == '|'))
            text += *at;
    return text;
}

std::string OptionName(const PlayerOptionRow& row)
{
    const std::string option = PlainText(row.option);
    // Without a space find gives npos, and substr returns the whole text, as for "--paced".
    return option.substr(0, option.find(' '));
}

// Whether a value follows the option in the next argument ("--frames N").
bool TakesValue(const PlayerOptionRow& row)
{
    return PlainText(row.option).find(' ') != std::string::npos;
}

// The result points into the static table, so it stays valid; null means no such option.
const PlayerOptionRow* FindOption(const std::string& name)
{
    for (const PlayerOptionRow& row : kPlayerOptions)
        if (OptionName(row) == name)
            return &row;
    return nullptr;
}

// Columns a text takes in a terminal: a UTF-8 character takes one ("×" has two bytes).
size_t Columns(const std::string& text)
{
    // Counts the bytes that do not continue a character: continuation bytes have the form
    // 10xxxxxx, which the mask turns into 0x80.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The words of `text` in lines of at most `columns` columns, each starting with `indent` blanks; a
// word longer than a line has one of its own.
void AppendWrapped(std::string& out, const std::string& text, size_t indent, size_t columns)
{
    std::string line;
    for (size_t at = 0; at < text.size();)
    {
        // The last word has no blank after it; npos is then cut down to the end of the text, and
        // the step past it ends the loop.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Two blanks in a row give an empty word, which would otherwise add a blank to the line.
        if (word.empty())
            continue;
        // The 1 is the blank before the word. With indent 2 and 10 columns, "abc" takes "defg" (2
        // + 3 + 1 + 4 = 10), but "defgh" starts a new line. An empty line takes any word, which is
        // how an overlong one gets through.
        if (!line.empty() && indent + Columns(line) + 1 + Columns(word) > columns)
        {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        out += std::string(indent, ' ') + line + "\n";
}
} // namespace

// Uses the cells as they are, since their back-ticks and escaped bars are what Markdown needs.
std::string PlayerOptionTable()
{
    std::string table = "| option | default | what it does |\n|---|---|---|\n";
    for (const PlayerOptionRow& row : kPlayerOptions)
        table += std::string("| ") + row.option + " | " + row.byDefault + " | " + row.what + " |\n";
    return table;
}

std::string PlayerOptionHelp(size_t columns)
{
    std::string help;
    for (const PlayerOptionRow& row : kPlayerOptions)
    {
        AppendWrapped(help, PlainText(row.option), 2, columns);
        AppendWrapped(help, PlainText(row.what), 6, columns);
        AppendWrapped(help, "default: " + PlainText(row.byDefault), 6, columns);
    }
    return help;
}

// Moves the arguments it does not know to the front of argv, in order, and shortens argc: "player
// --seed 7 --frames 3" leaves "player --frames 3" with argc 3. On failure argc keeps its old value
// while argv may already be partly moved. If an option is repeated, the last one counts.
bool TakePlayerRunOptions(int& argc, char** argv, PlayerRunOptions& options, std::string& error)
{
    // Starts at 1 to leave the program's name in place. It never passes i, so no argument is
    // overwritten before it is read.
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
        // strcmp gives 0 on a match, so this holds when the argument is none of the four options
        // with a value.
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
        // Whatever follows is the value, even another option: "--seed --paced" fails as a bad seed
        // instead of turning pacing on.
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
    // Keeps argv ending in a null pointer, as main's argument list does.
    argv[kept] = nullptr;
    argc = kept;
    // Paced frames are the fixed frame time's frames kept to the display's pace.
    if (options.paced && options.frameTime <= 0.0 && !options.help)
    {
        // Judged after the loop because --paced may come before --frame-time. With --help no frame
        // time is asked for.
        error = "--paced: works only with --frame-time";
        return false;
    }
    return true;
}

bool CheckBundleFolder(const std::string& bundle, std::string& error)
{
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // having no folder.
    std::error_code ignored;
    if (std::filesystem::is_directory(bundle + "/Data", ignored))
        return true;
    error = "--bundle: no Data folder in " + bundle + " (looked for " + bundle + "/Data)";
    return false;
}

bool CheckEngineArguments(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Every argument with two dashes ends in an error; the branches only choose the helpful
        // message. "--seed=5" is told to write "--seed 5", "--paced=1" that it takes no value, and
        // the others that they are not options.
        if (arg.compare(0, 2, "--") == 0)
        {
            const size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const PlayerOptionRow* option = equals != std::string::npos ? FindOption(name) : nullptr;
            if (option == nullptr)
                error = arg + ": not an option of the player (--help lists them)";
            else if (TakesValue(*option))
                error = arg + ": the value goes in the next argument: " + name + " " + arg.substr(equals + 1);
            else
                error = arg + ": " + name + " takes no value";
            return false;
        }
        // The usual ways of asking for help, which the engine would not read either.
        if (arg == "-?" || EqualsIgnoringCase(arg.c_str(), "-h") || EqualsIgnoringCase(arg.c_str(), "-help"))
        {
            error = arg + ": the player's options are listed by --help";
            return false;
        }
        // Catches the empty argument and a lone "-" as well as plain words. Values of engine
        // arguments do not get here, because the loop steps over them.
        if (arg.size() < 2 || arg[0] != '-')
        {
            error = "\"" + arg + "\": neither an option of the player nor an argument of the engine";
            return false;
        }
        const EngineArgument* known = nullptr;
        for (const EngineArgument& engine : kEngineArguments)
            if (EqualsIgnoringCase(arg.c_str() + 1, engine.name))
                known = &engine;
        if (known == nullptr)
        {
            error = arg + ": not an argument the engine reads (-batchmode, -automated, -fmodprofiler, -fmoddebuglevel N)";
            return false;
        }
        // The values the engine would see are the arguments up to the next one that begins with "-".
        int values = 0;
        // A value that starts with "-" is not counted, so "-fmoddebuglevel -1" ends in "needs a
        // value".
        while (i + 1 + values < argc && argv[i + 1 + values][0] != '-')
            ++values;
        if (known->takesValue)
        {
            if (values == 0)
            {
                error = arg + " needs a value";
                return false;
            }
            const char* value = argv[i + 1];
            char* end = nullptr;
            errno = 0;
            const long level = std::strtol(value, &end, 10);
            // The digit test refuses the signs and blanks strtol would accept, and the limit is
            // the largest 32-bit signed number.
            if (*value < '0' || *value > '9' || *end != '\0' || errno != 0 || level > 0x7FFFFFFFL)
            {
                error = arg + ": not a count: " + value;
                return false;
            }
        }
        // Every value that follows is the option's (the engine uses the first); a flag has none.
        if (!known->takesValue && values > 0)
        {
            error = "\"" + std::string(argv[i + 1]) + "\": a value after " + arg + ", which takes none";
            return false;
        }
        // Steps over the values, so the loop goes on at the next argument with a dash.
        // "-fmoddebuglevel 2 5" is accepted and both numbers are skipped.
        i += values;
    }
    return true;
}

// Negative numbers in the host's options mean "not given", and a negative `frames` is a run
// without a set end. The first rule broken gives the message. With --frames 10, resigning at 10 is
// allowed because it comes after the last frame, while the last frame to capture is 9.
bool CheckRunFrames(const PlayerRunOptions& options, const UIHostOptions& host, std::string& error)
{
    // Built in any case, but used only by the branches that have found `frames` set.
    const std::string end = ": past the end of --frames " + std::to_string(host.frames);
    if (host.resignAt == 0 || host.becomeActiveAt == 0)
        error = std::string(host.resignAt == 0 ? "--resign-at" : "--become-active-at") + " 0: never comes (the first frame ends at 1)";
    else if (host.becomeActiveAt > 0 && host.resignAt < 0)
        error = "--become-active-at: works only with --resign-at";
    else if (host.becomeActiveAt > 0 && host.becomeActiveAt <= host.resignAt)
        error = "--become-active-at " + std::to_string(host.becomeActiveAt) + ": not after --resign-at " + std::to_string(host.resignAt);
    else if (host.frames >= 0 && host.resignAt > host.frames)
        error = "--resign-at " + std::to_string(host.resignAt) + end;
    else if (host.frames >= 0 && host.becomeActiveAt > host.frames)
        error = "--become-active-at " + std::to_string(host.becomeActiveAt) + end;
    // Frames are counted from 0: the last one run is frames - 1.
    else if (host.frames >= 0 && !options.captureFrames.empty() && options.captureFrames.back() >= host.frames)
        error = "--capture " + std::to_string(options.captureFrames.back()) + end + " (frames are counted from 0)";
    else
        return true;
    return false;
}

bool PrepareWritableFolder(const std::string& what, const std::string& folder, std::string& error)
{
    if (folder.empty())
    {
        error = "no " + what + ": no home folder to put it in";
        return false;
    }
    // Each missing folder on the way is made; one whose name a file holds stops the way.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1))
    {
        const std::string step = folder.substr(0, at);
        struct stat status;
        int reason = 0;
        // mkdir is tried only when nothing has the name. EEXIST after that means someone else made
        // it between the two calls, which is fine. A file with the name becomes ENOTDIR, and other
        // errors keep their own reason.
        if (stat(step.c_str(), &status) == 0)
            reason = S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
        else if (errno != ENOENT || (mkdir(step.c_str(), 0777) != 0 && errno != EEXIST))
            reason = errno;
        if (reason != 0)
        {
            error = "the " + what + " " + folder + " cannot be made: " + std::strerror(reason);
            return false;
        }
        if (at == std::string::npos)
            break;
    }
    // Creating files in a folder takes both the write and the search permission. A folder that was
    // there already may lack them.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
    {
        error = "the " + what + " " + folder + " cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

// The count so far: captures still with the writer thread are not in it, so a final answer needs
// the writer to have finished.
int PlayerCaptureFailures()
{
    return s_CaptureFailures.load();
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
        // Saved before SetRefreshClock replaces it. Taken afterwards, it would be the clock that
        // does not sleep, and paced frames would not wait.
        s_WallClock = GetRefreshClock();
        s_PacedFrame = -1;
        SetRefreshClock(&kNonSleepingClock);
    }
    // With neither a fixed step nor captures the host's frameStart is left as it was.
    if (options.frameTime <= 0.0 && options.captureFrames.empty())
        return;
    if (!options.captureFrames.empty())
        SetScreenshotFailureHook(&ReportCaptureFailure);
    const bool fixedTime = options.frameTime > 0.0;
    const bool paced = fixedTime && options.paced;
    // The hook runs once per refresh, so a frame may come more than once: each capture is queued once.
    host.frameStart = [fixedTime, paced, frames = options.captureFrames, next = size_t(0)](int frame) mutable {
        // Waits before the game time moves on, so the frame's work starts at its due time.
        if (paced)
            PaceFrame(frame);
        if (fixedTime)
            s_TimeFrame = frame;
        // Passes over captures whose frame went by without a call, so one skipped frame does not
        // hold up those after it.
        while (next < frames.size() && frames[next] < frame)
            ++next;
        if (next < frames.size() && frames[next] == frame)
        {
            QueueCapture(frame);
            // Moving on at once is what keeps a repeated call for the same frame from queuing the
            // capture again.
            ++next;
        }
    };
}
