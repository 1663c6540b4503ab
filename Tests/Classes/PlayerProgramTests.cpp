#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <png.h>

#include "Platform/UserDefaults/UserDefaults.h"
#include "Tests/Classes/ClipSearch.h"
#include "Tests/Support/FolderFiles.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/XvfbServer.h"
#include "Tools/DataBuilder/GameScene.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

// Whether the variable names a proxy for web transfers, in any of the spellings libcurl reads.
bool IsProxyVariable(const char* entry)
{
    std::string name(entry, std::strcspn(entry, "="));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name.size() > 6 && name.compare(name.size() - 6, 6, "_proxy") == 0;
}

// The built player as a child process with its own home folder (or the one given, which it then
// leaves in place); stdout and stderr on one pipe, or stderr into the file given. The host's proxy
// settings are not passed on; SIGINT, SIGTERM and SIGHUP start with their default actions, however
// the test was started.
class PlayerProcess
{
public:
    PlayerProcess(const std::vector<std::string>& args, const std::string& display, const char* program = QUARN_PLAYER_PATH,
                  const std::vector<std::string>& extraEnv = {}, const fs::path& home = {}, const fs::path& stderrFile = {})
    {
        m_OwnsHome = home.empty();
        m_Home = m_OwnsHome ? fs::temp_directory_path() / ("player-home-" + std::to_string(getpid()) + "-" + std::to_string(s_Count++)) : home;
        fs::create_directories(m_Home);
        std::vector<std::string> env;
        // A variable the caller gives replaces the inherited one (the test main's audio driver and shader
        // cache folder among them).
        const auto given = [&extraEnv](const char* entry) {
            const size_t name = std::strcspn(entry, "=");
            return std::any_of(extraEnv.begin(), extraEnv.end(),
                               [&](const std::string& e) { return e.compare(0, name + 1, entry, name + 1) == 0; });
        };
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "HOME=", 5) && std::strncmp(*e, "XDG_", 4) && !IsProxyVariable(*e) &&
                !given(*e))
                env.push_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        env.push_back("HOME=" + m_Home.string());
        if (!display.empty())
            env.push_back("DISPLAY=" + display);
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv, cenv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (std::string& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);

        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (stderrFile.empty())
            posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGHUP);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&m_Pid, cargv[0], &actions, &attributes, cargv.data(), cenv.data()) != 0)
            m_Pid = 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_Out = fds[0];
    }
    ~PlayerProcess()
    {
        if (m_Out >= 0)
            close(m_Out);
        if (m_Pid > 0)
            Wait();
        if (m_OwnsHome)
            fs::remove_all(m_Home);
    }

    int OutputFd() const { return m_Out; }
    // Reads what is there; false at the end of the output.
    bool ReadSome()
    {
        char buffer[4096];
        const ssize_t n = read(m_Out, buffer, sizeof(buffer));
        if (n <= 0)
            return false;
        m_Text.append(buffer, size_t(n));
        return true;
    }
    // Reads to the end, then the exit code (-1000 when it did not exit normally).
    int Wait()
    {
        while (m_Out >= 0 && ReadSome())
        {
        }
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    // Reads until the output holds the piece; false when the output ended first.
    bool ReadUntil(const std::string& piece)
    {
        while (m_Text.find(piece) == std::string::npos)
            if (!ReadSome())
                return false;
        return true;
    }
    void Signal(int signal) const
    {
        if (m_Pid > 0)
            kill(m_Pid, signal);
    }
    const std::string& Text() const { return m_Text; }
    bool Started() const { return m_Pid > 0; }
    pid_t Pid() const { return m_Pid; }
    const fs::path& Home() const { return m_Home; }

private:
    static inline int s_Count = 0;
    pid_t m_Pid = 0;
    int m_Out = -1;
    std::string m_Text;
    fs::path m_Home;
    bool m_OwnsHome = true;
};

// Positions of the lines in order; -1 for each one missing after the previous.
std::vector<long> LinesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    std::vector<long> at;
    size_t from = 0;
    for (const std::string& line : lines)
    {
        const size_t p = text.find(line + "\n", from);
        at.push_back(p == std::string::npos ? -1 : long(p));
        if (p != std::string::npos)
            from = p + line.size();
    }
    return at;
}

void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    const std::vector<long> at = LinesInOrder(text, lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_GE(at[i], 0) << "missing or out of order: \"" << lines[i] << "\"\n" << text;
}

TEST(PlayerProgram, HeadlessRunOf300FramesStartsLoadsAndTerminatesCleanly)
{
    PlayerProcess player({"--frames", "300", "--headless"}, "");
    ASSERT_TRUE(player.Started());
    EXPECT_EQ(player.Wait(), 0) << player.Text();
    // Mesa offers OpenGL ES 3.0 and the builder's settings allow it.
    ExpectLinesInOrder(player.Text(), {"-> applicationDidFinishLaunching()", "-> applicationDidBecomeActive()", "Requesting Resolution: 640x1136",
                                       "Creating OpenGL ES 3.0 graphics device", "Initialize engine version: 1.0.0f1",
                                       "-> applicationWillTerminate()"});
    EXPECT_EQ(player.Text().find("Loading manager failed"), std::string::npos);
    EXPECT_EQ(player.Text().find("PlayerLoop called recursively!"), std::string::npos);
    // Every shader a shipped shader names (fallback, dependency, used pass) is found.
    EXPECT_EQ(player.Text().find("' not found"), std::string::npos) << player.Text();
}

// The classes of "QuarnEngine.dll" that the engine looked up and did not find, from the start-up log.
std::set<std::string> MissingEngineClasses(const std::string& text)
{
    std::set<std::string> missing;
    std::istringstream lines(text);
    std::string line;
    const std::string type = "Unable to find type [QuarnEngine.dll]QuarnEngine.";
    const std::string method = " in [QuarnEngine.dll]QuarnEngine.";
    const std::string builtin = "Mono Class ";
    while (std::getline(lines, line))
    {
        if (line.compare(0, type.size(), type) == 0)
            missing.insert(line.substr(type.size()));
        else if (line.compare(0, 21, "Unable to find method") == 0 && line.find(method) != std::string::npos)
            missing.insert(line.substr(line.find(method) + method.size()));
        else if (line.compare(0, builtin.size(), builtin) == 0)
            missing.insert(line.substr(builtin.size(), line.find(' ', builtin.size()) - builtin.size()));
    }
    return missing;
}

TEST(PlayerProgram, OpensTheEngineAssemblyWhoseClassesLaterIssuesComplete)
{
    PlayerProcess player({"--frames", "1", "--headless"}, "");
    ASSERT_TRUE(player.Started());
    EXPECT_EQ(player.Wait(), 0) << player.Text();
    const std::set<std::string> missing = MissingEngineClasses(player.Text());
    // Nothing of the engine objects, components, behaviours, script components and value types.
    for (const char* landed : {"Object", "GameObject", "Component", "Transform", "Behaviour", "MonoBehaviour", "ScriptableObject",
                               "Coroutine", "Vector2", "Vector3", "Vector4", "Quaternion", "Matrix4x4", "Bounds", "Rect", "Color",
                               "Color32", "LayerMask", "Gradient", "GradientColorKey", "GradientAlphaKey", "Mathf", "Random", "Event",
                               "GUIStyle", "RectOffset", "GUI", "GUIUtility"})
        EXPECT_EQ(missing.count(landed), 0u) << landed;
    // Every class the scripts name has landed; one a later script names goes here until it lands.
    const std::set<std::string> later = {};
    EXPECT_EQ(missing, later);
}

TEST(PlayerProgram, ResignAndReactivationPauseBetweenTwoActivations)
{
    PlayerProcess player({"--frames", "30", "--resign-at", "10", "--become-active-at", "20"}, "");
    EXPECT_EQ(player.Wait(), 0) << player.Text();
    ExpectLinesInOrder(player.Text(), {"-> applicationDidBecomeActive()", "-> applicationWillResignActive()", "-> applicationDidBecomeActive()",
                                       "-> applicationWillTerminate()"});
}

// A data folder without the engine's files fails the engine's start; a bad option, a bundle folder
// without a data folder and a touches path that is no file end the player before it starts, with the
// line that names them; "--help" prints the option table and starts nothing.
TEST(PlayerProgram, StartUpFailuresAndBadHostOptionsEndTheProcessWithTheirCodes)
{
    const fs::path empty = fs::temp_directory_path() / ("player-empty-bundle-" + std::to_string(getpid()));
    fs::create_directories(empty / "Data");
    {
        PlayerProcess player({"--bundle", empty.string(), "--frames", "5"}, "");
        EXPECT_EQ(player.Wait(), 1) << player.Text();
        ExpectLinesInOrder(player.Text(), {"No mainData file was found, quitting player!", "   engine intialization failed"});
        EXPECT_EQ(player.Text().find("-> applicationWillTerminate()"), std::string::npos);
    }
    fs::remove_all(empty / "Data");

    const struct
    {
        std::vector<std::string> args;
        std::string line;
    } bad[] = {{{"--frames", "many"}, "--frames: not a count: many"},
               {{"--bundle", empty.string()}, "--bundle: no Data folder in " + empty.string() + " (looked for " + empty.string() + "/Data)"},
               {{"--touches", empty.string()}, "--touches: cannot read " + empty.string() + ": Is a directory"},
               {{"--paced", "--frames", "5"}, "--paced: works only with --frame-time"}};
    for (const auto& b : bad)
    {
        PlayerProcess player(b.args, "");
        EXPECT_EQ(player.Wait(), 255) << player.Text();
        EXPECT_EQ(player.Text(), std::string(QUARN_PLAYER_PATH) + ": " + b.line + "\n");
    }
    fs::remove_all(empty);

    PlayerProcess help({"--help", "--frames", "5"}, "");
    EXPECT_EQ(help.Wait(), 0) << help.Text();
    ExpectLinesInOrder(help.Text(), {std::string("Usage: ") + QUARN_PLAYER_PATH + " [options] [engine arguments]", "", "  --bundle <folder>",
                                     "  --help", "      prints these options as plain text and ends with status 0", "      default: off"});
    EXPECT_EQ(help.Text().find_first_of("`\\"), std::string::npos) << "plain text";
    EXPECT_NE(help.Text().find("<began|moved|ended|cancelled>"), std::string::npos);
    EXPECT_EQ(help.Text().find("applicationDidFinishLaunching"), std::string::npos);
}

// The class names of the views one level below the first view of the class in a view tree the
// player described ("Views at launch:", two blanks a level), in order.
std::vector<std::string> SubviewsOf(const std::string& text, const std::string& className)
{
    std::vector<std::string> found;
    const size_t start = text.find("Views at launch:\n");
    if (start == std::string::npos)
        return found;
    std::istringstream lines(text.substr(start));
    std::string line;
    std::getline(lines, line);
    size_t depth = std::string::npos;
    while (std::getline(lines, line))
    {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line.find(" (", indent) == std::string::npos)
            break;
        const std::string name = line.substr(indent, line.find(" (", indent) - indent);
        if (depth == std::string::npos)
        {
            if (name == className)
                depth = indent;
            continue;
        }
        if (indent <= depth)
            break;
        if (indent == depth + 2)
            found.push_back(name);
    }
    return found;
}

