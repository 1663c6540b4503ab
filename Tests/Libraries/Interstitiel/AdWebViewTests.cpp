/*
 * Drives an in-app browser view against a local HTTP server and checks its history buttons, its
 * handling of store links and its layout. Open and Follow start a load and settle it, after which
 * the tests read the view's state. The server's request log and the product sheet's static record
 * together show whether a link was fetched as a page or went to the sheet. Link numbers are
 * positions in page /a: 0 is /b, 1 is store item 77 and 2 is /c.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libraries/AdWebViewController/AdWebViewController.h"
#include "Platform/StoreKit/StoreKit.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/Toolbar.h"
#include "Tests/Libraries/Interstitiel/PromotionFixture.h"

namespace
{
// The shared pointer held here keeps the browser alive after its stop item removes it from the
// controller's view, so its members can still be read.
class Browser : public QuarnTest::PromotionFixture
{
protected:
    void SetUp() override
    {
        PromotionFixture::SetUp();
        store = "http://localhost:" + std::to_string(server.Port());
        server.Route({{"/a", Page("<p><a href=\"/b\">on</a> <a href='" + store + "/app/x?mt=8&id=77'>store</a> <a href=\"" + store +
                                  "/c\">same host, no id</a></p>")},
                      {"/b", Page("<p>b</p>")},
                      {"/c", Page("<p>c</p>")}});
        browser = std::make_shared<AdWebViewController>(CGRectMake(0, 0, 320, 568));
        controller.View()->AddSubview(browser);
    }
    void Open(const std::string& url)
    {
        // DisplaySite takes no address, so it has to be in therequest first.
        browser->therequest = url;
        browser->DisplaySite();
        Settle(browser.get());
    }
    void Follow(size_t link)
    {
        // A fatal assertion leaves just this helper; the calling test runs on.
        ASSERT_TRUE(browser->theWebView->FollowLink(link));
        Settle(browser.get());
    }
    std::vector<std::string> Targets()
    {
        std::vector<std::string> targets;
        for (const auto& r : server.Requests())
            targets.push_back(r.target);
        return targets;
    }

    std::string store;
    UIViewController controller;
    std::shared_ptr<AdWebViewController> browser;
};
} // namespace

TEST_F(Browser, AFollowedLinkEnablesBackAndGoingBackEnablesNext)
{
    // The toolbar takes the bottom 45 points and the web view the rest: 568 - 45 = 523.
    EXPECT_EQ(browser->theWebView->Frame(), CGRectMake(0, 0, 320, 523));
    EXPECT_EQ(browser->toolbar->Frame(), CGRectMake(0, 523, 320, 45));
    EXPECT_FALSE(browser->toolbar->IsTranslucent());
    const auto& items = browser->toolbar->Items();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0]->SystemItem(), UIBarButtonSystemItemFlexibleSpace);
    EXPECT_EQ(items[1], browser->backButton);
    EXPECT_EQ(items[3], browser->nextButton);
    EXPECT_EQ(items[5]->SystemItem(), UIBarButtonSystemItemStop);
    EXPECT_EQ(browser->loadingAlert->Center(), (CGPoint{160, 284}));

    Open(server.URL("/a"));
    EXPECT_FALSE(browser->backButton->IsEnabled());
    EXPECT_FALSE(browser->nextButton->IsEnabled());
    EXPECT_FALSE(browser->loadingAlert->IsAnimating());
    Follow(0);
    EXPECT_EQ(browser->theWebView->PageText(), "<p>b</p>");
    EXPECT_TRUE(browser->backButton->IsEnabled());
    EXPECT_FALSE(browser->nextButton->IsEnabled());
    ASSERT_TRUE(browser->backButton->Press());
    Settle(browser.get());
    EXPECT_EQ(browser->theWebView->PageURL(), server.URL("/a"));
    EXPECT_FALSE(browser->backButton->IsEnabled());
    EXPECT_TRUE(browser->nextButton->IsEnabled());
    ASSERT_TRUE(browser->nextButton->Press());
    Settle(browser.get());
    EXPECT_EQ(browser->theWebView->PageURL(), server.URL("/b"));
    // Back and next each request their page again, which makes two fetches of /a and two of /b.
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/a", "/b", "/a", "/b"}));
}

// With a person at the device the sheet's close button is tapped after the pass that showed it: the
// delegate dismisses the sheet, and the next store link shows it again.
TEST_F(Browser, APersonClosesTheProductSheetSoTheNextStoreLinkShowsItAgain)
{
    // The switch is static, so it is turned off again below; otherwise sheets in later tests would
    // be closed for them too.
    UIViewController::SetPersonClosesViews(true);
    for (int time = 0; time < 2; ++time)
    {
        Open(server.URL("/a"));
        Follow(1);
        EXPECT_EQ(controller.ModalViewController(), nullptr) << time;
    }
    UIViewController::SetPersonClosesViews(false);
    EXPECT_EQ(SKStoreProductViewController::Record(),
              (std::vector<std::string>{"load 77", "present 77", "dismiss 77", "load 77", "present 77", "dismiss 77"}));
}

TEST_F(Browser, AStoreItemLinkNeverLoadsAndOpensTheProductSheet)
{
    Open(server.URL("/a"));
    // Capturing starts after the page load, so the text found comes from following the link.
    testing::internal::CaptureStdout();
    Follow(1);
    // Nothing draws the sheet: the device's console says it shows.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("StoreKit: the product sheet shows item 77\n"), std::string::npos);
    // The store link leaves /a in place. Item 78 below does too, so Follow(2) still finds the
    // third link of /a.
    EXPECT_EQ(browser->theWebView->PageURL(), server.URL("/a"));
    EXPECT_EQ(SKStoreProductViewController::Record(), (std::vector<std::string>{"load 77", "present 77"}));
    auto* sheet = dynamic_cast<SKStoreProductViewController*>(controller.ModalViewController());
    ASSERT_NE(sheet, nullptr);
    // Finishing the first sheet clears the modal controller, so the null check after item 78
    // speaks for that link alone.
    sheet->Finish();
    EXPECT_EQ(controller.ModalViewController(), nullptr);
    EXPECT_FALSE(browser->loadingAlert->IsAnimating());

    // A product that cannot be loaded: the system opens the link. The first page may be one too.
    SKStoreProductViewController::ScriptLoadResult(78, false);
    Open(store + "/app/y?id=78");
    EXPECT_EQ(UIApplication::SharedApplication().OpenedURLs(), std::vector<std::string>{store + "/app/y?id=78"});
    EXPECT_EQ(controller.ModalViewController(), nullptr);
    // A link on the store's host without an item id is a page.
    Follow(2);
    EXPECT_EQ(browser->theWebView->PageText(), "<p>c</p>");
    // Neither /app/x nor /app/y is listed: store links are caught before a request goes out.
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/a", "/c"}));
    EXPECT_EQ(browser->theWebView->Requests(), (std::vector<std::string>{server.URL("/a"), store + "/c"}));
}

TEST_F(Browser, StoreLinksAreKnownByTheirHostAndTheirIdValue)
{
    AdWebViewController::SetStoreItemHost("store.example");
    struct Case
    {
        const char* url;
        // -1 means the URL is no store item link.
        int64_t id;
    };
    const Case cases[] = {
        {"https://store.example/app/game/id5?mt=8&id=123", 123},
        {"http://STORE.example:8080/app?id=9", 9},
        {"https://user@store.example/app?x=%26&i%64=4", 4},
        {"https://store.example/app?id=%31%32", 12},
        {"https://store.example/app#?id=5", -1},
        {"https://store.example/app?uid=5", -1},
        {"https://store.example/app?id=5x", -1},
        {"https://store.example/app?id=", -1},
        {"https://store.example/app?id=1234567890123", -1},
        {"https://store.example.evil.test/app?id=5", -1},
        {"https://evil.test/store.example?id=5", -1},
        {"https://store.example@evil.test/?id=5", -1},
        {"ftp://store.example/?id=5", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdWebViewController::StoreItemID(c.url), c.id) << c.url;
}

TEST_F(Browser, ItsToolbarItemsAndItsLayoutFollowTheFrame)
{
    struct Item
    {
        int systemItem;
        bool enabled;
    };
    // Back and next start disabled, as there is no history before the first load.
    const Item items[] = {
        {UIBarButtonSystemItemFlexibleSpace, true}, {UIBarButtonSystemItemNone, false},
        {UIBarButtonSystemItemFlexibleSpace, true}, {UIBarButtonSystemItemNone, false},
        {UIBarButtonSystemItemFlexibleSpace, true}, {UIBarButtonSystemItemStop, true},
    };
    const auto& bar = browser->toolbar->Items();
    ASSERT_EQ(bar.size(), std::size(items));
    for (size_t i = 0; i < bar.size(); ++i)
    {
        EXPECT_EQ(bar[i]->SystemItem(), items[i].systemItem) << i;
        EXPECT_EQ(bar[i]->Style(), UIBarButtonItemStylePlain) << i;
        EXPECT_EQ(bar[i]->IsEnabled(), items[i].enabled) << i;
    }
    EXPECT_EQ(browser->toolbar->BarStyle(), UIBarStyleDefault);
    EXPECT_EQ(browser->loadingAlert->Style(), UIActivityIndicatorViewStyleWhiteLarge);
    EXPECT_TRUE(browser->theWebView->IsUserInteractionEnabled());
    EXPECT_TRUE(browser->theWebView->IsMultipleTouchEnabled());
    EXPECT_TRUE(browser->theWebView->ScalesPageToFit());

    struct Frame
    {
        CGRect frame, web, toolbar;
        CGPoint centre;
    };
    // Children are placed in the browser's own coordinates, so the origin (10, 20) does not shift
    // them: the toolbar starts at 1024 - 45 = 979 and the centre is (384, 512). The last row
    // leaves the web view a height of 0 and shows that halves are not rounded: 101 / 2 = 50.5.
    const Frame frames[] = {
        {CGRectMake(0, 0, 480, 320), CGRectMake(0, 0, 480, 275), CGRectMake(0, 275, 480, 45), {240, 160}},
        {CGRectMake(10, 20, 768, 1024), CGRectMake(0, 0, 768, 979), CGRectMake(0, 979, 768, 45), {384, 512}},
        {CGRectMake(0, 0, 101, 45), CGRectMake(0, 0, 101, 0), CGRectMake(0, 0, 101, 45), {50.5F, 22.5F}},
    };
    for (const Frame& f : frames)
    {
        browser->ChangeSize(f.frame);
        EXPECT_EQ(browser->Frame(), f.frame);
        EXPECT_EQ(browser->theWebView->Frame(), f.web) << f.frame.size.width;
        EXPECT_EQ(browser->toolbar->Frame(), f.toolbar) << f.frame.size.width;
        EXPECT_EQ(browser->loadingAlert->Center(), f.centre) << f.frame.size.width;
    }

    // The stop item takes the browser away and leaves its superview in place.
    ASSERT_TRUE(bar[5]->Press());
    EXPECT_EQ(browser->Superview(), nullptr);
    EXPECT_EQ(browser->theWebView, nullptr);
    EXPECT_NE(controller.View(), nullptr);
}
