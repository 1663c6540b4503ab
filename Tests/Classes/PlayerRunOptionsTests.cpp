// The player's options for repeatable runs, applied: the script generator's state, the game clock
// and the refresh clock, and the captures queued through the host's frame hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Native/ScriptingRandom.h"
#include "Classes/QuarnPlayer/PlayerRunOptions.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// The player's command line: "player" and `args`, taken as the player takes it; `argv` keeps what is
// left for the engine.
struct TakenCommandLine
{
    std::vector<std::string> args;
    std::vector<char*> argv;
    int argc = 0;
    PlayerRunOptions options;
    std::string error;
    bool taken = false;
};

void TakeCommandLine(std::vector<std::string> args, TakenCommandLine& line)
{
    line.args = std::move(args);
    line.args.insert(line.args.begin(), "player");
    for (std::string& arg : line.args)
        line.argv.push_back(arg.data());
    line.argv.push_back(nullptr);
    line.argc = int(line.args.size());
    line.taken = TakePlayerRunOptions(line.argc, line.argv.data(), line.options, line.error);
}

PlayerRunOptions Take(std::vector<std::string> args)
{
    TakenCommandLine line;
    TakeCommandLine(std::move(args), line);
    EXPECT_TRUE(line.taken) << line.error;
    // Only the host's own options are left.
    EXPECT_EQ(line.argc, 3);
    EXPECT_STREQ(line.argv[1], "--frames");
    EXPECT_EQ(line.argv[3], nullptr);
    return line.options;
}

TEST(PlayerRunOptions, TheSeedRestartsTheScriptGeneratorAsItsStartUpRuleSeedsIt)
{
    PlayerRunOptions options = Take({"--seed", "7", "--frames", "9"});
    EXPECT_EQ(options.analyticsHost, "") << "the build's hosts unless one is given";
    ScriptingRand expected;
    expected.SetSeed(7);
    GetScriptingRand().Get(); // whatever the calendar seed gave, the option starts over
    UIHostOptions host;
    ApplyPlayerRunOptions(options, host);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetScriptingRand().Get(), expected.Get()) << i;
    EXPECT_FALSE(host.frameStart) << "no hook without a frame time or captures";
}

TEST(PlayerRunOptions, AFixedFrameTimeDrivesTheGameClockAndTheRefreshClockNeverWaits)
{
    PlayerRunOptions options = Take({"--frame-time", "0.025", "--capture", "4,2,4", "--analytics-host", "127.0.0.1:8080", "--frames", "9"});
    EXPECT_EQ(options.captureFrames, (std::vector<int>{2, 4}));
    EXPECT_EQ(options.analyticsHost, "127.0.0.1:8080");
    UIHostOptions host;
    ApplyPlayerRunOptions(options, host);
    ASSERT_TRUE(host.frameStart);
    EXPECT_EQ(GetTimeSinceStartup(), 0.0);
    // The game clock follows the frame index; the first capture is queued in its own frame (the
    // process test reads the files back).
    for (int frame : {0, 1, 2})
    {
        host.frameStart(frame);
        EXPECT_EQ(GetTimeSinceStartup(), frame * 0.025) << frame;
        EXPECT_EQ(IsScreenshotQueued(), frame == 2) << frame;
    }
    const RefreshClock& clock = GetRefreshClock();
    const uint64_t start = clock.now();
    clock.sleepUntil(start + 10 * kRefreshPeriodNs);
    EXPECT_EQ(clock.now(), start + 10 * kRefreshPeriodNs);
    SetRefreshClock(nullptr);
    SetTimeSinceStartupSource(nullptr);
}

// A wall clock the test moves: waits are recorded and end at once.
uint64_t s_WallNow = 0;
std::vector<uint64_t> s_WallWaits;
uint64_t WallNow()
{
    return s_WallNow;
}
void WallSleepUntil(uint64_t ns)
{
    s_WallWaits.push_back(ns);
    s_WallNow = std::max(s_WallNow, ns);
}