TEST(PlayerProgram, ABundleNamingTheLaunchScreenShowsItsInterfaceFileInTheSplash)
{
    // The built data in bundles of the test's own, with the interface file "LaunchScreen" beside it:
    // named by the information list, the splash shows the file's view; otherwise the launch image's.
    const fs::path data = QUARN_DATA_FOLDER;
    for (bool named : {true, false})
    {
        SCOPED_TRACE(named ? "named" : "not named");
        const fs::path bundle = fs::temp_directory_path() / ("player-launch-" + std::to_string(getpid()) + (named ? "-named" : "-plain"));
        fs::create_directories(bundle);
        fs::create_directory_symlink(data, bundle / "Data");
        std::ofstream(bundle / "Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                             << (named ? "<key>UILaunchStoryboardName</key><string>LaunchScreen</string>" : "")
                                             << "</dict></plist>\n";
        std::ofstream(bundle / "LaunchScreen.nib") << "nib";
        {
            PlayerProcess player({"--bundle", bundle.string(), "--frames", "1", "--headless", "--describe-views-at-launch"}, "");
            ASSERT_TRUE(player.Started());
            EXPECT_EQ(player.Wait(), 0) << player.Text();
            EXPECT_EQ(SubviewsOf(player.Text(), "SplashScreen"), std::vector<std::string>{named ? "UIView" : "UIImageView"})
                << player.Text();
        }
        fs::remove_all(bundle);
    }
}

std::string FileBytes(const fs::path& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// The files a run left under its home, by name (wherever the persistent data folder put them).
// The analytics client's archive holds its session's random id and times: it differs from run to run.
std::map<std::string, std::string> FilesByName(const fs::path& home, bool withAnalyticsArchive = true)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.is_regular_file() &&
            (withAnalyticsArchive || entry.path().generic_string().find("/Cloud/Analytics/") == std::string::npos))
            files[entry.path().filename().string()] = FileBytes(entry.path());
    return files;
}

// A capture decoded to 8-bit RGBA rows, top row first; empty when it is no PNG.
struct Capture
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

Capture DecodePng(const std::string& bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    Capture capture;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return capture;
    image.format = PNG_FORMAT_RGBA;
    capture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, capture.rgba.data(), 0, nullptr))
        return Capture();
    capture.width = int(image.width);
    capture.height = int(image.height);
    return capture;
}

TEST(PlayerProgram, SeededFixedStepRunsCaptureTheAskedFramesIdentically)
{
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run)
    {
        PlayerProcess player({"--headless", "--frames", "8", "--seed", "7", "--frame-time", "0.0166667", "--capture", "5,1,5"}, "");
        ASSERT_EQ(player.Wait(), 0) << player.Text();
        std::map<std::string, std::string> files = FilesByName(player.Home());
        ASSERT_EQ(files.count("frame-1.png"), 1u) << player.Text();
        ASSERT_EQ(files.count("frame-5.png"), 1u) << player.Text();
        // The game's camera clears white around the backdrop, which covers the middle in a light
        // grey; the round's colour has only begun to blend in.
        const Capture frame1 = DecodePng(files["frame-1.png"]);
        ASSERT_EQ(frame1.width, 640);
        ASSERT_EQ(frame1.height, 1136);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 1135}})
            for (int c = 0; c < 3; ++c)
                EXPECT_GE(frame1.At(x, y)[c], 254) << x << "," << y;
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(frame1.At(320, 568)[c], 245) << "the backdrop";
        for (const auto& [name, bytes] : files)
            EXPECT_TRUE(name.rfind("frame-", 0) != 0 || name == "frame-1.png" || name == "frame-5.png") << name;
        if (run == 0)
            first = std::move(files);
        else
            for (const char* name : {"frame-1.png", "frame-5.png", "UserDefaults.dat"})
                EXPECT_TRUE(first[name] == files[name]) << name << " differs between the two runs";
    }
}

// A start in an empty home with SDL choosing its own sound driver (the sound server's client, then
// ALSA) and no folder named for the GL driver's shader cache: nothing on stderr but what ALSA prints
// without a card, and nothing written outside the player's data and cache folders, the libraries'
// settings included; the driver's cache is in the player's cache folder, so not in the account's
// home, where the driver would keep it otherwise.
TEST(PlayerProgram, AStartInAnEmptyHomePrintsNothingOfItsOwnOnStderrAndWritesOnlyInItsFolders)
{
    const fs::path errors = fs::temp_directory_path() / ("player-stderr-" + std::to_string(getpid()));
    PlayerProcess player({"--headless", "--frames", "30"}, "", QUARN_PLAYER_PATH, {"SDL_AUDIODRIVER=", "MESA_SHADER_CACHE_DIR="}, {}, errors);
    ASSERT_EQ(player.Wait(), 0) << player.Text();
    std::istringstream lines(FileBytes(errors));
    fs::remove(errors);
    std::string line, own;
    while (std::getline(lines, line))
        if (line.rfind("ALSA lib ", 0) != 0)
            own += line + "\n";
    EXPECT_EQ(own, "");
    const fs::path home = player.Home();
    const std::set<fs::path> above = {home / ".local", home / ".local/share", home / ".cache"};
    const fs::path data = home / ".local/share/QuarnPlayer", cache = home / ".cache/QuarnPlayer";
    const auto inside = [](const fs::path& path, const fs::path& folder) {
        const std::string p = path.generic_string(), f = folder.generic_string();
        return p == f || p.rfind(f + "/", 0) == 0;
    };
    int written = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home))
    {
        EXPECT_TRUE(above.count(entry.path()) > 0 || inside(entry.path(), data) || inside(entry.path(), cache)) << entry.path();
        written += inside(entry.path(), data) ? 1 : 0;
    }
    EXPECT_GT(written, 0) << "the data folder made and used";
    const fs::path driverCache = cache / "mesa_shader_cache";
    EXPECT_TRUE(fs::is_directory(driverCache) && !fs::is_empty(driverCache)) << driverCache;
}

// An int the player's preference file stores under the key (-1 when it holds none): the key's bytes
// are followed by the value, 32 bits little-endian.
int StoredInt(const std::string& file, const std::string& key)
{
    const size_t at = file.find(key);
    if (at == std::string::npos || at + key.size() + 4 > file.size())
        return -1;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(file[at + key.size() + size_t(i)]);
    return int(value);
}

bool Dark(const unsigned char* p)
{
    return p[0] < 80 && p[1] < 80 && p[2] < 80;
}

// A strongly saturated colour: one channel full, one at most a tenth.
bool Saturated(const unsigned char* p)
{
    return std::max({p[0], p[1], p[2]}) >= 254 && std::min({p[0], p[1], p[2]}) <= 26;
}

// Whether the rectangle holds a dark pixel (text drawn over the background).
bool DarkIn(const Capture& capture, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Dark(capture.At(x, y)))
                return true;
    return false;
}

// Whether the game-over screen is drawn on the capture: the round's score, the best and every
// button's text (dark in their rectangles).
bool GameOverScreenShown(const Capture& capture)
{
    if (!DarkIn(capture, 220, 380, 420, 480) || !DarkIn(capture, 220, 560, 420, 700))
        return false;
    for (const GameOverButton& button : kGameOverButtons)
    {
        const int x = int(kCanvasReferenceWidth * 0.5F + button.x), y = int(kCanvasReferenceHeight * 0.5F - button.y);
        const int w = int(kGameOverButtonWidth * 0.5F) - 20, h = int(kGameOverButtonHeight * 0.5F) - 10;
        if (!DarkIn(capture, x - w, y - h, x + w, y + h))
            return false;
    }
    return true;
}

// The first button of the game-over screen whose shape or label the capture lacks, with what was
// seen; empty when all six are drawn: the shape in the buttons' grey (`pressed`'s darker, by the
// press tint of the buttons' colours, 200 of 255), the backdrop and not that grey just around it,
// and the dark label inside.
std::string MissingButtonShape(const Capture& capture, const char* pressed = "")
{
    const auto shade = [](const unsigned char* p, int expected) {
        return std::abs(p[0] - expected) <= 3 && std::abs(p[1] - expected) <= 3 && std::abs(p[2] - expected) <= 3;
    };
    const auto far = [](const unsigned char* p, int from) {
        return std::max({std::abs(p[0] - from), std::abs(p[1] - from), std::abs(p[2] - from)}) > 20;
    };
    const auto text = [](const unsigned char* p) {
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    };
    const int normal = int(std::lround(kGameOverButtonShade * 255.0F));
    for (const GameOverButton& button : kGameOverButtons)
    {
        const int expected = std::string(button.name) == pressed ? int(std::lround(kGameOverButtonShade * 200.0F)) : normal;
        const int x = int(kCanvasReferenceWidth * 0.5F + button.x), y = int(kCanvasReferenceHeight * 0.5F - button.y);
        const int w = int(kGameOverButtonWidth * 0.5F), h = int(kGameOverButtonHeight * 0.5F);
        for (const auto& [px, py] : {std::pair{x - w + 3, y - h + 3}, std::pair{x + w - 4, y - h + 3}, std::pair{x - w + 3, y + h - 4},
                                     std::pair{x + w - 4, y + h - 4}})
            if (!shade(capture.At(px, py), expected))
                return std::string(button.name) + ": " + text(capture.At(px, py)) + " at " + std::to_string(px) + "," + std::to_string(py) +
                       ", not the shape's " + std::to_string(expected);
        for (const auto& [px, py] : {std::pair{x - w - 4, y}, std::pair{x + w + 3, y}, std::pair{x, y - h - 4}, std::pair{x, y + h + 3}})
            if (!far(capture.At(px, py), expected))
                return std::string(button.name) + ": the shape's grey beyond it at " + std::to_string(px) + "," + std::to_string(py);
        if (!DarkIn(capture, x - w + 20, y - h + 10, x + w - 20, y + h - 10))
            return std::string(button.name) + ": no label";
    }
    return "";
}

// The first round's background colour for a seed, as the game picks it: the script generator seeded
// (x = seed, each next word 1812433253 * previous + 1), a hue and then a saturation in [0.9, 1] drawn
// (f = the low 23 bits of a xorshift128 step / 8388607, f * min + (1 - f) * max), converted at full
// brightness by the HSB rule; 8-bit channels.
std::vector<int> FirstRoundColour(uint32_t seed)
{
    uint32_t x = seed, y = x * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
    const auto range = [&](float min, float max) {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        const float f = float(w & 0x7FFFFFu) / 8388607.0F;
        return f * min + (1.0F - f) * max;
    };
    const float hue = range(0.0F, 1.0F) * 360.0F;
    const float saturation = range(0.9F, 1.0F);
    // Brightness 1: the largest channel 1, the smallest 1 - s, the middle one on the sector's slope.
    const float dif = saturation, min = 1.0F - dif;
    const int sector = std::min(int(hue / 60.0F), 5);
    const float rising = (hue - 60.0F * float(sector)) * dif / 60.0F + min, falling = 1.0F - rising + min;
    const float rgb[6][3] = {{1, rising, min}, {falling, 1, min}, {min, 1, rising}, {min, falling, 1}, {rising, min, 1}, {1, min, falling}};
    std::vector<int> colour;
    for (float c : rgb[sector])
        colour.push_back(int(std::lround(std::clamp(c, 0.0F, 1.0F) * 255.0F)));
    return colour;
}

