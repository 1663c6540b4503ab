// Tandrel.AdsCallManager makes every call to the ad-mediation SDK and the cross-promotion interstitial
// and keeps what the SDK's banner shows, so repeated requests reach it once. Tandrel.AdsManager holds
// the policy: the banner from the first game over on, an interstitial every interstitialFrequency-th.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Action.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/Tandrel/game/UIButtonAction.h"

namespace Tandrel
{
class AdsCallManager : public GameBehaviour
{
    OXBIND_CLASS(AdsCallManager, GameBehaviour)
public:
    // Configuration: the scene sets the game's own id.
    Ref<System::String> adPublisherID = System::String::New("00000000000000000000000000000000");
    bool bannerVisible = false;

    static Ref<AdsCallManager> get_Instance() { return instance; }
    void CreateAdBanner();
    void _CreateAds();
    static void _ShowNorvaneInterstitial();
    void HideAds(bool hide);
    static void _HideAds(bool hide);
    static void SetMediationBanner(bool show);
    void ToggleBanner();
    void ShowInterstitial();
    static void _ShowInterstitial();
    void TestAds();

private:
    static Ref<AdsCallManager> instance;
    static bool mediationBannerShown;

    // Takes the place of the base's start-up: no registration with the level controller.
    void Awake();
};

class AdsManager : public GameBehaviour
{
    OXBIND_CLASS(AdsManager, GameBehaviour)
public:
    Ref<System::Action<bool>> onHideBanner;
    int32_t interstitialFrequency = 5;

    bool get_BannerHidden() { return bannerHidden; }
    void NotifyInterstitialPlacementOpportunity();
    void HideAds(bool hide);
    void ShowInterstitial();
    void CreateAdBanner();

protected:
    void OnAwake() override;

private:
    int32_t interstitialOpportunityCount = 0;
    bool bannerHidden = true;
};

class OnPlayerDeath_InterstitialOpportunity : public GameBehaviour
{
    OXBIND_CLASS(OnPlayerDeath_InterstitialOpportunity, GameBehaviour)
protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    void OnGameOver();
};

class BannerButtonAction : public UIButtonAction
{
    OXBIND_CLASS(BannerButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

class InterstitialButtonAction : public UIButtonAction
{
    OXBIND_CLASS(InterstitialButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

class TestAdsButtonAction : public UIButtonAction
{
    OXBIND_CLASS(TestAdsButtonAction, UIButtonAction)
public:
    void ExecuteButtonAction() override;
};

// Holds the test buttons, which never appear: it removes its object as it wakes.
class TestAdsButtonPanel : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(TestAdsButtonPanel, QuarnEngine::MonoBehaviour)
private:
    void Awake();
};
} // namespace Tandrel
