#include <gtest/gtest.h>

#include "QuarnConfig.h"
#include "Tests/Support/ProcessTemporaryFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if QUARN_SANITIZE_ADDRESS
// LeakSanitizer's tracer crashed reading the dynamic TLS it had recorded for the graphics driver's
// modules (a bad block range, "Tracer caught signal 11") after OpenGL ES tests had passed. Without
// the interception those blocks are plain heap blocks that the thread's TLS reaches anyway.
// Weak, so a program with options of its own keeps them.
extern "C" __attribute__((weak)) const char* __asan_default_options();
extern "C" __attribute__((weak)) const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace
{
// Each test program runs with a temporary folder of its own (TMPDIR, inside the one it was given),
// removed when it ends, so a run leaves nothing behind: also not what the child processes of death
// tests make, which end without their clean-up (they inherit the variable and make their folders
// inside). A child made by fork has the object too, but only the process that made the folder
// removes it.
// The application folders (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME) are made inside it as
// well, so no test writes under HOME and none finds what an earlier run left there.
class ProcessTemporaryFolder
{
public:
    // Named after the program, so that a folder a crashed run left behind says whose it is.
    explicit ProcessTemporaryFolder(const char* program)
    {
        const std::string name = kProcessTemporaryFolderPrefix + std::filesystem::path(program).filename().string() + "-XXXXXX";
        std::string pattern = (std::filesystem::temp_directory_path() / name).string();
        if (mkdtemp(pattern.data()) == nullptr)
            return; // the tests then use the folder they were given
        m_Folder = pattern;
        m_Owner = getpid();
        setenv("TMPDIR", m_Folder.c_str(), 1);
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        {
            const std::filesystem::path folder = std::filesystem::path(m_Folder) / variable;
            std::error_code ignored;
            std::filesystem::create_directory(folder, ignored);
            setenv(variable, folder.c_str(), 1);
        }
    }
    ~ProcessTemporaryFolder()
    {
        if (m_Folder.empty() || getpid() != m_Owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    ProcessTemporaryFolder(const ProcessTemporaryFolder&) = delete;
    ProcessTemporaryFolder& operator=(const ProcessTemporaryFolder&) = delete;

private:
    std::string m_Folder;
    pid_t m_Owner = 0;
};
} // namespace

int main(int argc, char** argv)
{
    // Static, so that it is also removed when a test ends the program with exit().
    static ProcessTemporaryFolder temporaryFolder(argc > 0 ? argv[0] : "tests");
    // The audio kit's autodetect opens the machine's audio device through SDL: in test programs (and
    // the players they start) SDL is given a driver that does not exist, so autodetect finds no
    // device on any machine and mixes to the null output. A test that wants a device names a driver.
    setenv("SDL_AUDIODRIVER", "no-device-in-tests", 1);
    // The GL driver keeps its shader cache by MESA_SHADER_CACHE_DIR, else XDG_CACHE_HOME, else in
    // the password database's home (never HOME). The build's tests share one in the build folder,
    // kept between runs: compiled afresh, the built-in shaders alone cost seconds. The players the
    // tests start, which get a HOME of their own and no XDG folders, inherit it.
    setenv("MESA_SHADER_CACHE_DIR", QUARN_TEST_DRIVER_CACHE, 1);
    unsetenv("MESA_GLSL_CACHE_DIR");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