// Paced, each frame waits once, for its own frame time after the first frame's start, however many
// refreshes a frame takes (the display link's interval); a late frame does not move the deadlines of
// those after it. The refresh clock itself never waits.
TEST(PlayerRunOptions, PacedFramesStartTheirFrameTimeApartOnTheWallClock)
{
    const RefreshClock wall = {&WallNow, &WallSleepUntil};
    SetRefreshClock(&wall);
    s_WallNow = 1000;
    s_WallWaits.clear();
    PlayerRunOptions options = Take({"--frame-time", "0.025", "--paced", "--frames", "9"});
    EXPECT_TRUE(options.paced);
    UIHostOptions host;
    ApplyPlayerRunOptions(options, host);
    ASSERT_TRUE(host.frameStart);
    for (int frame : {0, 0, 1, 1, 2})
        host.frameStart(frame);
    s_WallNow += 200000000; // frame 2 takes 0.2 s
    for (int frame : {3, 4, 12})
        host.frameStart(frame);
    EXPECT_EQ(s_WallWaits, (std::vector<uint64_t>{1000, 1000 + 25000000, 1000 + 50000000, 1000 + 75000000, 1000 + 100000000, 1000 + 300000000}));
    EXPECT_EQ(GetTimeSinceStartup(), 12 * 0.025);
    const RefreshClock& refresh = GetRefreshClock();
    const size_t waits = s_WallWaits.size();
    refresh.sleepUntil(refresh.now() + 10 * kRefreshPeriodNs);
    EXPECT_EQ(s_WallWaits.size(), waits);
    SetRefreshClock(nullptr);
    SetTimeSinceStartupSource(nullptr);
}

// Each bad command line is refused with the line the player prints after its name; nothing of it
// reaches the engine.
TEST(PlayerRunOptions, BadValuesAreRefusedWithALineNamingTheOption)
{
    const struct
    {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-1"}, "--seed: not a 32-bit unsigned number: -1"},
        {{"--seed", "4294967296"}, "--seed: not a 32-bit unsigned number: 4294967296"},
        {{"--frame-time", "0"}, "--frame-time: not a positive number of seconds: 0"},
        {{"--frame-time", "nan"}, "--frame-time: not a positive number of seconds: nan"},
        {{"--capture", "3,,4"}, "--capture: not a list of frame counts: 3,,4"},
        {{"--analytics-host", "host/path"}, "--analytics-host: not a host or host:port: host/path"},
        {{"--analytics-host", "host:0"}, "--analytics-host: not a host or host:port: host:0"},
        {{"--paced"}, "--paced: works only with --frame-time"},
        {{"--paced", "--seed", "7"}, "--paced: works only with --frame-time"},
    };
    for (const auto& c : cases)
    {
        TakenCommandLine line;
        TakeCommandLine(c.args, line);
        EXPECT_FALSE(line.taken) << c.error;
        EXPECT_EQ(line.error, c.error);
    }
}

// A Markdown table's cells as its reader sees them: "|" parts cells unless escaped, back-ticks mark
// code; one row of cells for each line from `from` to the first line that is no row.
std::vector<std::vector<std::string>> MarkdownRows(const std::string& text, size_t from)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text.substr(from));
    std::string line;
    while (std::getline(lines, line) && line.rfind('|', 0) == 0)
    {
        std::vector<std::string> cells(1);
        for (size_t i = 1; i < line.size(); ++i)
        {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|')
                cells.back() += line[++i];
            else if (line[i] == '|')
                cells.emplace_back();
            else if (line[i] != '`')
                cells.back() += line[i];
        }
        cells.pop_back(); // after the closing "|"
        rows.push_back(cells);
    }
    return rows;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// "--help" is the player's own and asks for nothing else. docs/player.md holds the player's table;
