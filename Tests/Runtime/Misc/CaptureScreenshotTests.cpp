/*
 * Drives screenshot capture with a recording device whose readBack callback supplies the pixels,
 * so the tests know what each picture must contain. A request passes through three steps:
 * QueueScreenshot checks and stores the name, UpdateCaptureScreenshot takes one request and reads
 * the frame back, and a writer thread stores the PNG. FinishAllCaptureScreenshot waits for that
 * writer and must come before files, log or hook records are examined. Shoot bundles the steps,
 * and files land in the folder of the temporary preferences.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Misc/PNGReadBack.h"
#include "Tests/Support/FileSizeLimit.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TemporaryPreferences.h"

namespace
{
// True for anything stat can reach, folders as well as files.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for a successful read-back of an opaque red frame. The result reports success; a
// device without a callback fails the capture instead.
bool FillRed(int, int, int width, int height, uint8_t* rgba)
{
    for (int i = 0; i < width * height; ++i)
    {
        rgba[i * 4 + 0] = 255;
        rgba[i * 4 + 1] = 0;
        rgba[i * 4 + 2] = 0;
        rgba[i * 4 + 3] = 255;
    }
    return true;
}

class CaptureScreenshotTest : public CameraEngineTest
{
protected:
    void SetUp() override
    {
        CameraEngineTest::SetUp();
        // The current device is remembered before it is replaced, as TearDown puts it back.
        m_PreviousDevice = &GetGfxDevice();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));
        m_Device.readBack = &FillRed;
    }
    void TearDown() override
    {
        // Captures still under way are finished while the recording device is installed and alive.
        FinishAllCaptureScreenshot();
        SetGfxDevice(m_PreviousDevice);
        SetRealGfxDevice(m_PreviousDevice);
        CameraEngineTest::TearDown();
    }

    RecordingGfxDevice& Device() { return m_Device; }
    std::string InFolder(const std::string& name) const { return m_Preferences.GetFolder() + "/" + name; }
    // Counts from the start of the test or the last ClearCalls, since the device keeps adding to
    // its list of calls.
    int ReadBacks() const
    {
        int count = 0;
        for (const std::string& call : m_Device.Calls())
            count += call == "CaptureScreenshot";
        return count;
    }
    // Queues, captures and waits for the file.
    void Shoot(const std::string& name, int superSize)
    {
        QueueScreenshot(name, superSize);
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(IsScreenshotQueued());
        UpdateCaptureScreenshot();
        EXPECT_FALSE(IsScreenshotQueued()) << "the request is consumed";
        FinishAllCaptureScreenshot();
    }

    TemporaryPreferences m_Preferences;
    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};

TEST_F(CaptureScreenshotTest, NormalSizeWritesTheReadBackFrameAsRGBPNGUnderThePersistentFolder)
{
    Shoot("shot.png", 0);
    const PNGFile png = ReadPNG(InFolder("shot.png"));
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 480);
    EXPECT_EQ(png.colorType, 2) << "RGB";
    EXPECT_EQ(png.bitDepth, 8);
    // The callback delivers four bytes per pixel, the file keeps three.
    ASSERT_EQ(png.rgb.size(), size_t(320 * 480 * 3));
    for (size_t i = 0; i < png.rgb.size(); i += 3)
        ASSERT_EQ((std::vector<int>{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]}), (std::vector<int>{255, 0, 0})) << i;
    EXPECT_EQ(ReadBacks(), 1);
}

TEST_F(CaptureScreenshotTest, SuperSizeIsClampedAndOneReadsBackOnce)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 4, 2));
    NewCamera("Main");
    struct Case
    {
        int superSize, width, height, readBacks;
    };
    // The factor is held between 1 and 16: -3 still gives the 4 x 2 window, while 40 becomes 16
    // and gives 64 x 32. Each tile is read back once, so 16 x 16 tiles make 256 read-backs.
    for (const Case& c : {Case{-3, 4, 2, 1}, Case{1, 4, 2, 1}, Case{40, 64, 32, 256}})
    {
        // Without this the read-backs of the earlier rows would be counted again.
        Device().ClearCalls();
        Shoot("clamped.png", c.superSize);
        const PNGFile png = ReadPNG(InFolder("clamped.png"));
        EXPECT_EQ(png.width, c.width) << c.superSize;
        EXPECT_EQ(png.height, c.height) << c.superSize;
        EXPECT_EQ(ReadBacks(), c.readBacks) << c.superSize;
    }
}

TEST_F(CaptureScreenshotTest, TwoRequestsInOneFrameAreBothWrittenOnePerPresent)
{
    QueueScreenshot("first.png", 0);
    QueueScreenshot("second.png", 0);
    // Takes the first request alone; the second waits for the next call.
    UpdateCaptureScreenshot();
    EXPECT_TRUE(IsScreenshotQueued());
    UpdateCaptureScreenshot();
    EXPECT_FALSE(IsScreenshotQueued());
    // Nothing is queued any more, so this call must not read back a third time.
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_TRUE(ReadPNG(InFolder("first.png")).read);
    EXPECT_TRUE(ReadPNG(InFolder("second.png")).read);
    EXPECT_EQ(ReadBacks(), 2);
}

TEST_F(CaptureScreenshotTest, SuperSizeInterleavesOffsetTilesAndRestoresCamerasTexturesAndAnisotropy)
{
    Camera& camera = NewCamera("Main");
    // In an orthographic projection a shift of the picture shows up in elements 12 and 13, which
    // the callback reads. In a perspective one it would not.
    camera.SetOrthographic(true);
    Texture2D* mipmapped = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    // One texture has mipmaps and one has none, as only the first is to have its mip bias changed
    // during the capture.
    mipmapped->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask);
    mipmapped->GetSettings().m_MipBias = 0.25f;
    Texture2D* flat = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    flat->InitTexture(4, 4, kTexFormatRGBA32, 0);
    flat->GetSettings().m_MipBias = 0.5f;
    // Limits other than the 16-16 used during the capture, so that the checks at the end can see
    // them restored.
    TextureSettings::SetAnisoLimits(1, 9);

    // The picture tells which sub-pixel offset the camera's projection had: red = column, green = row.
    std::vector<std::string> during;
    Device().readBack = [&](int, int, int width, int height, uint8_t* rgba) {
        const Matrix4x4f& p = camera.GetProjectionMatrix();
        // Turns the projection's shift back into a tile number. Half the width, 160, converts it
        // to pixels: a shift of 1/320 is half a pixel and gives column 0, no shift gives column 1.
        // Rows work the same way with 480.
        const int column = int(std::lround((-p[12] * 320 * 0.5f + 0.5f) * 2));
        const int row = int(std::lround((-p[13] * 480 * 0.5f + 0.5f) * 2));
        int minAniso = 0, maxAniso = 0;
        TextureSettings::GetAnisoLimits(minAniso, maxAniso);
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d aniso %d-%d bias %g %g", row, column, minAniso, maxAniso,
                      mipmapped->GetSettings().m_MipBias, flat->GetSettings().m_MipBias);
        during.push_back(text);
        for (int i = 0; i < width * height; ++i)
        {
            // The tile number is painted into the pixels, 50 for 0 and 150 for 1, so the finished
            // picture shows which tile each pixel came from.
            rgba[i * 4 + 0] = uint8_t(column * 100 + 50);
            rgba[i * 4 + 1] = uint8_t(row * 100 + 50);
            rgba[i * 4 + 2] = 0;
            rgba[i * 4 + 3] = 255;
        }
        return true;
    };
    // Drops earlier entries, so that the count below covers this capture alone.
    GetPreCullLog().names.clear();
    Shoot("big.png", 2);

    // Tiles run row by row, with the column changing fastest. The mipmapped texture's bias drops
    // by 2, from 0.25 to -1.75, while the flat one keeps 0.5.
    EXPECT_THAT(during, ::testing::ElementsAre("0,0 aniso 16-16 bias -1.75 0.5", "0,1 aniso 16-16 bias -1.75 0.5",
                                               "1,0 aniso 16-16 bias -1.75 0.5", "1,1 aniso 16-16 bias -1.75 0.5"));
    EXPECT_EQ(GetPreCullLog().names.size(), 4u) << "the cameras render once per tile";

    const PNGFile png = ReadPNG(InFolder("big.png"));
    ASSERT_TRUE(png.read);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 960);
    // Stored rows are top first; the image's row r (bottom first) is stored row 959 - r.
    for (int r : {0, 1, 2, 957, 958, 959})
        for (int c : {0, 1, 2, 639})
        {
            // Neighbouring pixels come from different tiles, so colours alternate along both axes.
            // Image row 957, for example, is stored row 2 and has green 150, as 957 is odd. Rows
            // and columns at both ends are sampled to catch a shift at the edges.
            const uint8_t* pixel = &png.rgb[(size_t(959 - r) * 640 + size_t(c)) * 3];
            EXPECT_EQ(pixel[0], (c % 2) * 100 + 50) << r << "," << c;
            EXPECT_EQ(pixel[1], (r % 2) * 100 + 50) << r << "," << c;
        }

    int minAniso = 0, maxAniso = 0;
    TextureSettings::GetAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(minAniso, 1);
    EXPECT_EQ(maxAniso, 9);
    EXPECT_EQ(mipmapped->GetSettings().m_MipBias, 0.25f);
    EXPECT_EQ(flat->GetSettings().m_MipBias, 0.5f);
    EXPECT_EQ(camera.GetProjectionMatrix()[12], 0.0f) << "back to the camera's own projection";
}

TEST_F(CaptureScreenshotTest, FailuresAreLoggedAndConsumeTheRequest)
{
    LogCapture log;
    // Without a callback the read-back fails, so no picture reaches the writer and just the
    // capture message is logged.
    Device().readBack = nullptr;
    Shoot("failed.png", 0);
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Failed to capture screen shot"));
    EXPECT_FALSE(Exists(InFolder("failed.png")));

    // An empty window is captured as an empty picture, which the writer cannot store.
    Device().readBack = &FillRed;
    // Zero width, zero height and both, spread over normal size, a factor of 1 and a real super
    // size.
    const struct
    {
        Rectf window;
        int superSize;
    } emptyWindows[] = {{Rectf(0, 0, 0, 480), 0}, {Rectf(0, 0, 320, 0), 1}, {Rectf(0, 0, 0, 0), 4}};
    for (const auto& empty : emptyWindows)
    {
        log.Clear();
        GetRenderManager().SetWindowRect(empty.window);
        Shoot("empty.png", empty.superSize);
        EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Failed to store screen shot", "The screen shot could not be written to '" +
                                                                                              InFolder("empty.png") +
                                                                                              "': the picture could not be encoded"))
            << empty.window.width << " x " << empty.window.height << " at super size " << empty.superSize;
        EXPECT_FALSE(Exists(InFolder("empty.png")));
    }
    // The last case needs a picture that can be encoded, so that the missing folder is what makes
    // it fail.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));

    log.Clear();
    Shoot("no such folder/shot.png", 0);
    // Other messages about the unopened file are logged as well, so only the presence of this one
    // is checked.
    EXPECT_THAT(log.Messages(), ::testing::Contains("Failed to store screen shot"));
}

// What the failure hook was told, from the writer thread or the main thread.
std::mutex s_ToldLock;
// Guarded by s_ToldLock while a writer may run. The tests clear it without the lock, which relies
// on Shoot having waited for the writer.
std::vector<std::pair<std::string, int>> s_Told;
void RecordFailure(const std::string& path, int errorNumber)
{
    std::lock_guard<std::mutex> lock(s_ToldLock);
    s_Told.emplace_back(path, errorNumber);
}

// Each request that left no file is told once with its path and the failing call's reason, and the log
// names the file and the reason beside the engine's own words; a stored one is not told at all.
TEST_F(CaptureScreenshotTest, TheFailureHookIsToldThePathAndTheSystemsReasonOfEachRequestWithoutAFile)
{
    LogCapture log;
    // A folder already bears the picture's name, which makes storing it fail with EISDIR.
    ASSERT_EQ(mkdir(InFolder("folder.png").c_str(), 0755), 0);
    SetScreenshotFailureHook(&RecordFailure);
    const auto notWritten = [this](const char* name, const char* reason) {
        return "The screen shot could not be written to '" + InFolder(name) + "': " + reason;
    };
    // An error number of 0 means the hook is told although no system call failed: the read-back
    // gave no picture. The missing folder logs three messages, because opening the file reports
    // its own failure first.
    const struct
    {
        const char* name;
        bool readBack;
        int errorNumber; // -1: stored, nothing told
        std::vector<std::string> logged;
    } cases[] = {
        {"stored.png", true, -1, {}},
        {"folder.png", true, EISDIR, {"Failed to store screen shot", notWritten("folder.png", "Is a directory")}},
        {"no such folder/shot.png", true, ENOENT,
         {"Failed to open file at path: " + InFolder("no such folder/shot.png"), "Failed to store screen shot",
          notWritten("no such folder/shot.png", "No such file or directory")}},
        {"unread.png", false, 0, {"Failed to capture screen shot"}},
    };
    for (const auto& c : cases)
    {
        s_Told.clear();
        log.Clear();
        Device().readBack = c.readBack ? &FillRed : nullptr;
        Shoot(c.name, 0);
        EXPECT_EQ(log.Messages(), c.logged) << c.name;
        // Held to the end of this pass only. If it were still held during the next Shoot, a writer
        // reporting a failure would wait for it while Shoot waits for the writer.
        std::lock_guard<std::mutex> lock(s_ToldLock);
        if (c.errorNumber < 0)
            EXPECT_TRUE(s_Told.empty()) << c.name;
        else
            EXPECT_EQ(s_Told, (std::vector<std::pair<std::string, int>>{{InFolder(c.name), c.errorNumber}})) << c.name;
    }
    SetScreenshotFailureHook(nullptr);
    s_Told.clear();
    // The same request failed with EISDIR above, so an empty record here shows that the hook is
    // gone and not that the picture was stored.
    Shoot("folder.png", 0);
    EXPECT_TRUE(s_Told.empty()) << "cleared";
}

// A capture the disk has no room for (full after its first bytes) leaves no file of its own: a new
// name stays absent, an earlier file of the same name keeps its picture, and nothing is left beside
// them. The hook is told the system's reason.
TEST_F(CaptureScreenshotTest, ACaptureThatTheDiskHasNoRoomForLeavesNoPartOfItself)
{
    LogCapture log;
    // The earlier picture is written in full before the limit applies, and its bytes are kept for
    // comparison.
    Shoot("shot.png", 0);
    const std::string earlier = ReadBytes(InFolder("shot.png"));
    ASSERT_FALSE(earlier.empty());
    SetScreenshotFailureHook(&RecordFailure);
    s_Told.clear();
    {
        // Files cannot grow past 64 bytes inside this block, so writes fail with EFBIG part of the
        // way through. The limit ends with the block, before the results are examined.
        FileSizeLimit full(64);
        Shoot("shot.png", 0);
        Shoot("new.png", 0);
    }
    SetScreenshotFailureHook(nullptr);
    EXPECT_EQ(s_Told, (std::vector<std::pair<std::string, int>>{{InFolder("shot.png"), EFBIG}, {InFolder("new.png"), EFBIG}}));
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Failed to store screen shot", "The screen shot could not be written to '" + InFolder("shot.png") + "': File too large",
                                                       "Failed to store screen shot", "The screen shot could not be written to '" + InFolder("new.png") + "': File too large"));
    EXPECT_EQ(ReadBytes(InFolder("shot.png")), earlier);
    EXPECT_FALSE(Exists(InFolder("new.png")));
    // Listing the whole folder also finds partial files left under some other name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Preferences.GetFolder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"shot.png"});
    s_Told.clear();
}

TEST_F(CaptureScreenshotTest, NamesThatLeaveThePersistentFolderAreRefused)
{
    LogCapture log;
    // An absolute path, a direct step upwards, a climb out by way of a subfolder, a name that
    // resolves to the folder itself, and an empty one. All are turned down by QueueScreenshot,
    // before a frame is read.
    for (const char* name : {"/tmp/outside.png", "../outside.png", "sub/../../outside.png", "sub/..", ""})
    {
        log.Clear();
        QueueScreenshot(name, 0);
        EXPECT_FALSE(IsScreenshotQueued()) << name;
        EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Failed to store screen shot")) << name;
    }
    Shoot("..dots..png", 0);
    EXPECT_TRUE(Exists(InFolder("..dots..png"))) << "dots inside a name are no step upwards";
}

TEST_F(CaptureScreenshotTest, WritersRunOneAtATimeAndShutDownWaitsForTheLast)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
    {
        // The next capture starts without waiting for the previous file, so a writer may still be
        // busy when the following picture is ready.
        QueueScreenshot(name, 0);
        UpdateCaptureScreenshot();
    }
    FinishAllCaptureScreenshot();
    for (const char* name : {"a.png", "b.png", "c.png"})
    {
        const PNGFile png = ReadPNG(InFolder(name));
        EXPECT_TRUE(png.read) << name;
        // A picture cut short by the next writer or by shutting down would not decode to the full
        // 460800 bytes.
        EXPECT_EQ(png.rgb.size(), size_t(320 * 480 * 3)) << name;
    }
}
} // namespace