// A scripted round through the player: the launch (frame 45), the press that ends the tutorial's
// freeze (150), one timed bar press (219) and a restart press after the game over (400).
TEST(PlayerProgram, AScriptedRoundPlaysTheTutorialScoresTwoAndRestarts)
{
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run)
    {
        PlayerProcess player({"--headless", "--frames", "900", "--seed", "7", "--frame-time", "0.0166667", "--touches", QUARN_ROUND_TOUCHES,
                              "--capture", "1,40,148,219,390,480"},
                             "");
        ASSERT_EQ(player.Wait(), 0) << player.Text();
        ExpectLinesInOrder(player.Text(), {"OnTutorialStateChange : WaitingForFreeze", "OnTutorialStateChange : Frozen",
                                           "OnTutorialStateChange : WaitForPlayerToUnderstand", "OnTutorialStateChange : None"});
        EXPECT_EQ(player.Text().find("Exception"), std::string::npos) << player.Text();
        std::map<std::string, std::string> files = FilesByName(player.Home(), false);
        EXPECT_EQ(StoredInt(files["UserDefaults.dat"], "TutorialCompleted"), 1);
        EXPECT_EQ(StoredInt(files["UserDefaults.dat"], "tryCount"), 1);
        EXPECT_EQ(StoredInt(files["UserDefaults.dat"], "BestScore"), 2);

        std::map<int, Capture> frames;
        for (int frame : {1, 40, 148, 219, 390, 480})
        {
            frames[frame] = DecodePng(files["frame-" + std::to_string(frame) + ".png"]);
            ASSERT_EQ(frames[frame].width, 640) << frame;
            ASSERT_EQ(frames[frame].height, 1136) << frame;
        }
        const auto corner = [&frames](int frame) { return frames[frame].At(0, 0); };
        // The ball waits at (0, -2), the bar strip stands on the zone's bottom edge, the tutorial's
        // text is at (0, 0.5): 113.6 pixels a unit around the screen's middle.
        const int ballY = 795, barY = 1008;
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(corner(1)[c], 254) << "frame 1: white";
        EXPECT_TRUE(Saturated(corner(40))) << "the round's colour";
        const std::vector<int> expected = FirstRoundColour(7);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(corner(40)[c], expected[c], 1) << "channel " << c;
        EXPECT_TRUE(Dark(frames[40].At(320, ballY))) << "the ball at its start";
        EXPECT_FALSE(Dark(frames[40].At(320, barY))) << "the bar strip empty";
        EXPECT_FALSE(DarkIn(frames[40], 120, 470, 520, 550)) << "no tutorial text before the freeze";
        EXPECT_TRUE(DarkIn(frames[148], 120, 470, 520, 550)) << "the tutorial text while frozen";
        EXPECT_TRUE(Dark(frames[219].At(320, barY))) << "the bar raised";
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(corner(390)[c], 254) << "white after the game over";
        EXPECT_TRUE(GameOverScreenShown(frames[390])) << "the round's score, the best and the buttons";
        EXPECT_EQ(MissingButtonShape(frames[390]), "");
        EXPECT_TRUE(Saturated(corner(480))) << "the next round's colour";
        EXPECT_NE(std::vector<int>(corner(480), corner(480) + 3), std::vector<int>(corner(40), corner(40) + 3));
        if (run == 0)
            first = std::move(files);
        else
            for (const auto& [name, bytes] : first)
                EXPECT_TRUE(bytes == files[name]) << name << " differs between the two runs";
    }
}

// The ball's centre on a capture: the mean of the dark pixels inside the zone's walls; the pixel
// count is 0 when it is not there.
struct BallSpot
{
    double x = 0, y = 0;
    long pixels = 0;
};
BallSpot FindBall(const Capture& capture)
{
    BallSpot spot;
    for (int y = 118; y < 1010; ++y)
        for (int x = 38; x < 602; ++x)
            if (Dark(capture.At(x, y)))
            {
                spot.x += x;
                spot.y += y;
                ++spot.pixels;
            }
    if (spot.pixels > 0)
    {
        spot.x /= double(spot.pixels);
        spot.y /= double(spot.pixels);
    }
    return spot;
}

// The scripted round paused from frame 70 to 100 (a resign and the activation), a capture asked for
// in every frame from 66 to 108: every one is written, those of the paused frames show the screen as
// the pause left it, and after the pause the ball moves as far a frame as it does in a run without
// the pause on the same stretch of its first flight, between the launch and the first wall.
TEST(PlayerProgram, APausedRoundResumesWithEveryCaptureWrittenAndTheBallAtItsSpeed)
{
    const int first = 66, last = 108, resign = 70, active = 100;
    // Captures from the first frame asked for to the last one the run shows.
    const auto run = [first](int frames, std::vector<std::string> args) {
        std::string asked;
        for (int frame = first; frame < frames; ++frame)
            asked += (asked.empty() ? "" : ",") + std::to_string(frame);
        args.insert(args.end(), {"--frames", std::to_string(frames), "--headless", "--seed", "7", "--frame-time", "0.0166667", "--touches",
                                 QUARN_ROUND_TOUCHES, "--capture", asked});
        PlayerProcess player(args, "");
        EXPECT_EQ(player.Wait(), 0) << player.Text();
        return FilesByName(player.Home(), false);
    };
    std::map<std::string, std::string> paused = run(last + 1, {"--resign-at", std::to_string(resign), "--become-active-at", std::to_string(active)});
    std::map<std::string, std::string> unpaused = run(80, {});
    const auto ball = [](std::map<std::string, std::string>& files, int frame) {
        const Capture capture = DecodePng(files["frame-" + std::to_string(frame) + ".png"]);
        EXPECT_EQ(capture.width, 640) << "frame " << frame;
        return capture.width == 640 ? FindBall(capture) : BallSpot();
    };
    for (int frame = first; frame <= last; ++frame)
        ASSERT_EQ(paused.count("frame-" + std::to_string(frame) + ".png"), 1u) << "frame " << frame;
    EXPECT_FALSE(paused["frame-" + std::to_string(resign - 1) + ".png"] == paused["frame-" + std::to_string(resign) + ".png"]);
    for (int frame = resign + 1; frame < active; ++frame)
        EXPECT_TRUE(paused["frame-" + std::to_string(frame) + ".png"] == paused["frame-" + std::to_string(resign) + ".png"])
            << "frame " << frame << ": the screen as the pause left it";
    // Frame active + k of the paused run comes after as much game time as frame resign + k of the
    // other, give or take the pause's fixed step.
    for (int k = 1; k <= last - active; ++k)
    {
        SCOPED_TRACE(k);
        const BallSpot from = ball(paused, active + k - 1), to = ball(paused, active + k);
        const BallSpot otherFrom = ball(unpaused, resign + k - 1), otherTo = ball(unpaused, resign + k);
        ASSERT_GT(from.pixels * to.pixels * otherFrom.pixels * otherTo.pixels, 0) << "the ball on every capture";
        EXPECT_NEAR(to.x - from.x, otherTo.x - otherFrom.x, 0.5);
        EXPECT_NEAR(to.y - from.y, otherTo.y - otherFrom.y, 0.5);
        EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 15.0) << "the ball in flight";
    }
}

// How often the text holds the piece.
int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The lines of the player's output that report a failure of its own. What the system's sound
// library prints by itself (SDL's notice of its file driver, ALSA's configuration) is not the player's.
std::vector<std::string> FailureLines(const std::string& text)
{
    std::vector<std::string> failures;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("ALSA lib ", 0) == 0 || line.rfind("CRITICAL: ", 0) == 0)
            continue;
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // "error" as a word of its own: the renderer's extension list names GL_KHR_no_error.
        bool error = false;
        for (size_t at = lower.find("error"); at != std::string::npos && !error; at = lower.find("error", at + 1))
            error = at == 0 || !(std::isalnum(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '_');
        if (error || lower.find("failed") != std::string::npos || line.find("Exception") != std::string::npos ||
            line.find("FMOD") != std::string::npos)
            failures.push_back(line);
    }
    return failures;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// What the audio kit asks SDL for: 32-bit floats in two channels at the mixer's rate; SDL's file
// driver writes them as they come. The game's sounds are 2D and centred: the mean of the channels.
constexpr int kMixerRate = 48000;
std::vector<float> RecordedMono(const std::string& bytes)
{
    std::vector<float> mono(bytes.size() / (2 * sizeof(float)));
    for (size_t i = 0; i < mono.size(); ++i)
    {
        float frame[2];
        std::memcpy(frame, bytes.data() + i * sizeof(frame), sizeof(frame));
        mono[i] = 0.5F * (frame[0] + frame[1]);
    }
    return mono;
}

std::vector<std::string> RoundArgs()
{
    return {"--headless", "--frames", "480", "--seed", "7", "--frame-time", "0.0166667", "--touches", QUARN_ROUND_TOUCHES};
}

// The scripted round through SDL's file driver, which takes the place of a sound card and drains the
// mixer at the pace of the wall clock: the clips the data builder made are found in what it wrote,
// in the order the round plays them, over the music loop. A loaded machine spreads the round's frames
// over more of the recording, never fewer (they are paced), so nothing is checked against the
// recording's clock: not where a clip falls, not how many fit a stretch of it. The run goes on long
// after the restart's level start, so that one is recorded whole however late its frame comes, and the
// music's volume is read between the launch and the game over: its first frames, which a busy machine
// draws slowly, play it at the source's own volume until the animation that sets it has run.
TEST(PlayerProgram, ThroughASoundDeviceTheRoundIsHeardClipByClipOverTheMusic)
{
    const fs::path recording = fs::temp_directory_path() / ("player-audio-" + std::to_string(getpid()) + ".raw");
    std::vector<std::string> args = RoundArgs();
    *(std::find(args.begin(), args.end(), "--frames") + 1) = "660";
    args.push_back("--paced");
    PlayerProcess player(args, "", QUARN_PLAYER_PATH, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string()});
    ASSERT_EQ(player.Wait(), 0) << player.Text();
    EXPECT_EQ(Joined(FailureLines(player.Text())), "");
    EXPECT_EQ(Count(player.Text(), "AudioKit: no audio device"), 0) << "the file driver is a device";
    const std::vector<float> mixed = RecordedMono(FileBytes(recording));
    fs::remove(recording);
    ASSERT_GT(mixed.size(), size_t(kMixerRate)) << "less than a second recorded";

    const std::string assets = FileBytes(fs::path(QUARN_DATA_FOLDER) / "sharedassets0.assets");
    int rate = 0;
    const std::vector<float> loop = ClipSearch::StoredClip(assets, "Music", &rate);
    ASSERT_FALSE(loop.empty());
    ASSERT_GT(rate, 0);
    const double step = double(rate) / double(kMixerRate);
    // The ball's source plays its rebound at half pitch from a level's start, a ninetieth of 3.5 higher
    // after each bar rebound of the level: the round scores two.
    const struct
    {
        const char* name;
        double pitch;
    } kinds[] = {{"Start", 1.0},       {"Launch", 1.0}, {"Bounce", 0.5}, {"Bounce", 0.5 + 3.5 / 90.0}, {"Bounce", 0.5 + 7.0 / 90.0},
                 {"Bar", 1.0},         {"Game Over", 1.0}};
    std::vector<ClipSearch::Atom> atoms;
    for (const auto& kind : kinds)
    {
        const std::vector<float> clip = ClipSearch::StoredClip(assets, kind.name);
        ASSERT_FALSE(clip.empty()) << kind.name;
        atoms.push_back({kind.name, ClipSearch::AsMixed(clip, step * kind.pitch)});
    }
    const ClipSearch::Separated separated = ClipSearch::Separate(mixed, loop, step, atoms);
    const ClipSearch::Music& music = separated.music;
    std::vector<ClipSearch::Found> heard;
    std::string listing;
    for (const ClipSearch::Found& found : separated.clips)
    {
        listing += found.name + " at " + std::to_string(found.at) + " gain " + std::to_string(found.gain) + " likeness " +
                   std::to_string(found.likeness) + "\n";
        // A clip of the round: its own shape once the others are out, at the volume it is played with.
        if (found.likeness < 0.9 || found.gain < 0.2)
            continue;
        // Pieces of one sound found within its own length of each other (a start between two frames)
        // are that one sound.
        const auto same = std::find_if(heard.rbegin(), heard.rend(), [&found](const ClipSearch::Found& h) { return h.name == found.name; });
        if (same != heard.rend() && found.at - same->at < atoms[found.atom].samples.size())
            continue;
        heard.push_back(found);
    }
    ASSERT_FALSE(heard.empty()) << listing;
    // The level's start, the launch, a rebound from a wall, the bar the frozen game's press raises,
    // the game over and the restart's level start; nothing sounds before the first start.
    const std::vector<std::string> order = {"Start", "Launch", "Bounce", "Bar", "Game Over", "Start"};
    std::vector<size_t> at;
    for (const ClipSearch::Found& found : heard)
        if (at.size() < order.size() && found.name == order[at.size()])
            at.push_back(found.at);
    EXPECT_EQ(at.size(), order.size()) << listing;
    EXPECT_EQ(heard.front().name, "Start") << listing;
    const auto times = [&heard](const char* name) {
        return std::count_if(heard.begin(), heard.end(), [name](const ClipSearch::Found& found) { return found.name == name; });
    };
    EXPECT_EQ(times("Start"), 2) << listing;
    EXPECT_EQ(times("Launch"), 1) << listing;
    EXPECT_EQ(times("Game Over"), 1) << listing;
    // The music plays from the scene's start under all of them, at its play volume from the launch to
    // the game over.
    ASSERT_EQ(at.size(), order.size());
    EXPECT_LE(music.start, at.front());
    std::vector<double> under;
    std::string gains;
    for (size_t block = 0; block < music.gains.size(); ++block)
    {
        const size_t from = music.start + block * music.block;
        if (from >= at[1] && from + music.block <= at[4])
            under.push_back(music.gains[block]);
        gains += std::to_string(from) + ": " + std::to_string(music.gains[block]) + "\n";
    }
    ASSERT_GE(under.size(), 10u) << gains;
    std::sort(under.begin(), under.end());
    // Where a clip sounds whose pitch changes under it (the ball's source at a bar rebound) a block's
    // fit is off; the loop's own volume is what most blocks show.
    EXPECT_NEAR(under[under.size() / 2], 0.6, 0.02) << gains;
    EXPECT_NEAR(under[under.size() / 10], 0.6, 0.15) << gains;
    EXPECT_NEAR(under[under.size() - 1 - under.size() / 10], 0.6, 0.15) << gains;
}