// the help has its words row by row (the option, what it does, "default:" and the default) as plain
// text in lines a terminal of that width shows whole.
TEST(PlayerRunOptions, HelpPrintsTheDocumentedOptionTableAsPlainText)
{
    PlayerRunOptions options = Take({"--help", "--paced", "--frames", "9"});
    EXPECT_TRUE(options.help);
    std::ifstream document(QUARN_PLAYER_DOC_PATH);
    ASSERT_TRUE(document) << QUARN_PLAYER_DOC_PATH;
    std::stringstream text;
    text << document.rdbuf();
    const std::string table = PlayerOptionTable();
    const size_t at = text.str().find("\n" + table + "\n");
    ASSERT_NE(at, std::string::npos) << "docs/player.md's table differs from the player's:\n" << table;
    // Every option the player and its host take has its row.
    for (const char* option : {"--bundle", "--frames", "--resign-at", "--become-active-at", "--touches", "--headless", "--seed", "--frame-time",
                               "--paced", "--capture", "--analytics-host", "--describe-views-at-launch", "--help"})
        EXPECT_NE(table.find(std::string("| `") + option), std::string::npos) << option;

    std::vector<std::vector<std::string>> rows = MarkdownRows(text.str(), at + 1);
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{" option ", " default ", " what it does "}));
    rows.erase(rows.begin(), rows.begin() + 2); // the header and its rule
    std::vector<std::string> expected;
    for (const std::vector<std::string>& row : rows)
    {
        ASSERT_EQ(row.size(), 3u);
        for (const std::string& words : {row[0], row[2], "default: " + row[1]})
            for (const std::string& word : Words(words))
                expected.push_back(word);
    }
    for (const size_t columns : {80u, 40u})
    {
        const std::string help = PlayerOptionHelp(columns);
        EXPECT_EQ(Words(help), expected) << columns;
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);)
        {
            const auto width = std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
            EXPECT_LE(width, long(columns)) << line;
            EXPECT_EQ(line.find_first_of("`\\"), std::string::npos) << line;
        }
    }
    // Each option starts its own line at the margin, its words below it.
    EXPECT_NE(PlayerOptionHelp(80).find("  --bundle <folder>\n      the folder that holds Data/ (one without it"), std::string::npos);
}

// The whole command line as the player checks it before anything starts: its options, the host's,
// what is left for the engine, and the frames asked for. Empty when it passes, else the line.
std::string CommandLineRefusal(std::vector<std::string> args, std::vector<std::string>* left = nullptr)
{
    TakenCommandLine line;
    TakeCommandLine(std::move(args), line);
    UIHostOptions host;
    std::string error = line.error;
    if (line.taken && TakeHostOptions(line.argc, line.argv.data(), host, error) && CheckEngineArguments(line.argc, line.argv.data(), error) &&
        CheckRunFrames(line.options, host, error))
        error.clear();
    if (left != nullptr)
        left->assign(line.argv.begin() + 1, line.argv.begin() + line.argc);
    return error;
}

