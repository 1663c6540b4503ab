#include "Classes/AdViews.h"

#include <cstdio>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"

int gAdState = 0;

namespace
{
const unsigned kFlexibleWidthAndHeight = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

void UpdateOrientationFromGameController()
{
    if (QuarnAppController* app = GetAppController())
        app->UpdateOrientationFromController(QuarnGetGLViewController());
}
} // namespace

QuarnADBanner::QuarnADBanner(UIView* parent, int layout, int type)
{
    _view = ADBannerView::SupportsCreationByAdType() ? std::make_shared<ADBannerView>(type) : std::make_shared<ADBannerView>();
    _view->SetContentScaleFactor(UIScreen::MainScreen()->Scale());
    _view->SetBounds(parent->Bounds());
    _view->SetAutoresizingMask(kFlexibleWidthAndHeight);
    _view->delegate = this;
    _bannerLayout = layout;
    _showingBanner = false;
    parent->AddSubview(_view);
    orientBannerImpl(UIApplication::SharedApplication().StatusBarOrientation());
    layoutBannerImpl();
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(this, kQuarnViewWillRotate, nullptr, [this](const NSNotification& n) { orientationWillChange(n); });
    center.AddObserver(this, kQuarnViewDidRotate, nullptr, [this](const NSNotification& n) { orientationDidChange(n); });
    // Touches on the banner still reach the engine, in the game view's coordinates.
    QuarnSetViewTouchProcessing(_view.get(), 1);
}

QuarnADBanner::~QuarnADBanner()
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    QuarnDropViewTouchProcessing(_view.get());
    _view->delegate = nullptr;
    _view->RemoveFromSuperview();
    _view.reset();
}

float QuarnADBanner::layoutXImpl(UIView* parent) const
{
    float W = parent->Bounds().size.width, w = _view->Bounds().size.width;
    bool rectangle = _view->AdType() == ADAdTypeMediumRectangle;
    if (_bannerLayout == -1)
        return rectangle ? _userLayoutCenter.x : W / 2;
    if (!rectangle)
        return W / 2;
    switch ((_bannerLayout >> 2) & 3)
    {
        case 0: return w / 2;
        case 1: return W - w / 2;
        case 2: return W / 2;
        default: return _userLayoutCenter.x;
    }
}

float QuarnADBanner::layoutYImpl(UIView* parent) const
{
    float H = parent->Bounds().size.height, h = _view->Bounds().size.height;
    if (!_showingBanner)
        return H + h; // a full banner height below the bottom edge
    if (_bannerLayout == -1)
        return _userLayoutCenter.y;
    int vertical = _bannerLayout & (_view->AdType() == ADAdTypeMediumRectangle ? 3 : 1);
    switch (vertical)
    {
        case 0: return h / 2;
        case 1: return H - h / 2;
        case 2: return H / 2;
        default: return _userLayoutCenter.y;
    }
}

void QuarnADBanner::layoutBannerImpl()
{
    UIView* parent = _view->Superview();
    if (!parent)
        return;
    CGRect bounds = _view->Bounds();
    bounds.size = _view->SizeThatFits(parent->Bounds().size);
    _view->SetBounds(bounds);
    _view->SetCenter(CGPoint{layoutXImpl(parent), layoutYImpl(parent)});
    parent->SetNeedsLayout();
    parent->LayoutIfNeeded();
}

void QuarnADBanner::layoutBanner(int layout)
{
    _bannerLayout = layout;
    layoutBannerImpl();
}

void QuarnADBanner::positionForUserLayout(CGPoint center)
{
    _userLayoutCenter = center;
    layoutBannerImpl();
}

void QuarnADBanner::showBanner(bool show)
{
    _view->SetHidden(false);
    _showingBanner = show;
    layoutBannerImpl();
}

void QuarnADBanner::bannerViewDidLoadAd(ADBannerView*)
{
    QuarnADBannerViewWasLoaded();
}

void QuarnADBanner::bannerViewDidFailToReceiveAdWithError(ADBannerView*, const std::string& description)
{
    printf("ADBannerView error: %s\n", description.c_str());
    _showingBanner = false;
    layoutBannerImpl();
}

bool QuarnADBanner::bannerViewActionShouldBegin(ADBannerView*, bool willLeaveApplication)
{
    if (!willLeaveApplication)
        QuarnPause(true);
    return true;
}

void QuarnADBanner::bannerViewActionDidFinish(ADBannerView*)
{
    UpdateOrientationFromGameController();
    QuarnPause(false);
    QuarnADBannerViewWasClicked();
}

void QuarnADBanner::orientationWillChange(const NSNotification&)
{
    _view->SetHidden(true);
}

void QuarnADBanner::orientationDidChange(const NSNotification&)
{
    if (_showingBanner)
        _view->SetHidden(false);
    UIView* gameView = QuarnGetGLView();
    QuarnView* quarnView = dynamic_cast<QuarnView*>(gameView);
    // Engine and platform orientation codes are the same numbers here.
    orientBannerImpl(quarnView ? quarnView->ContentOrientation() : 1);
    layoutBannerImpl();
}

QuarnInterstitialAd::QuarnInterstitialAd(UIViewController* controller, bool autoReload)
{
    QuarnRegisterMainViewControllerListener(this);
    _view.reset(new ADInterstitialAd());
    _view->delegate = this;
    _presentController = controller;
    _autoReload = autoReload;
}

QuarnInterstitialAd::~QuarnInterstitialAd()
{
    QuarnUnregisterMainViewControllerListener(this);
    if (_view)
        _view->delegate = nullptr;
    _view.reset();
}

void QuarnInterstitialAd::show()
{
    gAdState = 1;
    if (_view)
        _view->PresentFromViewController(_presentController);
}

void QuarnInterstitialAd::unloadAD()
{
    if (_view)
        _view->delegate = nullptr;
    _view.reset();
}

void QuarnInterstitialAd::reloadAD()
{
    unloadAD();
    _view.reset(new ADInterstitialAd());
    _view->delegate = this;
}

void QuarnInterstitialAd::interstitialAdDidLoad(ADInterstitialAd*)
{
    QuarnADInterstitialADWasLoaded();
}

void QuarnInterstitialAd::interstitialAdDidFailWithError(ADInterstitialAd*, const std::string& description)
{
    printf("ADInterstitialAd error: %s\n", description.c_str());
    reloadAD();
}

void QuarnInterstitialAd::interstitialAdActionDidFinish(ADInterstitialAd*)
{
    UpdateOrientationFromGameController();
    if (_autoReload)
        reloadAD();
    else
        unloadAD();
}

void QuarnInterstitialAd::interstitialAdDidUnload(ADInterstitialAd* ad)
{
    interstitialAdActionDidFinish(ad);
}

void QuarnInterstitialAd::ViewDidDisappear(const NSNotification&)
{
    if (gAdState == 1)
    {
        QuarnPause(true);
        gAdState = 2;
    }
}

void QuarnInterstitialAd::ViewWillAppear(const NSNotification&)
{
    if (gAdState == 2)
    {
        QuarnPause(false);
        gAdState = 0;
    }
}