// The same round on SDL's silent driver, on none (a machine without a sound card), and on a device
// that does not open: it plays and ends as usual, and the player prints no failure; without a
// device the audio kit says once that it mixes to the null output.
TEST(PlayerProgram, WithoutASoundDeviceTheRoundPlaysSilentlyAndCleanly)
{
    const struct
    {
        std::vector<std::string> env;
        int nullOutputLines;
    } cases[] = {{{"SDL_AUDIODRIVER=dummy"}, 0},
                 {{"SDL_AUDIODRIVER=none"}, 1},
                 {{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent-folder/audio.raw"}, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.env.front());
        PlayerProcess player(RoundArgs(), "", QUARN_PLAYER_PATH, c.env);
        ASSERT_EQ(player.Wait(), 0) << player.Text();
        EXPECT_EQ(Joined(FailureLines(player.Text())), "");
        EXPECT_EQ(Count(player.Text(), "AudioKit: no audio device ("), c.nullOutputLines) << player.Text();
        EXPECT_EQ(Count(player.Text(), "; mixing to the null output\n"), c.nullOutputLines);
        ExpectLinesInOrder(player.Text(), {"OnTutorialStateChange : None", "Report Score : 2 on com.tandrel.game.highscore",
                                           "-> applicationWillTerminate()"});
    }
}

// The scripted round's game over shows its screen in this frame (with RoundArgs' options); from
// 0.2 s after it a press restarts the round, unless it comes down on one of the screen's buttons.
constexpr int kRoundGameOverFrame = 283;

// The centre of a button in points of the window (half the 640 x 1136 pixels of the screen, on which
// the canvas keeps its own scale).
std::pair<int, int> ButtonPoint(const GameOverButton& button)
{
    return {int(std::lround((kCanvasReferenceWidth * 0.5F + button.x) * 0.5F)), int(std::lround((kCanvasReferenceHeight * 0.5F - button.y) * 0.5F))};
}

const GameOverButton& Button(const char* name)
{
    for (const GameOverButton& button : kGameOverButtons)
        if (std::string(button.name) == name)
            return button;
    ADD_FAILURE() << "no button " << name;
    return kGameOverButtons[0];
}

// Writes the scripted round's touches up to its game over.
void WriteRoundToTheGameOver(std::ofstream& out)
{
    std::ifstream round(QUARN_ROUND_TOUCHES);
    std::string line;
    while (std::getline(round, line))
        if (std::atoi(line.c_str()) < kRoundGameOverFrame)
            out << line << "\n";
}

// The scripted round's touches up to its game over, then a finger down at the point in the frame,
// lifted `held` frames later.
fs::path RoundThenPress(const fs::path& file, std::pair<int, int> at, int frame, int held)
{
    std::ofstream out(file);
    WriteRoundToTheGameOver(out);
    out << frame << " began " << at.first << " " << at.second << "\n" << frame + held << " ended " << at.first << " " << at.second << "\n";
    return file;
}

// Whether each piece is in the text, each after the one before; the missing one otherwise.
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    size_t from = 0;
    for (const std::string& piece : pieces)
    {
        const size_t at = text.find(piece, from);
        if (at == std::string::npos)
            return piece;
        from = at + piece.size();
    }
    return "";
}

// What the platform shows for each action, on the device console of its stand-in.
const char* const kActionShows[] = {"GameKit: the leaderboard view shows", "GameKit: the achievements view shows", "UIKit: opens the URL ",
                                    "UIKit: the share sheet shows "};

// A finger on each button of the game-over screen, a run of the player each, a second after the game
// over (long after the restart may come) or at once: the press is the button's, whose shape darkens
// while the finger holds it, and the release does what the button's action does, once the
// start-up's sign-in has authenticated the player for the two views of the game service; the round
// does not restart, but for Restart, which starts the next round. A finger between two buttons
// restarts and does nothing else. Captures show the screen with the six shapes and their labels
// before the press, the pressed shape while held, and after the release the screen kept or the next
// round.
TEST(PlayerProgram, AFingerOnEachGameOverButtonDoesWhatItsActionDoes)
{
    const int late = kRoundGameOverFrame + 60, early = kRoundGameOverFrame + 2, held = 8;
    const auto on = [](const char* name) { return ButtonPoint(Button(name)); };
    const struct
    {
        const char* name;
        std::pair<int, int> at;
        int frame;
        const char* pressed; // the button whose shape the finger holds; empty: none
        std::vector<std::string> shows; // in order; empty: the action shows nothing
        bool restarts;
    } cases[] = {
        {"RANKING", on("Leaderboard Button"), late, "Leaderboard Button",
         {"Authentication : True", "Authenticated ? : True", "GameKit: the leaderboard view shows\n"}, false},
        {"AWARDS", on("Achievements Button"), late, "Achievements Button", {"Authentication : True", "GameKit: the achievements view shows\n"}, false},
        {"LIKE", on("Social Page Button"), late, "Social Page Button",
         {"OpenFacebook : [id: 100000000000001, name: tandrelgame]", "UIKit: opens the URL https://www.facebook.com/tandrelgame\n"}, false},
        {"RATE", on("Review Button"), late, "Review Button", {"UIKit: opens the URL https://apps.apple.com/app/id1000000001?mt=8\n"}, false},
        {"SHARE", on("Share Button"), late, "Share Button",
         {"Share [title :Ramsel, message :I scored 2 on Ramsel! Can you beat me?",
          "UIKit: the share sheet shows \"I scored 2 on Ramsel! Can you beat me?\\nhttps://apps.apple.com/app/id1000000001?mt=8\", the image "},
         false},
        {"RESTART", on("Restart Button"), late, "Restart Button", {}, true},
        {"RANKING at once", on("Leaderboard Button"), early, "Leaderboard Button", {"GameKit: the leaderboard view shows\n"}, false},
        {"between SHARE and RESTART", {160, on("Share Button").second}, late, "", {}, true},
    };
    const fs::path touches = fs::temp_directory_path() / ("player-buttons-" + std::to_string(getpid()) + ".touches");
    const int after = late + 60;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " in frame " + std::to_string(c.frame));
        const int holding = c.frame + held - 1;
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(after + 2), "--seed", "7", "--frame-time", "0.0166667",
                                         "--touches", RoundThenPress(touches, c.at, c.frame, held).string(), "--capture",
                                         std::to_string(kRoundGameOverFrame + 1) + "," + std::to_string(holding) + "," + std::to_string(after)};
        PlayerProcess player(args, "");
        ASSERT_EQ(player.Wait(), 0) << player.Text();
        const std::string& text = player.Text();
        EXPECT_EQ(MissingInOrder(text, c.shows), "") << text;
        // Nothing of the other actions.
        for (const char* shows : kActionShows)
            if (std::none_of(c.shows.begin(), c.shows.end(), [shows](const std::string& line) { return line.rfind(shows, 0) == 0; }))
            {
                EXPECT_EQ(Count(text, shows), 0) << shows;
            }
        EXPECT_EQ(Count(text, "Exception"), 0) << text;
        std::map<std::string, std::string> files = FilesByName(player.Home(), false);
        const Capture before = DecodePng(files["frame-" + std::to_string(kRoundGameOverFrame + 1) + ".png"]);
        const Capture during = DecodePng(files["frame-" + std::to_string(holding) + ".png"]);
        const Capture later = DecodePng(files["frame-" + std::to_string(after) + ".png"]);
        ASSERT_EQ(before.width, 640);
        ASSERT_EQ(during.width, 640);
        ASSERT_EQ(later.width, 640);
        EXPECT_TRUE(GameOverScreenShown(before)) << "every button on the game-over screen";
        EXPECT_EQ(MissingButtonShape(before), "");
        if (*c.pressed != 0)
        {
            EXPECT_EQ(MissingButtonShape(during, c.pressed), "") << "the shape under the finger darker, the others as they were";
        }
        else
        {
            EXPECT_FALSE(GameOverScreenShown(during)) << "the press restarted";
        }
        EXPECT_EQ(GameOverScreenShown(later), !c.restarts);
        if (c.restarts)
        {
            EXPECT_TRUE(Dark(later.At(320, 795))) << "the next round's ball at its start";
            EXPECT_TRUE(Saturated(later.At(0, 0))) << "the next round's colour";
        }
    }
    fs::remove(touches);
}

// A socket listening on 127.0.0.1 that never accepts: the kernel completes every connection made to
// it and keeps it queued, so after the client has exited the queue tells whether it connected.
class UnansweredListener
{
public:
    UnansweredListener()
    {
        m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_Socket < 0 || bind(m_Socket, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_Socket, 16) != 0 ||
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_Port = ntohs(address.sin_port);
    }
    ~UnansweredListener()
    {
        if (m_Socket >= 0)
            close(m_Socket);
    }
    int Port() const { return m_Port; }
    bool WasConnectedTo()
    {
        const int connection = accept(m_Socket, nullptr, nullptr);
        if (connection >= 0)
            close(connection);
        return connection >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_Socket = -1;
    int m_Port = 0;
};

// Every run option the client's events come from: the scripted round (its two scores' custom
// events, a game over and a restart), a pause and a return, and the quit at the end.
std::vector<std::string> AnalyticsRunArgs()
{
    return {"--headless", "--frames", "700", "--seed", "7", "--frame-time", "0.0166667", "--touches", QUARN_ROUND_TOUCHES,
            "--resign-at", "600", "--become-active-at", "630"};
}

// Everything the analytics client stored under the home, one file after another.
std::string AnalyticsStore(const fs::path& home)
{
    std::string stored;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.is_regular_file() && entry.path().generic_string().find("/Cloud/Analytics/") != std::string::npos)
            stored += FileBytes(entry.path());
    return stored;
}

