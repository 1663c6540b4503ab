/*
 * Plays the ad network and the user for a banner and a full-screen interstitial. Load, failure and
 * action calls go straight to the delegate and do nothing without one, while closing works through
 * the view controllers and tells the delegate nothing. Interstitials also keep a shared count and
 * a pointer to the newest one, without a lock.
 */
#include "Platform/AdKit/AdKit.h"

#include "Platform/UIKit/ViewController.h"

namespace
{
int s_LiveInterstitials = 0;
ADInterstitialAd* s_LastInterstitial = nullptr;
} // namespace

ADBannerView::ADBannerView(int adType) : m_AdType(adType) {}

CGSize ADBannerView::SizeThatFits(CGSize) const
{
    return m_AdType == ADAdTypeMediumRectangle ? CGSize{300, 250} : CGSize{320, 50};
}

void ADBannerView::SimulateLoad()
{
    if (delegate)
        delegate->bannerViewDidLoadAd(this);
}

void ADBannerView::SimulateFailure(const std::string& description)
{
    if (delegate)
        delegate->bannerViewDidFailToReceiveAdWithError(this, description);
}

bool ADBannerView::SimulateAction(bool leavesApplication)
{
    // Without a delegate the answer is false, so the action does not begin.
    return delegate && delegate->bannerViewActionShouldBegin(this, leavesApplication);
}

void ADBannerView::SimulateActionFinish()
{
    if (delegate)
        delegate->bannerViewActionDidFinish(this);
}

ADInterstitialAd::ADInterstitialAd()
{
    ++s_LiveInterstitials;
    s_LastInterstitial = this;
}

ADInterstitialAd::~ADInterstitialAd()
{
    --s_LiveInterstitials;
    // With A made before B, releasing A leaves Last() at B; releasing B gives null, even if A
    // still exists.
    if (s_LastInterstitial == this)
        s_LastInterstitial = nullptr;
}

int ADInterstitialAd::LiveCount() { return s_LiveInterstitials; }
ADInterstitialAd* ADInterstitialAd::Last() { return s_LastInterstitial; }

void ADInterstitialAd::PresentFromViewController(UIViewController* controller)
{
    m_Presenter = controller;
    if (controller == nullptr)
        return;
    m_Shown = std::make_shared<UIViewController>();
    controller->PresentModalViewController(m_Shown, true);
}

UIViewController* ADInterstitialAd::Shown() const
{
    // m_Shown can outlast the presentation when other code dismisses the controller, so having a
    // presenter is what counts as shown.
    return m_Shown && m_Shown->PresentingViewController() != nullptr ? m_Shown.get() : nullptr;
}

void ADInterstitialAd::SimulateClose()
{
    // When the controller was already dismissed, Shown() is null and only the reference is
    // dropped.
    if (UIViewController* shown = Shown())
        shown->PresentingViewController()->DismissModalViewController(true);
    m_Shown.reset();
}

void ADInterstitialAd::SimulateLoad()
{
    if (delegate)
        delegate->interstitialAdDidLoad(this);
}

void ADInterstitialAd::SimulateFailure(const std::string& description)
{
    if (delegate)
        delegate->interstitialAdDidFailWithError(this, description);
}

void ADInterstitialAd::SimulateActionFinish()
{
    if (delegate)
        delegate->interstitialAdActionDidFinish(this);
}

void ADInterstitialAd::SimulateUnload()
{
    if (delegate)
        delegate->interstitialAdDidUnload(this);
}
