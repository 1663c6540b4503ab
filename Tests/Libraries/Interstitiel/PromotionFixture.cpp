/*
 * Surrounds each promotion test with temporary folders, a chosen device, a clock moved by hand, a
 * recorded log and a local server as the feed's source. SetUp installs these through process-wide
 * setters, and TearDown clears the clock, log, reachability and delegate hooks again. In between,
 * Settle runs the answers on the main queue and Advance moves time; neither does the other's work.
 */
#include "Tests/Libraries/Interstitiel/PromotionFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Libraries/AdWebViewController/AdWebViewController.h"
#include "Platform/SearchPaths/SearchPaths.h"
#include "Platform/StoreKit/StoreKit.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewAnimation.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/PlatformInfo.h"
#include "Tests/Support/ImageBytes.h"

namespace QuarnTest
{
namespace
{
// Nanoseconds; the clock stands still except where SetUp and Advance write this.
uint64_t s_Now = 0;
const RefreshClock kManualClock = {[] { return s_Now; }, [](uint64_t) {}};

// RecordLog and TakeLog share s_Log under this lock, so a line may be logged from another thread.
std::mutex s_LogLock;
std::vector<std::string> s_Log;

void RecordLog(const char* text)
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    s_Log.push_back(text);
}

bool Reachable(uint32_t* flags)
{
    *flags = kReachabilityFlagReachable;
    return true;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

const char* const PromotionFixture::kFeedPath = "/iphone/pushnotification/interstitiel/interstitiel.xml?app=ramsel";

ScriptedReply PromotionFixture::Page(const std::string& body, const char* type)
{
    ScriptedReply reply;
    reply.fields = std::string("Content-Type: ") + type + "\r\n";
    reply.body = body;
    return reply;
}

void PromotionFixture::SetUp()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root = (std::filesystem::temp_directory_path() / (std::string("promotion-") + test->test_suite_name() + "-" + test->name())).string();
    std::filesystem::remove_all(root);
    for (const char* folder : {"Documents", "Library", "Caches", "tmp", "bundle"})
        std::filesystem::create_directories(root + "/" + folder);
    // The roots are set before the defaults are reset so that the standard defaults are read from
    // this test's folder.
    SetSearchPathRoots(SearchPathRoots{root + "/Documents", root + "/Library", root + "/Caches", root + "/tmp"});
    ResetStandardUserDefaults();
    WriteFile(root + "/bundle/validate.png", EncodePNG(40, 30));
    WriteFile(root + "/bundle/close.png", EncodePNG(24, 24));
    NSBundle::MainBundle().SetBundlePath(root + "/bundle");

    s_Now = 5000000000ull;
    SetRefreshClock(&kManualClock);
    SetReachabilityFlagsSource(&Reachable);
    SetSystemLogBackend(&RecordLog);
    // Drops lines left from earlier, so the init line of the controller created below is the first
    // a test sees.
    TakeLog();
    UsePhone(414, 736);
    UIApplication::SharedApplication().ClearOpenedURLs();
    UIApplication::SharedApplication().SetInstalledURLSchemes({"installedgame"});
    SKStoreProductViewController::Reset();
    Interstitiel::SetFeedServer(server.URL(""));
    AdWebViewController::SetStoreItemHost("localhost");

    host.ads = AdsViewController::Create();
    SetSharedApplicationDelegate(&host);
}

void PromotionFixture::TearDown()
{
    // Answers still on their way are run while the server, delegate and controller are there to
    // receive them.
    Settle();
    SetSharedApplicationDelegate(nullptr);
    host.ads.reset();
    ResetViewAnimations();
    SetRefreshClock(nullptr);
    SetReachabilityFlagsSource(nullptr);
    SetSystemLogBackend(nullptr);
    Interstitiel::SetFeedServer("");
}

void PromotionFixture::UsePhone(float width, float height)
{
    profile.idiom = UIUserInterfaceIdiomPhone;
    profile.screenWidth = width;
    profile.screenHeight = height;
    SetDeviceProfile(profile);
}

void PromotionFixture::UsePad()
{
    profile.idiom = UIUserInterfaceIdiomPad;
    profile.model = "iPad3,4";
    profile.screenWidth = 768;
    profile.screenHeight = 1024;
    SetDeviceProfile(profile);
}

void PromotionFixture::Settle(AdWebViewController* browser)
{
    auto busy = [&] {
        return Interstitiel::PendingRequests() > 0 || (browser && browser->theWebView && browser->theWebView->IsLoading());
    };
    while (busy() || PendingMainQueueBlocks() > 0)
    {
        // Waits only when nothing is queued. A block that runs may start the next request, as the
        // feed's answer starts the picture's, so both conditions are tested again each time round.
        if (PendingMainQueueBlocks() == 0)
            WaitForMainQueueBlocks();
        RunMainQueueOnce();
    }
}

void PromotionFixture::Advance(double seconds)
{
    // Adding 0.5 rounds to the nearest nanosecond. The clock must move before the animations are
    // updated from it, and seconds must not be negative, since the count is unsigned.
    s_Now += uint64_t(seconds * 1e9 + 0.5);
    UpdateViewAnimations();
}

Interstitiel* PromotionFixture::Shown()
{
    const auto& views = host.ads->View()->Subviews();
    // Later subviews stand at the end, so searching backwards finds the newest.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (auto* shown = dynamic_cast<Interstitiel*>(it->get()))
            return shown;
    return nullptr;
}

std::vector<std::string> PromotionFixture::TakeLog()
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    std::vector<std::string> log;
    // Swapping empties the list, so a call returns just the lines logged since the one before.
    log.swap(s_Log);
    return log;
}
} // namespace QuarnTest