// The game's default build names no service: a run through starts, custom events, a pause and the
// quit connects nowhere, even through a proxy a web transfer would take, and keeps its events.
TEST(PlayerProgram, WithoutServiceHostsTheAnalyticsClientConnectsNowhereAndKeepsItsEvents)
{
    UnansweredListener proxy;
    ASSERT_NE(proxy.Port(), 0);
    const std::string through = "http://127.0.0.1:" + std::to_string(proxy.Port());
    PlayerProcess player(AnalyticsRunArgs(), "", QUARN_PLAYER_PATH,
                         {"http_proxy=" + through, "https_proxy=" + through, "HTTPS_PROXY=" + through, "ALL_PROXY=" + through});
    ASSERT_EQ(player.Wait(), 0) << player.Text();
    ExpectLinesInOrder(player.Text(), {"Analytics : CustomEvent : score : ", "-> applicationWillResignActive()", "-> applicationWillTerminate()"});
    EXPECT_FALSE(proxy.WasConnectedTo());

    const std::string stored = AnalyticsStore(player.Home());
    EXPECT_EQ(Count(stored, "\"appStart\""), 1) << stored;
    EXPECT_GE(Count(stored, "\"deviceInfo\""), 1) << stored;
    EXPECT_GE(Count(stored, "\"name\":\"score\""), 1) << stored;
    // The pause and the quit.
    EXPECT_EQ(Count(stored, "\"appRunning\""), 2) << stored;
}

// SIGTERM, SIGINT or SIGHUP once the scripted round's game over has reported its score, with SDL's
// silent driver and without a device: the player ends as a closed window ends it, the best score
// stored and the analytics client's quit event in its store. A closing terminal sends SIGHUP more than
// once: the second, a millisecond after the first, does not end the player at once. Unstopped it
// would run to its frame count and write the capture of its last frame.
TEST(PlayerProgram, ASignalAfterTheGameOverEndsThePlayerCleanlyWithItsBestScoreStored)
{
    const int frames = 100000;
    const std::string lastCapture = "frame-" + std::to_string(frames - 1) + ".png";
    const struct
    {
        std::vector<int> signals; // a millisecond apart
        const char* driver;
    } cases[] = {{{SIGTERM}, "SDL_AUDIODRIVER=dummy"}, {{SIGTERM}, "SDL_AUDIODRIVER=none"}, {{SIGINT}, "SDL_AUDIODRIVER=dummy"},
                 {{SIGINT}, "SDL_AUDIODRIVER=none"},   {{SIGHUP}, "SDL_AUDIODRIVER=dummy"}, {{SIGHUP, SIGHUP}, "SDL_AUDIODRIVER=dummy"}};
    for (const auto& c : cases)
    {
        std::string name;
        for (int signal : c.signals)
            name += std::string(strsignal(signal)) + ", ";
        SCOPED_TRACE(name + c.driver);
        PlayerProcess player({"--headless", "--frames", std::to_string(frames), "--seed", "7", "--frame-time", "0.0166667", "--touches",
                              QUARN_ROUND_TOUCHES, "--capture", std::to_string(frames - 1)},
                             "", QUARN_PLAYER_PATH, {c.driver});
        ASSERT_TRUE(player.ReadUntil("Report Score : 2 on com.tandrel.game.highscore\n")) << player.Text();
        for (size_t i = 0; i < c.signals.size(); ++i)
        {
            if (i > 0)
            {
                const timespec millisecond = {0, 1000000};
                nanosleep(&millisecond, nullptr);
            }
            player.Signal(c.signals[i]);
        }
        ASSERT_EQ(player.Wait(), 0) << player.Text();
        ExpectLinesInOrder(player.Text(), {"Report Score : 2 on com.tandrel.game.highscore", "-> applicationWillTerminate()"});
        std::map<std::string, std::string> files = FilesByName(player.Home());
        EXPECT_EQ(StoredInt(files["UserDefaults.dat"], "BestScore"), 2);
        EXPECT_EQ(files.count(lastCapture), 0u) << "ended by the signal, not by the frame count";
        EXPECT_EQ(Count(AnalyticsStore(player.Home()), "\"appRunning\""), 1) << "the quit's event";
    }
}

// A player started with SIGHUP ignored (under nohup) keeps ignoring it: sent one after the game over,
// the run goes on to its last frame, whose capture it writes, and ends with status 0.
TEST(PlayerProgram, ASIGHUPIgnoredAtTheStartStaysIgnored)
{
    const int frames = 1500;
    std::vector<std::string> args = {"-c", "trap '' HUP; exec \"$0\" \"$@\"", QUARN_PLAYER_PATH, "--headless", "--frames", std::to_string(frames),
                                     "--seed", "7", "--frame-time", "0.0166667", "--touches", QUARN_ROUND_TOUCHES, "--capture",
                                     std::to_string(frames - 1)};
    PlayerProcess player(args, "", "/bin/sh");
    ASSERT_TRUE(player.ReadUntil("Report Score : 2 on com.tandrel.game.highscore\n")) << player.Text();
    player.Signal(SIGHUP);
    ASSERT_EQ(player.Wait(), 0) << player.Text();
    EXPECT_EQ(FilesByName(player.Home()).count("frame-" + std::to_string(frames - 1) + ".png"), 1u) << player.Text();
}

// The player's preferences file under its home.
fs::path PreferencesFile(const fs::path& home)
{
    return home / ".local/share/QuarnPlayer/UserDefaults.dat";
}

// What is wrong with the file when it is loaded; empty when it loads whole (or is missing).
std::string LoadErrorOf(const fs::path& file)
{
    return UserDefaults(file.string()).GetLoadError();
}

// The names in the folder that a write left behind beside the file (a writer's temporary file).
std::vector<std::string> LeftBeside(const fs::path& file)
{
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
    {
        const std::string name = entry.path().filename().string();
        if (name != file.filename().string() && name.rfind(file.filename().string(), 0) == 0)
            left.push_back(name);
    }
    return left;
}

// Reads the player's output until the condition holds, the output ends or a generous deadline
// passes (what it waits for takes seconds); whether the condition held.
bool ReadWhileWaitingFor(PlayerProcess& player, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool open = true;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd output = {player.OutputFd(), POLLIN, 0};
        if (open && poll(&output, 1, 20) > 0)
            open = player.ReadSome();
        else if (!open)
            poll(nullptr, 0, 20);
    }
    return true;
}

// At its start the player removes from the persistent data folder what whole-file writes of killed
// runs left there, once it is a minute old, in the writers' form and the earlier one; a fresh one
// (another run's write under way) and every other file stay.
TEST(PlayerProgram, AtItsStartThePlayerRemovesLeftoversOfKilledWritesOnceAMinuteOld)
{
    const fs::path home = fs::temp_directory_path() / ("player-leftovers-" + std::to_string(getpid()));
    const fs::path folder = home / ".local/share/QuarnPlayer";
    fs::create_directories(folder);
    const struct
    {
        const char* name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {"UserDefaults.dat.writing.0123456789abcdef", 120, true},
        {"Screenshot.png_3_01-02-24.png.writing.4242.7", 3600, true},
        {"Screenshot.png.writing.fedcba9876543210", 0, false},
        {"frame-4.png", 3600, false},
    };
    for (const auto& c : cases)
    {
        std::ofstream(folder / c.name) << "x";
        ASSERT_TRUE(SetFileAge(folder / c.name, c.ageSeconds)) << c.name;
    }
    {
        PlayerProcess player({"--headless", "--frames", "1"}, "", QUARN_PLAYER_PATH, {}, home);
        EXPECT_EQ(player.Wait(), 0) << player.Text();
    }
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    fs::remove_all(home);
}

// Killed once its best score has reached the file (the user defaults write their changes by
// themselves about a second after them), the run leaves that file whole: nothing at its end was needed.
TEST(PlayerProgram, ARunKilledAfterTheGameOverLeftItsBestScoreOnDisk)
{
    PlayerProcess player({"--headless", "--frames", "100000", "--seed", "7", "--frame-time", "0.0166667", "--touches", QUARN_ROUND_TOUCHES}, "");
    ASSERT_TRUE(player.ReadUntil("Report Score : 2 on com.tandrel.game.highscore\n")) << player.Text();
    const fs::path file = PreferencesFile(player.Home());
    EXPECT_TRUE(ReadWhileWaitingFor(player, [&] { return StoredInt(FileBytes(file), "BestScore") == 2; })) << "no best score on disk";
    player.Signal(SIGKILL);
    EXPECT_EQ(player.Wait(), -1000);
    EXPECT_EQ(StoredInt(FileBytes(file), "BestScore"), 2);
    EXPECT_EQ(StoredInt(FileBytes(file), "tryCount"), 1);
    EXPECT_EQ(LoadErrorOf(file), "");
}

// Four runs on one home, each past its game over, sent SIGTERM together: every run writes its
// preferences (no failed write) and ends with status 0, and the file they leave loads whole with
// the best score, nothing of their writes left beside it.
TEST(PlayerProgram, FourRunsOnOneHomeEndedTogetherEachSaveWhole)
{
    const fs::path home = fs::temp_directory_path() / ("player-shared-home-" + std::to_string(getpid()));
    {
        std::vector<std::unique_ptr<PlayerProcess>> players;
        for (int i = 0; i < 4; ++i)
            players.push_back(std::make_unique<PlayerProcess>(std::vector<std::string>{"--headless", "--frames", "100000", "--seed", "7",
                                                                                       "--frame-time", "0.0166667", "--touches",
                                                                                       QUARN_ROUND_TOUCHES},
                                                              "", QUARN_PLAYER_PATH, std::vector<std::string>{}, home));
        for (auto& player : players)
            ASSERT_TRUE(player->ReadUntil("Report Score : 2 on com.tandrel.game.highscore\n")) << player->Text();
        for (auto& player : players)
            player->Signal(SIGTERM);
        for (auto& player : players)
        {
            EXPECT_EQ(player->Wait(), 0) << player->Text();
            EXPECT_EQ(Count(player->Text(), "The user defaults could not be written"), 0) << player->Text();
        }
    }
    const fs::path file = PreferencesFile(home);
    EXPECT_EQ(LoadErrorOf(file), "");
    EXPECT_EQ(StoredInt(FileBytes(file), "BestScore"), 2);
    EXPECT_EQ(LeftBeside(file), std::vector<std::string>{});
    fs::remove_all(home);
}

// A touches file of one-frame taps at the centre of the view, at the given frames.
fs::path WriteTaps(const fs::path& file, const std::vector<int>& frames)
{
    std::ofstream out(file);
    for (int frame : frames)
        out << frame << " began 160 300\n" << frame + 1 << " ended 160 300\n";
    return file;
}

