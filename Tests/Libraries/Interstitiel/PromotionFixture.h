#pragma once
// The cross-promotion interstitial over a loopback server: defaults and bundle in temporary folders,
// a phone profile, the refresh clock in the test's hand, an application delegate that hosts
// interstitials, and the system log recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/AdsViewController/AdsViewController.h"
#include "Libraries/Interstitiel/Interstitiel.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/Device.h"
#include "Tests/Support/LoopbackHTTPServer.h"

class AdWebViewController;

namespace QuarnTest
{
class PromotionFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The device (its main screen in points).
    void UsePhone(float width, float height);
    void UsePad();
    // Runs the main queue until every request's answer has arrived and, for a browser, its page.
    void Settle(AdWebViewController* browser = nullptr);
    // Moves the refresh clock on and the fades with it.
    void Advance(double seconds);
    // The latest interstitial on the ads view, or null.
    Interstitiel* Shown();
    std::vector<std::string> TakeLog();

    static const char* const kFeedPath;
    static ScriptedReply Page(const std::string& body, const char* type = "text/html");

    struct Host : UIApplicationDelegate, AdsViewControllerHost
    {
        std::shared_ptr<AdsViewController> ads;
        AdsViewController* AdsViewControllerForInterstitials() override { return ads.get(); }
    } host;
    LoopbackHTTPServer server;
    DeviceProfile profile;
    std::string root;
};
} // namespace QuarnTest
