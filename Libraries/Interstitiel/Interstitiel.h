// The publisher's cross-promotion interstitial: a view that fetches the feed on a worker, chooses a
// record (CrossPromotionFeed.h), downloads its picture and shows it over the game on a dimmed
// background with a close button. A tap opens the product sheet, the system browser or the in-app
// browser. Worker results reach the interstitial's state and views only through the main queue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Libraries/Interstitiel/CrossPromotionFeed.h"
#include "Platform/StoreKit/StoreKit.h"
#include "Platform/UIKit/View.h"

class Interstitiel;
class UIActivityIndicatorView;
class UIButton;
class UIImage;
class UIImageView;
class UserDefaults;

extern "C" {
// Asks the application delegate's AdsViewController for an interstitial.
void _ShowNorvaneInterstitial();
}

class InterstitielDelegate
{
public:
    virtual ~InterstitielDelegate() = default;
    // The interstitial was built and started to fade in.
    virtual void InterstitielDidLoad(Interstitiel* interstitiel) = 0;
};

class Interstitiel : public UIView, public SKStoreProductViewControllerDelegate, public std::enable_shared_from_this<Interstitiel>
{
public:
    // The feed's server ("http://host[:port]"): a build setting, empty unless set; then nothing is
    // ever requested.
    static std::string FeedServer();
    static void SetFeedServer(const std::string& server);
    // The feed's address for the device kind, or empty without a server.
    static std::string FeedURL(bool pad);
    // The scale the picture is shown at: 2, or on a phone wider than 320 points the picture's width
    // over (screen width - 25).
    static float PictureScale(int pictureWidth, bool phone, float screenWidth);

    // A view with the frame that starts fetching at once (initWithFrame:).
    static std::shared_ptr<Interstitiel> Create(const CGRect& frame, std::weak_ptr<InterstitielDelegate> delegate);
    // Requests started by any interstitial whose answer has not yet reached the main thread.
    static int PendingRequests();
    // Puts _ShowNorvaneInterstitial in the run time's table, where the script side binds it.
    static void RegisterNativeFunctions();

    explicit Interstitiel(const CGRect& frame);

    CrossPromotion::AdRecord adDico;
    UserDefaults* standardUserDefaults = nullptr;
    bool openAd = false;
    std::shared_ptr<UIActivityIndicatorView> loadingAlert;
    std::shared_ptr<UIView> generalView;
    std::shared_ptr<UIView> bgdview;
    std::shared_ptr<UIButton> adButton;
    std::shared_ptr<UIImageView> imgValidate;
    std::shared_ptr<UIButton> closeButton;
    std::weak_ptr<InterstitielDelegate> delegate;

    void CreateAd();
    void DisplaySite();
    bool HasAd();
    void OpenAd();
    void GoBack();
    void RemoveAd();
    void UpdateView(const CGRect& frame);
    UIViewController* ViewController() const { return NextViewController(); }
    void BackgroundStore(std::shared_ptr<SKStoreProductViewController> sheet, int64_t itemID, const std::string& url);
    void ProductViewControllerDidFinish(SKStoreProductViewController* controller) override;

private:
    struct Fetched;
    void CreateAdBkg();
    void Deliver(const Fetched& fetched);
    void Build(std::shared_ptr<UIImage> picture);
    void PlaceCorners(bool pin);
};