// The complete round through the player, run twice on one home: the first run's scripted tutorial round
// (its best 2), then rounds without a bar press, each launched and left to end (a round without a
// press ends within 120 frames), five game overs a run. Each run shows one interstitial, at its own
// fifth game over; the best stays 2 and the second run reports only its own zeros; with no service
// address configured neither run connects anywhere, even through a proxy.
TEST(PlayerProgram, TwoRunsOfFiveGameOversShowOneInterstitialEachAndConnectNowhere)
{
    UnansweredListener proxy;
    ASSERT_NE(proxy.Port(), 0);
    const std::string through = "http://127.0.0.1:" + std::to_string(proxy.Port());
    const std::vector<std::string> env = {"http_proxy=" + through, "https_proxy=" + through, "HTTPS_PROXY=" + through, "ALL_PROXY=" + through};
    const fs::path home = fs::temp_directory_path() / ("player-two-runs-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // Launch, the freeze's press, one bar press, the restart at 400; then launches 6 frames after each
    // restart and restarts 200 frames after each launch.
    std::vector<int> first = {45, 150, 219, 400}, second = {45};
    for (int round = 0, at = 400; round < 4; ++round, at += 206)
        for (int frame : {at + 6, at + 206})
            first.push_back(frame);
    for (int round = 0, at = 45; round < 4; ++round, at += 206)
        for (int frame : {at + 200, at + 206})
            second.push_back(frame);
    first.pop_back();
    const struct
    {
        std::vector<int> taps;
        int frames;
    } runs[] = {{first, int(first.back()) + 200}, {second, int(second.back()) + 200}};
    std::vector<std::string> outputs;
    for (size_t run = 0; run < 2; ++run)
    {
        const fs::path taps = WriteTaps(home / ("run" + std::to_string(run) + ".touches"), runs[run].taps);
        // Near the end: the fifth game over's screen.
        const std::string last = std::to_string(runs[run].frames - 10);
        PlayerProcess player({"--headless", "--frames", std::to_string(runs[run].frames), "--seed", "7", "--frame-time", "0.0166667",
                              "--touches", taps.string(), "--capture", last},
                             "", QUARN_PLAYER_PATH, env, home);
        ASSERT_EQ(player.Wait(), 0) << player.Text();
        outputs.push_back(player.Text());
        const std::string& text = outputs.back();
        EXPECT_EQ(Count(text, "Exception"), 0) << text;
        EXPECT_EQ(Count(text, "InterstitialPlacementOpportunity : "), 5) << "five game overs in run " << run;
        EXPECT_EQ(Count(text, "InterstitialPlacementOpportunity : 5"), 1) << "counted from the run's start";
        EXPECT_EQ(Count(text, "Show Interstitial"), 1) << text;
        ExpectLinesInOrder(text, {"InterstitialPlacementOpportunity : 4", "InterstitialPlacementOpportunity : 5", "Show Interstitial"});
        EXPECT_EQ(Count(text, "Report Score : 0 on com.tandrel.game.highscore"), run == 0 ? 4 : 5) << text;
        EXPECT_EQ(Count(text, "Report Score : 2 on"), run == 0 ? 1 : 0) << "nothing of the first run replayed";
        std::map<std::string, std::string> files = FilesByName(home, false);
        EXPECT_EQ(StoredInt(files["UserDefaults.dat"], "BestScore"), 2);
        const Capture screen = DecodePng(files["frame-" + last + ".png"]);
        ASSERT_EQ(screen.width, 640);
        EXPECT_TRUE(GameOverScreenShown(screen)) << "the round's score, the best and the buttons";
    }
    EXPECT_FALSE(proxy.WasConnectedTo());
    fs::remove_all(home);
}

// With the service on loopback the same run's events arrive: the configuration is asked for first,
// then batches carry the start, the custom events and, sent as the app pauses, its app-running event
// (9 s in, on the run's clock). The quit's (10 s) arrives at the end of the run or, when the run ended
// before its batch was answered, from the store with the next launch.
TEST(PlayerProgram, WithTheServiceOnLoopbackTheRunsEventsArrive)
{
    QuarnTest::LoopbackHTTPServer server;
    server.Script("/tandrel-analytics-project.json", {QuarnTest::ScriptedReply::Kind::Answer, "200 OK", "", "{}"});
    server.Script("/v1/events", {QuarnTest::ScriptedReply::Kind::Answer, "200 OK", "", "{}"});
    const fs::path home = fs::temp_directory_path() / ("player-analytics-home-" + std::to_string(getpid()));
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    std::vector<std::string> args = AnalyticsRunArgs();
    args.insert(args.end(), {"--analytics-host", host});
    const auto batches = [&server] {
        std::vector<QuarnTest::RecordedRequest> posts;
        for (const QuarnTest::RecordedRequest& request : server.Requests())
            if (request.method == "POST" && request.target == "/v1/events")
                posts.push_back(request);
        return posts;
    };
    {
        PlayerProcess player(args, "", QUARN_PLAYER_PATH, {}, home);
        ASSERT_EQ(player.Wait(), 0) << player.Text();
    }
    const std::vector<QuarnTest::RecordedRequest> asked = server.Requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].method + " " + asked[0].target, "GET /tandrel-analytics-project.json");
    std::string first;
    int pauses = 0;
    for (const QuarnTest::RecordedRequest& batch : batches())
    {
        first += batch.body + "\n";
        if (batch.body.find("{\"type\":\"appRunning\"") == std::string::npos || batch.body.find("\"duration\":9}") == std::string::npos)
            continue;
        ++pauses;
        EXPECT_EQ(batch.Header("dispatcher_state"), "paused") << batch.body;
    }
    EXPECT_EQ(Count(first, "{\"type\":\"appStart\""), 1) << first;
    EXPECT_EQ(Count(first, "{\"type\":\"deviceInfo\""), 1) << first;
    EXPECT_EQ(Count(first, "\"name\":\"quarn.sceneLoad\""), 1) << first;
    EXPECT_EQ(Count(first, "\"name\":\"score\",\"custom_params\":{\"Score\":2,\"highScore\":2,\"tryCount\":1}"), 1) << first;
    EXPECT_EQ(pauses, 1) << first;

    {
        PlayerProcess again({"--headless", "--frames", "30", "--frame-time", "0.0166667", "--analytics-host", host}, "", QUARN_PLAYER_PATH, {}, home);
        ASSERT_EQ(again.Wait(), 0) << again.Text();
    }
    std::string all;
    for (const QuarnTest::RecordedRequest& batch : batches())
        all += batch.body + "\n";
    EXPECT_GE(Count(all, "\"duration\":10}"), 1) << "the quit's app-running event\n" << all;
    fs::remove_all(home);
}

TEST(PlayerProgram, BadRunOptionsEndTheProcessNamingTheValue)
{
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--seed", "-1"}, "--seed: not a 32-bit unsigned number: -1"},
        {{"--seed", "4294967296"}, "--seed: not a 32-bit unsigned number: 4294967296"},
        {{"--frame-time", "0"}, "--frame-time: not a positive number of seconds: 0"},
        {{"--frame-time", "nan"}, "--frame-time: not a positive number of seconds: nan"},
        {{"--capture", "1,,2"}, "--capture: not a list of frame counts: 1,,2"},
        {{"--capture", "3,x"}, "--capture: not a list of frame counts: 3,x"},
        {{"--frames", "2", "--capture"}, "--capture needs a value"},
        {{"--analytics-host", "127.0.0.1/v1"}, "--analytics-host: not a host or host:port: 127.0.0.1/v1"},
        {{"--analytics-host", "127.0.0.1:70000"}, "--analytics-host: not a host or host:port: 127.0.0.1:70000"},
    };
    for (const auto& c : cases)
    {
        PlayerProcess player(c.args, "");
        EXPECT_EQ(player.Wait(), 255) << c.message;
        EXPECT_NE(player.Text().find(c.message), std::string::npos) << player.Text();
    }
}

TEST(DataBuilderProgram, TwoRunsWriteTheSameFiles)
{
    const fs::path base = fs::temp_directory_path() / ("data-twice-" + std::to_string(getpid()));
    for (const char* run : {"a", "b"})
    {
        PlayerProcess builder({(base / run).string()}, "", QUARN_DATA_BUILDER_PATH);
        ASSERT_EQ(builder.Wait(), 0) << builder.Text();
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(base / "a"))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), base / "a").string());
    EXPECT_NE(std::find(names.begin(), names.end(), "mainData"), names.end());
    for (const std::string& name : names)
    {
        const std::string a = FileBytes(base / "a" / name);
        // A resource image is empty while its file holds no mesh.
        if (fs::path(name).extension() != ".resG")
        {
            EXPECT_FALSE(a.empty()) << name;
        }
        EXPECT_TRUE(a == FileBytes(base / "b" / name)) << name << " differs between the two runs";
    }
    fs::remove_all(base);
}

// Asks the window to close as a window manager's close button does.
void CloseWindow(::Display* x, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &close);
    XFlush(x);
}

// A connection to the server that is told of every window mapped on it; null when none opens.
::Display* WatchMappings(const QuarnTest::XvfbServer& server)
{
    ::Display* x = XOpenDisplay(server.Display().c_str());
    if (x != nullptr)
    {
        XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
        XSync(x, False);
    }
    return x;
}

// The player's window, 640 x 1136, once the server has told of its mapping; 0 until then. Takes the
// events the server has queued.
Window TakeShownWindow(::Display* x)
{
    while (XPending(x))
    {
        XEvent event;
        XNextEvent(x, &event);
        XWindowAttributes attributes;
        if (event.type == MapNotify && XGetWindowAttributes(x, event.xmap.window, &attributes) && attributes.width == 640 &&
            attributes.height == 1136)
            return event.xmap.window;
    }
    return 0;
}

// A press and release of the left button at the pixel, as the server would deliver them; the pointer
// moves there first, since SDL gives a press the pointer's last place.
void ClickAt(::Display* x, Window window, int px, int py)
{
    XEvent motion{};
    motion.xmotion = XMotionEvent{MotionNotify, 0, True, x, window, DefaultRootWindow(x), None, CurrentTime, px, py, px, py, 0, NotifyNormal, True};
    XSendEvent(x, window, False, NoEventMask, &motion);
    for (const auto& [type, state] : {std::pair{ButtonPress, 0u}, std::pair{ButtonRelease, unsigned(Button1Mask)}})
    {
        XEvent event{};
        event.xbutton = XButtonEvent{type, 0, True, x, window, DefaultRootWindow(x), None, CurrentTime, px, py, px, py, state, Button1, True};
        XSendEvent(x, window, False, NoEventMask, &event);
    }
    XFlush(x);
}

// The window opens at the device's pixel size on our own X server; the window manager's close
// message ends the process normally.
TEST(PlayerProgram, UnderAnXServerTheWindowShowsAndClosingItTerminates)
{
    QuarnTest::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    ::Display* x = WatchMappings(server);
    ASSERT_NE(x, nullptr);

    PlayerProcess player({}, server.Display());
    ASSERT_TRUE(player.Started());
    Window shown = 0;
    bool ended = false;
    while (!shown && !ended)
    {
        shown = TakeShownWindow(x);
        if (shown)
            break;
        // Sleep until the server or the player has something: no clock involved.
        pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {player.OutputFd(), POLLIN, 0}};
        poll(fds, 2, -1);
        if ((fds[1].revents & (POLLIN | POLLHUP)) && !player.ReadSome())
            ended = true;
    }
    ASSERT_NE(shown, 0ul) << "the player ended before its window showed:\n" << player.Text();

    CloseWindow(x, shown);
    EXPECT_EQ(player.Wait(), 0) << player.Text();
    ExpectLinesInOrder(player.Text(), {"-> applicationDidBecomeActive()", "-> applicationWillTerminate()"});
    XCloseDisplay(x);
}
// The window's pixel at (x, y) as the server holds it, 0xRRGGBB.
unsigned long WindowPixel(::Display* x, Window window, int px, int py)
{
    XImage* image = XGetImage(x, window, px, py, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

bool DarkPixel(unsigned long pixel)
{
    return ((pixel >> 16) & 0xFF) < 80 && ((pixel >> 8) & 0xFF) < 80 && (pixel & 0xFF) < 80;
}

// The captures a run left under its home, by frame.
std::map<int, fs::path> CapturedFrames(const fs::path& home)
{
    std::map<int, fs::path> captures;
    for (const auto& entry : fs::recursive_directory_iterator(home))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind("frame-", 0) == 0 && name.size() > 10)
            captures[std::atoi(name.c_str() + 6)] = entry.path();
    }
    return captures;
}

