// The view controller whose empty, full-screen view lies over the game and hosts the
// cross-promotion interstitials.
#pragma once

#include <memory>

#include "Libraries/Interstitiel/Interstitiel.h"
#include "Platform/UIKit/ViewController.h"

class AdsViewController : public UIViewController, public InterstitielDelegate, public std::enable_shared_from_this<AdsViewController>
{
public:
    // Logs "AdsViewController : init <object>"; the view is the main screen's size.
    static std::shared_ptr<AdsViewController> Create();
    AdsViewController() = default;

    // Logs "AdsViewController : createAds <object>" and starts a new interstitial with itself as
    // its delegate.
    void CreateAds();
    void InterstitielDidLoad(Interstitiel* interstitiel) override;
};

// What an application delegate offers when it hosts interstitials (the delegate's property).
class AdsViewControllerHost
{
public:
    virtual ~AdsViewControllerHost() = default;
    virtual AdsViewController* AdsViewControllerForInterstitials() = 0;
};
