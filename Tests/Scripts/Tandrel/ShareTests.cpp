// The sharing service apart from the game: the picture's file, the numbered capture and its gallery
// save, which goes on to the sheet when the gallery keeps refusing.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Libraries/ViewController/ViewController.h"
#include "Platform/UIKit/ActivityViewController.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Scripts/Tandrel/Services/vxSharing.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"
#include "Tests/Support/FileSizeLimit.h"

using ::testing::HasSubstr;
using Oxbind::New;
using Oxbind::Ref;
using namespace Oxbind::Literals;

// The test program's fsync stands before the C library's: it counts each thread's calls.
thread_local int t_Flushes = 0;
extern "C" int fsync(int fd)
{
    ++t_Flushes;
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace
{
int gGalleryCalls = 0;
int gGalleryAnswer = 1;
int CountingGallery(const char*)
{
    ++gGalleryCalls;
    return gGalleryAnswer;
}

class SharingScripts : public GameScripts
{
protected:
    void SetUp() override
    {
        GameScripts::SetUp();
        gGalleryCalls = 0;
        ViewControllerPlugin::RegisterNativeFunctions();
        oxbind_add_internal_call("saveToGallery", reinterpret_cast<const void*>(&CountingGallery));
        m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        m_Window->SetRootViewController(std::make_shared<UIViewController>());
        m_Window->MakeKeyAndVisible();
    }
    void TearDown() override
    {
        m_Window.reset();
        GameScripts::TearDown();
    }
    static Ref<GeneralSharing> Sharing()
    {
        Ref<QuarnEngine::GameObject> object = Inactive("Sharing");
        Ref<GeneralSharing> sharing = object->AddComponent<GeneralSharing>();
        Activate(sharing);
        return sharing;
    }
    UIActivityViewController* Sheet() const
    {
        return dynamic_cast<UIActivityViewController*>(m_Window->RootViewController()->ModalViewController());
    }
    int Logged(const std::string& piece) const
    {
        int count = 0;
        for (const std::string& line : LogMessages())
            count += line.find(piece) != std::string::npos;
        return count;
    }

    static std::vector<uint8_t> PngBytes(const Ref<QuarnEngine::Texture2D>& image)
    {
        const Ref<Oxbind::Array<uint8_t>> bytes = image->EncodeToPNG();
        return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->get_Length());
    }
    static std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::shared_ptr<UIWindow> m_Window;
};

// A gallery that keeps refusing is asked ten times, 0.5 s apart; then the share goes on with an error.
TEST_F(SharingScripts, AGalleryThatNeverSavesIsAskedTenTimesThenTheSheetStillOpens)
{
    gGalleryAnswer = 0;
    Start();
    Ref<GeneralSharing> sharing = Sharing();
    sharing->Share("Ramsel"_s, "the text"_s, New<QuarnEngine::Texture2D>(4, 2));
    const std::filesystem::path folder = systeminfo::GetPersistentDataPath();
    EXPECT_TRUE(std::filesystem::exists(folder / "Screenshot.png"));
    EXPECT_EQ(gGalleryCalls, 1);
    Frames(30);
    EXPECT_EQ(gGalleryCalls, 2) << "0.5 s later";
    Frames(9 * 30 - 30);
    EXPECT_EQ(gGalleryCalls, 10);
    EXPECT_EQ(Sheet(), nullptr);
    Frames(40);
    EXPECT_EQ(gGalleryCalls, 10) << "no eleventh try";
    EXPECT_EQ(Logged("Could not save to the gallery: " + ScreenshotHandler::savedImagePath->ToUTF8()), 1);
    ASSERT_NE(Sheet(), nullptr);
    EXPECT_EQ(Sheet()->ActivityItems().at(0).text, "the text");
    EXPECT_EQ(PlayerPrefs::GetInt("screenShotNumber", 0), 1);
    EXPECT_THAT(ScreenshotHandler::savedImagePath->ToUTF8(), HasSubstr((folder / "Screenshot.png_1_").string()));
}

// The picture is written in the frame of the press: it is renamed whole into place, with nothing left
// beside it, but that frame never waits for the device (no flush on the thread that shares).
TEST_F(SharingScripts, ThePictureIsWrittenWholeWithoutAFlushInTheFrame)
{
    gGalleryAnswer = 1;
    Start();
    Ref<GeneralSharing> sharing = Sharing();
    const std::filesystem::path folder = systeminfo::GetPersistentDataPath();
    const Ref<QuarnEngine::Texture2D> image = New<QuarnEngine::Texture2D>(4, 2);
    const std::vector<uint8_t> png = PngBytes(image);
    t_Flushes = 0;
    sharing->Share("Ramsel"_s, "the text"_s, image);
    EXPECT_EQ(t_Flushes, 0);
    EXPECT_EQ(FileBytes(folder / "Screenshot.png"), png);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("Screenshot.png.", 0), std::string::npos) << entry.path();
}

// Without an image the share only logs; a gallery that saves at once gives the sheet 0.5 s and a frame on.
TEST_F(SharingScripts, WithoutAnImageNothingIsSharedAndASavingGalleryIsAskedOnce)
{
    gGalleryAnswer = 1;
    Start();
    Ref<GeneralSharing> sharing = Sharing();
    sharing->Share("Ramsel"_s, "the text"_s, nullptr);
    EXPECT_EQ(Logged("Share [title :Ramsel, message :the text, image : Null]"), 1);
    Frames(40);
    EXPECT_EQ(gGalleryCalls, 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(systeminfo::GetPersistentDataPath()) / "Screenshot.png"));
    EXPECT_EQ(Sheet(), nullptr);

    sharing->Share("Ramsel"_s, "the text"_s, New<QuarnEngine::Texture2D>(4, 2));
    Frames(30);
    EXPECT_EQ(Sheet(), nullptr);
    Frames(2);
    ASSERT_NE(Sheet(), nullptr);
    EXPECT_EQ(gGalleryCalls, 1);
    EXPECT_EQ(Logged("Could not save"), 0);
}
// A picture the disk has no room for (full after its first bytes) is named with the reason and
// leaves no part of itself, and the share goes on: the capture is asked for and the sheet opens with
// the text (no capture is taken here, so no image either).
TEST_F(SharingScripts, APictureTheDiskHasNoRoomForIsNamedAndTheShareGoesOn)
{
    gGalleryAnswer = 1;
    Start();
    Ref<GeneralSharing> sharing = Sharing();
    const std::filesystem::path folder = systeminfo::GetPersistentDataPath();
    {
        FileSizeLimit full(16);
        sharing->Share("Ramsel"_s, "the text"_s, New<QuarnEngine::Texture2D>(4, 2));
    }
    EXPECT_EQ(Logged("The share picture could not be written: File too large : '" + (folder / "Screenshot.png").string() + "'"), 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("Screenshot.png", 0), std::string::npos) << entry.path();
    Frames(32);
    ASSERT_NE(Sheet(), nullptr);
    ASSERT_EQ(Sheet()->ActivityItems().size(), 1u);
    EXPECT_EQ(Sheet()->ActivityItems().at(0).text, "the text");
    EXPECT_EQ(PlayerPrefs::GetInt("screenShotNumber", 0), 1);
}
} // namespace
