#pragma once
// Banner and interstitial advertising views for the engine's advertising interface: they report
// loads and clicks and pause the player while the user is inside an advertisement.

#include <memory>

#include "Classes/UI/MainViewControllerListener.h"
#include "Platform/AdKit/AdKit.h"
#include "Platform/UIKit/CoreGraphics.h"

class UIView;
class UIViewController;
struct NSNotification;

// 0 idle, 1 an interstitial was asked to present, 2 it is on screen and paused the player.
extern int gAdState;

class QuarnADBanner : public NSObject, public ADBannerViewDelegate
{
public:
    QuarnADBanner(UIView* parent, int layout, int type = ADAdTypeBanner);
    ~QuarnADBanner() override;

    void layoutBanner(int layout);
    void positionForUserLayout(CGPoint center);
    void showBanner(bool show);
    bool adVisible() const { return _showingBanner; }
    ADBannerView* view() const { return _view.get(); }

    void bannerViewDidLoadAd(ADBannerView* banner) override;
    void bannerViewDidFailToReceiveAdWithError(ADBannerView* banner, const std::string& description) override;
    bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(ADBannerView* banner) override;
    void orientationWillChange(const NSNotification& notification);
    void orientationDidChange(const NSNotification& notification);

private:
    float layoutXImpl(UIView* parent) const;
    float layoutYImpl(UIView* parent) const;
    void layoutBannerImpl();
    void orientBannerImpl(int) {}

    std::shared_ptr<ADBannerView> _view;
    CGPoint _userLayoutCenter;
    int _bannerLayout = 0;
    bool _showingBanner = false;
};

class QuarnInterstitialAd : public NSObject, public ADInterstitialAdDelegate, public MainViewControllerListener
{
public:
    QuarnInterstitialAd(UIViewController* controller, bool autoReload);
    ~QuarnInterstitialAd() override;

    void show();
    void reloadAD();
    void unloadAD();
    ADInterstitialAd* view() const { return _view.get(); }

    void interstitialAdDidLoad(ADInterstitialAd* ad) override;
    void interstitialAdDidFailWithError(ADInterstitialAd* ad, const std::string& description) override;
    bool interstitialAdActionShouldBegin(ADInterstitialAd*, bool) override { return true; }
    void interstitialAdActionDidFinish(ADInterstitialAd* ad) override;
    void interstitialAdDidUnload(ADInterstitialAd* ad) override;
    void ViewDidDisappear(const NSNotification& notification) override;
    void ViewWillAppear(const NSNotification& notification) override;

private:
    std::unique_ptr<ADInterstitialAd> _view;
    UIViewController* _presentController = nullptr;
    bool _autoReload = false;
};