// Presses of the left button sent to the player's window as the X server would deliver them play the
// game: the first launches the ball, the second, while the first-run tutorial holds the game frozen,
// raises the bar, which the ball rebounds from for the first point. The player is paced by its
// display link, so each check on the window waits for its frame in bounded passes. The bar shows for
// only a few frames, so the player captures every frame at a fixed step: whichever frame takes the
// press, the bar is in the captures that follow.
TEST(PlayerProgram, UnderAnXServerLeftButtonPressesLaunchTheBallAndRaiseTheBar)
{
    QuarnTest::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    ::Display* x = WatchMappings(server);
    ASSERT_NE(x, nullptr);

    // Far more frames than the round takes to the point (about 150): only those run are written.
    std::string everyFrame = "1";
    for (int frame = 2; frame <= 5000; ++frame)
        everyFrame += "," + std::to_string(frame);
    PlayerProcess player({"--seed", "7", "--frame-time", "0.0166667", "--capture", everyFrame}, server.Display());
    ASSERT_TRUE(player.Started());
    Window shown = 0;
    bool ended = false;
    // Waits until the condition holds on the window, reading the player's output meanwhile.
    const auto until = [&](const std::function<bool()>& condition) {
        for (int pass = 0; pass < 4000 && !ended; ++pass)
        {
            if (!shown)
                shown = TakeShownWindow(x);
            if (shown && condition())
                return true;
            pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {player.OutputFd(), POLLIN, 0}};
            poll(fds, 2, 5);
            if ((fds[1].revents & (POLLIN | POLLHUP)) && !player.ReadSome())
                ended = true;
        }
        return false;
    };
    const auto press = [&] { ClickAt(x, shown, 320, 568); };
    // The ball at (0, -2), the tutorial's text at (0, 0.5), the counter's digit at the top.
    const int ballY = 795;
    // Pressed once the round's colour has blended in: the launcher takes presses from the second
    // frame of a level on.
    const auto saturated = [&] {
        const unsigned long corner = WindowPixel(x, shown, 0, 0);
        const int r = int((corner >> 16) & 0xFF), g = int((corner >> 8) & 0xFF), b = int(corner & 0xFF);
        return std::max({r, g, b}) >= 254 && std::min({r, g, b}) <= 26;
    };
    ASSERT_TRUE(until([&] { return saturated() && DarkPixel(WindowPixel(x, shown, 320, ballY)); })) << "the ball waits\n" << player.Text();
    press();
    EXPECT_TRUE(until([&] { return !DarkPixel(WindowPixel(x, shown, 320, ballY)); })) << "the ball left its start";
    // Dark on both sides of the text's row: wider than the ball, which crosses that row in flight.
    const auto darkBetween = [&](int x0, int x1) {
        for (int px = x0; px < x1; px += 3)
            if (DarkPixel(WindowPixel(x, shown, px, 510)))
                return true;
        return false;
    };
    const auto textShown = [&] { return darkBetween(130, 230) && darkBetween(410, 510); };
    EXPECT_TRUE(until(textShown)) << "the tutorial freezes the game";
    press();
    // "1" has its stem where "0" has its hole: the bar rebound scored.
    EXPECT_TRUE(until([&] { return WindowPixel(x, shown, 320, 200) == 0xFFFFFF; })) << "the raised bar's point";
    // The bar's frames are captured up to its end whatever order the point and the bar show in.
    const auto lastCaptured = [&] {
        const std::map<int, fs::path> captures = CapturedFrames(player.Home());
        return captures.empty() ? 0 : captures.rbegin()->first;
    };
    const int seen = lastCaptured();
    EXPECT_TRUE(until([&] { return lastCaptured() >= seen + 30; })) << "captures go on";

    CloseWindow(x, shown);
    EXPECT_EQ(player.Wait(), 0) << player.Text();
    ExpectLinesInOrder(player.Text(), {"OnTutorialStateChange : Frozen", "OnTutorialStateChange : WaitForPlayerToUnderstand"});
    XCloseDisplay(x);

    // The captures in frame order: the ball waits at its start, leaves it, and later the bar strip is
    // dark across the zone (at both sides and the middle: wider than the ball, which flies that low).
    const std::map<int, fs::path> captures = CapturedFrames(player.Home());
    ASSERT_FALSE(captures.empty()) << player.Text();
    const int barY = 1008;
    int waited = 0, launched = 0, raised = 0;
    for (const auto& [frame, path] : captures)
    {
        const Capture capture = DecodePng(FileBytes(path));
        ASSERT_EQ(capture.width, 640) << frame;
        ASSERT_EQ(capture.height, 1136) << frame;
        const bool atStart = Dark(capture.At(320, ballY));
        if (!waited && atStart)
            waited = frame;
        else if (waited && !launched && !atStart)
            launched = frame;
        else if (launched && Dark(capture.At(60, barY)) && Dark(capture.At(320, barY)) && Dark(capture.At(580, barY)))
        {
            raised = frame;
            break;
        }
    }
    EXPECT_NE(waited, 0) << "no capture of the ball at its start";
    EXPECT_NE(launched, 0) << "no capture of the ball away from its start";
    EXPECT_NE(raised, 0) << "no capture of the raised bar after the launch; captures of frames " << captures.begin()->first << " to "
                         << captures.rbegin()->first;
}

// The data folder's disk fills once the game over's best score is on disk: the file stays as it was,
// the write of what came after (a SHARE's count of screenshots) is named once with the system's
// reason however often it is tried, the SHARE leaves neither its picture nor its capture and opens
// the sheet with the text alone, and the window closed ends the run with status 2. The full disk is a
// file-size limit set on the running player (RLIMIT_FSIZE, which needs no privileges; SIGXFSZ is
// ignored from its start), past which a write fails with EFBIG as one on a full disk fails with
// ENOSPC: the first bytes of a file are written, the rest refused.
TEST(PlayerProgram, ADiskThatFillsAfterTheGameOverKeepsTheStoredFileAndEndsTheRunWithStatus2)
{
    QuarnTest::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    ::Display* x = WatchMappings(server);
    ASSERT_NE(x, nullptr);
    // The scripted round up to its game over; the screen then waits for a press.
    const fs::path touches = fs::temp_directory_path() / ("player-full-disk-" + std::to_string(getpid()) + ".touches");
    {
        std::ofstream out(touches);
        WriteRoundToTheGameOver(out);
    }
    PlayerProcess player({"-c", "trap '' XFSZ; exec \"$0\" \"$@\"", QUARN_PLAYER_PATH, "--seed", "7", "--frame-time", "0.0166667", "--touches",
                          touches.string()},
                         server.Display(), "/bin/sh");
    ASSERT_TRUE(player.Started());
    const fs::path file = PreferencesFile(player.Home());
    Window shown = 0;
    const auto windowShown = [&] {
        if (!shown)
            shown = TakeShownWindow(x);
        return shown != 0;
    };
    const bool stored = ReadWhileWaitingFor(player, [&] {
        return windowShown() && player.Text().find("Report Score : 2 on com.tandrel.game.highscore\n") != std::string::npos &&
               StoredInt(FileBytes(file), "BestScore") == 2;
    });
    const std::string earlier = FileBytes(file);
    const rlimit full = {16, RLIM_INFINITY};
    const bool filled = stored && prlimit(player.Pid(), RLIMIT_FSIZE, &full, nullptr) == 0;
    // The run has no frame count: it ends here when it cannot go on.
    if (!filled)
        player.Signal(SIGKILL);
    ASSERT_TRUE(stored) << "the best score on disk after the game over\n" << player.Text();
    ASSERT_TRUE(filled) << std::strerror(errno);

    const auto [px, py] = ButtonPoint(Button("Share Button"));
    ClickAt(x, shown, 2 * px, 2 * py);
    const std::string failed = "The user defaults could not be written to '" + file.string() + "': File too large";
    EXPECT_TRUE(ReadWhileWaitingFor(player, [&] {
        return player.Text().find("UIKit: the share sheet shows ") != std::string::npos && player.Text().find(failed) != std::string::npos;
    })) << player.Text();
    CloseWindow(x, shown);
    EXPECT_EQ(player.Wait(), 2) << player.Text();
    XCloseDisplay(x);
    fs::remove(touches);

    const std::string& text = player.Text();
    EXPECT_EQ(Count(text, failed), 1) << text;
    EXPECT_TRUE(FileBytes(file) == earlier) << "the file stored before the disk filled";
    EXPECT_EQ(LeftBeside(file), std::vector<std::string>{});
    EXPECT_EQ(MissingInOrder(text, {"UIKit: the share sheet shows \"I scored 2 on Ramsel! Can you beat me?\\nhttps://apps.apple.com/app/id1000000001?mt=8\"\n"}), "")
        << "the text alone\n" << text;
    EXPECT_EQ(Count(text, "libpng error"), 0) << text;
    // The share's capture is named with the reason beside the engine's own words.
    const std::string capture = "The screen shot could not be written to '" + (file.parent_path() / "Screenshot.png_1_").string();
    EXPECT_EQ(Count(text, "Failed to store screen shot\n"), 1) << text;
    ASSERT_EQ(Count(text, capture), 1) << text;
    const size_t at = text.find(capture);
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.size() - 21), ".png': File too large") << line;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("Screenshot.png", 0), std::string::npos) << entry.path();
}

// ---------------------------------------------------------------------------------------------
// What the player checks before the engine starts, and a capture it cannot write.

// The player started in `cwd` with `home` as HOME (which may run through a file, so the test's own
// home handling cannot make it), through the shell.
std::vector<std::string> InFolderWithHome(const fs::path& cwd, const fs::path& home, const std::vector<std::string>& args)
{
    std::vector<std::string> shell = {"-c", "cd \"$1\" && HOME=\"$2\" && export HOME && shift 2 && exec \"$@\"", "sh", cwd.string(), home.string(),
                                      QUARN_PLAYER_PATH};
    shell.insert(shell.end(), args.begin(), args.end());
    return shell;
}

bool IsEmptyFolder(const fs::path& folder)
{
    return fs::is_directory(folder) && fs::directory_iterator(folder) == fs::directory_iterator();
}

// A persistent data or cache folder that cannot be made ends the player with one line naming it, before
// anything of the engine runs; a run, good or refused, writes nothing into the folder it starts in.
TEST(PlayerProgram, AFolderThatCannotBeMadeEndsThePlayerNamingItAndNothingLandsInTheWorkingFolder)
{
    const fs::path base = fs::temp_directory_path() / ("player-folders-" + std::to_string(getpid()));
    const fs::path cwd = base / "cwd";
    fs::create_directories(cwd);
    fs::create_directories(base / "taken/.local/share");
    std::ofstream(base / "taken/.local/share/QuarnPlayer") << "x";
    fs::create_directories(base / "nocache/.cache");
    std::ofstream(base / "nocache/.cache/QuarnPlayer") << "x";
    std::ofstream(base / "file") << "x";
    const struct
    {
        fs::path home;
        std::string line;
    } cases[] = {
        {base / "taken", "the persistent data folder " + (base / "taken/.local/share/QuarnPlayer").string() + " cannot be made: Not a directory"},
        {base / "file/home", "the persistent data folder " + (base / "file/home/.local/share/QuarnPlayer").string() + " cannot be made: Not a directory"},
        {base / "nocache", "the cache folder " + (base / "nocache/.cache/QuarnPlayer").string() + " cannot be made: Not a directory"},
    };
    for (const auto& c : cases)
    {
        PlayerProcess player(InFolderWithHome(cwd, c.home, {"--headless", "--frames", "30"}), "", "/bin/sh");
        EXPECT_EQ(player.Wait(), 1) << player.Text();
        EXPECT_EQ(player.Text(), std::string(QUARN_PLAYER_PATH) + ": " + c.line + "\n");
        EXPECT_TRUE(IsEmptyFolder(cwd)) << c.home;
    }

    PlayerProcess good(InFolderWithHome(cwd, base / "home", {"--headless", "--frames", "30"}), "", "/bin/sh");
    EXPECT_EQ(good.Wait(), 0) << good.Text();
    EXPECT_TRUE(IsEmptyFolder(cwd));
    EXPECT_TRUE(fs::is_directory(base / "home/.local/share/QuarnPlayer"));
    fs::remove_all(base);
}

