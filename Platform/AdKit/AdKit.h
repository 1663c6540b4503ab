#pragma once
// Simulated advertising: a banner view of the standard (320 x 50) or medium-rectangle
// (300 x 250) type and a full-screen interstitial. Nothing is fetched; the host (a test) scripts
// loads, failures and the user's actions, which reach the delegates.
//
// Implements: banner creation by ad type, its fitting size, interstitial presentation from a
// view controller (a full-screen controller presented modally, so the presenting one disappears
// behind it), delegate messages.
// Does not implement: ad content, networking, rotation of the ad itself.

#include <memory>
#include <string>

#include "Platform/UIKit/View.h"

class UIViewController;
class ADBannerView;
class ADInterstitialAd;

class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() = default;
    virtual void bannerViewDidLoadAd(ADBannerView* banner) = 0;
    virtual void bannerViewDidFailToReceiveAdWithError(ADBannerView* banner, const std::string& description) = 0;
    virtual bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(ADBannerView* banner) = 0;
};

enum ADAdType
{
    ADAdTypeBanner = 0,
    ADAdTypeMediumRectangle = 1,
};

class ADBannerView : public UIView
{
public:
    explicit ADBannerView(int adType = ADAdTypeBanner);
    static bool SupportsCreationByAdType() { return true; }
    int AdType() const { return m_AdType; }
    CGSize SizeThatFits(CGSize size) const;
    ADBannerViewDelegate* delegate = nullptr;

    // The simulated ad network and user.
    void SimulateLoad();
    void SimulateFailure(const std::string& description);
    bool SimulateAction(bool leavesApplication); // answers whether the delegate let it begin
    void SimulateActionFinish();

private:
    int m_AdType;
};

class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidFailWithError(ADInterstitialAd* ad, const std::string& description) = 0;
    virtual bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdActionDidFinish(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidUnload(ADInterstitialAd* ad) = 0;
};

class ADInterstitialAd
{
public:
    ADInterstitialAd();
    ~ADInterstitialAd();
    ADInterstitialAdDelegate* delegate = nullptr;
    void PresentFromViewController(UIViewController* controller);
    UIViewController* Presenter() const { return m_Presenter; }
    // The ad's full-screen controller while it is presented, or null.
    UIViewController* Shown() const;

    static int LiveCount(); // interstitials that exist
    static ADInterstitialAd* Last(); // the last one made, or null after its release

    void SimulateLoad();
    void SimulateFailure(const std::string& description);
    void SimulateActionFinish();
    void SimulateUnload();
    // The user closes the presented ad: its controller is dismissed.
    void SimulateClose();

private:
    UIViewController* m_Presenter = nullptr;
    std::shared_ptr<UIViewController> m_Shown;
};
