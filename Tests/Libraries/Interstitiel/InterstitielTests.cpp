/*
 * Drives the interstitial from feed request to closing against a loopback server, and checks its
 * layout, fades, log lines and what a tap opens. A test sets the routes with Serve, calls
 * ShowAndSettle to request the feed and picture and run the main queue until the answers are in,
 * then reads frames and alphas from the view. Time stands still until Advance moves it, so a fade
 * can be checked halfway. Tests that change the device create the AdsViewController again before
 * showing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Libraries/AdWebViewController/AdWebViewController.h"
#include "Platform/StoreKit/StoreKit.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/Toolbar.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/PlatformInfo.h"
#include "Tests/Libraries/Interstitiel/PromotionFixture.h"
#include "Tests/Support/ImageBytes.h"

using QuarnTest::ScriptedReply;

namespace
{
// Repeat is fixed at 3, so a test that shows the ad in several passes removes "ad_second" between
// them to start from no count.
std::string Record(const std::string& id, const std::string& link, const std::string& itunes, const std::string& image, const std::string& app)
{
    return "<item>Id:" + id + "; Repeat:3; Link:" + link + "; Itunesid:" + itunes + "; Image:" + image + "; Appname:" + app + ";</item>\n";
}

class Promotion : public QuarnTest::PromotionFixture
{
protected:
    // A feed whose first game is installed and whose second, with this picture and item id, is not.
    void Serve(const std::string& picture, const std::string& itunes = "42", int status = 200)
    {
        ScriptedReply image = Page(picture, "image/png");
        // A status other than 200 spoils the picture only; the feed is still served, so the
        // interstitial appears without its image.
        if (status != 200)
            image.status = std::to_string(status) + " Nope";
        server.Route({{kFeedPath, Page(Record("first", server.URL("/first"), "", server.URL("/first.png"), "installedgame") +
                                       Record("second", server.URL("/second"), itunes, server.URL("/second.png"), "secondgame"))},
                      {"/iphone/pushnotification/interstitiel/interstitiel_ipad.xml?app=ramsel",
                       Page(Record("second", server.URL("/second"), itunes, server.URL("/second.png"), "secondgame"))},
                      {"/second.png", image},
                      {"/second", Page("<html>the second game</html>")}});
    }
    std::vector<std::string> Targets()
    {
        std::vector<std::string> targets;
        for (const auto& r : server.Requests())
            targets.push_back(r.target);
        return targets;
    }
    // The pointer does not own the view: the ads view's subviews do, so it must not be used once
    // the interstitial has been removed. It is null when nothing came up.
    Interstitiel* ShowAndSettle()
    {
        _ShowNorvaneInterstitial();
        Settle();
        return Shown();
    }
};
} // namespace

TEST_F(Promotion, TheFirstGameNotInstalledFadesInOverTheGameWithItsPictureSized)
{
    Serve(QuarnTest::EncodePNG(1000, 400));
    Interstitiel* shown = ShowAndSettle();
    ASSERT_NE(shown, nullptr);
    // The picture of the installed game is not fetched, only that of the chosen record.
    EXPECT_EQ(Targets(), (std::vector<std::string>{kFeedPath, "/second.png"}));
    EXPECT_TRUE(shown->openAd);
    EXPECT_EQ(shown->adDico.id, "second");
    EXPECT_EQ(shown->Frame(), CGRectMake(0, 0, 414, 736));
    std::vector<std::string> stored;
    ASSERT_TRUE(StandardUserDefaults().GetStringList("ad_second", &stored));
    EXPECT_EQ(stored.back(), "1");
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("AdsViewController : init <AdsViewController: 0x", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("AdsViewController : createAds <AdsViewController: 0x", 0), 0u) << log[1];

    // A 1000-pixel picture on a 414-point phone is 389 points wide, centred.
    const CGRect button = shown->adButton->Frame();
    // 389 leaves 25 of the 414 points, 12.5 on each side.
    EXPECT_FLOAT_EQ(button.size.width, 389);
    EXPECT_NEAR(button.origin.x, 12.5f, 1e-3);
    EXPECT_FLOAT_EQ(button.origin.y, (736 - button.size.height) * 0.5f);
    // Both marks sit 5 points inside the picture's lower corners and are cut to whole points: x is
    // trunc(12.5 + 389 - 40 - 5) = 356 on the right and trunc(12.5 + 5) = 17 on the left. The 35
    // and 29 are their heights, 30 and 24, plus 5.
    EXPECT_EQ(shown->imgValidate->Frame(), CGRectMake(std::trunc(12.5f + 389 - 40 - 5), std::trunc(button.origin.y + button.size.height - 35), 40, 30));
    EXPECT_EQ(shown->closeButton->Frame(), CGRectMake(17, std::trunc(button.origin.y + button.size.height - 29), 24, 24));
    EXPECT_FALSE(shown->imgValidate->IsHidden());
    EXPECT_EQ(shown->bgdview->Alpha(), 0.8f);
    EXPECT_EQ(shown->bgdview->BackgroundColor()[3], 1.0f);
    EXPECT_EQ(shown->bgdview->BackgroundColor()[0], 0.0f);
    EXPECT_EQ(shown->loadingAlert->Center(), (CGPoint{207, 368}));
    EXPECT_FALSE(shown->loadingAlert->IsAnimating());

    // It fades in over half a second.
    EXPECT_EQ(shown->generalView->Alpha(), 0.0f);
    // Settling did not move the clock, so the fade stays at its start until this step.
    Advance(0.25);
    EXPECT_FLOAT_EQ(shown->generalView->Alpha(), 0.5f);
    Advance(0.25);
    EXPECT_EQ(shown->generalView->Alpha(), 1.0f);
}

TEST_F(Promotion, ThePictureIsShownAtScaleTwoOnANarrowPhoneOrAPad)
{
    struct Case
    {
        bool pad;
        float width, height;
    };
    for (const Case c : {Case{false, 320, 568}, Case{true, 768, 1024}})
    {
        c.pad ? UsePad() : UsePhone(c.width, c.height);
        // The controller from SetUp was made for a 414 by 736 phone, so a new one is made after
        // the change.
        host.ads = AdsViewController::Create();
        Serve(QuarnTest::EncodePNG(1000, 400));
        Interstitiel* shown = ShowAndSettle();
        ASSERT_NE(shown, nullptr) << c.width;
        // The 1000 by 400 pixels become 500 by 200 points. On the 320-point phone x is -90, so the
        // picture runs over both sides; on the pad it is 134.
        EXPECT_EQ(shown->adButton->Frame(), CGRectMake((c.width - 500) * 0.5f, (c.height - 200) * 0.5f, 500, 200)) << c.width;
        EXPECT_EQ(server.Requests()[server.Requests().size() - 2].target,
                  c.pad ? "/iphone/pushnotification/interstitiel/interstitiel_ipad.xml?app=ramsel" : kFeedPath);
        StandardUserDefaults().Remove("ad_second");
    }
}

TEST_F(Promotion, ATallPicturePinsCloseAndValidateFivePointsAboveTheBottom)
{
    UsePhone(320, 568);
    host.ads = AdsViewController::Create();
    Serve(QuarnTest::EncodePNG(300, 2000));
    Interstitiel* shown = ShowAndSettle();
    ASSERT_NE(shown, nullptr);
    // 300 by 2000 pixels give 150 by 1000 points, so y is (568 - 1000) / 2 = -216 and the picture
    // ends at 784, below the screen.
    EXPECT_EQ(shown->adButton->Frame(), CGRectMake(85, -216, 150, 1000));
    // The marks therefore hang from the screen's bottom: 568 - 30 - 5 = 533 here and 568 - 24 - 5
    // = 539 for the close button.
    EXPECT_EQ(shown->imgValidate->Frame(), CGRectMake(190, 533, 40, 30));
    EXPECT_EQ(shown->closeButton->Frame(), CGRectMake(90, 539, 24, 24));

    // A bundle without the close picture still gives a button a finger can find.
    std::filesystem::remove(root + "/bundle/close.png");
    StandardUserDefaults().Remove("ad_second");
    shown = ShowAndSettle();
    ASSERT_NE(shown, nullptr);
    // The fallback is 44 points square, so its y is 568 - 44 - 5 = 519.
    EXPECT_EQ(shown->closeButton->Frame(), CGRectMake(90, 519, 44, 44));
    EXPECT_EQ(shown->closeButton->Title(), "Close");
}

TEST_F(Promotion, AFailedPictureLeavesAnEmptyButtonThatStillCloses)
{
    UsePhone(320, 568);
    host.ads = AdsViewController::Create();
    Serve("", "42", 404);
    Interstitiel* shown = ShowAndSettle();
    ASSERT_NE(shown, nullptr);
    // Without a picture the button has no size and sits at the screen's centre; the close button
    // still follows it, at 160 + 5 = 165 and 284 - 29 = 255.
    EXPECT_EQ(shown->adButton->Frame(), CGRectMake(160, 284, 0, 0));
    EXPECT_EQ(shown->adButton->Image(), nullptr);
    EXPECT_EQ(shown->closeButton->Frame(), CGRectMake(165, 255, 24, 24));
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log); // two inits, the request, the picture
    EXPECT_EQ(log[3], "Interstitiel: the picture could not be downloaded: status 404\n");

    Advance(0.5);
    shown->closeButton->SendTouchUpInside();
    Advance(0.25);
    EXPECT_FLOAT_EQ(shown->Alpha(), 0.5f);
    // The view stays in place while it fades out and is removed when the half second is over.
    EXPECT_EQ(Shown(), shown);
    Advance(0.25);
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(Promotion, ATapOpensTheProductSheetOrElseTheLinkOutside)
{
    struct Case
    {
        const char* what;
        bool available, loads;
        std::vector<std::string> store;
        bool opensOutside;
    };
    // An item id leads to the product sheet first. The link is the way out when the product does
    // not load or when the sheet is not available, in which case no load is tried.
    const Case cases[] = {
        {"sheet", true, true, {"load 42", "present 42"}, false},
        {"product fails", true, false, {"load 42"}, true},
        {"no sheet", false, true, {}, true},
    };
    for (const Case& c : cases)
    {
        // The sheet's record and the opened URLs outlast a pass, so they are cleared first; a
        // "load 42" left over would fail the next comparison.
        SKStoreProductViewController::Reset();
        SKStoreProductViewController::SetAvailableForTests(c.available);
        SKStoreProductViewController::SetDefaultLoadResult(c.loads);
        UIApplication::SharedApplication().ClearOpenedURLs();
        StandardUserDefaults().Remove("ad_second");
        host.ads = AdsViewController::Create();
        Serve(QuarnTest::EncodePNG(100, 100));
        Interstitiel* shown = ShowAndSettle();
        ASSERT_NE(shown, nullptr) << c.what;
        shown->adButton->SendTouchUpInside();
        Settle();
        EXPECT_EQ(SKStoreProductViewController::Record(), c.store) << c.what;
        EXPECT_EQ(UIApplication::SharedApplication().OpenedURLs(), c.opensOutside ? std::vector<std::string>{server.URL("/second")} : std::vector<std::string>{})
            << c.what;
        auto* sheet = dynamic_cast<SKStoreProductViewController*>(host.ads->ModalViewController());
        EXPECT_EQ(sheet != nullptr, !c.opensOutside) << c.what;
        // The spinner keeps running behind an open sheet and stops once the link has gone outside
        // instead.
        EXPECT_EQ(shown->loadingAlert->IsAnimating(), !c.opensOutside) << c.what;
        if (sheet)
        {
            // Closing the sheet dismisses it and leaves the interstitial.
            sheet->Finish();
            EXPECT_EQ(host.ads->ModalViewController(), nullptr);
            EXPECT_EQ(SKStoreProductViewController::Record().back(), "dismiss 42");
            EXPECT_FALSE(shown->loadingAlert->IsAnimating());
        }
        EXPECT_EQ(Shown(), shown) << c.what;
    }
}

TEST_F(Promotion, WithoutItemIdTheLinkOpensInTheBrowserFadingInAndStopLeavesTheInterstitial)
{
    Serve(QuarnTest::EncodePNG(100, 100), "");
    Interstitiel* shown = ShowAndSettle();
    ASSERT_NE(shown, nullptr);
    shown->adButton->SendTouchUpInside();
    ASSERT_FALSE(shown->Subviews().empty());
    // The shared pointer keeps the browser alive after it leaves the interstitial, so it can still
    // be read below.
    auto browser = std::dynamic_pointer_cast<AdWebViewController>(shown->Subviews().back());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Frame(), CGRectMake(0, 0, 414, 736));
    EXPECT_EQ(browser->Alpha(), 0.0f);
    // The browser fades in over 0.3 seconds, so half of that gives an alpha of 0.5.
    Advance(0.15);
    EXPECT_FLOAT_EQ(browser->Alpha(), 0.5f);
    Advance(0.15);
    EXPECT_EQ(browser->Alpha(), 1.0f);
    Settle(browser.get());
    EXPECT_EQ(browser->theWebView->PageText(), "<html>the second game</html>");
    EXPECT_TRUE(SKStoreProductViewController::Record().empty());

    browser->toolbar->Items().back()->Press();
    EXPECT_EQ(browser->Superview(), nullptr);
    EXPECT_EQ(browser->theWebView, nullptr);
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(shown->Alpha(), 1.0f);
}

TEST_F(Promotion, NothingIsRequestedWithoutAServerOrAConnectionAndAFaultyFeedLogsOneLine)
{
    Serve(QuarnTest::EncodePNG(100, 100));
    Interstitiel::SetFeedServer("");
    EXPECT_EQ(ShowAndSettle(), nullptr);
    // The lookup succeeds but reports no flags, which means no connection. The server address is
    // set again below, so that this alone stops the request.
    SetReachabilityFlagsSource([](uint32_t* flags) {
        *flags = 0;
        return true;
    });
    Interstitiel::SetFeedServer(server.URL(""));
    EXPECT_EQ(ShowAndSettle(), nullptr);
    EXPECT_TRUE(server.Requests().empty());
    // Emptying the log here lets the cases below expect two lines for each showing: createAds and
    // the failure.
    EXPECT_EQ(TakeLog().size(), 3u); // init and two createAds

    SetReachabilityFlagsSource([](uint32_t* flags) {
        *flags = kReachabilityFlagReachable;
        return true;
    });
    struct Case
    {
        ScriptedReply reply;
        const char* line;
    };
    ScriptedReply missing = Page("");
    missing.status = "404 Not Found";
    // A refusal names the record by its place, counted from 1, and by its id, and then the field
    // at fault; a failed fetch gives the status.
    const Case cases[] = {
        {Page(Record("x", "javascript:run()", "", server.URL("/x.png"), "xgame")),
         "Interstitiel: the feed is refused: record 1 (\"x\"): \"Link\" is not an http(s) URL\n"},
        {Page(Record("x", server.URL("/x"), "", server.URL("/x.png"), "x game")),
         "Interstitiel: the feed is refused: record 1 (\"x\"): \"Appname\" is not a URL scheme\n"},
        {missing, "Interstitiel: the feed could not be fetched: status 404\n"},
    };
    for (const Case& c : cases)
    {
        server.Script(kFeedPath, c.reply);
        EXPECT_EQ(ShowAndSettle(), nullptr) << c.line;
        const std::vector<std::string> log = TakeLog();
        ASSERT_EQ(log.size(), 2u) << c.line;
        EXPECT_EQ(log[1], c.line);
    }
}

TEST_F(Promotion, ANewFrameLaysItOutAgainAndHasAdBuildsItAgainOnlyWhenAnAdIsOpen)
{
    Serve(QuarnTest::EncodePNG(1000, 400));
    Interstitiel* shown = ShowAndSettle();
    ASSERT_NE(shown, nullptr);
    const CGSize picture = shown->adButton->Frame().size;
    shown->UpdateView(CGRectMake(0, 0, 736, 414));
    EXPECT_EQ(shown->generalView->Frame(), CGRectMake(0, 0, 736, 414));
    EXPECT_EQ(shown->bgdview->Frame(), CGRectMake(0, 0, 736, 414));
    // The picture keeps its width of 389 points; only its place changes, to x = (736 - 389) / 2 =
    // 173.5, and the close button goes to trunc(178.5) = 178.
    const CGRect button = shown->adButton->Frame();
    EXPECT_EQ(button.size, picture);
    EXPECT_NEAR(button.origin.x, (736 - picture.width) * 0.5f, 1e-3);
    EXPECT_EQ(shown->closeButton->Frame().origin,
              (CGPoint{std::trunc(button.origin.x + 5), std::trunc(button.origin.y + button.size.height - 29)}));
    EXPECT_EQ(shown->loadingAlert->Center(), (CGPoint{368, 207}));

    // An open ad downloads its picture again and is built anew; a view without one answers no.
    const size_t asked = server.Requests().size();
    EXPECT_TRUE(shown->HasAd());
    Settle();
    // One request more, not two: the picture is fetched again but the feed is not.
    EXPECT_EQ(server.Requests().size(), asked + 1);
    EXPECT_EQ(server.Requests().back().target, "/second.png");
    EXPECT_EQ(shown->generalView->Frame(), CGRectMake(0, 0, 736, 414));
    EXPECT_EQ(shown->generalView->Alpha(), 0.0f);
    auto empty = std::make_shared<Interstitiel>(CGRectMake(0, 0, 10, 10));
    EXPECT_FALSE(empty->HasAd());
    EXPECT_EQ(Interstitiel::PendingRequests(), 0);
}