// The built player refuses what it would otherwise hand to the engine, which never reads it; the
// engine's own arguments still pass.
TEST(PlayerProgram, ArgumentsTheEngineDoesNotReadEndThePlayerNamingThem)
{
    const struct
    {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--frames=3"}, "--frames=3: the value goes in the next argument: --frames 3"},
        {{"--headless=yes", "--frames", "3"}, "--headless=yes: --headless takes no value"},
        {{"-h"}, "-h: the player's options are listed by --help"},
        {{"-help"}, "-help: the player's options are listed by --help"},
        {{"-?"}, "-?: the player's options are listed by --help"},
        {{"--frames", "3", "stray"}, "\"stray\": neither an option of the player nor an argument of the engine"},
        {{"--frames", "3", "--capture", "3"}, "--capture 3: past the end of --frames 3 (frames are counted from 0)"},
    };
    for (const auto& c : cases)
    {
        PlayerProcess player(c.args, "");
        EXPECT_EQ(player.Wait(), 255) << player.Text();
        EXPECT_EQ(player.Text(), std::string(QUARN_PLAYER_PATH) + ": " + c.line + "\n");
    }
    PlayerProcess batch({"-batchmode", "--headless", "--frames", "1"}, "");
    EXPECT_EQ(batch.Wait(), 0) << batch.Text();
}

// A capture due where a folder stands keeps the engine's lines (the second names the file and the
// reason), adds one naming --capture, the frame, the file and the reason, and the run ends with
// status 2 though the last frame's write comes at the shut-down; the other captures are written, and
// the failed one leaves nothing beside the folder.
TEST(PlayerProgram, ACaptureThatCannotBeWrittenIsNamedAndTheRunEndsWithStatus2)
{
    const fs::path home = fs::temp_directory_path() / ("player-capture-home-" + std::to_string(getpid()));
    const fs::path due = home / ".local/share/QuarnPlayer/frame-4.png";
    fs::create_directories(due);
    {
        PlayerProcess player({"--headless", "--frames", "5", "--capture", "1,4"}, "", QUARN_PLAYER_PATH, {}, home);
        EXPECT_EQ(player.Wait(), 2) << player.Text();
        ExpectLinesInOrder(player.Text(), {"Failed to store screen shot", "The screen shot could not be written to '" + due.string() + "': Is a directory"});
        ExpectLinesInOrder(player.Text(), {std::string(QUARN_PLAYER_PATH) + ": --capture: frame 4: cannot write " + due.string() + ": Is a directory"});
        EXPECT_EQ(DecodePng(FileBytes(home / ".local/share/QuarnPlayer/frame-1.png")).width, 640);
        EXPECT_EQ(LeftBeside(due), std::vector<std::string>{});
    }
    fs::remove_all(home);
}
} // namespace

namespace
{
// The views the game-over buttons open, each closed by the person after its frame as the phone's
// Done or Cancel would: SHARE, RANKING and AWARDS pressed twice in one round and once more in the
// next round show their view every time, and RESTART still starts the next round after them.
TEST(PlayerProgram, EveryViewAButtonOpensClosesAgainSoTheNextPressShowsItAgain)
{
    const auto on = [](const char* name) { return ButtonPoint(Button(name)); };
    const fs::path file = fs::temp_directory_path() / ("player-views-" + std::to_string(getpid()) + ".touches");
    std::ofstream out(file);
    std::ifstream round(QUARN_ROUND_TOUCHES);
    for (std::string line; std::getline(round, line);)
        if (std::atoi(line.c_str()) < kRoundGameOverFrame)
            out << line << "\n";
    int frame = kRoundGameOverFrame + 60;
    const auto press = [&out, &frame](std::pair<int, int> at) {
        out << frame << " began " << at.first << " " << at.second << "\n" << frame + 8 << " ended " << at.first << " " << at.second << "\n";
        frame += 60;
    };
    for (const char* button : {"Share Button", "Share Button", "Leaderboard Button", "Leaderboard Button", "Achievements Button", "Achievements Button"})
        press(on(button));
    press(on("Restart Button"));
    const int restarted = frame - 40;
    // The second round: a launch, the missed ball's game over, each view once, then Restart.
    out << frame << " began 160 300\n" << frame + 1 << " ended 160 300\n";
    const int secondGameOver = frame + 220;
    frame = secondGameOver + 10;
    for (const char* button : {"Share Button", "Leaderboard Button", "Achievements Button"})
        press(on(button));
    press(on("Restart Button"));
    const int end = frame;
    out.close();

    PlayerProcess player({"--headless", "--frames", std::to_string(end), "--seed", "7", "--frame-time", "0.0166667", "--touches", file.string(),
                          "--capture", std::to_string(restarted) + "," + std::to_string(secondGameOver) + "," + std::to_string(end - 1)},
                         "");
    ASSERT_EQ(player.Wait(), 0) << player.Text();
    const std::string& text = player.Text();
    EXPECT_EQ(Count(text, "UIKit: the share sheet shows \"I scored 2 on Ramsel!"), 2) << text;
    EXPECT_EQ(Count(text, "UIKit: the share sheet shows \"I scored 0 on Ramsel!"), 1) << text;
    EXPECT_EQ(Count(text, "GameKit: the leaderboard view shows\n"), 3) << text;
    EXPECT_EQ(Count(text, "GameKit: the achievements view shows\n"), 3) << text;
    EXPECT_EQ(Count(text, "already presented"), 0) << text;
    EXPECT_EQ(Count(text, "Exception"), 0) << text;
    EXPECT_EQ(MissingInOrder(text, {"Report Score : 2 on", "the share sheet shows", "the share sheet shows", "the leaderboard view shows",
                                    "the leaderboard view shows", "the achievements view shows", "the achievements view shows",
                                    "Report Score : 0 on", "the share sheet shows", "the leaderboard view shows", "the achievements view shows"}),
              "")
        << text;

    std::map<std::string, std::string> files = FilesByName(player.Home(), false);
    for (int at : {restarted, end - 1})
    {
        const Capture next = DecodePng(files["frame-" + std::to_string(at) + ".png"]);
        ASSERT_EQ(next.width, 640) << at;
        EXPECT_FALSE(GameOverScreenShown(next)) << "Restart started the next round, frame " << at;
        EXPECT_TRUE(Dark(next.At(320, 795))) << "the next round's ball at its start, frame " << at;
    }
    const Capture over = DecodePng(files["frame-" + std::to_string(secondGameOver) + ".png"]);
    ASSERT_EQ(over.width, 640);
    EXPECT_TRUE(GameOverScreenShown(over)) << "the second round's game over";
    fs::remove(file);
}
} // namespace

namespace
{
// A display that cannot be opened: the window back end says why, the player says that the run goes
// on headless, and it does, to its last frame.
TEST(PlayerProgram, ADisplayThatCannotBeOpenedSaysTheRunGoesOnHeadless)
{
    PlayerProcess player({"--frames", "3"}, ":987");
    ASSERT_EQ(player.Wait(), 0) << player.Text();
    ExpectLinesInOrder(player.Text(), {"SDL2 back end: x11 not available",
                                       "UIKit: no window on the display \":987\"; the run goes on headless", "-> applicationWillTerminate()"});
    EXPECT_EQ(Count(player.Text(), "the run goes on headless"), 1);
}
} // namespace

namespace
{
// Without a sound server and without a session's runtime folder, the sound server's client the audio
// probe loads keeps its runtime folder among the player's caches: the temp folder is left as it was,
// run after run.
TEST(PlayerProgram, ARunWithoutASoundServerLeavesNothingInTheTempFolder)
{
    const fs::path temp = fs::temp_directory_path() / ("player-temp-" + std::to_string(getpid()));
    fs::remove_all(temp);
    fs::create_directories(temp);
    const fs::path home = temp.string() + "-home";
    fs::create_directories(home);
    for (int run = 0; run < 2; ++run)
    {
        PlayerProcess player({"--headless", "--frames", "3"}, "", QUARN_PLAYER_PATH, {"SDL_AUDIODRIVER=", "TMPDIR=" + temp.string()}, home);
        ASSERT_EQ(player.Wait(), 0) << player.Text();
        EXPECT_TRUE(fs::is_empty(temp)) << "run " << run << ": " << fs::directory_iterator(temp)->path();
    }
    fs::remove_all(home);
    fs::remove_all(temp);
}

// ---- Damaged data files ----------------------------------------------------------------------------

// Occurrences of the piece in the text.
size_t Occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// Each file of the built data folder, damaged in a copy: the run names that file once with what is
// wrong, and the start-up's and the resources' own lines stay as they were. A damaged "mainData"
// ends the start; the others leave what still loads running to the last frame.
TEST(PlayerProgram, EachDamagedDataFileIsNamedOnceWithWhatIsWrong)
{
    std::string random(4096, '\0');
    std::mt19937 generator(191);
    for (char& byte : random)
        byte = char(generator());
    const auto byteAt = [&random](size_t i) { return uint32_t(uint8_t(random[i])); };
    const uint32_t randomVersion = byteAt(8) << 24 | byteAt(9) << 16 | byteAt(10) << 8 | byteAt(11);
    ASSERT_GT(randomVersion, 9u);

    const std::string notSerialized = " is not a serialized file: ";
    const struct
    {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::string fault; // what follows the quoted path
    } damages[] = {
        {"deleted", [](const fs::path& p) { fs::remove(p); }, " is missing."},
        {"empty", [](const fs::path& p) { std::ofstream(p, std::ios::trunc); }, " is empty."},
        {"zeroed header",
         [](const fs::path& p) {
             std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
             file.write(std::string(20, '\0').data(), 20);
         },
         notSerialized + "its header gives metadata size 0, which a version 0 file cannot have."},
        {"random bytes", [&random](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << random; },
         notSerialized + "its header gives version " + std::to_string(randomVersion) + ", where 0 and 2 to 9 are read."},
        {"a folder",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         " is a folder, not a file."},
    };
    const std::vector<std::string> resourceLines = {"The resource Internal-ErrorShader.shader could not be loaded from the resource file!",
                                                    "The resource Sprites-Default.mat could not be loaded from the resource file!",
                                                    "The resource Arial.ttf could not be loaded from the resource file!"};

    const fs::path bundle = fs::temp_directory_path() / ("player-damaged-" + std::to_string(getpid()));
    for (const char* file : {"mainData", "sharedassets0.assets", "quarn default resources"})
        for (const auto& damage : damages)
        {
            SCOPED_TRACE(std::string(file) + " " + damage.name);
            fs::remove_all(bundle);
            fs::create_directories(bundle);
            fs::copy(QUARN_DATA_FOLDER, bundle / "Data", fs::copy_options::recursive);
            const fs::path damaged = bundle / "Data" / file;
            damage.damage(damaged);

            PlayerProcess player({"--bundle", bundle.string(), "--frames", "5", "--headless"}, "");
            const bool mainData = std::string(file) == "mainData";
            EXPECT_EQ(player.Wait(), mainData ? 1 : 0) << player.Text();
            const std::string line = "The file '" + damaged.string() + "'" + damage.fault + "\n";
            EXPECT_EQ(Occurrences(player.Text(), line), 1u) << line << player.Text();
            EXPECT_EQ(Occurrences(player.Text(), "The file '"), 1u) << player.Text();
            if (mainData)
            {
                const bool noFile = std::string(damage.name) == "deleted" || std::string(damage.name) == "a folder";
                ExpectLinesInOrder(player.Text(), {line.substr(0, line.size() - 1),
                                                   noFile ? "No mainData file was found, quitting player!"
                                                          : "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0",
                                                   "   engine intialization failed"});
                continue;
            }
            std::vector<std::string> lines = {line.substr(0, line.size() - 1)};
            if (std::string(file) == "quarn default resources")
                lines.insert(lines.end(), resourceLines.begin(), resourceLines.end());
            lines.push_back("-> applicationWillTerminate()");
            ExpectLinesInOrder(player.Text(), lines);
        }
    fs::remove_all(bundle);
}
} // namespace