// Only the player's options and the engine's own arguments pass; the engine reads its names without
// regard to case, each with the values it reads and no more.
TEST(PlayerRunOptions, ArgumentsThatAreNeitherThePlayersOptionsNorTheEnginesAreRefused)
{
    const struct
    {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--frames=3"}, "--frames=3: the value goes in the next argument: --frames 3"},
        {{"--headless=yes"}, "--headless=yes: --headless takes no value"},
        {{"--paced=", "--frame-time", "0.02"}, "--paced=: --paced takes no value"},
        {{"-h"}, "-h: the player's options are listed by --help"},
        {{"-help"}, "-help: the player's options are listed by --help"},
        {{"-?"}, "-?: the player's options are listed by --help"},
        {{"-HELP", "--frames", "3"}, "-HELP: the player's options are listed by --help"},
        {{"--capture=2", "--frames", "5"}, "--capture=2: the value goes in the next argument: --capture 2"},
        {{"--frame", "3"}, "--frame: not an option of the player (--help lists them)"},
        {{"--foo"}, "--foo: not an option of the player (--help lists them)"},
        {{"--headless", "yes"}, "\"yes\": neither an option of the player nor an argument of the engine"},
        {{"--paced", "1", "--frame-time", "0.02"}, "\"1\": neither an option of the player nor an argument of the engine"},
        {{""}, "\"\": neither an option of the player nor an argument of the engine"},
        {{"-"}, "\"-\": neither an option of the player nor an argument of the engine"},
        {{"--bundle", ""}, "--bundle: an empty folder name"},
        {{"-nographics"}, "-nographics: not an argument the engine reads (-batchmode, -automated, -fmodprofiler, -fmoddebuglevel N)"},
        {{"-batchmode", "x"}, "\"x\": a value after -batchmode, which takes none"},
        {{"-fmoddebuglevel"}, "-fmoddebuglevel needs a value"},
        {{"-fmoddebuglevel", "-batchmode"}, "-fmoddebuglevel needs a value"},
        {{"-FmodDebugLevel", "loud"}, "-FmodDebugLevel: not a count: loud"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineRefusal(c.args), c.error);

    std::vector<std::string> left;
    EXPECT_EQ(CommandLineRefusal({"-BatchMode", "--frames", "3", "-fmoddebuglevel", "3", "7", "-automated", "--headless", "-FMODPROFILER"}, &left), "");
    EXPECT_EQ(left, (std::vector<std::string>{"-BatchMode", "-fmoddebuglevel", "3", "7", "-automated", "-FMODPROFILER"})) << "all of it for the engine";
}

// Frames are counted from 0: a run of --frames N shows frames 0 to N - 1, and its count of ended
// frames reaches N, where a resign or an activation may still come.
TEST(PlayerRunOptions, FramesAskedForThatNeverComeAreRefused)
{
    const struct
    {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--become-active-at", "20"}, "--become-active-at: works only with --resign-at"},
        {{"--become-active-at", "10", "--resign-at", "20"}, "--become-active-at 10: not after --resign-at 20"},
        {{"--resign-at", "10", "--become-active-at", "10"}, "--become-active-at 10: not after --resign-at 10"},
        {{"--resign-at", "0"}, "--resign-at 0: never comes (the first frame ends at 1)"},
        {{"--frames", "30", "--resign-at", "31"}, "--resign-at 31: past the end of --frames 30"},
        {{"--frames", "30", "--resign-at", "10", "--become-active-at", "31"}, "--become-active-at 31: past the end of --frames 30"},
        {{"--frames", "30", "--capture", "3,30"}, "--capture 30: past the end of --frames 30 (frames are counted from 0)"},
        {{"--frames", "0", "--capture", "0"}, "--capture 0: past the end of --frames 0 (frames are counted from 0)"},
        // What can come passes.
        {{"--frames", "30", "--resign-at", "10", "--become-active-at", "30", "--capture", "0,29"}, ""},
        {{"--frames", "30", "--resign-at", "30"}, ""},
        {{"--resign-at", "10", "--capture", "500"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineRefusal(c.args), c.error);
}

// The folders the engine writes in are made on the way or refused with the system's reason.
TEST(PlayerRunOptions, AFolderThatCannotBeMadeOrWrittenIsNamedWithTheReason)
{
    const std::string base = std::filesystem::temp_directory_path() / ("player-folders-" + std::to_string(getpid()));
    std::filesystem::create_directories(base + "/made");
    std::ofstream(base + "/file") << "x";
    const struct
    {
        std::string folder;
        std::string error;
    } cases[] = {
        {base + "/made", ""},
        {base + "/new/a/b", ""},
        {base + "/file", "the data folder " + base + "/file cannot be made: Not a directory"},
        {base + "/file/a/b", "the data folder " + base + "/file/a/b cannot be made: Not a directory"},
        {"", "no data folder: no home folder to put it in"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_EQ(PrepareWritableFolder("data folder", c.folder, error), c.error.empty()) << c.folder;
        EXPECT_EQ(error, c.error);
        if (c.error.empty())
        {
            EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.folder;
        }
    }
    // The superuser writes in any folder.
    if (geteuid() != 0)
    {
        std::filesystem::create_directories(base + "/locked");
        chmod((base + "/locked").c_str(), 0500);
        std::string error;
        EXPECT_FALSE(PrepareWritableFolder("data folder", base + "/locked", error));
        EXPECT_EQ(error, "the data folder " + base + "/locked cannot be written: Permission denied");
        EXPECT_FALSE(PrepareWritableFolder("data folder", base + "/locked/inner", error));
        EXPECT_EQ(error, "the data folder " + base + "/locked/inner cannot be made: Permission denied");
        chmod((base + "/locked").c_str(), 0700);
    }
    std::filesystem::remove_all(base);
}

TEST(PlayerRunOptions, ABundleFolderWithoutDataIsNamedWithThePathLookedAt)
{
    const std::string bundle = std::filesystem::temp_directory_path() / ("player-bundle-" + std::to_string(getpid()));
    std::filesystem::create_directories(bundle);
    std::string error;
    EXPECT_FALSE(CheckBundleFolder(bundle, error));
    EXPECT_EQ(error, "--bundle: no Data folder in " + bundle + " (looked for " + bundle + "/Data)");
    // A file of that name is no folder.
    std::ofstream(bundle + "/Data") << "x";
    EXPECT_FALSE(CheckBundleFolder(bundle, error));
    std::filesystem::remove(bundle + "/Data");
    std::filesystem::create_directories(bundle + "/Data");
    EXPECT_TRUE(CheckBundleFolder(bundle, error));
    std::filesystem::remove_all(bundle);
}
} // namespace
